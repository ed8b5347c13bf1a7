// A line of redirected input taken whole, in place of the line editor fed one byte at a time.
//
// With no screen shown anywhere, the editor fed the bytes of a line that holds only characters
// (bytes 32 to 255) up to its carriage return or line feed ends with those characters as they
// came, cut at the 255 the line holds: each of them is written at the end of the line in
// overwrite mode, each one beyond 255 is refused with a bell that sounds nowhere, and the line
// end finishes the line. A line feed right after a carriage return, which ended the line before,
// does nothing there (it only switches insert mode off, and insert mode is off at the start).
// Any other byte before the line end, or no line end among the bytes at hand, leaves the line to
// the editor.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "dialogue/detail/keys.hpp"
#include "dialogue/detail/line_editor.hpp"

namespace quarvel::dialogue::detail {

struct WholeLine {
  std::string_view line;  // the finished entry line: a part of the bytes
  std::size_t length;     // how many bytes it takes, its line end included
  std::uint8_t last;      // the last of them, the line end
};

// What the bytes hold from where the line starts: the whole line; a byte below 32 before its end
// that ends no line, which leaves the line to the editor; or only plain characters, the line
// going on beyond them.
struct LineScan {
  enum class Kind { whole, for_the_editor, unfinished };
  Kind kind;
  WholeLine line;  // whole: the line
};

// The bytes of the eight below 32 get their top bit set in the mask: subtracting 32 from each
// borrows into its top bit only from a byte below 32 (one from 128 up has its own top bit set,
// which ~eight drops). A borrow can also mark a byte that follows a marked one in the order of
// significance, never one before the first: the lowest marked byte is a control byte.
constexpr std::uint64_t control_bytes(std::uint64_t eight) noexcept {
  return (eight - 0x2020202020202020u) & ~eight & 0x8080808080808080u;
}

// The index of the first byte below 32 from `from` on, or the size: eight bytes at a time. Where
// memory order is the order of significance from the lowest (little-endian), the lowest marked
// byte is the first; elsewhere the marked eight are looked at byte by byte.
inline std::size_t first_control_byte(std::string_view bytes, std::size_t from) noexcept {
  std::size_t i = from;
  for (; bytes.size() - i >= 8; i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + i, 8);
    const std::uint64_t marked = control_bytes(eight);
    if (marked == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return i + static_cast<std::size_t>(std::countr_zero(marked) / 8);
    }
    break;
  }
  while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) >= ' ') ++i;
  return i;
}

// `bytes`: the input from where the line starts; `previous`: the byte before them (0 at the start
// of the input). Inline: a batch scans a line a number.
inline LineScan scan_line(std::string_view bytes, std::uint8_t previous) noexcept {
  std::size_t start = 0;
  if (previous == control::enter && !bytes.empty() &&
      static_cast<std::uint8_t>(bytes[0]) == control::line_feed) {
    start = 1;
  }
  // The first byte below 32 ends the plain characters.
  const std::size_t at = first_control_byte(bytes, start);
  if (at == bytes.size()) return {LineScan::Kind::unfinished, {}};
  const auto line_end = static_cast<std::uint8_t>(bytes[at]);
  if (line_end != control::enter && line_end != control::line_feed) {
    return {LineScan::Kind::for_the_editor, {}};
  }
  return {LineScan::Kind::whole,
          {bytes.substr(start, std::min(at - start, max_line_length)), at + 1, line_end}};
}

// The whole line, or nullopt when the line is not one of plain characters up to its line end
// among the bytes.
inline std::optional<WholeLine> whole_line(std::string_view bytes, std::uint8_t previous) noexcept {
  const LineScan scan = scan_line(bytes, previous);
  if (scan.kind != LineScan::Kind::whole) return std::nullopt;
  return scan.line;
}

}  // namespace quarvel::dialogue::detail
