// The plain stream's text kept in memory: the bytes and the column of the fit rule, as the
// console's plain stream writes them to standard output.
#include "console/detail/plain_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_lines.hpp"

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

// Lines in one call against the same lines one by one: the bytes and the column, from every kind
// of column, for lines that fit in a row, that just fit, that just do not, and parts longer than a
// row; those written in place and those that are not.
TEST(PlainText, WriteLinesIsTheLinesOneByOne) {
  // Every character of a part other than its neighbours, so that a piece copied to the wrong
  // place shows.
  std::string long_text, long_label;
  for (int i = 0; i < 200; ++i) {
    long_text.push_back(static_cast<char>('!' + i % 90));
    long_label.push_back(static_cast<char>('~' - i % 90));
  }
  const auto line = [&](std::size_t blanks, std::size_t text, std::size_t label) {
    return TextLine{blanks, std::string_view(long_text).substr(0, text),
                    std::string_view(long_label).substr(0, label)};
  };
  const std::vector<std::vector<TextLine>> blocks = {
      {},
      {line(0, 0, 0)},
      {line(22, 23, 6), line(25, 20, 12), line(2, 64, 7), line(0, 67, 0), line(0, 0, 0),
       line(0, 0, 0)},
      {line(0, 80, 0), line(80, 0, 0), line(0, 0, 80), line(40, 20, 20)},  // just fit
      // Just do not fit, each after a line that does.
      {line(0, 3, 3), line(0, 80, 1)},
      {line(0, 3, 3), line(1, 79, 1)},
      {line(0, 3, 3), line(40, 20, 21)},
      {line(0, 3, 3), line(1, 80, 0)},
      {line(0, 3, 3), line(0, 81, 0)},
      // Parts longer than a row.
      {line(0, 0, 81)},
      {line(81, 0, 0)},
      {line(100, 100, 100), line(3, 4, 5)},
  };
  // Every short length of each part, the blanks written eight at a time and the parts in pieces
  // of eight or four: a line of them alone, then an empty line or one more of them.
  std::vector<std::vector<TextLine>> all_blocks = blocks;
  for (std::size_t blanks = 0; blanks <= 17; ++blanks) {
    for (std::size_t text = 0; text <= 17; ++text) {
      for (std::size_t label = 0; label <= 9; ++label) {
        all_blocks.push_back({line(blanks, text, label)});
        all_blocks.push_back({line(blanks, text, label), line(0, 0, 0)});
        all_blocks.push_back({line(blanks, text, label), line(label, blanks, text)});
      }
    }
  }
  // One line as a prompt and its entry line make it, a text of 22 and a label of every length up
  // to past the row's end, and one line of each part just fitting and just not.
  for (std::size_t label = 0; label <= 90; ++label) all_blocks.push_back({line(0, 22, label)});
  for (const TextLine& one : {line(80, 0, 0), line(0, 80, 0), line(0, 0, 80), line(81, 0, 0),
                              line(0, 81, 0), line(0, 0, 81), line(27, 27, 26), line(27, 27, 27),
                              line(1000, 0, 0), line(100, 100, 100)}) {
    all_blocks.push_back({one});
  }
  for (const std::size_t before : std::vector<std::size_t>{0, 1, 40, 79, 80, 120}) {
    for (std::size_t b = 0; b < all_blocks.size(); ++b) {
      MemoryText at_once, one_by_one;
      at_once.write_plain(std::string(before, '.'));
      one_by_one.write_plain(std::string(before, '.'));
      EXPECT_TRUE(at_once.write_lines(all_blocks[b]));
      EXPECT_TRUE(write_lines_one_by_one(one_by_one, std::span<const TextLine>(all_blocks[b])));
      EXPECT_EQ(at_once.sink().bytes(), one_by_one.sink().bytes())
          << before << " before, block " << b;
      EXPECT_EQ(at_once.column(), one_by_one.column()) << before << " before, block " << b;
    }
  }
}

// Fills rows of `layout` anew three times and writes them, after `lines` and `before` plain bytes,
// in one call and one by one.
void write_rows_after_lines(std::size_t before, const std::vector<std::size_t>& layout,
                            std::span<const TextLine> lines) {
  Rows rows(layout);
  ASSERT_EQ(rows.count(), layout.size());
  MemoryText at_once, one_by_one;
  at_once.write_plain(std::string(before, '.'));
  one_by_one.write_plain(std::string(before, '.'));
  for (char fill = 'a'; fill < 'd'; ++fill) {
    // Every character other than its neighbours, and other in every round.
    for (std::size_t i = 0; i < rows.count(); ++i) {
      for (std::size_t j = 0; j < layout[i]; ++j) {
        rows.row(i)[j] = static_cast<char>(static_cast<std::size_t>(fill) + (i * 7 + j) % 60);
      }
      ASSERT_EQ(rows.text(i).size(), layout[i]);
    }
    if (fill == 'b') {
      // Whatever line ends the rows were last written with, each writer puts its own.
      std::string with_ab;
      for (std::size_t i = 0; i < rows.count(); ++i) with_ab.append(rows.text(i)).append("ab");
      EXPECT_EQ(rows.with_line_ends("ab"), with_ab);
    }
    EXPECT_TRUE(at_once.write_rows(lines, rows));
    EXPECT_TRUE(write_lines_one_by_one(one_by_one, lines));
    EXPECT_TRUE(write_rows_one_by_one(one_by_one, rows));
    EXPECT_EQ(at_once.sink().bytes(), one_by_one.sink().bytes())
        << before << " before, " << layout.size() << " rows, " << lines.size() << " lines, round "
        << fill;
    EXPECT_EQ(at_once.column(), one_by_one.column());
  }
}

// Rows in one call, after the lines before them, against the same lines and rows one by one: the
// bytes and the column, from every kind of column, for rows that fit, that just fit and that do
// not, each filled anew and written again, after no line, after one line (as a prompt and its
// entry line make it) that fits, just fits or just does not, or has a part longer than a row, and
// after two lines.
TEST(PlainText, WriteRowsIsTheLinesAndRowsOneByOne) {
  const std::vector<std::vector<std::size_t>> layouts = {
      {}, {0}, {0, 51, 57, 74, 68, 0, 0}, {80, 0, 80}, {81}, {3, 81, 3}, {1, 2, 3, 4, 5},
  };
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text.push_back(static_cast<char>('!' + i % 90));
  const auto line = [&](std::size_t blanks, std::size_t text, std::size_t label) {
    return TextLine{blanks, std::string_view(long_text).substr(0, text),
                    std::string_view(long_text).substr(100, label)};
  };
  std::vector<std::vector<TextLine>> lines_before = {
      {},
      {line(0, 0, 0)},
      {line(0, 22, 58)},  // just fits
      {line(0, 22, 59)},  // just does not
      {line(1, 22, 57)},
      {line(2, 22, 57)},
      {line(81, 0, 0)},
      {line(0, 81, 0)},
      {line(0, 0, 81)},
      {line(0, 22, 100)},
      {line(0, 22, 5), line(0, 22, 5)},
  };
  for (std::size_t label = 0; label <= 17; ++label) lines_before.push_back({line(0, 22, label)});
  for (const std::size_t before : std::vector<std::size_t>{0, 1, 40, 79, 80, 120}) {
    for (std::size_t l = 0; l < layouts.size(); ++l) {
      for (std::size_t p = 0; p < lines_before.size(); ++p) {
        write_rows_after_lines(before, layouts[l], lines_before[p]);
      }
    }
  }
}

}  // namespace
}  // namespace quarvel::console::detail
