#include "dialogue/detail/number_converter.hpp"

#include <new>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/detail/entry_line.hpp"
#include "dialogue/detail/line_editor.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue::detail {

namespace {

constexpr std::string_view redo_from_start = "Redo from start";

NumberOutcome refused(std::string_view message) noexcept {
  return NumberOutcome{false, {}, message};
}

}  // namespace

NumberTextConverter::NumberTextConverter() : tables_(convert::make_digit_tables()) {}

NumberOutcome NumberTextConverter::convert(std::string_view text) {
  // A longer text is refused rather than cut short, as the entry line holds no more.
  if (text.size() > max_line_length) return refused(redo_from_start);
  const LineReading reading = read_entry_line(text);
  if (!reading.accepted) {
    if (reading.error == 0) return refused(redo_from_start);
    // Number entry shows the error that refused the line (Overflow, Type mismatch) before it.
    message_ = console::error_message(reading.error);
    message_ += ", ";
    message_ += redo_from_start;
    return NumberOutcome{false, {}, message_};
  }
  try {
    result_ = convert::convert_number(reading.value, tables_);
  } catch (const RunTimeError& e) {
    return refused(console::error_message(e.number()));
  } catch (const std::bad_alloc&) {
    return refused(console::error_message(error::out_of_memory));
  }
  return NumberOutcome{true, texts_of(result_), {}};
}

}  // namespace quarvel::dialogue::detail
