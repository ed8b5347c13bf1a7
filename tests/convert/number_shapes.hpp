// Numbers of every shape the conversion meets, for its sweeps.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace quarvel::convert::testing {

// Doubles of many shapes for the conversion: whole numbers and halves near the 32-bit bounds,
// decimals of up to 16 digits, tiny and huge numbers, neighbours of 1, of whole numbers and of
// halves, any bit pattern, values in [0, 1) and with full fraction bits, and values near 1E16.
class Shapes {
 public:
  explicit Shapes(std::uint64_t seed) : rng_(seed) {}

  double next() {
    const double sign = (rng_() & 1) ? -1.0 : 1.0;
    switch (rng_() % 9) {
      case 0: {  // whole numbers and halves near the 32-bit bounds
        const double edge = (rng_() & 1) ? 2147483648.0 : 2147483647.0;
        const double offset = static_cast<double>(static_cast<std::int64_t>(rng_() % 2001) - 1000);
        return sign * (edge + offset + 0.25 * static_cast<double>(rng_() % 4));
      }
      case 1: {  // decimals of up to 16 digits with a point anywhere
        const auto digits = static_cast<double>(rng_() % 10000000000000000ull);
        return sign * digits / std::pow(10.0, static_cast<double>(rng_() % 17));
      }
      case 2:  // tiny numbers, down to the subnormals
        return sign * uniform() * std::pow(10.0, -17.0 - static_cast<double>(rng_() % 290));
      case 3:  // huge numbers
        return sign * (1.0 + uniform() * 9.0) *
               std::pow(10.0, 15.0 + static_cast<double>(rng_() % 293));
      case 4: {  // next to 1, next to whole numbers, next to halves
        const double anchor = (rng_() & 1) ? 1.0
                                           : static_cast<double>(rng_() % 100000) +
                                                 0.5 * static_cast<double>(rng_() & 1);
        double v = anchor;
        const int steps = static_cast<int>(rng_() % 8);
        const double toward = (rng_() & 1) ? 0.0 : 1e300;
        for (int i = 0; i < steps; ++i) v = std::nextafter(v, toward);
        return sign * v;
      }
      case 5: {  // any finite bit pattern
        double v;
        do {
          const std::uint64_t bits = rng_();
          std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v) || v == 0.0);
        return v;
      }
      case 6:  // small values in [0, 1)
        return sign * uniform();
      case 7:  // moderate values with full fraction bits
        return sign * uniform() * std::pow(2.0, static_cast<double>(rng_() % 32));
      default: {  // values near 1E16, where the exponent form begins
        return sign *
               (1E16 + static_cast<double>(static_cast<std::int64_t>(rng_() % 64) - 32) * 2.0);
      }
    }
  }

 private:
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
  std::mt19937_64 rng_;
};

}  // namespace quarvel::convert::testing
