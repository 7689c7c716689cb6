// Prints the job of an exchange file for a person to read: the phone definition file, the
// tempo, and the notes by name and length ("d4 quarter").
//   show_job FILE
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/exchange.h"
#include "frame/key_table.h"
#include "frame/platform.h"
#include "frame/text.h"

namespace {

constexpr std::string_view kLengthNames[frame::kTaggedLengthCount] = {
    "whole",  "half",          "dotted half", "quarter",          "dotted quarter",
    "eighth", "dotted eighth", "sixteenth",   "dotted sixteenth", "thirty-second"};
constexpr size_t kLineWidth = 92;

// "d4 quarter", "eighth rest"; a code without a note key says so.
std::string noteText(int code) {
  frame::NoteParts note = frame::splitNoteCode(code);
  if (note.pitchIndex < 0 || note.pitchIndex >= frame::kPitchCount || note.lengthIndex < 0)
    return "code " + std::to_string(code) + " (no note)";
  std::string length = note.lengthIndex < frame::kTaggedLengthCount
                           ? std::string(kLengthNames[note.lengthIndex])
                           : "length " + std::to_string(note.lengthIndex) + " (no key)";
  if (note.pitchIndex == 0)
    return length + " rest";
  return frame::encodeUtf8(frame::pitchName(note.pitchIndex)) + " " + length;
}

// The items after `head`, separated by commas and wrapped to the line width.
std::string wrapped(std::string head, const std::vector<std::string>& items) {
  std::string text;
  std::string line = std::move(head);
  for (size_t i = 0; i < items.size(); ++i) {
    std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    if (line.size() + 1 + item.size() > kLineWidth) {
      text += line + "\n";
      line = " ";
    }
    line += " " + item;
  }
  return text + line + "\n";
}

std::string jobText(const frame::ExchangeJob& job) {
  std::vector<std::string> notes;
  for (int32_t n = 1; n <= job.noteCount; ++n)
    notes.push_back(noteText(job.noteCodes[n]));
  std::string count = std::to_string(job.noteCount) + (job.noteCount == 1 ? " note" : " notes");
  return "Phone definition file: " + frame::encodeUtf8Lossless(job.definitionPath) + "\n" +
         wrapped("Tempo " + frame::encodeUtf8(job.tempo) + ", " + count + ":", notes);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u32string> arguments = frame::platform::arguments(argc, argv);
  if (arguments.size() != 1) {
    std::fputs("usage: show_job FILE\n", stderr);
    return 2;
  }
  try {
    std::string text = jobText(frame::readExchangeJob(arguments[0]));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  } catch (const frame::RuntimeFailure& failure) {
    std::string line = "show_job: cannot read " + frame::encodeUtf8Lossless(arguments[0]) + ": " +
                       frame::encodeUtf8(frame::failureDescription(failure.kind)) + "\n";
    std::fputs(line.c_str(), stderr);
    return 1;
  }
}
