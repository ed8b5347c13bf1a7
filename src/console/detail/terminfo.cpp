#include "console/detail/terminfo.hpp"

#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quarvel::console::detail {

namespace {

// tigetstr's answer for "no such string": a null pointer for one the entry lacks or cancels,
// (char*)-1 for a name the entry does not know as a string (an extended one it has not got).
bool is_string(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// The library's own places, after those the environment names (as infocmp -D lists them).
constexpr std::string_view system_terminfo = "/usr/share/terminfo";
constexpr std::string_view system_places[] = {"/etc/terminfo", "/lib/terminfo", system_terminfo};

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A run of at most `most` digits from `i` (none is fine); false when it is longer.
bool skip_digits(std::string_view text, std::size_t& i, std::size_t most) noexcept {
  const std::size_t start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i - start <= most;
}

// The printf-like code that `i` stands in after "%": [:][flags][width[.precision]] and one of
// d o x X. A wider field than three digits is refused: the library would fill it in full.
bool skip_formatted_number(std::string_view text, std::size_t& i) noexcept {
  constexpr std::size_t widest = 3;
  if (i < text.size() && text[i] == ':') ++i;
  while (i < text.size() &&
         (text[i] == '-' || text[i] == '+' || text[i] == '#' || text[i] == ' ')) {
    ++i;
  }
  if (!skip_digits(text, i, widest)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!skip_digits(text, i, widest)) return false;
  }
  return i < text.size() && std::string_view("doxX").find(text[i]) != std::string_view::npos;
}

}  // namespace

bool numeric_parameters_only(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (++i == text.size()) return false;
    const char code = text[i];
    switch (code) {
      case '%':
      case 'c':
      case 'i':
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '>':
      case '<':
      case 'A':
      case 'O':
      case '!':
      case '~':
      case '?':
      case 't':
      case 'e':
      case ';':
        continue;
      case 'p':
        if (++i == text.size() || text[i] < '1' || text[i] > '9') return false;
        continue;
      case 'P':
      case 'g':
        if (++i == text.size() || !is_letter(text[i])) return false;
        continue;
      case '\'':
        // One character between quotes.
        if (i + 2 >= text.size() || text[i + 2] != '\'') return false;
        i += 2;
        continue;
      case '{': {
        ++i;
        if (i < text.size() && text[i] == '-') ++i;
        const std::size_t digits_start = i;
        if (!skip_digits(text, i, 9) || i == digits_start) return false;
        if (i == text.size() || text[i] != '}') return false;
        continue;
      }
      default:
        // %s and %l take a text; anything else the library does not know.
        if (!skip_formatted_number(text, i)) return false;
        continue;
    }
  }
  return true;
}

const std::string* Description::find(std::string_view name) const {
  const auto found = strings.find(name);
  if (found == strings.end() || !numeric_parameters_only(found->second)) return nullptr;
  return &found->second;
}

std::string without_padding(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "$<") == 0) {
      const std::size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos &&
          text.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::optional<std::string> entry_file(std::string_view type) {
  if (type.empty() || type == "." || type == ".." || type.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<std::string> places;
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr) {
    places.emplace_back(terminfo);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    places.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr) {
    std::string_view rest = dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view place = rest.substr(0, colon);
      places.emplace_back(place.empty() ? system_terminfo : place);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const std::string_view place : system_places) places.emplace_back(place);
  for (const std::string& place : places) {
    // A place that is no folder is passed over, as the library passes it.
    struct stat st {};
    if (::stat(place.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::string path = place + "/" + type.front() + "/" + std::string(type);
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return std::nullopt;
}

std::optional<Description> read_description(const char* type) {
  const char* named = type != nullptr ? type : std::getenv("TERM");
  if (named == nullptr) return std::nullopt;
  const std::optional<std::string> file = entry_file(named);
  struct stat st {};
  if (!file || ::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  int status = 0;
  // The descriptor only lets the library read the terminal's modes and size; it writes nothing.
  if (::setupterm(type, STDOUT_FILENO, &status) != 0 || cur_term == nullptr) return std::nullopt;
  Description d;
  d.type = named;
  for (const std::string_view name : described_strings) {
    const std::string key(name);
    const char* value = ::tigetstr(key.c_str());
    if (is_string(value)) d.strings.emplace(key, without_padding(value));
  }
  d.colours = ::tigetnum("colors");
  d.auto_margins = ::tigetflag("am") > 0;
  d.pending_wrap = ::tigetflag("xenl") > 0;
  d.back_colour_erase = ::tigetflag("bce") > 0;
  // Everything needed is copied: the library's terminal goes at once, whatever way the run ends.
  ::del_curterm(cur_term);
  return d;
}

std::string expand(const std::string& capability, int first, int second) {
  if (!numeric_parameters_only(capability)) return {};
  const char* out = ::tparm(capability.c_str(), static_cast<long>(first), static_cast<long>(second),
                            0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string() : without_padding(out);
}

}  // namespace quarvel::console::detail
