// --file on the built program: the lines of files and of standard input converted as arguments
// are, both line ends, empty lines skipped, a refused line named by its file and line, and the
// files that cannot be read reported while the others are still read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "argument_runner.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::dialogue {
namespace {

using testing::ArgumentRun;
using testing::Launch;
using testing::run_with_arguments;

const std::string program = QUARVEL_PROGRAM;

// A folder with files of the test's own, where the program runs.
class Files {
 public:
  // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
  // the file closed before a later run opens it. A name added twice holds only the later bytes.
  void add(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  ArgumentRun run(std::vector<std::string> arguments, std::string input = {}) const {
    Launch launch{std::move(arguments)};
    launch.input = std::move(input);
    // Running inside the folder lets arguments name files without a path, and the expected
    // messages quote those same bare names.
    launch.working_directory = folder_.path();
    return run_with_arguments(program, launch);
  }
  const quarvel::testing::TemporaryFolder& folder() const noexcept { return folder_; }

 private:
  quarvel::testing::TemporaryFolder folder_;
};

// The ASSERT leaves only this helper, not the test that called it, so a loop over cases goes on to
// the next one; `shown` tells which case failed.
void expect_same(const ArgumentRun& got, const ArgumentRun& want, const std::string& shown) {
  ASSERT_TRUE(got.exited) << shown;
  EXPECT_EQ(got.exit_status, want.exit_status) << shown;
  EXPECT_EQ(got.output, want.output) << shown;
  EXPECT_EQ(got.errors, want.errors) << shown;
}

TEST(NumberFiles, TheLinesAreConvertedAsArgumentsAre) {
  Files files;
  // The reference for the file runs below. Its status is asserted first, since two runs failing
  // alike would otherwise compare as equal.
  const ArgumentRun arguments = files.run({"10", "-1.25", "&H1F", "0"});
  ASSERT_EQ(arguments.exit_status, 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lf.txt", "10\n-1.25\n&H1F\n0\n"},
      {"crlf.txt", "10\r\n-1.25\r\n&H1F\r\n0\r\n"},
      {"mixed.txt", "10\r\n-1.25\n&H1F\r\n0\n"},
      {"no-end.txt", "10\n-1.25\n&H1F\n0"},
      {"no-end-crlf.txt", "10\r\n-1.25\r\n&H1F\r\n0"},
      {"empty-lines.txt", "\n10\n\n\r\n-1.25\n&H1F\n\n0\n\n"},
  };
  for (const auto& [name, bytes] : cases) {
    files.add(name, bytes);
    expect_same(files.run({"--file", name}), arguments, name);
    expect_same(files.run({"-f" + name}), arguments, name);
  }
  // Standard input, by "-" and by --json without a file.
  expect_same(files.run({"-f", "-"}, "10\r\n-1.25\n&H1F\n0"), arguments, "standard input");
  // This needs a reference run of its own: `arguments` holds the plain output, not the JSON one.
  expect_same(files.run({"--json"}, "10\n-1.25\n&H1F\n0\n"),
              files.run({"--json", "10", "-1.25", "&H1F", "0"}), "--json from standard input");
  // An empty file converts nothing, and nothing failed.
  files.add("empty.txt", "");
  const ArgumentRun empty = files.run({"-f", "empty.txt"});
  EXPECT_EQ(empty.exit_status, 0);
  EXPECT_EQ(empty.output, "");
  EXPECT_EQ(empty.errors, "");
}

TEST(NumberFiles, FilesAndArgumentsInTheOrderGiven) {
  Files files;
  files.add("a.txt", "1\n2\n");
  files.add("b.txt", "3\n");
  // Each source is expanded where it stands: 0, then 1 2 from a.txt, 3 from b.txt, the argument 4,
  // 1 2 again because a file named twice is read twice, and 5 from standard input.
  expect_same(files.run({"0", "-f", "a.txt", "--file=b.txt", "4", "-fa.txt", "-f", "-"}, "5\n"),
              files.run({"0", "1", "2", "3", "4", "1", "2", "5"}), "order");
  expect_same(files.run({"--json", "-f", "a.txt", "4"}), files.run({"--json", "1", "2", "4"}),
              "--json");
}

TEST(NumberFiles, ARefusedLineIsNamedByItsFileAndLine) {
  Files files;
  files.add("numbers.txt", "10\r\n\r\n12abc\n1e400\n3000000000\n\x1b[2J\n255\n");
  files.add("a b.txt", "x\n");
  const ArgumentRun r = files.run({"-f", "numbers.txt", "-f", "a b.txt", "-f", "-"}, "\n\n7y");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 1);
  // Refused lines set the status to 1 but leave no trace in the output, which equals that of the
  // two good numbers alone.
  EXPECT_EQ(r.output, files.run({"10", "255"}).output);
  // A name is quoted only where it needs it, as with the space in 'a b.txt', and the escape byte
  // is spelled \e instead of being sent raw to the terminal.
  EXPECT_EQ(r.errors,
            "quarvel: numbers.txt:3: '12abc': Redo from start\n"
            "quarvel: numbers.txt:4: '1e400': Overflow, Redo from start\n"
            "quarvel: numbers.txt:5: '3000000000': Overflow\n"
            "quarvel: numbers.txt:6: $'\\e[2J': Redo from start\n"
            "quarvel: 'a b.txt':1: 'x': Redo from start\n"
            "quarvel: (standard input):3: '7y': Redo from start\n");
  // With --json the objects say it as well.
  const ArgumentRun json = files.run({"--json", "-f", "a b.txt"});
  EXPECT_EQ(json.exit_status, 1);
  // The object carries the input and the error but no file or line; those appear only in the
  // message on standard error.
  EXPECT_EQ(json.output, "{\"input\":\"x\",\"error\":\"Redo from start\"}\n");
  EXPECT_EQ(json.errors, "quarvel: 'a b.txt':1: 'x': Redo from start\n");
}

TEST(NumberFiles, AFileThatCannotBeReadIsReportedAndTheOthersAreRead) {
  Files files;
  files.add("good.txt", "10\n");
  ASSERT_EQ(::mkdir((files.folder() / "folder").c_str(), 0700), 0);
  // The good file follows two failures and the number 255 follows a third, so stopping at any of
  // them would change the output.
  const ArgumentRun r =
      files.run({"-f", "missing.txt", "-f", "folder", "-f", "good.txt", "-f", "", "255"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.output, files.run({"10", "255"}).output);
  // These messages carry no line number, and the empty name is shown as '' so that it stays
  // visible.
  EXPECT_EQ(r.errors,
            "quarvel: missing.txt: No such file or directory\n"
            "quarvel: folder: Is a directory\n"
            "quarvel: '': No such file or directory\n");
  // A file that may not be read, where the test is not run by root (who reads any file).
  if (::geteuid() != 0) {
    files.add("locked.txt", "1\n");
    // Mode 0 denies reading even to the owner. The folder can still be emptied, as removing a file
    // depends on the folder's permissions.
    ASSERT_EQ(::chmod((files.folder() / "locked.txt").c_str(), 0), 0);
    const ArgumentRun locked = files.run({"-f", "locked.txt"});
    EXPECT_EQ(locked.exit_status, 1);
    EXPECT_EQ(locked.errors, "quarvel: locked.txt: Permission denied\n");
  }
}

TEST(NumberFiles, LinesLongerThanATypedLineAreRefusedWhole) {
  Files files;
  // 254 spaces and a digit make 255 characters, the longest line still accepted; it converts as 7.
  const std::string longest = std::string(254, ' ') + "7";
  // One character more, 256. Cut to 255 it would still read as 7, so only refusing the whole line
  // keeps a second 7 out of the output.
  const std::string longer = "7" + std::string(255, ' ');
  // The 8 after the line of 100000 digits shows that reading picks up again at the next line, with
  // nothing left over from the refused one.
  files.add("long.txt", longest + "\n" + longer + "\n" + std::string(100000, '1') + "\n8\n");
  const ArgumentRun r = files.run({"-f", "long.txt"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.output, files.run({"7", "8"}).output);
  EXPECT_EQ(r.errors, "quarvel: long.txt:2: '" + longer + "': Redo from start\n" +
                          "quarvel: long.txt:3: '" + std::string(100000, '1') +
                          "': Redo from start\n");
}

}  // namespace
}  // namespace quarvel::dialogue
