#include "frame/key_table.h"

#include "frame/failure.h"

namespace frame {

namespace {

constexpr std::u32string_view kNoteNames[kPitchCount] = {
    U"kyufu", U"c6s", U"c6",  U"b5",  U"a5s", U"a5",  U"g5s", U"g5",  U"f5s", U"f5",
    U"e5",    U"d5s", U"d5",  U"c5s", U"c5",  U"b4",  U"a4s", U"a4",  U"g4s", U"g4",
    U"f4s",   U"f4",  U"e4",  U"d4s", U"d4",  U"c4s", U"c4",  U"b3",  U"a3s", U"a3",
    U"g3s",   U"g3",  U"f3s", U"f3",  U"e3",  U"d3s", U"d3",  U"c3s", U"c3"};

constexpr std::u32string_view kLengthTags[kTaggedLengthCount] = {U"1", U"2",  U"2f", U"4",   U"4f",
                                                                 U"8", U"8f", U"16", U"16f", U"32"};

}  // namespace

std::u32string_view lengthTag(int lengthIndex) {
  if (lengthIndex < 0 || lengthIndex >= kTaggedLengthCount)
    return {};
  return kLengthTags[lengthIndex];
}

const std::u32string& KeyTable::keyText(int pitchIndex, int lengthIndex) const {
  return cell(pitchIndex, lengthIndex).keyText;
}

const std::u32string& KeyTable::keyName(int pitchIndex, int lengthIndex) const {
  return cell(pitchIndex, lengthIndex).keyName;
}

const std::u32string& KeyTable::noteName(int pitchIndex) const {
  if (pitchIndex < 0 || pitchIndex >= kPitchCount)
    fail(FailureKind::kSubscriptOutOfRange);
  return noteNames[pitchIndex];
}

std::u32string_view pitchName(int pitchIndex) {
  if (pitchIndex < 0 || pitchIndex >= kPitchCount)
    return {};
  return kNoteNames[pitchIndex];
}

KeyTable loadKeyTable(const Profile& profile, const KeyTableOptions& options) {
  KeyTable table;
  const std::optional<size_t> notes = findProfileSection(profile, kNoteSection);
  std::u32string keyName;
  for (int pitch = 0; pitch < kPitchCount; ++pitch) {
    table.noteNames[pitch] = kNoteNames[pitch];
    for (int length = 0; length < kTaggedLengthCount; ++length) {
      keyName = kNoteNames[pitch];
      keyName += kLengthTags[length];
      KeyCell& cell = table.cells[pitch][length];
      const std::optional<std::u32string_view> value =
          notes ? findProfileValue(profile, *notes, keyName) : std::nullopt;
      cell.keyText = bufferedText(value, kMissingKeyText, options.bufferLength);
      cell.keyText += options.keyTextSuffix;
      if (options.keepsKeyNames)
        cell.keyName = keyName;
    }
  }
  return table;
}

}  // namespace frame
