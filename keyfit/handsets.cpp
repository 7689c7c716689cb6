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

ProfileKey moveKey() { return {kNoteSection, U"move_btn", U"non", ValueForm::kText}; }
ProfileKey noteLimit() { return {kNoteLimitSection, U"notemax", U"non", ValueForm::kWholeNumber}; }

std::vector<ProfileKey> tempoScale() {
  return {{kTempoSection, U"tempolow", U"non", ValueForm::kWholeNumber},
          {kTempoSection, U"tempohigh", U"non", ValueForm::kWholeNumber},
          {kTempoSection, U"tempolow_length", U"non", ValueForm::kDecimal},
          {kTempoSection, U"tempohigh_length", U"non", ValueForm::kDecimal}};
}

std::vector<ProfileKey> tempoSteps(int count) {
  std::vector<ProfileKey> keys;
  for (int i = 0; i < count; ++i)
    keys.push_back({kTempoSection, U"tempostep(" + frame::decimalText(i) + U")", U"non",
                    ValueForm::kLeadingNumber});
  return keys;
}

std::vector<ProfileKey> middleText() {
  std::vector<ProfileKey> keys;
  for (int i = 1; i <= 10; ++i)
    keys.push_back({kMiddleTextSection, U"harf" + frame::decimalText(i), U"non", ValueForm::kText});
  return keys;
}

std::vector<ProfileKey> joined(std::vector<ProfileKey> first, const std::vector<ProfileKey>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

std::vector<Handset> makeHandsets() {
  const std::vector<ProfileKey> pattern = {moveKey(), noteLimit()};
  return {
      {&cellular::kCellkeysA, pattern},
      {&cellular::kCellkeysB, pattern},
      {&cellular::kCellkeysC, pattern},
      {&cellular::kCellkeysD, pattern},
      {&cellular::kCellkeysE,
       {{kNoteSection, U"harf_chg_btn", U"non", ValueForm::kText},
        {kNoteSection, U"oct_chg_btn", U"non", ValueForm::kText},
        noteLimit()}},
      {&phs::kPhskeysA, joined(tempoScale(), middleText()), TempoForm::kScale},
      {&phs::kPhskeysB,
       joined(joined({noteLimit()}, tempoSteps(10)),
              {{kTempoSection, U"infovalue", U"No", ValueForm::kText},
               {kNoteSection, U"setlast", U"", ValueForm::kText}}),
       TempoForm::kSteps, 10},
      {&phs::kPhskeysC, tempoSteps(8), TempoForm::kSteps, 8},
      {&phs::kPhskeysD, joined({noteLimit()}, tempoScale()), TempoForm::kRequiredScale},
  };
}

std::vector<std::u32string> makeNoteKeyNames() {
  frame::KeyTable table;
  frame::fillNoteNames(table);
  std::vector<std::u32string> names;
  for (int pitch = 0; pitch < frame::kPitchCount; ++pitch)
    for (int length = 0; length < frame::kTaggedLengthCount; ++length)
      names.push_back(table.noteName(pitch) + std::u32string(frame::lengthTag(length)));
  return names;
}

}  // namespace

const std::vector<Handset>& handsets() {
  static const std::vector<Handset> all = makeHandsets();
  return all;
}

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

bool readsKey(const Handset& handset, std::u32string_view section, std::u32string_view key) {
  const std::u32string lowerSection = frame::asciiLower(section);
  const std::u32string lowerKey = frame::asciiLower(key);
  if (lowerSection == kNoteSection)
    for (const std::u32string& name : noteKeyNames())
      if (name == lowerKey)
        return true;
  for (const ProfileKey& read : handset.keys)
    if (read.section == lowerSection && read.name == lowerKey)
      return true;
  return false;
}

void convertValue(std::u32string_view text, ValueForm form) {
  switch (form) {
    case ValueForm::kText:
      return;
    case ValueForm::kWholeNumber:
      frame::int16OrFail(text);
      return;
    case ValueForm::kDecimal:
      phs::decimalOrFail(text);
      return;
    case ValueForm::kLeadingNumber:
      phs::leadingNumber(text);
      return;
  }
}

}  // namespace keyfit
