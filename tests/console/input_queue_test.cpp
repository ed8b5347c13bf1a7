// The keyboard side on its own: where one key's bytes end, the key wait reading exactly one key,
// the signals taken with the wake-up pipe, and a terminal that goes away.
#include "console/detail/input_queue.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace quarvel::console::detail {
namespace {

// How many bytes from the front of `bytes` make one key; 0 when it is not complete.
std::size_t key_length(const std::string& bytes) {
  KeyEnd end;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (end.complete_with(static_cast<std::uint8_t>(bytes[i]))) return i + 1;
  }
  return 0;
}

TEST(KeyEnd, WhereTheBytesOfOneKeyEnd) {
  struct Case {
    std::string bytes;  // the key, then what was typed after it
    std::size_t length;
  };
  const Case cases[] = {
      {"x ls", 1},
      {"\x03ls", 1},
      {"\rls", 1},
      {"\x1b[Als", 3},            // Up
      {"\x1b[1;5Dls", 6},         // Ctrl-Left
      {"\x1b[15~ls", 5},          // F5
      {"\x1b[24;2~ls", 7},        // Shift-F12
      {"\x1b[1;5Hls", 6},         // Ctrl-Home
      {"\x1bOPls", 3},            // F1
      {"\x1bOdls", 3},            // rxvt's Ctrl-Left
      {"\x1b[[Als", 4},           // the Linux console's F1
      {"\x1bxls", 2},             // Alt-x
      {"\x1b\x7fls", 2},          // Alt-Backspace
      {"\x1b\rls", 2},            // Alt-Enter
      {"\xc3\xa9ls", 2},          // é in UTF-8
      {"\xe2\x82\xacls", 3},      // €
      {"\xf0\x9f\x98\x80ls", 4},  // an emoji
      {"\x80ls", 1},              // a byte that starts no character
      {"\xffls", 1},
      {"\x1b", 0},  // a lone Esc: complete only when nothing follows in time
      {"\x1b[1;5", 0},
      {"\xe2\x82", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_length(c.bytes), c.length) << ::testing::PrintToString(c.bytes);
  }
}

class KeyWait : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe2(fds_, O_CLOEXEC), 0); }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What is still unread in the input.
  std::string unread() {
    std::string out;
    char buffer[256];
    pollfd p{fds_[0], POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
      const auto n = ::read(fds_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int fds_[2] = {-1, -1};
};

// The rest of a key's bytes may come this long after its first, as the console's escape wait.
constexpr int rest_of_key_ms = 100;

TEST_F(KeyWait, ReadsOneKeyAndLeavesWhatFollows) {
  for (const std::string key : {"x", "\r", "\x1b[A", "\x1b[24;2~", "\x1bOP", "\xc3\xa9", "\xc2\xa3",
                                "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x1bx"}) {
    InputQueue input(fds_[0], false);
    type(key + "ls -l\r");
    EXPECT_EQ(input.take_one_key(rest_of_key_ms), InputQueue::KeyWait::key);
    EXPECT_EQ(unread(), "ls -l\r") << ::testing::PrintToString(key);
  }
}

TEST_F(KeyWait, ALoneEscapeIsAKeyOnceNothingFollows) {
  InputQueue input(fds_[0], false);
  type("\x1b");
  EXPECT_EQ(input.take_one_key(rest_of_key_ms), InputQueue::KeyWait::key);
  type("ls");
  EXPECT_EQ(unread(), "ls");
}

TEST_F(KeyWait, ASignalEndsTheWaitFirst) {
  InputQueue input(fds_[0], false);
  ASSERT_TRUE(input.watch_signals());
  ASSERT_EQ(::raise(SIGWINCH), 0);
  EXPECT_EQ(input.take_one_key(rest_of_key_ms), InputQueue::KeyWait::woken);
  EXPECT_TRUE(input.take_signals().resize);
  input.stop_watching_signals();
}

TEST(InputQueueSignals, AnInterruptBecomesABreakAheadOfTheBytes) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(::write(fds[1], "ab", 2), 2);
  {
    InputQueue input(fds[0], false);
    ASSERT_TRUE(input.watch_signals());
    EXPECT_GE(input.wake_fd(), 0);
    EXPECT_EQ(input.wait(Deadline::never()), InputQueue::Waited::progress);
    EXPECT_EQ(input.next_event().byte, 'a');
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    const ArrivedSignals& arrived = input.take_signals();
    EXPECT_EQ(arrived.terminate, SIGTERM);
    EXPECT_TRUE(input.break_pending());
    EXPECT_EQ(input.next_event().kind, InputEvent::Kind::break_request);
    EXPECT_EQ(input.next_event().byte, 'b');
    input.take_signals().terminate = 0;
  }
  // The dispositions are back: SIGINT would end a process again.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(InputQueueEnds, RedirectedInputEndsATerminalIsLost) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[1]);
  {
    InputQueue redirected(fds[0], false);
    EXPECT_EQ(redirected.wait(Deadline::never()), InputQueue::Waited::progress);
    ASSERT_TRUE(redirected.event_ready());
    EXPECT_EQ(redirected.next_event().kind, InputEvent::Kind::end_of_input);
  }
  {
    // The same end read from what should be the keyboard's terminal: it is gone.
    InputQueue keyboard(fds[0], true);
    EXPECT_EQ(keyboard.wait(Deadline::never()), InputQueue::Waited::lost);
    EXPECT_EQ(keyboard.take_one_key(rest_of_key_ms), InputQueue::KeyWait::lost);
  }
  ::close(fds[0]);
}

// A read that returns 0 is the end, whatever errno still holds from before (an old EAGAIN, say,
// which a failed read would have set): the key wait's read of an ended input is its key (for a
// file) or a lost terminal, never a wake-up that would wait again for ever.
TEST(InputQueueEnds, AnEndReadIsTheEndWhateverErrnoStillHolds) {
  for (const bool from_terminal : {false, true}) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[1]);
    InputQueue input(fds[0], from_terminal);
    for (const int old_error : {EAGAIN, EINTR, EWOULDBLOCK}) {
      errno = old_error;
      EXPECT_EQ(input.take_one_key(rest_of_key_ms),
                from_terminal ? InputQueue::KeyWait::lost : InputQueue::KeyWait::key)
          << from_terminal << " " << old_error;
    }
    ::close(fds[0]);
  }
}

TEST(InputQueueEnds, WaitingEndsAtTheDeadline) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  InputQueue input(fds[0], false);
  EXPECT_EQ(input.wait(Deadline::after(20)), InputQueue::Waited::timed_out);
  EXPECT_FALSE(input.event_ready());
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quarvel::console::detail
