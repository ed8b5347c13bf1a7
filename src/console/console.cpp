/*
 * Passes the calls of the console's public face on to the one ConsoleRun that the object owns, so
 * users of the face need not see how the run works. The constructor builds the run and then starts
 * it, and the other calls rely on both steps having succeeded. The state lives in the run; the
 * little that is decided here is how a failed allocation is reported and which cursor look an
 * entry mode means.
 */
#include "console/console.hpp"

#include <new>

#include "console/detail/console_run.hpp"

namespace quarvel::console {

using detail::CursorLook;

Console::Console(Devices devices) {
  try {
    run_ = std::make_unique<detail::ConsoleRun>(devices);
  } catch (const std::bad_alloc&) {
    // Does not return: it writes the text and exits, so run_ is not null from here on.
    detail::startup_failure(devices.output_fd, "Out of memory");
  }
  // Outside the try block, so an allocation that fails while starting is not reported as above; it
  // leaves the constructor, and run_ is destroyed on the way.
  run_->start();
}

// Defaulted here because unique_ptr needs the complete ConsoleRun to delete it, and the header
// only declares that class.
Console::~Console() = default;

bool Console::keyboard_is_terminal() const noexcept { return run_->keyboard_is_terminal(); }
bool Console::output_is_stream() const noexcept { return run_->output_is_stream(); }
bool Console::interactive() const noexcept { return run_->interactive(); }
bool Console::screen_shown() const noexcept { return run_->screen_shown(); }
std::uint8_t Console::erase_character() const noexcept { return run_->erase_character(); }
KeyboardCodeset Console::keyboard_codeset() const noexcept { return run_->keyboard_codeset(); }
int Console::escape_wait_ms() const noexcept { return run_->escape_wait_ms(); }

void Console::clear() { run_->clear(); }

void Console::set_colours(std::optional<int> foreground, std::optional<int> background,
                          std::optional<int> border, const std::source_location& where) {
  run_->set_colours(foreground, background, border, where);
}

void Console::write_text(std::string_view text) { run_->write_text(text); }
void Console::write_line(std::string_view text) { run_->write_line(text); }
void Console::write_lines(std::span<const TextLine> lines) { run_->write_lines(lines); }
void Console::write_rows(std::span<const TextLine> before, Rows& rows) {
  run_->write_rows(before, rows);
}

void Console::write_character(std::uint8_t c) { run_->write_character(c); }
void Console::cursor_left() { run_->cursor_left(); }

void Console::show_entry_cursor(bool insert_mode) {
  run_->set_cursor_look(insert_mode ? CursorLook::block : CursorLook::underline);
}

void Console::hide_cursor() { run_->set_cursor_look(CursorLook::hidden); }
void Console::bell() { run_->bell(); }
void Console::toggle_function_key_line() { run_->toggle_function_key_line(); }
void Console::end_entry_line(std::string_view line) { run_->end_entry_line(line); }
const ScreenModel& Console::screen() const noexcept { return run_->screen(); }

InputEvent Console::read_input() { return run_->read_input(); }
std::optional<InputEvent> Console::read_input_within(int milliseconds) {
  return run_->read_input_within(milliseconds);
}
bool Console::input_waiting() { return run_->input_waiting(); }
bool Console::last_byte_in_burst() const noexcept { return run_->last_byte_in_burst(); }
void Console::discard_typed_ahead() { run_->discard_typed_ahead(); }
std::string_view Console::bytes_ready() { return run_->bytes_ready(); }
void Console::take_bytes(std::size_t count) { run_->take_bytes(count); }

// The three stops finish in std::exit, which does not unwind the stack: destructors of the
// callers' local objects do not run.
void Console::end_normally() { run_->end_normally(); }
void Console::error_stop(const RunTimeError& error) { run_->error_stop(error); }
void Console::break_stop() { run_->break_stop(); }

void Console::flush() { run_->flush(); }

}  // namespace quarvel::console
