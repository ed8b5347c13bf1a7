// The command line: its options, then its numbers and files converted one after another onto
// standard output, in the order given, without the screen.
#pragma once

#include <span>
#include <string>

#include "console/standard_streams.hpp"
#include "exact/exact.hpp"

namespace quarvel::dialogue::detail {

struct CommandLine {
  enum class Action { dialogue, help, version, convert, usage_error };
  Action action = Action::dialogue;
  bool json = false;
  // --exact, with the digit limit of --digits and the width of --bits (the last of each given).
  bool exact = false;
  exact::Options exact_options{};
  // No NUMBER and no --file, but an option that asks for output (--json, --exact): the numbers
  // come from standard input, as with --file -.
  bool standard_input = false;
  std::string usage_message;  // for usage_error, without the hint to --help

  // Where the numbers and files are read from again when they are converted.
  std::span<char* const> argv;
  bool options_anywhere = true;
};

// Reads the options (options.hpp), in order: the first --help or --version decides, and a
// faulty option met before either is a usage error, as is a value of --digits or --bits that is
// not a whole number within its bounds, and either of them without --exact. A NUMBER or a
// --file asks for conversion; with neither, --json or --exact reads standard input, and no
// option at all (no arguments, or "--" alone) leaves the dialogue to run. Nothing is kept of the
// numbers: they are read again as they are converted. `argv` must outlive the command line.
CommandLine read_command_line(std::span<char* const> argv, bool options_anywhere = true);

// Carries out the command line on standard output and standard error, leaving the terminal
// alone, and returns the exit status: 0 after help, version, or when every number was converted;
// 1 when a number was refused or its conversion raised a run-time error, or a file could not be
// opened or read (the others are still converted); 2 for a usage error. The dialogue action is
// the caller's (dialogue.cpp): it has nothing to convert here.
int run_command_line(const CommandLine& command_line, console::StandardStreams& streams);

}  // namespace quarvel::dialogue::detail
