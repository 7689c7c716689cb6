#include "frame/key_table.h"

#include <algorithm>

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

namespace {

constexpr size_t kKeyCount = kPitchCount * kTaggedLengthCount;

// Room for the texts of all cells: a cell holds at most its value, or the text of a missing key,
// and what the options add to it.
size_t textRoom(const Profile& profile, std::optional<size_t> notes,
                const KeyTableOptions& options) {
  constexpr size_t kLongestKeyName = 8;  // "kyufu16f"
  size_t room = kKeyCount * (kMissingKeyText.size() + options.keyTextSuffix.size() +
                             (options.keepsKeyNames ? kLongestKeyName : 0));
  for (const Profile::Entry& entry : profile.entries) {
    if (entry.section == notes)
      room += entry.value.size;
  }
  return room;
}

// The pitch index of a note name from "c6s" down to "c3", or -1: the name's semitone counted
// down from c6s, checked against the name of that pitch.
int pitchOfNoteName(std::u32string_view name) {
  constexpr int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a to g
  if (name.size() < 2 || name[0] < U'a' || name[0] > U'g' || name[1] < U'0' || name[1] > U'9')
    return -1;
  const int semitone = static_cast<int>(name[1] - U'0') * 12 + kLetterSemitones[name[0] - U'a'] +
                       (name.size() == 3 ? 1 : 0);
  const int pitch = 74 - semitone;  // c6s, semitone 73, is pitch 1
  return pitch >= 1 && pitch < kPitchCount && kNoteNames[pitch] == name ? pitch : -1;
}

// The place of the key's cell among the kKeyCount keys, or -1 when `key` (lowered) is no note
// key: a note name followed by a length tag. Tags start with a digit, so that the note name
// ends where the first digit after its octave begins.
int keyPlace(std::u32string_view key) {
  const size_t nameSize = key.starts_with(kNoteNames[0])     ? kNoteNames[0].size()
                          : key.size() > 2 && key[2] == U's' ? 3
                                                             : 2;
  if (key.size() <= nameSize)
    return -1;
  const int pitch = nameSize == kNoteNames[0].size() ? 0 : pitchOfNoteName(key.substr(0, nameSize));
  if (pitch < 0)
    return -1;
  const std::u32string_view tag = key.substr(nameSize);
  for (int length = 0; length < kTaggedLengthCount; ++length) {
    if (kLengthTags[length] == tag)
      return pitch * kTaggedLengthCount + length;
  }
  return -1;
}

// The value of each note key in section `notes`, by place, as an entry's place + 1, or 0 when
// missing. One walk over the entries finds them all.
std::array<uint32_t, kKeyCount> noteKeyEntries(const Profile& profile,
                                               std::optional<size_t> notes) {
  std::array<uint32_t, kKeyCount> found{};
  if (!notes)
    return found;
  for (size_t item = 0; item < profile.entries.size(); ++item) {
    const Profile::Entry& entry = profile.entries[item];
    if (entry.section != *notes)
      continue;
    if (const int place = keyPlace(spanText(profile, entry.key)); place >= 0)
      found[static_cast<size_t>(place)] = static_cast<uint32_t>(item + 1);
  }
  return found;
}

}  // namespace

KeyTable loadKeyTable(const Profile& profile, const KeyTableOptions& options) {
  // Where each cell's text and name lie in the table's texts, which may still move while
  // they grow; the cells take their views at the end. Each place is written before it is read.
  struct Place {
    size_t start;
    size_t size;
  };
  std::array<Place, kKeyCount> textPlaces;
  std::array<Place, kKeyCount> namePlaces;
  KeyTable table;
  std::vector<char32_t>& texts = table.texts;
  const auto append = [&](std::u32string_view text) {
    const Place place = {texts.size(), text.size()};
    texts.insert(texts.end(), text.begin(), text.end());
    return place;
  };
  const std::optional<size_t> notes = findProfileSection(profile, kNoteSection);
  texts.reserve(textRoom(profile, notes, options));
  const std::array<uint32_t, kKeyCount> entries = noteKeyEntries(profile, notes);
  std::array<char32_t, 16> keyName;
  std::u32string changed;
  for (int pitch = 0; pitch < kPitchCount; ++pitch) {
    const std::u32string_view noteName = kNoteNames[pitch];
    std::copy(noteName.begin(), noteName.end(), keyName.begin());
    for (int length = 0; length < kTaggedLengthCount; ++length) {
      const std::u32string_view tag = kLengthTags[length];
      std::copy(tag.begin(), tag.end(), keyName.begin() + noteName.size());
      const std::u32string_view name(keyName.data(), noteName.size() + tag.size());
      const size_t place = static_cast<size_t>(pitch * kTaggedLengthCount + length);
      const std::optional<std::u32string_view> value =
          entries[place] == 0
              ? std::nullopt
              : std::optional(spanText(profile, profile.entries[entries[place] - 1].value));
      Place& text = textPlaces[place];
      text = append(bufferedView(value, kMissingKeyText, options.bufferLength, changed));
      text.size += append(options.keyTextSuffix).size;
      namePlaces[place] = options.keepsKeyNames ? append(name) : Place{0, 0};
    }
  }
  const auto view = [&](Place place) {
    return std::u32string_view(texts.data() + place.start, place.size);
  };
  for (int pitch = 0; pitch < kPitchCount; ++pitch) {
    for (int length = 0; length < kTaggedLengthCount; ++length) {
      const size_t place = static_cast<size_t>(pitch * kTaggedLengthCount + length);
      table.cells[cellPlace(pitch, length)] = {view(textPlaces[place]), view(namePlaces[place])};
    }
  }
  return table;
}

}  // namespace frame
