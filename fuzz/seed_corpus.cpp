// Makes the fuzzers' seed corpora from end-to-end cases:
//   seed_corpus OUT_FOLDER CASE_FILE...
// writes OUT_FOLDER/exchange (exchange files), profile (phone definition files), number
// (the short items of both), shift_jis and text (every file and expected answer), and run
// (phone definition file, a line "=== job", exchange file naming it as "@DIR@/phone.ini").

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/case_format.h"

namespace {

namespace fs = std::filesystem;

void writeSeed(const fs::path& folder, const std::string& name, std::string_view bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary).write(bytes.data(), bytes.size());
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The items of an exchange file and the values of a profile: the texts numbers are read from.
void addShortItems(std::string_view bytes, std::set<std::string>& items) {
  size_t start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n')
      continue;
    std::string_view item = bytes.substr(start, i - start);
    item = item.substr(item.find('=') == std::string_view::npos ? 0 : item.find('=') + 1);
    if (!item.empty() && item.size() <= 32)
      items.emplace(item);
    start = i + 1;
  }
}

void writeCaseSeeds(const fs::path& out, const std::string& name, const cases::Case& c,
                    std::set<std::string>& items) {
  std::string job, phone, phoneName;
  int fileNumber = 0;
  for (const cases::CaseFile& file : c.files) {
    if (file.name == c.jobName) {
      job = file.bytes;
    } else if (phoneName.empty()) {
      phone = file.bytes;
      phoneName = frame::encodeShiftJis(frame::decodeUtf8(file.name));
    }
    writeSeed(out / "shift_jis", name + "." + std::to_string(++fileNumber), file.bytes);
    addShortItems(file.bytes, items);
  }
  int runNumber = 0;
  for (const cases::Run& run : c.runs) {
    ++runNumber;
    if (run.expected)
      writeSeed(out / "shift_jis", name + ".expected" + std::to_string(runNumber), *run.expected);
  }
  if (!phoneName.empty()) {
    writeSeed(out / "profile", name, phone);
    writeSeed(out / "text", name, phone);
    job = replaceAll(job, "@DIR@/" + phoneName, "@DIR@/phone.ini");
  }
  if (!job.empty()) {
    writeSeed(out / "exchange", name, job);
    writeSeed(out / "run", name, phone + "\n=== job\n" + job);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: seed_corpus OUT_FOLDER CASE_FILE...\n";
    return 2;
  }
  fs::path out = argv[1];
  std::set<std::string> items;
  for (int i = 2; i < argc; ++i) {
    fs::path casePath = argv[i];
    std::ifstream file(casePath, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(file), {});
    std::string name =
        casePath.parent_path().parent_path().filename().string() + "." + casePath.stem().string();
    try {
      writeCaseSeeds(out, name, cases::parseCase(text, "@DIR@"), items);
    } catch (const std::exception& error) {
      std::cerr << casePath.string() << ": " << error.what() << "\n";
      return 1;
    }
  }
  int n = 0;
  for (const std::string& item : items)
    writeSeed(out / "number", std::to_string(++n), item);
  return 0;
}
