// Runs the built program with standard input read from a file holding the given bytes and
// standard output written to a file, and hands back what it wrote and how it ended.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/scratch_file.hpp"

namespace quarvel::dialogue::testing {

struct ProgramRun : quarvel::testing::ChildEnd {
  std::string output;
};

inline ProgramRun run_program(const std::string& program, std::string_view input,
                              int time_limit_ms = 20000) {
  quarvel::testing::ScratchFile in;
  quarvel::testing::ScratchFile out;
  in.write_all(input);

  const int in_fd = ::open(in.path().c_str(), O_RDONLY | O_CLOEXEC);
  const int out_fd = ::open(out.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const pid_t pid = in_fd >= 0 && out_fd >= 0
                        ? quarvel::testing::start_child(
                              {const_cast<char*>(program.c_str()), nullptr}, {in_fd, out_fd, 2})
                        : -1;
  if (in_fd >= 0) ::close(in_fd);
  if (out_fd >= 0) ::close(out_fd);
  if (pid < 0) throw std::runtime_error("cannot start " + program);

  ProgramRun run;
  static_cast<quarvel::testing::ChildEnd&>(run) =
      quarvel::testing::wait_for_child(pid, time_limit_ms);
  run.output = out.contents();
  return run;
}

}  // namespace quarvel::dialogue::testing
