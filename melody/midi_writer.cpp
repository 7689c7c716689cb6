/*
 * Turns a MelodyJob's note codes into a Standard MIDI File with one track. TrackWriter collects
 * the track's events, and each event is preceded by the delta time held in pending. formatMidi
 * fills the whole track first and then puts the MThd header and the MTrk chunk length in front of
 * it, because the header needs the track's final size. A rest adds no note; it becomes a marker
 * meta event, and its length is carried in pending to whichever event follows.
 */
#include <algorithm>
#include <string>

#include "frame/key_table.h"
#include "melody/melody.h"
#include "melody/midi_events.h"

namespace melody {

namespace {

constexpr int kVelocity = 100;
constexpr int kLargestDivision = 0x7FF8;  // the largest multiple of 8 below the SMPTE bit
constexpr int64_t kMicrosecondsPerMinute = 60'000'000;
constexpr std::string_view kRestMarker = "rest";

// Writes the low count bytes of value, most significant first; with count 3, bits 23 to 0 are
// written.
void appendBigEndian(std::string& out, uint32_t value, int count) {
  for (int shift = (count - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>(value >> shift & 0xFF);
}

// Writes a MIDI variable-length quantity, seven bits per byte, highest group first, with bit 7 set
// on every byte but the last. For 200 the low group is 0x48 and the remaining 1 becomes 0x81 in
// front, giving 0x81 0x48; 0 gives a single 0x00 byte.
void appendQuantity(std::string& out, uint32_t value) {
  std::string bytes(1, static_cast<char>(value & 0x7F));
  for (value >>= 7; value > 0; value >>= 7)
    bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  out += bytes;
}

// One track's events: each is written after the time that has passed since the one before.
struct TrackWriter {
  std::string bytes;
  uint32_t pending = 0;  // ticks since the last event
  uint8_t running = 0;

  void meta(uint8_t type, std::string_view data) {
    appendQuantity(bytes, pending);
    pending = 0;
    bytes += static_cast<char>(kMetaEvent);
    bytes += static_cast<char>(type);
    appendQuantity(bytes, static_cast<uint32_t>(data.size()));
    bytes += data;
    running = 0;  // meta events end the running status
  }

  void noteOn(int pitch, int velocity) {
    appendQuantity(bytes, pending);
    pending = 0;
    // The status byte is only written when running status differs, so after a meta event it is
    // written again.
    if (running != kNoteOn)
      bytes += static_cast<char>(kNoteOn);
    running = kNoteOn;
    bytes += static_cast<char>(pitch);
    bytes += static_cast<char>(velocity);
  }

  void rest(uint32_t ticks) {
    // The marker is written at the time owed so far, and the rest's ticks are then owed by the
    // next event.
    meta(kMarker, kRestMarker);
    pending = ticks;
  }

  void note(int pitch, uint32_t ticks) {
    noteOn(pitch, kVelocity);
    // Setting pending between the two calls places the release ticks after the press; the release
    // omits the status byte through running status.
    pending = ticks;
    noteOn(pitch, 0);  // a note-on without velocity ends the note
  }
};

std::string tempoBytes(int tempo) {
  TempoRange range = tempoRange(Format::kMidi);
  int64_t clamped = std::clamp(tempo, range.slowest, range.fastest);
  std::string bytes;
  // Set-tempo data is microseconds per quarter note, rounded to nearest: a tempo of 120 the range
  // keeps gives (60000000 + 60) / 120 = 500000.
  appendBigEndian(bytes, static_cast<uint32_t>((kMicrosecondsPerMinute + clamped / 2) / clamped),
                  3);
  return bytes;
}

}  // namespace

std::string formatMidi(const MelodyJob& job, int division) {
  // Rounds down to a multiple of 8 so a thirty-second is a whole number of ticks, then keeps at
  // least 8: 100 becomes 96, while 0 or a negative division becomes 8.
  division = std::clamp(division / 8 * 8, 8, kLargestDivision);
  TrackWriter track;
  track.meta(kSetTempo, tempoBytes(job.tempo));
  for (int16_t code : job.codes) {
    if (isNoteCode(code)) {
      int length = kLengthTicks[frame::splitNoteCode(code).lengthIndex];
      // A coded length counted in thirty-seconds gets division / 8 ticks each, so division is
      // ticks per quarter; with 96, a quarter of eight thirty-seconds gives 8 * 96 / 8 = 96.
      auto ticks = static_cast<uint32_t>(length / kTicksPerThirtySecond * division / 8);
      if (midiOfCode(code) == kRest)
        track.rest(ticks);
      else
        track.note(midiOfCode(code), ticks);
    }
  }
  // Still carries pending, so a trailing rest keeps its length before the end of the track.
  track.meta(kEndOfTrack, "");
  std::string file = "MThd";
  appendBigEndian(file, 6, 4);
  appendBigEndian(file, 0, 2);  // format 0
  appendBigEndian(file, 1, 2);  // one track
  appendBigEndian(file, static_cast<uint32_t>(division), 2);
  file += "MTrk";
  appendBigEndian(file, static_cast<uint32_t>(track.bytes.size()), 4);
  return file + track.bytes;
}

}  // namespace melody
