// Writing bytes to a descriptor without ever sitting in write(): every wait happens in poll, on
// the output and on a wake-up descriptor together, so that a signal is acted on while a reader
// stalls. The plain stream and the terminal both write through here.
#pragma once

#include <limits.h>

#include <cstddef>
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
// How the call above writes to a descriptor, for a writer that has looked at it once.
struct WriteWay {
  // The most bytes a write: any amount for a regular file or an unblocked twin (below), whose
  // writes never block; PIPE_BUF for a pipe that may block, which takes that much without
  // blocking once poll has said it has room.
  std::size_t most_at_once = PIPE_BUF;
  // The first write comes before any poll: for a descriptor whose writes never block, when the
  // caller knows the wake-up is not readable. A reader that keeps up then costs one write a
  // piece, and only a full pipe costs a poll, which waits for room or the wake-up.
  bool write_first = false;
};
// The way the call above takes: a regular file, /dev/null, /dev/zero and /dev/full any amount a
// write, anything else PIPE_BUF, each write after a poll.
WriteWay way_of(int fd);
WriteResult write_out(int fd, std::string_view& bytes, int wake_fd, Deadline deadline,
                      WriteWay way);

// A descriptor of the pipe or FIFO that `fd` writes to, opened anew through /proc/self/fd with
// O_NONBLOCK and O_CLOEXEC on an open file of its own, so that `fd`, whose open file the shell and
// the rest of a pipeline share, keeps its flags. A write to it takes at once what the pipe has
// room for, any amount, and a full pipe fails it with EAGAIN instead of blocking: written through
// it, a large piece costs one write. -1 where there is none: not a pipe or FIFO, not open for
// writing, a FIFO without a reader, no /proc. The caller closes it.
int unblocked_twin(int fd);

}  // namespace quarvel::console::detail
