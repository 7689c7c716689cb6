/*
 * Parses JSON text into the Json model with a recursive-descent Reader that holds the text and a
 * byte offset. read chooses by the first byte after blanks between a container, a string, a
 * literal and a number. Every helper reports failure as false, and the first false ends the whole
 * parse. parseJson then allows only blanks after the one value. findMember searches an object's
 * keys in order and returns the first match, so with duplicate keys the earlier member wins.
 */
#include "keyfit/json_reader.h"

#include <string>

#include "frame/text.h"

namespace keyfit {

namespace {

constexpr int kMaxDepth = 200;  // deeper documents are refused rather than overflow the stack

struct Reader {
  std::string_view text;
  size_t at = 0;

  void skipBlanks() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
  }

  // take skips blanks first, but takeWord does not, so the parts of a literal or a number must be
  // contiguous.
  bool take(char c) {
    skipBlanks();
    if (at >= text.size() || text[at] != c)
      return false;
    ++at;
    return true;
  }

  bool takeWord(std::string_view word) {
    // substr stops at the end of the text, so a shorter tail simply compares unequal.
    if (text.substr(at, word.size()) != word)
      return false;
    at += word.size();
    return true;
  }

  std::optional<unsigned> hex4() {
    // Fewer than four bytes left, or any byte that is not a hex digit, fails; "00e9" gives 0xE9.
    if (at + 4 > text.size())
      return std::nullopt;
    unsigned value = 0;
    for (char c : text.substr(at, 4)) {
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0)
        return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    at += 4;
    return value;
  }

  // After "\u": one code point, joining a surrogate pair.
  std::optional<char32_t> unicodeEscape() {
    std::optional<unsigned> first = hex4();
    // A low surrogate that stands first, with no high surrogate before it, is refused.
    if (!first || (*first >= 0xDC00 && *first <= 0xDFFF))
      return std::nullopt;
    if (*first < 0xD800 || *first > 0xDBFF)
      return static_cast<char32_t>(*first);
    if (!takeWord("\\u"))
      return std::nullopt;
    std::optional<unsigned> second = hex4();
    if (!second || *second < 0xDC00 || *second > 0xDFFF)
      return std::nullopt;
    // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return static_cast<char32_t>(0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
  }

  bool string(std::string& out) {
    if (!take('"'))
      return false;
    while (at < text.size() && text[at] != '"') {
      char c = text[at++];
      // Raw control bytes are refused inside a string; bytes of 0x80 and above are copied as they
      // stand.
      if (static_cast<unsigned char>(c) < 0x20)
        return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at >= text.size())
        return false;
      char escape = text[at++];
      // kFrom and kTo line up by position: an escape letter's index in kFrom picks its byte in
      // kTo.
      constexpr std::string_view kFrom = "\"\\/bfnrt";
      constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
      if (size_t i = kFrom.find(escape); i != std::string_view::npos) {
        out += kTo[i];
      } else if (escape == 'u') {
        std::optional<char32_t> c32 = unicodeEscape();
        if (!c32)
          return false;
        out += frame::encodeUtf8(std::u32string(1, *c32));
      } else {
        return false;
      }
    }
    // A string that reaches the end of the text before its closing quote fails here.
    return take('"');
  }

  size_t digits() {
    size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at - start;
  }

  bool number(std::string& out) {
    size_t start = at;
    takeWord("-");
    size_t first = at;
    // At least one integer digit is needed, and a leading 0 must stand alone: "0" and "-0.5" pass,
    // while "01" and "-" fail. text[first] is read only after a digit was found, so the index lies
    // inside the text.
    if (digits() == 0 || (text[first] == '0' && at - first > 1))
      return false;
    // A dot must be followed by a digit, so "1." fails.
    if (takeWord(".") && digits() == 0)
      return false;
    if (takeWord("e") || takeWord("E")) {
      if (!takeWord("+"))
        takeWord("-");
      if (digits() == 0)
        return false;
    }
    // The number keeps the text as written, including sign and exponent, e.g. "-1.5E+3".
    out = std::string(text.substr(start, at - start));
    return true;
  }

  bool members(Json& value, char close, int depth) {
    if (take(close))
      return true;
    do {
      // An object member needs a string key and a colon before its value. On failure the partly
      // filled value is thrown away by parseJson.
      if (value.kind == Json::Kind::kObject && !(string(value.keys.emplace_back()) && take(':')))
        return false;
      // Each nesting level adds one to depth, so a value deeper than kMaxDepth fails in read
      // before it recurses further.
      if (!read(value.items.emplace_back(), depth + 1))
        return false;
    } while (take(','));
    // A trailing comma, as in [1,], fails: read meets ']', falls through to number and finds no
    // digit.
    return take(close);
  }

  bool read(Json& value, int depth) {
    skipBlanks();
    if (at >= text.size() || depth > kMaxDepth)
      return false;
    char c = text[at];
    if (c == '{' || c == '[') {
      ++at;
      value.kind = c == '{' ? Json::Kind::kObject : Json::Kind::kArray;
      return members(value, c == '{' ? '}' : ']', depth);
    }
    if (c == '"') {
      value.kind = Json::Kind::kString;
      return string(value.text);
    }
    // null leaves kind at its default, kNull.
    if (takeWord("null"))
      return true;
    for (bool flag : {true, false}) {
      if (takeWord(flag ? "true" : "false")) {
        value.kind = Json::Kind::kBool;
        value.boolean = flag;
        return true;
      }
    }
    // Any other first byte is tried as a number, so a stray byte fails there.
    value.kind = Json::Kind::kNumber;
    return number(value.text);
  }
};

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  Reader reader{text};
  Json value;
  if (!reader.read(value, 0))
    return std::nullopt;
  reader.skipBlanks();
  // Anything but blanks after the value fails, so "1 2" gives nullopt.
  if (reader.at != text.size())
    return std::nullopt;
  return value;
}

const Json* findMember(const Json& value, std::string_view key) {
  if (value.kind != Json::Kind::kObject)
    return nullptr;
  for (size_t i = 0; i < value.keys.size(); ++i)
    if (value.keys[i] == key)
      return &value.items[i];
  return nullptr;
}

}  // namespace keyfit
