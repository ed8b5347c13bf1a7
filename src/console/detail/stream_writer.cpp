#include "console/detail/stream_writer.hpp"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/detail/signals.hpp"
#include "console/detail/write_out.hpp"

namespace quarvel::console::detail {

void end_after_failed_io(std::string_view what, int error) {
  std::string message = "quarvel: ";
  message += what;
  message += " error: ";
  message += std::strerror(error);
  message += '\n';
  std::string_view rest = message;
  // Standard error may have failed as well; the status still tells.
  write_out(2, rest, -1, Deadline::never());
  std::exit(1);
}

void end_after_failed_write(int error) {
  // The reader went away: the end a filter's reader expects, unless whoever started the
  // program chose to see a broken pipe as a failed write by ignoring the signal.
  if (error == EPIPE && !ignored_at_start(SIGPIPE)) die_by_signal(SIGPIPE);
  end_after_failed_io("write", error);
}

StreamWriter::StreamWriter(int fd, std::string_view line_end, std::size_t flush_size)
    : fd_(fd), line_end_(line_end), flush_size_(flush_size) {
  held_.reserve(flush_size_);
}

bool StreamWriter::flush() {
  if (held_.empty()) return true;
  std::string_view rest(held_.data(), held_.size());
  const WriteResult result = write_out(fd_, rest, wake_fd_, give_up_at_);
  held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(rest.size()));
  switch (result.kind) {
    case WriteResult::Kind::written:
      return true;
    case WriteResult::Kind::out_of_time:
      held_.clear();
      return true;
    case WriteResult::Kind::woken:
      return false;
    case WriteResult::Kind::failed:
      break;
  }
  held_.clear();
  if (before_failure_end_) {
    const auto hook = std::move(before_failure_end_);
    before_failure_end_ = nullptr;
    hook();
  }
  end_after_failed_write(result.error);
}

void StreamWriter::flush_quietly() noexcept {
  if (held_.empty()) return;
  std::string_view rest(held_.data(), held_.size());
  write_out(fd_, rest, -1, give_up_at_);
  held_.clear();
}

}  // namespace quarvel::console::detail
