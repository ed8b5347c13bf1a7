// A reader of the JSON the tests get back: one object of string members a line, read as a JSON
// parser reads it (RFC 8259), written apart from the program's writer. It refuses what a strict
// parser refuses: a control character not escaped, a byte that is no part of a UTF-8 character,
// an escape it does not know, a lone surrogate, anything after the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::dialogue::testing {

// The members in their order, each value decoded into its UTF-8 bytes.
using JsonObject = std::vector<std::pair<std::string, std::string>>;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonObject> object() {
    JsonObject members;
    skip_space();
    if (!take('{')) return std::nullopt;
    skip_space();
    if (take('}')) return end_of_text(members);
    for (;;) {
      skip_space();
      std::optional<std::string> name = string();
      skip_space();
      if (!name || !take(':')) return std::nullopt;
      skip_space();
      std::optional<std::string> value = string();
      if (!value) return std::nullopt;
      members.emplace_back(std::move(*name), std::move(*value));
      skip_space();
      if (take('}')) return end_of_text(members);
      if (!take(',')) return std::nullopt;
    }
  }

 private:
  std::optional<JsonObject> end_of_text(const JsonObject& members) {
    skip_space();
    if (at_ != text_.size()) return std::nullopt;
    return members;
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const auto c = static_cast<std::uint8_t>(text_[at_]);
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        if (!escape(out)) return std::nullopt;
        continue;
      }
      const std::size_t n = utf8_length(c);
      if (n == 0 || at_ + n > text_.size()) return std::nullopt;
      std::uint32_t code = c & (0x7Fu >> n);
      for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<std::uint8_t>(text_[at_ + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3Fu);
      }
      // The shortest form only, no surrogates, nothing beyond U+10FFFF.
      const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      if (n > 1 && (code < least[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
        return std::nullopt;
      }
      out.append(text_, at_, n);
      at_ += n;
    }
    return std::nullopt;
  }

  static std::size_t utf8_length(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
  }

  bool escape(std::string& out) {
    ++at_;  // the backslash
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    const std::string_view simple = "\"\\/bfnrt";
    const std::string_view meant = "\"\\/\b\f\n\r\t";
    if (const std::size_t k = simple.find(c); k != std::string_view::npos) {
      out.push_back(meant[k]);
      return true;
    }
    if (c != 'u') return false;
    std::optional<std::uint32_t> code = hex4();
    if (!code) return false;
    if (*code >= 0xDC00 && *code <= 0xDFFF) return false;  // a low surrogate alone
    if (*code >= 0xD800 && *code <= 0xDBFF) {
      if (!take('\\') || !take('u')) return false;
      const std::optional<std::uint32_t> low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_utf8(out, *code);
    return true;
  }

  std::optional<std::uint32_t> hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      const std::string_view digits = "0123456789abcdef";
      const char lower = h >= 'A' && h <= 'F' ? static_cast<char>(h - 'A' + 'a') : h;
      const std::size_t d = digits.find(lower);
      if (d == std::string_view::npos) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
  }

  static void append_utf8(std::string& out, std::uint32_t code) {
    const auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The object of one line, or nullopt where the line is not one.
inline std::optional<JsonObject> read_json_object(std::string_view line) {
  return JsonReader(line).object();
}

}  // namespace quarvel::dialogue::testing
