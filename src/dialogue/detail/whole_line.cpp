#include "dialogue/detail/whole_line.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dialogue/detail/keys.hpp"
#include "dialogue/detail/line_editor.hpp"

namespace quarvel::dialogue {

std::optional<WholeLine> whole_line(std::string_view bytes, std::uint8_t previous) noexcept {
  std::size_t start = 0;
  if (previous == control::enter && !bytes.empty() &&
      static_cast<std::uint8_t>(bytes[0]) == control::line_feed) {
    start = 1;
  }
  // The first byte below 32 ends the plain characters.
  const auto end = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(),
                                [](char c) { return static_cast<std::uint8_t>(c) < ' '; });
  if (end == bytes.end()) return std::nullopt;
  const auto line_end = static_cast<std::uint8_t>(*end);
  if (line_end != control::enter && line_end != control::line_feed) return std::nullopt;
  const auto at = static_cast<std::size_t>(end - bytes.begin());
  return WholeLine{bytes.substr(start, std::min(at - start, max_line_length)), at + 1, line_end};
}

}  // namespace quarvel::dialogue
