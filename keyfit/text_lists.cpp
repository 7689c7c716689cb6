/*
 * Builds the pieces of text reports: a count line for left-out items, terminal-safe text, comma
 * lists of names, note numbers as ranges, and tempos rounded to three decimals. Each list stops
 * after kShownItems entries and names how many it left out; moreLine gives that count line to
 * shownLines in the header. Tempo rounding works on the decimal digits frame::splitNumber returns
 * rather than on a floating-point value, so every kept digit is the one in the text.
 */
#include "keyfit/text_lists.h"

#include "frame/number.h"
#include "frame/shift_jis.h"

namespace keyfit {

namespace {

using frame::decimalText;

constexpr size_t kTempoDecimals = 3;

std::u32string count(size_t number) { return decimalText(static_cast<int64_t>(number)); }

// Adds one to a row of decimal digits; true when it carries out of the first.
bool increment(std::u32string& digits) {
  // Walks from the last digit, turning each '9' into '0' and carrying left; "999" becomes "000"
  // and returns true.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != U'9') {
      ++digits[i];
      return false;
    }
    digits[i] = U'0';
  }
  return true;
}

}  // namespace

// For 25 items and noun "lines" this gives "  ... and 5 more lines" and a newline.
std::u32string moreLine(size_t total, std::u32string_view noun) {
  if (total <= kShownItems)
    return U"";
  return U"  ... and " + count(total - kShownItems) + U" more " + std::u32string(noun) + U"\n";
}

std::u32string shownText(std::u32string_view text, size_t limit) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::u32string shown;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const char32_t c = text[i];
    // C0 controls other than the tab, and the range 0x7F to 0x9F.
    const bool control = (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F);
    if (control || frame::isStrayByte(c)) {
      // The escape shows only the low eight bits of the character.
      const unsigned byte = c & 0xFF;
      shown += {U'\\', U'x', static_cast<char32_t>(kHex[byte >> 4]),
                static_cast<char32_t>(kHex[byte & 15])};
    } else {
      shown += c;
    }
  }
  // "..." is added only when the text was longer than the limit; exactly `limit` characters get
  // none.
  return text.size() > limit ? shown + U"..." : shown;
}

std::u32string joinedNames(const std::vector<std::u32string>& names) {
  std::u32string text;
  for (size_t i = 0; i < names.size() && i < kShownItems; ++i)
    text += (text.empty() ? U"" : U", ") + names[i];
  if (names.size() > kShownItems)
    text += U", and " + count(names.size() - kShownItems) + U" more";
  return text;
}

std::u32string noteList(const std::vector<int64_t>& notes) {
  std::u32string text = notes.size() == 1 ? U"note " : U"notes ";
  size_t ranges = 0;
  size_t i = 0;
  for (; i < notes.size() && ranges < kShownItems; ++ranges) {
    size_t end = i;
    // Extends the range while each next note is exactly one more, so a repeated note starts a new
    // range.
    while (end + 1 < notes.size() && notes[end + 1] == notes[end] + 1)
      ++end;
    text += (ranges > 0 ? U", " : U"") + decimalText(notes[i]);
    if (end > i)
      text += U"-" + decimalText(notes[end]);
    i = end + 1;
  }
  // The rest is counted in notes, not ranges: with 31 single notes, 20 are shown and "and 11 more"
  // follows.
  if (i < notes.size())
    text += U", and " + count(notes.size() - i) + U" more";
  return text;
}

std::u32string tempoText(std::u32string_view tempo) {
  std::optional<frame::NumberText> number = frame::splitNumber(tempo);
  // Text that is no number, or has at most three decimals, is returned as given, blanks included.
  if (!number || number->fraction.size() <= kTempoDecimals)
    return std::u32string(tempo);
  // A number such as ".12345" has no whole part, so "0" stands in front.
  std::u32string whole = number->whole.empty() ? U"0" : std::u32string(number->whole);
  std::u32string digits = whole + std::u32string(number->fraction.substr(0, kTempoDecimals));
  // For "42.8575" the digits are "42857" and the fourth decimal 5 rounds them to "42858"; for
  // "99.9996" the carry runs out of "99999", and the leading 1 makes "100000".
  if (number->fraction[kTempoDecimals] >= U'5' && increment(digits))
    digits.insert(digits.begin(), U'1');
  std::u32string fraction = digits.substr(digits.size() - kTempoDecimals);
  // When all three decimals are zero, find_last_not_of gives npos, npos + 1 wraps to 0, and the
  // fraction is cleared.
  fraction.erase(fraction.find_last_not_of(U'0') + 1);
  std::u32string text = digits.substr(0, digits.size() - kTempoDecimals);
  // The minus sign is kept only when the rounded value is not zero.
  if (number->negative && (text != U"0" || !fraction.empty()))
    text.insert(text.begin(), U'-');
  return fraction.empty() ? text : text + U"." + fraction;
}

}  // namespace keyfit
