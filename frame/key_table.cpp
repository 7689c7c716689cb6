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

std::u32string_view KeyTable::noteName(int pitchIndex) const {
  if (pitchIndex < 0 || pitchIndex >= kPitchCount)
    fail(FailureKind::kSubscriptOutOfRange);
  return kNoteNames[pitchIndex];
}

std::u32string_view pitchName(int pitchIndex) {
  if (pitchIndex < 0 || pitchIndex >= kPitchCount)
    return {};
  return kNoteNames[pitchIndex];
}

KeyTable loadKeyTable(const Profile& profile, const KeyTableOptions& options) {
  // Where each cell's text and name lie in the table's texts, which may still move while
  // they grow; the cells take their views at the end.
  struct Place {
    size_t start = 0;
    size_t size = 0;
  };
  std::array<std::array<Place, kTaggedLengthCount>, kPitchCount> textPlaces;
  std::array<std::array<Place, kTaggedLengthCount>, kPitchCount> namePlaces;
  KeyTable table;
  std::vector<char32_t>& texts = table.texts;
  const auto append = [&](std::u32string_view text) {
    const Place place = {texts.size(), text.size()};
    texts.insert(texts.end(), text.begin(), text.end());
    return place;
  };
  const std::optional<size_t> notes = findProfileSection(profile, kNoteSection);
  std::u32string keyName;
  std::u32string changed;
  for (int pitch = 0; pitch < kPitchCount; ++pitch) {
    for (int length = 0; length < kTaggedLengthCount; ++length) {
      keyName = kNoteNames[pitch];
      keyName += kLengthTags[length];
      const std::optional<std::u32string_view> value =
          notes ? findProfileValue(profile, *notes, keyName) : std::nullopt;
      Place& text = textPlaces[pitch][length];
      text = append(bufferedView(value, kMissingKeyText, options.bufferLength, changed));
      text.size += append(options.keyTextSuffix).size;
      if (options.keepsKeyNames)
        namePlaces[pitch][length] = append(keyName);
    }
  }
  const auto view = [&](Place place) {
    return std::u32string_view(texts.data() + place.start, place.size);
  };
  for (int pitch = 0; pitch < kPitchCount; ++pitch) {
    for (int length = 0; length < kTaggedLengthCount; ++length) {
      table.cells[cellPlace(pitch, length)] = {view(textPlaces[pitch][length]),
                                               view(namePlaces[pitch][length])};
    }
  }
  return table;
}

}  // namespace frame
