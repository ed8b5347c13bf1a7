// The console on a pseudo-terminal: raw mode taken and given back exactly, the keys read as
// bytes, and a terminal that goes away ending the program quietly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "errors/run_time_error.hpp"
#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/pty_pair.hpp"

namespace quarvel::console {
namespace {

using quarvel::testing::same_modes;

class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ASSERT_EQ(::ioctl(pty_.slave(), TIOCGWINSZ, &ws), 0);
    ASSERT_EQ(ws.ws_row, 25);
    ASSERT_EQ(ws.ws_col, 80);
    ASSERT_EQ(::tcgetattr(pty_.slave(), &start_), 0);
  }

  quarvel::testing::PtyPair pty_;
  termios start_{};
};

TEST_F(Pty, RawModeWhileRunningAndTheSavedModesAfter) {
  {
    Console c({pty_.slave(), pty_.slave()});
    EXPECT_TRUE(c.keyboard_is_terminal());
    EXPECT_FALSE(c.output_is_stream());
    EXPECT_TRUE(c.interactive());
    EXPECT_EQ(c.erase_character(), start_.c_cc[VERASE]);
    const termios raw = pty_.modes();
    for (const int flag : {ISIG, ICANON, ECHO}) {
      EXPECT_EQ(raw.c_lflag & static_cast<tcflag_t>(flag), 0u) << flag;
    }
    for (const int flag : {ICRNL, IXON}) {
      EXPECT_EQ(raw.c_iflag & static_cast<tcflag_t>(flag), 0u) << flag;
    }
    // The output goes as written, with nothing else of it changed.
    EXPECT_EQ(raw.c_oflag, start_.c_oflag & ~static_cast<tcflag_t>(OPOST));
    EXPECT_NE(pty_.drain().find("\x1b[?25l"), std::string::npos) << "the cursor is hidden at start";

    // Enter, Ctrl-C and Ctrl-S arrive as the bytes typed.
    ASSERT_EQ(::write(pty_.master(), "\r\x03\x13", 3), 3);
    for (const int expected : {0x0D, 0x03, 0x13}) {
      const InputEvent e = c.read_input();
      ASSERT_EQ(e.kind, InputEvent::Kind::byte);
      EXPECT_EQ(e.byte, expected);
    }
    ASSERT_EQ(::write(pty_.master(), "abc", 3), 3);
    ::usleep(20'000);
    EXPECT_TRUE(c.input_waiting());
    c.discard_typed_ahead();
    EXPECT_FALSE(c.input_waiting());
    pty_.drain();
  }
  EXPECT_TRUE(same_modes(pty_.modes(), start_));
  const std::string handed_back = pty_.drain();
  EXPECT_NE(handed_back.find("\x1b[0 q"), std::string::npos);
  EXPECT_NE(handed_back.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(handed_back.find("\x1b[0m"), std::string::npos);
}

// Whatever `stty` left on the terminal, the keys come as they were typed and the screen goes out
// as it was written, and the modes go back exactly as they were: with IGNCR an Enter would be
// lost, with ISTRIP a typed é would come as "C)", with OLCUC every letter would show in capitals.
TEST_F(Pty, TheModesLeftOnTheTerminalChangeNoKeyAndNoByteOfTheScreen) {
  termios odd = start_;
  odd.c_iflag |= IGNBRK | BRKINT | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | IUCLC | IXANY | IXOFF;
  odd.c_oflag |= OPOST | OLCUC | OCRNL | ONLRET;
  odd.c_lflag |= XCASE | ECHONL | IEXTEN;
  ASSERT_EQ(::tcsetattr(pty_.slave(), TCSANOW, &odd), 0);
  {
    Console c({pty_.slave(), pty_.slave()});
    const termios raw = pty_.modes();
    for (const int flag : {IGNBRK, BRKINT, PARMRK, ISTRIP, INLCR, IGNCR, IUCLC, IXANY, IXOFF}) {
      EXPECT_EQ(raw.c_iflag & static_cast<tcflag_t>(flag), 0u) << "input flag " << flag;
    }
    for (const int flag : {XCASE, ECHONL, IEXTEN}) {
      EXPECT_EQ(raw.c_lflag & static_cast<tcflag_t>(flag), 0u) << "local flag " << flag;
    }
    EXPECT_EQ(raw.c_oflag & static_cast<tcflag_t>(OPOST), 0u);
    pty_.drain();
    const std::string typed =
        "1\r\n\xc3\xa9"
        "Ab\x11";
    pty_.type(typed);
    // A byte the modes swallowed would never come: the wait is bounded.
    for (const char expected : typed) {
      const std::optional<InputEvent> e = c.read_input_within(5'000);
      ASSERT_TRUE(e.has_value()) << "a byte lost";
      ASSERT_EQ(e->kind, InputEvent::Kind::byte);
      EXPECT_EQ(e->byte, static_cast<std::uint8_t>(expected));
    }
    c.write_line("Ab");
    c.write_text("cd");
    c.flush();
    EXPECT_NE(pty_.drain().find("Ab\r\ncd"), std::string::npos);
  }
  EXPECT_TRUE(same_modes(pty_.modes(), odd));
}

// A child that a fault ends leaves no core file behind.
void without_core_files() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

// A store into a page that allows no access: a fault of the instruction itself, SIGSEGV on every
// machine.
void store_into_a_closed_page() {
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) std::_Exit(8);
  *static_cast<volatile char*>(page) = 1;
}

// Every signal whose default action ends the process ends it by that signal, with the terminal
// given back first: its modes as they were and no scroll region left behind. The ones that can
// wait do so until the next wait for a key; a fault cannot, and is answered where it happens
// (a store into memory it may not touch, or one the program sends itself as abort does).
TEST_F(Pty, EverySignalThatEndsTheProcessGivesTheTerminalBackFirst) {
  // The real-time signals but the last ones, which qemu-user keeps for itself.
  std::vector<int> signals = {SIGHUP,  SIGQUIT,   SIGTERM,      SIGUSR1,
                              SIGUSR2, SIGALRM,   SIGSTKFLT,    SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF,      SIGIO,
                              SIGPWR,  SIGRTMIN,  SIGRTMIN + 3, (SIGRTMIN + SIGRTMAX) / 2};
  const std::vector<int> faults = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
  signals.insert(signals.end(), faults.begin(), faults.end());
  constexpr int store = 0;  // a fault of an instruction, not a signal sent
  signals.push_back(store);
  for (const int sent_signal : signals) {
    const int signal = sent_signal == store ? SIGSEGV : sent_signal;
    const bool fault = std::find(faults.begin(), faults.end(), signal) != faults.end();
    const pid_t child = quarvel::testing::fork_child();
    if (child == 0) {
      // The test runner's parent may ignore some (SIGXFSZ, say): the program's parent does not.
      ::signal(signal, SIG_DFL);
      without_core_files();
      Console c({pty_.slave(), pty_.slave()});
      c.write_line("before the signal");
      c.flush();
      if (sent_signal == store) store_into_a_closed_page();
      ::raise(signal);
      if (!fault) c.read_input();
      std::_Exit(7);  // not reached
    }
    std::string sent;
    const quarvel::testing::ChildEnd end =
        quarvel::testing::wait_for_child(child, 10'000, [&] { sent += pty_.drain(1); });
    sent += pty_.drain(10);
    const std::string name =
        std::string(::strsignal(signal)) + (sent_signal == store ? " of a store" : "");
#if defined(QUARVEL_SANITIZED)
    // The sanitizers answer these with a report of their own, once the terminal is back.
    const bool reported = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE;
#else
    const bool reported = false;
#endif
    if (!reported) {
      EXPECT_EQ(end.signal, signal) << name;
    }
    EXPECT_FALSE(end.timed_out) << name;
    EXPECT_TRUE(same_modes(pty_.modes(), start_)) << name;
    const std::size_t region = sent.rfind("\x1b[1;24r");
    ASSERT_NE(region, std::string::npos) << name << ": " << ::testing::PrintToString(sent);
    EXPECT_NE(sent.find("\x1b[r", region), std::string::npos)
        << name << ": " << ::testing::PrintToString(sent);
    EXPECT_NE(sent.find("\x1b[?25h", region), std::string::npos) << name << ": the cursor shown";
    // The next case starts from the modes of the start, whatever this one left.
    ::tcsetattr(pty_.slave(), TCSANOW, &start_);
  }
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
        Console c({pty_.slave(), ::open("/dev/full", O_WRONLY)});
        c.write_line("Enter decimal number: ");
        c.read_input();
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(1), "^quarvel: write error: No space left on device\n$");
  EXPECT_TRUE(same_modes(pty_.modes(), start_));
  const std::string sent = pty_.drain();
  EXPECT_NE(sent.find("\x1b[0 q\x1b[?25h"), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent.find("Enter"), std::string::npos) << "the stream's text is not drawn";
}

// The key wait after a stop: keys typed before it go, the key it reads goes with all its bytes,
// and what is typed straight after the key stays for the shell.
TEST_F(Pty, TheKeyWaitTakesOneKeyAndLeavesWhatFollows) {
  // Raw here too, so that typed bytes can be counted before anyone reads them.
  termios raw = start_;
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(pty_.slave(), TCSANOW, &raw), 0);
  const auto wait_for = [](const auto& done) { return quarvel::testing::wait_until(done, 10'000); };
  for (const std::string key : {"x", "\x1b[A", "\x1bOP", "\xc3\xa9", "\x1b[24;2~"}) {
    ASSERT_EQ(::write(pty_.master(), "typed ahead", 11), 11);
    ASSERT_TRUE(wait_for([&] { return pty_.typed_unread() == 11; }));
    const pid_t child = quarvel::testing::fork_child();
    if (child == 0) {
      // Nothing may leave the child but its exit: an exception would go on into the test
      // runner's copy in the child.
      try {
        Console c({pty_.slave(), pty_.slave()});
        c.error_stop(RunTimeError(6, {0x1234, 0xABCD}));
      } catch (...) {
        std::_Exit(5);
      }
    }
    // Up to the child's end the checks only record a failure, so that the wait below always comes
    // and kills a child that hangs instead of leaving it running.
    std::string shown;
    EXPECT_TRUE(wait_for([&] {
      shown += pty_.drain(1);
      return shown.find("Hit any key to return to system") != std::string::npos;
    }));
    // The pause is over once what was typed ahead is gone.
    EXPECT_TRUE(wait_for([&] { return pty_.typed_unread() == 0; }));
    pty_.type(key + "ls -l\r");
    const quarvel::testing::ChildEnd end =
        quarvel::testing::wait_for_child(child, 10'000, [&] { pty_.drain(1); });
    ASSERT_FALSE(end.timed_out) << "no end after the key";
    EXPECT_TRUE(end.exited && end.exit_status == 0)
        << "status " << end.exit_status << ", signal " << end.signal;
    std::string left(64, '\0');
    pollfd p{pty_.slave(), POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 1000), 0)
        << "nothing left for the shell after " << ::testing::PrintToString(key);
    left.resize(static_cast<std::size_t>(::read(pty_.slave(), left.data(), left.size())));
    EXPECT_EQ(left, "ls -l\r") << ::testing::PrintToString(key);
    EXPECT_TRUE(same_modes(pty_.modes(), raw));
  }
}

// A byte comes in one burst with the one before when it kept the console waiting no longer than
// anyone types fast, however long the program took with the byte before: a paste on a slow
// machine is one burst, and rings once.
TEST_F(Pty, AByteInABurstIsOneThatKeptTheConsoleWaitingOnlyAMoment) {
  Console c({pty_.slave(), pty_.slave()});
  pty_.drain();
  const auto next_byte = [&] {
    const std::optional<InputEvent> e = c.read_input_within(5'000);
    return e && e->kind == InputEvent::Kind::byte ? static_cast<char>(e->byte) : '\0';
  };
  pty_.type("1");
  ASSERT_EQ(next_byte(), '1');
  EXPECT_FALSE(c.last_byte_in_burst()) << "the first byte";
  // The program busy for 100 ms while the next byte comes.
  pty_.type("2");
  ::usleep(100'000);
  ASSERT_EQ(next_byte(), '2');
  EXPECT_TRUE(c.last_byte_in_burst()) << "a byte there when the console came to read";
  // A byte typed 100 ms after the console began to wait for it.
  const pid_t typist = quarvel::testing::fork_child();
  if (typist == 0) {
    ::usleep(100'000);
    pty_.type("3");
    std::_Exit(0);
  }
  ASSERT_EQ(next_byte(), '3');
  EXPECT_FALSE(c.last_byte_in_burst()) << "a byte the console waited 100 ms for";
  EXPECT_TRUE(quarvel::testing::wait_for_child(typist, 5'000).exited);
  pty_.type("45");
  ASSERT_EQ(next_byte(), '4');
  ASSERT_EQ(next_byte(), '5');
  EXPECT_TRUE(c.last_byte_in_burst()) << "a byte in one read with the one before";
}

TEST_F(Pty, TheBellGoesToTheTerminal) {
  Console c({pty_.slave(), pty_.slave()});
  pty_.drain();
  c.bell();
  c.flush();
  const std::string out = pty_.drain();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
}

}  // namespace
}  // namespace quarvel::console
