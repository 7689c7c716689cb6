// Invariant: any bytes parse as a profile without failing. Every section and key that the
// index holds is found again with its name in capitals. A value read through a buffer of 64
// or 1024 characters takes at most 63 or 1023 Shift_JIS bytes, and is the whole value
// whenever the value fits. A key that is missing gives the default text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "fuzz/invariant.h"

namespace {

std::u32string capitals(std::u32string_view name) {
  std::u32string text(name);
  for (char32_t& c : text)
    if (c >= U'a' && c <= U'z')
      c -= U'a' - U'A';
  return text;
}

void requireBufferCut(const frame::Profile& profile, std::u32string_view section,
                      std::u32string_view key, std::u32string_view value) {
  std::u32string whole = frame::decodeShiftJis(frame::encodeShiftJis(value));
  for (int bufferLength : {64, 1024}) {
    std::u32string text =
        frame::profileText(profile, section, key, frame::kMissingKeyText, bufferLength);
    size_t bytes = frame::encodeShiftJis(text).size();
    require(bytes <= static_cast<size_t>(bufferLength - 1), "cut to the buffer");
    if (frame::encodeShiftJis(value).size() <= static_cast<size_t>(bufferLength - 1))
      require(text == whole, "a value that fits comes whole");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  frame::Profile profile = frame::parseProfile(bytes);
  for (const frame::Profile::Entry& entry : profile.entries) {
    const std::u32string_view section = frame::spanText(profile, profile.sections[entry.section]);
    const std::u32string_view key = frame::spanText(profile, entry.key);
    const std::u32string_view value = frame::spanText(profile, entry.value);
    const std::optional<std::u32string_view> found =
        frame::findProfileValue(profile, capitals(section), capitals(key));
    require(found && *found == value, "names match without regard to case");
    requireBufferCut(profile, section, key, value);
  }
  for (const frame::Profile::Span name : profile.sections) {
    const std::u32string_view section = frame::spanText(profile, name);
    require(frame::findProfileSection(profile, capitals(section)).has_value(),
            "sections are found");
    require(frame::profileText(profile, section, U"no such key = here", U"non", 64) == U"non",
            "a missing key gives the default");
  }
  return 0;
}
