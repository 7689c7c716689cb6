/*
 * Splits a profile file's bytes into numbered, classified lines and marks which sections and keys
 * the reader actually takes. splitProfileLines hands each decoded line from
 * frame::forEachProfileLine to a LineSorter, in file order, and stores the encoding that walker
 * returns. LineSorter tracks the current section and, while that section is the first of its
 * lowered name, a map of its keys. A repeated section or key gets counts false and firstLine set
 * to the first one's line. looksLikeUtf8WithoutMark separately tests whether unmarked bytes decode
 * as strict UTF-8.
 */
#include "keyfit/profile_lines.h"

#include <map>

#include "frame/profile.h"
#include "frame/text.h"

namespace keyfit {

namespace {

struct LineSorter {
  ProfileLines result;
  std::map<std::u32string, int> sections;         // lowered name: line of its first section
  std::map<std::u32string, int>* keys = nullptr;  // of the current section, when it counts
  // Holds the key maps that keys points into; std::map never moves its elements on insertion, so
  // the pointer stays valid as later sections are added.
  std::map<std::u32string, std::map<std::u32string, int>> keysBySection;
  std::u32string section;
  bool inSection = false;

  void take(std::u32string_view text) {
    ProfileLine line;
    // Numbers run from 1 in arrival order: the first line gets 1 because result.lines is still
    // empty.
    line.number = static_cast<int>(result.lines.size()) + 1;
    line.text = text;
    // Set before the switch: openSection overwrites it with the section's own name, and every
    // other line keeps the section it stands in.
    line.section = section;
    frame::ProfileLine parts = frame::classifyProfileLine(text);
    switch (parts.kind) {
      case frame::ProfileLine::kSection:
        openSection(line, parts.name);
        break;
      case frame::ProfileLine::kKey:
        takeKey(line, parts);
        break;
      case frame::ProfileLine::kBlank:
        line.kind = LineKind::kBlank;
        break;
      case frame::ProfileLine::kOther:
        line.kind = LineKind::kOther;
        break;
    }
    result.lines.push_back(std::move(line));
  }

  void takeKey(ProfileLine& line, const frame::ProfileLine& parts) {
    line.kind = LineKind::kKey;
    line.name = parts.name;
    line.value = parts.value;
    // keys is null before any section and inside a repeated section, so keys there keep counts
    // false and firstLine 0.
    if (keys) {
      // Names compare in ASCII-lowered form: after "Tempo=1", a later "tempo=2" in the same
      // section gets counts false and firstLine set to the first line.
      auto [first, isNew] = keys->try_emplace(frame::asciiLower(line.name), line.number);
      line.counts = isNew;
      line.firstLine = isNew ? 0 : first->second;
    }
  }

  void openSection(ProfileLine& line, std::u32string_view name) {
    line.kind = LineKind::kSection;
    line.name = name;
    line.section = name;
    section = name;
    std::u32string lowered = frame::asciiLower(name);
    auto [first, isNew] = sections.try_emplace(lowered, line.number);
    line.counts = isNew;
    line.firstLine = isNew ? 0 : first->second;
    // A first section gets its own key map from keysBySection; a repeated one gets none, so none
    // of its keys count.
    keys = isNew ? &keysBySection[lowered] : nullptr;
  }
};

// The length of the UTF-8 sequence that starts with `lead`, with the smallest value such a
// sequence may carry; 0 for a byte that starts none.
struct Utf8Lead {
  size_t length;
  char32_t smallest;
};
Utf8Lead utf8Lead(unsigned char lead) {
  // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms, and leads
  // above 0xF4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF)
    return {2, 0x80};
  if (lead >= 0xE0 && lead <= 0xEF)
    return {3, 0x800};
  if (lead >= 0xF0 && lead <= 0xF4)
    return {4, 0x10000};
  return {0, 0};
}

}  // namespace

bool looksLikeUtf8WithoutMark(std::string_view bytes) {
  // A file starting with a UTF-8 or UTF-16LE byte-order mark always gets false.
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE"))
    return false;
  bool multiByte = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const Utf8Lead form = utf8Lead(lead);
    if (form.length == 0 || i + form.length > bytes.size())
      return false;
    // Keeps the payload bits of the lead: for lead 0xE3 in a 3-byte form, 0x7F >> 3 is 0x0F, which
    // leaves 0x3.
    char32_t value = lead & (0x7F >> form.length);
    for (size_t k = 1; k < form.length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF such as F4
    // 90 80 80, and UTF-16 surrogates.
    if (value < form.smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return false;
    multiByte = true;
    i += form.length;
  }
  // Pure ASCII, and an empty file, give false because no multi-byte character was seen.
  return multiByte;
}

ProfileLines splitProfileLines(std::string_view bytes) {
  LineSorter sorter;
  sorter.result.encoding =
      frame::forEachProfileLine(bytes, [&](std::u32string_view line) { sorter.take(line); });
  return std::move(sorter.result);
}

}  // namespace keyfit
