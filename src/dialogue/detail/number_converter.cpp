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

// A text that is not one number: "Redo from start", after the message of the error that refused
// it where there was one (Overflow, Type mismatch), as number entry shows them.
NumberOutcome refused_reading(int error, std::string& message) {
  if (error == 0) return refused(redo_from_start);
  message = console::error_message(error);
  message += ", ";
  message += redo_from_start;
  return refused(message);
}

}  // namespace

NumberTextConverter::NumberTextConverter() : tables_(convert::make_digit_tables()) {}

NumberOutcome NumberTextConverter::convert(std::string_view text) {
  // A longer text is refused rather than cut short, as the entry line holds no more.
  if (text.size() > max_line_length) return refused(redo_from_start);
  const LineReading reading = read_entry_line(text);
  if (!reading.accepted) return refused_reading(reading.error, message_);
  try {
    result_ = convert::convert_number(reading.value, tables_);
  } catch (const RunTimeError& e) {
    return refused(console::error_message(e.number()));
  } catch (const std::bad_alloc&) {
    return refused(console::error_message(error::out_of_memory));
  }
  return NumberOutcome{true, texts_of(result_), {}};
}

// No length limit here: a number is as long as its text.
NumberOutcome ExactConverter::convert(std::string_view text) {
  try {
    const exact::Reading reading = exact::read_number(text);
    if (!reading.accepted) return refused_reading(reading.error, message_);
    result_ = exact::convert_number(reading.number, options_);
  } catch (const RunTimeError& e) {
    return refused(console::error_message(e.number()));
  } catch (const std::bad_alloc&) {
    return refused(console::error_message(error::out_of_memory));
  }
  return NumberOutcome{
      true,
      {result_.octal, result_.hexadecimal, result_.binary, result_.octal_whole_length,
       result_.hexadecimal_whole_length, result_.binary_whole_length},
      {}};
}

}  // namespace quarvel::dialogue::detail
