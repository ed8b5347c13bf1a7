// The two digit tables of the conversion, filled once by the main loop and read-only after.
#pragma once

#include <array>
#include <string>

namespace quarvel::convert {

// Entry i of triplets holds the three binary digits of i, high bit first ("000" to "111");
// entry i of hex_digits holds one upper-case digit ("0" to "9", "A" to "F").
struct DigitTables {
  std::array<std::string, 8> triplets;
  std::array<std::string, 16> hex_digits;
};

// Fills both tables; the main loop calls it once at start.
DigitTables make_digit_tables();

}  // namespace quarvel::convert
