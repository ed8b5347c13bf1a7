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
#include <string_view>
#include <vector>

#include "support/locales.hpp"
#include "support/scratch_file.hpp"

namespace quarvel::console {
namespace {

using quarvel::testing::ScratchFile;

// LC_ALL for one scope; what was there comes back.
class LocaleSetting {
 public:
  explicit LocaleSetting(const char* value) {
    const char* old = std::getenv("LC_ALL");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("LC_ALL", value, 1);
  }
  ~LocaleSetting() {
    if (had_) {
      ::setenv("LC_ALL", old_.c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }
  LocaleSetting(const LocaleSetting&) = delete;
  LocaleSetting& operator=(const LocaleSetting&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// A text as a quoting shows it in a locale.
struct QuotingCase {
  const char* locale;
  std::string text;
  std::string shown;
};

// Each case in its locale; a locale the C library cannot load here (a cross build's under an
// emulator) is left out, and the test then says how many were.
void expect_quoted(std::string (*quoting)(std::string_view),
                   const std::vector<QuotingCase>& cases) {
  std::size_t checked = 0;
  for (const QuotingCase& c : cases) {
    if (!quarvel::testing::loads_locale(c.locale)) continue;
    const LocaleSetting locale(c.locale);
    EXPECT_EQ(quoting(c.text), c.shown) << c.locale << " " << ::testing::PrintToString(c.text);
    ++checked;
  }
  if (checked < cases.size()) {
    GTEST_SKIP() << cases.size() - checked << " cases left out: their locale cannot be loaded here";
  }
}

// Text from outside as a message shows it: as it is in single quotes, or in the shell's $'...'
// form where a character could act on the terminal, is no character of the codeset, or is a quote.
TEST(Quoting, PrintableTextInQuotesAndEverythingElseEscaped) {
  expect_quoted(shell_quoted, {
                                  {"C.UTF-8", "12abc", "'12abc'"},
                                  {"C.UTF-8", "", "''"},
                                  {"C.UTF-8", "1 000", "'1 000'"},
                                  {"C.UTF-8", "a\\b", "'a\\b'"},
                                  {"C.UTF-8", "\x1b]0;title\a", "$'\\e]0;title\\a'"},
                                  {"C.UTF-8", "--\x1b[2J", "$'--\\e[2J'"},
                                  {"C.UTF-8", "1\t2\n3\r\b\v\f", "$'1\\t2\\n3\\r\\b\\v\\f'"},
                                  {"C.UTF-8", "it's", "$'it\\'s'"},
                                  {"C.UTF-8", "it's\\", "$'it\\'s\\\\'"},
                                  {"C.UTF-8", "\x7f\x01", "$'\\x7F\\x01'"},
                                  {"C.UTF-8", "caf\xc3\xa9", "'caf\xc3\xa9'"},  // é in UTF-8
                                  {"C.UTF-8",
                                   "\xc2\x9b"
                                   "2J",
                                   "$'\\xC2\\x9B2J'"},                    // CSI as a C1 character
                                  {"C.UTF-8", "caf\xe9", "$'caf\\xE9'"},  // Latin-1 é: no UTF-8
                                  {"C.UTF-8", "\xe2\x82", "$'\\xE2\\x82'"},  // cut short
                                  {"C", "caf\xc3\xa9", "$'caf\\xC3\\xA9'"},  // ASCII only
                                  {"C", "12abc", "'12abc'"},
                              });
}

// A file's name before its line number: as it is where a shell would take it so, so that
// "numbers.txt:3:" reads as editors and grep write it; quoted wherever anything else stands.
TEST(Quoting, NamesAsTheyAreWhereNothingNeedsQuoting) {
  expect_quoted(quoted_name,
                {
                    {"C.UTF-8", "numbers.txt", "numbers.txt"},
                    {"C.UTF-8", "/tmp/a-b_c/+x,y:z=1@2%3^4", "/tmp/a-b_c/+x,y:z=1@2%3^4"},
                    {"C.UTF-8", "caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
                    {"C.UTF-8", "", "''"},
                    {"C.UTF-8", "a b.txt", "'a b.txt'"},
                    {"C.UTF-8", "$HOME", "'$HOME'"},
                    {"C.UTF-8", "*.txt", "'*.txt'"},
                    {"C.UTF-8", "a;b", "'a;b'"},
                    {"C.UTF-8", "it's", "$'it\\'s'"},
                    {"C.UTF-8", "x\ty", "$'x\\ty'"},
                    {"C.UTF-8", "\x1b[2J", "$'\\e[2J'"},
                    {"C.UTF-8", "caf\xe9", "$'caf\\xE9'"},
                    {"C", "caf\xc3\xa9", "$'caf\\xC3\\xA9'"},
                });
}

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

// The reader gone ends the run by SIGPIPE, quietly; with SIGPIPE ignored by whoever started the
// program it is a failed write, reported.
TEST(StandardStreamsDeathTest, TheReaderGoneEndsBySigpipeUnlessItWasIgnored) {
  const auto reader_gone = [](bool ignored) {
    ::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
    int fds[2];
    if (::pipe(fds) != 0) std::_Exit(99);
    ::close(fds[0]);
    StandardStreams streams(fds[1], 2);
    streams.write_line("10");
    streams.flush();
    std::_Exit(0);
  };
  EXPECT_EXIT(reader_gone(false), ::testing::KilledBySignal(SIGPIPE), "^$");
  EXPECT_EXIT(reader_gone(true), ::testing::ExitedWithCode(1),
              "^quarvel: write error: Broken pipe\n$");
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
