// Where the terminal's description is read from: the places the terminfo library searches, in its
// order, held against the library itself; and an entry that is no regular file (a FIFO, a
// terminal), which the library would open and wait on for ever, taken as no description.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/detail/terminfo.hpp"
#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/environment.hpp"
#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::console::detail {
namespace {

using quarvel::testing::Environment;
using quarvel::testing::shell_quote;
using quarvel::testing::TemporaryFolder;

constexpr const char* type = "quarvel-places";

// An entry of the type in the folder whose carriage return names it, so that what the library
// read shows where it read it; false when tic is not there.
bool compile_entry(const std::string& folder, const std::string& mark) {
  const std::string source = folder + "/entry.ti";
  quarvel::testing::run_shell("printf '%s|an entry of one place,\\n\\tcols#80, cr=\\\\r" + mark +
                              ",\\n' " + type + " > " + shell_quote(source));
  return quarvel::testing::run_shell("tic -x -o " + shell_quote(folder) + " " +
                                     shell_quote(source) + " 2>/dev/null && echo compiled") ==
         "compiled\n";
}

// The four places the environment can name, each an entry or not; TERMINFO_DIRS names two.
TEST(TerminfoPlaces, TheFirstEntryInTheLibrarysOrderIsTheOneItReads) {
  const TemporaryFolder root;
  const std::vector<std::string> names = {"terminfo", "home", "first_dir", "second_dir"};
  for (unsigned held = 0; held < 16; ++held) {
    const TemporaryFolder places;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string folder = places / names[i];
      ::mkdir(folder.c_str(), 0700);
      folders.push_back(i == 1 ? folder + "/.terminfo" : folder);
      ::mkdir(folders.back().c_str(), 0700);
      if ((held >> i & 1u) != 0 && !compile_entry(folders.back(), names[i])) {
        GTEST_SKIP() << "tic is not here";
      }
    }
    const Environment env({{"TERMINFO", folders[0]},
                           {"HOME", places / "home"},
                           {"TERMINFO_DIRS", folders[2] + ":" + folders[3]}});
    const std::optional<std::string> file = entry_file(type);
    const std::optional<Description> read = read_description(type);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < names.size() && !first; ++i) {
      if ((held >> i & 1u) != 0) first = i;
    }
    if (!first) {
      EXPECT_FALSE(file.has_value()) << held;
      EXPECT_FALSE(read.has_value()) << held;
      continue;
    }
    EXPECT_EQ(file, folders[*first] + "/q/" + type) << held;
    ASSERT_TRUE(read.has_value()) << held;
    ASSERT_NE(read->find("cr"), nullptr) << held;
    EXPECT_EQ(*read->find("cr"), "\r" + names[*first]) << held << ": the library read another";
  }
}

TEST(TerminfoPlaces, AnEmptyPlaceOfTerminfoDirsIsTheSystemsAndTypesTheLibraryRefusesHaveNone) {
  const TemporaryFolder home;
  const Environment env({{"TERMINFO", ""}, {"HOME", home.path()}, {"TERMINFO_DIRS", ":"}});
  struct stat st {};
  if (::stat("/usr/share/terminfo/x/xterm", &st) == 0) {
    EXPECT_EQ(entry_file("xterm"), "/usr/share/terminfo/x/xterm");
  }
  for (const char* refused : {"", ".", "..", "../x/xterm", "x/xterm"}) {
    EXPECT_FALSE(entry_file(refused).has_value()) << refused;
  }
}

// Read in a child with a time limit: before the check, the library's open would never return.
TEST(TerminfoPlaces, AnEntryThatIsNoRegularFileIsNoDescription) {
  const TemporaryFolder folder;
  const std::string letter = folder / "q";
  ASSERT_EQ(::mkdir(letter.c_str(), 0700), 0);
  const std::string fifo = letter + "/quarvel-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/tty", (letter + "/quarvel-tty").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (letter + "/quarvel-null").c_str()), 0);
  const Environment env({{"TERMINFO", folder.path()}});
  for (const char* entry : {"quarvel-fifo", "quarvel-tty", "quarvel-null"}) {
    EXPECT_EQ(entry_file(entry), letter + "/" + entry);
    const pid_t child = quarvel::testing::fork_child();
    if (child == 0) std::_Exit(read_description(entry).has_value() ? 1 : 0);
    const quarvel::testing::ChildEnd end = quarvel::testing::wait_for_child(child, 5'000);
    EXPECT_FALSE(end.timed_out) << entry << ": the library waits on it";
    EXPECT_TRUE(end.exited && end.exit_status == 0) << entry << ": taken as a description";
  }
}

}  // namespace
}  // namespace quarvel::console::detail
