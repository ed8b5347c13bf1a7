/*
 * Turns a run-time error number into its message by searching a constant table of number and text
 * pairs from the front. A number the table lacks gets the same text as 255, so a caller has a
 * message for any int. The views handed out point at string literals, which last as long as the
 * program.
 */
#include "console/error_messages.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace quarvel::console {

namespace {

// Both the text of 255 and the fallback of error_message, so the two stay the same.
constexpr std::string_view unprintable = "Unprintable error";

// The numbers 3, 4, 19, 20, 39, 50 and 56 belong to statements this program does not have and
// are never raised; they share one text of their own.
constexpr std::string_view statement_not_available = "Statement not available";

// The size must follow the rows: a 45th row does not compile, while a missing one leaves a last
// entry of 0 with an empty text, which error 0 would then find.
constexpr std::array<std::pair<int, std::string_view>, 44> messages = {{
    {2, "Syntax error"},
    {3, statement_not_available},
    {4, statement_not_available},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, statement_not_available},
    {20, statement_not_available},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, statement_not_available},
    {40, "Variable required"},
    {50, statement_not_available},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, statement_not_available},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, unprintable},
}};

}  // namespace

std::string_view error_message(int number) noexcept {
  for (const auto& [n, text] : messages) {
    // The first match wins, so a second row for the same number would never be reached. Number 8
    // matches no row and falls through to the fallback.
    if (n == number) return text;
  }
  return unprintable;
}

}  // namespace quarvel::console
