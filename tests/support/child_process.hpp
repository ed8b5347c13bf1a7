// Children that a test starts end with the test's process, however that ends: a CTest timeout
// kills the test's process alone, and a child left behind would run on (a program that waits for
// keys, a terminal server and everything in it). Each child asks the kernel to kill it as soon as
// its parent goes.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <vector>

extern char** environ;

namespace quarvel::testing {

// Called first in a child the test's process has just forked, with that process's id: from now
// on the child is killed when the test's process ends, and at once when it has ended already.
inline void end_with(pid_t parent) noexcept {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(126);
}

// fork(), the child ending with the test's process.
inline pid_t fork_child() {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) end_with(parent);
  return child;
}

// Starts argv (its first a path, null-terminated) in the test's environment with the given
// standard input, output and error (-1: closed), ending with the test's process; -1 when it
// cannot be forked. An exec that fails ends the child with status 127. A descriptor of the
// test's stays the test's: the child has its own copy.
inline pid_t start_child(const std::vector<char*>& argv, std::array<int, 3> standard) {
  const pid_t child = fork_child();
  if (child != 0) return child;
  // Out of the way first, so that putting one in place cannot overwrite another.
  for (int i = 0; i < 3; ++i) {
    const int fd = standard[static_cast<std::size_t>(i)];
    if (fd >= 0 && ::dup2(fd, 20 + i) < 0) ::_exit(127);
  }
  for (int i = 0; i < 3; ++i) {
    if (standard[static_cast<std::size_t>(i)] >= 0) {
      ::dup2(20 + i, i);
      ::close(20 + i);
    } else {
      ::close(i);
    }
  }
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
}

}  // namespace quarvel::testing
