#include "console/detail/codeset.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <optional>

#include "console/detail/glyphs.hpp"

namespace quarvel::console::detail {

namespace {

// Upper case, without the '-', '_' and '.' that spellings of one name differ in.
std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == '.') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// The names glibc and others give the C locale's codeset.
bool names_ascii(std::string_view name) {
  const std::string f = folded(name);
  return f.empty() || f == "ANSIX341968" || f == "ASCII" || f == "USASCII" || f == "646";
}

// One conversion descriptor, closed with its owner.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (usable()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool usable() const noexcept { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, from the initial shift state; nothing when any of it fails.
  std::optional<std::string> convert(std::string_view input) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(input);
    char out[16];
    char* in_ptr = in.data();
    char* out_ptr = out;
    std::size_t in_left = in.size();
    std::size_t out_left = sizeof out;
    if (::iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    return std::string(out, sizeof out - out_left);
  }

 private:
  iconv_t cd_;
};

std::string utf32le(char32_t code_point) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((code_point >> shift) & 0xFF));
  }
  return out;
}

bool holds_control_byte(std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

}  // namespace

char ascii_stand_in(char32_t glyph) noexcept {
  switch (glyph) {
    case 0x2500:  // light and double horizontal lines
    case 0x2550:
      return '-';
    case 0x2502:  // light and double vertical lines
    case 0x2551:
      return '|';
    default:
      // The corners, tees and crosses of the box-drawing block.
      return glyph >= 0x2500 && glyph <= 0x257F ? '+' : '?';
  }
}

bool names_utf8(std::string_view name) noexcept {
  static constexpr std::string_view wanted = "UTF8";
  std::size_t matched = 0;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper == wanted[matched]) {
      if (++matched == wanted.size()) return true;
    } else {
      matched = upper == wanted[0] ? 1 : 0;
    }
  }
  return false;
}

Codeset::Codeset() {
  for (std::size_t c = 0; c < bytes_.size(); ++c) append_utf8(bytes_[c], pc_glyphs[c]);
}

Codeset Codeset::named(std::string_view name) {
  Codeset set;
  if (names_utf8(name)) return set;
  set.keyboard_.utf8 = false;
  set.keyboard_.codes.fill(0);
  const std::string to(name);
  Converter out(to.c_str(), "UTF-32LE");
  Converter in("UTF-32LE", to.c_str());
  const bool converts = !names_ascii(name) && out.usable() && in.usable();
  for (std::size_t c = 0; c < set.bytes_.size(); ++c) {
    const char32_t glyph = pc_glyphs[c];
    std::optional<std::string> bytes;
    if (converts) {
      bytes = out.convert(utf32le(glyph));
    } else if (glyph < 0x80) {
      bytes = std::string(1, static_cast<char>(glyph));
    }
    if (!bytes || bytes->empty() || holds_control_byte(*bytes)) {
      bytes = std::string(1, ascii_stand_in(glyph));
    }
    set.bytes_[c] = *bytes;
  }
  if (!converts) return set;
  // A byte that is a character of its own in the codeset; the lead bytes of a codeset of several
  // bytes per character are not, and stay without a code.
  for (std::size_t b = 0x80; b <= 0xFF; ++b) {
    const auto wide = in.convert(std::string(1, static_cast<char>(b)));
    if (!wide || wide->size() != 4) continue;
    char32_t code_point = 0;
    for (int i = 3; i >= 0; --i) {
      code_point =
          (code_point << 8) | static_cast<unsigned char>((*wide)[static_cast<std::size_t>(i)]);
    }
    if (const auto code = pc_code_of(code_point)) set.keyboard_.codes[b - 0x80] = *code;
  }
  return set;
}

Codeset Codeset::of_locale() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string name;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = ::nl_langinfo(CODESET);
    name = codeset != nullptr ? codeset : "";
  } else {
    // The locale the environment names is not installed here, which leaves the C locale. A name
    // that says UTF-8 is still taken at its word: the terminal it was set for shows UTF-8.
    const char* named_locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        named_locale = value;
        break;
      }
    }
    name = named_locale != nullptr && names_utf8(named_locale) ? "UTF-8" : "ANSI_X3.4-1968";
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return named(name);
}

}  // namespace quarvel::console::detail
