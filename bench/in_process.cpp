// Times a converter's own work on one job without starting a program: reading the job's items,
// reading the phone definition file and converting, in one process, so that starting a program and
// the file system stay out of the numbers; the best of many runs keeps most of a busy machine's
// noise out as well. The result text is counted, not kept.
//
//   bench_in_process PROGRAM EXCHANGE_FILE [RUNS]
//
// Prints one line: the program, the best and the first time of each part in microseconds, and
// the size of the result text. Exit status 1 when the job does not convert.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellular/converters.h"
#include "frame/exchange.h"
#include "frame/platform.h"
#include "frame/profile.h"
#include "frame/run.h"
#include "frame/text.h"
#include "phs/converters.h"

namespace {

struct Program {
  std::string_view name;
  const frame::Converter* converter;
};

constexpr Program kPrograms[] = {
    {"cellkeys_a", &cellular::kCellkeysA}, {"cellkeys_b", &cellular::kCellkeysB},
    {"cellkeys_c", &cellular::kCellkeysC}, {"cellkeys_d", &cellular::kCellkeysD},
    {"cellkeys_e", &cellular::kCellkeysE}, {"phskeys_a", &phs::kPhskeysA},
    {"phskeys_b", &phs::kPhskeysB},        {"phskeys_c", &phs::kPhskeysC},
    {"phskeys_d", &phs::kPhskeysD},
};

const frame::Converter* converterNamed(std::string_view name) {
  for (const Program& program : kPrograms) {
    if (program.name == name)
      return program.converter;
  }
  return nullptr;
}

double microsecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

// The best and the first time of one part.
struct Times {
  double best = 1e300;
  double first = 0;
  void add(double microseconds) {
    if (best == 1e300)
      first = microseconds;
    best = std::min(best, microseconds);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const frame::Converter* converter = argc >= 3 ? converterNamed(argv[1]) : nullptr;
  if (!converter) {
    std::fprintf(stderr, "usage: bench_in_process PROGRAM EXCHANGE_FILE [RUNS]\n");
    return 2;
  }
  const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 200;
  const frame::platform::FileContent job =
      frame::platform::readWholeFile(frame::decodeUtf8Lossless(argv[2]));
  if (job.failure) {
    std::fprintf(stderr, "bench_in_process: cannot read %s\n", argv[2]);
    return 1;
  }
  const frame::Profile profile =
      frame::readProfile(frame::parseExchangeJob(job.bytes).definitionPath);

  Times parsing;
  Times reading;
  Times converting;
  size_t answerBytes = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const frame::ExchangeJob parsed = frame::parseExchangeJob(job.bytes);
    parsing.add(microsecondsSince(start));

    const auto profileStart = std::chrono::steady_clock::now();
    const frame::Profile profileRead = frame::readProfile(parsed.definitionPath);
    reading.add(microsecondsSince(profileStart));

    const auto converted = std::chrono::steady_clock::now();
    answerBytes = 0;
    frame::ResultText text([&](std::string_view block) { answerBytes += block.size(); }, 64 * 1024);
    const frame::ConversionOutcome outcome = frame::convertJob(*converter, parsed, profile, text);
    answerBytes += text.finish().size();
    converting.add(microsecondsSince(converted));
    if (!outcome.succeeded()) {
      std::fprintf(stderr, "bench_in_process: the job does not convert\n");
      return 1;
    }
  }
  std::printf(
      "%-10s  read %7.0f us (first %7.0f)  phone file %5.0f us (first %5.0f)  convert %7.0f us "
      "(first %7.0f)  result %zu bytes\n",
      argv[1], parsing.best, parsing.first, reading.best, reading.first, converting.best,
      converting.first, answerBytes);
  return 0;
}
