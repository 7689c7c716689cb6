/*
 * Builds keyfit's fixed table of converters with their tempo forms and answers questions about it:
 * finding a handset by program name, listing its tempo step keys, and deciding whether a section
 * and key are read. The handset table and the note key list are each built once, on first use, and
 * returned by reference, so pointers into them stay valid. readsKey checks the generated note keys
 * before the converter's own list, and convertValue runs a conversion only for what it throws.
 */
#include "keyfit/handsets.h"

#include "cellular/converters.h"
#include "frame/key_table.h"
#include "frame/number.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/decimal.h"
#include "phs/tempo_steps.h"

namespace keyfit {

namespace {

// The five cellular converters keep the default kNone; only the PHS ones say how their tempo is
// set.
std::vector<Handset> makeHandsets() {
  return {
      {&cellular::kCellkeysA},
      {&cellular::kCellkeysB},
      {&cellular::kCellkeysC},
      {&cellular::kCellkeysD},
      {&cellular::kCellkeysE},
      {&phs::kPhskeysA, TempoForm::kScale},
      {&phs::kPhskeysB, TempoForm::kSteps},
      {&phs::kPhskeysC, TempoForm::kSteps},
      {&phs::kPhskeysD, TempoForm::kRequiredScale},
  };
}

// Each name is a pitch name followed by a length tag, grouped pitch by pitch, giving kPitchCount
// times kTaggedLengthCount names.
std::vector<std::u32string> makeNoteKeyNames() {
  std::vector<std::u32string> names;
  for (int pitch = 0; pitch < frame::kPitchCount; ++pitch)
    for (int length = 0; length < frame::kTaggedLengthCount; ++length)
      names.push_back(std::u32string(frame::pitchName(pitch)) +
                      std::u32string(frame::lengthTag(length)));
  return names;
}

}  // namespace

const std::vector<Handset>& handsets() {
  static const std::vector<Handset> all = makeHandsets();
  return all;
}

// Keeps the order of the converter's key list; only keys of form kLeadingNumber count as tempo
// steps.
std::vector<frame::ProfileKey> tempoStepKeys(const Handset& handset) {
  std::vector<frame::ProfileKey> keys;
  for (const frame::ProfileKey& key : handset.converter->keys)
    if (key.form == frame::ValueForm::kLeadingNumber)
      keys.push_back(key);
  return keys;
}

// A linear search in table order, so the first converter with this program name wins.
const Handset* findHandset(std::string_view programName) {
  for (const Handset& handset : handsets())
    if (handset.converter->programName == programName)
      return &handset;
  return nullptr;
}

const std::vector<std::u32string>& noteKeyNames() {
  static const std::vector<std::u32string> names = makeNoteKeyNames();
  return names;
}

// Only the asked names are lowered, so a stored converter key or note name with capitals never
// matches.
bool readsKey(const Handset& handset, std::u32string_view section, std::u32string_view key) {
  const std::u32string lowerSection = frame::asciiLower(section);
  const std::u32string lowerKey = frame::asciiLower(key);
  // Note keys count only in the note section; any other section is matched against the converter's
  // keys alone.
  if (lowerSection == frame::kNoteSection)
    for (const std::u32string& name : noteKeyNames())
      if (name == lowerKey)
        return true;
  for (const frame::ProfileKey& read : handset.converter->keys)
    if (read.section == lowerSection && read.name == lowerKey)
      return true;
  return false;
}

// The converted value is thrown away; only a RuntimeFailure leaving the call matters, and kText
// never throws.
void convertValue(std::u32string_view text, frame::ValueForm form) {
  switch (form) {
    case frame::ValueForm::kText:
      return;
    case frame::ValueForm::kWholeNumber:
      frame::int16OrFail(text);
      return;
    case frame::ValueForm::kDecimal:
      phs::decimalOrFail(text);
      return;
    case frame::ValueForm::kLeadingNumber:
      phs::leadingNumber(text);
      return;
  }
}

}  // namespace keyfit
