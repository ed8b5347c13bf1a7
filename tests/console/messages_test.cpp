/*
 * Walks error_message over a range of numbers and compares each text with a table of expected
 * wordings. Numbers in the table must match exactly, a small set of others must merely have some
 * text of their own, and the rest must give the fallback "Unprintable error".
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "console/console.hpp"

namespace quarvel::console::detail {
namespace {

TEST(ErrorMessages, EveryNumberFromTheTableAndUnprintableOtherwise) {
  const std::map<int, std::string> table = {
      {2, "Syntax error"},
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {10, "Duplicate definition"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {16, "String formula too complex"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {40, "Variable required"},
      {51, "Internal error"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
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
      {255, "Unprintable error"},
  };
  // For these the exact wording is left open: the text must not be empty and must differ from the
  // fallback.
  const std::set<int> statements_not_in_this_program = {3, 4, 19, 20, 39, 50, 56};
  // The range runs past both ends of the table, so negative numbers, zero, gaps such as 1 and 8,
  // and values above 255 are all held to the fallback.
  for (int n = -2; n <= 300; ++n) {
    const std::string text(error_message(n));
    if (const auto it = table.find(n); it != table.end()) {
      EXPECT_EQ(text, it->second) << n;
    } else if (statements_not_in_this_program.count(n) != 0) {
      EXPECT_FALSE(text.empty()) << n;
      EXPECT_NE(text, "Unprintable error") << n;
    } else {
      EXPECT_EQ(text, "Unprintable error") << n;
    }
  }
}

}  // namespace
}  // namespace quarvel::console::detail
