#include "frame/exchange.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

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
    while (count < codes.size() && at <= last) {
      // Most codes the host writes are three digits and CR LF, taken without a branch on each
      // digit.
      if (const int code = threeDigitsAndCrLf(at); code >= 0) {
        codes[count++] = static_cast<int16_t>(code);
        at += 5;
        continue;
      }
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

  // The value of three digits and CR LF at `at`, or -1 when the five bytes are otherwise.
  static int threeDigitsAndCrLf(const char* at) {
    uint32_t word;  // the first byte in the lowest bits
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
      word = __builtin_bswap32(word);
    const uint32_t digits = word ^ 0x0D303030u;  // '0' to '9' as 0 to 9, CR as 0
    // The high bit of every byte that is neither a digit nor, last, CR.
    const uint32_t others = (((digits & 0x7F7F7F7Fu) + 0x76767676u) | digits) & 0x80808080u;
    if (others != 0 || (digits >> 24) != 0 || at[4] != '\n')
      return -1;
    return static_cast<int>((digits & 0xFF) * 100 + (digits >> 8 & 0xFF) * 10 +
                            (digits >> 16 & 0xFF));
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
  platform::FileContent content = platform::readWholeFile(path);
  if (content.failure)
    fail(*content.failure);
  return parseExchangeJob(content.bytes);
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
