// The whole dialogue with standard input and output redirected: the bytes it writes for given
// bytes typed, compared byte for byte. Each case runs the dialogue in-process, over the console's
// plain stream kept in memory; the built program runs a few of them end to end, which shows that
// the process writes the same bytes and ends with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "in_process_console.hpp"
#include "program_runner.hpp"
#include "program_texts.hpp"

namespace quarvel::dialogue::detail {
namespace {

using testing::prompt;

const std::string program = QUARVEL_PROGRAM;

const std::string banner = testing::lines(testing::banner_rows);
const std::string ruler_line = testing::ruler + "\r\n";

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The worked example: 10, 255 and 0.
const std::string worked_example =
    banner + prompt + "10\r\n" + "\r\n" + blanks(31) + "12.00000000000 octal\r\n" + blanks(32) +
    "A.00000000000 hexidecimal\r\n" + blanks(29) +
    "1010.000000000000000000000000000000000 binary\r\n" + ruler_line + "\r\n\r\n" + prompt +
    "255\r\n" + "\r\n" + blanks(30) + "377.00000000000 octal\r\n" + blanks(31) +
    "FF.00000000000 hexidecimal\r\n" + blanks(25) +
    "11111111.000000000000000000000000000000000 binary\r\n" + ruler_line + "\r\n\r\n" + prompt +
    "0\r\n";

// The result block of a whole number: an empty line, the result lines and the ruler, two empty
// lines.
std::string whole_number_block(std::int32_t n) {
  return "\r\n" + testing::lines(testing::whole_number_rows(n)) + "\r\n\r\n";
}

std::string error_stop_pattern(const std::string& message) {
  return "\r\n" + message + " in module QUARVEL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

// In-process: the output, and how the run ended (the stop the console would make of it).
void expect_output(const std::string& input, const std::string& expected,
                   Ending::Kind ending = Ending::Kind::normal) {
  const testing::InProcessRun run = testing::run_in_process(input);
  EXPECT_EQ(run.output, expected) << "input: " << ::testing::PrintToString(input);
  EXPECT_EQ(run.ending.kind, ending) << "input: " << ::testing::PrintToString(input);
}

// The output up to the error stop is exact; the failing place is any four-colon-four hex place.
void expect_error_stop(const std::string& input, const std::string& before,
                       const std::string& message) {
  const testing::InProcessRun run = testing::run_in_process(input);
  ASSERT_EQ(run.ending.kind, Ending::Kind::error_stop);
  ASSERT_GE(run.output.size(), before.size());
  EXPECT_EQ(run.output.substr(0, before.size()), before)
      << "input: " << ::testing::PrintToString(input);
  const std::string rest = run.output.substr(before.size());
  EXPECT_TRUE(std::regex_match(rest, std::regex(error_stop_pattern(message))))
      << ::testing::PrintToString(rest);
}

TEST(Transcript, WorkedExampleWithEveryLineEnd) {
  expect_output("10\r\n255\r\n0\r\n", worked_example);
  expect_output("10\n255\n0\n", worked_example);
  expect_output("10\r255\r0\r", worked_example);
  expect_output("10\r\n255\n0\r", worked_example);
}

TEST(Transcript, EmptyLinesAndZeroEndTheProgram) {
  for (const char* input :
       {"0\r\n", "-0\n", "0.0\n", "0E5\n", "\n", "\r\n", "   \n", "\r", "+\n"}) {
    std::string line(input);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    expect_output(input, banner + prompt + line + "\r\n");
  }
  // A line feed right after a carriage return does nothing; one after another line feed is Enter.
  expect_output("10\n\n", banner + prompt + "10\r\n" + whole_number_block(10) + prompt + "\r\n");
  expect_output("10\r\n\n", banner + prompt + "10\r\n" + whole_number_block(10) + prompt + "\r\n");
  expect_output("10\n\r", banner + prompt + "10\r\n" + whole_number_block(10) + prompt + "\r\n");
}

TEST(Transcript, RefusedLines) {
  const std::string redo = "\r\nRedo from start\r\n";
  expect_output("12abc\r\n1,000\r\nabc\n1.2.3\n1-2\n\"5\"\n0\n",
                banner + prompt + "12abc\r\n" + redo + prompt + "1,000\r\n" + redo + prompt +
                    "abc\r\n" + redo + prompt + "1.2.3\r\n" + redo + prompt + "1-2\r\n" + redo +
                    prompt + "\"5\"\r\n" + redo + prompt + "0\r\n");
  expect_output("1e400\n1D+400\n1.5%\n40000%\n0\n",
                banner + prompt + "1e400\r\n\r\nOverflow" + redo + prompt +
                    "1D+400\r\n\r\nOverflow" + redo + prompt + "1.5%\r\n\r\nType mismatch" + redo +
                    prompt + "40000%\r\n\r\nType mismatch" + redo + prompt + "0\r\n");
  // After a refusal the next line starts empty and is read afresh.
  expect_output("12abc\n12\n0\n", banner + prompt + "12abc\r\n" + redo + prompt + "12\r\n" +
                                      whole_number_block(12) + prompt + "0\r\n");
}

TEST(Transcript, NumbersAccepted) {
  struct Case {
    const char* typed;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"1", 1},         {"2147483647", 2147483647},
      {"-1", -1},       {"-2147483648", INT32_MIN},
      {"65535", 65535}, {"-255", -255},
      {"&HFFFF", -1},   {"1 000", 1000},
      {"  +5  ", 5},    {"12%", 12},
      {"1e3", 1000},    {"1D3", 1000},
  };
  for (const Case& c : cases) {
    expect_output(
        std::string(c.typed) + "\n0\n",
        banner + prompt + c.typed + "\r\n" + whole_number_block(c.value) + prompt + "0\r\n");
  }
  // 10.25: the fraction digits of a quarter.
  expect_output("10.25\n0\n", banner + prompt + "10.25\r\n\r\n" + blanks(31) +
                                  "12.20000000000 octal\r\n" + blanks(32) +
                                  "A.40000000000 hexidecimal\r\n" + blanks(29) + "1010.01" +
                                  std::string(31, '0') + " binary\r\n" + ruler_line + "\r\n\r\n" +
                                  prompt + "0\r\n");
}

TEST(Transcript, ControlBytes) {
  struct Case {
    std::string typed;
    std::string echo;  // the finished line
  };
  const std::vector<Case> accepted = {
      {"12\x1b"
       "34\n",
       "34"},  // Esc erases the line
      {"abc\x15"
       "7\n",
       "7"},                   // Ctrl-U as well
      {"1\b\b\b23\n", "23"},   // Backspace, and nothing on an empty line
      {"\t5\n", "        5"},  // Tab writes blanks
      {"12\x0b"
       "9\n",
       "92"},  // Ctrl-K is Home, overwrite mode
      {"12\x1d\x1d\x12"
       "9\n",
       "912"},                 // Left twice, Ctrl-R inserts
      {"12\x1d\x05\n", "1"},   // Ctrl-E erases to the end
      {"5\x1c\x1c\n", "5  "},  // Right at the end appends blanks
      {"1\x14\x07"
       "2\x0c\x1e\x1f\n",
       "12"},          // Ctrl-T and the bells write nothing on the stream
      {"7\x0a", "7"},  // a lone line feed finishes the line
      {"12\x02\x7f\n",
       "\x7f"
       "2"},  // Ctrl-B: word back; 127 is a character here
  };
  for (const Case& c : accepted) {
    const testing::InProcessRun run = testing::run_in_process(c.typed + "\n0\n");
    const std::string head = banner + prompt + c.echo + "\r\n";
    EXPECT_EQ(run.output.substr(0, head.size()), head) << ::testing::PrintToString(c.typed);
  }
  const std::string redo = "\r\nRedo from start\r\n";
  // A NUL byte is character 254; Ctrl-A is kept as character 1; 127 is a character.
  expect_output(std::string("5\0"
                            "12\n0\n",
                            7),
                banner + prompt +
                    "5\xfe"
                    "12\r\n" +
                    redo + prompt + "0\r\n");
  expect_output(
      "\x01"
      "5\n0\n",
      banner + prompt +
          "\x01"
          "5\r\n" +
          redo + prompt + "0\r\n");
  expect_output(
      "1\x7f"
      "2\n0\n",
      banner + prompt +
          "1\x7f"
          "2\r\n" +
          redo + prompt + "0\r\n");
}

TEST(Transcript, BreakStopWritesBreakStraightAfterThePrompt) {
  const Ending::Kind break_stop = Ending::Kind::break_stop;
  expect_output("\x03", banner + prompt + "*Break*", break_stop);
  expect_output(
      "12\x03"
      "34\n",
      banner + prompt + "*Break*", break_stop);
  expect_output("1234\x0b\x03", banner + prompt + "*Break*", break_stop);
  expect_output("10\n\x03",
                banner + prompt + "10\r\n" + whole_number_block(10) + prompt + "*Break*",
                break_stop);
}

TEST(Transcript, EndOfInput) {
  expect_error_stop("", banner + prompt, "Input past end of file");
  expect_error_stop("12", banner + prompt, "Input past end of file");
  expect_error_stop("0", banner + prompt, "Input past end of file");
  expect_error_stop("10\r\n", banner + prompt + "10\r\n" + whole_number_block(10) + prompt,
                    "Input past end of file");
  expect_error_stop("12abc\n", banner + prompt + "12abc\r\n\r\nRedo from start\r\n" + prompt,
                    "Input past end of file");
}

TEST(Transcript, WholePartsBeyond32BitsStopWithOverflow) {
  for (const char* typed : {"3000000000", "2147483648", "-2147483649", "4294967296.5"}) {
    expect_error_stop(std::string(typed) + "\n0\n", banner + prompt + typed + "\r\n", "Overflow");
    // After a line read with it: the line's prompt and echo go out before the stop.
    expect_error_stop("10\n" + std::string(typed) + "\n0\n",
                      banner + prompt + "10\r\n" + whole_number_block(10) + prompt + typed + "\r\n",
                      "Overflow");
  }
}

TEST(Transcript, LongLines) {
  // The echo follows the fit rule: 58 columns are left after the prompt.
  const std::string fits = "1" + blanks(57);
  expect_output(fits + "\n0\n",
                banner + prompt + fits + "\r\n" + whole_number_block(1) + prompt + "0\r\n");
  const std::string too_long = "1" + blanks(58);
  expect_output(too_long + "\n0\n", banner + prompt + "\r\n" + too_long + "\r\n" +
                                        whole_number_block(1) + prompt + "0\r\n");
  // The same after a line read with it, whose block the prompt and the echo go out with.
  expect_output("2\n" + fits + "\n" + too_long + "\n0\n",
                banner + prompt + "2\r\n" + whole_number_block(2) + prompt + fits + "\r\n" +
                    whole_number_block(1) + prompt + "\r\n" + too_long + "\r\n" +
                    whole_number_block(1) + prompt + "0\r\n");
  // The line holds at most 255 characters: the rest is refused one by one.
  const std::string full = "1" + blanks(254);
  expect_output(full + "xyz\n0\n", banner + prompt + "\r\n" + full + "\r\n" +
                                       whole_number_block(1) + prompt + "0\r\n");
  expect_output("12" + blanks(253) + "34\n0\n", banner + prompt + "\r\n12" + blanks(253) + "\r\n" +
                                                    whole_number_block(12) + prompt + "0\r\n");
  // Tab blanks are refused one by one too: from 250, five fit and the sixth does not.
  expect_output("7" + blanks(249) + "\t8\n0\n", banner + prompt + "\r\n7" + blanks(254) + "\r\n" +
                                                    whole_number_block(7) + prompt + "0\r\n");
}

// The built program, end to end: it writes exactly what the dialogue writes in-process, ends by
// itself, and with status 0, whichever way the run ends.
TEST(TranscriptOfTheProgram, WorkedExampleWithEveryLineEnd) {
  for (const char* input : {"10\r\n255\r\n0\r\n", "10\n255\n0\n", "10\r255\r0\r"}) {
    const testing::ProgramRun run = testing::run_program(program, input);
    ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timed_out ? " (timed out)" : "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, worked_example) << "input: " << ::testing::PrintToString(input);
  }
}

TEST(TranscriptOfTheProgram, WritesWhatTheDialogueWritesInProcess) {
  const std::vector<std::string> inputs = {
      "12abc\r\n1,000\r\n1e400\n1.5%\n10.25\n-1\n0\n",  // refusals, then the normal end
      "\n",
      "12\x03",  // the break stop
      "10\n\x03",
      "",  // input past end of file
      "10\r\n",
      "3000000000\n0\n",                                         // overflow in the conversion
      "1" + blanks(58) + "\n" + "1" + blanks(254) + "xyz\n0\n",  // the fit rule, the 255 limit
      std::string("5\0"
                  "12\n\x01"
                  "5\n\t5\n0\n",
                  13),  // control bytes
  };
  for (const std::string& input : inputs) {
    const testing::ProgramRun run = testing::run_program(program, input);
    ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timed_out ? " (timed out)" : "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, testing::run_in_process(input).output)
        << "input: " << ::testing::PrintToString(input);
  }
}

// The console reads a file 64 KiB at a time: lines taken whole up to the end of a read, the one
// across it through the editor, the next ones whole again, as the in-process run byte by byte.
TEST(TranscriptOfTheProgram, LinesAcrossTheConsolesReads) {
  std::string input;
  while (input.size() < 3 * 65536) input += "1234567.89012345678\r\n";  // 21 bytes, odd to 64 KiB
  input += "0\r\n";
  const testing::ProgramRun run = testing::run_program(program, input);
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timed_out ? " (timed out)" : "");
  EXPECT_EQ(run.exit_status, 0);
  const testing::InProcessRun byte_by_byte =
      testing::run_in_process(input, testing::Reads{65536, false});
  EXPECT_EQ(byte_by_byte.ending.kind, Ending::Kind::normal);
  EXPECT_TRUE(run.output == byte_by_byte.output) << "the outputs differ";
}

}  // namespace
}  // namespace quarvel::dialogue::detail
