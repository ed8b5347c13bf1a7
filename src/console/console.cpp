#include "console/console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/detail/renderer.hpp"
#include "console/detail/signals.hpp"

namespace quarvel::console {

namespace {

constexpr std::size_t read_size = 64 * 1024;
constexpr std::size_t stream_flush_size = 64 * 1024;
constexpr std::string_view line_end_bytes = "\r\n";
constexpr long key_wait_pause_ns = 150'000'000;

bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

bool set_modes(int fd, const termios& modes) {
  while (::tcsetattr(fd, TCSANOW, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Raw keys: no signals from the keyboard, no CR to LF, no flow control, no echo, byte by byte.
termios raw_modes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO);
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// A screen whose keys come from elsewhere must not echo what is typed at it.
termios quiet_modes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  return modes;
}

void append_hex4(std::string& out, std::uint16_t value) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out.push_back(hex_digits[(value >> shift) & 0xF]);
  }
}

// Start-up failures are written as they are, with no location and no screen restore.
[[noreturn]] void startup_failure(int output_fd, std::string_view text) {
  std::string message(line_end_bytes);
  message += text;
  message += line_end_bytes;
  [[maybe_unused]] const auto written = ::write(output_fd, message.data(), message.size());
  std::exit(0);
}

}  // namespace

struct Console::State {
  int input_fd = 0;
  int output_fd = 1;
  bool keyboard_terminal = false;
  bool output_terminal = false;
  int screen_fd = -1;  // where the screen is shown; -1 when nowhere
  bool screen_fd_owned = false;

  bool keyboard_modes_saved = false;
  termios keyboard_saved{};
  bool screen_modes_saved = false;  // the screen's terminal when it is not the keyboard's
  termios screen_saved{};

  ScreenModel model;
  detail::Renderer renderer;
  detail::CursorLook look = detail::CursorLook::hidden;
  std::string screen_out;
  int pending_bells = 0;

  std::string stream_out;
  int stream_column = 1;

  std::vector<std::uint8_t> input;
  std::size_t input_next = 0;
  bool input_ended = false;
  bool break_pending = false;

  bool ending = false;  // the terminal is being put back; failures are no longer acted on

  bool stream() const noexcept { return !output_terminal; }

  // ---- Writing ----

  // Returns false when the device is gone.
  static bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
      const auto n = ::write(fd, data.data(), data.size());
      if (n > 0) {
        data.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, -1);
      } else {
        return false;
      }
    }
    return true;
  }

  void flush_screen() {
    if (screen_fd < 0) return;
    renderer.update(model, look, screen_out);
    screen_out.append(static_cast<std::size_t>(pending_bells), '\a');
    pending_bells = 0;
    const bool written = write_all(screen_fd, screen_out);
    screen_out.clear();
    if (!written) device_gone(Gone::screen);
  }

  void flush_stream() {
    if (stream_out.empty()) return;
    const bool written = write_all(output_fd, stream_out);
    stream_out.clear();
    if (!written) device_gone(Gone::stream);
  }

  void flush() {
    flush_screen();
    flush_stream();
  }

  void stream_text(std::string_view text) {
    if (needs_line_end_before(stream_column, text.size())) stream_line_end();
    stream_out += text;
    advance_stream_column(text.size());
    if (stream_out.size() >= stream_flush_size) flush_stream();
  }

  // The stream never wraps, so its column only grows until a line end; far beyond the row it
  // no longer matters by how much.
  void advance_stream_column(std::size_t length) {
    const auto room = static_cast<std::size_t>(1 << 20);
    stream_column = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(stream_column) + std::min(length, room), room));
  }

  void stream_line_end() {
    stream_out += line_end_bytes;
    stream_column = 1;
  }

  // Stop messages: bytes on the plain stream, character by character through the screen
  // otherwise, so that the screen and what the terminal shows stay the same.
  void plain_text(std::string_view text) {
    if (stream()) {
      stream_out += text;
      advance_stream_column(text.size());
    } else {
      for (const char c : text) model.write_character(static_cast<std::uint8_t>(c));
    }
  }

  void plain_line_end() {
    if (stream()) {
      stream_line_end();
    } else {
      model.line_end();
    }
  }

  // ---- Terminal modes ----

  void take_modes() {
    if (keyboard_modes_saved) set_modes(input_fd, raw_modes(keyboard_saved));
    if (screen_modes_saved) set_modes(screen_fd, quiet_modes(screen_saved));
  }

  void give_back_modes() {
    if (keyboard_modes_saved) set_modes(input_fd, keyboard_saved);
    if (screen_modes_saved) set_modes(screen_fd, screen_saved);
  }

  detail::TerminalSize terminal_size() const {
    winsize ws{};
    if (screen_fd >= 0 && ::ioctl(screen_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 &&
        ws.ws_col > 0) {
      return {ws.ws_row, ws.ws_col};
    }
    return {};
  }

  // Puts the terminal back for the shell: the screen keeps its cells, the cursor is shown where
  // the output left it, colours and cursor shape are the terminal's own, the modes as they were.
  void hand_back_terminal(bool screen_usable) {
    if (screen_fd >= 0 && screen_usable) {
      renderer.hand_back(model, screen_out);
      write_all(screen_fd, screen_out);
      screen_out.clear();
    }
    give_back_modes();
  }

  void release() {
    detail::remove_signal_handlers();
    if (screen_fd_owned) ::close(screen_fd);
    screen_fd = -1;
    screen_fd_owned = false;
  }

  // A terminal or output that went away ends the program quietly: nothing more is written where
  // it failed, the rest is put back as far as it can be.
  enum class Gone { screen, stream, keyboard };

  [[noreturn]] void device_gone(Gone what) {
    if (!ending) {
      ending = true;
      if (what != Gone::stream) write_all(output_fd, stream_out);
      stream_out.clear();
      hand_back_terminal(/*screen_usable=*/what != Gone::screen);
    }
    release();
    std::exit(0);
  }

  // ---- Signals ----

  void act_on_signals() {
    for (auto arrived = detail::take_arrived_signals(); arrived.any();
         arrived = detail::take_arrived_signals()) {
      if (arrived.terminate != 0) {
        ending = true;
        if (screen_fd >= 0) {
          renderer.update(model, detail::CursorLook::hidden, screen_out);
          write_all(screen_fd, screen_out);
          screen_out.clear();
        }
        write_all(output_fd, stream_out);
        hand_back_terminal(true);
        release();
        detail::die_by_signal(arrived.terminate);
      }
      if (arrived.interrupt) break_pending = true;
      if (arrived.suspend) {
        if (screen_fd >= 0) {
          renderer.update(model, detail::CursorLook::hidden, screen_out);
        }
        hand_back_terminal(true);
        detail::stop_as_suspended();
        arrived.resumed = true;
      }
      if (arrived.resumed) take_modes();
      if (arrived.resumed || arrived.resize) {
        renderer.invalidate(terminal_size());
        flush_screen();
      }
    }
  }

  // ---- Reading ----

  bool event_ready() const noexcept {
    return break_pending || input_next < input.size() || input_ended;
  }

  void read_some() {
    if (input_next >= input.size()) {
      input.clear();
      input_next = 0;
    }
    const std::size_t old_size = input.size();
    input.resize(old_size + read_size);
    const auto n = ::read(input_fd, input.data() + old_size, read_size);
    input.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))) return;
    // The keyboard's terminal hung up: end quietly. Redirected input simply ends.
    if (keyboard_terminal) {
      device_gone(same_terminal(input_fd, screen_fd) ? Gone::screen : Gone::keyboard);
    }
    input_ended = true;
  }

  // Waits up to `milliseconds` (forever when negative) until an event can be had.
  bool wait_for_event(int milliseconds) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      act_on_signals();
      if (event_ready()) return true;
      int timeout = -1;
      if (milliseconds >= 0) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsed =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1'000'000LL;
        if (elapsed >= milliseconds) return false;
        timeout = static_cast<int>(milliseconds - elapsed);
      }
      pollfd fds[2] = {{input_fd, POLLIN, 0}, {detail::signal_wake_fd(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, timeout);
      if (ready < 0 && errno != EINTR) {
        input_ended = true;
      } else if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
        read_some();
      }
    }
  }

  InputEvent next_event() {
    if (break_pending) {
      break_pending = false;
      return {InputEvent::Kind::break_request, 0};
    }
    if (input_next < input.size()) return {InputEvent::Kind::byte, input[input_next++]};
    return {InputEvent::Kind::end_of_input, 0};
  }

  void discard_typed_ahead() {
    if (!keyboard_terminal) return;
    input.clear();
    input_next = 0;
    ::tcflush(input_fd, TCIFLUSH);
  }

  // ---- Ends ----

  void key_wait() {
    plain_line_end();
    plain_text("Hit any key to return to system");
    flush();
    timespec pause{0, key_wait_pause_ns};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    discard_typed_ahead();
    flush();
    wait_for_event(-1);
    next_event();
    // The rest of a key that came as a sequence of bytes.
    discard_typed_ahead();
    plain_line_end();
  }

  // The common end of the three stops; the caller exits.
  void finish() {
    if (model.function_key_line_shown()) model.toggle_function_key_line();
    look = detail::CursorLook::hidden;
    flush();
    ending = true;
    hand_back_terminal(true);
    release();
  }
};

Console::Console(Devices devices) {
  state_ = new (std::nothrow) State;
  if (state_ == nullptr) startup_failure(devices.output_fd, "Out of memory");
  State& s = *state_;
  s.input_fd = devices.input_fd;
  s.output_fd = devices.output_fd;
  s.keyboard_terminal = ::isatty(s.input_fd) == 1;
  s.output_terminal = ::isatty(s.output_fd) == 1;

  if (s.output_terminal) {
    s.screen_fd = s.output_fd;
  } else if (s.keyboard_terminal) {
    // The echo of typed keys stays visible on the keyboard's own terminal.
    const char* name = ::ttyname(s.input_fd);
    const int fd = name != nullptr ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    s.screen_fd_owned = fd >= 0;
    s.screen_fd = fd >= 0 ? fd : s.input_fd;
  }

  const auto fail = [&s, output_fd = devices.output_fd] {
    s.give_back_modes();
    s.release();
    startup_failure(output_fd, "Error during run-time initialization");
  };
  if (s.keyboard_terminal) {
    if (::tcgetattr(s.input_fd, &s.keyboard_saved) != 0) fail();
    s.keyboard_modes_saved = true;
  }
  if (s.screen_fd >= 0 && !(s.keyboard_terminal && same_terminal(s.input_fd, s.screen_fd))) {
    if (::tcgetattr(s.screen_fd, &s.screen_saved) != 0) fail();
    s.screen_modes_saved = true;
  }
  if (!detail::install_signal_handlers()) fail();
  if ((s.keyboard_modes_saved && !set_modes(s.input_fd, raw_modes(s.keyboard_saved))) ||
      (s.screen_modes_saved && !set_modes(s.screen_fd, quiet_modes(s.screen_saved)))) {
    fail();
  }

  if (s.screen_fd >= 0) {
    s.renderer.invalidate(s.terminal_size());
    detail::Renderer::hide_cursor(s.screen_out);
    if (!State::write_all(s.screen_fd, s.screen_out)) s.device_gone(State::Gone::screen);
    s.screen_out.clear();
  }
}

Console::~Console() {
  if (state_ == nullptr) return;
  state_->ending = true;
  if (state_->screen_fd >= 0) {
    state_->renderer.update(state_->model, detail::CursorLook::hidden, state_->screen_out);
  }
  State::write_all(state_->output_fd, state_->stream_out);
  state_->hand_back_terminal(true);
  state_->release();
  delete state_;
}

bool Console::keyboard_is_terminal() const noexcept { return state_->keyboard_terminal; }
bool Console::output_is_stream() const noexcept { return state_->stream(); }
bool Console::interactive() const noexcept {
  return state_->keyboard_terminal && state_->output_terminal;
}

std::uint8_t Console::erase_character() const noexcept {
  if (!state_->keyboard_modes_saved) return 127;
  const cc_t erase = state_->keyboard_saved.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

void Console::clear() { state_->model.clear(); }

void Console::set_colours(std::optional<int> foreground, std::optional<int> background,
                          std::optional<int> border, const std::source_location& where) {
  state_->model.set_colours(foreground, background, border, where);
}

void Console::write_text(std::string_view text) {
  if (state_->stream()) {
    state_->stream_text(text);
  } else {
    state_->model.write_text(text);
  }
}

void Console::write_line(std::string_view text) {
  write_text(text);
  if (state_->stream()) {
    state_->stream_line_end();
  } else {
    state_->model.line_end();
  }
}

void Console::write_character(std::uint8_t c) { state_->model.write_character(c); }
void Console::cursor_left() { state_->model.cursor_left(); }

void Console::show_entry_cursor(bool insert_mode) {
  state_->look = insert_mode ? detail::CursorLook::block : detail::CursorLook::underline;
}

void Console::hide_cursor() { state_->look = detail::CursorLook::hidden; }

void Console::bell() {
  if (state_->screen_fd >= 0) ++state_->pending_bells;
}

void Console::toggle_function_key_line() { state_->model.toggle_function_key_line(); }

void Console::end_entry_line(std::string_view line) {
  State& s = *state_;
  if (!s.stream()) {
    s.model.line_end();
    return;
  }
  s.stream_text(line);
  s.stream_line_end();
  if (s.keyboard_terminal) s.model.line_end();
}

const ScreenModel& Console::screen() const noexcept { return state_->model; }

bool Console::screen_shown() const noexcept { return state_->screen_fd >= 0; }

// Output is flushed only when the program is about to wait: bytes already read (typed ahead,
// or redirected input read in large blocks) are handed out without a write or a system call.
InputEvent Console::read_input() {
  State& s = *state_;
  s.act_on_signals();
  if (!s.event_ready()) {
    flush();
    s.wait_for_event(-1);
  }
  return s.next_event();
}

std::optional<InputEvent> Console::read_input_within(int milliseconds) {
  State& s = *state_;
  s.act_on_signals();
  if (!s.event_ready()) {
    flush();
    if (!s.wait_for_event(milliseconds < 0 ? 0 : milliseconds)) return std::nullopt;
  }
  return s.next_event();
}

bool Console::input_waiting() {
  State& s = *state_;
  s.act_on_signals();
  if (s.event_ready()) return true;
  pollfd p{s.input_fd, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) s.read_some();
  return s.event_ready();
}

void Console::discard_typed_ahead() { state_->discard_typed_ahead(); }

void Console::exit_program() {
  state_->finish();
  delete state_;
  state_ = nullptr;
  std::exit(0);
}

void Console::end_normally() { exit_program(); }

void Console::error_stop(const RunTimeError& error) {
  State& s = *state_;
  std::string place;
  append_hex4(place, error.place().segment);
  place.push_back(':');
  append_hex4(place, error.place().offset);
  s.plain_line_end();
  s.plain_text(error_message(error.number()));
  s.plain_text(" in ");
  s.plain_text("module ");
  s.plain_text("QUARVEL ");
  s.plain_text(" at address ");
  s.plain_text(place);
  s.plain_line_end();
  if (interactive()) s.key_wait();
  exit_program();
}

void Console::break_stop() {
  State& s = *state_;
  s.discard_typed_ahead();
  s.plain_text("*Break*");
  if (interactive()) s.key_wait();
  exit_program();
}

void Console::flush() { state_->flush(); }

}  // namespace quarvel::console
