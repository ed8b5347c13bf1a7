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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// `bytes`: the input from where the line starts; `previous`: the byte before them (0 at the start
// of the input).
LineScan scan_line(std::string_view bytes, std::uint8_t previous) noexcept;

// The whole line, or nullopt when the line is not one of plain characters up to its line end
// among the bytes.
inline std::optional<WholeLine> whole_line(std::string_view bytes, std::uint8_t previous) noexcept {
  const LineScan scan = scan_line(bytes, previous);
  if (scan.kind != LineScan::Kind::whole) return std::nullopt;
  return scan.line;
}

}  // namespace quarvel::dialogue::detail
