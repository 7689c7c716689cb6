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
  std::map<std::u32string, std::map<std::u32string, int>> keysBySection;
  std::u32string section;
  bool inSection = false;

  void take(std::u32string_view text) {
    ProfileLine line;
    line.number = static_cast<int>(result.lines.size()) + 1;
    line.text = text;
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
    if (keys) {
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
    keys = isNew ? &keysBySection[lowered] : nullptr;
  }
};

}  // namespace

ProfileLines splitProfileLines(std::string_view bytes) {
  LineSorter sorter;
  sorter.result.encoding =
      frame::forEachProfileLine(bytes, [&](std::u32string_view line) { sorter.take(line); });
  return std::move(sorter.result);
}

}  // namespace keyfit
