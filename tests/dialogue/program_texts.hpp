// The program's own texts as the dialogue tests expect to see them: the banner, the prompt, the
// ruler, the key wait, and the rows of a whole number's result block, whose digits the tests work
// out their own way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::dialogue::testing {

inline const std::vector<std::string> banner_rows = {
    "This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL",
    "   and BINARY numbers.  Maximum value is 2,147,483,647.",
    "",
    "   Version 1.02  -  dated 7-27-1993",
    "",
    "",
};

inline const std::string prompt = "Enter decimal number: ";
// The prompt's row as the screen reads back, without its trailing blank.
inline const std::string prompt_row = "Enter decimal number:";
inline const std::string ruler =
    " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |";
inline const std::string hit_any_key = "Hit any key to return to system";

// The digits of an unsigned 32-bit pattern in a base that is a power of two, highest first.
inline std::string digits(std::uint32_t v, unsigned bits_per_digit) {
  if (v == 0) return "0";
  std::string text;
  for (; v != 0; v >>= bits_per_digit) {
    text.insert(text.begin(), "0123456789ABCDEF"[v & ((1u << bits_per_digit) - 1)]);
  }
  return text;
}

// The three result lines of a whole number, from its 32-bit pattern, with every point in column
// 34, and the ruler below them.
inline std::vector<std::string> whole_number_rows(std::int32_t n) {
  const auto pattern = static_cast<std::uint32_t>(n);
  const std::string octal = digits(pattern, 3), hexadecimal = digits(pattern, 4),
                    binary = digits(pattern, 1);
  return {std::string(33 - octal.size(), ' ') + octal + "." + std::string(11, '0') + " octal",
          std::string(33 - hexadecimal.size(), ' ') + hexadecimal + "." + std::string(11, '0') +
              " hexidecimal",
          std::string(33 - binary.size(), ' ') + binary + "." + std::string(33, '0') + " binary",
          ruler};
}

// Rows as redirected output writes them, each ended by CR LF, or by the line end given (LF alone
// for the results of the command line's numbers).
inline std::string lines(const std::vector<std::string>& rows,
                         const std::string& line_end = "\r\n") {
  std::string text;
  for (const std::string& row : rows) text += row + line_end;
  return text;
}

}  // namespace quarvel::dialogue::testing
