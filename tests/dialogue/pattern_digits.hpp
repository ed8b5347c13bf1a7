// The digits of an unsigned 32-bit pattern in a base that is a power of two, highest first: the
// tests' own way to the whole digits of a result block.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::dialogue::testing {

inline std::string digits(std::uint32_t v, unsigned bits_per_digit) {
  if (v == 0) return "0";
  std::string text;
  for (; v != 0; v >>= bits_per_digit) {
    text.insert(text.begin(), "0123456789ABCDEF"[v & ((1u << bits_per_digit) - 1)]);
  }
  return text;
}

}  // namespace quarvel::dialogue::testing
