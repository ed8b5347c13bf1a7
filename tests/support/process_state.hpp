// What the kernel shows of a process a test started.
#pragma once

namespace quarvel::testing {

// The process is blocked, without a time limit, in a system call that waits for input (as its
// /proc/<pid>/syscall shows): it waits for a key, and whatever pause came before is over.
bool waits_for_input_without_limit(int pid);

}  // namespace quarvel::testing
