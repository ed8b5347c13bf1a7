// Runs the built program with standard input read from a file holding the given bytes and
// standard output written to a file, and hands back what it wrote and how it ended.
#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "support/child_wait.hpp"
#include "support/scratch_file.hpp"

extern char** environ;

namespace quarvel::dialogue::testing {

struct ProgramRun : quarvel::testing::ChildEnd {
  std::string output;
};

inline ProgramRun run_program(const std::string& program, std::string_view input,
                              int time_limit_ms = 20000) {
  quarvel::testing::ScratchFile in;
  quarvel::testing::ScratchFile out;
  in.write_all(input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  ProgramRun run;
  static_cast<quarvel::testing::ChildEnd&>(run) =
      quarvel::testing::wait_for_child(pid, time_limit_ms);
  run.output = out.contents();
  return run;
}

}  // namespace quarvel::dialogue::testing
