/*
 * Tests keyfit's JSON reader against its writer. A report built with the Json builders must format
 * to the same text after parseJson reads formatJson's output back. Members are found by key with
 * findMember, escapes decode to UTF-8, and numbers keep their written text. parseJson gives no
 * value for anything but exactly one well-formed document.
 */
#include "keyfit/json_reader.h"

#include <gtest/gtest.h>

namespace keyfit {
namespace {

TEST(JsonReader, ReadsBackWhatKeyfitWrites) {
  Json report = Json::object();
  report.add("converter", Json::str(U"cellkeys_a"))
      .add("note", Json::number(-3))
      .add("tempo", Json::numberText(U"112.5"))
      .add("answer", Json::object().add("message", Json::str(U"a\"b\\c\r\n\t\x01音ソ")))
      .add("limit", Json::null())
      .add("refusals", Json::array().push(Json::object().add("ok", Json::flag(true))))
      .add("empty", Json::array())
      .add("flags", Json::array().push(Json::flag(false)));
  // The round trip compares formatted text rather than trees, so any change the reader makes to
  // kinds, key order or string bytes shows up as different output.
  std::optional<Json> read = parseJson(formatJson(report));
  ASSERT_TRUE(read);
  EXPECT_EQ(formatJson(*read), formatJson(report));
}

TEST(JsonReader, FindsMembersByKey) {
  std::optional<Json> read = parseJson(R"({"a": {"b": [1, "x"]}, "c": null})");
  ASSERT_TRUE(read);
  const Json* b = findMember(*findMember(*read, "a"), "b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->items.at(1).text, "x");
  EXPECT_EQ(findMember(*read, "c")->kind, Json::Kind::kNull);
  EXPECT_EQ(findMember(*read, "d"), nullptr);
  // findMember on an array gives null rather than searching its items.
  EXPECT_EQ(findMember(*b, "a"), nullptr);
}

TEST(JsonReader, DecodesEscapesToUtf8) {
  struct Case {
    std::string_view json;
    std::string_view text;
  } cases[] = {
      {R"("\u97f3\/\b\f")", "音/\b\f"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair: one character
      {"\"\xE3\x82\xBD\"", "ソ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Json> read = parseJson(c.json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, c.text);
  }
}

TEST(JsonReader, KeepsNumbersAsWritten) {
  // Number text is kept as written, so -0 and 2.5E-3 come back unchanged rather than normalised.
  for (std::string_view number : {"0", "-0", "12", "-3.25", "1e5", "2.5E-3"}) {
    SCOPED_TRACE(number);
    std::optional<Json> read = parseJson(number);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, Json::Kind::kNumber);
    EXPECT_EQ(read->text, number);
  }
}

TEST(JsonReader, RefusesWhatIsNotOneDocument) {
  const std::string_view bad[] = {
      "",
      "   ",
      "{",
      "[1,]",
      "[1 2]",
      "{\"a\" 1}",
      "{1: 2}",
      "\"open",
      "\"\\x\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"a\nb\"",
      "01",
      "1.",
      "-",
      "1e",
      "nul",
      "truth",
      "{} {}",
      "[] x",
      "keyfit: no",
      std::string_view("\"\\u00", 5),
  };
  for (std::string_view text : bad) {
    SCOPED_TRACE(text);
    // parseJson returns an empty optional for each of these, including lone surrogates, a raw
    // newline inside a string, a leading zero and text after the document.
    EXPECT_FALSE(parseJson(text));
  }
  // A balanced nesting 1000 deep is refused, while a shallow document with surrounding spaces and
  // a trailing newline is taken.
  EXPECT_FALSE(parseJson(std::string(1000, '[') + std::string(1000, ']')));
  EXPECT_TRUE(parseJson(" {\"a\": [true, false, null]}\n"));
}

}  // namespace
}  // namespace keyfit
