// The command line: which options were given, and which arguments are numbers.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "console/standard_streams.hpp"
#include "dialogue/detail/line_editor.hpp"

namespace quarvel::dialogue::detail {

// Each number argument is read as number entry reads a typed line, which holds at most this
// many characters; a longer argument is refused rather than cut short.
inline constexpr std::size_t max_argument_length = max_line_length;

struct CommandLine {
  enum class Action { dialogue, help, version, numbers, usage_error };
  Action action = Action::dialogue;
  std::vector<std::string_view> numbers;  // for numbers, in the order given
  std::string_view unknown_option;        // for usage_error
};

// An argument before "--" that begins with "--", or with "-" and a letter, is an option; every
// other argument, and every one after "--", is a number. Options are taken in order: the first
// --help (-h) or --version (-V) decides, and an unknown option met before either is a usage
// error. No numbers at all (no arguments, or "--" alone) leaves the dialogue to run.
CommandLine read_command_line(std::span<const std::string_view> arguments);

// Carries out the command line on standard output and standard error, leaving the terminal
// alone, and returns the exit status: 0 after help, version, or when every number was converted;
// 1 when a number was refused or its conversion raised a run-time error (the others are still
// converted); 2 for a usage error. The dialogue action is the caller's (dialogue.cpp): it has no
// numbers to convert here.
int run_command_line(const CommandLine& command_line, console::StandardStreams& streams);

}  // namespace quarvel::dialogue::detail
