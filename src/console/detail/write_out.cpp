#include "console/detail/write_out.hpp"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quarvel::console::detail {

namespace {

constexpr short readable = POLLIN | POLLHUP | POLLERR | POLLNVAL;

// A regular file never keeps a writer waiting for a reader: it takes any amount in one call.
std::size_t chunk_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return SSIZE_MAX;
  return PIPE_BUF;
}

}  // namespace

WriteResult write_out(int fd, std::string_view& bytes, int wake_fd, Deadline deadline) {
  using Kind = WriteResult::Kind;
  // Nothing to write costs no call: the screen is flushed before every wait for a key.
  if (bytes.empty()) return {Kind::written, 0};
  // poll passes over a negative descriptor instead of reporting it, and would wait for ever.
  if (fd < 0) return {Kind::failed, EBADF};
  const std::size_t chunk = chunk_size(fd);
  while (!bytes.empty()) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
    const nfds_t count = wake_fd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, deadline.poll_timeout());
    if (ready < 0) {
      if (errno != EINTR) return {Kind::failed, errno};
      if (wake_fd >= 0) return {Kind::woken, 0};
      continue;
    }
    if (ready == 0) return {Kind::out_of_time, 0};
    if (count == 2 && (fds[1].revents & readable) != 0) return {Kind::woken, 0};
    if ((fds[0].revents & POLLNVAL) != 0) return {Kind::failed, EBADF};
    if ((fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) == 0) continue;
    const auto n = ::write(fd, bytes.data(), std::min(bytes.size(), chunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      if (wake_fd >= 0) return {Kind::woken, 0};
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return {Kind::failed, errno};
    }
    // A descriptor someone else made non-blocking, or a write that took nothing: poll again.
  }
  return {Kind::written, 0};
}

}  // namespace quarvel::console::detail
