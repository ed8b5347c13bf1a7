// A test-only program that drives the console the way the program does, for the end-to-end
// tests in a real terminal. It draws the first screen (first_screen.hpp), then acts on keys:
//   e  error stop (Overflow at 1234:ABCD)     b  break stop          n  normal end
//   i  insert-mode cursor                     o  overwrite cursor    t  function-key line
//   s  thirty numbered lines (scrolling)      g  the bell            r  a run-time error 5 from
//                                                                       colours out of range
//   anything else is echoed as a character (Enter ends the entry line)
// The end of input is error 62; a break that arrives as a signal is the break stop.
// With a file name as second argument it writes its process id there once it waits for keys.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "errors/run_time_error.hpp"
#include "first_screen.hpp"

using quarvel::RunTimeError;
using quarvel::console::Console;
using quarvel::console::InputEvent;

namespace {

void scroll_lines(Console& c) {
  c.set_colours(14, 0, 3);
  for (int i = 1; i <= 30; ++i) c.write_line("line " + std::to_string(i));
  c.set_colours(15, 0);
  c.write_text("Enter decimal number: ");
}

}  // namespace

int main(int argc, char** argv) {
  Console c({0, 1});
  quarvel::console::testing::draw_first_screen(c);
  bool insert = false;
  bool pid_written = false;
  std::string entry;
  for (;;) {
    c.show_entry_cursor(insert);
    c.flush();
    if (argc > 1 && !pid_written) {
      if (std::FILE* f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%ld\n", static_cast<long>(::getpid()));
        std::fclose(f);
      }
      pid_written = true;
    }
    const InputEvent e = c.read_input();
    c.hide_cursor();
    if (e.kind == InputEvent::Kind::end_of_input) c.error_stop(RunTimeError(62, {0x0ACE, 0x0062}));
    if (e.kind == InputEvent::Kind::break_request) c.break_stop();
    switch (e.byte) {
      case 'e':
        c.error_stop(RunTimeError(6, {0x1234, 0xABCD}));
      case 'b':
        c.break_stop();
      case 'n':
        c.end_normally();
      case 'i':
        insert = true;
        break;
      case 'o':
        insert = false;
        break;
      case 't':
        c.toggle_function_key_line();
        break;
      case 's':
        scroll_lines(c);
        break;
      case 'g':
        c.bell();
        break;
      case 'r':
        try {
          c.set_colours(40, 0);
        } catch (const RunTimeError& error) {
          c.error_stop(error);
        }
        break;
      case '\r':
        c.end_entry_line(entry);
        entry.clear();
        c.write_text("Enter decimal number: ");
        break;
      default:
        entry.push_back(static_cast<char>(e.byte));
        c.write_character(e.byte);
        break;
    }
  }
}
