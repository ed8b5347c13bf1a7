// Reading the command line: which arguments are options, which are numbers, and what is done.
#include "dialogue/detail/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::dialogue::detail {
namespace {

using Action = CommandLine::Action;

struct Case {
  std::vector<std::string_view> arguments;
  Action action;
  std::vector<std::string_view> numbers;
  std::string_view unknown_option;
};

TEST(CommandLine, OptionsAndNumbers) {
  const std::vector<Case> cases = {
      // No numbers: the dialogue.
      {{}, Action::dialogue, {}, {}},
      {{"--"}, Action::dialogue, {}, {}},
      // The options, long and short.
      {{"--help"}, Action::help, {}, {}},
      {{"-h"}, Action::help, {}, {}},
      {{"--version"}, Action::version, {}, {}},
      {{"-V"}, Action::version, {}, {}},
      // Taken in order: the first of help and version decides, an unknown one before it is an
      // error, and numbers given alongside are not converted.
      {{"--help", "--version"}, Action::help, {}, {}},
      {{"-V", "-h"}, Action::version, {}, {}},
      {{"--help", "--bogus"}, Action::help, {}, {}},
      {{"--bogus", "--help"}, Action::usage_error, {}, "--bogus"},
      {{"10", "--version", "20"}, Action::version, {}, {}},
      // Unknown: "--" and anything, or "-" and a letter; no abbreviations, no bundling.
      {{"--bogus"}, Action::usage_error, {}, "--bogus"},
      {{"--hel"}, Action::usage_error, {}, "--hel"},
      {{"--help=yes"}, Action::usage_error, {}, "--help=yes"},
      {{"---"}, Action::usage_error, {}, "---"},
      {{"-x"}, Action::usage_error, {}, "-x"},
      {{"-H"}, Action::usage_error, {}, "-H"},
      {{"-hV"}, Action::usage_error, {}, "-hV"},
      {{"-e5"}, Action::usage_error, {}, "-e5"},
      {{"10", "-v"}, Action::usage_error, {}, "-v"},
      // Numbers: whatever is not an option, in the order given.
      {{"10"}, Action::numbers, {"10"}, {}},
      {{"-1.25", "-.5", "-", "-&H1F", "- 5"},
       Action::numbers,
       {"-1.25", "-.5", "-", "-&H1F", "- 5"},
       {}},
      {{"&H1F", " 12 ", "", "1e3", " -h"}, Action::numbers, {"&H1F", " 12 ", "", "1e3", " -h"}, {}},
      // After "--" everything is a number, "--" itself included.
      {{"--", "--help"}, Action::numbers, {"--help"}, {}},
      {{"--", "-e5", "--"}, Action::numbers, {"-e5", "--"}, {}},
      {{"10", "--", "-V"}, Action::numbers, {"10", "-V"}, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = read_command_line(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.numbers, c.numbers) << shown;
    EXPECT_EQ(line.unknown_option, c.unknown_option) << shown;
  }
}

}  // namespace
}  // namespace quarvel::dialogue::detail
