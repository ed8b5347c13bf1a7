// The terminal's description from the system's terminfo database, read once through the terminfo
// library, and the putting together of its parameterised strings. The only part of the program
// that includes the library's header: its macros take common words (lines, columns, bell).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::console::detail {

// The capabilities the console asks a description for, by their terminfo names.
inline constexpr std::array<std::string_view, 26> described_strings = {
    "cup",   "csr",   "ind",  "indn", "civis", "cnorm", "cvvis", "Ss",  "Se",
    "setaf", "setab", "sgr0", "bold", "blink", "bel",   "cuf",   "cub", "cub1",
    "cr",    "cud1",  "ed",   "el",   "clear", "ich",   "ich1",  "rev",
};

// A description as the database gave it: the type it was found by, the strings it has (padding
// removed), the number of colours and three flags.
struct Description {
  std::string type;  // the terminal type, as TERM (or the caller) named it
  std::map<std::string, std::string, std::less<>> strings;
  int colours = -1;                // colors; -1 when not given
  bool auto_margins = false;       // am: writing the last column goes on at the next row
  bool pending_wrap = false;       // xenl: ... only once the next character comes (VT100)
  bool back_colour_erase = false;  // bce: what is erased takes the background in force

  // The string of that name; nullptr when the description lacks it or when the string fails
  // numeric_parameters_only, so that such a string is as good as missing wherever it is asked for.
  const std::string* find(std::string_view name) const;
};

// The description of the named terminal type (TERM when `type` is null); nothing when no type is
// named, the database has no entry for it, or the entry the library would read is not a regular
// file (entry_file). No terminal stays set up in the library afterwards.
std::optional<Description> read_description(const char* type = nullptr);

// The file the terminfo library would read for the type: the first readable one of that name in
// its places that are folders, searched in its order (TERMINFO; $HOME/.terminfo; each place of
// TERMINFO_DIRS, an empty one standing for the system's; then the system's /etc/terminfo,
// /lib/terminfo and /usr/share/terminfo), as <place>/<first letter>/<type>; nothing when none holds
// one, or for a type the library refuses (empty, "." or "..", or with a "/"). The library opens
// what it finds as it is: a FIFO there would keep the program waiting for ever at start, a terminal
// device would swallow typed lines. So it is only let read a regular file.
std::optional<std::string> entry_file(std::string_view type);

// Whether a capability's `%` codes are all of the kind the program gives it: numbers and
// arithmetic on them (%p1 to %p9, %d %o %x %X %c with flags and a width of at most three digits,
// %i, %{n}, %'c', the variables, the operators, %? %t %e %;, %%). A code that takes a text (%s,
// %l) would make the library read a number the program passed as an address, and a code the
// library does not know is not guessed at: either fails the check. A description is data from the
// environment (TERM, TERMINFO), so every string is checked before the library sees it.
bool numeric_parameters_only(std::string_view capability) noexcept;

// The string with its parameters put in (tparm with its nine parameters), padding removed;
// empty for a string that fails numeric_parameters_only.
std::string expand(const std::string& capability, int first = 0, int second = 0);

// Without the padding that only the library's output function acts on ("$<5>", "$<2*/>").
std::string without_padding(std::string_view text);

}  // namespace quarvel::console::detail
