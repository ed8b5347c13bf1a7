#include "dialogue/detail/entry_line.hpp"

#include <cstddef>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::dialogue::detail {

namespace {

std::size_t skip_blanks(std::string_view line, std::size_t i) noexcept {
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

}  // namespace

LineReading read_entry_line(std::string_view line) {
  numtext::ScanResult scanned{};
  // The entry trap: only while the number is read does an error come back here.
  try {
    scanned = numtext::scan_number(line, skip_blanks(line, 0));
  } catch (const RunTimeError& e) {
    return LineReading{false, 0, e.number()};
  }
  // Anything after the number, a comma included (it would begin a second number), refuses it.
  if (skip_blanks(line, scanned.next) != line.size()) return LineReading{};
  return LineReading{true, scanned.value, 0};
}

}  // namespace quarvel::dialogue::detail
