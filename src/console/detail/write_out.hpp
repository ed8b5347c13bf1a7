// Writing bytes to a descriptor without ever sitting in write(): every wait happens in poll, on
// the output and on a wake-up descriptor together, so that a signal is acted on while a reader
// stalls. The plain stream and the terminal both write through here.
#pragma once

#include <string_view>

#include "console/detail/deadline.hpp"

namespace quarvel::console::detail {

struct WriteResult {
  enum class Kind {
    written,      // everything
    woken,        // the wake-up descriptor became readable, or a signal interrupted the wait
    out_of_time,  // the deadline passed first
    failed,       // a write failed; `error` says why
  };
  Kind kind = Kind::written;
  int error = 0;
};

// Writes `bytes` to `fd` from the front, removing from `bytes` what was written, until one of the
// results above. `wake_fd` is -1 when nothing but the output is watched; a signal then does not
// end the wait either. A descriptor other than a regular file gets at most PIPE_BUF bytes a call,
// and only once poll has said it has room: a pipe or a FIFO takes that much without blocking, so
// a stalled reader keeps the program in poll, where the wake-up reaches it.
WriteResult write_out(int fd, std::string_view& bytes, int wake_fd, Deadline deadline);

}  // namespace quarvel::console::detail
