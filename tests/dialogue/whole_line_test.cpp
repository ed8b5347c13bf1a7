// A redirected line taken whole: what whole_line makes of the bytes at hand, and the dialogue with
// lines taken whole against the line editor fed byte by byte, on fixed streams and random ones.
#include "dialogue/detail/whole_line.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/sweep_size.hpp"
#include "whole_line_differential.hpp"

namespace quarvel::dialogue::detail {
namespace {

TEST(WholeLine, TakesPlainCharactersUpToTheLineEnd) {
  struct Case {
    std::string bytes;
    std::uint8_t previous;
    bool taken;
    std::string line;  // when taken
    std::size_t length;
  };
  const std::string c255(255, 'c'), c300(300, 'c');
  const std::vector<Case> cases = {
      {"10\r255\r", 0, true, "10", 3},
      {"10\n", 0, true, "10", 3},
      {"10\r\n", 0, true, "10", 3},          // the line feed is the next line's
      {"\n10\r", '\r', true, "10", 4},       // a line feed after a carriage return does nothing
      {"\n10\r", '\n', true, "", 1},         // after a line feed it is Enter
      {"\n10\r", 0, true, "", 1},            // and at the start of the input
      {"\r", '\r', true, "", 1},             // an empty line
      {"\n\n", '\r', true, "", 2},           // the first does nothing, the second ends the line
      {" 1 000 \r", 0, true, " 1 000 ", 8},  // blanks are characters
      {"\x7f\x80\xff\r", 0, true, "\x7f\x80\xff", 4},  // so are 127 and every byte from 128
      {c255 + "\r", 0, true, c255, 256},
      {c300 + "\n", 0, true, c255, 301},  // cut at 255: the rest is refused
      {"12", 0, false, "", 0},            // no line end among the bytes at hand
      {"", 0, false, "", 0},
      {"\n", '\r', false, "", 0},   // the line feed alone: the line goes on
      {"1\t2\r", 0, false, "", 0},  // Tab, Esc, Backspace, NUL, Ctrl-C and the other
      {"1\x1b"
       "2\r",
       0, false, "", 0},  // control bytes go to the editor
      {"1\b\r", 0, false, "", 0},
      {std::string("1\0"
                   "2\r",
                   4),
       0, false, "", 0},
      {"\x03", 0, false, "", 0},
      {"\x01\r", 0, false, "", 0},
  };
  for (const Case& c : cases) {
    const std::optional<WholeLine> got = whole_line(c.bytes, c.previous);
    ASSERT_EQ(got.has_value(), c.taken) << ::testing::PrintToString(c.bytes);
    if (!got) continue;
    EXPECT_EQ(got->line, c.line) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(got->length, c.length) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(got->last, static_cast<std::uint8_t>(c.bytes[c.length - 1]));
    // The line is a part of the bytes, so nothing is copied.
    EXPECT_TRUE(got->line.empty() ||
                (got->line.data() >= c.bytes.data() &&
                 got->line.data() + got->line.size() <= c.bytes.data() + c.bytes.size()));
  }
}

// What the bytes hold when they hold no whole line: plain characters that the next read goes on
// with, or a byte the editor must take.
TEST(WholeLine, TellsAnUnfinishedLineFromOneForTheEditor) {
  using Kind = LineScan::Kind;
  struct Case {
    std::string bytes;
    std::uint8_t previous;
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"", 0, Kind::unfinished},
      {"12", 0, Kind::unfinished},
      {std::string(300, '7'), 0, Kind::unfinished},
      {"\n", '\r', Kind::unfinished},  // the line feed alone: the line has not begun
      {"\n12", '\r', Kind::unfinished},
      {"12\r", 0, Kind::whole},
      {"\n", 0, Kind::whole},
      {"1\t2\r", 0, Kind::for_the_editor},
      {"12\x1b", 0, Kind::for_the_editor},
      {std::string("1\0", 2), 0, Kind::for_the_editor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan_line(c.bytes, c.previous).kind, c.kind) << ::testing::PrintToString(c.bytes);
  }
}

// The line end found eight bytes at a time: at every place in a line of 0 to 40 characters of
// every kind around it (31 and 32, 127, 128 and 255 on both sides), after a first control byte
// of each kind, with the line feed right after a carriage return before it or not.
TEST(WholeLine, TheFirstControlByteAtEveryPlace) {
  const std::string plain = " \x7f\x80\xff!~ab";
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line.push_back(plain[(i * 5 + length) % plain.size()]);
    for (const char end : {'\r', '\n', '\x1f', '\0'}) {
      for (const std::string after : {"",
                                      "\x1f"
                                      "123456789",
                                      "\r", "\xff\xff\xff\xff\xff\xff\xff\xff"}) {
        const std::string bytes = line + std::string(1, end) + after;
        const std::optional<WholeLine> got = whole_line(bytes, 0);
        const bool ends_line = end == '\r' || end == '\n';
        ASSERT_EQ(got.has_value(), ends_line) << ::testing::PrintToString(bytes);
        if (!got) continue;
        EXPECT_EQ(got->line, line) << ::testing::PrintToString(bytes);
        EXPECT_EQ(got->length, length + 1);
      }
    }
    EXPECT_FALSE(whole_line(line, 0).has_value()) << "no line end: " << length;
  }
}

TEST(WholeLine, TheDialogueWritesWhatItWritesByteByByte) {
  const std::string c256(256, '1');
  const std::vector<std::string> streams = {
      "10\r\n255\r\n0\r\n",
      "10\n255\n0\n",
      "10\r255\r0\r",
      "10\n\r255\n\r0\n\r",
      "10\n\n0\n",                                   // an empty line after a line feed ends the run
      "12abc\r\n1,000\r\n1e400\n1.5%\n40000%\n0\n",  // refusals and their messages
      "3000000000\n0\n",                             // an error stop in the conversion
      "",
      "12",
      "10\r\n",
      "10\r\n12",  // input past end of file
      "\x03",
      "12\x03"
      "34\n",
      "10\n\x03",  // the break stop
      "1\x1b"
      "2\n\t5\n7\x7f\n0\n",  // control bytes within lines
      std::string("5\0"
                  "12\n\0\n0\n",
                  9),                                                       // NUL
      "1" + std::string(57, ' ') + "\n1" + std::string(58, ' ') + "\n0\n",  // the echo's fit rule
      c256 + "xyz\n" + c256 + "\n0\n",                                      // lines past 255
      std::string(300, ' ') + "1\n0\n",
      "\xff\xfe\x80\n0\n",
  };
  const std::vector<std::size_t> read_sizes = {1, 2, 3, 5, 255, 256, 64 * 1024};
  std::size_t taken_whole = 0, taken_in_all = 0;
  for (const std::string& stream : streams) {
    for (const std::size_t read_size : read_sizes) {
      EXPECT_TRUE(testing::same_as_byte_by_byte(stream, read_size, &taken_whole));
      taken_in_all += taken_whole;
    }
  }
  // Lines were taken whole, and not only from whole reads.
  EXPECT_GT(taken_in_all, 2 * streams.size());
}

// A line that goes on beyond the bytes of one read is finished from the next: no byte of a stream
// of plain lines goes through the editor, whatever the size of the reads, a line past 255 and one
// longer than the reads among them.
TEST(WholeLine, ALineAcrossReadsIsFinishedFromTheNext) {
  const std::string stream = "10.25\r\n255\r\n-1.5\n5" + std::string(300, ' ') + "\r\n1\n0\r\n";
  const testing::InProcessRun whole_reads = testing::run_in_process(stream, testing::Reads{});
  for (const std::size_t read_size : {1u, 2u, 3u, 7u, 13u, 64u, 301u}) {
    const testing::InProcessRun run = testing::run_in_process(stream, testing::Reads{read_size});
    EXPECT_EQ(run.bytes_to_the_editor, 0u) << "reads of " << read_size;
    EXPECT_EQ(run.output, whole_reads.output) << "reads of " << read_size;
    EXPECT_EQ(run.unread, whole_reads.unread) << "reads of " << read_size;
  }
}

TEST(WholeLine, RandomStreamsWriteWhatTheyWriteByteByByte) {
  testing::expect_random_streams_as_byte_by_byte(20240611u, quarvel::testing::sweep_cases(2000));
}

}  // namespace
}  // namespace quarvel::dialogue::detail
