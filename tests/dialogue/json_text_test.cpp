// JSON strings of any bytes: every control character escaped, every byte that is no part of a
// UTF-8 character replaced and kept in the object's input_bytes, the rest as it is.
#include "dialogue/detail/json_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::dialogue::detail {
namespace {

TEST(JsonText, StringsOfAnyBytes) {
  struct Case {
    std::string text;
    std::string json;
    bool all_utf8;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"", "\"\"", true},
      {"10.25", "\"10.25\"", true},
      {"&H1F %!#", "\"&H1F %!#\"", true},
      // The two a string must escape, and the control characters with letters of their own.
      {"a\"b\\c/", "\"a\\\"b\\\\c/\"", true},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", true},
      // Every other control character as \u: C0, DEL, and C1 (U+0080 to U+009F).
      {std::string("\0\x01\x1b\x1f", 4), "\"\\u0000\\u0001\\u001B\\u001F\"", true},
      {"\x7f", "\"\\u007F\"", true},
      {"\xc2\x80\xc2\x9b\xc2\x9f", "\"\\u0080\\u009B\\u009F\"", true},
      // Characters beyond ASCII as they are, the first and last of each length.
      {"\xc2\xa0\xc3\xa9\xdf\xbf", "\"\xc2\xa0\xc3\xa9\xdf\xbf\"", true},
      {"\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
       "\"\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\"", true},
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"", true},
      // No part of a character: each such byte is U+FFFD.
      {"\xff", "\"" + replacement + "\"", false},
      {"1\x80"
       "2",
       "\"1" + replacement + "2\"", false},        // a lone continuation byte
      {"\xc3", "\"" + replacement + "\"", false},  // cut short at the end
      {"\xc3"
       "1",
       "\"" + replacement + "1\"", false},  // cut short by ASCII
      {"\xe2\x82", "\"" + replacement + replacement + "\"", false},
      {"\xc0\xaf", "\"" + replacement + replacement + "\"", false},  // overlong forms
      {"\xe0\x9f\xbf", "\"" + replacement + replacement + replacement + "\"", false},
      {"\xf0\x8f\xbf\xbf", "\"" + replacement + replacement + replacement + replacement + "\"",
       false},
      {"\xed\xa0\x80", "\"" + replacement + replacement + replacement + "\"", false},  // surrogate
      {"\xf4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\"",
       false},  // beyond U+10FFFF
      {"\xf5\x80", "\"" + replacement + replacement + "\"", false},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    EXPECT_EQ(append_json_string(out, c.text), c.all_utf8) << ::testing::PrintToString(c.text);
    EXPECT_EQ(out, "x" + c.json) << ::testing::PrintToString(c.text);
  }
}

TEST(JsonText, TheObjectOfANumber) {
  NumberOutcome converted{true, {"12.2", "A.4", "1010.01", 2, 1, 4}, {}};
  std::string out;
  append_json_object(out, "10.25", converted);
  EXPECT_EQ(out, R"({"input":"10.25","octal":"12.2","hexadecimal":"A.4","binary":"1010.01"})");

  out.clear();
  append_json_object(out, "1e400", NumberOutcome{false, {}, "Overflow, Redo from start"});
  EXPECT_EQ(out, R"({"input":"1e400","error":"Overflow, Redo from start"})");

  // Where the input is not all UTF-8, its bytes follow it, and nothing of it is lost.
  out.clear();
  append_json_object(out, "1\xff\x1b", NumberOutcome{false, {}, "Redo from start"});
  EXPECT_EQ(out,
            "{\"input\":\"1\xEF\xBF\xBD\\u001B\",\"input_bytes\":\"31FF1B\","
            "\"error\":\"Redo from start\"}");
}

}  // namespace
}  // namespace quarvel::dialogue::detail
