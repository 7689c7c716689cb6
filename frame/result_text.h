#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// The columns of three-character line labels, four bytes apart: "  0" to "999" for numbers
// 0 to 999, then "000" to "999", the last three digits of a larger number. A label of width w
// is the last w characters of its column; four bytes are copied at a time, so one more
// column's room ends the table.
inline constexpr int kLabelColumnCount = 2000;
inline constexpr std::array<char, 4 * kLabelColumnCount + 4> kLabelColumns = [] {
  std::array<char, 4 * kLabelColumnCount + 4> columns{};
  for (int i = 0; i < kLabelColumnCount; ++i) {
    const int number = i % 1000;
    const bool padded = i < 1000;
    columns[4 * i] = padded && number < 100 ? ' ' : static_cast<char>('0' + number / 100);
    columns[4 * i + 1] = padded && number < 10 ? ' ' : static_cast<char>('0' + number / 10 % 10);
    columns[4 * i + 2] = static_cast<char>('0' + number % 10);
    columns[4 * i + 3] = ' ';
  }
  return columns;
}();

// The most bytes a line piece is copied in at once, however short it is: LinePieces keeps this
// much room behind its last piece, and a result text behind its end.
inline constexpr size_t kPieceMoveSize = 64;
// The bytes most pieces are copied in: the note lines of most handsets are shorter.
inline constexpr size_t kShortPieceMove = 32;

// Bytes of a line that a step makes once and writes many times, kept in LinePieces with room
// behind them: a piece of up to kPieceMoveSize bytes is copied in one fixed-size move, without
// a branch on its length, which varies from note to note where it would be mispredicted.
class LinePiece {
 public:
  LinePiece() = default;  // empty
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // `size` bytes of the piece from `start` on, which a move may copy as the piece itself.
  LinePiece part(size_t start, size_t size) const { return {data_ + start, size}; }

 private:
  friend class LinePieces;
  LinePiece(const char* data, size_t size) : data_(data), size_(size) {}

  static constexpr char kNone[kPieceMoveSize] = {};
  const char* data_ = kNone;
  size_t size_ = 0;
};

// The line pieces of a run, side by side in blocks, so that the pieces a note uses lie close
// together; each block ends with room for the move past its last piece.
class LinePieces {
 public:
  // A piece of `parts` one after the other.
  LinePiece add(std::initializer_list<std::string_view> parts);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t left_ = 0;  // bytes left in the last block, its room at the end aside
};

// Writes `piece` where kPieceMoveSize bytes from `out` may be written; returns its end. The
// first `move` bytes (kShortPieceMove or kPieceMoveSize) are copied at once, the rest of a
// longer piece after a branch: a step whose pieces are often longer than kShortPieceMove
// copies kPieceMoveSize at once.
inline char* writePiece(char* out, const LinePiece& piece, size_t move = kShortPieceMove) {
  std::memcpy(out, piece.data(), kShortPieceMove);
  if (move > kShortPieceMove)
    std::memcpy(out + kShortPieceMove, piece.data() + kShortPieceMove,
                kPieceMoveSize - kShortPieceMove);
  if (piece.size() > move) [[unlikely]]
    std::memcpy(out + move, piece.data() + move, piece.size() - move);
  return out + piece.size();
}

// The column of kLabelColumns that labels a number from 0.
inline size_t labelColumn(int64_t number) {
  const auto unsignedNumber = static_cast<uint64_t>(number);
  return static_cast<size_t>(unsignedNumber < 1000 ? unsignedNumber : 1000 + unsignedNumber % 1000);
}

// Writes a line label as appendLineLabel does (see text.h), for a number from 0 and a width of
// 1 to 3: four bytes are written, of which the label takes `width`. Returns the label's end.
inline char* writeLabel(char* out, int64_t number, int width) {
  std::memcpy(out, &kLabelColumns[4 * labelColumn(number) + 3 - static_cast<size_t>(width)], 4);
  return out + width;
}

// The label column of a number from 0 that only grows, such as a note number or a position
// counter, kept as the number grows by `more`: its labels then take no division.
inline size_t nextLabelColumn(size_t column, size_t more) {
  column += more;
  column = column >= kLabelColumnCount ? column - 1000 : column;
  if (column >= kLabelColumnCount) [[unlikely]]  // grown by 1000 or more
    column = 1000 + (column - 1000) % 1000;
  return column;
}

// Writes the label of the number in `column`, as writeLabel does.
inline char* writeColumnLabel(char* out, size_t column, int width) {
  std::memcpy(out, &kLabelColumns[4 * column + 3 - static_cast<size_t>(width)], 4);
  return out + width;
}

// Writes `bytes`; returns their end.
inline char* writeBytes(char* out, std::string_view bytes) {
  if (!bytes.empty())
    std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

class ResultText;

// Room at the end of a result text for a note loop's lines, written in place. A step keeps it
// in a local variable for the whole loop: its own writes through char pointers cannot then be
// taken to change the text's size, which would otherwise be stored and loaded again for every
// line. The lines join the text when the room runs out and at ResultText::endLines.
struct LineRoom {
  char* at = nullptr;   // where the next line goes
  char* end = nullptr;  // the room for a piece's move lies behind it

  // Where a line of at most `size` bytes goes: `at`, or where the room runs out, the start of
  // new room after the lines so far have joined `text`. The caller moves `at` to the line's end.
  inline char* start(ResultText& text, size_t size);
};

// The result text of a conversion, encoded to Shift_JIS as it grows, so that it never exists
// whole as Unicode text. What is appended stays appended: a step that may still change its
// last line holds that line back itself.
class ResultText {
 public:
  // Without a sink every byte stays here; with one, the bytes are handed to it in blocks of
  // about `blockSize` as the text grows, and the rest by finish().
  ResultText() = default;
  ResultText(std::function<void(std::string_view)> sink, size_t blockSize);

  void append(std::u32string_view text);

  // Text already in Shift_JIS, such as a key text encoded once for the whole run.
  void appendEncoded(std::string_view bytes) {
    endLine(writeBytes(startLine(bytes.size()), bytes));
  }

  // A line label as appendLineLabel writes it (see text.h).
  void appendLabel(int64_t number, int width) { appendLabeled(number, width, std::string_view()); }

  // A line label and the text in Shift_JIS that follows it.
  void appendLabeled(int64_t number, int width, std::string_view bytes) {
    if (!writesLabel(number, width))
      return appendOtherLabeled(number, width, bytes);
    endLine(writeBytes(writeLabel(startLine(4 + bytes.size()), number, width), bytes));
  }

  // A line, or a part of one, of at most `size` bytes written in place: the caller writes it
  // from the pointer returned, with writeLabel, writeBytes and writePiece, and hands its end to
  // endLine.
  char* startLine(size_t size) {
    makeRoom(size + kPieceMoveSize);
    return bytes_.get() + size_;
  }
  void endLine(const char* end) {
    size_ = static_cast<size_t>(end - bytes_.get());
    if (size_ >= handOnSize_)
      handOn();
  }

  // The lines written in `room` join the text, and room for at least `size` more bytes is
  // returned; see LineRoom.
  LineRoom roomForLines(const LineRoom& room, size_t size) {
    endLines(room);
    makeRoom(size + kPieceMoveSize);
    // The room ends where the lines in it make a block to hand on, or past this line.
    const size_t end =
        std::min(capacity_ - kPieceMoveSize, std::max(handOnSize_, size_ + size + 1));
    return {bytes_.get() + size_, bytes_.get() + end};
  }
  // The lines written in `room` join the text; the room is then used up.
  void endLines(const LineRoom& room) {
    if (room.at != nullptr)
      endLine(room.at);
  }

  // Hands everything left to the sink. The bytes not handed on.
  std::string_view finish();

  // For a step that finds early that its run cannot succeed and goes on only to find the note
  // that fails first: everything appended from now on is dropped as it grows, rather than
  // handed on or kept. finish() then throws an internal error, should the run succeed after all.
  void dropAll();

 private:
  // Whether writeLabel writes the label of `number`; the rest take the slow way.
  static bool writesLabel(int64_t number, int width) {
    return number >= 0 && width >= 1 && width <= 3;
  }
  void appendOtherLabeled(int64_t number, int width, std::string_view bytes);
  void makeRoom(size_t more) {
    if (size_ + more > capacity_)
      grow(more);
  }
  void grow(size_t more);
  void handOn();

  // A plain buffer rather than a string: appending writes no byte twice.
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::function<void(std::string_view)> sink_;
  size_t blockSize_ = 0;
  size_t handOnSize_ = SIZE_MAX;  // the size at which a block goes to the sink
  bool dropping_ = false;
};

char* LineRoom::start(ResultText& text, size_t size) {
  // Not `>`: an empty line in a room not yet taken needs room as well.
  if (size >= static_cast<size_t>(end - at)) [[unlikely]]
    *this = text.roomForLines(*this, size);
  return at;
}

}  // namespace frame
