#include "console/standard_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quarvel::console {

namespace {

// Large enough that a batch of numbers goes out in few writes.
constexpr std::size_t buffer_limit = 1 << 16;

// Writes all of bytes; returns 0, or the errno of the write that failed.
int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress: a device that takes nothing
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

[[noreturn]] void end_after_failed_write(int error, int error_fd) noexcept {
  // _Exit: nothing that runs at exit may try to write once more.
  if (error == EPIPE) std::_Exit(status_reader_gone);
  std::string message = "quarvel: write error: ";
  message += std::strerror(error);
  message += '\n';
  (void)write_all(error_fd, message);
  std::_Exit(status_write_error);
}

}  // namespace

StandardStreams::StandardStreams(int output_fd, int error_fd)
    : output_fd_(output_fd), error_fd_(error_fd) {}

void StandardStreams::write_text(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= buffer_limit) flush();
}

void StandardStreams::write_line(std::string_view text) {
  write_text(text);
  write_text("\n");
}

void StandardStreams::error_line(std::string_view message) {
  flush();
  std::string line = "quarvel: ";
  line += message;
  line += '\n';
  (void)write_all(error_fd_, line);
}

void StandardStreams::flush() {
  if (buffer_.empty()) return;
  const int error = write_all(output_fd_, buffer_);
  if (error != 0) end_after_failed_write(error, error_fd_);
  buffer_.clear();
}

}  // namespace quarvel::console
