// Any bytes, any length: scan number gives a value and a next position inside the text, or
// raises 6 or 13; the number text of the value reads back as its digits through the core do. The
// first byte picks the start index; the text is copied into a buffer of its exact size so that the
// address sanitizer sees any read past it.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarvel::numtext;
  if (size == 0) return 0;
  const std::size_t start = data[0] % 8;
  const std::size_t length = size - 1;
  const auto text = std::make_unique<char[]>(length == 0 ? 1 : length);
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(data[i + 1]);
  const std::string_view view(text.get(), length);
  try {
    const ScanResult r = scan_number(view, start);
    if (r.next > view.size()) std::abort();
    if (!(r.value == r.value) || r.value - r.value != 0) std::abort();  // NaN or infinite
    if (r.next < start && start <= view.size()) std::abort();
    // Whatever was read can be written as a number text of bounded length.
    char out[max_number_text];
    const std::size_t n = write_number_text(r.value, out);
    if (n < 2 || n > max_number_text) std::abort();
    // Its 16 digits through the reader's core give what reading that text gives, or the same
    // overflow (the text of a Double at the top of the range lies past the bound).
    const SixteenDigits s = sixteen_digits(r.value);
    const DecimalNumber digits{s.digits * 100, s.digits == 0 ? 0 : 18, s.point,
                               std::signbit(r.value) && s.digits != 0};
    const auto bits_or_overflow = [](auto read) -> std::optional<std::uint64_t> {
      try {
        return std::bit_cast<std::uint64_t>(read());
      } catch (const quarvel::RunTimeError& e) {
        if (e.number() != quarvel::error::overflow) std::abort();
        return std::nullopt;
      }
    };
    if (bits_or_overflow([&] { return decimal_value(digits); }) !=
        bits_or_overflow([&] { return value_of_text(std::string_view(out, n)); })) {
      std::abort();
    }
  } catch (const quarvel::RunTimeError& e) {
    if (e.number() != quarvel::error::overflow && e.number() != quarvel::error::type_mismatch) {
      std::abort();
    }
  }
  return 0;
}
