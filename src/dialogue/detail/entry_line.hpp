// Reading the number from a finished entry line: exactly one number, with blanks around it.
#pragma once

#include <cstddef>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::dialogue::detail {

struct LineReading {
  bool accepted = false;
  double value = 0;  // when accepted
  int error = 0;     // when refused because the scan raised a run-time error (6 or 13), else 0
};

// Skips the blanks at the start, reads one number by the text-to-number rule (a line without
// digits gives 0), skips the blanks after it, and accepts the line only when its end is reached
// there. A run-time error of the scan is trapped: the line is refused with its number.
// Inline: a batch reads a line a number.
inline LineReading read_entry_line(std::string_view line) {
  const auto skip_blanks = [line](std::size_t i) noexcept {
    while (i < line.size() && line[i] == ' ') ++i;
    return i;
  };
  numtext::ScanResult scanned{};
  // The entry trap: only while the number is read does an error come back here.
  try {
    scanned = numtext::scan_number(line, skip_blanks(0));
  } catch (const RunTimeError& e) {
    return LineReading{false, 0, e.number()};
  }
  // Anything after the number, a comma included (it would begin a second number), refuses it.
  if (skip_blanks(scanned.next) != line.size()) return LineReading{};
  return LineReading{true, scanned.value, 0};
}

}  // namespace quarvel::dialogue::detail
