#include "console/detail/terminal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "console/detail/signals.hpp"
#include "console/detail/write_out.hpp"

namespace quarvel::console::detail {

namespace {

bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// Taking the modes at start or after a resume: a call broken off by a signal is made again,
// unless a signal has come that ends the run. A background job is stopped by SIGTTOU in the
// call until it is continued, so a retry after SIGTERM would stop it again, for ever.
bool take(int fd, const termios& modes) noexcept {
  for (;;) {
    if (termination_pending()) return false;
    if (::tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Putting them back, whatever signals come meanwhile (SIGTTOU is held off then).
void restore(int fd, const termios& modes) noexcept {
  for (int tries = 0; tries < 100; ++tries) {
    if (::tcsetattr(fd, TCSANOW, &modes) == 0 || errno != EINTR) return;
  }
}

// While the terminal is handed back, SIGTTOU is held off: a run that has become a background job
// (stopped and continued with bg) still puts the modes back and leaves the screen as it should,
// where the signal would stop it again, and again for every retry.
class BackgroundWritesAllowed {
 public:
  BackgroundWritesAllowed() noexcept {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &before_);
  }
  ~BackgroundWritesAllowed() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  BackgroundWritesAllowed(const BackgroundWritesAllowed&) = delete;
  BackgroundWritesAllowed& operator=(const BackgroundWritesAllowed&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace

int escape_wait_from(const char* escdelay) noexcept {
  if (escdelay == nullptr || *escdelay == '\0') return default_escape_wait_ms;
  long long ms = 0;
  for (const char* c = escdelay; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return default_escape_wait_ms;
    ms = std::min<long long>(ms * 10 + (*c - '0'), longest_escape_wait_ms);
  }
  return static_cast<int>(ms);
}

termios raw_modes(termios modes) noexcept {
  // Every byte as it was typed: no break turned into a signal or a NUL marked, nothing stripped
  // to seven bits, no CR or NL mapped or ignored, no case folded, no flow control.
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IUCLC | IXON | IXANY | IXOFF);
  // No signals from keys, no lines, no echo, no literal-next or other extended keys.
  modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | XCASE | ECHO | ECHONL | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return screen_output(modes);
}

termios quiet_modes(termios modes) noexcept {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  return screen_output(modes);
}

termios screen_output(termios modes) noexcept {
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  return modes;
}

Terminal::Terminal(int input_fd, int output_fd)
    : input_fd_(input_fd), escape_wait_ms_(escape_wait_from(std::getenv("ESCDELAY"))) {
  keyboard_terminal_ = ::isatty(input_fd) == 1;
  output_terminal_ = ::isatty(output_fd) == 1;
  if (output_terminal_) {
    screen_fd_ = output_fd;
  } else if (keyboard_terminal_) {
    // The echo of typed keys stays visible on the keyboard's own terminal.
    const char* name = ::ttyname(input_fd);
    const int fd = name != nullptr ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    screen_fd_owned_ = fd >= 0;
    screen_fd_ = fd >= 0 ? fd : input_fd;
  }
  screen_is_keyboard_ =
      screen_fd_ >= 0 && keyboard_terminal_ && same_terminal(input_fd, screen_fd_);
  if (screen_fd_ >= 0) {
    Codeset codeset = Codeset::of_locale();
    keyboard_codeset_ = codeset.keyboard();
    display_ = Display(terminal_dialect(), std::move(codeset));
  }
}

Terminal::~Terminal() {
  if (screen_fd_owned_) ::close(screen_fd_);
}

bool Terminal::save_modes() {
  if (keyboard_terminal_) {
    if (::tcgetattr(input_fd_, &keyboard_saved_) != 0) return false;
    keyboard_modes_saved_ = true;
  }
  if (screen_fd_ >= 0 && !screen_is_keyboard_) {
    if (::tcgetattr(screen_fd_, &screen_saved_) != 0) return false;
    screen_modes_saved_ = true;
  }
  return true;
}

bool Terminal::take_modes() {
  if (keyboard_modes_saved_ && !keyboard_modes_taken_) {
    keyboard_modes_taken_ = take(input_fd_, raw_modes(keyboard_saved_));
    // What was typed before now went through the cooked modes.
    int waiting = 0;
    typed_cooked_ =
        keyboard_modes_taken_ && ::ioctl(input_fd_, FIONREAD, &waiting) == 0 && waiting > 0
            ? static_cast<std::size_t>(waiting)
            : 0;
  }
  if (screen_modes_saved_ && !screen_modes_taken_) {
    screen_modes_taken_ = take(screen_fd_, quiet_modes(screen_saved_));
  }
  const bool taken =
      keyboard_modes_taken_ == keyboard_modes_saved_ && screen_modes_taken_ == screen_modes_saved_;
  screen_held_ = taken;
  keep_for_faults();
  return taken;
}

void Terminal::keep_for_faults() const {
  FaultRestore restore;
  if (keyboard_modes_taken_) {
    restore.fds[0] = input_fd_;
    restore.modes[0] = keyboard_saved_;
  }
  if (screen_modes_taken_) {
    restore.fds[1] = screen_fd_;
    restore.modes[1] = screen_saved_;
  }
  std::string bytes;
  if (screen_held_) {
    restore.screen_fd = screen_fd_;
    display_.hand_back_at_once(bytes);
    restore.screen_bytes = bytes;
  }
  detail::keep_for_faults(restore);
}

void Terminal::give_back_modes() noexcept {
  // Only what was changed is put back: a terminal whose modes were never taken needs nothing.
  forget_for_faults();
  const BackgroundWritesAllowed allowed;
  if (keyboard_modes_taken_) restore(input_fd_, keyboard_saved_);
  if (screen_modes_taken_) restore(screen_fd_, screen_saved_);
  keyboard_modes_taken_ = false;
  screen_modes_taken_ = false;
}

std::uint8_t Terminal::erase_character() const noexcept {
  if (!keyboard_modes_saved_) return 127;
  const cc_t erase = keyboard_saved_.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (screen_fd_ >= 0 && ::ioctl(screen_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 &&
      ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return {};
}

void Terminal::invalidate() {
  display_.invalidate(size());
  // A scroll region is reset to the terminal's size of now.
  if (screen_held_) keep_for_faults();
}

bool Terminal::keep_up(const ScreenModel& model) {
  if (!line_mode() || shut_down_ || model.scroll_count() == scrolls_taken_) return false;
  scrolls_taken_ = model.scroll_count();
  display_.update(model, look_, out_);
  return out_.size() >= held_enough_to_write && screen_held_;
}

Terminal::Shown Terminal::show(const ScreenModel& model) {
  if (screen_fd_ < 0 || shut_down_ || !screen_held_) return Shown::done;
  scrolls_taken_ = model.scroll_count();
  display_.update(model, look_, out_);
  for (; pending_bells_ > 0; --pending_bells_) display_.bell(out_);
  return write_held();
}

Terminal::Shown Terminal::hide_cursor_at_start() {
  if (screen_fd_ < 0 || shut_down_ || !screen_held_) return Shown::done;
  display_.invalidate(size());
  display_.hide_cursor(out_);
  return write_held();
}

Terminal::Shown Terminal::write_held() {
  std::string_view rest = out_;
  const WriteResult result = write_out(screen_fd_, rest, wake_fd_, give_up_at_);
  out_.erase(0, out_.size() - rest.size());
  switch (result.kind) {
    case WriteResult::Kind::woken:
      return Shown::woken;
    case WriteResult::Kind::failed:
      out_.clear();
      return Shown::lost;
    case WriteResult::Kind::written:
    case WriteResult::Kind::out_of_time:
      break;
  }
  out_.clear();
  return Shown::done;
}

void Terminal::write_while_ending(std::string& bytes) noexcept {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const WriteResult result = write_out(screen_fd_, rest, wake_fd_, give_up_at_);
    if (result.kind != WriteResult::Kind::woken) break;
    // Whatever the signal is, the program is on its way out: it waits no longer than the grace.
    give_up_at_ = Deadline::after(ending_grace_ms);
    wake_fd_ = -1;
  }
  bytes.clear();
}

void Terminal::hand_back_for_suspend(const ScreenModel& model) {
  const BackgroundWritesAllowed allowed;
  if (screen_fd_ >= 0 && screen_held_) {
    const int wake_fd = wake_fd_;
    const Deadline give_up_at = give_up_at_;
    display_.update(model, CursorLook::hidden, out_);
    display_.hand_back(model, out_);
    write_while_ending(out_);
    wake_fd_ = wake_fd;
    give_up_at_ = give_up_at;
  }
  screen_held_ = false;
  give_back_modes();
}

void Terminal::shut_down(End reason, const ScreenModel& model) {
  if (shut_down_) return;
  shut_down_ = true;
  if ((reason == End::signal || reason == End::keyboard_lost) && give_up_at_.is_never()) {
    give_up_at_ = Deadline::after(ending_grace_ms);
  }
  // Nothing was drawn on a screen whose terminal was never taken (a background job stopped
  // before it could set the modes), or that was handed back for a suspend and not taken again.
  const bool screen_usable = screen_fd_ >= 0 && screen_held_ && reason != End::screen_lost &&
                             !(reason == End::keyboard_lost && screen_is_keyboard_);
  const BackgroundWritesAllowed allowed;
  if (screen_usable) {
    display_.update(model, CursorLook::hidden, out_);
    display_.hand_back(model, out_);
    write_while_ending(out_);
  }
  out_.clear();
  screen_held_ = false;
  give_back_modes();
}

}  // namespace quarvel::console::detail
