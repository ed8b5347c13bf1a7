// Doubles exactly halfway between two 16-digit decimals, where the rounding bias of number to text
// and the roundings of its scaling decide: odd × 2^-j whose 17 significant digits, odd × 5^j,
// end in 5.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace quarvel::numtext::testing {

// j is drawn from least_j to most_j (at most 24, so that 5^j has fewer than 17 digits), then odd,
// again until odd × 5^j has 17 digits and odd fits the 53 bits of a Double.
inline double exact_half(std::mt19937_64& random, int least_j, int most_j) {
  for (;;) {
    const int j =
        least_j + static_cast<int>(random() % static_cast<std::uint64_t>(most_j - least_j + 1));
    std::uint64_t five = 1;
    for (int i = 0; i < j; ++i) five *= 5;
    const std::uint64_t low = (10'000'000'000'000'000u + five - 1) / five;
    const std::uint64_t high = 100'000'000'000'000'000u / five;
    if (high <= low) continue;
    const std::uint64_t odd = (low + random() % (high - low)) | 1;
    if (odd >= (std::uint64_t{1} << 53) || odd * five >= 100'000'000'000'000'000u) continue;
    return std::ldexp(static_cast<double>(odd), -j);
  }
}

}  // namespace quarvel::numtext::testing
