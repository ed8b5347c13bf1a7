#include "dialogue/detail/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/standard_streams.hpp"

namespace quarvel::dialogue::detail {

namespace {

// What getopt_long returns for a row: its short name, or for a long option alone a code past
// every character.
constexpr int long_only_codes = 256;

int code_of(const Option& option, std::size_t row) noexcept {
  return option.short_name != 0 ? option.short_name : long_only_codes + static_cast<int>(row);
}

bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string long_form(const Option& option) {
  std::string text = "'--";
  text += option.long_name;
  text += '\'';
  return text;
}

// The rows whose long name begins with `given` (the name of "--given=value", without its value).
std::vector<const Option*> rows_beginning(std::span<const Option> table, std::string_view given) {
  std::vector<const Option*> rows;
  for (const Option& option : table) {
    if (option.long_name.starts_with(given)) rows.push_back(&option);
  }
  return rows;
}

}  // namespace

bool looks_like_option(std::string_view argument) noexcept {
  if (argument.size() < 2 || argument[0] != '-') return false;
  return argument[1] == '-' || is_letter(argument[1]);
}

ArgumentReader::ArgumentReader(std::span<char* const> argv, std::span<const Option> table,
                               bool options_anywhere)
    : argv_(argv), table_(table), options_anywhere_(options_anywhere) {
  // "+": the arguments are not moved, and getopt_long stops at each number, which is read here;
  // ":": a missing value is told apart from an unknown option, and getopt_long prints nothing.
  short_options_ = "+:";
  for (std::size_t row = 0; row < table.size(); ++row) {
    const Option& option = table[row];
    const bool takes_value = !option.value.empty();
    if (option.short_name != 0) {
      short_options_ += option.short_name;
      if (takes_value) short_options_ += ':';
    }
    // Every long name is a literal: its data ends in the NUL that getopt_long looks for.
    long_options_.push_back({option.long_name.data(), takes_value ? required_argument : no_argument,
                             nullptr, code_of(option, row)});
  }
  long_options_.push_back({nullptr, 0, nullptr, 0});
}

ArgumentItem ArgumentReader::next() {
  while (position_ < argv_.size()) {
    if (inside_group_) return read_option();
    const std::string_view argument = argv_[position_];
    if (!options_ended_ && argument == "--") {
      options_ended_ = true;
      ++position_;
      continue;
    }
    if (options_ended_ || !looks_like_option(argument)) {
      ++position_;
      if (!options_anywhere_) options_ended_ = true;
      return {ArgumentItem::Kind::number, nullptr, argument, {}};
    }
    return read_option();
  }
  return {};
}

// getopt_long reads the arguments from the one at position_ on, as if they came right after the
// program's name: set to 0, optind makes glibc start afresh there, so nothing an earlier reader
// or an earlier argument left in its state is used. Inside a group it goes on where it was.
ArgumentItem ArgumentReader::read_option() {
  const std::size_t before = position_ - 1;
  if (!inside_group_) optind = 0;
  opterr = 0;
  const int code = ::getopt_long(static_cast<int>(argv_.size() - before), argv_.data() + before,
                                 short_options_.c_str(), long_options_.data(), nullptr);
  // optind stays on an argument until the last option of its group is read, and moves past the
  // next argument as well when that is the option's value.
  const std::size_t at = position_;
  position_ = before + static_cast<std::size_t>(std::max(optind, 1));
  inside_group_ = position_ == at;
  if (code == '?' || code == ':') return option_error(code, at);
  const Option* option = option_of(code);
  if (option == nullptr) return option_error('?', at);  // not one of the table's codes
  const std::string_view value = option->value.empty() || optarg == nullptr ? "" : optarg;
  return {ArgumentItem::Kind::option, option, value, {}};
}

// The messages are getopt_long's own words for each fault, with the argument quoted as every
// message of the program quotes a text from outside.
ArgumentItem ArgumentReader::option_error(int code, std::size_t at) const {
  const std::string_view argument = argv_[at];
  const Option* option = option_of(optopt);
  std::string message;
  if (!argument.starts_with("--")) {
    message = code == ':' ? "option requires an argument -- " : "invalid option -- ";
    message += console::shell_quoted(std::string(1, static_cast<char>(optopt)));
  } else if (option != nullptr) {
    message = "option ";
    message += long_form(*option);
    message += code == ':' ? " requires an argument" : " doesn't allow an argument";
  } else {
    const std::string_view given = argument.substr(2, argument.find('=') - 2);
    const std::vector<const Option*> rows = rows_beginning(table_, given);
    message = rows.size() > 1 ? "option " : "unrecognized option ";
    message += console::shell_quoted(argument);
    if (rows.size() > 1) {
      message += " is ambiguous; possibilities:";
      for (const Option* row : rows) {
        message += ' ';
        message += long_form(*row);
      }
    }
  }
  return {ArgumentItem::Kind::usage_error, nullptr, {}, std::move(message)};
}

const Option* ArgumentReader::option_of(int code) const noexcept {
  for (std::size_t row = 0; row < table_.size(); ++row) {
    if (code_of(table_[row], row) == code) return &table_[row];
  }
  return nullptr;
}

std::string options_help(std::span<const Option> table) {
  // "-f, --file=FILE", or "    --json" for a long option alone, padded to the longest.
  std::vector<std::string> forms;
  std::size_t width = 0;
  for (const Option& option : table) {
    std::string form =
        option.short_name != 0 ? std::string("-") + option.short_name + ", " : "    ";
    form += "--";
    form += option.long_name;
    if (!option.value.empty()) {
      form += '=';
      form += option.value;
    }
    width = std::max(width, form.size());
    forms.push_back(std::move(form));
  }
  std::string help;
  const auto add = [&](std::string_view form, std::string_view text) {
    help += "  ";
    help += form;
    help.append(width + 2 - form.size(), ' ');
    help += text;
    help += '\n';
  };
  for (std::size_t row = 0; row < table.size(); ++row) add(forms[row], table[row].help);
  add("--", "end the options: every later argument is a NUMBER");
  return help;
}

}  // namespace quarvel::dialogue::detail
