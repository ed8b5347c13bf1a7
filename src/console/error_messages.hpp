// The message table of the run-time errors.
#pragma once

#include <string_view>

namespace quarvel::console {

// The message of a run-time error number; "Unprintable error" for numbers without a text.
std::string_view error_message(int number) noexcept;

}  // namespace quarvel::console
