// The main loop over any console: the banner, then one number after another until zero, and how
// the run ended. The program's entry (main_loop in dialogue.hpp) runs it over the process's
// console and hands the ending to the console's stop; the tests run it in memory.
#pragma once

#include <optional>

#include "dialogue/detail/dialogue_console.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue {

// How a run of the dialogue ended: the number entered was zero (the normal end), a run-time error
// that nothing trapped (the error stop), or Ctrl-C or the break key while a line was edited (the
// break stop). The stop itself, its messages and its key wait, is the console's.
struct Ending {
  enum class Kind { normal, error_stop, break_stop };
  Kind kind = Kind::normal;
  std::optional<RunTimeError> error;  // for error_stop
};

// Fills the digit tables, clears the screen, writes the banner, then converts one entered number
// after another and writes its result block, until the number is zero or the run stops. Every
// run-time error ends it with error_stop (running out of memory as error 7); nothing is thrown.
Ending run_dialogue(DialogueConsole& console);

}  // namespace quarvel::dialogue
