// Reading the number from a finished entry line: exactly one number, with blanks around it.
#pragma once

#include <string_view>

namespace quarvel::dialogue::detail {

struct LineReading {
  bool accepted = false;
  double value = 0;  // when accepted
  int error = 0;     // when refused because the scan raised a run-time error (6 or 13), else 0
};

// Skips the blanks at the start, reads one number by the text-to-number rule (a line without
// digits gives 0), skips the blanks after it, and accepts the line only when its end is reached
// there. A run-time error of the scan is trapped: the line is refused with its number.
LineReading read_entry_line(std::string_view line);

}  // namespace quarvel::dialogue::detail
