#include "dialogue/detail/command_line.hpp"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/line_files.hpp"
#include "console/standard_streams.hpp"
#include "dialogue/detail/number_converter.hpp"
#include "dialogue/detail/options.hpp"
#include "dialogue/detail/outcome_writers.hpp"

namespace quarvel::dialogue::detail {

namespace {

constexpr std::string_view usage_start =
    "Usage: quarvel [OPTION]... [NUMBER]...\n"
    "Convert decimal numbers into octal, hexadecimal and binary, fractions included.\n"
    "\n"
    "With no NUMBER and no --file, ask on the terminal for one number after another\n"
    "and show the conversion of each; 0 or an empty line ends. With NUMBERs, or the\n"
    "lines of a --file, write the result block of each to standard output, one empty\n"
    "line between two blocks; with --json or --exact and neither, read standard\n"
    "input.\n"
    "\n";

constexpr std::string_view usage_end =
    "\n"
    "A NUMBER is written as at the prompt: 10.25, -1.25, 1e3, 1D-3, &H1F, &O17, 12%.\n"
    "With --exact a NUMBER is the exact value it writes, of any length: 0.1 gives\n"
    "0.0(6314), 0.1(9) and 0.0(0011), its repeating digits once in parentheses, or\n"
    "its first N fraction digits and ... when they do not fit within N (--digits).\n"
    "A whole number has no point, a negative one a -, or with --bits N its N-bit\n"
    "two's complement: --bits 8 -- -5 gives 373, FB, 11111011; a NUMBER below\n"
    "-2^(N-1) or from 2^N on is Overflow. &H and &O are sign and digits of any\n"
    "length, % and & check a whole number's range, ! and # are refused.\n"
    "A long option may be given by a prefix that no other option has (--js).\n"
    "The screen is shown without colours when NO_COLOR is set and not empty.\n"
    "Exit status: 0 when every NUMBER was converted, 1 when one was refused or could\n"
    "not be converted or a FILE could not be read, 2 for a usage error.\n"
    "\n"
    "Full documentation: man quarvel\n";

// As GNU programs write it: the name and version, then the copyright and the licence.
constexpr std::string_view version_text =
    "quarvel " QUARVEL_VERSION
    "\n"
    "Copyright 2026 the quarvel authors\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The conversions of one run: its converter and its writer, chosen once.
struct Conversions {
  NumberConverter& converter;
  OutcomeWriter& writer;
  console::StandardStreams& streams;
  bool all_converted = true;

  void number(std::string_view text, const Origin& origin) {
    const NumberOutcome outcome = converter.convert(text);
    all_converted = all_converted && outcome.converted;
    writer.write(text, outcome, origin);
  }

  // The lines of a file, "-" standard input; empty lines are skipped.
  void file(const char* path) {
    const bool standard_input = std::strcmp(path, "-") == 0;
    const std::string name =
        standard_input ? std::string("(standard input)") : console::quoted_name(path);
    std::optional<console::LineFile> lines;
    if (standard_input) {
      lines.emplace(0);
    } else {
      lines.emplace(path);
    }
    while (const std::optional<std::string_view> line = lines->next_line()) {
      if (!line->empty()) number(*line, Origin{name, lines->line_number()});
    }
    if (lines->error() != 0) {
      streams.error_line(name + ": " + std::strerror(lines->error()));
      all_converted = false;
    }
  }
};

// What the options read so far asked for, besides what the command line keeps.
struct OptionsRead {
  bool inputs = false;     // a NUMBER or a --file
  std::string exact_only;  // the last option given that needs --exact ('--bits'), if any
};

void set_usage_error(CommandLine& line, std::string message) {
  line.action = CommandLine::Action::usage_error;
  line.usage_message = std::move(message);
}

// The value of --digits or --bits: decimal digits alone, from `low` to `high`; nullopt for any
// other text, which the check gives up on as soon as it passes `high`.
std::optional<std::size_t> bounded_value(std::string_view text, std::size_t low,
                                         std::size_t high) noexcept {
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
    if (value > high) return std::nullopt;
  }
  if (value < low) return std::nullopt;
  return value;
}

// Reads the value of an option that counts something (`what`, "digits"), into `into`; a value
// outside its bounds makes the line a usage error.
bool take_count(CommandLine& line, const ArgumentItem& item, std::string_view what, std::size_t low,
                std::size_t high, std::size_t& into) {
  const std::optional<std::size_t> value = bounded_value(item.text, low, high);
  if (value) {
    into = *value;
    return true;
  }
  set_usage_error(line, "invalid number of " + std::string(what) + ": " +
                            console::shell_quoted(item.text) + " (from " + std::to_string(low) +
                            " to " + std::to_string(high) + ")");
  return false;
}

// What one option does to the command line: false when it settles what the program does (help,
// version, a usage error) and no later argument counts.
bool take_option(CommandLine& line, OptionsRead& read, const ArgumentItem& item) {
  switch (item.option->name) {
    case OptionName::help:
      line.action = CommandLine::Action::help;
      return false;
    case OptionName::version:
      line.action = CommandLine::Action::version;
      return false;
    case OptionName::file:
      read.inputs = true;
      return true;
    case OptionName::json:
      line.json = true;
      return true;
    case OptionName::exact:
      line.exact = true;
      return true;
    case OptionName::digits:
      read.exact_only = "'--digits'";
      return take_count(line, item, "digits", exact::min_fraction_digits,
                        exact::max_fraction_digits, line.exact_options.fraction_digits);
    case OptionName::bits: {
      read.exact_only = "'--bits'";
      std::size_t bits = 0;
      if (!take_count(line, item, "bits", exact::min_bits, exact::max_bits, bits)) return false;
      line.exact_options.bits = bits;
      return true;
    }
  }
  return true;
}

}  // namespace

CommandLine read_command_line(std::span<char* const> argv, bool options_anywhere) {
  CommandLine line;
  line.argv = argv;
  line.options_anywhere = options_anywhere;
  OptionsRead read;
  ArgumentReader reader(argv, options, options_anywhere);
  for (ArgumentItem item = reader.next(); item.kind != ArgumentItem::Kind::end;
       item = reader.next()) {
    if (item.kind == ArgumentItem::Kind::usage_error) {
      set_usage_error(line, std::move(item.message));
      return line;
    }
    if (item.kind == ArgumentItem::Kind::number) read.inputs = true;
    if (item.kind == ArgumentItem::Kind::option && !take_option(line, read, item)) return line;
  }
  // Known only once every option is read: --exact may come after them.
  if (!line.exact && !read.exact_only.empty()) {
    set_usage_error(line, "option " + read.exact_only + " requires '--exact'");
    return line;
  }
  line.standard_input = !read.inputs && (line.json || line.exact);
  if (read.inputs || line.standard_input) line.action = CommandLine::Action::convert;
  return line;
}

int run_command_line(const CommandLine& command_line, console::StandardStreams& streams) {
  switch (command_line.action) {
    case CommandLine::Action::help:
      streams.write_text(usage_start);
      streams.write_text(options_help(options));
      streams.write_text(usage_end);
      return 0;
    case CommandLine::Action::version:
      streams.write_text(version_text);
      return 0;
    case CommandLine::Action::usage_error:
      streams.error_line(command_line.usage_message +
                         "\nTry 'quarvel --help' for more information.");
      return 2;
    case CommandLine::Action::convert:
    case CommandLine::Action::dialogue:  // nothing to convert
      break;
  }
  NumberTextConverter number_texts;
  ExactConverter exact_values(command_line.exact_options);
  BlockWriter blocks(streams);
  JsonWriter json(streams);
  Conversions run{command_line.exact ? static_cast<NumberConverter&>(exact_values) : number_texts,
                  command_line.json ? static_cast<OutcomeWriter&>(json) : blocks, streams};
  ArgumentReader reader(command_line.argv, options, command_line.options_anywhere);
  for (ArgumentItem item = reader.next(); item.kind != ArgumentItem::Kind::end;
       item = reader.next()) {
    if (item.kind == ArgumentItem::Kind::number) {
      run.number(item.text, Origin{});
    } else if (item.kind == ArgumentItem::Kind::option && item.option->name == OptionName::file) {
      // getopt_long's value is an argument or its end: a NUL-ended string.
      run.file(item.text.data());
    }
  }
  if (command_line.standard_input) run.file("-");
  return run.all_converted ? 0 : 1;
}

}  // namespace quarvel::dialogue::detail
