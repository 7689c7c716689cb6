/*
 * Pins formatJson's exact output: indentation, line breaks, escapes and the final newline.
 */
#include "keyfit/json.h"

#include <gtest/gtest.h>

namespace keyfit {
namespace {

TEST(Json, FlatContainersStayOnOneLineAndNestedOnesIndent) {
  Json report = Json::object();
  report.add("name", Json::str(U"c4s"))
      .add("note", Json::number(-3))
      .add("tempo", Json::numberText(U"112.5"))
      .add("none", Json::null())
      .add("empty", Json::array())
      .add("list", Json::array().push(Json::object().add("ok", Json::flag(true))))
      .add("rows",
           Json::array().push(Json::object().add("cells", Json::array().push(Json::str(U"x")))));
  // Here only the top object and the two arrays of objects spread over lines indented two spaces
  // per level; {"ok": true} and {"cells": ["x"]} stay on one line.
  EXPECT_EQ(formatJson(report),
            "{\n"
            "  \"name\": \"c4s\",\n"
            "  \"note\": -3,\n"
            "  \"tempo\": 112.5,\n"
            "  \"none\": null,\n"
            "  \"empty\": [],\n"
            "  \"list\": [\n"
            "    {\"ok\": true}\n"
            "  ],\n"
            "  \"rows\": [\n"
            "    {\"cells\": [\"x\"]}\n"
            "  ]\n"
            "}\n");
}

TEST(Json, StringsEscapeQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(formatJson(Json::str(U"a\"b\\c\r\n\t\x01音")), "\"a\\\"b\\\\c\\r\\n\\t\\u0001音\"\n");
}

}  // namespace
}  // namespace keyfit
