/*
 * Cuts what read() delivers into lines that are views into one buffer. next_line searches the
 * unscanned bytes for a line feed and has read_more fetch others when there is none. Both rely on
 * start_ <= scanned_ <= end_, and read_more may move or replace the buffer, which ends the life of
 * the view returned before.
 */
#include "console/line_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace quarvel::console {

LineFile::LineFile(const char* path) {
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    // Keeps next_line from reading descriptor -1, which would replace the errno of open with
    // EBADF.
    ended_ = true;
  }
  owned_ = fd_ >= 0;
}

LineFile::LineFile(int fd) noexcept : fd_(fd) {}

LineFile::~LineFile() {
  if (owned_) ::close(fd_);
}

std::optional<std::string_view> LineFile::next_line() {
  for (;;) {
    // Starts at scanned_, so a line spanning several reads is not searched again from its
    // beginning.
    const void* line_feed =
        scanned_ < end_ ? std::memchr(buffer_.get() + scanned_, '\n', end_ - scanned_) : nullptr;
    if (line_feed != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(line_feed) - buffer_.get());
      std::string_view line(buffer_.get() + start_, at - start_);
      if (line.ends_with('\r')) line.remove_suffix(1);
      start_ = scanned_ = at + 1;
      ++line_number_;
      return line;
    }
    scanned_ = end_;
    if (!read_more()) {
      // After a failed read the unfinished line is dropped, not passed off as a whole one.
      if (start_ == end_ || error_ != 0) return std::nullopt;
      const std::string_view last(buffer_.get() + start_, end_ - start_);
      start_ = scanned_ = end_;
      ++line_number_;
      return last;
    }
  }
}

bool LineFile::read_more() {
  if (ended_) return false;
  // The line begun moves to the front. The buffer holds two reads, so that a line shorter than one
  // read never makes it grow; only a longer line doubles it.
  const std::size_t kept = end_ - start_;
  // With 131072 bytes of capacity, 10 kept bytes leave room and are only moved; 70000 leave 61072,
  // less than a read, so the buffer grows to 262144.
  if (capacity_ - kept < read_size) {
    const std::size_t capacity = std::max({2 * capacity_, kept + read_size, 2 * read_size});
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (kept != 0) std::memcpy(larger.get(), buffer_.get() + start_, kept);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  } else if (kept != 0 && start_ != 0) {
    std::memmove(buffer_.get(), buffer_.get() + start_, kept);
  }
  // Must come before start_ is zeroed, as it needs the old offset.
  scanned_ -= start_;
  start_ = 0;
  end_ = kept;
  for (;;) {
    // The room is at least read_size here, so a result of 0 means the end of the input.
    const ssize_t n = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    ended_ = true;
    return false;
  }
}

}  // namespace quarvel::console
