#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// The job the host editor hands a converter.
struct ExchangeJob {
  std::u32string definitionPath;  // the phone definition file, exactly as written
  int32_t noteCount = 0;
  std::u32string tempo;            // kept as read; converted only where it is used
  std::vector<int16_t> noteCodes;  // codes 0 to noteCount; code 0 is never converted
};

// Parses the exchange file's items: definition path, note count, tempo, note codes 0 to N.
// Items are separated by commas or line breaks (CR LF, CR, LF); blanks in front of an item
// are skipped; an item in double quotes runs to the next double quote, and the rest of its
// line up to the next comma or line break is skipped; an unquoted item loses its trailing
// blanks. Anything after note code N is not read. Throws: input past end of file, type
// mismatch, overflow, and subscript out of range for a negative note count.
ExchangeJob parseExchangeJob(std::string_view bytes);

// Reads and parses the exchange file; throws the file kinds as well.
ExchangeJob readExchangeJob(const std::u32string& path);

// The success record is its head, the result text and the tail; a failure record ends with the
// same tail.
inline constexpr std::string_view kSuccessRecordHead = "\"True\r\n\"\r\n\"";
inline constexpr std::string_view kRecordTail = "\"\r\n";

// The two answers, as Shift_JIS bytes ready for the exchange file. The result text comes
// encoded already (a ResultText's bytes).
std::string formatSuccessRecord(std::string_view resultBytes);
std::string formatFailureRecord(std::u32string_view message);

// Rewrites the exchange file with a failure record; throws the file kinds.
void writeFailureRecord(const std::u32string& path, std::u32string_view message);

// An answer read back from the exchange file.
struct AnswerRecord {
  bool success = false;  // the success record; else the failure record
  std::u32string text;   // the result text, or the failure message
};

// Reads back what formatSuccessRecord or formatFailureRecord wrote; nullopt for any other
// bytes (a job that was never answered, a record cut short).
std::optional<AnswerRecord> parseAnswerRecord(std::string_view bytes);

}  // namespace frame
