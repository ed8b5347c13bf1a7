#include "support/process_state.hpp"

#include <sys/syscall.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.hpp"

namespace quarvel::testing {

namespace {

// A system call that waits for input, and whether it was given no time limit, from the fields of
// /proc/<pid>/syscall: its number and its arguments.
bool waits_without_limit(long number, const std::vector<std::uint64_t>& a) {
  const auto negative_int = [](std::uint64_t v) { return static_cast<std::int32_t>(v) < 0; };
  if (a.size() < 6) return false;
  switch (number) {
#ifdef SYS_read
    case SYS_read:
      return true;
#endif
#ifdef SYS_poll
    case SYS_poll:
      return negative_int(a[2]);
#endif
#ifdef SYS_ppoll
    case SYS_ppoll:
      return a[2] == 0;
#endif
#ifdef SYS_select
    case SYS_select:
      return a[4] == 0;
#endif
#ifdef SYS_pselect6
    case SYS_pselect6:
      return a[4] == 0;
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
      return negative_int(a[3]);
#endif
#ifdef SYS_epoll_pwait
    case SYS_epoll_pwait:
      return negative_int(a[3]);
#endif
    default:
      return false;
  }
}

}  // namespace

bool waits_for_input_without_limit(int pid) {
  std::stringstream fields(read_file("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  if (!(fields >> number)) return false;  // "running", or no such process any more
  std::vector<std::uint64_t> arguments;
  std::string argument;
  while (fields >> argument) arguments.push_back(std::stoull(argument, nullptr, 16));
  return waits_without_limit(number, arguments);
}

}  // namespace quarvel::testing
