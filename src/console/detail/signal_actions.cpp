/*
 * Answers noted signals at two points: after a write, only termination and a pending break are
 * acted on; the loop handles termination, suspend, resume and resize, each leading into the next.
 */
#include "console/detail/console_run.hpp"
#include "console/detail/signals.hpp"

namespace quarvel::console::detail {

void SignalActions::after_write_wake() {
  InputQueue& input = run_.input;
  const ArrivedSignals& arrived = input.take_signals();
  if (arrived.terminate != 0) run_.ends.by_signal(arrived.terminate);
  if (!run_.stopping && input.break_pending()) {
    input.drop_break();
    run_.break_from_signal = true;
    run_.stops.break_stop();
  }
}

void SignalActions::act_on_pending_signals() {
  Terminal& terminal = run_.terminal;
  for (;;) {
    ArrivedSignals& arrived = run_.input.take_signals();
    if (arrived.terminate != 0) run_.ends.by_signal(arrived.terminate);
    if (arrived.suspend) {
      arrived.suspend = false;
      terminal.hand_back_for_suspend(run_.model);
      stop_as_suspended();
      // Set by hand so that the modes are taken back in this same pass, before SIGCONT's own flag
      // is collected.
      arrived.resumed = true;
    }
    if (arrived.resumed) {
      arrived.resumed = false;
      if (!terminal.take_modes()) {
        // Continued in the background and ended there: the signal is taken at the top.
        if (termination_pending()) continue;
        run_.ends.for_lost_terminal(run_.keyboard_lost());
      }
      run_.keys_typed_in_cooked_modes();
      // A resume ends in the resize path, which forgets what the terminal shows and redraws it.
      arrived.resize = true;
    }
    // After a redraw the loop asks again, so a resize during the flush is answered too.
    if (!arrived.resize) return;
    arrived.resize = false;
    terminal.invalidate();
    run_.output.flush_screen();
  }
}

}  // namespace quarvel::console::detail
