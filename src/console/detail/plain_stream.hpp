// The console's plain stream: what is written while standard output is not a terminal, as plain
// bytes with CR LF line ends, and the column the fit rule counts on it. It never wraps, so the
// column only grows until a line end.
#pragma once

#include <string_view>

#include "console/detail/stream_writer.hpp"

namespace quarvel::console::detail {

class PlainStream {
 public:
  explicit PlainStream(int fd) : writer_(fd, "\r\n") {}

  // The writer underneath, for the flushes, the wake-up and the failure hook.
  StreamWriter& writer() noexcept { return writer_; }

  // Text under the fit rule: a line end first when it does not fit in the rest of the row.
  // Returns as StreamWriter::put.
  bool write_text(std::string_view text);
  // Bytes as they are, with no fit rule (the stop messages).
  bool write_plain(std::string_view text);
  bool line_end();

  int column() const noexcept { return column_; }

 private:
  void advance(std::size_t length) noexcept;

  StreamWriter writer_;
  int column_ = 1;
};

}  // namespace quarvel::console::detail
