// How many write calls the test's own process has made, as the kernel counts them: what shows
// that a writer gives its output in large pieces.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quarvel::testing {

// The write calls of every thread of this process so far (the "syscw" of /proc/self/io), or
// nullopt where the kernel does not count them.
inline std::optional<long long> write_calls_so_far() {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const auto at = text.find("syscw:");
  if (at == std::string::npos) return std::nullopt;
  return std::strtoll(text.c_str() + at + 6, nullptr, 10);
}

}  // namespace quarvel::testing
