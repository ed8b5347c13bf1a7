/*
 * Turns a key code into the readable text used in transcripts. The code's range picks the form:
 * characters show as themselves, as a short name or in hex, while extended, function and Alt keys
 * get names in angle brackets. Character and Alt keys share one naming helper, whose empty result
 * makes the caller fall back to hex.
 */
#include "dialogue/detail/keys.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quarvel::dialogue::detail {

namespace {

// Indexed by code minus Key::up, so the order must follow the enumerators from up (256) to
// alt_other (280) without a gap.
constexpr std::array<std::string_view, 25> extended_names = {
    "up",        "down",     "left",      "right",     "home",      "end",       "pgup",
    "pgdn",      "ins",      "del",       "ctrl-up",   "ctrl-down", "ctrl-left", "ctrl-right",
    "ctrl-home", "ctrl-end", "ctrl-pgup", "ctrl-pgdn", "ctrl-ins",  "ctrl-del",  "shift-tab",
    "ctrl-2",    "break",    "refused",   "alt-other"};

std::string hex_name(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "<0x%02x>", static_cast<unsigned>(code) & 0xFFu);
  return text;
}

std::string character_name(std::uint8_t code) {
  switch (code) {
    case control::ctrl_c:
      return "ctrl-c";
    case control::backspace:
      return "bs";
    case control::tab:
      return "tab";
    case control::enter:
      return "enter";
    case control::escape:
      return "esc";
    case ' ':
      return "space";
    case '<':
      return "lt";
    default:
      break;
  }
  // A bare '<' never gets here, having become "lt" above, so in a transcript '<' only opens a
  // bracketed name.
  if (code > ' ' && code < control::rubout) return std::string(1, static_cast<char>(code));
  return {};
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) about a literal joined to a temporary.
std::string bracketed(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size() + 2);
  out += '<';
  out += a;
  out += b;
  out += c;
  out += '>';
  return out;
}

}  // namespace

std::string key_name(Key key) {
  const int code = static_cast<int>(key);
  if (is_character(key)) {
    const std::string name = character_name(code_of(key));
    if (name.empty()) return hex_name(code);
    if (name.size() == 1) return name;
    return bracketed(name);
  }
  if (code >= static_cast<int>(Key::up) &&
      code < static_cast<int>(Key::up) + static_cast<int>(extended_names.size())) {
    return bracketed(extended_names[static_cast<std::size_t>(code - static_cast<int>(Key::up))]);
  }
  if (is_function_key(key)) {
    // In the order of Modifier's values: code 334 is 14 past function_first, 14 / 12 gives
    // "shift-" and 14 % 12 + 1 gives 3, hence "<shift-f3>".
    static constexpr std::array<std::string_view, 4> prefix = {"", "shift-", "ctrl-", "alt-"};
    return bracketed(prefix[static_cast<std::size_t>(function_key_modifier(key))], "f",
                     std::to_string(function_key_number(key)));
  }
  if (is_alt_key(key)) {
    const std::uint8_t byte = alt_key_byte(key);
    std::string name = character_name(byte);
    // Cuts the brackets off "<0x01>" so that the result is "<alt-0x01>", not nested brackets.
    if (name.empty()) name = hex_name(byte).substr(1, 4);
    return bracketed("alt-", name);
  }
  // Codes in the gaps between the ranges, such as 0 or 300, still get a distinct name.
  return bracketed("key-", std::to_string(code));
}

}  // namespace quarvel::dialogue::detail
