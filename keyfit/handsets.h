#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/run.h"

// What keyfit knows of each converter beyond its conversion step: the profile values it reads
// besides the 390 note keys, and how it sets the handset's tempo.
namespace keyfit {

inline constexpr std::u32string_view kNoteSection = U"音符";
inline constexpr std::u32string_view kNoteLimitSection = U"音符最大数";
inline constexpr std::u32string_view kTempoSection = U"テンポ";
inline constexpr std::u32string_view kMiddleTextSection = U"中間文字";

// How a converter takes a value: as text, or converted to a number (and failing when it is
// not one).
enum class ValueForm {
  kText,
  kWholeNumber,    // signed 16 bits, rounded: type mismatch or overflow
  kDecimal,        // exact decimal: type mismatch
  kLeadingNumber,  // the number at the text's start, 0 when none: overflow only
};

struct ProfileKey {
  std::u32string_view section;
  std::u32string name;
  std::u32string_view defaultText;
  ValueForm form;
};

enum class TempoForm {
  kNone,
  kScale,          // a range of settings: "tempolow" to "tempohigh" (writes the setting)
  kRequiredScale,  // the same keys, read and required but not used
  kSteps,          // a list "tempostep(0)", "tempostep(1)", ...
};

struct Handset {
  const frame::Converter* converter;
  std::vector<ProfileKey> keys;  // in the order the converter reads them
  TempoForm tempo = TempoForm::kNone;
  int tempoStepCount = 0;  // for kSteps
};

const std::vector<Handset>& handsets();

// The handset of the converter with this program name, or nullptr.
const Handset* findHandset(std::string_view programName);

// Whether `handset` reads `key` of `section` (names compared as the profile reader does),
// the note keys included.
bool readsKey(const Handset& handset, std::u32string_view section, std::u32string_view key);

// The 390 note key names, pitch by pitch ("kyufu1" ... "c332").
const std::vector<std::u32string>& noteKeyNames();

// Throws the run-time failure the converter meets when it takes `text` in `form`.
void convertValue(std::u32string_view text, ValueForm form);

}  // namespace keyfit
