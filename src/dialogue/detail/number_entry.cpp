#include "dialogue/detail/number_entry.hpp"

#include <cstdint>

namespace quarvel::dialogue::detail {

namespace {

// What a NUL byte of redirected input is taken as: the PC character set's small square.
constexpr std::uint8_t nul_stand_in = 254;

}  // namespace

Key redirected_key(std::uint8_t byte, std::uint8_t previous) noexcept {
  if (byte == control::ctrl_2) return character(nul_stand_in);  // NUL, as Ctrl-2 types it
  if (byte == control::line_feed && previous != control::enter) return character(control::enter);
  return character(byte);
}

}  // namespace quarvel::dialogue::detail
