#include "console/detail/terminfo.hpp"

#include <term.h>
#include <unistd.h>

namespace quarvel::console::detail {

namespace {

// tigetstr's answer for "no such string": a null pointer for one the entry lacks or cancels,
// (char*)-1 for a name the entry does not know as a string (an extended one it has not got).
bool is_string(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

const std::string* Description::find(std::string_view name) const {
  const auto found = strings.find(name);
  return found == strings.end() ? nullptr : &found->second;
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

std::optional<Description> read_description(const char* type) {
  int status = 0;
  // The descriptor only lets the library read the terminal's modes and size; it writes nothing.
  if (::setupterm(type, STDOUT_FILENO, &status) != 0 || cur_term == nullptr) return std::nullopt;
  Description d;
  for (const std::string_view name : described_strings) {
    const std::string key(name);
    const char* value = ::tigetstr(key.c_str());
    if (is_string(value)) d.strings.emplace(key, without_padding(value));
  }
  d.colours = ::tigetnum("colors");
  d.auto_margins = ::tigetflag("am") > 0;
  d.pending_wrap = ::tigetflag("xenl") > 0;
  // Everything needed is copied: the library's terminal goes at once, whatever way the run ends.
  ::del_curterm(cur_term);
  return d;
}

std::string expand(const std::string& capability, int first, int second) {
  const char* out = ::tparm(capability.c_str(), static_cast<long>(first), static_cast<long>(second),
                            0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string() : without_padding(out);
}

}  // namespace quarvel::console::detail
