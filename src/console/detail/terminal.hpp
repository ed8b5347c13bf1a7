// The terminal the program runs on, owned from start to end: which of standard input and output
// are terminals and where the screen is shown, the kind of terminal that is (its description,
// found by TERM, and the locale's codeset), the modes saved at start and the ones taken for the
// run (raw for the keyboard, quiet for a screen whose keys come from elsewhere), the renderer
// with the cursor's look and shape, and the one hand-back that every end uses.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/detail/deadline.hpp"
#include "console/detail/display.hpp"
#include "console/pc_charset.hpp"
#include "console/screen_model.hpp"

namespace quarvel::console::detail {

// How long the rest of a key's sequence may take to come after its Esc: the ESCDELAY of the
// environment, in milliseconds, as curses programs take it (digits only; 10,000 at the most);
// otherwise 100, as editors wait: long enough for the bytes of one key split on a slow line (ssh),
// short enough that the Esc key itself does not feel slow.
int escape_wait_from(const char* escdelay) noexcept;
inline constexpr int default_escape_wait_ms = 100;
inline constexpr int longest_escape_wait_ms = 10'000;

// The modes taken for the run, from the saved ones; everything they leave is as it was, and the
// saved modes go back as they were.
// Raw keys, as cfmakeraw takes them: byte by byte, every byte as typed (no signals, no CR or NL
// mapped or ignored, nothing stripped, no flow control), no echo; and the screen's output.
// The line's character size and parity stay: a serial line set otherwise would be garbled, and
// a pseudo-terminal has none.
termios raw_modes(termios modes) noexcept;
// A screen whose keys come from elsewhere must not echo what is typed at it (a line feed
// included); and the screen's output.
termios quiet_modes(termios modes) noexcept;
// The screen's output goes out as the renderers write it, with no processing: they write CR and
// LF where they mean them, and a mapping of either (ocrnl, onlret) or of case (olcuc) would
// garble the screen.
termios screen_output(termios modes) noexcept;

class Terminal {
 public:
  // Decides what is what. When the output is not a terminal but the keyboard is, the screen is
  // shown on the keyboard's terminal, opened by its name for writing. A screen is shown in the
  // dialect of the terminal that TERM names and in the locale's codeset, line by line where
  // the terminal cannot address its cursor. No mode changes yet.
  Terminal(int input_fd, int output_fd);
  // Closes what it opened; the modes are given back by shut_down, not here.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Saves the modes of the keyboard's terminal and of the screen's (when it is another one);
  // false when they cannot be read.
  bool save_modes();
  // Takes the raw and quiet modes; false when they cannot be set, or when a signal that ends the
  // run broke the setting off (a background job is stopped by SIGTTOU until continued). Until the
  // modes are taken nothing is drawn on the screen.
  bool take_modes();
  // Puts the saved modes back, as they were at start, where they were changed.
  void give_back_modes() noexcept;
  // Keys typed before the keyboard's raw modes were last taken went through its cooked modes:
  // how many bytes of them were waiting then, and whether those modes turned the carriage return
  // of Enter into a line feed (ICRNL without IGNCR).
  std::size_t typed_in_cooked_modes() const noexcept { return typed_cooked_; }
  bool cooked_modes_turn_enter_into_line_feed() const noexcept {
    return keyboard_modes_saved_ && (keyboard_saved_.c_iflag & ICRNL) != 0 &&
           (keyboard_saved_.c_iflag & IGNCR) == 0;
  }

  bool keyboard_is_terminal() const noexcept { return keyboard_terminal_; }
  bool output_is_terminal() const noexcept { return output_terminal_; }
  bool screen_shown() const noexcept { return screen_fd_ >= 0; }
  // The screen and the keyboard are one terminal: losing one loses both.
  bool screen_is_keyboard() const noexcept { return screen_is_keyboard_; }
  // The erase character of the keyboard's saved modes; 127 when there is none.
  std::uint8_t erase_character() const noexcept;
  // How the keyboard types the characters beyond ASCII: the locale's codeset.
  const KeyboardCodeset& keyboard_codeset() const noexcept { return keyboard_codeset_; }
  // The escape wait, from ESCDELAY at start (escape_wait_from).
  int escape_wait_ms() const noexcept { return escape_wait_ms_; }
  // The screen goes out line by line: the terminal cannot address its cursor.
  bool line_mode() const noexcept { return screen_fd_ >= 0 && display_.line_mode(); }

  void set_look(CursorLook look) noexcept { look_ = look; }
  void ring_bell() noexcept { ++pending_bells_; }

  // The signal wake-up, watched while a write waits.
  void wake_on(int fd) noexcept { wake_fd_ = fd; }
  // From now on, what the screen has not taken by then is dropped.
  void give_up_at(Deadline deadline) noexcept { give_up_at_ = deadline; }

  enum class Shown { done, woken, lost };
  // Sends what makes the screen show `model` (and the bells rung): `woken` leaves the rest held
  // for the next call, `lost` says the screen's terminal is gone. Nothing when no screen is shown.
  Shown show(const ScreenModel& model);
  // At start: the cursor hidden, nothing drawn yet (the first show draws the screen in full).
  Shown hide_cursor_at_start();
  // The rest of what a woken show or hide_cursor_at_start still holds, and nothing new.
  Shown write_held();
  // In line mode, takes in what the model has scrolled since the last show, to be written with
  // the next one: rows scrolled away before being shown would be lost to the terminal (a
  // screen renderer shows only what is on the screen, and needs nothing of it). True when what
  // is held has reached held_enough_to_write: it should go out now (write_held).
  bool keep_up(const ScreenModel& model);
  static constexpr std::size_t held_enough_to_write = 4096;
  // Draws everything afresh at the terminal's size on the next show (a resize, a resume).
  void invalidate();

  // Stopped by SIGTSTP: the screen and modes handed back as at an end; take_modes and
  // invalidate bring them back.
  void hand_back_for_suspend(const ScreenModel& model);

  enum class End {
    stop,           // the normal end, the error stop, the break stop
    signal,         // a signal that ends the run (SIGTERM, SIGHUP, SIGUSR1, ...)
    screen_lost,    // the screen's terminal went away (with the keyboard when they are one)
    keyboard_lost,  // the keyboard's terminal went away; the screen is another one
    output_failed,  // a write to the plain stream failed
    input_failed,   // a read of the input failed (not its end)
  };
  // Hands the terminal back to the shell, once; later calls do nothing. Unless the screen is
  // lost: the model's last picture with the cursor hidden, then no scroll region, the cursor shown
  // at the model's cursor in the terminal's own shape and colours (the cells keep what they show).
  // Then the saved modes. Failures are not acted on: the run is ending. A stop waits for a slow
  // terminal as long as it takes unless a signal comes; a signal's end and a lost keyboard wait
  // only the ending grace.
  void shut_down(End reason, const ScreenModel& model);
  bool is_shut_down() const noexcept { return shut_down_; }

 private:
  detail::TerminalSize size() const;
  // What a fault puts back (signals.hpp): the saved modes of what was taken, and the screen's
  // hand-back without the model, while the screen is held.
  void keep_for_faults() const;
  // The bytes of an end: written until done or until the give-up time; a wake-up sets the
  // give-up time to the ending grace.
  void write_while_ending(std::string& bytes) noexcept;

  int input_fd_;
  bool keyboard_terminal_ = false;
  bool output_terminal_ = false;
  int screen_fd_ = -1;  // -1 when no screen is shown
  bool screen_fd_owned_ = false;
  bool screen_is_keyboard_ = false;

  bool keyboard_modes_saved_ = false;
  bool keyboard_modes_taken_ = false;
  termios keyboard_saved_{};
  bool screen_modes_saved_ = false;  // only when the screen is not the keyboard's terminal
  bool screen_modes_taken_ = false;
  termios screen_saved_{};
  // The modes are taken and the screen is the program's: from take_modes to a hand-back.
  bool screen_held_ = false;
  std::size_t typed_cooked_ = 0;

  Display display_;
  KeyboardCodeset keyboard_codeset_;
  int escape_wait_ms_ = default_escape_wait_ms;
  std::uint64_t scrolls_taken_ = 0;  // the model's scroll count at the last update
  CursorLook look_ = CursorLook::hidden;
  int pending_bells_ = 0;
  std::string out_;  // bytes for the screen not yet written

  int wake_fd_ = -1;
  Deadline give_up_at_;
  bool shut_down_ = false;
};

}  // namespace quarvel::console::detail
