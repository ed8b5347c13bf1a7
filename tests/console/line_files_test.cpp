// The lines of a file as the command line's --file reads them: both line ends, a last line
// without one, lines longer than a read, and the files that cannot be read.
#include "console/line_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch_file.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::console {
namespace {

using quarvel::testing::ScratchFile;

// Every line with its number, "3:text".
std::vector<std::string> lines_of(LineFile& file) {
  std::vector<std::string> lines;
  while (const std::optional<std::string_view> line = file.next_line()) {
    lines.push_back(std::to_string(file.line_number()) + ":" + std::string(*line));
  }
  return lines;
}

std::vector<std::string> lines_of(std::string_view bytes) {
  const ScratchFile scratch;
  scratch.write_all(bytes);
  LineFile file(scratch.path().c_str());
  std::vector<std::string> lines = lines_of(file);
  EXPECT_EQ(file.error(), 0);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineFiles, LineEnds) {
  EXPECT_EQ(lines_of(""), Lines{});
  EXPECT_EQ(lines_of("10\n255\n"), (Lines{"1:10", "2:255"}));
  EXPECT_EQ(lines_of("10\r\n255\r\n"), (Lines{"1:10", "2:255"}));
  EXPECT_EQ(lines_of("10\r\n255\n-1\r\n"), (Lines{"1:10", "2:255", "3:-1"}));
  // A last line without its line end, after either.
  EXPECT_EQ(lines_of("10\n255"), (Lines{"1:10", "2:255"}));
  EXPECT_EQ(lines_of("10\r\n255"), (Lines{"1:10", "2:255"}));
  // Empty lines are lines: they count.
  EXPECT_EQ(lines_of("\n\r\n10\n\n"), (Lines{"1:", "2:", "3:10", "4:"}));
  // Only a carriage return before the line feed belongs to the line end.
  EXPECT_EQ(lines_of("1\r2\n3\r\r\n\r"), (Lines{"1:1\r2", "2:3\r", "3:\r"}));
  EXPECT_EQ(lines_of(std::string("1\0"
                                 "2\n",
                                 4)),
            (Lines{std::string("1:1\0"
                               "2",
                               5)}));
}

TEST(LineFiles, LinesAcrossReadsAndLongerThanOne) {
  // Lines of every length around the size of a read, so that some end just before, at and
  // just after the end of a read, and a line of several reads.
  std::string bytes;
  Lines expected;
  std::size_t number = 0;
  for (std::size_t length = LineFile::read_size - 3; length <= LineFile::read_size + 3; ++length) {
    const std::string line(length, static_cast<char>('a' + number % 26));
    bytes += line + (number % 2 == 0 ? "\n" : "\r\n");
    expected.push_back(std::to_string(++number) + ":" + line);
  }
  const std::string longest(3 * LineFile::read_size + 17, '7');
  bytes += longest + "\r\n" + "8";
  expected.push_back(std::to_string(++number) + ":" + longest);
  expected.push_back(std::to_string(++number) + ":8");
  EXPECT_EQ(lines_of(bytes), expected);
}

TEST(LineFiles, APipeGivesItsLinesAsTheyCome) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([fd = fds[1]] {
    // A line split over two writes, and a carriage return in one write, its line feed in the next.
    for (const std::string_view piece : {"1", "0\r", "\n25", "5\n", "-1"}) {
      EXPECT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
  });
  LineFile file(fds[0]);
  EXPECT_EQ(lines_of(file), (Lines{"1:10", "2:255", "3:-1"}));
  writer.join();
  // The descriptor was given, not opened: it is still open.
  EXPECT_EQ(::close(fds[0]), 0);
}

TEST(LineFiles, FilesThatCannotBeRead) {
  const quarvel::testing::TemporaryFolder folder;
  LineFile missing((folder / "missing.txt").c_str());
  EXPECT_EQ(missing.next_line(), std::nullopt);
  EXPECT_EQ(missing.error(), ENOENT);

  // A folder opens, and its first read fails.
  LineFile directory(folder.path().c_str());
  EXPECT_EQ(directory.next_line(), std::nullopt);
  EXPECT_EQ(directory.error(), EISDIR);

  // A descriptor that cannot be read.
  const int closed = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(closed, 0);
  ::close(closed);
  LineFile bad_descriptor(closed);
  EXPECT_EQ(bad_descriptor.next_line(), std::nullopt);
  EXPECT_EQ(bad_descriptor.error(), EBADF);
}

}  // namespace
}  // namespace quarvel::console
