/*
 * Builds and prints the JSON document model used for keyfit's reports. The static constructors set
 * a kind and its payload, and push and add append to `items`; add also appends to `keys`, which
 * keeps an object's keys and values at the same index. formatJson walks the tree through the
 * recursive format, which escapes strings with quoted and uses isFlat to decide whether each
 * container fits on one line. The finished text ends with a newline.
 */
#include "keyfit/json.h"

#include <algorithm>
#include <cstdio>

#include "frame/text.h"

namespace keyfit {

namespace {

std::string quoted(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool isScalar(const Json& value) {
  return value.kind != Json::Kind::kArray && value.kind != Json::Kind::kObject;
}

// Scalars, and arrays of scalars, fit on one line.
bool isFlat(const Json& value) {
  // Only one level down is examined: a member array is allowed only if all of its own items are
  // scalars.
  for (const Json& item : value.items) {
    if (item.kind == Json::Kind::kObject)
      return false;
    if (item.kind == Json::Kind::kArray &&
        !std::all_of(item.items.begin(), item.items.end(), isScalar))
      return false;
  }
  return true;
}

void format(const Json& value, int depth, std::string& out) {
  switch (value.kind) {
    case Json::Kind::kNull:
      out += "null";
      return;
    case Json::Kind::kBool:
      out += value.boolean ? "true" : "false";
      return;
    case Json::Kind::kNumber:
      // A number is written as its stored text, exactly as it stands.
      out += value.text;
      return;
    case Json::Kind::kString:
      out += quoted(value.text);
      return;
    case Json::Kind::kArray:
    case Json::Kind::kObject:
      break;
  }
  const bool object = value.kind == Json::Kind::kObject;
  out += object ? '{' : '[';
  // An empty container prints as {} or [] with no line break, at any depth.
  if (value.items.empty()) {
    out += object ? '}' : ']';
    return;
  }
  // The top level is never flat, so the outer value always spreads over lines; at depth 1, for
  // example, [1, [2, 3]] stays on one line.
  const bool flat = depth > 0 && isFlat(value);
  // Members sit one level deeper than their container: two blanks at depth 0, four at depth 1.
  const std::string indent(2 * (depth + 1), ' ');
  for (size_t i = 0; i < value.items.size(); ++i) {
    if (i > 0)
      out += ',';
    // On a flat line a blank follows each comma; otherwise every member starts on a new line with
    // the indent.
    out += flat ? (i > 0 ? " " : "") : "\n" + indent;
    // keys[i] belongs to items[i]; add appends to both, which keeps them aligned.
    if (object)
      out += quoted(value.keys[i]) + ": ";
    format(value.items[i], depth + 1, out);
  }
  if (!flat)
    out += "\n" + std::string(2 * depth, ' ');
  out += object ? '}' : ']';
}

}  // namespace

Json Json::flag(bool value) {
  Json json;
  json.kind = Kind::kBool;
  json.boolean = value;
  return json;
}

Json Json::number(int64_t value) { return numberText(frame::decimalText(value)); }

Json Json::str(std::u32string_view value) {
  Json json;
  json.kind = Kind::kString;
  json.text = frame::encodeUtf8(value);
  return json;
}

Json Json::numberText(std::u32string_view plainDecimal) {
  Json json;
  json.kind = Kind::kNumber;
  json.text = frame::encodeUtf8(plainDecimal);
  return json;
}

Json Json::array() {
  Json json;
  json.kind = Kind::kArray;
  return json;
}

Json Json::object() {
  Json json;
  json.kind = Kind::kObject;
  return json;
}

Json& Json::push(Json item) {
  items.push_back(std::move(item));
  return *this;
}

Json& Json::add(std::string_view key, Json value) {
  keys.emplace_back(key);
  items.push_back(std::move(value));
  return *this;
}

std::string formatJson(const Json& value) {
  std::string out;
  format(value, 0, out);
  return out + "\n";
}

}  // namespace keyfit
