// JSON text for the command line's --json: strings that any JSON parser takes back whatever
// bytes they came from, and the one object a line written for each number.
//
// A string's bytes are read as UTF-8. Every control character is escaped (C0, DEL and C1, as
// \u001B; \b \f \n \r \t for their own; " and \ as \" and \\), so that the line holds none.
// A byte that is no part of a UTF-8 character (a stray continuation byte, a sequence cut short,
// an overlong form, a surrogate, a code point beyond U+10FFFF) becomes U+FFFD, and since that
// loses the byte, the object then holds the input's bytes as well, two hexadecimal digits each.
#pragma once

#include <string>
#include <string_view>

#include "dialogue/detail/number_converter.hpp"

namespace quarvel::dialogue::detail {

// The JSON string of `text`, quotes included, appended to `out`. Returns false when a byte of it
// was no part of a UTF-8 character (and became U+FFFD).
bool append_json_string(std::string& out, std::string_view text);

// The object of one number, without a line end:
//   {"input":"10.25","octal":"12.20000000000","hexadecimal":"A.40000000000","binary":"1010.01..."}
//   {"input":"12abc","error":"Redo from start"}
// with "input_bytes":"3132FF" after "input" where the input is not all UTF-8.
void append_json_object(std::string& out, std::string_view input, const NumberOutcome& outcome);

}  // namespace quarvel::dialogue::detail
