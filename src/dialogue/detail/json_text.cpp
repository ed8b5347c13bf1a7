#include "dialogue/detail/json_text.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/numtext.hpp"

namespace quarvel::dialogue::detail {

namespace {

constexpr const char* hex_digits = numtext::digit_alphabet;

std::uint8_t byte_at(std::string_view text, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(text[i]);
}

bool continuation(std::string_view text, std::size_t i, std::uint8_t low = 0x80,
                  std::uint8_t high = 0xBF) noexcept {
  return i < text.size() && byte_at(text, i) >= low && byte_at(text, i) <= high;
}

// The length of the UTF-8 character of two or more bytes at text[i], or 0 where none begins
// there. The ranges of the second byte leave out the overlong forms, the surrogates
// (ED A0 to ED BF) and what lies beyond U+10FFFF (F4 90 on).
std::size_t character_length(std::string_view text, std::size_t i) noexcept {
  const std::uint8_t lead = byte_at(text, i);
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(text, i + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(text, i + 1, low, high) && continuation(text, i + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(text, i + 1, low, high) && continuation(text, i + 2) &&
                   continuation(text, i + 3)
               ? 4
               : 0;
  }
  return 0;
}

// A byte a JSON string holds as it is: printable ASCII but the quote and the backslash.
constexpr bool is_plain(std::uint8_t byte) noexcept {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

void append_unicode_escape(std::string& out, unsigned code) {
  out += "\\u00";
  out.push_back(hex_digits[(code >> 4) & 15]);
  out.push_back(hex_digits[code & 15]);
}

// The escape of an ASCII byte that a JSON string cannot hold as it is, or that is a control
// character; false for one that goes in as it is.
bool append_ascii_escape(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    case '\b':
      out += "\\b";
      return true;
    case '\f':
      out += "\\f";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case '\t':
      out += "\\t";
      return true;
    default:
      break;
  }
  if (byte >= 0x20 && byte != 0x7F) return false;
  append_unicode_escape(out, byte);
  return true;
}

void append_member(std::string& out, std::string_view name, std::string_view value) {
  out += ",\"";
  out += name;
  out += "\":";
  append_json_string(out, value);
}

}  // namespace

bool append_json_string(std::string& out, std::string_view text) {
  bool all_utf8 = true;
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII goes in at once: the texts of exact mode are millions of digits.
    std::size_t plain = i;
    while (plain < text.size() && is_plain(byte_at(text, plain))) ++plain;
    out.append(text, i, plain - i);
    i = plain;
    if (i == text.size()) break;
    const std::uint8_t byte = byte_at(text, i);
    if (byte < 0x80) {
      if (!append_ascii_escape(out, byte)) out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const std::size_t length = character_length(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD, in place of the byte
      all_utf8 = false;
      ++i;
      continue;
    }
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
    if (byte == 0xC2 && byte_at(text, i + 1) <= 0x9F) {
      append_unicode_escape(out, byte_at(text, i + 1));
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  out.push_back('"');
  return all_utf8;
}

void append_json_object(std::string& out, std::string_view input, const NumberOutcome& outcome) {
  out += "{\"input\":";
  if (!append_json_string(out, input)) {
    out += ",\"input_bytes\":\"";
    for (const char c : input) {
      const auto byte = static_cast<std::uint8_t>(c);
      out.push_back(hex_digits[byte >> 4]);
      out.push_back(hex_digits[byte & 15]);
    }
    out.push_back('"');
  }
  if (outcome.converted) {
    append_member(out, "octal", outcome.texts.octal);
    append_member(out, "hexadecimal", outcome.texts.hexadecimal);
    append_member(out, "binary", outcome.texts.binary);
  } else {
    append_member(out, "error", outcome.message);
  }
  out.push_back('}');
}

}  // namespace quarvel::dialogue::detail
