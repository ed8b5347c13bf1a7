// The built program on a pseudo-terminal at the edges of what a terminal does: a key's bytes
// split on a slow line, control characters inside the wait for the rest of a key, reports the
// terminal sends unasked, a large paste, and a hostile terminal description.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>

#include "program_process.hpp"
#include "support/child_wait.hpp"
#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::dialogue {
namespace {

using testing::closed;
using testing::limit_ms;
using testing::ProgramProcess;
using testing::Pty;

// The program on a terminal of the xterm kind, in UTF-8, with the shell commands of `prelude`
// before it.
ProgramProcess on_terminal(const Pty& pty, const std::string& prelude = "") {
  return ProgramProcess({pty.slave(), pty.slave(), closed},
                        "export TERM=xterm-256color LC_ALL=C.UTF-8; unset ESCDELAY" +
                            (prelude.empty() ? "" : "; " + prelude));
}

// Whether the terminal has shown `text` by the time limit, and the program waits for keys.
bool shown(Pty& pty, const ProgramProcess& run, const std::string& text) {
  return quarvel::testing::wait_until(
      [&] {
        pty.take();
        return pty.shown.find(text) != std::string::npos && run.asleep();
      },
      limit_ms);
}

// 12, then Left split after its Esc, then 3 and Enter: with the Left the line is 13 (octal 15);
// with an Esc of its own the line is erased and "[D3" refused.
TEST(SplitKeys, TheRestOfASequenceIsWaitedForAsLongAsTheEscapeWait) {
  struct Case {
    const char* escdelay;  // empty: not set
    int pause_ms;
    bool one_key;
  };
  for (const Case c : {Case{"", 60, true}, Case{"250", 100, true}, Case{"20", 100, false}}) {
    const std::string context =
        std::string("ESCDELAY '") + c.escdelay + "', " + std::to_string(c.pause_ms) + " ms";
    Pty pty;
    ProgramProcess run =
        on_terminal(pty, *c.escdelay != '\0' ? std::string("export ESCDELAY=") + c.escdelay : "");
    ASSERT_TRUE(shown(pty, run, testing::prompt.substr(0, 21))) << context;
    pty.type("12");
    ASSERT_TRUE(shown(pty, run, "12")) << context;
    pty.type("\x1b");
    ::usleep(static_cast<useconds_t>(c.pause_ms) * 1000);
    pty.type("[D3\r");
    EXPECT_TRUE(shown(pty, run, c.one_key ? "15.00000000000 octal" : "Redo from start"))
        << context << ": " << ::testing::PrintToString(pty.shown);
    pty.type("0\r");
    ASSERT_TRUE(run.ended([&] { pty.take(); })) << context;
    EXPECT_TRUE(run.exited_with(0)) << context << ": " << run.how();
  }
}

// Esc and then Ctrl-C within the escape wait: Ctrl-C cannot be part of a key that Esc begins, so
// it is the break it always is.
TEST(SplitKeys, CtrlCInsideTheEscapeWaitIsTheBreak) {
  Pty pty;
  ProgramProcess run = on_terminal(pty);
  ASSERT_TRUE(shown(pty, run, testing::prompt.substr(0, 21)));
  pty.type("12");
  ASSERT_TRUE(shown(pty, run, "12"));
  pty.type("\x1b");
  ::usleep(10'000);
  pty.type("\x03");
  EXPECT_TRUE(shown(pty, run, testing::hit_any_key)) << ::testing::PrintToString(pty.shown);
  EXPECT_NE(pty.shown.find("*Break*"), std::string::npos);
  // The key wait's pause is over only once the program waits without a limit.
  ASSERT_TRUE(quarvel::testing::wait_until([&] { return run.waits_for_input(); }, limit_ms));
  pty.type("x");
  ASSERT_TRUE(run.ended([&] { pty.take(); })) << ::testing::PrintToString(pty.shown);
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  EXPECT_TRUE(pty.modes_as_at_start());
}

// Reports and replies that a mode left on by an earlier program makes the terminal send, arriving
// amid the typing: an X10 mouse report, OSC, DCS, APC, PM and SOS strings. None reaches the line.
TEST(TerminalReports, ReportsAndRepliesAmidTheTypingAreDroppedWhole) {
  Pty pty;
  ProgramProcess run = on_terminal(pty);
  ASSERT_TRUE(shown(pty, run, testing::prompt.substr(0, 21)));
  pty.type("1\x1b[M !!\x1b]11;rgb:0000/0000/0000\x1b\\\x1bP1$r0m\x1b\\");
  pty.type(
      "\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\\x1b]0;title\x07"
      "2\r");
  EXPECT_TRUE(shown(pty, run, "14.00000000000 octal")) << ::testing::PrintToString(pty.shown);
  EXPECT_EQ(pty.shown.find("Redo from start"), std::string::npos);
  pty.type("0\r");
  ASSERT_TRUE(run.ended([&] { pty.take(); }));
  EXPECT_TRUE(run.exited_with(0)) << run.how();
}

// Resident memory of a process, in kilobytes, as the kernel counts it.
long resident_kb(int pid) {
  const std::string status =
      quarvel::testing::read_file("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// A terminal without cursor addressing (an editor's shell buffer sets TERM=dumb) gets a long
// column of numbers pasted as fast as it takes them: the results reach it as they come, and what
// the program holds of them stays small, however long the flood lasts. A SIGTERM in it ends the
// run by that signal, the modes given back.
TEST(LineMode, AFloodOfNumbersReachesTheTerminalAsItGoesInBoundedMemory) {
  Pty pty;
  ProgramProcess run = on_terminal(pty, "export TERM=dumb");
  ASSERT_TRUE(shown(pty, run, testing::prompt.substr(0, 21)));
  std::string numbers;
  for (int i = 0; i < 1024; ++i) numbers += "1.5\r";
#if defined(QUARVEL_SANITIZED)
  constexpr std::size_t early = 1'000'000, enough = 6'000'000;  // a slower program
#else
  constexpr std::size_t early = 2'000'000, enough = 30'000'000;
#endif
  std::size_t typed = 0, reached = 0, typed_when_early = 0;
  long early_kb = -1;
  const bool flowed = quarvel::testing::wait_until(
      [&] {
        typed += pty.type_what_fits(numbers.substr(typed % numbers.size()));
        pty.take();
        reached += pty.shown.size();
        pty.shown.clear();
        if (early_kb < 0 && reached >= early) {
          early_kb = resident_kb(run.pid());
          typed_when_early = typed;
        }
        return reached >= enough;
      },
      20'000);
  ASSERT_TRUE(flowed) << reached << " bytes reached the terminal while " << typed << " were typed";
  // The results of the first numbers came while the rest were still being typed.
  EXPECT_LT(typed_when_early, typed / 2);
#if !defined(QUARVEL_SANITIZED)
  // The sanitizers hold freed memory back for a while: the growth is theirs there.
  EXPECT_LT(resident_kb(run.pid()) - early_kb, 16 * 1024)
      << "what reached the terminal is held on to";
#endif
  ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
  ASSERT_TRUE(run.ended([&] { pty.take(); }));
  EXPECT_TRUE(run.killed_by(SIGTERM)) << run.how();
  EXPECT_TRUE(pty.modes_as_at_start());
}

// A paste far longer than the line, of characters and of tabs: the first refused key rings, the
// rest of the paste, refused one after another, ring no more. The paste is typed in one write
// from a thread of its own while the output is read, so that the program finds the next bytes
// waiting whenever it reads, as from a terminal's paste. A machine so loaded that the typing
// thread still leaves the program waiting past the burst gap makes a second burst, and a second
// bell; the case is then typed again, three times at most, and every try must end as it should.
TEST(Pastes, ALargePasteOfRefusedKeysRingsOnce) {
  const auto bells_of_a_paste = [](char what, int count, const std::string& name) {
    Pty pty;
    ProgramProcess run = on_terminal(pty);
    EXPECT_TRUE(shown(pty, run, testing::prompt.substr(0, 21))) << name;
    const std::string paste(static_cast<std::size_t>(count), what);
    std::atomic<bool> typed = false;
    std::thread typist([&] {
      pty.type(paste);
      typed = true;
    });
    while (!typed) {
      pty.take();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    typist.join();
    EXPECT_TRUE(quarvel::testing::wait_until(
        [&] {
          pty.take();
          return run.waits_for_input();
        },
        limit_ms))
        << name;
    pty.take();
    const auto bells = std::count(pty.shown.begin(), pty.shown.end(), '\a');
    // The break, and the key its key wait waits for.
    pty.type("\x03");
    EXPECT_TRUE(shown(pty, run, testing::hit_any_key)) << name;
    EXPECT_TRUE(quarvel::testing::wait_until([&] { return run.waits_for_input(); }, limit_ms));
    pty.type("x");
    EXPECT_TRUE(run.ended([&] { pty.take(); })) << name;
    EXPECT_TRUE(run.exited_with(0)) << name << ": " << run.how();
    return bells;
  };
  for (const auto& [what, count] : {std::pair<char, int>{'1', 100'000}, {'\t', 50'000}}) {
    const std::string name = what == '1' ? "digits" : "tabs";
    std::ptrdiff_t bells = 0;
    for (int attempt = 0; attempt < 3 && bells != 1; ++attempt) {
      bells = bells_of_a_paste(what, count, name);
    }
    EXPECT_EQ(bells, 1) << name;
  }
}

// A terminal description that is a FIFO: the terminfo library would open it and wait for a writer
// for ever; the program takes the terminal as having none and starts with the built-in set.
TEST(HostileEntries, ADescriptionThatIsAFifoIsNone) {
  const quarvel::testing::TemporaryFolder folder;
  const std::string letter = folder / "x";
  ASSERT_EQ(::mkdir(letter.c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((letter + "/xfifo").c_str(), 0600), 0);
  Pty pty;
  ProgramProcess run = on_terminal(
      pty, "export TERMINFO=" + quarvel::testing::shell_quote(folder.path()) + " TERM=xfifo");
  EXPECT_TRUE(shown(pty, run, "\x1b[97mEnter decimal number:"))
      << ::testing::PrintToString(pty.shown);
  pty.type("0\r");
  ASSERT_TRUE(run.ended([&] { pty.take(); }));
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  EXPECT_TRUE(pty.modes_as_at_start());
}

}  // namespace
}  // namespace quarvel::dialogue
