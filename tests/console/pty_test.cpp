// The console on a pseudo-terminal: raw mode taken and given back exactly, the keys read as
// bytes, and a terminal that goes away ending the program quietly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.hpp"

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

TEST(PtyGone, ATerminalThatGoesAwayEndsQuietly) {
  // The terminal is made in the child, so that closing its master side there closes it for good.
  EXPECT_EXIT(
      {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::_Exit(4);
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) std::_Exit(4);
        Console c({slave, slave});
        ::close(master);
        c.read_input();
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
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
