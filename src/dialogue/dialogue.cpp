#include "dialogue/dialogue.hpp"

#include <cstddef>
#include <cstdlib>
#include <span>

#include "console/standard_streams.hpp"
#include "dialogue/detail/command_line.hpp"
#include "dialogue/detail/main_loop.hpp"

namespace quarvel::dialogue {

int run(int argc, char* const argv[]) {
  // Options may follow the numbers, as in GNU programs, unless POSIXLY_CORRECT asks otherwise.
  const bool options_anywhere = std::getenv("POSIXLY_CORRECT") == nullptr;
  const detail::CommandLine command_line = detail::read_command_line(
      std::span<char* const>(argv, static_cast<std::size_t>(argc > 0 ? argc : 0)),
      options_anywhere);
  // The dialogue writes through its own console: no stream of the command line's is made for it.
  if (command_line.action == detail::CommandLine::Action::dialogue) detail::main_loop();
  console::StandardStreams streams;
  const int status = detail::run_command_line(command_line, streams);
  streams.flush();
  return status;
}

}  // namespace quarvel::dialogue
