#include <algorithm>
#include <deque>
#include <map>
#include <string>

#include "melody/melody.h"
#include "melody/midi_events.h"
#include "melody/notation.h"

// The melody of a Standard MIDI File: the track's notes, the highest sounding one at every
// moment, and the durations rounded to the coded lengths.
namespace melody {

namespace {

// A longer melody is refused: it bounds the notes made of the longest gaps.
constexpr int64_t kLongestMelodyInWholes = 10000;
constexpr int64_t kQuartersPerWhole = 4;
constexpr int64_t kMicrosecondsPerMinute = 60'000'000;

struct Interval {
  int64_t start;
  int64_t end;
  int pitch;
  int64_t offset;
};

// A stretch of the melody from `start` to the next one's start: a note or a rest.
struct Segment {
  int64_t start;
  int pitch;
  int64_t offset;
};

// Each note-off ends the earliest sounding note of its channel and pitch; notes still sounding
// end with the track.
std::vector<Interval> noteIntervals(const MidiTrack& track) {
  std::map<std::pair<int, int>, std::deque<const MidiNoteEvent*>> sounding;
  std::vector<Interval> intervals;
  auto close = [&](const MidiNoteEvent& start, int64_t end) {
    if (end > start.tick)
      intervals.push_back({start.tick, end, start.pitch, start.offset});
  };
  for (const MidiNoteEvent& event : track.notes) {
    std::deque<const MidiNoteEvent*>& starts = sounding[{event.channel, event.pitch}];
    if (event.on) {
      starts.push_back(&event);
    } else if (!starts.empty()) {
      close(*starts.front(), event.tick);
      starts.pop_front();
    }
  }
  for (const auto& [key, starts] : sounding)
    for (const MidiNoteEvent* start : starts)
      close(*start, track.endTick);
  return intervals;
}

struct Boundary {
  int64_t tick;
  bool starts;
  int pitch;
  int64_t offset;
};

std::vector<Boundary> boundaries(const std::vector<Interval>& intervals) {
  std::vector<Boundary> list;
  list.reserve(intervals.size() * 2);
  for (const Interval& interval : intervals) {
    list.push_back({interval.start, true, interval.pitch, interval.offset});
    list.push_back({interval.end, false, interval.pitch, interval.offset});
  }
  // At one tick, notes end before others start, so a repeated note is struck again.
  std::stable_sort(list.begin(), list.end(), [](const Boundary& a, const Boundary& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.starts < b.starts;
  });
  return list;
}

struct Sounding {
  int count = 0;
  int64_t offset = -1;  // of the latest start
};

// The highest sounding note at every moment: a new segment wherever it changes or is struck
// again.
std::vector<Segment> skyline(const std::vector<Interval>& intervals) {
  std::vector<Boundary> list = boundaries(intervals);
  std::map<int, Sounding> sounding;
  std::vector<Segment> segments = {{0, kRest, -1}};
  std::vector<int> struck;
  for (size_t i = 0; i < list.size();) {
    int64_t tick = list[i].tick;
    struck.clear();
    for (; i < list.size() && list[i].tick == tick; ++i) {
      const Boundary& b = list[i];
      Sounding& note = sounding[b.pitch];
      note.count += b.starts ? 1 : -1;
      if (b.starts) {
        note.offset = b.offset;
        struck.push_back(b.pitch);
      } else if (note.count == 0) {
        sounding.erase(b.pitch);
      }
    }
    int top = sounding.empty() ? kRest : sounding.rbegin()->first;
    bool struckAgain = std::find(struck.begin(), struck.end(), top) != struck.end();
    if (top != segments.back().pitch || struckAgain)
      segments.push_back({tick, top, top == kRest ? -1 : sounding.rbegin()->second.offset});
  }
  return segments;
}

// A marker inside a rest starts another rest, so that consecutive rests read back apart.
std::vector<Segment> splitRests(const std::vector<Segment>& segments,
                                const std::vector<int64_t>& markers, int64_t endTick) {
  std::vector<Segment> split;
  auto marker = markers.begin();
  for (size_t i = 0; i < segments.size(); ++i) {
    split.push_back(segments[i]);
    int64_t end = i + 1 < segments.size() ? segments[i + 1].start : endTick;
    for (; marker != markers.end() && *marker < end; ++marker)
      if (segments[i].pitch == kRest && *marker > segments[i].start)
        split.push_back({*marker, kRest, -1});
  }
  return split;
}

// A duration as coded lengths: whole notes while it is longer than one, then the nearest
// length, or nothing when less than half a thirty-second remains.
void addPieces(Melody& melody, const Segment& segment, int64_t ticks, int division) {
  // In units of which a thirty-second holds `division`.
  int64_t amount = ticks * 8;
  int64_t whole = int64_t{32} * division;
  Place place{0, 0, segment.offset};
  for (; amount > whole; amount -= whole)
    melody.notes.push_back({segment.pitch, kTicksPerWhole, place});
  if (2 * amount < division)
    return;
  melody.notes.push_back(
      {segment.pitch, kLengthTicks[nearestLengthIndex(amount, division)], place});
}

Melody melodyOf(const MidiTrack& track, int division) {
  std::vector<Segment> segments =
      splitRests(skyline(noteIntervals(track)), track.markers, track.endTick);
  Melody melody;
  for (size_t i = 0; i < segments.size(); ++i) {
    int64_t end = i + 1 < segments.size() ? segments[i + 1].start : track.endTick;
    if (end > segments[i].start)
      addPieces(melody, segments[i], end - segments[i].start, division);
  }
  return melody;
}

// The first Set Tempo in time, over all tracks.
std::optional<MidiTempo> firstTempo(const std::vector<MidiTrack>& tracks) {
  std::optional<MidiTempo> first;
  for (const MidiTrack& track : tracks)
    if (track.tempo && (!first || track.tempo->tick < first->tick))
      first = track.tempo;
  return first;
}

std::optional<int> tempoOf(const std::vector<MidiTrack>& tracks, std::vector<MelodyError>& errors) {
  std::optional<MidiTempo> tempo = firstTempo(tracks);
  if (!tempo)
    return 120;
  if (tempo->microseconds == 0) {
    errors.push_back({{0, 0, tempo->offset}, "a Set Tempo of 0 microseconds per quarter note"});
    return std::nullopt;
  }
  return static_cast<int>((kMicrosecondsPerMinute + tempo->microseconds / 2) / tempo->microseconds);
}

// The named track, or the first with notes; in a file without any notes, the first track
// (its rests).
const MidiTrack* melodyTrack(const std::vector<MidiTrack>& tracks, int number,
                             std::vector<MelodyError>& errors) {
  if (number > 0 && static_cast<size_t>(number) > tracks.size()) {
    errors.push_back({{},
                      "there is no track " + std::to_string(number) + ": the file has " +
                          std::to_string(tracks.size())});
    return nullptr;
  }
  for (const MidiTrack& track : tracks)
    if ((number == 0 || track.number == number) && track.hasNotes)
      return &track;
  auto hasAnyNote = [](const MidiTrack& track) { return track.hasNotes || track.hasDrums; };
  if (number == 0 && std::none_of(tracks.begin(), tracks.end(), hasAnyNote))
    return &tracks.front();
  errors.push_back({{},
                    number == 0
                        ? "no track has notes outside channel 10"
                        : "track " + std::to_string(number) + " has no notes outside channel 10"});
  return nullptr;
}

}  // namespace

ReadResult parseMidi(std::string_view bytes, int track) {
  ReadResult result;
  std::optional<MidiFile> file = readMidiFile(bytes, result.errors);
  if (!file)
    return result;
  std::optional<int> tempo = tempoOf(file->tracks, result.errors);
  const MidiTrack* chosen = melodyTrack(file->tracks, track, result.errors);
  if (!tempo || !chosen)
    return result;
  if (chosen->endTick > kLongestMelodyInWholes * kQuartersPerWhole * file->division) {
    result.errors.push_back(
        {{}, "track " + std::to_string(chosen->number) + " runs for more than 10000 whole notes"});
    return result;
  }
  result.melody = melodyOf(*chosen, file->division);
  result.melody.tempo = *tempo;
  return result;
}

}  // namespace melody
