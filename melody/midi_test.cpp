/*
 * Tests parseMidi and formatMidi with Standard MIDI Files built byte by byte. Helpers write
 * big-endian integers, variable-length quantities, chunks, a header, and tracks from events at
 * absolute ticks that become delta times. Table tests cover which notes form the melody and how
 * lengths round, which Set Tempo sets the tempo, which track is chosen, and the message and byte
 * offset of each malformed input. One test cuts a file at every size and overwrites each byte with
 * four values to check that the reader always returns. The last test compares the writer's output
 * with exact bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "melody/melody.h"
#include "melody/test_support.h"

namespace melody {
namespace {

// Standard MIDI File bytes for the tests.
std::string bytes(std::initializer_list<int> values) {
  // Each value becomes one byte, so status bytes such as 0x90 can sit next to text.
  std::string out;
  for (int value : values)
    out += static_cast<char>(value);
  return out;
}

// Writes count bytes, most significant first: bigEndian(6, 4) gives 00 00 00 06.
std::string bigEndian(uint32_t value, int count) {
  std::string out;
  for (int shift = (count - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>(value >> shift & 0xFF);
  return out;
}

// The low 7 bits go last with the top bit clear, and each higher group is put in front with the
// top bit set: 128 gives 0x81 0x00 and 0 gives a single 0x00.
std::string quantity(uint32_t value) {
  std::string out(1, static_cast<char>(value & 0x7F));
  for (value >>= 7; value > 0; value >>= 7)
    out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return out;
}

std::string chunk(std::string_view id, const std::string& body) {
  return std::string(id) + bigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

// The track count field comes from tracks.size(), but the reader finds tracks by walking the
// chunks.
std::string smf(int format, int division, const std::vector<std::string>& tracks) {
  std::string file =
      chunk("MThd", bigEndian(format, 2) + bigEndian(tracks.size(), 2) + bigEndian(division, 2));
  for (const std::string& track : tracks)
    file += chunk("MTrk", track);
  return file;
}

struct Event {
  uint32_t tick;
  std::string data;
};

// Events in time order, written with delta times.
std::string track(const std::vector<Event>& events) {
  std::string out;
  uint32_t now = 0;
  for (const Event& event : events) {
    // The subtraction is unsigned, so events must come in non-decreasing tick order.
    out += quantity(event.tick - now) + event.data;
    now = event.tick;
  }
  return out;
}

// Note-ons use velocity 100 and note-offs velocity 0. Each call writes its own status byte, so
// running status only appears where a test writes bare data bytes.
std::string on(int pitch, int channel = 0) { return bytes({0x90 | channel, pitch, 100}); }
std::string off(int pitch, int channel = 0) { return bytes({0x80 | channel, pitch, 0}); }
std::string meta(int type, const std::string& data) {
  return bytes({0xFF, type}) + quantity(static_cast<uint32_t>(data.size())) + data;
}
// Three bytes, the only Set Tempo size the reader accepts.
std::string setTempo(uint32_t microseconds) { return meta(0x51, bigEndian(microseconds, 3)); }
const std::string kEnd = meta(0x2F, "");
// Any text works here; the reader keeps only the marker's tick.
const std::string kMarker = meta(0x06, "verse");

// One track at 96 ticks a quarter note: a thirty-second is 12 ticks.
std::string oneTrack(const std::vector<Event>& events) { return smf(0, 96, {track(events)}); }

// Expected notes are a pitch, or kRest, with a length in ticks. At 96 ticks a quarter these
// lengths read straight off the event ticks.
TEST(Midi, TheHighestSoundingNoteIsTheMelodyAndGapsAreRests) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<NoteLength> notes;
  } cases[] = {
      {"a leading gap and a gap between notes",
       oneTrack({{96, on(60)}, {192, off(60)}, {240, on(62)}, {288, off(62)}}),
       {{kRest, 96}, {60, 96}, {kRest, 48}, {62, 48}}},
      {"a trailing gap up to End of Track",
       oneTrack({{0, on(60)}, {96, off(60)}, {192, kEnd}}),
       {{60, 96}, {kRest, 96}}},
      {"an overlapping higher note, then the lower one again",
       oneTrack({{0, on(60)}, {48, on(64, 1)}, {96, off(64, 1)}, {192, off(60)}}),
       {{60, 48}, {64, 48}, {60, 96}}},
      {"a chord gives its top note; drums are skipped",
       oneTrack({{0, on(60)},
                 {0, on(67)},
                 {0, on(64)},
                 {0, on(90, 9)},
                 {96, off(60)},
                 {96, off(67)},
                 {96, off(64)},
                 {96, off(90, 9)}}),
       {{67, 96}}},
      {"a note struck again while it sounds",
       oneTrack({{0, on(60)}, {96, on(60)}, {192, off(60)}, {192, off(60)}}),
       {{60, 96}, {60, 96}}},
      {"a note struck again before its note-off at the same tick",
       oneTrack({{0, on(60)}, {96, on(60)}, {96, off(60)}, {192, off(60)}}),
       {{60, 96}, {60, 96}}},
      {"a note-on without velocity ends a note; running status",
       oneTrack({{0, on(60)}, {96, bytes({60, 0})}, {96, bytes({62, 100})}, {144, bytes({62, 0})}}),
       {{60, 96}, {62, 48}}},
      {"other events are skipped",
       oneTrack({{0, bytes({0xC0, 5})},
                 {0, bytes({0xF0, 2, 1, 0xF7})},
                 {0, meta(0x03, "x")},
                 {0, bytes({0xB0, 7, 100})},
                 {0, on(60)},
                 {0, bytes({0xE0, 0, 64})},
                 {96, off(60)}}),
       {{60, 96}}},
      {"lengths round to the nearest, a tie to the shorter",
       oneTrack({{0, on(60)},
                 {84, off(60)},
                 {84, on(62)},
                 {184, off(62)},
                 {184, on(64)},
                 {218, off(64)}}),
       {{60, 72}, {62, 96}, {64, 36}}},
      {"a gap under half a thirty-second disappears; half of one stays",
       oneTrack({{0, on(60)},
                 {96, off(60)},
                 {101, on(62)},
                 {197, off(62)},
                 {203, on(64)},
                 {299, off(64)}}),
       {{60, 96}, {62, 96}, {kRest, 12}, {64, 96}}},
      {"a note under half a thirty-second disappears",
       oneTrack({{0, on(60)}, {0, on(72)}, {5, off(72)}, {101, off(60)}}),
       {{60, 96}}},
      {"longer than a whole: whole notes and the rest",
       oneTrack({{0, on(60)}, {480, off(60)}, {1251, on(62)}, {1263, off(62)}}),
       {{60, 384}, {60, 96}, {kRest, 384}, {kRest, 384}, {62, 12}}},
      {"a marker splits a rest",
       oneTrack({{0, on(60)},
                 {96, off(60)},
                 {96, kMarker},
                 {192, kMarker},
                 {288, on(62)},
                 {384, off(62)},
                 {384, kMarker}}),
       {{60, 96}, {kRest, 96}, {kRest, 96}, {62, 96}}},
      {"a note left sounding ends with the track",
       oneTrack({{0, on(60)}, {192, kEnd}}),
       {{60, 192}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult result = parseMidi(c.file);
    // Every case must also parse without errors.
    EXPECT_EQ(errorLines("t.mid", result.errors), std::vector<std::string>{});
    EXPECT_EQ(notesOf(result.melody), c.notes);
  }
}

TEST(Midi, NotesKnowTheirEventsOffset) {
  ReadResult result = parseMidi(oneTrack({{0, on(60)}, {96, off(60)}, {96, on(62)}}));
  ASSERT_EQ(result.melody.notes.size(), 1u);
  // The second note starts at 96, where the track ends without End of Track. It lasts zero ticks,
  // so only one note remains.
  EXPECT_EQ(result.melody.notes[0].place.offset, 23);  // 14 + 8 bytes of headers, a delta
  EXPECT_EQ(result.melody.notes[0].place.line, 0);
}

TEST(Midi, TheTempoIsTheFirstSetTempoInTime) {
  auto file = [](const std::vector<Event>& first, const std::vector<Event>& second) {
    return smf(1, 96, {track(first), track(second)});
  };
  std::vector<Event> notes = {{0, on(60)}, {96, off(60)}};
  struct Case {
    const char* what;
    std::string file;
    int tempo;
  } cases[] = {
      {"none", file({}, notes), 120},
      {"rounded", file({{0, setTempo(428571)}}, notes), 140},
      {"the slowest a file holds", file({{0, setTempo(0xFFFFFF)}}, notes), 4},
      {"the fastest", file({{0, setTempo(1)}}, notes), 60000000},
      {"a half rounds up", file({{0, setTempo(480000)}}, notes), 125},
      {"the earliest over all tracks",
       file({{10, setTempo(500000)}}, {{0, setTempo(600000)}, {0, on(60)}, {96, off(60)}}), 100},
      {"on a tie, the first track",
       file({{0, setTempo(500000)}, {0, setTempo(400000)}}, {{0, setTempo(600000)}, {0, on(60)}}),
       120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult result = parseMidi(c.file);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.melody.tempo, c.tempo);
  }
}

TEST(Midi, TakesTheFirstTrackWithNotesOrTheOneNamed) {
  std::string file =
      smf(1, 96,
          {track({{0, setTempo(500000)}}), track({{0, on(40, 9)}, {96, off(40, 9)}}),
           track({{0, on(60)}, {96, off(60)}}), track({{0, on(62, 3)}, {48, off(62, 3)}})});
  EXPECT_EQ(notesOf(parseMidi(file).melody), (std::vector<NoteLength>{{60, 96}}));
  EXPECT_EQ(notesOf(parseMidi(file, 4).melody), (std::vector<NoteLength>{{62, 48}}));
  EXPECT_EQ(errorLines("t.mid", parseMidi(file, 2).errors),
            std::vector<std::string>{"t.mid: track 2 has no notes outside channel 10"});
  EXPECT_EQ(errorLines("t.mid", parseMidi(file, 5).errors),
            std::vector<std::string>{"t.mid: there is no track 5: the file has 4"});
  // No track has any note, so the first track's rests are used. The marker at 0 splits nothing,
  // and the one at 96 splits the 288-tick rest into 96 and 192.
  std::string silent = smf(1, 96, {track({{0, kMarker}, {96, kMarker}, {288, kEnd}}), track({})});
  EXPECT_EQ(notesOf(parseMidi(silent).melody),
            (std::vector<NoteLength>{{kRest, 96}, {kRest, 192}}));
  // Drums alone still count as notes, so no silent fallback applies and an error is reported.
  std::string drumsOnly = oneTrack({{0, on(40, 9)}, {96, off(40, 9)}});
  EXPECT_EQ(errorLines("t.mid", parseMidi(drumsOnly).errors),
            std::vector<std::string>{"t.mid: no track has notes outside channel 10"});
}

TEST(Midi, NamesTheByteOfEveryProblem) {
  // The header chunk is 14 bytes, so a track body starts at byte 22 and its first status byte,
  // after a one-byte delta, is at byte 23.
  std::string header = chunk("MThd", bytes({0, 0, 0, 1, 0, 96}));
  auto withTrack = [&](const std::string& body) { return header + chunk("MTrk", body); };
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> errors;
  } cases[] = {
      {"text",
       "t100 c d e",
       {"f.mid: byte 0: not a Standard MIDI File: it does not start with \"MThd\""}},
      {"a cut header",
       "MThd" + bigEndian(6, 4) + bytes({0, 0}),
       {"f.mid: byte 0: the header chunk runs past the end of the file"}},
      {"a short header",
       chunk("MThd", bytes({0, 0, 0, 1})) + bytes({0, 0}),
       {"f.mid: byte 4: a header chunk of fewer than 6 bytes"}},
      {"format 2, SMPTE",
       chunk("MThd", bytes({0, 2, 0, 1, 0xE7, 0x28})),
       {"f.mid: byte 8: format 2 is not read: only formats 0 and 1 are",
        "f.mid: byte 12: SMPTE time division (frames per second) is not read: only ticks per "
        "quarter note are"}},
      {"division 0",
       chunk("MThd", bytes({0, 0, 0, 1, 0, 0})),
       {"f.mid: byte 12: a division of 0 ticks per quarter note"}},
      {"no track", header, {"f.mid: byte 14: the file has no track chunk"}},
      {"a track past the end",
       header + "MTrk" + bigEndian(100, 4) + bytes({0, 0x90, 60, 100}),
       {"f.mid: byte 14: track 1 of 100 bytes runs past the end of the file (4 bytes left)"}},
      {"another chunk past the end",
       header + "XFIH" + bigEndian(9, 4),
       {"f.mid: byte 14: a chunk of 9 bytes runs past the end of the file (0 bytes left)"}},
      {"a data byte first",
       withTrack(bytes({0, 60, 100})),
       {"f.mid: byte 23: track 1: a data byte without a status byte before it"}},
      {"a cut event",
       withTrack(bytes({0, 0x90, 60})),
       {"f.mid: byte 23: track 1: the track ends inside an event"}},
      {"a cut delta time",
       withTrack(bytes({0, 0x90, 60, 100, 0x81})),
       {"f.mid: byte 26: track 1: a delta time cut off or longer than 4 bytes"}},
      {"a delta time of 5 bytes",
       withTrack(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0})),
       {"f.mid: byte 22: track 1: a delta time cut off or longer than 4 bytes"}},
      {"a delta time alone",
       withTrack(bytes({0})),
       {"f.mid: byte 23: track 1: the track ends after a delta time"}},
      {"a status byte as data",
       withTrack(bytes({0, 0x90, 60, 0x90})),
       {"f.mid: byte 25: track 1: status byte 0x90 where a data byte belongs"}},
      {"a system message",
       withTrack(bytes({0, 0xF1, 0})),
       {"f.mid: byte 23: track 1: status byte 0xF1 does not belong in a file"}},
      {"a meta event past the end",
       withTrack(bytes({0, 0xFF, 1, 16, 'a'})),
       {"f.mid: byte 23: track 1: the track ends inside an event"}},
      {"a sysex past the end",
       withTrack(bytes({0, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F})),
       {"f.mid: byte 23: track 1: the track ends inside an event"}},
      {"a short Set Tempo",
       withTrack(bytes({0, 0xFF, 0x51, 2, 1, 2})),
       {"f.mid: byte 23: track 1: a Set Tempo of 2 bytes (3 expected)"}},
      {"a Set Tempo of 0",
       withTrack(track({{0, setTempo(0)}, {0, on(60)}})),
       {"f.mid: byte 23: a Set Tempo of 0 microseconds per quarter note"}},
      {"errors in two tracks",
       header + chunk("MTrk", bytes({0, 60})) + chunk("MTrk", bytes({0, 0xF4})),
       {"f.mid: byte 23: track 1: a data byte without a status byte before it",
        "f.mid: byte 33: track 2: status byte 0xF4 does not belong in a file"}},
      {"too long",
       oneTrack({{0, on(60)}, {0x0FFFFFFF, off(60)}}),
       {"f.mid: track 1 runs for more than 10000 whole notes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorLines("f.mid", parseMidi(c.file).errors), c.errors);
  }
}

TEST(Midi, SkipsOtherChunksAndAShortTail) {
  // The 8-byte header's last two bytes are skipped, the XFIH chunk is skipped, and the 3 trailing
  // bytes, fewer than a chunk header, are ignored.
  std::string file = chunk("MThd", bytes({0, 1, 0, 1, 0, 96, 0, 0})) + chunk("XFIH", "info") +
                     chunk("MTrk", track({{0, on(60)}, {96, off(60)}})) + std::string(3, '\0');
  ReadResult result = parseMidi(file);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(notesOf(result.melody), (std::vector<NoteLength>{{60, 96}}));
}

TEST(Midi, SurvivesEveryCutAndEveryBrokenByte) {
  std::string file =
      smf(1, 96,
          {track({{0, setTempo(500000)}, {0, kMarker}}), track({{0, on(60)},
                                                                {48, on(64)},
                                                                {96, bytes({64, 0})},
                                                                {96, bytes({0xF0, 1, 0xF7})},
                                                                {300, off(60)},
                                                                {400, kEnd}})});
  // Only the return matters here; nothing is expected of a cut file.
  for (size_t size = 0; size <= file.size(); ++size)
    parseMidi(file.substr(0, size));
  for (size_t at = 0; at < file.size(); ++at) {
    for (int value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string broken = file;
      broken[at] = static_cast<char>(value);
      ReadResult result = parseMidi(broken);
      if (result.errors.empty()) {
        // Whenever a broken file still reads without errors, its tempo must be positive.
        EXPECT_GT(result.melody.tempo, 0);
      }
    }
  }
}

TEST(Midi, WritesFormatZeroWithMarkersAtRests) {
  MelodyJob job{120, {code(60, 3), code(kRest, 5), code(kRest, 5), code(62, 5)}};
  // 0x07A120 is 500000 microseconds, which is 120 per minute. Note-offs are written as
  // running-status note-ons with velocity 0. Each rest becomes a "rest" Marker followed by the
  // rest's length as the next delta, here 48 ticks.
  std::string expected = chunk("MThd", bytes({0, 0, 0, 1, 0, 96})) +
                         chunk("MTrk", bytes({0,  0xFF, 0x51, 3,   0x07, 0xA1, 0x20,       //
                                              0,  0x90, 60,   100, 96,   60,   0,          //
                                              0,  0xFF, 6,    4,   'r',  'e',  's',  't',  //
                                              48, 0xFF, 6,    4,   'r',  'e',  's',  't',  //
                                              48, 0x90, 62,   100, 48,   62,   0,          //
                                              0,  0xFF, 0x2F, 0}));
  EXPECT_EQ(formatMidi(job, 96), expected);
}

}  // namespace
}  // namespace melody
