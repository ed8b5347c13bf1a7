// The keyboard side with redirected input: bytes one per call, the end of input, waiting with a
// timeout, a break that arrives as a signal, and the terminating signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>

#include "console/console.hpp"
#include "support/child_process.hpp"

namespace quarvel::console {
namespace {

// A pipe stands in for the keyboard and /dev/null for the screen. The write end stays open until
// close_writer, so an empty pipe means "nothing yet" and not the end of input.
class RedirectedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    output_ = ::open("/dev/null", O_WRONLY);
  }
  void TearDown() override {
    if (pipe_[0] >= 0) ::close(pipe_[0]);
    close_writer();
    ::close(output_);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    if (pipe_[1] >= 0) ::close(pipe_[1]);
    // The -1 lets TearDown call this again after a test has closed the writer itself, without
    // closing a descriptor number twice.
    pipe_[1] = -1;
  }
  Devices devices() const { return {pipe_[0], output_}; }

  int pipe_[2] = {-1, -1};
  int output_ = -1;
};

using Kind = InputEvent::Kind;

TEST_F(RedirectedInput, BytesOneAtATimeThenTheEndForEver) {
  // The explicit length keeps the NUL and the 0xFF behind it; built from the pointer alone, the
  // string would stop after the line feed.
  send(std::string("1\r\n\0\xff", 5));
  close_writer();
  Console c(devices());
  for (const int expected : {0x31, 0x0D, 0x0A, 0x00, 0xFF}) {
    const InputEvent e = c.read_input();
    ASSERT_EQ(e.kind, Kind::byte);
    EXPECT_EQ(e.byte, expected);
  }
  // The end is a lasting state, and it counts as input waiting because a read would return at
  // once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.read_input().kind, Kind::end_of_input);
  EXPECT_TRUE(c.input_waiting());
}

TEST_F(RedirectedInput, WaitingWithATimeout) {
  Console c(devices());
  EXPECT_FALSE(c.input_waiting());
  EXPECT_FALSE(c.read_input_within(30).has_value());
  EXPECT_FALSE(c.read_input_within(0).has_value());
  send("x");
  EXPECT_TRUE(c.input_waiting());
  const auto e = c.read_input_within(1000);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, Kind::byte);
  EXPECT_EQ(e->byte, 'x');
  EXPECT_FALSE(c.input_waiting());
}

TEST_F(RedirectedInput, ALargeFileArrivesByteForByte) {
  char name[] = "/tmp/console-input-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  std::mt19937 rng(4242);
  std::string content(200'000, '\0');
  for (auto& ch : content) ch = static_cast<char>(rng());
  ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  // The console reads from the descriptor's current offset, which the write left at the end of the
  // file.
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  {
    Console c({fd, output_});
    for (std::size_t i = 0; i < content.size(); ++i) {
      const InputEvent e = c.read_input();
      ASSERT_EQ(e.kind, Kind::byte) << i;
      // Where char is signed, a content byte of 0xFF is -1 and would not equal the event's 255
      // without the cast.
      ASSERT_EQ(e.byte, static_cast<unsigned char>(content[i])) << i;
    }
    EXPECT_EQ(c.read_input().kind, Kind::end_of_input);
  }
  ::close(fd);
  ::unlink(name);
}

TEST_F(RedirectedInput, AnInterruptIsABreakBeforeTheBytesWaiting) {
  send("12");
  Console c(devices());
  EXPECT_EQ(c.read_input().byte, '1');
  // raise returns after the handler has run, so the break is already pending on the next line. The
  // '2' must survive it.
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_TRUE(c.input_waiting());
  EXPECT_EQ(c.read_input().kind, Kind::break_request);
  EXPECT_EQ(c.read_input().byte, '2');
}

TEST_F(RedirectedInput, AnInterruptWakesAWait) {
  Console c(devices());
  // The interrupt arrives while the console waits on an empty pipe.
  const pid_t self = ::getpid();
  const pid_t child = quarvel::testing::fork_child();
  if (child == 0) {
    ::usleep(50'000);
    ::kill(self, SIGINT);
    ::_exit(0);
  }
  EXPECT_EQ(c.read_input().kind, Kind::break_request);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST_F(RedirectedInput, TerminatingSignalsEndTheProgramByThatSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    // The signal ends only the death test's child process. Were read_input to return, status 3
    // would fail the KilledBySignal check.
    EXPECT_EXIT(
        {
          Console c(devices());
          ::kill(::getpid(), signal);
          c.read_input();
          std::_Exit(3);  // not reached
        },
        ::testing::KilledBySignal(signal), "")
        << signal;
  }
}

// What a redirected line is taken whole from: the bytes already read, which are the next byte
// events; when none are left it waits for more, and it is empty at the end.
TEST_F(RedirectedInput, BytesReadyAreTheNextByteEvents) {
  send("12\r\n3");
  Console c(devices());
  EXPECT_EQ(c.bytes_ready(), "12\r\n3");
  // Both ways of consuming share one position: this takes "12\r", read_input takes the line feed,
  // and the next take_bytes removes the '3'. "45" is sent before bytes_ready is called again,
  // since with nothing left it would wait.
  c.take_bytes(3);
  EXPECT_EQ(c.bytes_ready(), "\n3");
  EXPECT_EQ(c.read_input().byte, '\n');
  c.take_bytes(1);
  send("45");
  EXPECT_EQ(c.bytes_ready(), "45");
  EXPECT_EQ(c.read_input().byte, '4');
  close_writer();
  EXPECT_EQ(c.bytes_ready(), "5");
  c.take_bytes(1);
  EXPECT_EQ(c.bytes_ready(), "");
  EXPECT_EQ(c.read_input().kind, Kind::end_of_input);
}

// A batch takes line after line from the bytes ready without asking for them again: they stay
// where they are, and as they were, while bytes are taken and output is written and flushed; only
// a read moves them.
TEST_F(RedirectedInput, BytesReadyStayWhereTheyAreUntilTheNextRead) {
  send("12\r\n345\r\n");
  Console c(devices());
  const std::string_view ready = c.bytes_ready();
  ASSERT_EQ(ready, "12\r\n345\r\n");
  c.take_bytes(4);
  c.write_line(std::string(70'000, '1'));  // more than the writer holds: written out at once
  c.flush();
  EXPECT_EQ(ready, "12\r\n345\r\n");
  EXPECT_EQ(c.bytes_ready().data(), ready.data() + 4);
  c.take_bytes(5);
  send("6");
  EXPECT_EQ(c.bytes_ready(), "6");
}

TEST_F(RedirectedInput, ABreakComesBeforeTheBytesReady) {
  send("12");
  Console c(devices());
  EXPECT_EQ(c.read_input().byte, '1');
  ASSERT_EQ(::raise(SIGINT), 0);
  // Empty here means a pending break, not the end of input; read_input tells the two apart. Once
  // the break is taken, the '2' shows again.
  EXPECT_EQ(c.bytes_ready(), "");
  EXPECT_EQ(c.read_input().kind, Kind::break_request);
  EXPECT_EQ(c.bytes_ready(), "2");
}

TEST_F(RedirectedInput, DiscardingTypedAheadLeavesRedirectedInputAlone) {
  send("ab");
  Console c(devices());
  c.discard_typed_ahead();
  EXPECT_EQ(c.read_input().byte, 'a');
  // Checked again after a read, when the 'b' may already have left the pipe for the console's own
  // store.
  c.discard_typed_ahead();
  EXPECT_EQ(c.read_input().byte, 'b');
}

}  // namespace
}  // namespace quarvel::console
