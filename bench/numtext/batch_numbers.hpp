// Numbers as the batch benchmark's files hold them, seeded: a quarter positive whole numbers of
// 1 to 10 digits within 32 bits, 15% negative ones, 45% positive decimals of 1 to 15 places with
// at most 15 digits and at most 10 before the point, 15% negative ones; never zero. A number that
// would lie outside the signed 32-bit range is drawn again. They come as the texts typed, and as
// the values that number entry reads from those texts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numtext/numtext.hpp"

namespace quarvel::bench {

inline std::vector<std::string> batch_number_texts(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const auto digits = [&random](int n) {
    std::string s(1, static_cast<char>('1' + random() % 9));
    for (int i = 1; i < n; ++i) s.push_back(static_cast<char>('0' + random() % 10));
    return s;
  };
  std::vector<std::string> texts;
  texts.reserve(count);
  while (texts.size() < count) {
    const std::uint64_t kind = random() % 100;
    std::string text = (kind >= 25 && kind < 40) || kind >= 85 ? "-" : "";
    if (kind < 40) {
      text += digits(1 + static_cast<int>(random() % 10));
      if (std::stoll(text) > 2147483647 || std::stoll(text) < -2147483648LL) continue;
    } else {
      const int places = 1 + static_cast<int>(random() % 15);
      const int whole =
          static_cast<int>(random() % static_cast<std::uint64_t>(std::min(10, 15 - places) + 1));
      text += whole == 0 ? "0" : digits(whole);
      text += ".";
      for (int i = 1; i < places; ++i) text.push_back(static_cast<char>('0' + random() % 10));
      text.push_back(static_cast<char>('1' + random() % 9));
      if (whole == 10 && std::abs(std::stod(text)) >= 2147483648.0) continue;
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

inline std::vector<double> batch_numbers(std::size_t count, std::uint64_t seed) {
  std::vector<double> numbers;
  numbers.reserve(count);
  for (const std::string& text : batch_number_texts(count, seed)) {
    numbers.push_back(numtext::value_of_text(text));
  }
  return numbers;
}

}  // namespace quarvel::bench
