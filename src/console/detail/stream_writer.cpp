#include "console/detail/stream_writer.hpp"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
  // A signal that came with the failure, and made it (SIGXFSZ: a file grown beyond its limit),
  // ends the process as it would have without a handler.
  if (const int signal = termination_pending(); signal != 0) die_by_signal(signal);
  end_after_failed_io("write", error);
}

StreamWriter::StreamWriter(int fd, std::string_view line_end, std::size_t flush_size)
    : fd_(fd),
      twin_(unblocked_twin(fd)),
      written_fd_(twin_ >= 0 ? twin_ : fd),
      way_(twin_ >= 0 ? WriteWay{SSIZE_MAX} : way_of(fd)),
      line_end_(line_end),
      flush_size_(flush_size) {
  make_room(flush_size_ + extra_room);
}

StreamWriter::~StreamWriter() {
  if (twin_ >= 0) ::close(twin_);
}

WriteResult StreamWriter::write_out_bytes(std::string_view& bytes, int wake_fd) {
  // A write that cannot block goes first unless the wake-up may be readable: then poll tells.
  WriteWay way = way_;
  way.write_first = way.most_at_once == SSIZE_MAX &&
                    (wake_fd < 0 || (wake_may_be_readable_ != nullptr && !wake_may_be_readable_()));
  return write_out(written_fd_, bytes, wake_fd, give_up_at_, way);
}

void StreamWriter::make_room(std::size_t n) {
  const std::size_t needed = size_ + n;
  if (needed <= capacity_) return;
  // At least doubling keeps repeated growth from copying each time: from 69632 bytes, a need of
  // 70000 gives 139264, a need of 200000 exactly 200000.
  const std::size_t capacity = std::max(needed, 2 * capacity_);
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(bigger.get(), held_.get(), size_);
  held_ = std::move(bigger);
  capacity_ = capacity;
}

void StreamWriter::drop_written(std::size_t count) noexcept {
  // The two ranges can overlap, which memcpy does not allow.
  std::memmove(held_.get(), held_.get() + count, size_ - count);
  size_ -= count;
}

bool StreamWriter::flush() {
  if (size_ == 0) return true;
  std::string_view rest(held_.get(), size_);
  const WriteResult result = write_out_bytes(rest, wake_fd_);
  drop_written(size_ - rest.size());
  switch (result.kind) {
    case WriteResult::Kind::written:
      return true;
    case WriteResult::Kind::out_of_time:
      size_ = 0;
      return true;
    case WriteResult::Kind::woken:
      return false;
    case WriteResult::Kind::failed:
      break;
  }
  size_ = 0;
  end_after_failure(result.error);
}

void StreamWriter::end_after_failure(int error) {
  if (before_failure_end_) {
    const auto hook = std::move(before_failure_end_);
    before_failure_end_ = nullptr;
    hook();
  }
  end_after_failed_write(error);
}

bool StreamWriter::put_large(std::string_view bytes) {
  if (bytes.size() < flush_size_ || !flush()) return put(bytes);
  const WriteResult result = write_out_bytes(bytes, wake_fd_);
  switch (result.kind) {
    case WriteResult::Kind::written:
    case WriteResult::Kind::out_of_time:
      return true;
    case WriteResult::Kind::woken:
      std::memcpy(hold(bytes.size()), bytes.data(), bytes.size());
      return false;
    case WriteResult::Kind::failed:
      break;
  }
  end_after_failure(result.error);
}

bool StreamWriter::put_many_blanks(std::size_t count) {
  bool done = true;
  while (count > flush_size_) {
    done = put_blanks(flush_size_) && done;
    count -= flush_size_;
  }
  return put_blanks(count) && done;
}

void StreamWriter::flush_quietly() noexcept {
  if (size_ == 0) return;
  std::string_view rest(held_.get(), size_);
  write_out_bytes(rest, -1);
  size_ = 0;
}

}  // namespace quarvel::console::detail
