#include "console/detail/write_out.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace quarvel::console::detail {

namespace {

constexpr short readable = POLLIN | POLLHUP | POLLERR | POLLNVAL;

// The memory devices null, zero and full (major 1; minor 3, 5 and 7 on Linux).
bool never_blocking_device(dev_t device) {
  const unsigned minor_number = minor(device);
  return major(device) == 1 && (minor_number == 3 || minor_number == 5 || minor_number == 7);
}

}  // namespace

// A regular file never keeps a writer waiting for a reader: it takes any amount in one call. So
// do the kernel's devices that throw their input away or refuse it at once (/dev/null, /dev/zero,
// /dev/full), where a run's output goes when only its time or its status matters.
WriteWay way_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  if (S_ISREG(st.st_mode) || (S_ISCHR(st.st_mode) && never_blocking_device(st.st_rdev))) {
    return {SSIZE_MAX, false};
  }
  return {};
}

WriteResult write_out(int fd, std::string_view& bytes, int wake_fd, Deadline deadline) {
  // Nothing to write costs no call: the screen is flushed before every wait for a key.
  if (bytes.empty()) return {WriteResult::Kind::written, 0};
  return write_out(fd, bytes, wake_fd, deadline, way_of(fd));
}

WriteResult write_out(int fd, std::string_view& bytes, int wake_fd, Deadline deadline,
                      WriteWay way) {
  using Kind = WriteResult::Kind;
  if (bytes.empty()) return {Kind::written, 0};
  // poll passes over a negative descriptor instead of reporting it, and would wait for ever.
  if (fd < 0) return {Kind::failed, EBADF};
  const std::size_t chunk = std::max<std::size_t>(way.most_at_once, 1);
  for (bool poll_first = !way.write_first; !bytes.empty(); poll_first = true) {
    if (poll_first) {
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
    }
    const auto n = ::write(fd, bytes.data(), std::min(bytes.size(), chunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      if (wake_fd >= 0) return {Kind::woken, 0};
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return {Kind::failed, errno};
    }
    // A full pipe, a descriptor someone else made non-blocking, or a write that took nothing:
    // poll.
  }
  return {Kind::written, 0};
}

int unblocked_twin(int fd) {
  struct stat given {};
  if (fd < 0 || ::fstat(fd, &given) != 0 || !S_ISFIFO(given.st_mode)) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int twin = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (twin < 0) return -1;
  // The same pipe, or none: /proc may name another file system's file.
  struct stat opened {};
  if (::fstat(twin, &opened) != 0 || opened.st_dev != given.st_dev ||
      opened.st_ino != given.st_ino) {
    ::close(twin);
    return -1;
  }
  return twin;
}

}  // namespace quarvel::console::detail
