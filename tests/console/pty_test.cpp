// The console on a pseudo-terminal: raw mode taken and given back exactly, the keys read as
// bytes, and a terminal that goes away ending the program quietly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console {
namespace {

class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(::ioctl(slave_, TIOCSWINSZ, &ws), 0);
    ASSERT_EQ(::tcgetattr(slave_, &start_), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  // Everything the console has sent so far.
  std::string drain() {
    std::string out;
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 50) > 0) {
      const auto n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  termios modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1;
  int slave_ = -1;
  termios start_{};
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST_F(Pty, RawModeWhileRunningAndTheSavedModesAfter) {
  {
    Console c({slave_, slave_});
    EXPECT_TRUE(c.keyboard_is_terminal());
    EXPECT_FALSE(c.output_is_stream());
    EXPECT_TRUE(c.interactive());
    EXPECT_EQ(c.erase_character(), start_.c_cc[VERASE]);
    const termios raw = modes();
    for (const int flag : {ISIG, ICANON, ECHO}) {
      EXPECT_EQ(raw.c_lflag & static_cast<tcflag_t>(flag), 0u) << flag;
    }
    for (const int flag : {ICRNL, IXON}) {
      EXPECT_EQ(raw.c_iflag & static_cast<tcflag_t>(flag), 0u) << flag;
    }
    EXPECT_EQ(raw.c_oflag, start_.c_oflag);
    EXPECT_NE(drain().find("\x1b[?25l"), std::string::npos) << "the cursor is hidden at start";

    // Enter, Ctrl-C and Ctrl-S arrive as the bytes typed.
    ASSERT_EQ(::write(master_, "\r\x03\x13", 3), 3);
    for (const int expected : {0x0D, 0x03, 0x13}) {
      const InputEvent e = c.read_input();
      ASSERT_EQ(e.kind, InputEvent::Kind::byte);
      EXPECT_EQ(e.byte, expected);
    }
    ASSERT_EQ(::write(master_, "abc", 3), 3);
    ::usleep(20'000);
    EXPECT_TRUE(c.input_waiting());
    c.discard_typed_ahead();
    EXPECT_FALSE(c.input_waiting());
    drain();
  }
  EXPECT_TRUE(same_modes(modes(), start_));
  const std::string handed_back = drain();
  EXPECT_NE(handed_back.find("\x1b[0 q"), std::string::npos);
  EXPECT_NE(handed_back.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(handed_back.find("\x1b[0m"), std::string::npos);
}

// A terminal that goes away ends the program quietly: by SIGHUP when the terminal sent one (it
// was the controlling terminal), with status 1 otherwise.
TEST(PtyGone, ATerminalThatGoesAwayEndsQuietly) {
  for (const bool controlling : {false, true}) {
    // The terminal is made in the child, so that closing its master side there closes it for
    // good.
    const auto gone = [controlling] {
      if (controlling && ::setsid() < 0) std::_Exit(4);
      const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::_Exit(4);
      const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
      if (slave < 0) std::_Exit(4);
      if (controlling && ::ioctl(slave, TIOCSCTTY, 0) != 0) std::_Exit(4);
      Console c({slave, slave});
      ::close(master);
      c.read_input();
      std::_Exit(3);  // not reached
    };
    if (controlling) {
      EXPECT_EXIT(gone(), ::testing::KilledBySignal(SIGHUP), "");
    } else {
      EXPECT_EXIT(gone(), ::testing::ExitedWithCode(1), "");
    }
  }
}

// With the keys on a terminal and the output failing, the terminal is handed back before the
// message.
TEST_F(Pty, AFailedWriteGivesTheTerminalBackFirst) {
  EXPECT_EXIT(
      {
        Console c({slave_, ::open("/dev/full", O_WRONLY)});
        c.write_line("Enter decimal number: ");
        c.read_input();
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(1), "^quarvel: write error: No space left on device\n$");
  EXPECT_TRUE(same_modes(modes(), start_));
  const std::string sent = drain();
  EXPECT_NE(sent.find("\x1b[0 q\x1b[?25h"), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent.find("Enter"), std::string::npos) << "the stream's text is not drawn";
}

// The key wait after a stop: keys typed before it go, the key it reads goes with all its bytes,
// and what is typed straight after the key stays for the shell.
TEST_F(Pty, TheKeyWaitTakesOneKeyAndLeavesWhatFollows) {
  // Raw here too, so that typed bytes can be counted before anyone reads them.
  termios raw = start_;
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &raw), 0);
  const auto unread = [this] {
    int n = 0;
    ::ioctl(slave_, FIONREAD, &n);
    return n;
  };
  const auto wait_for = [](const auto& done) {
    for (int i = 0; i < 10'000; ++i) {
      if (done()) return true;
      ::usleep(1000);
    }
    return false;
  };
  for (const std::string key : {"x", "\x1b[A", "\x1bOP", "\xc3\xa9", "\x1b[24;2~"}) {
    ASSERT_EQ(::write(master_, "typed ahead", 11), 11);
    ASSERT_TRUE(wait_for([&] { return unread() == 11; }));
    const pid_t child = ::fork();
    if (child == 0) {
      Console c({slave_, slave_});
      c.error_stop(RunTimeError(6, {0x1234, 0xABCD}));
    }
    std::string shown;
    ASSERT_TRUE(wait_for([&] {
      shown += drain();
      return shown.find("Hit any key to return to system") != std::string::npos;
    }));
    // The pause is over once what was typed ahead is gone.
    ASSERT_TRUE(wait_for([&] { return unread() == 0; }));
    const std::string typed = key + "ls -l\r";
    ASSERT_EQ(::write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    int status = 0;
    ASSERT_TRUE(wait_for([&] {
      drain();
      return ::waitpid(child, &status, WNOHANG) == child;
    })) << "no end after the key";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string left(64, '\0');
    pollfd p{slave_, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 1000), 0)
        << "nothing left for the shell after " << ::testing::PrintToString(key);
    left.resize(static_cast<std::size_t>(::read(slave_, left.data(), left.size())));
    EXPECT_EQ(left, "ls -l\r") << ::testing::PrintToString(key);
    EXPECT_TRUE(same_modes(modes(), raw));
  }
}

TEST_F(Pty, TheBellGoesToTheTerminal) {
  Console c({slave_, slave_});
  drain();
  c.bell();
  c.flush();
  const std::string out = drain();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
}

}  // namespace
}  // namespace quarvel::console
