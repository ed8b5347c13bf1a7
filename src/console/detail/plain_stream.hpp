// The console's plain stream: the plain stream's text (console/detail/plain_text.hpp) put into the
// buffered writer for standard output.
#pragma once

#include "console/detail/plain_text.hpp"
#include "console/detail/stream_writer.hpp"

namespace quarvel::console::detail {

class PlainStream : public PlainText<StreamWriter> {
 public:
  explicit PlainStream(int fd) : PlainText(fd, plain_line_end_bytes) {}

  // The writer underneath, for the flushes, the wake-up and the failure hook.
  StreamWriter& writer() noexcept { return sink(); }
};

}  // namespace quarvel::console::detail
