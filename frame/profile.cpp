#include "frame/profile.h"

#include <algorithm>
#include <functional>

#include "frame/number.h"
#include "frame/platform.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace frame {

namespace {

bool isTrimmed(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

std::u32string_view trim(std::u32string_view text) {
  while (!text.empty() && isTrimmed(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back()))
    text.remove_suffix(1);
  return text;
}

std::u32string_view unquote(std::u32string_view value) {
  bool quoted = value.size() >= 2 && value.front() == value.back() &&
                (value.front() == U'"' || value.front() == U'\'');
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// Calls `take` with every line of `text`, without its line break.
template <typename Text, typename Take>
void forEachLine(Text text, Take take) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
      ++end;
    take(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
}

}  // namespace

ProfileLine classifyProfileLine(std::u32string_view line) {
  std::u32string_view content = trim(line);
  if (!content.empty() && content.front() == U'[') {
    if (size_t close = content.rfind(U']'); close != std::u32string_view::npos)
      return {ProfileLine::kSection, trim(content.substr(1, close - 1)), {}};
  }
  size_t equals = line.find(U'=');
  if (equals == std::u32string_view::npos)
    return {content.empty() ? ProfileLine::kBlank : ProfileLine::kOther, {}, {}};
  std::u32string_view value = line.substr(equals + 1);
  value = value.substr(0, value.find(U'\0'));
  return {ProfileLine::kKey, trim(line.substr(0, equals)), unquote(trim(value))};
}

ProfileEncoding forEachProfileLine(std::string_view bytes,
                                   const std::function<void(std::u32string_view)>& take) {
  if (bytes.starts_with("\xFF\xFE")) {
    std::u32string text = decodeUtf16Le(bytes.substr(2));
    forEachLine(std::u32string_view(text), take);
    return ProfileEncoding::kUtf16Le;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    forEachLine(bytes.substr(3), [&](std::string_view line) { take(decodeUtf8(line)); });
    return ProfileEncoding::kUtf8;
  }
  // CR and LF never occur inside a Shift_JIS character, so lines split safely on bytes.
  std::u32string text;
  forEachLine(bytes, [&](std::string_view line) {
    decodeShiftJis(line, text);
    take(text);
  });
  return ProfileEncoding::kShiftJis;
}

namespace {

char32_t lowered(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// Whether a lowered name is `name` in any case.
bool sameName(std::u32string_view lowerName, std::u32string_view name) {
  if (lowerName.size() != name.size())
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (lowerName[i] != lowered(name[i]))
      return false;
  }
  return true;
}

// FNV-1a over the lowered name, so that every case of a name hashes alike.
uint32_t nameHash(std::u32string_view name, size_t seed = 0) {
  uint32_t hash = 2166136261u ^ static_cast<uint32_t>(seed * 16777619u);
  for (char32_t c : name)
    hash = (hash ^ lowered(c)) * 16777619u;
  return hash;
}

uint32_t entryHash(const Profile& profile, const Profile::Entry& entry) {
  return nameHash(spanText(profile, entry.key), entry.section);
}

// The place of the item that `matches` among those with this hash, or nothing.
template <typename Matches>
std::optional<size_t> findItem(const std::vector<uint32_t>& slots, uint32_t hash, Matches matches) {
  if (slots.empty())
    return std::nullopt;
  const size_t mask = slots.size() - 1;
  for (size_t slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
    if (matches(slots[slot] - 1))
      return slots[slot] - 1;
  }
  return std::nullopt;
}

void placeItem(std::vector<uint32_t>& slots, uint32_t hash, size_t item) {
  const size_t mask = slots.size() - 1;
  size_t slot = hash & mask;
  while (slots[slot] != 0)
    slot = (slot + 1) & mask;
  slots[slot] = static_cast<uint32_t>(item + 1);
}

// Enters item `count - 1` of `count`; the table stays at most half full.
template <typename HashOf>
void addItem(std::vector<uint32_t>& slots, size_t count, uint32_t hash, HashOf hashOf) {
  if (2 * count > slots.size()) {
    slots.assign(std::max<size_t>(16, 2 * slots.size()), 0);
    for (size_t item = 0; item + 1 < count; ++item)
      placeItem(slots, hashOf(item), item);
  }
  placeItem(slots, hash, count - 1);
}

Profile::Span appendText(std::u32string& text, std::u32string_view part, bool lower) {
  const Profile::Span span = {text.size(), part.size()};
  text += part;
  if (lower) {
    for (size_t i = span.start; i < text.size(); ++i)
      text[i] = lowered(text[i]);
  }
  return span;
}

// `hash` is nameHash(key, section).
std::optional<size_t> findEntry(const Profile& profile, size_t section, std::u32string_view key,
                                uint32_t hash) {
  return findItem(profile.entrySlots, hash, [&](size_t item) {
    const Profile::Entry& entry = profile.entries[item];
    return entry.section == section && sameName(spanText(profile, entry.key), key);
  });
}

size_t addSection(Profile& profile, std::u32string_view section) {
  profile.sections.push_back(appendText(profile.text, section, true));
  addItem(profile.sectionSlots, profile.sections.size(), nameHash(section),
          [&](size_t item) { return nameHash(spanText(profile, profile.sections[item])); });
  return profile.sections.size() - 1;
}

void addEntry(Profile& profile, size_t section, std::u32string_view key, std::u32string_view value,
              uint32_t hash) {
  const Profile::Span keySpan = appendText(profile.text, key, true);
  profile.entries.push_back({section, keySpan, appendText(profile.text, value, false)});
  addItem(profile.entrySlots, profile.entries.size(), hash,
          [&](size_t item) { return entryHash(profile, profile.entries[item]); });
}

}  // namespace

std::u32string_view spanText(const Profile& profile, Profile::Span span) {
  return std::u32string_view(profile.text).substr(span.start, span.size);
}

std::optional<size_t> findProfileSection(const Profile& profile, std::u32string_view section) {
  return findItem(profile.sectionSlots, nameHash(section), [&](size_t item) {
    return sameName(spanText(profile, profile.sections[item]), section);
  });
}

bool operator==(const Profile& a, const Profile& b) {
  if (a.sections.size() != b.sections.size() || a.entries.size() != b.entries.size())
    return false;
  for (const Profile::Span name : a.sections) {
    if (!findProfileSection(b, spanText(a, name)))
      return false;
  }
  for (const Profile::Entry& entry : a.entries) {
    const std::optional<std::u32string_view> value =
        findProfileValue(b, spanText(a, a.sections[entry.section]), spanText(a, entry.key));
    if (value != spanText(a, entry.value))
      return false;
  }
  return true;
}

Profile parseProfile(std::string_view bytes) {
  Profile profile;
  // No file holds more characters than bytes.
  profile.text.reserve(bytes.size());
  // Nothing while outside any section, or inside a repeat of a section already seen.
  std::optional<size_t> section;
  forEachProfileLine(bytes, [&](std::u32string_view text) {
    ProfileLine line = classifyProfileLine(text);
    if (line.kind == ProfileLine::kSection) {
      section = findProfileSection(profile, line.name)
                    ? std::nullopt
                    : std::optional(addSection(profile, line.name));
    } else if (line.kind == ProfileLine::kKey && section) {
      const uint32_t hash = nameHash(line.name, *section);
      if (!findEntry(profile, *section, line.name, hash))
        addEntry(profile, *section, line.name, line.value, hash);
    }
  });
  return profile;
}

std::optional<std::u32string_view> findProfileValue(const Profile& profile,
                                                    std::u32string_view section,
                                                    std::u32string_view key) {
  const std::optional<size_t> place = findProfileSection(profile, section);
  if (!place)
    return std::nullopt;
  return findProfileValue(profile, *place, key);
}

std::optional<std::u32string_view> findProfileValue(const Profile& profile, size_t section,
                                                    std::u32string_view key) {
  const std::optional<size_t> entry = findEntry(profile, section, key, nameHash(key, section));
  if (!entry)
    return std::nullopt;
  return spanText(profile, profile.entries[*entry].value);
}

size_t addProfileSection(Profile& profile, std::u32string_view section) {
  const std::optional<size_t> found = findProfileSection(profile, section);
  return found ? *found : addSection(profile, section);
}

void setProfileValue(Profile& profile, std::u32string_view section, std::u32string_view key,
                     std::u32string_view value) {
  const size_t place = addProfileSection(profile, section);
  const uint32_t hash = nameHash(key, place);
  if (const std::optional<size_t> entry = findEntry(profile, place, key, hash))
    profile.entries[*entry].value = appendText(profile.text, value, false);
  else
    addEntry(profile, place, key, value, hash);
}

std::u32string profileText(const Profile& profile, std::u32string_view section,
                           std::u32string_view key, std::u32string_view defaultText,
                           int bufferLength) {
  return bufferedText(findProfileValue(profile, section, key), defaultText, bufferLength);
}

std::u32string bufferedText(std::optional<std::u32string_view> value,
                            std::u32string_view defaultText, int bufferLength) {
  std::u32string changed;
  const std::u32string_view text = bufferedView(value, defaultText, bufferLength, changed);
  return text.data() == changed.data() ? std::move(changed) : std::u32string(text);
}

std::u32string_view bufferedView(std::optional<std::u32string_view> value,
                                 std::u32string_view defaultText, int bufferLength,
                                 std::u32string& changed) {
  std::u32string_view text = value ? *value : defaultText;
  text = text.substr(0, text.find(U'\0'));
  if (!value)  // the service drops a default's trailing blanks
    text = text.substr(0, text.find_last_not_of(U' ') + 1);
  size_t room = bufferLength > 1 ? static_cast<size_t>(bufferLength - 1) : 0;
  // Short ASCII text, the common case, passes the buffer unchanged.
  if (text.size() <= room &&
      std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; }))
    return text;
  std::string bytes;
  for (char32_t c : text) {
    size_t before = bytes.size();
    appendShiftJis(bytes, c);
    if (bytes.size() > room) {
      // The service leaves the buffer's pre-filled blank where a cut character began.
      bytes.resize(before);
      if (before < room)
        bytes += ' ';
      break;
    }
  }
  changed = decodeShiftJis(bytes);
  return changed;
}

std::u32string profileText(const Profile& profile, const ProfileKey& key, int bufferLength) {
  return profileText(profile, key.section, key.name, key.defaultText, bufferLength);
}

Profile readProfile(const std::u32string& definitionPath) {
  platform::FileContent content = platform::readWholeFile(platform::profilePath(definitionPath));
  return content.failure ? Profile() : parseProfile(content.bytes);
}

int16_t readNoteLimit(const Profile& profile, int bufferLength) {
  return int16OrFail(profileText(profile, kNoteLimitKey, bufferLength));
}

std::u32string readMoveKeyText(const Profile& profile, int bufferLength) {
  return profileText(profile, kMoveKey, bufferLength);
}

}  // namespace frame
