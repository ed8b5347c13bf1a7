// The console with its output redirected: the plain stream's exact bytes, and the stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console {
namespace {

// Output goes to a real temporary file, so the exact bytes can be read back, even those written by
// a death test's child process. Input is /dev/null, which is at its end from the first read.
class PlainStream : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp overwrites the X's in place, so this must be a writable array; path_ keeps the
    // resulting name for written and the unlink.
    char name[] = "/tmp/console-stream-XXXXXX";
    output_fd_ = ::mkstemp(name);
    ASSERT_GE(output_fd_, 0);
    path_ = name;
    input_fd_ = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(input_fd_, 0);
  }
  void TearDown() override {
    ::close(output_fd_);
    ::close(input_fd_);
    ::unlink(path_.c_str());
  }

  Devices devices() const { return {input_fd_, output_fd_}; }

  std::string written() const {
    std::string out;
    // A separate open has its own offset, so reading starts at the first byte and does not move
    // the place where the console writes. Output the console still buffers is not seen here, hence
    // the flush before each direct call.
    const int fd = ::open(path_.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
  }

  int output_fd_ = -1;
  int input_fd_ = -1;
  std::string path_;
};

TEST_F(PlainStream, DecidesTheDevicesForFilesAndPipes) {
  Console c(devices());
  EXPECT_TRUE(c.output_is_stream());
  EXPECT_FALSE(c.keyboard_is_terminal());
  EXPECT_FALSE(c.interactive());
  // With no terminal on the input, the erase character is 127, the ASCII DEL.
  EXPECT_EQ(c.erase_character(), 127);
}

TEST_F(PlainStream, ByteExactForSequencesOfOperations) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer. Each case runs on a new
    // Console, so its column count starts afresh.
    void (*run)(Console&);
    std::string expected;
  };
  const std::string a75(75, 'a');
  const std::string a70(70, 'a');
  const Case cases[] = {
      {"prompt and entry",
       [](Console& c) {
         c.clear();
         c.set_colours(15, 0);
         c.write_text("Enter decimal number: ");
         c.end_entry_line("10.25");
         c.set_colours(14, 0, 3);
         c.write_line("");
         c.write_line("    12.2");
       },
       "Enter decimal number: 10.25\r\n\r\n    12.2\r\n"},
      {"fit rule from column 76",
       [](Console& c) {
         // 75 columns used plus 10 is 85, more than 80, so the second text moves whole to a new
         // line instead of being split.
         c.write_text(std::string(75, 'a'));
         c.write_text("0123456789");
       },
       a75 + "\r\n0123456789"},
      {"fit rule from column 71, then past the edge",
       [](Console& c) {
         // 70 plus 10 is exactly 80, which still fits. The empty text adds nothing, and the line
         // break comes only when "x" would be the 81st character.
         c.write_text(std::string(70, 'a'));
         c.write_text("0123456789");
         c.write_text("");
         c.write_text("x");
       },
       a70 + "0123456789\r\nx"},
      {"no wrapping on the stream",
       [](Console& c) {
         // A text longer than a row goes out unbroken when it starts a line, and the empty
         // write_line after it adds just one CR LF.
         c.write_text(std::string(100, 'b'));
         c.write_text("");
         c.write_line("");
         c.write_text(std::string(81, 'c'));
       },
       std::string(100, 'b') + "\r\n" + std::string(81, 'c')},
      {"screen-only operations write nothing",
       [](Console& c) {
         // The 'z' is absent from the expected bytes: characters echoed while typing stay off the
         // stream, and the entry reaches it through end_entry_line.
         c.write_text("ab");
         c.write_character('z');
         c.cursor_left();
         c.bell();
         c.toggle_function_key_line();
         c.show_entry_cursor(true);
         c.hide_cursor();
         c.write_text("cd");
       },
       "abcd"},
      {"bytes go out as they are",
       [](Console& c) { c.write_line(std::string("\x01\x1b[0m\x80\xff\t", 8)); },
       std::string("\x01\x1b[0m\x80\xff\t\r\n", 10)},
      {"entry line uses the fit rule",
       [](Console& c) {
         // 75 plus the 6 characters of the entry is 81, so the break comes before the entry as
         // well as after it.
         c.write_text(std::string(75, 'a'));
         c.end_entry_line("123456");
       },
       a75 + "\r\n123456\r\n"},
  };
  for (const auto& test_case : cases) {
    // Truncating does not move the offset. Without the seek, the next case would write at the old
    // position and leave a gap of zero bytes in front.
    ASSERT_EQ(::ftruncate(output_fd_, 0), 0);
    ASSERT_EQ(::lseek(output_fd_, 0, SEEK_SET), 0);
    {
      Console c(devices());
      test_case.run(c);
      c.flush();
    }
    EXPECT_EQ(written(), test_case.expected) << test_case.name;
  }
}

TEST_F(PlainStream, LargeOutputArrivesWhole) {
  std::string expected;
  {
    Console c(devices());
    // The lines add up to 228,890 bytes, and their differing numbers make a lost, repeated or
    // reordered piece show in the comparison.
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "line " + std::to_string(i);
      c.write_line(line);
      expected += line + "\r\n";
    }
    c.flush();
  }
  EXPECT_EQ(written(), expected);
}

TEST_F(PlainStream, ErrorStopWritesMessageModuleAndPlace) {
  struct Case {
    int number;
    FailingPlace place;
    std::string expected;
  };
  // Both halves of the address are padded to four upper-case hexadecimal digits, so 0x0007 prints
  // as 0007. Number 1 has no message of its own and takes the fallback text.
  const Case cases[] = {
      {6, {0x1A2B, 0x00FF}, "\r\nOverflow in module QUARVEL  at address 1A2B:00FF\r\n"},
      {62,
       {0x0000, 0x0007},
       "\r\nInput past end of file in module QUARVEL  at address 0000:0007\r\n"},
      {1, {0xFFFF, 0xABCD}, "\r\nUnprintable error in module QUARVEL  at address FFFF:ABCD\r\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::ftruncate(output_fd_, 0), 0);
    ASSERT_EQ(::lseek(output_fd_, 0, SEEK_SET), 0);
    // error_stop ends the process, so it runs in a child, and the parent then reads the file by
    // its path. The expected status is 0 even though the run stopped on an error.
    EXPECT_EXIT(
        {
          Console console(devices());
          console.write_text("Enter decimal number: ");
          console.end_entry_line("3000000000");
          console.error_stop(RunTimeError(c.number, c.place));
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(written(), "Enter decimal number: 3000000000\r\n" + c.expected) << c.number;
  }
}

TEST_F(PlainStream, BreakStopEndsStraightAfterThePrompt) {
  EXPECT_EXIT(
      {
        Console console(devices());
        console.write_text("Enter decimal number: ");
        console.write_character('1');
        console.break_stop();
      },
      ::testing::ExitedWithCode(0), "");
  // The typed '1' is not on the stream, and *Break* follows the prompt with no line break before
  // or after it.
  EXPECT_EQ(written(), "Enter decimal number: *Break*");
}

TEST_F(PlainStream, NormalEndWritesNothingMoreAndFlushes) {
  EXPECT_EXIT(
      {
        Console console(devices());
        console.write_text("Enter decimal number: ");
        console.end_entry_line("0");
        console.end_normally();
      },
      ::testing::ExitedWithCode(0), "");
  // No flush is called in the child, so these bytes are in the file only because end_normally
  // writes out what was buffered.
  EXPECT_EQ(written(), "Enter decimal number: 0\r\n");
}

// A failed write is not a success: a reader that went away ends the run as SIGPIPE would, any
// other failure is reported on standard error with status 1.
TEST(PlainStreamFailure, AClosedPipeEndsAsSigpipeWould) {
  // The read end is closed first, because with a reader still open the write would succeed. The
  // abort would end the child by a different signal and fail the check, and "^$" requires standard
  // error to stay empty.
  EXPECT_EXIT(
      {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        ::close(fds[0]);
        Console console({::open("/dev/null", O_RDONLY), fds[1]});
        console.write_line("nobody reads this");
        console.flush();
        std::abort();  // not reached: the failed write ends the program
      },
      ::testing::KilledBySignal(SIGPIPE), "^$");
}

TEST(PlainStreamFailure, OtherFailuresAreReportedWithStatusOne) {
  struct Case {
    const char* output;
    int access;
    const char* message;
  };
  // Writes to /dev/full fail for lack of space, and a descriptor opened read-only refuses them;
  // the system's own error text must appear in the report.
  const Case cases[] = {
      {"/dev/full", O_WRONLY, "No space left on device"},
      {"/dev/null", O_RDONLY, "Bad file descriptor"},  // a closed output, as the program opens it
  };
  for (const Case& c : cases) {
    // At the flush before a wait, at the stops' own flush, and when a full buffer is written out.
    for (int where = 0; where < 3; ++where) {
      // Case 0 meets the failure in read_input and case 1 in end_normally. Case 2 makes neither
      // call and writes up to 1.2 million bytes, so the buffer has to be written out along the
      // way.
      EXPECT_EXIT(
          {
            Console console({::open("/dev/null", O_RDONLY), ::open(c.output, c.access)});
            console.write_text("Enter decimal number: ");
            if (where == 0) console.read_input();
            if (where == 1) console.end_normally();
            for (int i = 0; i < 100'000; ++i) console.write_line("0123456789");
            std::abort();  // not reached
          },
          ::testing::ExitedWithCode(1), std::string("^quarvel: write error: ") + c.message + "\n$")
          << c.output << " " << where;
    }
  }
}

}  // namespace
}  // namespace quarvel::console
