// The terminal owner on a pseudo-terminal: the modes it takes and gives back, where it shows the
// screen, and its one shut_down for every kind of end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/detail/terminal.hpp"
#include "support/pty_pair.hpp"

namespace quarvel::console::detail {
namespace {

using End = Terminal::End;
using quarvel::testing::PtyPair;
using quarvel::testing::same_modes;

// The part may stand anywhere in the bytes, so an order between sequences is checked only where
// they are joined in one literal.
bool has(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

// What every end but a lost screen sends: no scroll region, default colours, the terminal's own
// cursor shape, the cursor shown.
void expect_handed_back(const std::string& bytes) {
  EXPECT_TRUE(has(bytes, "\x1b[r")) << ::testing::PrintToString(bytes);
  // One literal for three resets: they must come in this order with nothing between them, while
  // the scroll region may be reset at another place in the bytes.
  EXPECT_TRUE(has(bytes, "\x1b[0m\x1b[0 q\x1b[?25h")) << ::testing::PrintToString(bytes);
}

// The pty lives outside the inner braces and the owner inside them, so the pty can still be
// drained after the owner's destructor has run.
TEST(TerminalOwner, KeyboardAndScreenOnOneTerminal) {
  PtyPair pty;
  const termios start = pty.modes();
  {
    Terminal t(pty.slave(), pty.slave());
    EXPECT_TRUE(t.keyboard_is_terminal());
    EXPECT_TRUE(t.output_is_terminal());
    EXPECT_TRUE(t.screen_is_keyboard());
    ASSERT_TRUE(t.save_modes());
    ASSERT_TRUE(t.take_modes());
    EXPECT_TRUE(same_modes(pty.modes(), raw_modes(start)));
    // The keyboard is a terminal here, so the erase character is the one set in its modes.
    EXPECT_EQ(t.erase_character(), start.c_cc[VERASE]);

    ScreenModel model;
    model.write_text("shown");
    t.set_look(CursorLook::block);
    EXPECT_EQ(t.show(model), Terminal::Shown::done);
    const std::string drawn = pty.drain();
    EXPECT_TRUE(has(drawn, "shown"));
    EXPECT_TRUE(has(drawn, "\x1b[1 q"));

    t.shut_down(End::stop, model);
    EXPECT_TRUE(t.is_shut_down());
    EXPECT_TRUE(same_modes(pty.modes(), start));
    expect_handed_back(pty.drain());
    // Once: a second end sends nothing and leaves the modes alone.
    termios changed = start;
    // Clears ECHO so that a second end that wrote the saved modes again would show, as those have
    // echo on.
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &changed), 0);
    // Another reason than the first end's, so the rule of one end holds across reasons.
    t.shut_down(End::signal, model);
    EXPECT_EQ(pty.drain(), "");
    EXPECT_TRUE(same_modes(pty.modes(), changed));
  }
  EXPECT_EQ(pty.drain(), "") << "the destructor sends nothing";
}

TEST(TerminalOwner, AScreenWhoseKeysComeFromElsewhereOnlyStopsEchoing) {
  PtyPair pty;
  const termios start = pty.modes();
  // /dev/null is no terminal, so there are no keyboard modes to make raw; the pty is the screen
  // alone.
  const int keys = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  Terminal t(keys, pty.slave());
  EXPECT_FALSE(t.keyboard_is_terminal());
  EXPECT_TRUE(t.screen_shown());
  // Without a keyboard terminal there is no VERASE to read, and the answer is 127, the DEL
  // character.
  EXPECT_EQ(t.erase_character(), 127);
  ASSERT_TRUE(t.save_modes());
  ASSERT_TRUE(t.take_modes());
  EXPECT_TRUE(same_modes(pty.modes(), quiet_modes(start)));
  EXPECT_NE(pty.modes().c_lflag & static_cast<tcflag_t>(ICANON | ISIG), 0u);
  // A failed output still gets the full hand-back, unlike a lost screen. The model is a new one
  // because nothing was drawn.
  t.shut_down(End::output_failed, ScreenModel());
  EXPECT_TRUE(same_modes(pty.modes(), start));
  expect_handed_back(pty.drain());
  ::close(keys);
}

TEST(TerminalOwner, WithTheOutputRedirectedTheScreenIsTheKeyboardsOwnTerminal) {
  PtyPair pty;
  // With the output not a terminal, the screen falls to the keyboard's terminal:
  // output_is_terminal is false, yet screen_is_keyboard is true and show draws on the pty.
  const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  Terminal t(pty.slave(), output);
  EXPECT_FALSE(t.output_is_terminal());
  EXPECT_TRUE(t.screen_shown());
  EXPECT_TRUE(t.screen_is_keyboard());
  ASSERT_TRUE(t.save_modes());
  ASSERT_TRUE(t.take_modes());
  ScreenModel model;
  model.write_text("echo");
  EXPECT_EQ(t.show(model), Terminal::Shown::done);
  EXPECT_TRUE(has(pty.drain(), "echo"));
  t.shut_down(End::stop, model);
  ::close(output);
}

TEST(TerminalOwner, ALostScreenGetsNothingButItsModes) {
  // Each reason gets a pty and an owner of its own, since an owner that has been shut down ignores
  // a second end.
  for (const End reason : {End::screen_lost, End::keyboard_lost}) {
    PtyPair pty;
    const termios start = pty.modes();
    Terminal t(pty.slave(), pty.slave());
    ASSERT_TRUE(t.save_modes());
    ASSERT_TRUE(t.take_modes());
    // Throws away what came before the end, so that the empty drain below speaks for shut_down
    // alone.
    pty.drain();
    ScreenModel model;
    model.write_text("never sent");
    // The keyboard's terminal is the screen's here: losing one loses both.
    t.shut_down(reason, model);
    EXPECT_EQ(pty.drain(), "");
    EXPECT_TRUE(same_modes(pty.modes(), start));
  }
}

TEST(TerminalOwner, AScreenThatStoppedTakingOutputDelaysASignalsEndOnlyByTheGrace) {
  PtyPair pty;
  const termios start = pty.modes();
  // Ctrl-S on a terminal with flow control: it takes no more output until Ctrl-Q.
  pty.type("\x13");
  // The block runs in a child process. SIGALRM would end it by a signal, which ExitedWithCode(0)
  // refuses just as it refuses the statuses 4 (modes not taken) and 5 (show not done), so a
  // failure tells which step it was.
  EXPECT_EXIT(
      {
        ::alarm(10);  // a hang ends as SIGALRM instead
        const int keys = ::open("/dev/null", O_RDONLY);
        Terminal t(keys, pty.slave());
        if (!t.save_modes() || !t.take_modes()) std::_Exit(4);
        ScreenModel model;
        for (int i = 0; i < 100; ++i) model.write_line("a screenful that the terminal never takes");
        t.give_up_at(Deadline::after(ending_grace_ms));
        if (t.show(model) != Terminal::Shown::done) std::_Exit(5);
        t.shut_down(End::signal, model);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Modes belong to the terminal and not to a process, so the parent sees here what the child put
  // back.
  EXPECT_TRUE(same_modes(pty.modes(), start));
  // Ctrl-Q lets the output flow again, and the drain takes what was held back.
  pty.type("\x11");
  pty.drain();
}

TEST(TerminalOwner, ASuspendHandsBackAndTakingTheModesAgainRedrawsAll) {
  PtyPair pty;
  const termios start = pty.modes();
  Terminal t(pty.slave(), pty.slave());
  ASSERT_TRUE(t.save_modes());
  ASSERT_TRUE(t.take_modes());
  ScreenModel model;
  model.write_text("before the stop");
  t.set_look(CursorLook::underline);
  t.show(model);
  pty.drain();
  // Unlike shut_down this leaves the owner usable: take_modes succeeds again below without another
  // save_modes.
  t.hand_back_for_suspend(model);
  EXPECT_TRUE(same_modes(pty.modes(), start));
  expect_handed_back(pty.drain());
  ASSERT_TRUE(t.take_modes());
  // The model has not changed since the last show, so the owner must be told that the terminal no
  // longer holds what was drawn.
  t.invalidate();
  t.show(model);
  const std::string redrawn = pty.drain();
  EXPECT_TRUE(has(redrawn, "\x1b[2J"));
  EXPECT_TRUE(has(redrawn, "before the stop"));
  // set_look is not called again: the owner has to remember the underline and send it anew,
  // because the hand-back reset the shape.
  EXPECT_TRUE(has(redrawn, "\x1b[3 q")) << "the cursor's shape again";
  t.shut_down(End::stop, model);
  EXPECT_TRUE(same_modes(pty.modes(), start));
}

// Whether the process has the signal blocked now.
bool blocked(int signal) {
  sigset_t now;
  sigemptyset(&now);
  ::sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, signal) == 1;
}

// Every hand-back holds SIGTTOU off while it writes and sets the modes (a background job would
// otherwise be stopped there), and leaves the signals blocked as they were: a signal of the
// caller's stays blocked, SIGTTOU is not left blocked.
TEST(TerminalOwner, AHandBackLeavesTheBlockedSignalsAsTheyWere) {
  sigset_t usr2;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  sigset_t before;
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &usr2, &before), 0);
  {
    PtyPair pty;
    Terminal t(pty.slave(), pty.slave());
    ASSERT_TRUE(t.save_modes());
    ASSERT_TRUE(t.take_modes());
    ScreenModel model;
    t.show(model);
    t.hand_back_for_suspend(model);
    EXPECT_TRUE(blocked(SIGUSR2)) << "after the hand-back for a suspend";
    EXPECT_FALSE(blocked(SIGTTOU)) << "after the hand-back for a suspend";
    ASSERT_TRUE(t.take_modes());
    t.shut_down(End::stop, model);
    EXPECT_TRUE(blocked(SIGUSR2)) << "after the end";
    EXPECT_FALSE(blocked(SIGTTOU)) << "after the end";
    pty.drain();
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// ESCDELAY as curses programs take it: milliseconds, in digits only; anything else is the
// default, and a wait longer than ten seconds is cut to that.
TEST(EscapeWait, FromEscdelayOrTheDefault) {
  struct Case {
    const char* escdelay;
    int ms;
  };
  for (const Case c :
       {Case{nullptr, 100}, Case{"", 100}, Case{"0", 0}, Case{"25", 25}, Case{"0250", 250},
        Case{"10000", 10'000}, Case{"10001", 10'000}, Case{"99999999999999999999", 10'000},
        Case{"12a", 100}, Case{"-5", 100}, Case{" 50", 100}, Case{"50 ", 100}, Case{"1e3", 100}}) {
    EXPECT_EQ(escape_wait_from(c.escdelay), c.ms) << (c.escdelay ? c.escdelay : "(not set)");
  }
}

}  // namespace
}  // namespace quarvel::console::detail
