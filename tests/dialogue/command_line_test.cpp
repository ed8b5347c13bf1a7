// Reading the command line: which arguments are options, which are numbers, and what is done;
// the option habits of GNU programs, and the arguments that only look like options.
#include "dialogue/detail/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/detail/options.hpp"

namespace quarvel::dialogue::detail {
namespace {

using Action = CommandLine::Action;

// An argument vector as main has it, the program's name first, over strings the test owns.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string_view>& arguments) {
    texts_.emplace_back("quarvel");
    for (const std::string_view a : arguments) texts_.emplace_back(a);
    for (std::string& t : texts_) pointers_.push_back(t.data());
  }
  std::span<char* const> argv() const noexcept { return pointers_; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Every item the reader makes of the arguments, written "number 10", "option file=a.txt",
// "error <message>", until the first error.
std::vector<std::string> items_of(const std::vector<std::string_view>& arguments,
                                  std::span<const Option> table = options,
                                  bool options_anywhere = true) {
  const Arguments a(arguments);
  ArgumentReader reader(a.argv(), table, options_anywhere);
  std::vector<std::string> items;
  for (ArgumentItem item = reader.next(); item.kind != ArgumentItem::Kind::end;
       item = reader.next()) {
    switch (item.kind) {
      case ArgumentItem::Kind::number:
        items.push_back("number " + std::string(item.text));
        break;
      case ArgumentItem::Kind::option:
        items.push_back("option " + std::string(item.option->long_name) +
                        (item.text.empty() ? "" : "=" + std::string(item.text)));
        break;
      case ArgumentItem::Kind::usage_error:
        items.push_back("error " + item.message);
        return items;
      case ArgumentItem::Kind::end:
        break;
    }
  }
  return items;
}

std::vector<std::string> numbers_of(const std::vector<std::string_view>& arguments) {
  std::vector<std::string> numbers;
  for (const std::string& item : items_of(arguments)) {
    if (item.starts_with("number ")) numbers.push_back(item.substr(7));
  }
  return numbers;
}

struct Case {
  std::vector<std::string_view> arguments;
  Action action;
  std::vector<std::string> numbers;
  std::string usage_message;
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
      // Taken in order: the first of help and version decides, a faulty one before it is an
      // error, and numbers given alongside are not converted.
      {{"--help", "--version"}, Action::help, {}, {}},
      {{"-V", "-h"}, Action::version, {}, {}},
      {{"--help", "--bogus"}, Action::help, {}, {}},
      {{"--bogus", "--help"}, Action::usage_error, {}, "unrecognized option '--bogus'"},
      {{"10", "--version", "20"}, Action::version, {}, {}},
      // A prefix that only one option has is that option; short options group.
      {{"--hel"}, Action::help, {}, {}},
      {{"--v"}, Action::version, {}, {}},
      {{"-hV"}, Action::help, {}, {}},
      {{"-Vh"}, Action::version, {}, {}},
      // Unknown: "--" and anything, or "-" and a letter; an option given a value it takes not.
      {{"--bogus"}, Action::usage_error, {}, "unrecognized option '--bogus'"},
      {{"--helpp"}, Action::usage_error, {}, "unrecognized option '--helpp'"},
      {{"--help=yes"}, Action::usage_error, {}, "option '--help' doesn't allow an argument"},
      {{"--js=1"}, Action::usage_error, {}, "option '--json' doesn't allow an argument"},
      {{"---"}, Action::usage_error, {}, "unrecognized option '---'"},
      {{"-q"}, Action::usage_error, {}, "invalid option -- 'q'"},
      {{"-H"}, Action::usage_error, {}, "invalid option -- 'H'"},
      {{"-hq"}, Action::help, {}, {}},
      {{"-qh"}, Action::usage_error, {}, "invalid option -- 'q'"},
      {{"-e5"}, Action::usage_error, {}, "invalid option -- 'e'"},
      {{"10", "-v"}, Action::usage_error, {}, "invalid option -- 'v'"},
      // An empty name is the prefix of every name.
      {{"--=1"},
       Action::usage_error,
       {},
       "option '--=1' is ambiguous; possibilities: '--file' '--json' '--exact' '--digits' "
       "'--bits' '--help' '--version'"},
      // A value the option needs and does not get.
      {{"-f"}, Action::usage_error, {}, "option requires an argument -- 'f'"},
      {{"--file"}, Action::usage_error, {}, "option '--file' requires an argument"},
      {{"10", "--fi"}, Action::usage_error, {}, "option '--file' requires an argument"},
      // Numbers: whatever is not an option, in the order given.
      {{"10"}, Action::convert, {"10"}, {}},
      {{"-1.25", "-.5", "-", "-&H1F", "- 5"},
       Action::convert,
       {"-1.25", "-.5", "-", "-&H1F", "- 5"},
       {}},
      {{"&H1F", " 12 ", "", "1e3", " -h"}, Action::convert, {"&H1F", " 12 ", "", "1e3", " -h"}, {}},
      // After "--" everything is a number, "--" itself included.
      {{"--", "--help"}, Action::convert, {"--help"}, {}},
      {{"--", "-e5", "--"}, Action::convert, {"-e5", "--"}, {}},
      {{"10", "--", "-V"}, Action::convert, {"10", "-V"}, {}},
      // A file is something to convert; so is --json alone, from standard input.
      {{"-f", "a.txt"}, Action::convert, {}, {}},
      {{"--json"}, Action::convert, {}, {}},
      {{"--json", "--"}, Action::convert, {}, {}},
      {{"--json", "-1"}, Action::convert, {"-1"}, {}},
      // Exact mode, alone from standard input too; --digits and --bits only with it, wherever
      // --exact stands.
      {{"-x"}, Action::convert, {}, {}},
      {{"--exact", "-1.25"}, Action::convert, {"-1.25"}, {}},
      {{"--bits", "8", "-x", "--", "-5"}, Action::convert, {"-5"}, {}},
      {{"--dig=5", "-x", "0.1"}, Action::convert, {"0.1"}, {}},
      {{"--bits", "8", "5"}, Action::usage_error, {}, "option '--bits' requires '--exact'"},
      {{"--digits", "5"}, Action::usage_error, {}, "option '--digits' requires '--exact'"},
      {{"--bits", "8", "--", "-x"}, Action::usage_error, {}, "option '--bits' requires '--exact'"},
      // A faulty value before --help is the error; --help first, or a missing --exact, is not.
      {{"--bits", "x", "--help"},
       Action::usage_error,
       {},
       "invalid number of bits: 'x' (from 2 to 1000000)"},
      {{"--help", "--bits", "x"}, Action::help, {}, {}},
      {{"--bits", "8", "--help"}, Action::help, {}, {}},
  };
  for (const Case& c : cases) {
    const Arguments a(c.arguments);
    const CommandLine line = read_command_line(a.argv());
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.usage_message, c.usage_message) << shown;
    if (c.action == Action::convert || c.action == Action::dialogue) {
      EXPECT_EQ(numbers_of(c.arguments), c.numbers) << shown;
    }
  }
}

TEST(CommandLine, WhatItConvertsAndHow) {
  const auto read = [](const std::vector<std::string_view>& arguments) {
    const Arguments a(arguments);
    return read_command_line(a.argv());
  };
  EXPECT_FALSE(read({"10"}).json);
  EXPECT_FALSE(read({"10"}).standard_input);
  EXPECT_TRUE(read({"10", "--json"}).json);
  EXPECT_FALSE(read({"10", "--json"}).standard_input);
  EXPECT_FALSE(read({"--json", "-f", "-"}).standard_input);
  EXPECT_TRUE(read({"--json"}).standard_input);
  EXPECT_TRUE(read({"--j"}).json);
}

TEST(CommandLine, ExactModeTakesTheLastValueOfEachOption) {
  const auto read = [](const std::vector<std::string_view>& arguments) {
    const Arguments a(arguments);
    return read_command_line(a.argv());
  };
  EXPECT_FALSE(read({"10"}).exact);
  const CommandLine defaults = read({"-x", "10"});
  EXPECT_TRUE(defaults.exact);
  EXPECT_FALSE(defaults.standard_input);
  EXPECT_EQ(defaults.exact_options.fraction_digits, 100u);
  EXPECT_FALSE(defaults.exact_options.bits);
  EXPECT_TRUE(read({"--ex"}).standard_input);
  EXPECT_TRUE(read({"-x", "--json"}).json);

  const CommandLine given = read({"--digits", "7", "-x", "--bits=64", "10", "--digits=007",
                                  "--bits", "1000000", "--digits", "1000000"});
  EXPECT_EQ(given.action, Action::convert);
  EXPECT_EQ(given.exact_options.fraction_digits, 1000000u);
  EXPECT_EQ(given.exact_options.bits, std::optional<std::size_t>(1000000));
  const CommandLine lowest = read({"-x", "--digits=1", "--bits=2", "--digits", "0007"});
  EXPECT_EQ(lowest.exact_options.fraction_digits, 7u);
  EXPECT_EQ(lowest.exact_options.bits, std::optional<std::size_t>(2));
}

TEST(CommandLine, ExactModesValuesAreWholeNumbersWithinTheirBounds) {
  const auto message_of = [](const std::vector<std::string_view>& arguments) {
    const Arguments a(arguments);
    const CommandLine line = read_command_line(a.argv());
    EXPECT_EQ(line.action, Action::usage_error) << ::testing::PrintToString(arguments);
    return line.usage_message;
  };
  // Digits alone: no sign, no blank, nothing after them; a value far past the bound, past any
  // integer type too, is refused, not wrapped round.
  for (const std::string_view value : {"0", "1000001", "", "+5", " 5", "5x", "1e3"}) {
    EXPECT_EQ(message_of({"-x", "--digits", value}),
              "invalid number of digits: '" + std::string(value) + "' (from 1 to 1000000)");
  }
  for (const std::string_view value : {"1", "1000001", "-8", "18446744073709551624", "0x10"}) {
    EXPECT_EQ(message_of({"-x", "--bits", value}),
              "invalid number of bits: '" + std::string(value) + "' (from 2 to 1000000)");
  }
  EXPECT_EQ(message_of({"-x", "--digits=1000001"}),
            "invalid number of digits: '1000001' (from 1 to 1000000)");
  EXPECT_EQ(message_of({"-x", "--bits=8\x1b[2J"}),
            "invalid number of bits: $'8\\e[2J' (from 2 to 1000000)");
}

TEST(CommandLine, TheValueOfAnOption) {
  const std::vector<std::pair<std::vector<std::string_view>, std::vector<std::string>>> cases = {
      {{"-f", "a.txt"}, {"option file=a.txt"}},
      {{"-fa.txt"}, {"option file=a.txt"}},
      {{"--file", "a.txt"}, {"option file=a.txt"}},
      {{"--file=a.txt"}, {"option file=a.txt"}},
      {{"--fi=a.txt"}, {"option file=a.txt"}},
      // The next argument is the value, whatever it looks like.
      {{"-f", "-"}, {"option file=-"}},
      {{"-f", "--json"}, {"option file=--json"}},
      {{"-f", "-1.25", "2"}, {"option file=-1.25", "number 2"}},
      // A group ends with an option that takes a value: the rest of it is the value.
      {{"-hfa.txt"}, {"option help", "option file=a.txt"}},
      {{"-Vf", "a.txt"}, {"option version", "option file=a.txt"}},
      // In the order given, among the numbers.
      {{"1", "-f", "a", "--json", "2", "--file", "b", "-3"},
       {"number 1", "option file=a", "option json", "number 2", "option file=b", "number -3"}},
  };
  for (const auto& [arguments, items] : cases) {
    EXPECT_EQ(items_of(arguments), items) << ::testing::PrintToString(arguments);
  }
}

TEST(CommandLine, AnAmbiguousPrefixListsTheOptionsItCouldBe) {
  static constexpr Option table[] = {
      {OptionName::json, "json", 0, "", ""},
      {OptionName::file, "json-file", 'f', "FILE", ""},
      {OptionName::help, "help", 'h', "", ""},
  };
  EXPECT_EQ(items_of({"--js"}, table),
            std::vector<std::string>{
                "error option '--js' is ambiguous; possibilities: '--json' '--json-file'"});
  EXPECT_EQ(items_of({"--js=x"}, table),
            std::vector<std::string>{
                "error option '--js=x' is ambiguous; possibilities: '--json' '--json-file'"});
  // A whole name is that option, though it begins another; a longer prefix is unambiguous.
  EXPECT_EQ(items_of({"--json"}, table), std::vector<std::string>{"option json"});
  EXPECT_EQ(items_of({"--json-", "a"}, table), std::vector<std::string>{"option json-file=a"});
  EXPECT_EQ(items_of({"--h"}, table), std::vector<std::string>{"option help"});
}

TEST(CommandLine, ArgumentsFromOutsideAreQuotedInTheMessages) {
  EXPECT_EQ(items_of({"--\x1b[2J"}),
            std::vector<std::string>{"error unrecognized option $'--\\e[2J'"});
  EXPECT_EQ(items_of({"--=\x07"}),
            std::vector<std::string>{"error option $'--=\\a' is ambiguous; possibilities: "
                                     "'--file' '--json' '--exact' '--digits' '--bits' '--help' "
                                     "'--version'"});
}

TEST(CommandLine, WithOptionsOnlyBeforeTheNumbersTheFirstNumberEndsThem) {
  // As GNU programs read their arguments when POSIXLY_CORRECT is set.
  EXPECT_EQ(items_of({"--json", "10", "--help", "-f", "a"}, options, false),
            (std::vector<std::string>{"option json", "number 10", "number --help", "number -f",
                                      "number a"}));
  EXPECT_EQ(items_of({"-1", "-h"}, options, false),
            (std::vector<std::string>{"number -1", "number -h"}));
}

TEST(CommandLine, ASecondReaderStartsAfresh) {
  // One left inside a group of short options leaves nothing behind for the next.
  const Arguments first({"-hV", "10"});
  {
    ArgumentReader reader(first.argv(), options, true);
    EXPECT_EQ(reader.next().option->name, OptionName::help);
  }
  EXPECT_EQ(items_of({"10", "-V"}), (std::vector<std::string>{"number 10", "option version"}));
  EXPECT_EQ(items_of({"-hV", "10"}),
            (std::vector<std::string>{"option help", "option version", "number 10"}));
}

TEST(CommandLine, TheHelpListsEveryOption) {
  const std::string help = options_help(options);
  for (const Option& option : options) {
    const std::string long_form = "--" + std::string(option.long_name);
    EXPECT_NE(help.find(long_form), std::string::npos) << long_form;
    if (option.short_name != 0) {
      EXPECT_NE(help.find(std::string("-") + option.short_name + ", " + long_form),
                std::string::npos)
          << option.short_name;
    }
  }
  // Each description starts in one column, the line of "--" too.
  std::vector<std::size_t> columns;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    columns.push_back(line.find_first_not_of(' ', line.find("  ", line.find_first_not_of(' '))));
  }
  ASSERT_EQ(columns.size(), std::size(options) + 1);
  for (const std::size_t column : columns) EXPECT_EQ(column, columns[0]) << help;
}

}  // namespace
}  // namespace quarvel::dialogue::detail
