/*
 * Builds the exchange file bytes that the host editor writes for a job.
 */
#include <string>

#include "frame/shift_jis.h"
#include "melody/melody.h"

namespace melody {

std::optional<std::string> formatExchangeFile(const std::u32string& definitionPath,
                                              const MelodyJob& job) {
  std::string path = frame::encodeShiftJis(definitionPath);
  // A quote would end the quoted path early and a character without a Shift_JIS code would not
  // decode back, so either gives no file.
  if (definitionPath.find(U'"') != std::u32string::npos ||
      frame::decodeShiftJis(path) != definitionPath)
    return std::nullopt;
  std::string bytes = "\"" + path + "\"\r\n";
  bytes += std::to_string(job.codes.size()) + "\r\n";
  bytes += std::to_string(job.tempo) + "\r\n";
  bytes += "0\r\n";
  for (int16_t code : job.codes)
    bytes += std::to_string(code) + "\r\n";
  return bytes;
}

}  // namespace melody
