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
  // CR and LF never occur inside a Shift_JIS character, so lines split safely on bytes.
  forEachLine(bytes, [&](std::string_view line) { take(decodeShiftJis(line)); });
  return ProfileEncoding::kShiftJis;
}

Profile parseProfile(std::string_view bytes) {
  Profile index;
  // Null while outside any section, or inside a repeat of a section already seen.
  std::map<std::u32string, std::u32string>* section = nullptr;
  forEachProfileLine(bytes, [&](std::u32string_view text) {
    ProfileLine line = classifyProfileLine(text);
    if (line.kind == ProfileLine::kSection) {
      auto [entry, isNew] = index.sections.try_emplace(asciiLower(line.name));
      section = isNew ? &entry->second : nullptr;
    } else if (line.kind == ProfileLine::kKey && section != nullptr) {
      section->emplace(asciiLower(line.name), std::u32string(line.value));
    }
  });
  return index;
}

const std::u32string* findProfileValue(const Profile& profile, std::u32string_view section,
                                       std::u32string_view key) {
  auto found = profile.sections.find(asciiLower(section));
  if (found == profile.sections.end())
    return nullptr;
  auto value = found->second.find(asciiLower(key));
  return value == found->second.end() ? nullptr : &value->second;
}

std::u32string profileText(const Profile& profile, std::u32string_view section,
                           std::u32string_view key, std::u32string_view defaultText,
                           int bufferLength) {
  return bufferedText(findProfileValue(profile, section, key), defaultText, bufferLength);
}

std::u32string bufferedText(const std::u32string* value, std::u32string_view defaultText,
                            int bufferLength) {
  std::u32string_view text = value ? std::u32string_view(*value) : defaultText;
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
