#include <algorithm>
#include <optional>

#include "console/detail/console_run.hpp"

namespace quarvel::console::detail {

bool InputWaits::wait_for_event(Deadline deadline) {
  InputQueue& input = run_.input;
  for (;;) {
    run_.signals.act_on_signals();
    if (input.event_ready()) return true;
    if (deadline.passed()) return false;
    switch (input.wait(deadline)) {
      case InputQueue::Waited::timed_out:
        return false;
      case InputQueue::Waited::lost:
        run_.ends.for_lost_terminal(run_.keyboard_lost());
      case InputQueue::Waited::failed:
        run_.ends.for_failed_read(input.read_error());
      case InputQueue::Waited::progress:
        break;
    }
  }
}

// Output is flushed only when the program is about to wait: bytes already read (typed ahead, or
// redirected input read in large blocks) are handed out without a write or a system call.
bool InputWaits::flush_then_wait(std::optional<int> milliseconds) {
  run_.output.flush();
  return wait_for_event(milliseconds ? Deadline::after(std::max(*milliseconds, 0))
                                     : Deadline::never());
}

void InputWaits::read_waiting() {
  switch (run_.input.read_waiting()) {
    case InputQueue::Waited::lost:
      run_.ends.for_lost_terminal(run_.keyboard_lost());
    case InputQueue::Waited::failed:
      run_.ends.for_failed_read(run_.input.read_error());
    case InputQueue::Waited::progress:
    case InputQueue::Waited::timed_out:
      break;
  }
}

InputEvent InputWaits::next_event() noexcept {
  const InputEvent event = run_.input.next_event();
  if (event.kind == InputEvent::Kind::break_request) run_.break_from_signal = true;
  return event;
}

}  // namespace quarvel::console::detail
