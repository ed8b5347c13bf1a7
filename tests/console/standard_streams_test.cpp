// Standard output and standard error of a run without the terminal: what goes out when, in
// which order, and how a failed write ends the process.
#include "console/standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/scratch_file.hpp"

namespace quarvel::console {
namespace {

using quarvel::testing::ScratchFile;

TEST(StandardStreams, LinesEndInLineFeedsAndWaitForTheFlush) {
  ScratchFile out, err;
  ASSERT_GE(out.fd(), 0);
  StandardStreams streams(out.fd(), err.fd());
  streams.write_text("12.2");
  streams.write_line(" octal");
  streams.write_line("");
  EXPECT_EQ(out.contents(), "");
  streams.flush();
  EXPECT_EQ(out.contents(), "12.2 octal\n\n");
  streams.flush();  // nothing more to send
  EXPECT_EQ(out.contents(), "12.2 octal\n\n");
  EXPECT_EQ(err.contents(), "");
}

TEST(StandardStreams, AnErrorLineGoesOutAfterWhatCameBeforeIt) {
  ScratchFile shared;
  StandardStreams streams(shared.fd(), shared.fd());
  streams.write_line("first");
  streams.error_line("'abc': Redo from start");
  streams.write_line("second");
  streams.error_line("unknown option '-x'\nTry 'quarvel --help' for more information.");
  streams.flush();
  EXPECT_EQ(shared.contents(),
            "first\nquarvel: 'abc': Redo from start\nsecond\nquarvel: unknown option "
            "'-x'\nTry 'quarvel --help' for more information.\n");
}

TEST(StandardStreams, ALongBatchDoesNotWaitForTheEnd) {
  ScratchFile out, err;
  StandardStreams streams(out.fd(), err.fd());
  const std::string line(99, 'x');
  for (int i = 0; i < 2000; ++i) streams.write_line(line);  // 200,000 bytes
  const std::size_t before_flush = out.contents().size();
  EXPECT_GT(before_flush, 0u);
  EXPECT_LT(before_flush, 200'000u);
  streams.flush();
  EXPECT_EQ(out.contents(), [&] {
    std::string all;
    for (int i = 0; i < 2000; ++i) all += line + "\n";
    return all;
  }());
}

// Whether SIGPIPE came in ignored or not, the reader gone ends the run by that signal, quietly.
TEST(StandardStreamsDeathTest, TheReaderGoneEndsBySigpipeAndNoMessage) {
  EXPECT_EXIT(
      {
        ::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe(fds) != 0) std::_Exit(99);
        ::close(fds[0]);
        StandardStreams streams(fds[1], 2);
        streams.write_line("10");
        streams.flush();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGPIPE), "^$");
}

TEST(StandardStreamsDeathTest, AnyOtherFailureIsReportedWithStatus1) {
  EXPECT_EXIT(
      {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0) std::_Exit(99);
        StandardStreams streams(full, 2);
        streams.write_line("10");
        streams.flush();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "^quarvel: write error: No space left on device\n$");
  EXPECT_EXIT(
      {
        StandardStreams streams(-1, 2);  // a descriptor that is not open
        streams.write_line("10");
        streams.flush();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "^quarvel: write error: Bad file descriptor\n$");
}

}  // namespace
}  // namespace quarvel::console
