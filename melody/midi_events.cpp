/*
 * Parses a Standard MIDI File into its header's format and division and, for each track chunk, the
 * note events, the first Set Tempo, the Marker ticks and the end tick. readMidiFile checks the
 * header through readHeader, then walks the chunk headers and hands each MTrk body to readTrack.
 * readTrack drives a TrackDecoder over a bounds-checked TrackReader one event at a time until End
 * of Track or the chunk's end. Every error is a MelodyError that carries a byte offset. A track
 * stops at its first error while later tracks are still read, and a file comes back only when no
 * error was added.
 */
#include "melody/midi_events.h"

#include <string>

#include "melody/notation.h"

namespace melody {

namespace {

constexpr std::string_view kHeaderId = "MThd";
constexpr std::string_view kTrackId = "MTrk";
// A 4-byte chunk id followed by a 4-byte big-endian body length.
constexpr size_t kChunkHeaderSize = 8;
// The header body holds format, track count and division, each 2 bytes big-endian.
constexpr uint32_t kHeaderSize = 6;
constexpr int kLongestQuantity = 4;  // bytes of a variable-length quantity
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinued = 0xF7;
// When the division's top bit is set, the division is SMPTE timing rather than ticks per quarter
// note.
constexpr uint16_t kSmpteDivision = 0x8000;

// Requires at + count to be no more than the size; callers check this first. For example, the
// bytes 0x07 0xA1 0x20 give 500000.
uint32_t bigEndian(std::string_view bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Always two upper-case digits: 0xF4 gives "0xF4" and 5 gives "0x05".
std::string hexByte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Line and column stay 0, so the message reports the byte offset rather than a line.
MelodyError errorAt(size_t offset, std::string message) {
  return {{0, 0, static_cast<int64_t>(offset)}, std::move(message)};
}

// A bounds-checked cursor over one track chunk.
class TrackReader {
 public:
  // begin and end are offsets into the whole file, so every position() lands in an error as a file
  // offset.
  TrackReader(std::string_view bytes, size_t begin, size_t end)
      : bytes_(bytes), pos_(begin), end_(end) {}

  bool atEnd() const { return pos_ >= end_; }
  size_t position() const { return pos_; }

  std::optional<uint8_t> peek() const {
    if (atEnd())
      return std::nullopt;
    return static_cast<uint8_t>(bytes_[pos_]);
  }

  std::optional<uint8_t> next() {
    std::optional<uint8_t> byte = peek();
    if (byte)
      ++pos_;
    return byte;
  }

  // A variable-length quantity: empty when the chunk ends inside it or it runs past 4 bytes.
  std::optional<uint32_t> quantity() {
    // Each byte adds its low 7 bits, and a clear top bit ends the quantity: 0x81 0x00 gives 128.
    // Four bytes allow at most 28 bits. Bytes read before a failure stay consumed.
    uint32_t value = 0;
    for (int i = 0; i < kLongestQuantity; ++i) {
      std::optional<uint8_t> byte = next();
      if (!byte)
        return std::nullopt;
      value = value << 7 | (*byte & 0x7F);
      if (*byte < 0x80)
        return value;
    }
    return std::nullopt;
  }

  // The next `count` bytes; empty (nothing taken) when the chunk holds fewer.
  std::optional<std::string_view> take(uint32_t count) {
    // Comparing count with the bytes left, rather than pos_ + count with end_, keeps a huge count
    // from wrapping; pos_ never passes end_.
    if (count > end_ - pos_)
      return std::nullopt;
    pos_ += count;
    return bytes_.substr(pos_ - count, count);
  }

 private:
  std::string_view bytes_;
  size_t pos_;
  size_t end_;
};

// State carried from event to event within one track: tick sums the delta times, running holds the
// last channel status, and ended stops the read loop. Results go straight into the referenced
// track.
struct TrackDecoder {
  TrackReader reader;
  MidiTrack& track;
  int64_t tick = 0;
  uint8_t running = 0;  // the running status; 0 before the first channel event
  bool ended = false;

  MelodyError problem(size_t at, const std::string& message) const {
    return errorAt(at, "track " + std::to_string(track.number) + ": " + message);
  }

  std::optional<MelodyError> cutOff(size_t at) const {
    return problem(at, "the track ends inside an event");
  }

  // Program change (0xC0) and channel pressure (0xD0) carry one data byte and every other channel
  // message carries two. All of them are consumed, even those that are then dropped.
  std::optional<MelodyError> channelEvent(uint8_t status, size_t at) {
    uint8_t type = status & 0xF0;
    int count = type == 0xC0 || type == 0xD0 ? 1 : 2;
    uint8_t data[2] = {0, 0};
    for (int i = 0; i < count; ++i) {
      std::optional<uint8_t> byte = reader.next();
      if (!byte)
        return cutOff(at);
      // A byte of 0x80 or more ends the event early; position() - 1 points at that byte.
      if (*byte >= 0x80)
        return problem(reader.position() - 1,
                       "status byte " + hexByte(*byte) + " where a data byte belongs");
      data[i] = *byte;
    }
    int channel = status & 0x0F;
    // A note-on with velocity 0 counts as a note-off.
    bool on = type == kNoteOn && data[1] > 0;
    track.hasDrums = track.hasDrums || (on && channel == kDrumChannel);
    // Channel 10 events only feed hasDrums, and channel messages other than note-on and note-off
    // leave no trace.
    if (channel == kDrumChannel || (type != kNoteOn && type != kNoteOff))
      return std::nullopt;
    track.notes.push_back({tick, static_cast<int64_t>(at), channel, data[0], on});
    track.hasNotes = track.hasNotes || on;
    return std::nullopt;
  }

  std::optional<MelodyError> metaEvent(size_t at) {
    std::optional<uint8_t> type = reader.next();
    // Type, length and data are read in a chain, so a missing piece at any step gives the same
    // cut-off error at the event's start.
    std::optional<uint32_t> length = type ? reader.quantity() : std::nullopt;
    std::optional<std::string_view> data = length ? reader.take(*length) : std::nullopt;
    if (!data)
      return cutOff(at);
    if (*type == kSetTempo && data->size() != 3)
      return problem(at, "a Set Tempo of " + std::to_string(data->size()) + " bytes (3 expected)");
    // Only the track's first Set Tempo is kept, and its 3 bytes are microseconds per quarter note.
    if (*type == kSetTempo && !track.tempo)
      track.tempo = MidiTempo{tick, static_cast<int64_t>(at), bigEndian(*data, 0, 3)};
    if (*type == kMarker)
      track.markers.push_back(tick);
    // Once End of Track is seen, readTrack's loop stops and any bytes left in the chunk are
    // ignored.
    ended = *type == kEndOfTrack;
    return std::nullopt;
  }

  std::optional<MelodyError> sysExEvent(size_t at) {
    std::optional<uint32_t> length = reader.quantity();
    // Both 0xF0 and 0xF7 events are skipped by their length; their contents are not checked.
    if (!length || !reader.take(*length))
      return cutOff(at);
    return std::nullopt;
  }

  std::optional<MelodyError> event() {
    size_t start = reader.position();
    // A failed delta time is reported at its first byte, as with a 5-byte delta at byte 22 in the
    // tests.
    std::optional<uint32_t> delta = reader.quantity();
    if (!delta)
      return problem(start, "a delta time cut off or longer than 4 bytes");
    // The running tick is 64-bit, so summing 28-bit deltas over many events cannot overflow.
    tick += *delta;
    size_t at = reader.position();
    std::optional<uint8_t> status = reader.peek();
    if (!status)
      return problem(at, "the track ends after a delta time");
    // A status byte is consumed. A data byte stays in place to be read as the first data byte
    // under the running status.
    if (*status >= 0x80)
      reader.next();
    else if (running == 0)
      return problem(at, "a data byte without a status byte before it");
    else
      status = running;
    // Running status is kept across meta and system exclusive events, as most readers do.
    if (*status < kSysEx) {
      running = *status;
      return channelEvent(*status, at);
    }
    if (*status == kMetaEvent)
      return metaEvent(at);
    if (*status == kSysEx || *status == kSysExContinued)
      return sysExEvent(at);
    // This covers the remaining system bytes, 0xF1 to 0xF6 and 0xF8 to 0xFE, except 0xFF.
    return problem(at, "status byte " + hexByte(*status) + " does not belong in a file");
  }
};

// Appends at most one error and then returns nothing. Otherwise endTick is the tick of End of
// Track, or of the last event when the chunk simply ends.
std::optional<MidiTrack> readTrack(std::string_view bytes, size_t begin, size_t end, int number,
                                   std::vector<MelodyError>& errors) {
  MidiTrack track;
  track.number = number;
  TrackDecoder decoder{TrackReader(bytes, begin, end), track};
  while (!decoder.reader.atEnd() && !decoder.ended) {
    if (std::optional<MelodyError> error = decoder.event()) {
      errors.push_back(*error);
      return std::nullopt;
    }
  }
  track.endTick = decoder.tick;
  return track;
}

// The header's format and division; empty, with errors, for anything this reader cannot take.
std::optional<MidiFile> readHeader(std::string_view bytes, std::vector<MelodyError>& errors) {
  if (!bytes.starts_with(kHeaderId)) {
    errors.push_back(errorAt(0, "not a Standard MIDI File: it does not start with \"MThd\""));
    return std::nullopt;
  }
  // The size check comes first, so the fixed reads at offsets 8 and 12 stay in range. The declared
  // length is compared with what remains after the chunk header, which cannot wrap.
  if (bytes.size() < kChunkHeaderSize + kHeaderSize ||
      bigEndian(bytes, 4, 4) > bytes.size() - kChunkHeaderSize) {
    errors.push_back(errorAt(0, "the header chunk runs past the end of the file"));
    return std::nullopt;
  }
  if (bigEndian(bytes, 4, 4) < kHeaderSize) {
    errors.push_back(errorAt(4, "a header chunk of fewer than 6 bytes"));
    return std::nullopt;
  }
  MidiFile file;
  // The track count at offset 10 is not read; tracks are found by walking the chunks.
  file.format = static_cast<int>(bigEndian(bytes, 8, 2));
  uint32_t division = bigEndian(bytes, 12, 2);
  file.division = static_cast<int>(division);
  // Every header problem is collected before giving up, so format 2 together with SMPTE timing
  // reports both.
  size_t before = errors.size();
  if (file.format > 1)
    errors.push_back(errorAt(
        8, "format " + std::to_string(file.format) + " is not read: only formats 0 and 1 are"));
  if (division & kSmpteDivision)
    errors.push_back(errorAt(12,
                             "SMPTE time division (frames per second) is not read: only "
                             "ticks per quarter note are"));
  if (division == 0)
    errors.push_back(errorAt(12, "a division of 0 ticks per quarter note"));
  if (errors.size() != before)
    return std::nullopt;
  return file;
}

}  // namespace

std::optional<MidiFile> readMidiFile(std::string_view bytes, std::vector<MelodyError>& errors) {
  std::optional<MidiFile> file = readHeader(bytes, errors);
  if (!file)
    return std::nullopt;
  size_t before = errors.size();
  // The walk starts after the header's declared length, so a header longer than 6 bytes has its
  // extra bytes skipped.
  size_t pos = kChunkHeaderSize + bigEndian(bytes, 4, 4);
  int number = 0;
  // pos never passes the size because each chunk's length was checked. A tail shorter than a chunk
  // header ends the loop without an error.
  while (bytes.size() - pos >= kChunkHeaderSize) {
    bool isTrack = bytes.substr(pos, 4) == kTrackId;
    uint32_t length = bigEndian(bytes, pos + 4, 4);
    size_t body = pos + kChunkHeaderSize;
    // Only MTrk chunks are counted, from 1, so a track's number is its position among the track
    // chunks even when other chunks sit between them.
    number += isTrack ? 1 : 0;
    if (length > bytes.size() - body) {
      std::string chunk = isTrack ? "track " + std::to_string(number) : "a chunk";
      errors.push_back(errorAt(pos, chunk + " of " + std::to_string(length) +
                                        " bytes runs past the end of the file (" +
                                        std::to_string(bytes.size() - body) + " bytes left)"));
      break;
    }
    // A failed track adds its error, but the walk goes on, so problems in several tracks are all
    // reported.
    if (isTrack)
      if (std::optional<MidiTrack> track = readTrack(bytes, body, body + length, number, errors))
        file->tracks.push_back(std::move(*track));
    pos = body + length;
  }
  // The missing-track error is added only when nothing else went wrong, so a chunk that runs past
  // the end is reported alone.
  if (number == 0 && errors.size() == before)
    errors.push_back(errorAt(pos, "the file has no track chunk"));
  if (errors.size() != before)
    return std::nullopt;
  return file;
}

}  // namespace melody
