#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small JSON document model for keyfit's reports.
namespace keyfit {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;               // a number in JSON form, or a string's UTF-8
  std::vector<std::string> keys;  // an object's keys, in order
  std::vector<Json> items;        // an array's items, or an object's values

  static Json null() { return {}; }
  static Json flag(bool value);
  static Json number(int64_t value);
  static Json str(std::u32string_view value);
  static Json numberText(std::u32string_view plainDecimal);
  static Json array();
  static Json object();

  // Appends to an array, or adds a member to an object; returns *this.
  Json& push(Json item);
  Json& add(std::string_view key, Json value);
};

// The document as UTF-8 text: two blanks of indent per level; below the top, an array or
// object whose members are numbers, strings, booleans, null or arrays of these stands on one
// line.
std::string formatJson(const Json& value);

}  // namespace keyfit
