// --exact on the built program: the examples as written, the block's layout for texts of any
// length (aligned on their points, the ruler only where the points are in its column), --file
// and --json, the options' values and errors, the exit statuses, and that nothing of GMP runs
// unless exact mode is asked for. The digits themselves are held to an independent long division
// in the exact library's own tests; here the texts expected are worked out from the numbers'
// bits, or are the examples as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "argument_runner.hpp"
#include "console/error_messages.hpp"
#include "errors/run_time_error.hpp"
#include "exact/exact.hpp"
#include "json_reader.hpp"
#include "support/environment.hpp"
#include "support/scratch_file.hpp"

namespace quarvel::dialogue {
namespace {

using testing::ArgumentRun;
using testing::JsonObject;
using testing::Launch;
using testing::lines_of;
using testing::read_json_object;
using testing::run_with_arguments;

const std::string program = QUARVEL_PROGRAM;
const std::string ruler = " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |\n";
const std::string usage_hint = "Try 'quarvel --help' for more information.\n";

struct Texts {
  std::string octal;
  std::string hexadecimal;
  std::string binary;
};

// The block of three texts aligned on their points in column 34, the ruler under them.
std::string usual_block(const Texts& t) {
  const auto line = [](const std::string& text, const char* label) {
    return std::string(33 - std::min(text.find('.'), text.size()), ' ') + text + label + "\n";
  };
  return line(t.octal, " octal") + line(t.hexadecimal, " hexidecimal") + line(t.binary, " binary") +
         ruler;
}

// The block of texts whose longest whole part (`column` characters) reaches past column 33: each
// text's last whole digit in that column, and no ruler.
std::string wide_block(const Texts& t, std::size_t column) {
  const auto line = [column](const std::string& text, const char* label) {
    return std::string(column - std::min(text.find('.'), text.size()), ' ') + text + label + "\n";
  };
  return line(t.octal, " octal") + line(t.hexadecimal, " hexidecimal") + line(t.binary, " binary");
}

ArgumentRun run(std::vector<std::string> arguments) {
  return run_with_arguments(program, Launch{std::move(arguments)});
}

void expect_run(const std::vector<std::string>& arguments, const std::string& output,
                const std::string& errors, int status) {
  const ArgumentRun r = run(arguments);
  const std::string shown = ::testing::PrintToString(arguments).substr(0, 200);
  ASSERT_TRUE(r.exited) << shown << ": signal " << r.signal << (r.timed_out ? " (timed out)" : "");
  EXPECT_EQ(r.exit_status, status) << shown;
  EXPECT_EQ(r.output, output) << shown;
  EXPECT_EQ(r.errors, errors) << shown;
}

// The decimal digits of 2^n - 1, by doubling in decimal (2^n never ends in 0, so the last digit
// takes the 1 away).
std::string decimal_of_power_of_two_less_one(unsigned n) {
  std::vector<int> digits = {1};  // lowest first
  for (unsigned i = 0; i < n; ++i) {
    int carry = 0;
    for (int& d : digits) {
      d = 2 * d + carry;
      carry = d / 10;
      d %= 10;
    }
    if (carry != 0) digits.push_back(carry);
  }
  digits.front() -= 1;
  std::string text;
  for (auto d = digits.rbegin(); d != digits.rend(); ++d)
    text.push_back(static_cast<char>('0' + *d));
  return text;
}

struct Example {
  std::vector<std::string> options;  // before the number
  std::string number;
  Texts texts;
};

// The examples as they are written for exact mode.
const std::vector<Example> examples = {
    {{}, "10.25", {"12.2", "A.4", "1010.01"}},
    {{}, "0.1", {"0.0(6314)", "0.1(9)", "0.0(0011)"}},
    {{"--bits", "8"}, "-5", {"373", "FB", "11111011"}},
    {{"--bits", "32"},
     "-1.25",
     {"37777777776.6", "FFFFFFFE.C", "11111111111111111111111111111110.11"}},
    // 2^32 - 0.1: the whole part's 32 ones, and 0.9 = 1 - 0.1, each digit of 0.1's the base's
    // largest less it.
    {{"--bits", "32"},
     "-0.1",
     {"37777777777.7(1463)", "FFFFFFFF.E(6)", "11111111111111111111111111111111.1(1100)"}},
};

std::vector<std::string> arguments_of(const Example& e, const std::vector<std::string>& first) {
  std::vector<std::string> arguments = first;
  arguments.insert(arguments.end(), e.options.begin(), e.options.end());
  arguments.insert(arguments.end(), {"--", e.number});
  return arguments;
}

TEST(ExactMode, TheExamplesAsWritten) {
  for (const Example& e : examples) {
    expect_run(arguments_of(e, {"--exact"}), usual_block(e.texts), "", 0);
    expect_run(arguments_of(e, {"-x"}), usual_block(e.texts), "", 0);
    // --json: the same texts, parsed back.
    const ArgumentRun json = run(arguments_of(e, {"-x", "--json"}));
    ASSERT_TRUE(json.exited);
    EXPECT_EQ(json.exit_status, 0);
    EXPECT_EQ(json.errors, "");
    const std::vector<std::string> objects = lines_of(json.output);
    ASSERT_EQ(objects.size(), 1u) << json.output;
    const std::optional<JsonObject> object = read_json_object(objects[0]);
    ASSERT_TRUE(object) << objects[0];
    EXPECT_EQ(*object, (JsonObject{{"input", e.number},
                                   {"octal", e.texts.octal},
                                   {"hexadecimal", e.texts.hexadecimal},
                                   {"binary", e.texts.binary}}))
        << e.number;
  }
  // As the issue writes them, the options and "--" as a user types them.
  expect_run({"--exact", "10.25"}, usual_block(examples[0].texts), "", 0);
  expect_run({"--exact", "--bits", "8", "--", "-5"}, usual_block(examples[2].texts), "", 0);
  expect_run({"--bits", "32", "-x", "-1.25"}, usual_block(examples[3].texts), "", 0);
  // Several numbers: one empty line between two blocks, as for the usual conversion.
  expect_run({"-x", "10.25", "0.1"},
             usual_block(examples[0].texts) + "\n" + usual_block(examples[1].texts), "", 0);
}

// A file's lines, and standard input, give what the same numbers as arguments give.
TEST(ExactMode, FileLinesAsArguments) {
  quarvel::testing::ScratchFile file;
  std::string lines;
  std::vector<std::string> numbers;
  for (const Example& e : examples) {
    if (!e.options.empty()) continue;
    lines += e.number + "\r\n\n";
    numbers.push_back(e.number);
  }
  // A line far beyond the 255 characters of a typed line: 2^4000 - 1, of 1,205 digits.
  numbers.push_back(decimal_of_power_of_two_less_one(4000));
  lines += numbers.back();  // without a line end
  file.write_all(lines);
  for (const std::string& form : {std::string("-x"), std::string("--json")}) {
    std::vector<std::string> arguments = {"-x", form};
    std::vector<std::string> from_file = arguments;
    from_file.insert(from_file.end(), {"--file", file.path()});
    arguments.insert(arguments.end(), numbers.begin(), numbers.end());
    const ArgumentRun want = run(arguments);
    ASSERT_EQ(want.exit_status, 0) << want.errors;
    const ArgumentRun got = run(from_file);
    EXPECT_EQ(got.exit_status, 0);
    EXPECT_EQ(got.output, want.output) << form;
    EXPECT_EQ(got.errors, "");
    Launch from_input{{"-x", form}};
    from_input.input = lines;
    const ArgumentRun piped = run_with_arguments(program, from_input);
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.output, want.output) << form << " from standard input";
  }
  const ArgumentRun refused = run({"-x", "-f", file.path(), "-f", "/nonexistent/quarvel"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.errors, "quarvel: /nonexistent/quarvel: No such file or directory\n");
}

// Whole parts longer than the 33 columns before the usual points move every point to the right,
// under the longest's; the ruler, whose marks stand in their own columns, is then left out.
TEST(ExactMode, LongWholePartsMoveThePointsRight) {
  // 2^10000 - 1 + 0.75: 10,000 binary ones, 1 and 3,333 octal sevens, 2,500 hexadecimal Fs.
  const std::string big = decimal_of_power_of_two_less_one(10000) + ".75";
  const Texts positive{"1" + std::string(3333, '7') + ".6", std::string(2500, 'F') + ".C",
                       std::string(10000, '1') + ".11"};
  const Texts negative{"-" + positive.octal, "-" + positive.hexadecimal, "-" + positive.binary};
  // At 10,001 bits its negative is 2^10001 - that = 2^10000 + 0.25.
  const Texts complement{"2" + std::string(3333, '0') + ".2", "1" + std::string(2500, '0') + ".4",
                         "1" + std::string(10000, '0') + ".01"};
  expect_run({"-x", big}, wide_block(positive, 10000), "", 0);
  expect_run({"-x", "--", "-" + big}, wide_block(negative, 10001), "", 0);
  expect_run({"-x", "--bits", "10001", "--", "-" + big}, wide_block(complement, 10001), "", 0);
  expect_run({"-x", "--bits", "10000", "--", "-" + big}, "", "quarvel: '-" + big + "': Overflow\n",
             1);
  // Two blocks of different widths, each laid out on its own.
  expect_run({"-x", big, "10.25"},
             wide_block(positive, 10000) + "\n" + usual_block(examples[0].texts), "", 0);

  // The ruler's bound: 33 characters before the point fit its columns, 34 do not.
  struct Case {
    std::string number;
    Texts texts;
    bool ruler;
  };
  const std::vector<Case> cases = {
      {"8589934591", {"77777777777", "1FFFFFFFF", std::string(33, '1')}, true},  // 2^33 - 1
      {"8589934592.5",                                                           // 2^33 + 0.5
       {"100000000000.4", "200000000.8", "1" + std::string(33, '0') + ".1"},
       false},
      {"-4294967295", {"-37777777777", "-FFFFFFFF", "-" + std::string(32, '1')}, true},
      {"-4294967296", {"-40000000000", "-100000000", "-1" + std::string(32, '0')}, false},
  };
  for (const Case& c : cases) {
    expect_run({"-x", "--", c.number}, c.ruler ? usual_block(c.texts) : wide_block(c.texts, 34), "",
               0);
  }
}

TEST(ExactMode, CutFractionsAndWholeNumbersInTheBlock) {
  const std::vector<std::pair<std::vector<std::string>, Texts>> cases = {
      // Four digits: 0.0(6314) needs five in octal and binary; 0.1(9) fits in two.
      {{"--digits", "4", "0.1"}, {"0.0631...", "0.1(9)", "0.0001..."}},
      {{"--digits=5", "0.1"}, {"0.0(6314)", "0.1(9)", "0.0(0011)"}},
      {{"--digits", "1", "--", "-0.1"}, {"-0.0...", "-0.1...", "-0.0..."}},
      // 0.2: periods from the first digit, of four, one and four digits.
      {{"--digits", "3", "0.2"}, {"0.146...", "0.(3)", "0.001..."}},
      // Whole numbers have no point; their last digit stands where the point would be.
      {{"0"}, {"0", "0", "0"}},
      {{"--", "-0"}, {"0", "0", "0"}},
      {{"&HFF"}, {"377", "FF", "11111111"}},
      {{"--bits", "2", "--", "-2"}, {"2", "2", "10"}},
      {{"&O-17"}, {"-17", "-F", "-1111"}},
  };
  for (const auto& [arguments, texts] : cases) {
    std::vector<std::string> all = {"-x"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    expect_run(all, usual_block(texts), "", 0);
  }
}

TEST(ExactMode, RefusedNumbersAndOptionErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
    int status;
  };
  const std::string redo = "Redo from start";
  const std::vector<Case> cases = {
      // Refused numbers: the message on standard error, status 1, the others still converted.
      {{"-x", "12abc"}, "quarvel: '12abc': " + redo + "\n", 1},
      {{"-x", "1.5!"}, "quarvel: '1.5!': Type mismatch, " + redo + "\n", 1},
      {{"-x", "7#"}, "quarvel: '7#': Type mismatch, " + redo + "\n", 1},
      {{"-x", "32768%"}, "quarvel: '32768%': Type mismatch, " + redo + "\n", 1},
      {{"-x", "1E1000001"}, "quarvel: '1E1000001': Overflow, " + redo + "\n", 1},
      {{"-x", "--bits", "8", "256"}, "quarvel: '256': Overflow\n", 1},
      {{"-x", "--bits", "8", "--", "-128.5"}, "quarvel: '-128.5': Overflow\n", 1},
      {{"-x", "\x1b]0;x\a"}, "quarvel: $'\\e]0;x\\a': " + redo + "\n", 1},
      // Option errors: a usage error, status 2, nothing converted.
      {{"--bits", "8", "5"}, "quarvel: option '--bits' requires '--exact'\n" + usage_hint, 2},
      {{"--digits=3", "-f", "-"},
       "quarvel: option '--digits' requires '--exact'\n" + usage_hint,
       2},
      {{"-x", "--bits", "1", "5"},
       "quarvel: invalid number of bits: '1' (from 2 to 1000000)\n" + usage_hint,
       2},
      {{"-x", "--digits", "1000001", "5"},
       "quarvel: invalid number of digits: '1000001' (from 1 to 1000000)\n" + usage_hint,
       2},
      {{"-x", "--digits", "ten", "5"},
       "quarvel: invalid number of digits: 'ten' (from 1 to 1000000)\n" + usage_hint,
       2},
      {{"-x", "--bits"}, "quarvel: option '--bits' requires an argument\n" + usage_hint, 2},
  };
  for (const Case& c : cases) expect_run(c.arguments, "", c.errors, c.status);

  // The bounds of a width are numbers like any other.
  expect_run(
      {"-x", "--bits", "8", "--", "-128", "256", "255.5"},
      usual_block({"200", "80", "10000000"}) + "\n" + usual_block({"377.4", "FF.8", "11111111.1"}),
      "quarvel: '256': Overflow\n", 1);
  // --json: the refused number's object holds its message.
  const ArgumentRun json = run({"-x", "--json", "--bits", "8", "256", "1.5!"});
  EXPECT_EQ(json.exit_status, 1);
  const std::vector<std::string> objects = lines_of(json.output);
  ASSERT_EQ(objects.size(), 2u) << json.output;
  EXPECT_EQ(read_json_object(objects[0]), (JsonObject{{"input", "256"}, {"error", "Overflow"}}));
  EXPECT_EQ(read_json_object(objects[1]),
            (JsonObject{{"input", "1.5!"}, {"error", "Type mismatch, " + redo}}));
  EXPECT_EQ(json.errors,
            "quarvel: '256': Overflow\nquarvel: '1.5!': Type mismatch, " + redo + "\n");
}

// A random number of some shape: decimal with a point and an exponent here and there, octal or
// hexadecimal, with a sign, and now and then a suffix or a fault.
std::string random_number(std::mt19937_64& random) {
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  std::string text = pick(3) == 0 ? "-" : "";
  if (pick(5) == 0) {
    text += pick(2) == 0 ? "&H" : "&O";
    const std::uint64_t base = text.ends_with("H") ? 16 : 8;
    for (std::uint64_t i = 1 + pick(30); i > 0; --i) text += "0123456789ABCDEF"[pick(base)];
  } else {
    const std::uint64_t digits = 1 + pick(60);
    const std::uint64_t point = pick(digits + 1);
    for (std::uint64_t i = 0; i < digits; ++i) {
      if (i == point && pick(2) == 0) text += '.';
      text += static_cast<char>('0' + pick(10));
    }
    if (pick(4) == 0) text += "E" + std::to_string(static_cast<int>(pick(80)) - 40);
  }
  const char* endings[] = {"", "", "", "", "", "", "%", "&", "!", "x", " "};
  return text + endings[pick(std::size(endings))];
}

// What the program must show for one number: the library's texts or the message of its refusal.
JsonObject expected_object(const std::string& number, const exact::Options& options) {
  const exact::Reading reading = exact::read_number(number);
  if (!reading.accepted) {
    const std::string redo = "Redo from start";
    return {{"input", number},
            {"error", reading.error == 0
                          ? redo
                          : std::string(console::error_message(reading.error)) + ", " + redo}};
  }
  try {
    const exact::Result r = exact::convert_number(reading.number, options);
    return {{"input", number},
            {"octal", r.octal},
            {"hexadecimal", r.hexadecimal},
            {"binary", r.binary}};
  } catch (const RunTimeError& e) {
    return {{"input", number}, {"error", std::string(console::error_message(e.number()))}};
  }
}

// The wiring, not the digits (the library's tests hold those to their own long division): each
// option reaches the library as given, and each number's text reaches it whole.
TEST(ExactMode, EachNumberWithItsOptionsAsTheLibraryConvertsIt) {
  std::mt19937_64 random(20270102);
  const std::vector<std::pair<std::vector<std::string>, exact::Options>> option_sets = {
      {{}, {}},
      {{"--digits", "7"}, {7, std::nullopt}},
      {{"--bits=64"}, {100, 64}},
      {{"--digits=1", "--bits", "2"}, {1, 2}},
      {{"--bits", "100", "--digits", "250"}, {250, 100}},
  };
  for (const auto& [given, options] : option_sets) {
    std::vector<std::string> arguments = {"--json", "-x"};
    arguments.insert(arguments.end(), given.begin(), given.end());
    arguments.push_back("--");
    std::vector<std::string> numbers;
    for (int i = 0; i < 150; ++i) numbers.push_back(random_number(random));
    arguments.insert(arguments.end(), numbers.begin(), numbers.end());
    const ArgumentRun r = run(arguments);
    ASSERT_TRUE(r.exited);
    const std::vector<std::string> objects = lines_of(r.output);
    ASSERT_EQ(objects.size(), numbers.size());
    bool all_converted = true;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const JsonObject expected = expected_object(numbers[i], options);
      all_converted = all_converted && expected[1].first != "error";
      EXPECT_EQ(read_json_object(objects[i]), expected) << ::testing::PrintToString(given);
    }
    EXPECT_EQ(r.exit_status, all_converted ? 0 : 1);
  }
}

#ifdef QUARVEL_GMP_CALLS_LIBRARY
// The environment of the program's runs for one scope: GMP's mpz_init watched by a preloaded
// library that notes each call in a file.
class GmpCallsWatched {
 public:
  GmpCallsWatched() = default;
  GmpCallsWatched(const GmpCallsWatched&) = delete;
  GmpCallsWatched& operator=(const GmpCallsWatched&) = delete;

  // The calls noted since the last look.
  std::size_t calls() {
    const std::size_t lines = lines_of(calls_.contents()).size();
    const std::size_t since = lines - seen_;
    seen_ = lines;
    return since;
  }

 private:
  // A sanitized program wants its runtime first among its libraries; the watcher is no harm.
  static std::string asan_options() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return std::string(given != nullptr ? given : "") + ":verify_asan_link_order=0";
  }

  quarvel::testing::ScratchFile calls_;
  quarvel::testing::Environment environment_{{{"LD_PRELOAD", QUARVEL_GMP_CALLS_LIBRARY},
                                              {"QUARVEL_GMP_CALLS", calls_.path()},
                                              {"ASAN_OPTIONS", asan_options()}}};
  std::size_t seen_ = 0;
};

TEST(ExactMode, NothingOfGmpRunsUnlessExactModeIsAsked) {
  GmpCallsWatched gmp;
  Launch batch{{}};
  batch.input = "10.25\n-1.25\n0.1\n0\n";
  const ArgumentRun dialogue = run_with_arguments(program, batch);
  ASSERT_TRUE(dialogue.exited);
  EXPECT_EQ(dialogue.exit_status, 0);
  EXPECT_NE(dialogue.output.find("1010.01"), std::string::npos) << dialogue.output;
  EXPECT_EQ(gmp.calls(), 0u) << "the dialogue";
  const std::vector<std::vector<std::string>> without = {
      {"10.25", "-1.25"}, {"--json", "0.1"}, {"--help"}, {"abc"}, {"--bits", "8", "5"}};
  for (const std::vector<std::string>& arguments : without) {
    const ArgumentRun r = run(arguments);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(gmp.calls(), 0u) << ::testing::PrintToString(arguments);
  }
  // The watcher sees the calls when there are some.
  expect_run({"-x", "10.25"}, usual_block(examples[0].texts), "", 0);
  EXPECT_GT(gmp.calls(), 0u) << "exact mode";
}
#endif

}  // namespace
}  // namespace quarvel::dialogue
