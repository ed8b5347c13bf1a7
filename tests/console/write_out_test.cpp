// Writing without sitting in write(): a reader that does not read keeps the writer in poll, where
// the wake-up and the deadline reach it; failures come back with their errno.
#include "console/detail/write_out.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <thread>

#include "support/child_process.hpp"
#include "support/scratch_file.hpp"
#include "support/write_calls.hpp"

namespace quarvel::console::detail {
namespace {

using Kind = WriteResult::Kind;

// A pipe whose reader does not read; both ends closed at the end.
struct StalledPipe {
  StalledPipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    capacity = static_cast<std::size_t>(::fcntl(fds[0], F_GETPIPE_SZ));
  }
  ~StalledPipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::size_t held() const {
    int n = 0;
    ::ioctl(fds[0], FIONREAD, &n);
    return static_cast<std::size_t>(n);
  }
  int fds[2] = {-1, -1};
  std::size_t capacity = 0;
};

// SIGPIPE ignored while a test writes into a pipe without a reader, as the console has it.
struct IgnoredSigpipe {
  IgnoredSigpipe() { previous = std::signal(SIGPIPE, SIG_IGN); }
  ~IgnoredSigpipe() { std::signal(SIGPIPE, previous); }
  void (*previous)(int) = nullptr;
};

TEST(WriteOut, AStalledReaderEndsTheWaitAtTheDeadlineWithWhatItTook) {
  StalledPipe pipe;
  const std::string data(pipe.capacity * 4, 'x');
  std::string_view rest = data;
  const WriteResult result = write_out(pipe.fds[1], rest, -1, Deadline::after(50));
  EXPECT_EQ(result.kind, Kind::out_of_time);
  EXPECT_EQ(pipe.held(), pipe.capacity);
  EXPECT_EQ(rest.size(), data.size() - pipe.capacity) << "what was written left the front";
}

TEST(WriteOut, TheWakeUpEndsTheWaitOfAStalledWriter) {
  StalledPipe pipe;
  StalledPipe wake;
  const std::string data(pipe.capacity * 4, 'x');
  std::string_view rest = data;
  // The wake-up comes from another process once the writer can go no further.
  const pid_t child = quarvel::testing::fork_child();
  if (child == 0) {
    for (int i = 0; i < 10'000 && pipe.held() < pipe.capacity; ++i) ::usleep(1000);
    [[maybe_unused]] const auto n = ::write(wake.fds[1], "!", 1);
    ::_exit(0);
  }
  const WriteResult result = write_out(pipe.fds[1], rest, wake.fds[0], Deadline::after(20'000));
  EXPECT_EQ(result.kind, Kind::woken);
  EXPECT_EQ(rest.size(), data.size() - pipe.held());
  ::waitpid(child, nullptr, 0);
}

TEST(WriteOut, AReadableWakeUpComesBeforeAnyWrite) {
  StalledPipe pipe;
  StalledPipe wake;
  ASSERT_EQ(::write(wake.fds[1], "!", 1), 1);
  std::string_view rest = "abc";
  EXPECT_EQ(write_out(pipe.fds[1], rest, wake.fds[0], Deadline::never()).kind, Kind::woken);
  EXPECT_EQ(rest, "abc");
  EXPECT_EQ(pipe.held(), 0u);
}

TEST(WriteOut, EverythingWhenTheReaderKeepsUp) {
  const quarvel::testing::ScratchFile scratch;
  const int file = scratch.fd();
  std::string data;
  for (int i = 0; i < 300'000; ++i) data.push_back(static_cast<char>('a' + i % 26));
  std::string_view rest = data;
  EXPECT_EQ(write_out(file, rest, -1, Deadline::never()).kind, Kind::written);
  EXPECT_TRUE(rest.empty());
  std::string back(data.size(), '\0');
  EXPECT_EQ(::pread(file, back.data(), back.size(), 0), static_cast<ssize_t>(data.size()));
  EXPECT_EQ(back, data);
}

// The twin of a pipe's writing end, closed at the end.
struct Twin {
  explicit Twin(int given) : fd(unblocked_twin(given)) {}
  ~Twin() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

bool non_blocking(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

TEST(UnblockedTwin, IsThePipeWithoutBlockingWhileTheGivenDescriptorKeepsItsFlags) {
  StalledPipe pipe;
  const Twin twin(pipe.fds[1]);
  ASSERT_GE(twin.fd, 0);
  EXPECT_TRUE(non_blocking(twin.fd));
  EXPECT_FALSE(non_blocking(pipe.fds[1])) << "the open file the program was given is untouched";
  EXPECT_NE(::fcntl(twin.fd, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(::write(twin.fd, "abc", 3), 3);
  char back[4] = {};
  ASSERT_EQ(::read(pipe.fds[0], back, sizeof back), 3);
  EXPECT_STREQ(back, "abc") << "the same pipe";
  // Full, it refuses instead of waiting.
  const std::string fill(pipe.capacity, 'x');
  EXPECT_EQ(::write(twin.fd, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
  EXPECT_EQ(::write(twin.fd, "y", 1), -1);
  EXPECT_EQ(errno, EAGAIN);
}

TEST(UnblockedTwin, NoneForAnOutputThatIsNoPipe) {
  const quarvel::testing::ScratchFile scratch;
  EXPECT_EQ(unblocked_twin(scratch.fd()), -1) << "a regular file";
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  EXPECT_EQ(unblocked_twin(null), -1) << "a device";
  ::close(null);
  {
    StalledPipe pipe;
    EXPECT_EQ(unblocked_twin(pipe.fds[0]), -1) << "a reading end";
  }
  EXPECT_EQ(unblocked_twin(-1), -1);
}

// A piece as large as the pipe goes in one write through the twin, in a page at a time through the
// descriptor itself.
TEST(WriteOut, AnUnblockedTwinTakesAPipeFullInOneWrite) {
  const auto before = quarvel::testing::write_calls_so_far();
  if (!before) GTEST_SKIP() << "the kernel does not count write calls";
  StalledPipe pipe;
  const Twin twin(pipe.fds[1]);
  ASSERT_GE(twin.fd, 0);
  const std::string data(pipe.capacity, 'x');
  std::string_view rest = data;
  const auto start = *quarvel::testing::write_calls_so_far();
  EXPECT_EQ(write_out(twin.fd, rest, -1, Deadline::never(), WriteWay{SSIZE_MAX}).kind,
            Kind::written);
  EXPECT_EQ(*quarvel::testing::write_calls_so_far() - start, 1);
  EXPECT_EQ(pipe.held(), pipe.capacity);

  StalledPipe paged;
  rest = data;
  const auto paged_start = *quarvel::testing::write_calls_so_far();
  EXPECT_EQ(write_out(paged.fds[1], rest, -1, Deadline::never()).kind, Kind::written);
  EXPECT_EQ(*quarvel::testing::write_calls_so_far() - paged_start,
            static_cast<long long>(paged.capacity / PIPE_BUF));
}

// A full pipe is waited for, in poll, until its reader takes what it holds; then the rest goes.
TEST(WriteOut, AnUnblockedTwinWaitsOnAFullPipeUntilItsReaderTakes) {
  StalledPipe pipe;
  const Twin twin(pipe.fds[1]);
  ASSERT_GE(twin.fd, 0);
  std::string data;
  for (std::size_t i = 0; i < 3 * pipe.capacity + 5; ++i) {
    data.push_back(static_cast<char>('a' + i % 26));
  }
  std::string arrived;
  bool was_full = false;
  std::thread reader([&] {
    for (int i = 0; i < 10'000 && pipe.held() < pipe.capacity; ++i) ::usleep(1000);
    was_full = pipe.held() == pipe.capacity;
    char buffer[4096];
    while (arrived.size() < data.size()) {
      const auto n = ::read(pipe.fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      arrived.append(buffer, static_cast<std::size_t>(n));
    }
  });
  std::string_view rest = data;
  EXPECT_EQ(write_out(twin.fd, rest, -1, Deadline::never(), WriteWay{SSIZE_MAX}).kind,
            Kind::written);
  reader.join();
  EXPECT_TRUE(was_full) << "the writer waited with the pipe full";
  EXPECT_EQ(arrived, data);
}

TEST(WriteOut, TheWakeUpEndsTheWaitOfAnUnblockedTwinOnAFullPipe) {
  StalledPipe pipe;
  StalledPipe wake;
  const Twin twin(pipe.fds[1]);
  ASSERT_GE(twin.fd, 0);
  const std::string data(pipe.capacity * 4, 'x');
  std::string_view rest = data;
  const pid_t child = ::fork();
  if (child == 0) {
    for (int i = 0; i < 10'000 && pipe.held() < pipe.capacity; ++i) ::usleep(1000);
    [[maybe_unused]] const auto n = ::write(wake.fds[1], "!", 1);
    ::_exit(0);
  }
  const WriteResult result =
      write_out(twin.fd, rest, wake.fds[0], Deadline::after(20'000), WriteWay{SSIZE_MAX});
  EXPECT_EQ(result.kind, Kind::woken);
  EXPECT_EQ(pipe.held(), pipe.capacity);
  EXPECT_EQ(rest.size(), data.size() - pipe.capacity);
  ::waitpid(child, nullptr, 0);
}

// Written first, a piece goes in before the wake-up is looked at; the full pipe after it is waited
// for in poll, where the wake-up ends the wait.
TEST(WriteOut, AWriteFirstGoesInBeforeTheWakeUpIsLookedAt) {
  StalledPipe pipe;
  StalledPipe wake;
  const Twin twin(pipe.fds[1]);
  ASSERT_GE(twin.fd, 0);
  ASSERT_EQ(::write(wake.fds[1], "!", 1), 1);
  const std::string data(pipe.capacity * 4, 'x');
  std::string_view rest = data;
  const WriteResult result =
      write_out(twin.fd, rest, wake.fds[0], Deadline::after(20'000), WriteWay{SSIZE_MAX, true});
  EXPECT_EQ(result.kind, Kind::woken);
  EXPECT_EQ(pipe.held(), pipe.capacity);
  EXPECT_EQ(rest.size(), data.size() - pipe.capacity);
}

TEST(WriteOut, FailuresComeBackWithTheirError) {
  const IgnoredSigpipe ignored;
  struct Case {
    const char* name;
    int (*open_output)();
    int error;
  };
  const Case cases[] = {
      {"/dev/full", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }, ENOSPC},
      {"a pipe without a reader",
       [] {
         int fds[2];
         if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
         ::close(fds[0]);
         return fds[1];
       },
       EPIPE},
      {"a descriptor open only for reading",
       [] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }, EBADF},
  };
  for (const Case& c : cases) {
    const int fd = c.open_output();
    ASSERT_GE(fd, 0) << c.name;
    std::string_view rest = "some output";
    const WriteResult result = write_out(fd, rest, -1, Deadline::never());
    EXPECT_EQ(result.kind, Kind::failed) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    ::close(fd);
  }
  // A descriptor that is not open at all.
  const int closed = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::close(closed);
  std::string_view rest = "x";
  const WriteResult result = write_out(closed, rest, -1, Deadline::never());
  EXPECT_EQ(result.kind, Kind::failed);
  EXPECT_EQ(result.error, EBADF);
}

}  // namespace
}  // namespace quarvel::console::detail
