/*
 * Runs the dialogue to its end on a local console, then picks that console's stop by the ending's
 * kind.
 */
#include "dialogue/detail/main_loop.hpp"

#include "console/console.hpp"

namespace quarvel::dialogue::detail {

static_assert(DialogueConsole<console::Console>);

void main_loop() {
  console::Console console;
  const Ending ending = run_dialogue(console);
  switch (ending.kind) {
    case Ending::Kind::normal:
      console.end_normally();
    case Ending::Kind::break_stop:
      console.break_stop();
    case Ending::Kind::error_stop:
      break;
  }
  // Both handlers in run_dialogue that return error_stop fill error, so it holds a value for that
  // kind.
  console.error_stop(*ending.error);
}

}  // namespace quarvel::dialogue::detail
