// Any bytes, any length: exact mode reads them as one number or refuses them with 0, 6 or 13;
// a number it reads converts (at a digit limit and a width from the first two bytes) into three
// texts of the shape exact mode writes, or overflows its width. The text is copied into a buffer
// of its exact size so that the address sanitizer sees any read past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "exact/exact.hpp"

namespace {

using namespace quarvel::exact;

bool is_digit_of(char c, int base) {
  const int value = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99);
  return value < base;
}

// "-"? whole digits without a leading zero, then nothing, or "." and at most `limit` digits with
// "..." after them or one "(period)" at their end.
void check_text(std::string_view text, std::size_t whole_length, int base, std::size_t limit,
                bool may_be_negative) {
  std::size_t i = 0;
  if (may_be_negative && i < text.size() && text[i] == '-') ++i;
  const std::size_t first = i;
  while (i < text.size() && is_digit_of(text[i], base)) ++i;
  if (i == first || (text[first] == '0' && i - first > 1)) std::abort();
  if (i != whole_length) std::abort();
  if (i == text.size()) return;
  if (text[i++] != '.') std::abort();
  std::size_t digits = 0;
  for (; i < text.size() && is_digit_of(text[i], base); ++i) ++digits;
  if (i < text.size() && text[i] == '(') {
    const std::size_t open = i++;
    while (i < text.size() && is_digit_of(text[i], base)) ++i;
    // One period of at least one digit, closed at the text's end.
    if (i == open + 1 || i + 1 != text.size() || text[i] != ')') std::abort();
    digits += i - open - 1;
  } else if (i < text.size() && text.substr(i) != "...") {
    std::abort();
  }
  if (digits == 0 || digits > limit) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Options options{1 + static_cast<std::size_t>(data[0] % 64), std::nullopt};
  if (data[1] != 0) options.bits = 1 + static_cast<std::size_t>(data[1]);
  const std::size_t length = size - 2;
  const auto text = std::make_unique<char[]>(length == 0 ? 1 : length);
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(data[i + 2]);
  const Reading reading = read_number(std::string_view(text.get(), length));
  if (!reading.accepted) {
    if (reading.error != 0 && reading.error != quarvel::error::overflow &&
        reading.error != quarvel::error::type_mismatch) {
      std::abort();
    }
    return 0;
  }
  const Number& n = reading.number;
  if (n.exponent > max_exponent + static_cast<std::int64_t>(length) ||
      -n.exponent > max_exponent + static_cast<std::int64_t>(length)) {
    std::abort();
  }
  try {
    const Result r = convert_number(n, options);
    const bool sign = !options.bits;
    check_text(r.octal, r.octal_whole_length, 8, options.fraction_digits, sign);
    check_text(r.hexadecimal, r.hexadecimal_whole_length, 16, options.fraction_digits, sign);
    check_text(r.binary, r.binary_whole_length, 2, options.fraction_digits, sign);
  } catch (const quarvel::RunTimeError& e) {
    if (e.number() != quarvel::error::overflow || !options.bits) std::abort();
  }
  return 0;
}
