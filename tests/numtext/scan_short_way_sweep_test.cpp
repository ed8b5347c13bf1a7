// The scan's short way for [-]digits[.digits] against the general reading, on a million texts of
// that shape and of the shapes next to it (a sign, blanks before, inside and after, exponents,
// suffixes, a second point, other characters, long digit runs, leading and trailing zeros): where
// it is taken, the value bit for bit and the next position (an error would show too, with its
// number and place); and it is taken for every text of its shape.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <source_location>
#include <string>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/detail/scanning.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::numtext {
namespace {

struct Outcome {
  std::uint64_t bits = 0;
  std::size_t next = 0;
  int error = 0;
  FailingPlace place{};
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class Scan>
Outcome outcome_of(Scan scan) {
  try {
    const ScanResult r = scan();
    return {std::bit_cast<std::uint64_t>(r.value), r.next, 0, {}};
  } catch (const RunTimeError& e) {
    return {0, 0, e.number(), e.place()};
  }
}

std::string text_near_a_plain_decimal(std::mt19937_64& random) {
  const auto below = [&random](std::uint64_t n) { return random() % n; };
  std::string text;
  if (below(8) == 0) text += std::string(1 + below(3), " \t\n"[below(3)]);
  if (below(3) == 0) text += below(8) == 0 ? '+' : '-';
  const std::size_t length = below(20) == 0 ? 200 + below(100) : below(24);
  const std::size_t point = below(4) == 0 ? length + 1 : below(length + 1);
  for (std::size_t i = 0; i < length; ++i) {
    if (i == point) text += '.';
    text += below(4) == 0 ? '0' : static_cast<char>('0' + below(10));
  }
  if (point == length) text += '.';
  switch (below(12)) {  // something after it, now and then
    case 0:
      text += " ";
      break;
    case 1:
      text += "E" + std::to_string(below(400));
      break;
    case 2:
      text += "%&#!"[below(4)];
      break;
    case 3:
      text += ".5";
      break;
    case 4:
      text.insert(below(text.size() + 1), 1, ' ');
      break;
    case 5:
      text += "abc";
      break;
    default:
      break;
  }
  return text;
}

// Whether the text from start on is blanks, an optional "-", digits and at most one point, with at
// least one digit and at most 255 characters after the blanks.
bool of_the_short_ways_shape(std::string_view text, std::size_t start) {
  std::size_t i = std::min(start, text.size());
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  if (text.size() - i > 255) return false;
  if (i < text.size() && text[i] == '-') ++i;
  bool point = false, digit = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

TEST(ScanShortWaySweep, AsTheGeneralReadingWhereverItIsTaken) {
  std::mt19937_64 random(20270105);
  const std::source_location here = std::source_location::current();
  const int count = quarvel::testing::sweep_cases(1'000'000);
  long taken = 0;
  for (int i = 0; i < count; ++i) {
    const std::string text = text_near_a_plain_decimal(random);
    const std::size_t start = random() % 4 == 0 ? random() % (text.size() + 1) : 0;
    const Outcome general =
        outcome_of([&] { return detail::scan_number_general(text, start, here); });
    const std::optional<DecimalNumber> plain = detail::try_plain_decimal(text, start);
    const bool of_its_shape = of_the_short_ways_shape(text, start);
    ASSERT_EQ(plain.has_value(), of_its_shape)
        << ::testing::PrintToString(text) << " from " << start;
    if (!plain) continue;
    ++taken;
    const Outcome short_way = outcome_of([&] {
      return ScanResult{decimal_value(*plain, here), text.size()};
    });
    ASSERT_EQ(short_way, general) << ::testing::PrintToString(text) << " from " << start;
  }
  // Most texts were of its shape.
  EXPECT_GT(taken, count / 3);
}

}  // namespace
}  // namespace quarvel::numtext
