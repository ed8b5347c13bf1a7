// The built program given arguments: options and numbers, what goes to which stream, the exit
// status, failed writes, and that none of it touches the terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "argument_runner.hpp"
#include "program_texts.hpp"

namespace quarvel::dialogue {
namespace {

using testing::ArgumentRun;
using testing::Launch;
using testing::OutputTo;
using testing::run_on_terminal;
using testing::run_with_arguments;

const std::string program = QUARVEL_PROGRAM;
// The GNU form: the name and version on the first line, then the copyright, the licence and the
// no-warranty sentence.
const std::string version_text =
    "quarvel " QUARVEL_VERSION
    "\n"
    "Copyright 2026 the quarvel authors\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
const std::string ruler = testing::ruler + "\n";
const std::string usage_hint = "Try 'quarvel --help' for more information.\n";

std::string aligned(const std::string& text, const char* label) {
  return std::string(33 - text.find('.'), ' ') + text + label + "\n";
}

// The binary text of an octal result text: three binary digits for each octal digit, then at
// most two leading zeros dropped.
std::string binary_of(const std::string& octal) {
  static const char* const triplets[] = {"000", "001", "010", "011", "100", "101", "110", "111"};
  std::string binary;
  for (const char c : octal) binary += c == '.' ? std::string(".") : triplets[c - '0'];
  for (int i = 0; i < 2 && binary.front() == '0'; ++i) binary.erase(0, 1);
  return binary;
}

// A result block with LF line ends, from its octal and hexadecimal result texts.
std::string block(const std::string& octal, const std::string& hexadecimal) {
  return aligned(octal, " octal") + aligned(hexadecimal, " hexidecimal") +
         aligned(binary_of(octal), " binary") + ruler;
}

std::string whole_block(std::int32_t n) {
  return testing::lines(testing::whole_number_rows(n), "\n");
}

ArgumentRun run(std::vector<std::string> arguments, OutputTo output = OutputTo::file,
                bool sigpipe_ignored = false) {
  return run_with_arguments(program, Launch{std::move(arguments), output, sigpipe_ignored});
}

void expect_run(const std::vector<std::string>& arguments, const std::string& output,
                const std::string& errors, int status) {
  const ArgumentRun r = run(arguments);
  const std::string shown = ::testing::PrintToString(arguments);
  ASSERT_TRUE(r.exited) << shown << ": signal " << r.signal << (r.timed_out ? " (timed out)" : "");
  EXPECT_EQ(r.exit_status, status) << shown;
  EXPECT_EQ(r.output, output) << shown;
  EXPECT_EQ(r.errors, errors) << shown;
}

TEST(Arguments, TheBlockOfTheScreenWithLineFeeds) {
  // The same lines the screen shows for 10.25 and -1.25, with nothing around them.
  expect_run({"10.25"},
             std::string(31, ' ') + "12.20000000000 octal\n" + std::string(32, ' ') +
                 "A.40000000000 hexidecimal\n" + std::string(29, ' ') + "1010.01" +
                 std::string(31, '0') + " binary\n" + ruler,
             "", 0);
  expect_run({"-1.25"},
             std::string(22, ' ') + "37777777776.60000000000 octal\n" + std::string(25, ' ') +
                 "FFFFFFFE.C0000000000 hexidecimal\n" + " " + std::string(31, '1') + "0.11" +
                 std::string(31, '0') + " binary\n" + ruler,
             "", 0);
}

TEST(Arguments, NumbersReadAsATypedLine) {
  struct Case {
    const char* argument;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"10", 10},
      {"255", 255},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-1", -1},
      {" 12 ", 12},
      {"1 000", 1000},
      {"+5", 5},
      {"1e3", 1000},
      {"1D3", 1000},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&O17", 15},
      {"&17", 15},
      {"&H-10", -16},
      {"&HFFFF", -1},
      {"&HFFFF&", 65535},
      {"12%", 12},
      {"12&", 12},
      {"7#", 7},
      // Without digits, or zero: the block of zero (the dialogue would end instead).
      {"0", 0},
      {"-0", 0},
      {"", 0},
      {"-", 0},
      {"  ", 0},
  };
  for (const Case& c : cases) expect_run({c.argument}, whole_block(c.value), "", 0);
}

TEST(Arguments, FractionDigits) {
  struct Case {
    const char* argument;
    const char* octal;
    const char* hexadecimal;
  };
  const std::vector<Case> cases = {
      {"0.1", "0.06314631463", "0.19999999999"},
      {".5", "0.40000000000", "0.80000000000"},
      {"-.5", "37777777777.40000000000", "FFFFFFFF.80000000000"},  // two's complement
      {"255.75", "377.60000000000", "FF.C0000000000"},
      {"2147483647.5", "17777777777.40000000000", "7FFFFFFF.80000000000"},
  };
  for (const Case& c : cases) expect_run({c.argument}, block(c.octal, c.hexadecimal), "", 0);
}

TEST(Arguments, RefusedAndFailingArguments) {
  struct Case {
    std::string argument;
    std::string message;
  };
  const std::string redo = "Redo from start";
  const std::vector<Case> cases = {
      {"12abc", redo},
      {"1,000", redo},
      {"abc", redo},
      {"1.2.3", redo},
      {"1-2", redo},
      {"&H 1F", redo},
      {"\"5\"", redo},
      // The message number entry shows before its refusal comes first.
      {"1e400", "Overflow, " + redo},
      {"1D+400", "Overflow, " + redo},
      {"1.5%", "Type mismatch, " + redo},
      {"32768%", "Type mismatch, " + redo},
      {"&HFFFFFFFF&", "Type mismatch, " + redo},
      // Accepted, but the conversion stops with a run-time error.
      {"3000000000", "Overflow"},
      {"2147483648", "Overflow"},
      {"-2147483649", "Overflow"},
      {"1e16", "Overflow"},
      // A typed line holds at most 255 characters.
      {"7" + std::string(255, ' '), redo},
  };
  for (const Case& c : cases) {
    expect_run({c.argument}, "", "quarvel: '" + c.argument + "': " + c.message + "\n", 1);
  }
  expect_run({std::string(254, ' ') + "7"}, whole_block(7), "", 0);
}

TEST(Arguments, ABatchGoesOnPastItsFailures) {
  expect_run({"10", "255"}, whole_block(10) + "\n" + whole_block(255), "", 0);
  expect_run({"10", "abc", "3000000000", "255"}, whole_block(10) + "\n" + whole_block(255),
             "quarvel: 'abc': Redo from start\nquarvel: '3000000000': Overflow\n", 1);
  expect_run({"abc", "10"}, whole_block(10), "quarvel: 'abc': Redo from start\n", 1);
  expect_run({"abc", "def"}, "",
             "quarvel: 'abc': Redo from start\nquarvel: 'def': Redo from start\n", 1);
  // On one file the two streams keep their order.
  const ArgumentRun shared =
      run_with_arguments(program, Launch{{"10", "abc", "255"}, OutputTo::file, false, true});
  EXPECT_EQ(shared.output,
            whole_block(10) + "quarvel: 'abc': Redo from start\n" + "\n" + whole_block(255));
}

// Arguments often come from data (xargs): what is echoed of them in a message is quoted so that
// no byte of theirs reaches the terminal as a control, and can be pasted back into a shell.
TEST(Arguments, TextFromOutsideCannotActOnTheTerminal) {
  expect_run({"\x1b]0;title\a"}, "", "quarvel: $'\\e]0;title\\a': Redo from start\n", 1);
  expect_run({"10", "1\a\n2"}, whole_block(10), "quarvel: $'1\\a\\n2': Redo from start\n", 1);
  expect_run({"it's"}, "", "quarvel: $'it\\'s': Redo from start\n", 1);
  expect_run({"--\x1b[2J"}, "", "quarvel: unrecognized option $'--\\e[2J'\n" + usage_hint, 2);
  expect_run({"--\x9b"
              "2J"},
             "", "quarvel: unrecognized option $'--\\x9B2J'\n" + usage_hint, 2);
}

TEST(Arguments, Options) {
  const ArgumentRun help = run({"--help"});
  ASSERT_TRUE(help.exited);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.errors, "");
  EXPECT_TRUE(help.output.starts_with("Usage: quarvel [OPTION]... [NUMBER]...\n")) << help.output;
  for (const char* named :
       {"-h, --help", "-V, --version", "-f, --file=FILE", "--json", "-x, --exact", "--digits=N",
        "--bits=N", "--", "Exit status", "NO_COLOR", "man quarvel"}) {
    EXPECT_NE(help.output.find(named), std::string::npos) << named;
  }
  std::size_t line_start = 0;
  for (std::size_t end; (end = help.output.find('\n', line_start)) != std::string::npos;
       line_start = end + 1) {
    EXPECT_LE(end - line_start, 80u) << help.output.substr(line_start, end - line_start);
  }
  EXPECT_EQ(line_start, help.output.size()) << "the help ends with a line end";

  EXPECT_TRUE(std::regex_search(version_text, std::regex("^quarvel [0-9]+\\.[0-9]+\\.[0-9]+\n")));
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    int status;
  };
  const std::vector<Case> cases = {
      {{"-h"}, help.output, "", 0},
      {{"10", "--help"}, help.output, "", 0},
      {{"--help", "--bogus"}, help.output, "", 0},
      {{"--version"}, version_text, "", 0},
      {{"-V"}, version_text, "", 0},
      {{"--version", "abc"}, version_text, "", 0},
      {{"--bogus"}, "", "quarvel: unrecognized option '--bogus'\n" + usage_hint, 2},
      {{"-q"}, "", "quarvel: invalid option -- 'q'\n" + usage_hint, 2},
      {{"-e5"}, "", "quarvel: invalid option -- 'e'\n" + usage_hint, 2},
      {{"10", "--bogus", "--help"}, "", "quarvel: unrecognized option '--bogus'\n" + usage_hint, 2},
      // A prefix that only one option has, grouped short options, as GNU programs read them.
      {{"--he"}, help.output, "", 0},
      {{"--vers"}, version_text, "", 0},
      {{"-hV"}, help.output, "", 0},
      {{"-Vh"}, version_text, "", 0},
      {{"10", "--v"}, version_text, "", 0},
      {{"--version=2"},
       "",
       "quarvel: option '--version' doesn't allow an argument\n" + usage_hint,
       2},
      {{"--file"}, "", "quarvel: option '--file' requires an argument\n" + usage_hint, 2},
      {{"-f"}, "", "quarvel: option requires an argument -- 'f'\n" + usage_hint, 2},
      {{"-Vq"}, version_text, "", 0},
      {{"-qV"}, "", "quarvel: invalid option -- 'q'\n" + usage_hint, 2},
      // "--" ends the options; a hyphen before a digit or a point is a number anyway.
      {{"-1.25"}, block("37777777776.60000000000", "FFFFFFFE.C0000000000"), "", 0},
      {{"--", "-1.25"}, block("37777777776.60000000000", "FFFFFFFE.C0000000000"), "", 0},
      {{"--", "--help"}, "", "quarvel: '--help': Redo from start\n", 1},
      {{"--", "-e5"}, whole_block(0), "", 0},
      {{"-1", "--", "-V"}, whole_block(-1), "quarvel: '-V': Redo from start\n", 1},
  };
  for (const Case& c : cases) expect_run(c.arguments, c.output, c.errors, c.status);
}

TEST(Arguments, TheReaderGoneEndsQuietlyAsSigpipeUnlessItIsIgnored) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"10", "255"}}) {
    const std::string shown = ::testing::PrintToString(arguments);
    // With SIGPIPE at its default the signal ends the program, quietly (status 141 to a shell);
    // a parent that ignores SIGPIPE asks to see a broken pipe as a failed write.
    const ArgumentRun by_default = run(arguments, OutputTo::closed_pipe);
    EXPECT_FALSE(by_default.exited) << shown;
    EXPECT_EQ(by_default.signal, SIGPIPE) << shown;
    EXPECT_EQ(by_default.errors, "") << shown;
    const ArgumentRun ignored = run(arguments, OutputTo::closed_pipe, true);
    EXPECT_TRUE(ignored.exited) << shown << ", SIGPIPE ignored: signal " << ignored.signal;
    EXPECT_EQ(ignored.exit_status, 1) << shown << ", SIGPIPE ignored";
    EXPECT_EQ(ignored.errors, "quarvel: write error: Broken pipe\n")
        << shown << ", SIGPIPE ignored";
  }
}

TEST(Arguments, AFailedWriteIsReported) {
  const std::string write_error = "quarvel: write error: No space left on device\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
    int status;
  };
  const std::vector<Case> cases = {
      {{"--help"}, write_error, 1},
      {{"--version"}, write_error, 1},
      {{"10", "255"}, write_error, 1},
      // The refusal is on standard error before the block would go out.
      {{"abc", "10"}, "quarvel: 'abc': Redo from start\n" + write_error, 1},
      // Nothing written to standard output, so nothing failed there.
      {{"abc"}, "quarvel: 'abc': Redo from start\n", 1},
      {{"--bogus"}, "quarvel: unrecognized option '--bogus'\n" + usage_hint, 2},
  };
  for (const Case& c : cases) {
    const ArgumentRun r = run(c.arguments, OutputTo::full_device);
    const std::string shown = ::testing::PrintToString(c.arguments);
    ASSERT_TRUE(r.exited) << shown;
    EXPECT_EQ(r.exit_status, c.status) << shown;
    EXPECT_EQ(r.errors, c.errors) << shown;
  }
}

TEST(Arguments, TheTerminalIsLeftAlone) {
  // Plain text only: no clearing, no colours, no cursor, no raw mode; the terminal's own line
  // discipline turns each LF into CR LF.
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"--version"}, std::regex_replace(version_text, std::regex("\n"), "\r\n")},
      {{"--bogus"},
       "quarvel: unrecognized option '--bogus'\r\nTry 'quarvel --help' for more "
       "information.\r\n"},
      {{"abc"}, "quarvel: 'abc': Redo from start\r\n"},
      {{"10"}, testing::lines(testing::whole_number_rows(10))},
  };
  for (const Case& c : cases) {
    const ArgumentRun r = run_on_terminal(program, c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    ASSERT_TRUE(r.exited) << shown << (r.timed_out ? " waited for keys" : "");
    EXPECT_EQ(r.output, c.shown) << shown;
    EXPECT_TRUE(r.terminal_modes_kept) << shown;
  }
  const ArgumentRun help = run_on_terminal(program, {"--help"});
  ASSERT_TRUE(help.exited);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.output.find('\x1b'), std::string::npos);
  EXPECT_TRUE(help.output.starts_with("Usage: quarvel")) << help.output;
}

}  // namespace
}  // namespace quarvel::dialogue
