#include "dialogue/detail/whole_line.hpp"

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

namespace {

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
std::size_t first_control_byte(std::string_view bytes, std::size_t from) noexcept {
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

}  // namespace

LineScan scan_line(std::string_view bytes, std::uint8_t previous) noexcept {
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

}  // namespace quarvel::dialogue::detail
