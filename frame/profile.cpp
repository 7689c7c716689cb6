#include "frame/profile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <type_traits>

#include "frame/number.h"
#include "frame/platform.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace frame {

namespace {

// A character of a line as text: bytes below 0x80 stand for themselves.
template <typename Char>
char32_t widened(Char c) {
  return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(c));
}

template <typename Char>
bool isTrimmed(Char character) {
  // One bit for each of 09 to 0D, 1A and 20.
  constexpr uint64_t kTrimmed = 0x1'0400'3E00;
  const char32_t c = widened(character);
  return c <= 0x20 && ((kTrimmed >> c) & 1) != 0;
}

template <typename Char>
std::basic_string_view<Char> trim(std::basic_string_view<Char> text) {
  while (!text.empty() && isTrimmed(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back()))
    text.remove_suffix(1);
  return text;
}

template <typename Char>
std::basic_string_view<Char> unquote(std::basic_string_view<Char> value) {
  bool quoted = value.size() >= 2 && value.front() == value.back() &&
                (value.front() == Char('"') || value.front() == Char('\''));
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// classifyProfileLine for a line of decoded text or of ASCII bytes.
template <typename Char>
struct LineParts {
  ProfileLine::Kind kind;
  std::basic_string_view<Char> name;
  std::basic_string_view<Char> value;
};

template <typename Char>
LineParts<Char> splitLine(std::basic_string_view<Char> line) {
  constexpr size_t kNone = std::basic_string_view<Char>::npos;
  const std::basic_string_view<Char> content = trim(line);
  if (!content.empty() && content.front() == Char('[')) {
    if (size_t close = content.rfind(Char(']')); close != kNone)
      return {ProfileLine::kSection, trim(content.substr(1, close - 1)), {}};
  }
  size_t equals = line.find(Char('='));
  if (equals == kNone)
    return {content.empty() ? ProfileLine::kBlank : ProfileLine::kOther, {}, {}};
  std::basic_string_view<Char> value = line.substr(equals + 1);
  value = value.substr(0, value.find(Char('\0')));
  return {ProfileLine::kKey, trim(line.substr(0, equals)), unquote(trim(value))};
}

// Calls `take` with every line of `text`, without its line break.
template <typename Text, typename Take>
void forEachLine(Text text, Take&& take) {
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

// The place of the first byte from 0x80 up at or after `from`, or npos. Blocks of bytes are
// ORed together in a loop the compiler turns into vector code.
size_t firstHighByte(std::string_view bytes, size_t from) {
  constexpr size_t kBlock = 64;
  size_t i = from;
  for (; i + kBlock <= bytes.size(); i += kBlock) {
    unsigned char all = 0;
    for (size_t j = i; j < i + kBlock; ++j)
      all |= static_cast<unsigned char>(bytes[j]);
    if (all >= 0x80)
      break;
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80)
      return i;
  }
  return std::string_view::npos;
}

// forEachLine over bytes, where CR and LF never occur inside a character (Shift_JIS, UTF-8);
// `take` also learns whether the line holds bytes below 0x80 alone.
template <typename Take>
void forEachByteLine(std::string_view bytes, Take take) {
  size_t nextCr = bytes.find('\r');
  size_t nextLf = bytes.find('\n');
  size_t nextHigh = firstHighByte(bytes, 0);
  size_t start = 0;
  while (start < bytes.size()) {
    if (nextCr < start)
      nextCr = bytes.find('\r', start);
    if (nextLf < start)
      nextLf = bytes.find('\n', start);
    if (nextHigh < start)
      nextHigh = firstHighByte(bytes, start);
    size_t end = std::min({nextCr, nextLf, bytes.size()});
    take(bytes.substr(start, end - start), nextHigh >= end);
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
}

// Calls `take(line, start)` with every line of a profile file, without its line break, once
// `text` holds the file's characters: a line lies in the text from `start` on, where its bytes
// lie in the file (a decoded line is never longer than its bytes; should one be, it goes at the
// end). A line of bytes below 0x80, which decode to themselves in every encoding read, comes
// as a std::string_view of its bytes, any other as a std::u32string_view of the text. Returns
// the encoding the file announced.
template <typename Take>
ProfileEncoding forEachLineOf(std::string_view bytes, std::u32string& text, Take&& take) {
  if (bytes.starts_with("\xFF\xFE")) {
    text = decodeUtf16Le(bytes.substr(2));
    forEachLine(std::u32string_view(text), [&](std::u32string_view line) {
      take(line, static_cast<size_t>(line.data() - text.data()));
    });
    return ProfileEncoding::kUtf16Le;
  }
  const bool utf8 = bytes.starts_with("\xEF\xBB\xBF");
  const std::string_view body = utf8 ? bytes.substr(3) : bytes;
  // Widened as a whole: bytes below 0x80 stand for themselves; other lines are decoded below.
  const auto* first = reinterpret_cast<const unsigned char*>(body.data());
  text = std::u32string(first, first + body.size());
  std::u32string decoded;
  forEachByteLine(body, [&](std::string_view line, bool ascii) {
    size_t start = static_cast<size_t>(line.data() - body.data());
    if (ascii) {
      take(line, start);
      return;
    }
    if (utf8)
      decoded = decodeUtf8(line);
    else
      decodeShiftJis(line, decoded);
    if (decoded.size() <= line.size()) {
      std::copy(decoded.begin(), decoded.end(), text.begin() + static_cast<ptrdiff_t>(start));
    } else {
      start = text.size();
      text += decoded;
    }
    take(std::u32string_view(text).substr(start, decoded.size()), start);
  });
  return utf8 ? ProfileEncoding::kUtf8 : ProfileEncoding::kShiftJis;
}

}  // namespace

ProfileLine classifyProfileLine(std::u32string_view line) {
  const LineParts<char32_t> parts = splitLine(line);
  return {parts.kind, parts.name, parts.value};
}

ProfileEncoding forEachProfileLine(std::string_view bytes,
                                   const std::function<void(std::u32string_view)>& take) {
  std::u32string text;
  return forEachLineOf(bytes, text, [&](auto line, size_t start) {
    take(std::u32string_view(text).substr(start, line.size()));
  });
}

namespace {

char32_t lowered(char32_t c) { return c - U'A' < 26u ? c + (U'a' - U'A') : c; }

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
uint32_t hashStart(size_t seed) { return 2166136261u ^ static_cast<uint32_t>(seed * 16777619u); }
uint32_t hashStep(uint32_t hash, char32_t lowerChar) { return (hash ^ lowerChar) * 16777619u; }

uint32_t nameHash(std::u32string_view name, size_t seed = 0) {
  uint32_t hash = hashStart(seed);
  for (char32_t c : name)
    hash = hashStep(hash, lowered(c));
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

// Whether the text at `span` is `name`, compared a character at a time: names are short.
bool spanIs(const Profile& profile, Profile::Span span, std::u32string_view name) {
  if (span.size != name.size())
    return false;
  const char32_t* text = profile.text.data() + span.start;
  for (size_t i = 0; i < name.size(); ++i) {
    if (text[i] != name[i])
      return false;
  }
  return true;
}

// findEntry of a key already lowered, which a stored key then equals as it is.
std::optional<size_t> findLoweredEntry(const Profile& profile, size_t section,
                                       std::u32string_view lowerKey, uint32_t hash) {
  return findItem(profile.entrySlots, hash, [&](size_t item) {
    const Profile::Entry& entry = profile.entries[item];
    return entry.section == section && spanIs(profile, entry.key, lowerKey);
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

// How many bytes of `bytes` are `byte`, counted in blocks short enough for a one-byte count,
// which the compiler turns into vector code.
size_t countByte(std::string_view bytes, char byte) {
  constexpr size_t kBlock = 255;
  size_t count = 0;
  for (size_t start = 0; start < bytes.size(); start += kBlock) {
    const size_t end = std::min(bytes.size(), start + kBlock);
    uint8_t blockCount = 0;
    for (size_t i = start; i < end; ++i)
      blockCount = static_cast<uint8_t>(blockCount + (bytes[i] == byte));
    count += blockCount;
  }
  return count;
}

// Whether the text holds characters from 01 to 7F alone, in one loop the compiler vectorizes.
bool isPlainAscii(std::u32string_view text) {
  // c - 1 is below 0x80 for 01 to 80 alone, and c below 0x80 for 00 to 7F.
  char32_t all = 0;
  for (const char32_t c : text)
    all |= c | (c - 1);
  return all < 0x80;
}

// The size of a table that holds `count` items at most half full.
size_t slotCount(size_t count) { return std::bit_ceil(std::max<size_t>(16, 2 * count)); }

// Lowers the `size` characters of a name from `name` into `out`, which may be where they lie;
// returns nameHash of the name with `seed`.
uint32_t lowerAndHash(const char32_t* name, size_t size, char32_t* out, size_t seed) {
  uint32_t hash = hashStart(seed);
  for (size_t i = 0; i < size; ++i) {
    out[i] = lowered(name[i]);
    hash = hashStep(hash, out[i]);
  }
  return hash;
}

// Lowers the name at `span` of the text in place; returns its hash.
uint32_t lowerInPlace(std::u32string& text, Profile::Span span, size_t seed) {
  char32_t* const name = text.data() + span.start;
  return lowerAndHash(name, span.size, name, seed);
}

// Takes the lines of a file in order into `profile`, whose text holds the file's characters
// (see forEachLineOf), so that names and values are kept where they lie, the names lowered in
// place.
struct ProfileBuilder {
  Profile& profile;
  // Nothing while outside any section, or inside a repeat of a section already seen.
  std::optional<size_t> section;

  // `line` is the line as bytes or characters, which lies in the text from `start` on.
  template <typename Char>
  void take(std::basic_string_view<Char> line, size_t start) {
    const LineParts<Char> parts = splitLine(line);
    const auto spanOf = [&](std::basic_string_view<Char> part) {
      return Profile::Span{start + static_cast<size_t>(part.data() - line.data()), part.size()};
    };
    if (parts.kind == ProfileLine::kSection)
      takeSection(spanOf(parts.name));
    else if (parts.kind == ProfileLine::kKey && section)
      takeKey(spanOf(parts.name), spanOf(parts.value));
  }

  void takeSection(Profile::Span name) {
    const uint32_t hash = lowerInPlace(profile.text, name, 0);
    const std::u32string_view lowerName = spanText(profile, name);
    const auto same = [&](size_t item) {
      return spanText(profile, profile.sections[item]) == lowerName;
    };
    if (findItem(profile.sectionSlots, hash, same)) {
      section = std::nullopt;
      return;
    }
    profile.sections.push_back(name);
    addItem(profile.sectionSlots, profile.sections.size(), hash,
            [&](size_t item) { return nameHash(spanText(profile, profile.sections[item])); });
    section = profile.sections.size() - 1;
  }

  // Keeps the first line of a key in its section.
  void takeKey(Profile::Span key, Profile::Span value) {
    const uint32_t hash = lowerInPlace(profile.text, key, *section);
    if (findLoweredEntry(profile, *section, spanText(profile, key), hash))
      return;
    profile.entries.push_back({*section, key, value});
    addItem(profile.entrySlots, profile.entries.size(), hash,
            [&](size_t item) { return entryHash(profile, profile.entries[item]); });
  }
};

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
  // Every key line holds "=", which is a byte of its own in each encoding read. Room is made at
  // once for the keys of a usual file only, so that a file of many lines takes no memory for
  // keys it does not hold; a larger file grows the table as it must.
  constexpr size_t kUsualKeys = 4096;
  const size_t keys = std::min(countByte(bytes, '='), kUsualKeys);
  profile.entries.reserve(keys);
  profile.entrySlots.assign(slotCount(keys), 0);
  ProfileBuilder builder{profile, std::nullopt};
  forEachLineOf(bytes, profile.text, [&](auto line, size_t start) { builder.take(line, start); });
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
  // A key of usual length is lowered once, as it is hashed.
  constexpr size_t kShortKey = 32;
  std::optional<size_t> entry;
  if (key.size() <= kShortKey) {
    std::array<char32_t, kShortKey> lowerKey;
    const uint32_t hash = lowerAndHash(key.data(), key.size(), lowerKey.data(), section);
    entry = findLoweredEntry(profile, section, {lowerKey.data(), key.size()}, hash);
  } else {
    entry = findEntry(profile, section, key, nameHash(key, section));
  }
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
  size_t room = bufferLength > 1 ? static_cast<size_t>(bufferLength - 1) : 0;
  // A short ASCII value without NUL, the common case, passes the buffer unchanged.
  if (value && value->size() <= room && isPlainAscii(*value))
    return *value;
  std::u32string_view text = value ? *value : defaultText;
  text = text.substr(0, text.find(U'\0'));
  if (!value)  // the service drops a default's trailing blanks
    text = text.substr(0, text.find_last_not_of(U' ') + 1);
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
