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
  size_t close = content.rfind(U']');
  if (!content.empty() && content.front() == U'[' && close != std::u32string_view::npos)
    return {ProfileLine::kSection, trim(content.substr(1, close - 1)), {}};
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
  // CR and LF never occur inside a Shift_JIS character, nor make one with the byte before,
  // so the whole file decodes as its lines do one by one.
  std::u32string text = decodeShiftJis(bytes);
  forEachLine(std::u32string_view(text), take);
  return ProfileEncoding::kShiftJis;
}

namespace {

char32_t lowered(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// Compares a lowered name with a name of any case, as if that were lowered too.
int compareLowered(std::u32string_view lowerName, std::u32string_view name) {
  const size_t common = std::min(lowerName.size(), name.size());
  for (size_t i = 0; i < common; ++i) {
    const char32_t other = lowered(name[i]);
    if (lowerName[i] != other)
      return lowerName[i] < other ? -1 : 1;
  }
  return lowerName.size() == name.size() ? 0 : lowerName.size() < name.size() ? -1 : 1;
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

// The section's place in the sorted names: where it is, or where it would go.
std::pair<size_t, bool> findSection(const Profile& profile, std::u32string_view section) {
  const auto at = std::lower_bound(profile.sections.begin(), profile.sections.end(), section,
                                   [&](Profile::Span name, std::u32string_view wanted) {
                                     return compareLowered(spanText(profile, name), wanted) < 0;
                                   });
  const bool found =
      at != profile.sections.end() && compareLowered(spanText(profile, *at), section) == 0;
  return {static_cast<size_t>(at - profile.sections.begin()), found};
}

std::pair<size_t, bool> findEntry(const Profile& profile, size_t section, std::u32string_view key) {
  const auto at = std::lower_bound(
      profile.entries.begin(), profile.entries.end(), key,
      [&](const Profile::Entry& entry, std::u32string_view wanted) {
        return entry.section != section ? entry.section < section
                                        : compareLowered(spanText(profile, entry.key), wanted) < 0;
      });
  const bool found = at != profile.entries.end() && at->section == section &&
                     compareLowered(spanText(profile, at->key), key) == 0;
  return {static_cast<size_t>(at - profile.entries.begin()), found};
}

// A key line as read, before the index is sorted.
struct ReadEntry {
  size_t occurrence;  // of a section line, in file order
  Profile::Span key;
  Profile::Span value;
};

// Sorts the section names read (one a section line, in file order) and keeps the first of each
// name; returns, for each section line, its name's place, or nothing for a repeat.
std::vector<std::optional<size_t>> indexSections(Profile& profile) {
  const std::vector<Profile::Span> read = std::move(profile.sections);
  std::vector<size_t> order(read.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return spanText(profile, read[a]) < spanText(profile, read[b]);
  });
  std::vector<std::optional<size_t>> places(read.size());
  profile.sections.clear();
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && spanText(profile, read[order[i]]) == spanText(profile, read[order[i - 1]]))
      continue;
    places[order[i]] = profile.sections.size();
    profile.sections.push_back(read[order[i]]);
  }
  return places;
}

// Sorts the key lines of the first section of each name by section and key name and keeps the
// first line of each key.
void indexEntries(Profile& profile, const std::vector<ReadEntry>& read,
                  const std::vector<std::optional<size_t>>& places) {
  std::vector<Profile::Entry> entries;
  entries.reserve(read.size());
  for (const ReadEntry& entry : read) {
    if (places[entry.occurrence])
      entries.push_back({*places[entry.occurrence], entry.key, entry.value});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const Profile::Entry& a, const Profile::Entry& b) {
                     if (a.section != b.section)
                       return a.section < b.section;
                     return spanText(profile, a.key) < spanText(profile, b.key);
                   });
  auto sameKey = [&](const Profile::Entry& a, const Profile::Entry& b) {
    return a.section == b.section && spanText(profile, a.key) == spanText(profile, b.key);
  };
  entries.erase(std::unique(entries.begin(), entries.end(), sameKey), entries.end());
  profile.entries = std::move(entries);
}

}  // namespace

std::u32string_view spanText(const Profile& profile, Profile::Span span) {
  return std::u32string_view(profile.text).substr(span.start, span.size);
}

bool operator==(const Profile& a, const Profile& b) {
  auto sameSpans = [&](Profile::Span x, Profile::Span y) {
    return spanText(a, x) == spanText(b, y);
  };
  auto sameEntries = [&](const Profile::Entry& x, const Profile::Entry& y) {
    return x.section == y.section && sameSpans(x.key, y.key) && sameSpans(x.value, y.value);
  };
  return std::equal(a.sections.begin(), a.sections.end(), b.sections.begin(), b.sections.end(),
                    sameSpans) &&
         std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                    sameEntries);
}

Profile parseProfile(std::string_view bytes) {
  Profile profile;
  std::vector<ReadEntry> read;
  // Sections are collected in file order first; a key line before any section is ignored.
  std::optional<size_t> occurrence;
  forEachProfileLine(bytes, [&](std::u32string_view text) {
    ProfileLine line = classifyProfileLine(text);
    if (line.kind == ProfileLine::kSection) {
      occurrence = profile.sections.size();
      profile.sections.push_back(appendText(profile.text, line.name, true));
    } else if (line.kind == ProfileLine::kKey && occurrence) {
      const Profile::Span key = appendText(profile.text, line.name, true);
      read.push_back({*occurrence, key, appendText(profile.text, line.value, false)});
    }
  });
  const std::vector<std::optional<size_t>> places = indexSections(profile);
  indexEntries(profile, read, places);
  return profile;
}

std::optional<std::u32string_view> findProfileValue(const Profile& profile,
                                                    std::u32string_view section,
                                                    std::u32string_view key) {
  const auto [place, hasSection] = findSection(profile, section);
  if (!hasSection)
    return std::nullopt;
  const auto [at, hasKey] = findEntry(profile, place, key);
  if (!hasKey)
    return std::nullopt;
  return spanText(profile, profile.entries[at].value);
}

bool hasProfileSection(const Profile& profile, std::u32string_view section) {
  return findSection(profile, section).second;
}

void addProfileSection(Profile& profile, std::u32string_view section) {
  const auto [place, found] = findSection(profile, section);
  if (found)
    return;
  profile.sections.insert(profile.sections.begin() + static_cast<std::ptrdiff_t>(place),
                          appendText(profile.text, section, true));
  for (Profile::Entry& entry : profile.entries) {
    if (entry.section >= place)
      ++entry.section;
  }
}

void setProfileValue(Profile& profile, std::u32string_view section, std::u32string_view key,
                     std::u32string_view value) {
  addProfileSection(profile, section);
  const size_t place = findSection(profile, section).first;
  const auto [at, found] = findEntry(profile, place, key);
  const Profile::Span valueSpan = appendText(profile.text, value, false);
  if (found) {
    profile.entries[at].value = valueSpan;
    return;
  }
  const Profile::Span keySpan = appendText(profile.text, key, true);
  profile.entries.insert(profile.entries.begin() + static_cast<std::ptrdiff_t>(at),
                         {place, keySpan, valueSpan});
}

std::u32string profileText(const Profile& profile, std::u32string_view section,
                           std::u32string_view key, std::u32string_view defaultText,
                           int bufferLength) {
  return bufferedText(findProfileValue(profile, section, key), defaultText, bufferLength);
}

std::u32string bufferedText(std::optional<std::u32string_view> value,
                            std::u32string_view defaultText, int bufferLength) {
  std::u32string_view text = value ? *value : defaultText;
  text = text.substr(0, text.find(U'\0'));
  if (!value)  // the service drops a default's trailing blanks
    text = text.substr(0, text.find_last_not_of(U' ') + 1);
  size_t room = bufferLength > 1 ? static_cast<size_t>(bufferLength - 1) : 0;
  // Short ASCII text, the common case, passes the buffer unchanged.
  if (text.size() <= room &&
      std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; }))
    return std::u32string(text);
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
  return decodeShiftJis(bytes);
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
