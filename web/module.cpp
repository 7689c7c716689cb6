// The browser page's WebAssembly module: one conversion per call, a JSON request in and a
// JSON result out. The work is melodykeys' (melodykeys/page.h): the page and `melodykeys
// --json` give the same result for the same files. The contract is in web/README.md.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "melodykeys/page.h"

// The result JSON, NUL-terminated, in a buffer from malloc that the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* convert(const char* request, const char* phone,
                                              size_t phoneSize, const char* melody,
                                              size_t melodySize) {
  std::string json;
  try {
    json = melodykeys::pageResult(request, std::string_view(phone, phoneSize),
                                  std::string_view(melody, melodySize));
  } catch (...) {
    json = R"({"errors": [{"line": null, "column": null, "message": "internal error"}]})";
  }
  char* buffer = static_cast<char*>(std::malloc(json.size() + 1));
  if (buffer)
    std::memcpy(buffer, json.c_str(), json.size() + 1);
  return buffer;
}
