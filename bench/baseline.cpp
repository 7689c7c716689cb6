// The least a converter run can do: read the exchange file and the phone definition file it
// names, and write the exchange file back unchanged. bench/run.sh times every converter
// against it. Uses the converters' own file layer, so both sides pay the same for the files.
#include <string>
#include <string_view>

#include "frame/platform.h"
#include "frame/shift_jis.h"

namespace {

// The first item of the exchange file, the phone definition path: quoted, or up to the first
// comma or line break.
std::string_view firstItem(std::string_view bytes) {
  size_t start = bytes.find_first_not_of(" \t");
  if (start == std::string_view::npos)
    return {};
  if (bytes[start] == '"')
    return bytes.substr(start + 1, bytes.find('"', start + 1) - (start + 1));
  return bytes.substr(start, bytes.find_first_of(",\r\n", start) - start);
}

}  // namespace

int main(int argc, char** argv) {
  namespace platform = frame::platform;
  const std::u32string path = platform::argumentText(argc, argv);
  const platform::FileContent job = platform::readWholeFile(path);
  if (job.failure)
    return 1;
  const std::u32string definitionPath = frame::decodeShiftJis(firstItem(job.bytes));
  const platform::FileContent profile =
      platform::readWholeFile(platform::profilePath(definitionPath));
  if (profile.failure)
    return 1;
  return platform::writeWholeFile(path, job.bytes) ? 1 : 0;
}
