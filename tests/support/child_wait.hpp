// Waiting with a time limit, for a condition or for a program a test started: a program that
// hangs (it waits for keys it will never get) is killed after the limit and counted as timed out,
// so that it fails its test instead of stopping the suite.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>

namespace quarvel::testing {

// Milliseconds on a clock that only goes forward.
inline long long monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000LL;
}

// Calls `done`, with a millisecond's pause between calls, until it is true or the limit passes;
// returns whether it came true.
template <class Done>
bool wait_until(Done done, int time_limit_ms) {
  const long long until = monotonic_ms() + time_limit_ms;
  for (;;) {
    if (done()) return true;
    if (monotonic_ms() > until) return false;
    timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

struct ChildEnd {
  bool exited = false;  // ended by itself, not by a signal and not killed after the limit
  int exit_status = -1;
  int signal = 0;  // the signal that ended it, when one did
  bool timed_out = false;
};

// Waits for the child, calling on_wait between looks (to read a terminal meanwhile, say).
template <class OnWait>
ChildEnd wait_for_child(pid_t pid, int time_limit_ms, OnWait on_wait) {
  ChildEnd end;
  int status = 0;
  const long long start_ms = monotonic_ms();
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (monotonic_ms() - start_ms > time_limit_ms) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      end.timed_out = true;
      return end;
    }
    on_wait();
  }
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

inline ChildEnd wait_for_child(pid_t pid, int time_limit_ms) {
  return wait_for_child(pid, time_limit_ms, [] {
    timespec pause{0, 200'000};
    ::nanosleep(&pause, nullptr);
  });
}

}  // namespace quarvel::testing
