// The command line's options, one table, and the reading of the arguments as the tools built on
// glibc's getopt_long read theirs: a long option by any prefix that no other option has
// (--js), short options grouped (-hV), an option's value joined to it or the next argument
// (-fFILE, -f FILE, --file=FILE, --file FILE), options anywhere among the numbers, and "--"
// ending them. getopt_long reads every option; what it cannot know is left to the reader here:
// an argument that begins with "-" and no letter is a number (-1.25, -.5, -&H1F), not a group
// of short options, and the messages show the arguments quoted, so that no byte from outside
// acts on the terminal.
//
// A new option is one row of the table and one name: the help lists it from the row.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::dialogue::detail {

enum class OptionName { file, json, exact, digits, bits, help, version };

struct Option {
  OptionName name;
  std::string_view long_name;  // without its "--"
  char short_name;             // 0 for none
  std::string_view value;      // the name of the value the option takes, for the help; "" for none
  std::string_view help;       // one line of the help
};

inline constexpr Option options[] = {
    {OptionName::file, "file", 'f', "FILE",
     "convert each line of FILE as a NUMBER (- for standard input)"},
    {OptionName::json, "json", 0, "", "write each conversion as one line of JSON"},
    {OptionName::exact, "exact", 'x', "", "convert the exact value of each NUMBER, of any length"},
    {OptionName::digits, "digits", 0, "N",
     "with --exact, show at most N fraction digits (default 100)"},
    {OptionName::bits, "bits", 0, "N", "with --exact, write negatives in N-bit two's complement"},
    {OptionName::help, "help", 'h', "", "print this help and exit"},
    {OptionName::version, "version", 'V', "", "print the version and exit"},
};

// One thing the command line holds, in the order given.
struct ArgumentItem {
  enum class Kind { option, number, usage_error, end };
  Kind kind = Kind::end;
  const Option* option = nullptr;  // for option
  // For option, its value (empty when it takes none); for number, the argument.
  std::string_view text;
  // For usage_error, what is wrong, as getopt_long's callers word it ("unrecognized option
  // '--bogus'"), the text from outside quoted.
  std::string message;
};

// Reads the arguments one item at a time. getopt_long keeps its state in globals: one reader at
// a time, and a new one starts from the first argument again.
class ArgumentReader {
 public:
  // `argv`: the program's name and then its arguments, as main has them (getopt_long is asked
  // not to move them: they are read in place, and may be read again by the next reader).
  // `options_anywhere`: an option may follow a number, as GNU programs have it unless
  // POSIXLY_CORRECT is set; otherwise the first number ends the options.
  ArgumentReader(std::span<char* const> argv, std::span<const Option> table, bool options_anywhere);
  ArgumentReader(const ArgumentReader&) = delete;
  ArgumentReader& operator=(const ArgumentReader&) = delete;

  ArgumentItem next();

 private:
  ArgumentItem read_option();
  ArgumentItem option_error(int code, std::size_t at) const;
  const Option* option_of(int code) const noexcept;

  std::span<char* const> argv_;
  std::span<const Option> table_;
  bool options_anywhere_;
  std::size_t position_ = 1;  // of the next argument to read
  bool options_ended_ = false;
  bool inside_group_ = false;  // getopt_long is part-way through a group of short options
  std::string short_options_;
  std::vector<::option> long_options_;
};

// An argument that begins with "--" and more, or with "-" and a letter, is an option (or starts
// a group of them); every other one is a number (a lone "-" too).
bool looks_like_option(std::string_view argument) noexcept;

// The options' lines of the help, one a row of the table ("  -f, --file=FILE  convert ..."), and
// the line of "--" after them.
std::string options_help(std::span<const Option> table);

}  // namespace quarvel::dialogue::detail
