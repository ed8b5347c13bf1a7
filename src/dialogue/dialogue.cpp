#include "dialogue/dialogue.hpp"

#include <string_view>
#include <vector>

#include "console/standard_streams.hpp"
#include "dialogue/detail/command_line.hpp"
#include "dialogue/detail/main_loop.hpp"

namespace quarvel::dialogue {

int run(int argc, const char* const argv[]) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const detail::CommandLine command_line = detail::read_command_line(arguments);
  // The dialogue writes through its own console: no stream of the command line's is made for it.
  if (command_line.action == detail::CommandLine::Action::dialogue) detail::main_loop();
  console::StandardStreams streams;
  const int status = detail::run_command_line(command_line, streams);
  streams.flush();
  return status;
}

}  // namespace quarvel::dialogue
