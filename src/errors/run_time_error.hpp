// Run-time errors: the one exception type every layer raises, and raise() that throws it.
//
// A run-time error is a number from 1 to 255 and the failing place: a fixed-width place that
// identifies the step that raised it. The place is a 16-bit segment naming the source file
// (a hash of its base name, so it is the same in every build directory) and a 16-bit offset,
// the line of the raise site. Nothing here does I/O; the console writes the message.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string_view>

namespace quarvel {

// Error numbers this program raises.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
// An invariant of the program that does not hold (QUARVEL_ASSERT), or a digit outside its table.
inline constexpr int internal_error = 51;
inline constexpr int input_past_end_of_file = 62;
}  // namespace error

struct FailingPlace {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend constexpr bool operator==(FailingPlace, FailingPlace) = default;
};

namespace detail {

constexpr std::string_view base_name(std::string_view path) noexcept {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// FNV-1a folded to 16 bits: stable across compilers, which a place shown to users must be.
constexpr std::uint16_t hash16(std::string_view text) noexcept {
  std::uint32_t h = 2166136261u;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFFu));
}

}  // namespace detail

constexpr FailingPlace place_of(const std::source_location& where) noexcept {
  return FailingPlace{detail::hash16(detail::base_name(where.file_name())),
                      static_cast<std::uint16_t>(where.line())};
}

class RunTimeError final : public std::exception {
 public:
  RunTimeError(int number, FailingPlace place) noexcept : number_(number), place_(place) {}
  int number() const noexcept { return number_; }
  FailingPlace place() const noexcept { return place_; }
  const char* what() const noexcept override { return "run-time error"; }

 private:
  int number_;
  FailingPlace place_;
};

// Never returns. Functions that raise on behalf of their caller take a source_location
// argument defaulted at their own call site and pass it on, so the place names the caller's step.
[[noreturn]] inline void raise(
    int number, const std::source_location& where = std::source_location::current()) {
  throw RunTimeError(number, place_of(where));
}

}  // namespace quarvel
