#include "convert/text_ops.hpp"

#include <cstddef>

#include "convert/detail/text_views.hpp"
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

std::int16_t length(std::string_view t) noexcept { return detail::length16(t); }

bool equal(std::string_view a, std::string_view b) noexcept { return a == b; }

std::int16_t find_text(std::string_view t, std::string_view pattern, std::int16_t start,
                       const std::source_location& where) {
  return detail::find_in(t, pattern, start, where);
}

std::string left_part(std::string_view t, std::int16_t n, const std::source_location& where) {
  return std::string(detail::left_view(t, n, where));
}

std::string right_part(std::string_view t, std::int16_t n, const std::source_location& where) {
  return std::string(detail::right_view(t, n, where));
}

std::string middle_part(std::string_view t, std::int16_t start, std::int16_t n,
                        const std::source_location& where) {
  return std::string(detail::middle_view(t, start, n, where));
}

std::string blank_text(std::int16_t n, const std::source_location& where) {
  if (n < 0) raise(error::illegal_function_call, where);
  return std::string(static_cast<std::size_t>(n), ' ');
}

std::string strip_leading_blanks(std::string_view t) {
  return std::string(detail::strip_leading_view(t));
}

std::string strip_trailing_blanks(std::string_view t) {
  return std::string(detail::strip_trailing_view(t));
}

}  // namespace quarvel::convert
