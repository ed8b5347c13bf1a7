// What the stops write, as plain console output: bytes as they are on the plain stream, or
// character by character onto the screen, never under the fit rule. The console writes them
// before it ends the process; a run of the dialogue without a process writes them the same way.
//
// PlainOutput has plain_text(std::string_view) and plain_line_end().
#pragma once

#include <cstdint>
#include <string_view>

#include "console/error_messages.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console::detail {

// The module name is the program's name as eight characters.
inline constexpr std::string_view module_name = "QUARVEL ";

// The failing place as four hexadecimal digits, a colon and four more, leading zeros shown.
struct PlaceText {
  char text[9];
  std::string_view view() const noexcept { return {text, sizeof text}; }
};

constexpr PlaceText place_text(FailingPlace place) noexcept {
  constexpr char hex_digits[] = "0123456789ABCDEF";
  PlaceText out{};
  for (int i = 0; i < 4; ++i) {
    const int shift = 12 - 4 * i;
    out.text[i] = hex_digits[(place.segment >> shift) & 0xF];
    out.text[5 + i] = hex_digits[(place.offset >> shift) & 0xF];
  }
  out.text[4] = ':';
  return out;
}

// A line end, the message, where it failed, a line end: "Overflow in module QUARVEL  at address
// 1A2B:0042" (two blanks between the module name and the word address).
template <class PlainOutput>
void write_error_stop_messages(PlainOutput& out, const RunTimeError& error) {
  out.plain_line_end();
  out.plain_text(error_message(error.number()));
  out.plain_text(" in ");
  out.plain_text("module ");
  out.plain_text(module_name);
  out.plain_text(" at address ");
  out.plain_text(place_text(error.place()).view());
  out.plain_line_end();
}

// From wherever the cursor stands, with no line end before it.
template <class PlainOutput>
void write_break_stop_message(PlainOutput& out) {
  out.plain_text("*Break*");
}

// Before the key wait's key; after the key a line end (write_key_wait_end).
template <class PlainOutput>
void write_key_wait_request(PlainOutput& out) {
  out.plain_line_end();
  out.plain_text("Hit any key to return to system");
}

template <class PlainOutput>
void write_key_wait_end(PlainOutput& out) {
  out.plain_line_end();
}

}  // namespace quarvel::console::detail
