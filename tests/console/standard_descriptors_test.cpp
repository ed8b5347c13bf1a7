// At start, closed standard descriptors are opened on /dev/null: none of the program's own
// descriptors can take their place, a closed input reads as empty and a closed output still
// fails to be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "console/console.hpp"

namespace quarvel::console {
namespace {

// Exit statuses of the child below: 0 when all holds, otherwise the first check that failed.
enum Check {
  all_holds = 0,
  not_open = 10,
  not_dev_null = 20,
  not_read_only = 30,
  input_not_empty = 40,
  output_written = 50,
  new_descriptor_took_a_standard_one = 60,
  open_one_changed = 70,
};

bool is_dev_null(int fd) {
  struct stat a {};
  struct stat b {};
  return ::fstat(fd, &a) == 0 && ::stat("/dev/null", &b) == 0 && a.st_rdev == b.st_rdev &&
         S_ISCHR(a.st_mode);
}

// Closes the given standard descriptors (the others stay a pipe's ends), opens the closed ones
// and checks every one of them.
[[noreturn]] void close_and_check(std::initializer_list<int> closed) {
  int fds[2];
  if (::pipe(fds) != 0) std::_Exit(1);
  // The open ones are the pipe: 0 its reading end, 1 and 2 its writing end.
  ::dup2(fds[0], 0);
  ::dup2(fds[1], 1);
  ::dup2(fds[1], 2);
  ::close(fds[0]);
  ::close(fds[1]);
  struct stat pipe_end {};
  ::fstat(0, &pipe_end);
  for (const int fd : closed) ::close(fd);

  open_closed_standard_descriptors();

  for (int fd = 0; fd <= 2; ++fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) std::_Exit(not_open + fd);
    bool was_closed = false;
    for (const int c : closed) was_closed = was_closed || c == fd;
    if (!was_closed) {
      struct stat now {};
      ::fstat(fd, &now);
      if (now.st_ino != pipe_end.st_ino) std::_Exit(open_one_changed + fd);
      continue;
    }
    if (!is_dev_null(fd)) std::_Exit(not_dev_null + fd);
    if ((flags & O_ACCMODE) != O_RDONLY) std::_Exit(not_read_only + fd);
    char byte = 0;
    if (fd == 0 && ::read(0, &byte, 1) != 0) std::_Exit(input_not_empty);
    if (fd != 0 && (::write(fd, "x", 1) != -1 || errno != EBADF)) std::_Exit(output_written + fd);
  }
  int mine[2];
  if (::pipe(mine) != 0 || mine[0] <= 2 || mine[1] <= 2) {
    std::_Exit(new_descriptor_took_a_standard_one);
  }
  std::_Exit(all_holds);
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNullForReading) {
  for (const auto& closed :
       {std::initializer_list<int>{0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}, {}}) {
    std::string name;
    for (const int fd : closed) name += std::to_string(fd) + " ";
    EXPECT_EXIT(close_and_check(closed), ::testing::ExitedWithCode(all_holds), "")
        << "closed: " << name;
  }
}

}  // namespace
}  // namespace quarvel::console
