// --json on the built program: one object a line for each number, in the order given, parsed
// back by a reader of the tests' own and held to the block the same number gives; refused and
// failed numbers; and inputs of any bytes, which the objects carry without a control character
// and without losing a byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "argument_runner.hpp"
#include "json_reader.hpp"

namespace quarvel::dialogue {
namespace {

using testing::ArgumentRun;
using testing::JsonObject;
using testing::Launch;
using testing::lines_of;
using testing::read_json_object;
using testing::run_with_arguments;

// Runs the built program with lists of numbers and checks what --json prints against what is known
// by other means. The first test takes the plain block output of the same numbers as its
// reference, so it holds the two forms to each other and not to fixed digits. The other two tests
// write out the expected members and error lines themselves. In each test the output is split into
// lines, the line count is asserted first, and then every object is parsed and matched to its
// input by position.
const std::string program = QUARVEL_PROGRAM;

ArgumentRun run(std::vector<std::string> arguments) {
  return run_with_arguments(program, Launch{std::move(arguments)});
}

// The three texts of a block as it shows them: each line without its blanks and its label.
std::vector<std::string> texts_of_block(const std::vector<std::string>& lines, std::size_t first) {
  std::vector<std::string> texts;
  for (const char* label : {" octal", " hexidecimal", " binary"}) {
    // The number of texts gathered so far is also the line offset, so the labels are looked for on
    // lines first, first + 1 and first + 2. The at() throws when the output has fewer lines, which
    // fails the test instead of reading past the end.
    std::string line = lines.at(first + texts.size());
    // The labels are matched letter by letter as the block prints them; the JSON member for the
    // second one is spelled differently.
    EXPECT_TRUE(line.ends_with(label)) << line;
    line.resize(line.size() - std::string(label).size());
    texts.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return texts;
}

std::string hexadecimal_bytes(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : text) {
    // The cast comes before the shift because char may be signed: 0xFF has to give 15 and 15,
    // hence "FF", and not a negative index.
    hex += digits[static_cast<std::uint8_t>(c) >> 4];
    hex += digits[static_cast<std::uint8_t>(c) & 15];
  }
  return hex;
}

TEST(JsonOutput, EachObjectHoldsTheTextsOfItsBlock) {
  // Every entry has to convert, since the block run must exit with 0. A number the program refuses
  // belongs in the next test.
  const std::vector<std::string> numbers = {"10.25",
                                            "-1.25",
                                            "0.1",
                                            ".5",
                                            "-.5",
                                            "255",
                                            "2147483647",
                                            "-2147483648",
                                            "0",
                                            "-0",
                                            "",
                                            " 12 ",
                                            "1 000",
                                            "+5",
                                            "&H1F",
                                            "&hff",
                                            "&O17",
                                            "&17",
                                            "&H-10",
                                            "&HFFFF",
                                            "&HFFFF&",
                                            "1e3",
                                            "1D-3",
                                            "-2.5E+2",
                                            "1e-10",
                                            "12%",
                                            "7#",
                                            "1.5!",
                                            "65535&",
                                            "123456789.123456789",
                                            "0.999999999999999999",
                                            "-2147483647.75"};
  const ArgumentRun blocks = run(numbers);
  ASSERT_EQ(blocks.exit_status, 0) << blocks.errors;
  std::vector<std::string> arguments = {"--json"};
  arguments.insert(arguments.end(), numbers.begin(), numbers.end());
  const ArgumentRun json = run(arguments);
  ASSERT_TRUE(json.exited);
  EXPECT_EQ(json.exit_status, 0);
  EXPECT_EQ(json.errors, "");

  const std::vector<std::string> block_lines = lines_of(blocks.output);
  const std::vector<std::string> objects = lines_of(json.output);
  ASSERT_EQ(objects.size(), numbers.size()) << json.output;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // A block is five lines with the empty one after it.
    const std::vector<std::string> texts = texts_of_block(block_lines, 5 * i);
    const std::optional<JsonObject> object = read_json_object(objects[i]);
    ASSERT_TRUE(object) << objects[i];
    // JsonObject is a vector of pairs, so the comparison also fixes the order of the members and
    // fails on an extra one.
    const JsonObject expected = {{"input", numbers[i]},
                                 {"octal", texts[0]},
                                 {"hexadecimal", texts[1]},
                                 {"binary", texts[2]}};
    EXPECT_EQ(*object, expected) << numbers[i];
  }
}

TEST(JsonOutput, RefusedAndFailedNumbersGiveTheirMessage) {
  // Several cases sit just past an input that the first test accepts: -2147483649 is one below the
  // lowest whole number there, and 1.5% puts a fraction before the suffix of 12%.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12abc", "Redo from start"},
      {"1,000", "Redo from start"},
      {"\"5\"", "Redo from start"},
      {"7" + std::string(255, ' '), "Redo from start"},
      {"1e400", "Overflow, Redo from start"},
      {"1.5%", "Type mismatch, Redo from start"},
      {"&HFFFFFFFF&", "Type mismatch, Redo from start"},
      {"3000000000", "Overflow"},
      {"-2147483649", "Overflow"},
      {"1e16", "Overflow"},
  };
  // A number that converts goes first, so the run mixes both kinds of object, and the object of
  // cases[i] is objects[i + 1].
  std::vector<std::string> arguments = {"--json", "10"};
  std::string errors;
  for (const auto& [number, message] : cases) {
    arguments.push_back(number);
    errors += "quarvel: '" + number + "': " + message + "\n";
  }
  const ArgumentRun r = run(arguments);
  ASSERT_TRUE(r.exited);
  // One failed number is enough for status 1, although 10 converted.
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, errors);
  const std::vector<std::string> objects = lines_of(r.output);
  ASSERT_EQ(objects.size(), cases.size() + 1) << r.output;
  // If the line does not parse, the empty object makes at(0) throw, and the test fails there.
  EXPECT_EQ(read_json_object(objects[0]).value_or(JsonObject{}).at(0).second, "10");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const JsonObject expected = {{"input", cases[i].first}, {"error", cases[i].second}};
    EXPECT_EQ(read_json_object(objects[i + 1]), expected) << objects[i + 1];
  }
}

TEST(JsonOutput, AnyBytesAreCarriedWithoutAControlCharacterOrALoss) {
  struct Case {
    std::string input;
    std::string shown;  // the input member as a parser reads it back
    // When false, the object must also have an input_bytes member.
    bool utf8;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  // One replacement stands for each bad byte, not for each broken sequence: "1\xe2\x82" reads back
  // as 1 and two replacements. No case holds a zero byte, because a program argument ends at one.
  const std::vector<Case> cases = {
      {"\x1b]0;title\a", "\x1b]0;title\a", true},
      {"x\t2\n3\r", "x\t2\n3\r", true},
      {"\"quoted\" \\ back", "\"quoted\" \\ back", true},
      {"\x7f\x01", "\x7f\x01", true},
      {"\xc2\x9b"
       "2J",
       "\xc2\x9b"
       "2J",
       true},  // CSI as a C1 character
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       true},
      {"caf\xe9", "caf" + replacement, false},  // Latin-1
      {"\xff"
       "12",
       replacement + "12", false},
      {"1\xe2\x82", "1" + replacement + replacement, false},
      {"\xc0\xaf", replacement + replacement, false},
      {"\xed\xa0\x80", replacement + replacement + replacement, false},
      {"\x1b\xff", "\x1b" + replacement, false},
  };
  std::vector<std::string> arguments = {"--json"};
  for (const Case& c : cases) arguments.push_back(c.input);
  const ArgumentRun r = run(arguments);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 1);
  const std::vector<std::string> objects = lines_of(r.output);
  // This count also catches a raw newline: the one in the second case, left unescaped, would split
  // its object over two lines.
  ASSERT_EQ(objects.size(), cases.size()) << r.output;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string shown = ::testing::PrintToString(c.input);
    for (const char byte : objects[i]) {
      // Unsigned, so that bytes from 0x80 up do not compare as negative and fail the test.
      const auto b = static_cast<std::uint8_t>(byte);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << shown << ": a control byte in " << objects[i];
    }
    // The loop above cannot see this one, as C2 and 9B both pass as single bytes; together they
    // are the control character U+009B.
    EXPECT_EQ(objects[i].find("\xc2\x9b"), std::string::npos) << shown;
    const std::optional<JsonObject> object = read_json_object(objects[i]);
    ASSERT_TRUE(object) << objects[i];
    JsonObject expected = {{"input", c.shown}};
    // The bytes come between input and error, and cover the whole input, not just its bad part:
    // "caf\xe9" gives 636166E9.
    if (!c.utf8) expected.emplace_back("input_bytes", hexadecimal_bytes(c.input));
    expected.emplace_back("error", "Redo from start");
    EXPECT_EQ(*object, expected) << shown;
  }
}

}  // namespace
}  // namespace quarvel::dialogue
