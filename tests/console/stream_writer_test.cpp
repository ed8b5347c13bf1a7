// The buffered writer of the plain stream, on its own: what reaches the descriptor and when, and
// what a failed write does to the process.
#include "console/detail/stream_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/write_calls.hpp"

namespace quarvel::console::detail {
namespace {

// A pipe read by the test when it wants to.
struct Pipe {
  Pipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
  }
  ~Pipe() {
    close_reader();
    ::close(fds[1]);
  }
  void close_reader() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  std::string take() {
    std::string out;
    char buffer[65536];
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
      const auto n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

// Flushes with a reader that keeps up on the other end: every byte that arrived, in order. The
// writer's unblocked twin keeps the pipe open for writing while the writer lives, so the reader
// stops at a pipe emptied after the flush rather than at an end of file.
std::string flush_to_a_reader(StreamWriter& out, Pipe& pipe) {
  std::string arrived;
  std::atomic<bool> flushed = false;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const bool last = flushed.load();
      pollfd p{pipe.reader(), POLLIN, 0};
      if (::poll(&p, 1, last ? 0 : 10) > 0 && (p.revents & POLLIN) != 0) {
        const auto n = ::read(pipe.reader(), buffer, sizeof buffer);
        if (n <= 0) break;
        arrived.append(buffer, static_cast<std::size_t>(n));
      } else if (last) {
        break;
      }
    }
  });
  EXPECT_TRUE(out.flush());
  flushed = true;
  reader.join();
  return arrived;
}

TEST(StreamWriter, HoldsBytesUntilAFlushOrAFullBuffer) {
  Pipe pipe;
  StreamWriter out(pipe.writer(), "\n", 16);
  EXPECT_TRUE(out.put("abc"));
  EXPECT_TRUE(out.put_line_end());
  EXPECT_EQ(pipe.take(), "") << "nothing before the flush";
  EXPECT_FALSE(out.empty());
  EXPECT_TRUE(out.flush());
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(pipe.take(), "abc\n");
  EXPECT_TRUE(out.put("0123456789abcde"));
  EXPECT_EQ(pipe.take(), "");
  EXPECT_TRUE(out.put("f"));
  EXPECT_EQ(pipe.take(), "0123456789abcdef") << "written out once 16 bytes are held";
  // Blanks are held the same way.
  EXPECT_TRUE(out.put_blanks(15));
  EXPECT_EQ(pipe.take(), "");
  EXPECT_TRUE(out.put_blanks(2));
  EXPECT_EQ(pipe.take(), std::string(17, ' '));
  EXPECT_TRUE(out.put_blanks(0));
  EXPECT_TRUE(out.empty());
}

// Into a pipe a full buffer goes out in one write, however many pages it holds.
TEST(StreamWriter, APipeTakesAFullBufferInOneWrite) {
  if (!quarvel::testing::write_calls_so_far()) GTEST_SKIP() << "the kernel does not count writes";
  Pipe pipe;
  const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
  StreamWriter out(pipe.writer(), "\n", capacity);
  const std::string data(capacity, 'z');
  const auto start = *quarvel::testing::write_calls_so_far();
  EXPECT_TRUE(out.put(data)) << "the flush size reached: written out";
  EXPECT_EQ(*quarvel::testing::write_calls_so_far() - start, 1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(pipe.take(), data);
}

// Nor does /dev/null keep a writer waiting: a full buffer goes out in one write, not in pieces
// each after a poll, so that a run timed with its output thrown away is timed as into a file.
TEST(StreamWriter, DevNullTakesAFullBufferInOneWrite) {
  if (!quarvel::testing::write_calls_so_far()) GTEST_SKIP() << "the kernel does not count writes";
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  {
    StreamWriter out(null, "\n", 64 * 1024);
    const auto start = *quarvel::testing::write_calls_so_far();
    EXPECT_TRUE(out.put(std::string(64 * 1024, 'z'))) << "the flush size reached: written out";
    EXPECT_EQ(*quarvel::testing::write_calls_so_far() - start, 1);
    EXPECT_TRUE(out.empty());
  }
  ::close(null);
}

// The wake-up's own word on whether it may be readable: while it says no, a flush writes before it
// looks; once it says yes, poll looks first and finds it readable.
TEST(StreamWriter, AWakeUpSaidToBeQuietIsLookedAtOnlyOnceThePipeIsFull) {
  Pipe pipe;
  Pipe wake;
  ASSERT_EQ(::write(wake.writer(), "!", 1), 1);
  StreamWriter out(pipe.writer(), "\n");
  out.wake_on(wake.reader(), []() noexcept { return false; });
  EXPECT_TRUE(out.put("quiet"));
  EXPECT_TRUE(out.flush()) << "written without a wait";
  EXPECT_EQ(pipe.take(), "quiet");
  out.wake_on(wake.reader(), []() noexcept { return true; });
  EXPECT_TRUE(out.put("woken"));
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(pipe.take(), "") << "woken before anything was written";
  wake.take();
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(pipe.take(), "woken");
}

TEST(StreamWriter, TheLineEndIsItsOwn) {
  for (const std::string line_end : {"\n", "\r\n"}) {
    Pipe pipe;
    StreamWriter out(pipe.writer(), line_end);
    out.put("one");
    out.put_line_end();
    out.put_line_end();
    out.flush();
    EXPECT_EQ(pipe.take(), "one" + line_end + line_end);
  }
}

TEST(StreamWriter, AWakeUpKeepsTheRestAndALaterFlushWritesItInOrder) {
  Pipe pipe;
  Pipe wake;
  const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
  std::string data;
  for (std::size_t i = 0; i < 3 * capacity; ++i) data.push_back(static_cast<char>('a' + i % 23));
  StreamWriter out(pipe.writer(), "\n", data.size() + 1);
  out.wake_on(wake.reader());
  out.put(data);
  ASSERT_EQ(::write(wake.writer(), "!", 1), 1);
  EXPECT_FALSE(out.flush());
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(pipe.take(), "") << "woken before anything was written";
  // Now a reader that keeps up: every byte arrives once, in order.
  wake.take();
  EXPECT_EQ(flush_to_a_reader(out, pipe), data);
}

// Holds larger than the room the buffer starts with, and holds while a flush that a wake-up stopped
// keeps bytes: the buffer grows, and every byte still goes out once, in order.
TEST(StreamWriter, AHoldBeyondTheRoomGrowsTheBufferAndKeepsTheOrder) {
  Pipe pipe;
  Pipe wake;
  const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
  StreamWriter out(pipe.writer(), "\n", 16);
  out.wake_on(wake.reader());
  ASSERT_EQ(::write(wake.writer(), "!", 1), 1);
  std::string data;
  for (int piece = 0; piece < 4; ++piece) {
    std::string bytes(2 * capacity + StreamWriter::extra_room, static_cast<char>('a' + piece));
    bytes += std::to_string(piece);
    EXPECT_FALSE(out.put(bytes)) << "woken: held, not written";
    EXPECT_FALSE(out.put_blanks(5000));
    data += bytes + std::string(5000, ' ');
  }
  char* room = out.hold(3);
  std::memcpy(room, "end", 3);
  EXPECT_FALSE(out.held());
  data += "end";
  EXPECT_EQ(pipe.take(), "");
  wake.take();
  EXPECT_EQ(flush_to_a_reader(out, pipe), data);
  EXPECT_TRUE(out.empty());
}

// Texts and blanks of any length (exact mode's million digits): a long text goes out after what
// is held, blanks in buffers' worths, every byte once and in order, nothing left held.
TEST(StreamWriter, LongTextsAndManyBlanksGoOutInOrder) {
  Pipe pipe;
  StreamWriter out(pipe.writer(), "\n", 16);
  EXPECT_TRUE(out.put("abc"));
  EXPECT_TRUE(out.put_large("short"));
  EXPECT_EQ(pipe.take(), "") << "a short text is held as put holds it";
  std::string text;
  for (int i = 0; i < 100; ++i) text.push_back(static_cast<char>('A' + i % 26));
  EXPECT_TRUE(out.put_large(text));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(pipe.take(), "abcshort" + text);
  EXPECT_TRUE(out.put("x"));
  EXPECT_TRUE(out.put_many_blanks(50));
  EXPECT_TRUE(out.put_many_blanks(3));
  EXPECT_TRUE(out.put_large("y"));
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(pipe.take(), "x" + std::string(53, ' ') + "y");
}

// A wake-up before or during the long text's write: what is not written is held, and a later
// flush writes it after what was held before it.
TEST(StreamWriter, AWakeUpDuringALongTextKeepsItsRest) {
  Pipe wake;
  {
    // Woken before the text: it is held after what was held.
    Pipe pipe;
    const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
    StreamWriter out(pipe.writer(), "\n", 16);
    out.wake_on(wake.reader());
    std::string data;
    for (std::size_t i = 0; i < 2 * capacity; ++i) data.push_back(static_cast<char>('a' + i % 23));
    EXPECT_TRUE(out.put("head"));
    ASSERT_EQ(::write(wake.writer(), "!", 1), 1);
    EXPECT_FALSE(out.put_large(data));
    EXPECT_FALSE(out.empty());
    wake.take();
    EXPECT_TRUE(flush_to_a_reader(out, pipe) == "head" + data);
  }
  {
    // Woken while the text stalls on a full pipe: the rest is held.
    Pipe pipe;
    const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
    StreamWriter out(pipe.writer(), "\n", 16);
    out.wake_on(wake.reader());
    std::string data;
    for (std::size_t i = 0; i < 3 * capacity; ++i) data.push_back(static_cast<char>('A' + i % 26));
    std::thread waker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      [[maybe_unused]] const auto n = ::write(wake.writer(), "!", 1);
    });
    EXPECT_FALSE(out.put_large(data)) << "the pipe holds less than the text";
    waker.join();
    EXPECT_FALSE(out.empty());
    wake.take();
    EXPECT_TRUE(flush_to_a_reader(out, pipe) == data) << "every byte once, in order";
  }
}

TEST(StreamWriter, AtTheGiveUpTimeTheRestIsDropped) {
  Pipe pipe;
  const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
  StreamWriter out(pipe.writer(), "\n", 10 * capacity);
  out.put(std::string(2 * capacity, 'x'));
  out.give_up_at(Deadline::after(30));
  EXPECT_TRUE(out.flush());
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(pipe.take().size(), capacity) << "what the pipe took stays taken";
}

TEST(StreamWriter, AQuietFlushIgnoresFailuresAndStalls) {
  std::signal(SIGPIPE, SIG_IGN);
  {
    Pipe pipe;
    pipe.close_reader();
    StreamWriter out(pipe.writer(), "\n");
    out.put("lost");
    out.flush_quietly();
    EXPECT_TRUE(out.empty()) << "no reader: dropped, and the process goes on";
  }
  {
    Pipe pipe;
    const auto capacity = static_cast<std::size_t>(::fcntl(pipe.writer(), F_GETPIPE_SZ));
    StreamWriter out(pipe.writer(), "\n", 10 * capacity);
    out.put(std::string(2 * capacity, 'y'));
    out.give_up_at(Deadline::after(30));
    out.flush_quietly();
    EXPECT_TRUE(out.empty());
  }
  std::signal(SIGPIPE, SIG_DFL);
}

// What a failed write does: the process ends, and a shell sees why.
TEST(StreamWriterFailure, EveryKindOfFailureEndsTheProcess) {
  EXPECT_EXIT(
      {
        StreamWriter out(::open("/dev/full", O_WRONLY), "\n");
        out.put("numbers");
        out.flush();
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(1), "^quarvel: write error: No space left on device\n$");
  EXPECT_EXIT(
      {
        StreamWriter out(::open("/dev/null", O_RDONLY), "\n");
        out.put("numbers");
        out.flush();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^quarvel: write error: Bad file descriptor\n$");
  // The reader went away: quietly, by SIGPIPE; but when whoever started the program ignores
  // SIGPIPE, a broken pipe is a failed write like any other.
  for (const bool ignored : {false, true}) {
    const auto reader_gone = [ignored] {
      if (ignored) std::signal(SIGPIPE, SIG_IGN);
      int fds[2];
      if (::pipe(fds) != 0) std::_Exit(4);
      ::close(fds[0]);
      StreamWriter out(fds[1], "\n");
      out.put("numbers");
      out.flush();
      std::_Exit(3);
    };
    if (ignored) {
      EXPECT_EXIT(reader_gone(), ::testing::ExitedWithCode(1),
                  "^quarvel: write error: Broken pipe\n$");
    } else {
      EXPECT_EXIT(reader_gone(), ::testing::KilledBySignal(SIGPIPE), "^$");
    }
  }
}

TEST(StreamWriterFailure, TheHookRunsBeforeTheMessage) {
  EXPECT_EXIT(
      {
        StreamWriter out(::open("/dev/full", O_WRONLY), "\n", 4);
        out.before_failure_end([] { [[maybe_unused]] const auto n = ::write(2, "hook\n", 5); });
        out.put("more than four");  // a full buffer is written out, and fails
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^hook\nquarvel: write error: No space left on device\n$");
}

}  // namespace
}  // namespace quarvel::console::detail
