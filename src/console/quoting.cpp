#include <locale.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "console/standard_streams.hpp"

namespace quarvel::console {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// The escape of a byte inside $'...': the shell's own letter where it has one, else \xHH.
void append_escaped(std::string& out, unsigned char byte) {
  static constexpr std::string_view letters = "abtnvfr";
  switch (byte) {
    case 0x1B:
      out += "\\e";
      return;
    case '\\':
    case '\'':
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      return;
    default:
      break;
  }
  if (byte >= 7 && byte <= 13) {
    out.push_back('\\');
    out.push_back(letters[byte - 7]);
    return;
  }
  out += "\\x";
  out.push_back(hex_digits[byte >> 4]);
  out.push_back(hex_digits[byte & 15]);
}

// The environment's LC_CTYPE for this thread while it lives, without touching the process's own
// locale (which the number texts must never follow). The C locale where the environment's
// cannot be had.
class EnvironmentCtype {
 public:
  EnvironmentCtype() : locale_(::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    if (locale_ == static_cast<locale_t>(nullptr)) {
      locale_ = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }
    if (locale_ != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(locale_);
  }
  ~EnvironmentCtype() {
    if (locale_ == static_cast<locale_t>(nullptr)) return;
    ::uselocale(previous_);
    ::freelocale(locale_);
  }
  EnvironmentCtype(const EnvironmentCtype&) = delete;
  EnvironmentCtype& operator=(const EnvironmentCtype&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

// The length of the printable character at the start of `text` in the codeset in force, or 0
// when it is a control character, a quote, or no valid character at all.
std::size_t printable_length(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first == '\'') return 0;
  if (first < 0x80) return first >= 0x20 && first < 0x7F ? 1 : 0;
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t n = std::mbrtowc(&wide, text.data(), text.size(), &state);
  if (n == 0 || n > text.size()) return 0;  // NUL, an invalid or a cut-short sequence
  return std::iswprint(static_cast<wint_t>(wide)) ? n : 0;
}

// ASCII a shell reads as it is, in a word of its own.
bool plain_in_a_word(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_./+,:=@%^").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string quoted_name(std::string_view name) {
  bool plain = !name.empty();
  {
    const EnvironmentCtype ctype;
    for (std::size_t i = 0; i < name.size() && plain;) {
      const auto first = static_cast<unsigned char>(name[i]);
      const std::size_t n =
          first < 0x80 ? (plain_in_a_word(first) ? 1 : 0) : printable_length(name.substr(i));
      plain = n != 0;
      i += n;
    }
  }
  return plain ? std::string(name) : shell_quoted(name);
}

std::string shell_quoted(std::string_view text) {
  const EnvironmentCtype ctype;
  std::string plain = "'";
  std::string escaped = "$'";
  bool needs_escapes = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = printable_length(text.substr(i));
    if (n == 0) {
      needs_escapes = true;
      append_escaped(escaped, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    plain.append(text, i, n);
    if (text[i] == '\\') {
      escaped += "\\\\";
    } else {
      escaped.append(text, i, n);
    }
    i += n;
  }
  plain.push_back('\'');
  escaped.push_back('\'');
  return needs_escapes ? escaped : plain;
}

}  // namespace quarvel::console
