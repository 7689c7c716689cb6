#include "frame/exchange.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "frame/failure.h"
#include "frame/number.h"
#include "frame/platform.h"
#include "frame/shift_jis.h"

namespace frame {

namespace {

// Splits the exchange file into items. Every delimiter is an ASCII byte below 0x40, which
// never occurs inside a Shift_JIS character, so the bytes split safely before decoding.
class ItemReader {
 public:
  explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

  std::u32string next() { return decodeShiftJis(nextItem()); }

  // The next item as a note code, through the general conversion.
  int16_t nextNoteCode() {
    const std::string_view item = nextItem();
    const bool negative = !item.empty() && item.front() == '-';
    const std::string_view digits = item.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 5)
      return int16OrFail(decodeShiftJis(item));
    int32_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9')
        return int16OrFail(decodeShiftJis(item));
      value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    if (value < INT16_MIN || value > INT16_MAX)
      fail(FailureKind::kOverflow);
    return static_cast<int16_t>(value);
  }

  // Reads note codes into `codes` for as long as they have the form the host writes: one to
  // five digits and a delimiter, for a code in range. Stops at the first item that looks any
  // other way, and before the last few bytes of the file, which the general reader takes.
  // Returns how many codes it read.
  size_t plainNoteCodes(std::span<int16_t> codes) {
    // This far from the end, five digits and a CR LF can be looked at without bounds checks.
    constexpr size_t kRoom = 8;
    if (pos_ + kRoom > bytes_.size())
      return 0;
    const char* at = bytes_.data() + pos_;
    const char* const last = bytes_.data() + bytes_.size() - kRoom;
    size_t count = 0;
    while (count < codes.size()) {
      count += linesOfDigits(at, codes.subspan(count));
      if (count == codes.size() || at > last)
        break;
      unsigned value = static_cast<unsigned char>(at[0]) - '0';
      if (value > 9)
        break;
      const char* end = at + 1;
      for (unsigned digit; end < at + 5 && (digit = static_cast<unsigned char>(*end) - '0') <= 9;
           ++end)
        value = value * 10 + digit;
      // The host ends every item with CR LF.
      const size_t delimiterSize = end[0] == '\r' && end[1] == '\n' ? 2 : isDelimiter(end[0]);
      if (delimiterSize == 0 || value > INT16_MAX)
        break;
      codes[count++] = static_cast<int16_t>(value);
      at = end + delimiterSize;
    }
    pos_ = static_cast<size_t>(at - bytes_.data());
    return count;
  }

 private:
  static constexpr size_t kBlockSize = 64;

  // Reads codes of one to four digits, each on a line of its own that ends in CR LF, from
  // `at` on, in blocks of 64 bytes. The codes' lengths change from note to note: the line
  // feeds of a block are found first, so that no branch and no step to the next code waits on
  // the length of the last. Stops at anything else, a block before the end of the file, or
  // when `codes` is full; `at` is left at the first code not read.
  size_t linesOfDigits(const char*& at, std::span<int16_t> codes) const {
    // The four bytes before a line's CR are read even for a line of one digit.
    if (at < bytes_.data() + 4)
      return 0;
    const char* const lastBlock = bytes_.data() + bytes_.size() - kBlockSize;
    size_t count = 0;
    while (at <= lastBlock) {
      const LineBlock block = lineBlock(at);
      const char* lineStart = at;
      if (block.regular && codes.size() - count >= kMostLinesInBlock) {
        count += regularLines(at, block.lineFeeds, codes.data() + count);
        at += kBlockSize - static_cast<size_t>(std::countl_zero(block.lineFeeds));
        continue;
      }
      for (uint64_t lineFeeds = block.lineFeeds; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
        const char* const lineFeed = at + std::countr_zero(lineFeeds);
        const int code = codeBefore(lineStart, lineFeed);
        if (code < 0 || count == codes.size()) {
          at = lineStart;
          return count;
        }
        codes[count++] = static_cast<int16_t>(code);
        lineStart = lineFeed + 1;
      }
      if (lineStart == at)
        break;
      at = lineStart;
    }
    return count;
  }

  // A block of lines of one digit and CR LF each, the shortest, ends this many at most.
  static constexpr size_t kMostLinesInBlock = kBlockSize / 3;

  // The lines of a block: bit i of `lineFeeds` set where byte i is a line feed, and whether
  // the block is known to start with lines of one to four digits and CR LF each, up to its
  // last line feed.
  struct LineBlock {
    uint64_t lineFeeds;
    bool regular;
  };

#ifdef __SSE2__
  static LineBlock lineBlock(const char* at) {
    uint64_t lineFeeds = 0;
    uint64_t returns = 0;
    uint64_t others = 0;
    for (size_t part = 0; part < kBlockSize / 16; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const __m128i digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
      const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits);
      const __m128i isLineFeed = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
      const __m128i isReturn = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
      const auto shift = 16 * part;
      lineFeeds |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isLineFeed)))
                   << shift;
      returns |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isReturn))) << shift;
      const __m128i known = _mm_or_si128(isDigit, _mm_or_si128(isLineFeed, isReturn));
      others |= static_cast<uint64_t>(static_cast<uint16_t>(~_mm_movemask_epi8(known))) << shift;
    }
    // Bits 0 to the last line feed.
    const uint64_t lines = lineFeeds == 0 ? 0 : ~uint64_t{0} >> std::countl_zero(lineFeeds);
    // Up to the last line feed only digits, and every CR right before a line feed.
    const bool plain = ((others | (returns ^ (lineFeeds >> 1))) & lines) == 0;
    // The first line feed 2 to 5 bytes into the block, every other one 3 to 6 bytes after the
    // one before: one to four digits a line.
    const uint64_t first = lineFeeds & (~lineFeeds + 1);
    const uint64_t reach =
        (lineFeeds << 3) | (lineFeeds << 4) | (lineFeeds << 5) | (lineFeeds << 6);
    const uint64_t tooNear = (lineFeeds << 1) | (lineFeeds << 2);
    const bool lengths =
        (first & 0x3C) != 0 && ((lineFeeds ^ first) & ~reach) == 0 && (lineFeeds & tooNear) == 0;
    return {lineFeeds, plain && lengths};
  }
#else
  static LineBlock lineBlock(const char* at) {
    uint64_t lineFeeds = 0;
    for (size_t word = 0; word < kBlockSize / 8; ++word) {
      const uint64_t zeros = zeroBytes(littleEndian<uint64_t>(at + 8 * word) ^ 0x0A0A0A0A0A0A0A0Au);
      // The high bit of each byte gathered into the top byte, byte 0's lowest.
      lineFeeds |= ((zeros >> 7) * 0x0102040810204080u >> 56) << (8 * word);
    }
    return {lineFeeds, false};
  }

  // The high bit of every byte of `word` that is 0.
  static uint64_t zeroBytes(uint64_t word) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
  }
#endif

  // The value of the digits from `start` to the CR LF that ends at `lineFeed`, or -1 when the
  // line is otherwise or has more than four digits.
  static int codeBefore(const char* start, const char* lineFeed) {
    const size_t length = static_cast<size_t>(lineFeed - 1 - start);
    if (length - 1 >= 4 || lineFeed[-1] != '\r')
      return -1;
    const uint32_t line = lineMask(length);
    const uint32_t digits = (littleEndian<uint32_t>(lineFeed - 5) ^ 0x30303030u) & line;
    if ((((digits & 0x7F7F7F7Fu) + 0x76767676u) | digits) & 0x80808080u & line)
      return -1;
    return valueOf(digits);
  }

#ifdef __SSE2__
  // The codes of a regular block's lines, from the two-digit numbers that end at each byte:
  // ten times the byte before plus the byte, where a byte other than a digit counts as 0, and
  // 0 at a CR. A line's code is 100 times the number that ends three bytes before its CR plus
  // the one that ends right before it: whatever the line's length, the numbers hold its digits
  // alone, since its first digit follows a line feed, or a delimiter before the block.
  static size_t regularLines(const char* at, uint64_t lineFeeds, int16_t* codes) {
    // pairs[16 + i]: the number that ends at byte i; the two before the block's first line
    // hold no digit of it.
    alignas(16) uint8_t pairs[16 + kBlockSize];
    pairs[14] = pairs[15] = 0;
    const __m128i zero = _mm_set1_epi8('0');
    for (size_t part = 0; part < kBlockSize / 16; ++part) {
      const char* const start = at + 16 * part;
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
      const __m128i digits = _mm_subs_epu8(bytes, zero);
      const __m128i tens =
          _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start - 1)), zero);
      // Ten times a digit in each byte: eight times plus twice, shifted in 16-bit lanes, which
      // no digit's byte overflows into the next.
      const __m128i tenTimes = _mm_add_epi8(_mm_slli_epi16(tens, 3), _mm_slli_epi16(tens, 1));
      const __m128i returns = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
      _mm_store_si128(reinterpret_cast<__m128i*>(pairs + 16 + 16 * part),
                      _mm_andnot_si128(returns, _mm_add_epi8(tenTimes, digits)));
    }
    size_t count = 0;
    for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
      const auto lineFeed = static_cast<unsigned>(std::countr_zero(lineFeeds));
      codes[count++] = static_cast<int16_t>(100 * pairs[12 + lineFeed] + pairs[14 + lineFeed]);
    }
    return count;
  }
#else
  // Without SSE2 no block is found regular (see lineBlock); should one be, its lines pass
  // codeBefore's checks.
  static size_t regularLines(const char* at, uint64_t lineFeeds, int16_t* codes) {
    size_t count = 0;
    const char* lineStart = at;
    for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
      const char* const lineFeed = at + std::countr_zero(lineFeeds);
      codes[count++] = static_cast<int16_t>(codeBefore(lineStart, lineFeed));
      lineStart = lineFeed + 1;
    }
    return count;
  }
#endif

  // Of the four bytes before a line's CR, those of its `length` (1 to 4) digits; a table,
  // as a shift by a variable count is slow on many processors.
  static uint32_t lineMask(size_t length) {
    static constexpr uint32_t kMasks[5] = {0, 0xFF000000u, 0xFFFF0000u, 0xFFFFFF00u, 0xFFFFFFFFu};
    return kMasks[length];
  }

  // The number that four digits make, the last one highest and zeros in front: pairs of
  // digits as two-digit numbers, then the first pair times 100 plus the second, both added
  // in bits 16 to 31 by one multiplication.
  static int valueOf(uint32_t digits) {
    const uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;
    return static_cast<int>((pairs * ((100u << 16) + 1)) >> 16);
  }

  template <typename Word>
  static Word littleEndian(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
      word = sizeof word == 8 ? __builtin_bswap64(word) : __builtin_bswap32(word);
    return word;
  }

  // The next item's bytes, before decoding.
  std::string_view nextItem() {
    while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t'))
      ++pos_;
    if (pos_ >= bytes_.size())
      fail(FailureKind::kInputPastEndOfFile);
    return bytes_[pos_] == '"' ? quotedItem() : plainItem();
  }

  std::string_view quotedItem() {
    size_t start = pos_ + 1;
    size_t close = bytes_.find('"', start);
    if (close == std::string_view::npos)
      close = bytes_.size();
    // An item open to the end of the file leaves the reader at the end, not past it.
    pos_ = std::min(close + 1, bytes_.size());
    while (pos_ < bytes_.size() && !isDelimiter(bytes_[pos_]))
      ++pos_;
    skipDelimiter();
    return bytes_.substr(start, close - start);
  }

  std::string_view plainItem() {
    size_t start = pos_;
    while (pos_ < bytes_.size() && !isDelimiter(bytes_[pos_]))
      ++pos_;
    size_t end = pos_;
    while (end > start && (bytes_[end - 1] == ' ' || bytes_[end - 1] == '\t'))
      --end;
    skipDelimiter();
    return bytes_.substr(start, end - start);
  }

  static bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

  void skipDelimiter() {
    if (pos_ >= bytes_.size())
      return;
    if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
      ++pos_;
    ++pos_;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

int32_t noteCountOrFail(std::u32string_view text) {
  auto count = static_cast<int32_t>(wholeNumberOrFail(text, INT32_MIN, INT32_MAX));
  if (count < 0)
    fail(FailureKind::kSubscriptOutOfRange);
  return count;
}

void writeOrFail(const std::u32string& path, std::string_view bytes) {
  if (std::optional<FailureKind> failure = platform::writeWholeFile(path, bytes))
    fail(*failure);
}

}  // namespace

ExchangeJob parseExchangeJob(std::string_view bytes) {
  ItemReader items(bytes);
  ExchangeJob job;
  job.definitionPath = items.next();
  job.noteCount = noteCountOrFail(items.next());
  job.tempo = items.next();
  // Room for the codes a file of this size can hold in the usual form, two bytes a code at
  // least: a count the file does not back fails at its end without a large allocation first.
  const size_t total = static_cast<size_t>(job.noteCount) + 1;
  std::vector<int16_t>& codes = job.noteCodes;
  codes.resize(std::min(total, bytes.size() / 2 + 1));
  for (size_t read = 0; read < total;) {
    read += items.plainNoteCodes(std::span(codes).subspan(read));
    if (read == total)
      break;
    if (read == codes.size())
      codes.resize(std::min(total, 2 * codes.size()));
    codes[read++] = items.nextNoteCode();
  }
  return job;
}

ExchangeJob readExchangeJob(const std::u32string& path) {
  const platform::FileView file(path);
  const auto failIfUnread = [&] {
    if (const std::optional<FailureKind> failure = file.failure())
      fail(*failure);
  };
  failIfUnread();
  ExchangeJob job;
  try {
    job = parseExchangeJob(file.bytes());
  } catch (const RuntimeFailure&) {
    // A file that shrank while it was read fails as such, whatever its bytes looked like.
    failIfUnread();
    throw;
  }
  failIfUnread();
  return job;
}

std::string formatSuccessRecord(std::string_view resultBytes) {
  std::string bytes;
  bytes.reserve(kSuccessRecordHead.size() + resultBytes.size() + kRecordTail.size());
  bytes += kSuccessRecordHead;
  bytes += resultBytes;
  bytes += kRecordTail;
  return bytes;
}

std::string formatFailureRecord(std::u32string_view message) {
  std::string bytes = "#FALSE#\r\n\"";
  bytes += encodeShiftJis(message);
  bytes += kRecordTail;
  return bytes;
}

void writeFailureRecord(const std::u32string& path, std::u32string_view message) {
  writeOrFail(path, formatFailureRecord(message));
}

std::optional<AnswerRecord> parseAnswerRecord(std::string_view bytes) {
  constexpr std::string_view kSuccessHead = "\"True\r\n\"\r\n\"";
  constexpr std::string_view kFailureHead = "#FALSE#\r\n\"";
  constexpr std::string_view kTail = "\"\r\n";
  AnswerRecord record;
  record.success = bytes.starts_with(kSuccessHead);
  std::string_view head = record.success ? kSuccessHead : kFailureHead;
  if (!bytes.starts_with(head) || bytes.size() < head.size() + kTail.size() ||
      !bytes.ends_with(kTail))
    return std::nullopt;
  record.text =
      decodeShiftJis(bytes.substr(head.size(), bytes.size() - head.size() - kTail.size()));
  return record;
}

}  // namespace frame
