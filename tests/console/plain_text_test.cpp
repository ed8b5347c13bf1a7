// The plain stream's text kept in memory: the bytes and the column of the fit rule, as the
// console's plain stream writes them to standard output.
#include "console/detail/plain_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel::console::detail {
namespace {

using MemoryText = PlainText<MemorySink>;

TEST(PlainText, FitRuleOnTheStreamsOwnColumn) {
  MemoryText out;
  EXPECT_TRUE(out.write_text(std::string(75, 'a')));
  EXPECT_EQ(out.column(), 76);
  out.write_text("bcdef");                // five fit into the five columns left
  out.write_text("g");                    // none left: a line end first
  out.write_text("");                     // an empty text always fits
  out.write_plain(std::string(90, 'h'));  // plain bytes: no fit rule, no wrapping
  EXPECT_EQ(out.column(), 92);
  out.line_end();
  out.write_text(std::string(100, 'i'));  // from column 1 a long text starts where it is
  EXPECT_EQ(out.sink().bytes(), std::string(75, 'a') + "bcdef\r\ng" + std::string(90, 'h') +
                                    "\r\n" + std::string(100, 'i'));
}

// Blanks and a text written as one: the bytes and the column that write_text makes of the join.
TEST(PlainText, WriteTextAfterBlanksIsWriteTextOfTheJoinedText) {
  for (const std::size_t before : std::vector<std::size_t>{0, 1, 22, 46, 70, 75, 79, 80, 120}) {
    for (const std::size_t blanks : std::vector<std::size_t>{0, 1, 5, 33, 90}) {
      for (const std::size_t length : std::vector<std::size_t>{0, 1, 4, 9, 41, 74, 100}) {
        const std::string text(length, 'x');
        MemoryText joined, after_blanks;
        joined.write_plain(std::string(before, '.'));
        after_blanks.write_plain(std::string(before, '.'));
        joined.write_text(std::string(blanks, ' ') + text);
        after_blanks.write_text_after_blanks(blanks, text);
        EXPECT_EQ(after_blanks.sink().bytes(), joined.sink().bytes())
            << before << " before, " << blanks << " blanks, length " << length;
        EXPECT_EQ(after_blanks.column(), joined.column());
      }
    }
  }
}

}  // namespace
}  // namespace quarvel::console::detail
