// The exact value of a Number as a reduced fraction whose denominator is 2^twos · 5^fives, the
// only denominators a decimal has, and its two's complement at a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>

#include "exact/detail/integer.hpp"
#include "exact/exact.hpp"

namespace quarvel::exact::detail {

// |x| = numerator / (2^twos · 5^fives), the numerator prime to the denominator (or the
// denominator 1); negative only for a value below zero.
struct Value {
  Integer numerator;
  std::uint64_t twos = 0;
  std::uint64_t fives = 0;
  bool negative = false;
};

// The number's value, reduced. Requires the digits to be those of the radix (as the scanner
// leaves them).
Value value_of(const Number& number);

// 2^twos · 5^fives.
Integer denominator(const Value& value);

// The value at a width of `bits`: raises 6 (Overflow) outside [-2^(bits-1), 2^bits), and makes a
// negative x into 2^bits + x, which has the same reduced denominator.
void apply_width(Value& value, const Integer& denominator, std::size_t bits,
                 const std::source_location& where = std::source_location::current());

}  // namespace quarvel::exact::detail
