#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "melody/melody.h"

// The chunks and events of a Standard MIDI File, as far as the melody needs them.
namespace melody {

inline constexpr uint8_t kNoteOff = 0x80;
inline constexpr uint8_t kNoteOn = 0x90;
inline constexpr uint8_t kMetaEvent = 0xFF;
inline constexpr uint8_t kSetTempo = 0x51;
inline constexpr uint8_t kMarker = 0x06;
inline constexpr uint8_t kEndOfTrack = 0x2F;
inline constexpr int kDrumChannel = 9;  // channel 10 as musicians count

struct MidiNoteEvent {
  int64_t tick;
  int64_t offset;  // of the event's status byte, or its first data byte under running status
  int channel;
  int pitch;
  bool on;  // a note-on with a velocity; else a note-off
};

struct MidiTempo {
  int64_t tick;
  int64_t offset;
  int64_t microseconds;  // per quarter note
};

struct MidiTrack {
  int number = 0;                    // from 1, in file order
  std::vector<MidiNoteEvent> notes;  // outside channel 10, in file order
  std::vector<int64_t> markers;      // the ticks of the Marker events
  std::optional<MidiTempo> tempo;    // the track's first Set Tempo
  int64_t endTick = 0;               // End of Track, or the last event
  bool hasNotes = false;             // a note-on outside channel 10
  bool hasDrums = false;             // a note-on in channel 10
};

struct MidiFile {
  int format = 0;
  int division = 0;  // ticks per quarter note
  std::vector<MidiTrack> tracks;
};

// The header and every track chunk. Empty, with errors, when the file is not a Standard MIDI
// File of format 0 or 1 with ticks per quarter note, or a track is malformed (each track
// stops at its first error). Chunks of other types are skipped; a rest shorter than a chunk
// header at the end is ignored.
std::optional<MidiFile> readMidiFile(std::string_view bytes, std::vector<MelodyError>& errors);

}  // namespace melody
