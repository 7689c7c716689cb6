#pragma once

// The C++ library of Debian's Emscripten has neither std::from_chars nor std::to_chars for
// double, which the frame and the PHS converters use on decimal texts. This fills in the two
// overloads they call, for the WebAssembly build only (compiled with -include); musl's strtod
// and printf round correctly, as the standard functions do.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double parsed = strtod(text.c_str(), &end);
  const char* stop = first + (end - text.c_str());
  if (stop == first)
    return {first, errc::invalid_argument};
  if (errno == ERANGE)
    return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  if (format != chars_format::scientific)
    return {last, errc::invalid_argument};
  const int length = snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, value);
  if (length < 0 || length >= last - first)
    return {last, errc::value_too_large};
  return {first + length, errc{}};
}

}  // namespace std
