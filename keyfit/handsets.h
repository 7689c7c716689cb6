#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/run.h"

// What keyfit knows of each converter beyond its conversion step and the values it reads: how
// it sets the handset's tempo.
namespace keyfit {

enum class TempoForm {
  kNone,
  kScale,          // a range of settings: "tempolow" to "tempohigh" (writes the setting)
  kRequiredScale,  // the same keys, read and required but not used
  kSteps,          // a list "tempostep(0)", "tempostep(1)", ...
};

struct Handset {
  const frame::Converter* converter;  // its keys are those the step reads
  TempoForm tempo = TempoForm::kNone;
};

const std::vector<Handset>& handsets();

// The tempo step keys among those the handset reads, in order.
std::vector<frame::ProfileKey> tempoStepKeys(const Handset& handset);

// The handset of the converter with this program name, or nullptr.
const Handset* findHandset(std::string_view programName);

// Whether `handset` reads `key` of `section` (names compared as the profile reader does),
// the note keys included.
bool readsKey(const Handset& handset, std::u32string_view section, std::u32string_view key);

// The 390 note key names, pitch by pitch ("kyufu1" ... "c332").
const std::vector<std::u32string>& noteKeyNames();

// Throws the run-time failure the converter meets when it takes `text` in `form`.
void convertValue(std::u32string_view text, frame::ValueForm form);

}  // namespace keyfit
