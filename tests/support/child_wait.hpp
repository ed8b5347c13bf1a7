// Waiting for a program a test started, with a time limit: a program that hangs (it waits for
// keys it will never get) is killed after the limit and counted as timed out, so that it fails
// its test instead of stopping the suite.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>

namespace quarvel::testing {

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
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long elapsed_ms =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1'000'000LL;
    if (elapsed_ms > time_limit_ms) {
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
