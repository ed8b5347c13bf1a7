/*
 * Builds new byte strings from two texts or a blank count, checking the arguments before anything
 * is allocated.
 */
#include "convert/text_ops.hpp"

#include <cstddef>

#include "errors/run_time_error.hpp"

namespace quarvel::convert {

std::string join(std::string_view a, std::string_view b, const std::source_location& where) {
  if (a.size() + b.size() > static_cast<std::size_t>(max_text_length)) {
    raise(error::illegal_function_call, where);
  }
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return joined;
}

std::string blank_text(std::int16_t n, const std::source_location& where) {
  // A 16-bit count cannot exceed 32,767, so only negatives need refusing; 0 gives an empty text.
  if (n < 0) raise(error::illegal_function_call, where);
  return std::string(static_cast<std::size_t>(n), ' ');
}

}  // namespace quarvel::convert
