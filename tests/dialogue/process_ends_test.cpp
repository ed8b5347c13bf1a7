// The built program at the edges of the process: standard descriptors closed at start, a reader
// that stops reading while a signal comes, and writes that fail. Each run has a generous limit
// and is killed after it, so that a program that hangs fails the test instead of stopping it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "program_process.hpp"
#include "program_texts.hpp"
#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/pty_pair.hpp"
#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::dialogue {
namespace {

using testing::banner_and_prompt;
using testing::closed;
using testing::fifo_in;
using testing::ignoring;
using testing::input_file;
using testing::limit_ms;
using testing::many_numbers;
using testing::program;
using testing::ProgramProcess;
using testing::Pty;

const std::regex end_of_input_stop(
    "\r\nInput past end of file in module QUARVEL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

TEST(ClosedAtStart, AClosedInputReadsAsAnEmptyOne) {
  const quarvel::testing::TemporaryFolder scratch;
  const std::string out = scratch / "out";
  const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ProgramProcess run({closed, output, closed});
  ::close(output);
  ASSERT_TRUE(run.ended()) << "it waits on a descriptor of its own";
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  const std::string written = quarvel::testing::read_file(out);
  ASSERT_EQ(written.substr(0, banner_and_prompt.size()), banner_and_prompt);
  EXPECT_TRUE(std::regex_match(written.substr(banner_and_prompt.size()), end_of_input_stop))
      << ::testing::PrintToString(written);
}

// The process cannot have the descriptors the console needs (its signal wake-up): the start-up
// failure's text, with no location and no screen, and the status of the program's other ends.
TEST(ClosedAtStart, AStartWithoutDescriptorsToSpareFailsWithItsMessage) {
#if defined(QUARVEL_SANITIZED)
  GTEST_SKIP() << "the sanitizers' own runtime needs more descriptors than the program";
#endif
  const quarvel::testing::TemporaryFolder scratch;
  const int input = input_file(scratch, "in", "10\n0\n");
  const std::string out = scratch / "out";
  const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // One descriptor beyond the three standard ones: enough to load the program, not for a pipe.
  ProgramProcess run({input, output, closed}, "ulimit -n 4");
  ::close(input);
  ::close(output);
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  EXPECT_EQ(quarvel::testing::read_file(out), "\r\nError during run-time initialization\r\n");
}

TEST(ClosedAtStart, AClosedOutputIsAFailedWrite) {
  const quarvel::testing::TemporaryFolder scratch;
  const std::string err = scratch / "err";
  struct Case {
    const char* name;
    bool input_closed;
  };
  for (const Case c : {Case{"output closed", false}, Case{"input and output closed", true}}) {
    const int input = c.input_closed ? closed : input_file(scratch, "in", "10\n0\n");
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ProgramProcess run({input, closed, error});
    if (input >= 0) ::close(input);
    ::close(error);
    ASSERT_TRUE(run.ended()) << c.name;
    EXPECT_TRUE(run.exited_with(1)) << c.name << ": " << run.how();
    EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: write error: Bad file descriptor\n")
        << c.name;
  }
  // All three closed: the same end, with nowhere to say so.
  ProgramProcess run({closed, closed, closed});
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(run.exited_with(1)) << run.how();
}

TEST(ClosedAtStart, AClosedOutputWithTheKeysOnATerminalDrawsNothingOfTheStream) {
  const quarvel::testing::TemporaryFolder scratch;
  Pty pty;
  const std::string err = scratch / "err";
  const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ProgramProcess run({pty.slave(), closed, error});
  ::close(error);
  ASSERT_TRUE(run.ended([&] { pty.take(); })) << "it waits for keys";
  pty.take();
  EXPECT_TRUE(run.exited_with(1)) << run.how();
  EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: write error: Bad file descriptor\n");
  EXPECT_EQ(pty.shown.find("This program converts"), std::string::npos)
      << "the stream's text drawn on the screen";
  EXPECT_TRUE(pty.modes_as_at_start());
}

TEST(ClosedAtStart, AClosedInputWithTheScreenOnATerminalEndsAtOnce) {
  Pty pty;
  ProgramProcess run({closed, pty.slave(), pty.slave()});
  ASSERT_TRUE(run.ended([&] { pty.take(); })) << "it waits on a descriptor of its own";
  pty.take();
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  EXPECT_NE(pty.shown.find("Input past end of file"), std::string::npos);
  EXPECT_TRUE(pty.modes_as_at_start());
}

struct SignalEnd {
  int signal;
  int exit_status;  // -1: killed by the signal
};
const SignalEnd signal_ends[] = {
    {SIGTERM, -1}, {SIGHUP, -1}, {SIGQUIT, -1}, {SIGINT, 0}};  // SIGINT: the break stop

std::string name_of(const SignalEnd& e) { return ::strsignal(e.signal); }

void expect_end(const ProgramProcess& run, const SignalEnd& e) {
  if (e.exit_status < 0) {
    EXPECT_TRUE(run.killed_by(e.signal)) << name_of(e) << ": " << run.how();
  } else {
    EXPECT_TRUE(run.exited_with(e.exit_status)) << name_of(e) << ": " << run.how();
  }
}

// Once the run waits on a pipe or FIFO that is full (or as full as writes of up to a page leave
// it), the signal ends it as it should.
void signal_once_full(ProgramProcess& run, int reader, const SignalEnd& e, const char* what) {
  const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
  ASSERT_TRUE(quarvel::testing::wait_until(
      [&] {
        int held = 0;
        ::ioctl(reader, FIONREAD, &held);
        return held > capacity - PIPE_BUF && run.waits_on_its_output();
      },
      limit_ms))
      << what << " never filled";
  ASSERT_EQ(::kill(run.pid(), e.signal), 0);
  ASSERT_TRUE(run.ended()) << name_of(e) << " did not end the run";
  expect_end(run, e);
}

TEST(StalledReader, EachSignalEndsTheRunWhileAFifoIsNotRead) {
  for (const SignalEnd& e : signal_ends) {
    const quarvel::testing::TemporaryFolder scratch;
    // The reader opens it and never reads.
    const auto [reader, writer] = fifo_in(scratch);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    const int input = input_file(scratch, "in", many_numbers());
    ProgramProcess run({input, writer, closed});
    ::close(input);
    ::close(writer);
    ASSERT_NO_FATAL_FAILURE(signal_once_full(run, reader, e, "the FIFO"));
    ::close(reader);
  }
}

// The same through a pipe, which the program writes into through a twin that never blocks.
TEST(StalledReader, EachSignalEndsTheRunWhileAPipeIsNotRead) {
  for (const SignalEnd& e : signal_ends) {
    const quarvel::testing::TemporaryFolder scratch;
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const auto [reader, writer] = fds;
    const int input = input_file(scratch, "in", many_numbers());
    ProgramProcess run({input, writer, closed});
    ::close(input);
    ::close(writer);
    ASSERT_NO_FATAL_FAILURE(signal_once_full(run, reader, e, "the pipe"));
    ::close(reader);
  }
}

TEST(StalledReader, EachSignalEndsTheRunWhileTheTerminalTakesNoOutput) {
  for (const SignalEnd& e : signal_ends) {
    const quarvel::testing::TemporaryFolder scratch;
    Pty pty;
    // Ctrl-S: a terminal with flow control takes no more output until Ctrl-Q.
    pty.type("\x13");
    const int input = input_file(scratch, "in", many_numbers());
    ProgramProcess run({input, pty.slave(), closed});
    ::close(input);
    ASSERT_TRUE(quarvel::testing::wait_until([&] { return run.waits_on_its_output(); }, limit_ms));
    ASSERT_EQ(::kill(run.pid(), e.signal), 0);
    ASSERT_TRUE(run.ended()) << name_of(e) << " did not end the run";
    expect_end(run, e);
    EXPECT_TRUE(pty.modes_as_at_start()) << name_of(e);
    pty.type("\x11");
  }
}

// A stop's messages go out as they are, whatever comes meanwhile: a break that arrives while the
// last of them waits for a reader does not start a second stop (a "*Break*", its grace cutting off
// the rest), and the stop waits for its reader as long as it takes.
TEST(StalledReader, ABreakDuringAStopsStalledWriteIsNoSecondStop) {
  const quarvel::testing::TemporaryFolder scratch;
  const auto [reader, writer] = fifo_in(scratch);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  // One page, all of it but the banner's bytes taken by the test's own: the banner written at the
  // first wait for input fills it, so the next write waits. That is the error stop's, for a number
  // the conversion cannot hold.
  ASSERT_GE(::fcntl(writer, F_SETPIPE_SZ, 4096), 0);
  const std::string filler(4096 - banner_and_prompt.size(), '#');
  ASSERT_EQ(::write(writer, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  const int input = input_file(scratch, "in", "3000000000\n");
  ProgramProcess run({input, writer, closed});
  ::close(input);
  ::close(writer);
  ASSERT_TRUE(quarvel::testing::wait_until([&] { return run.waits_on_its_output(); }, limit_ms))
      << run.how();
  ASSERT_EQ(::kill(run.pid(), SIGINT), 0);
  ASSERT_TRUE(quarvel::testing::wait_until(
      [&] { return !run.pending(SIGINT) && run.waits_on_its_output(); }, limit_ms));
  // Three times the grace an end by a signal gives a stalled reader: the stop still waits.
  ::usleep(300'000);
  EXPECT_TRUE(run.running()) << run.how();
  std::string written;
  const auto take = [&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
      written.append(buffer, static_cast<std::size_t>(n));
    }
  };
  ASSERT_TRUE(run.ended(take));
  take();
  ::close(reader);
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  ASSERT_EQ(written.substr(0, filler.size()), filler);
  written.erase(0, filler.size());
  ASSERT_EQ(written.substr(0, banner_and_prompt.size()), banner_and_prompt);
  EXPECT_TRUE(
      std::regex_match(written.substr(banner_and_prompt.size()),
                       std::regex("3000000000\r\n\r\nOverflow in module QUARVEL  at address "
                                  "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << ::testing::PrintToString(written);
}

// nohup, a background job of a shell without job control: a signal ignored when the program
// starts stays ignored, and the run goes on until its own end.
TEST(IgnoredAtStart, ASignalIgnoredByTheParentStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM, SIGRTMIN}) {
    const quarvel::testing::TemporaryFolder scratch;
    int keys[2];
    ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
    const std::string out = scratch / "out";
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ProgramProcess run({keys[0], output, closed}, ignoring({signal}));
    ::close(keys[0]);
    ::close(output);
    const std::string name = ::strsignal(signal);
    ASSERT_TRUE(quarvel::testing::wait_until(
        [&] { return run.asleep() && quarvel::testing::read_file(out) == banner_and_prompt; },
        limit_ms))
        << name << ": the first prompt never came";
    EXPECT_TRUE(run.ignores(signal)) << name;
    EXPECT_FALSE(run.catches(signal)) << name;
    ASSERT_EQ(::kill(run.pid(), signal), 0);
    ASSERT_EQ(::write(keys[1], "10\n0\n", 5), 5);
    ::close(keys[1]);
    ASSERT_TRUE(run.ended()) << name;
    EXPECT_TRUE(run.exited_with(0)) << name << ": " << run.how();
    const std::string written = quarvel::testing::read_file(out);
    EXPECT_NE(written.find(" octal\r\n"), std::string::npos) << name << ": 10 was converted";
    EXPECT_EQ(written.find("*Break*"), std::string::npos) << name;
  }
}

// A job-control shell in miniature, on a pty of the test's: it leads a session with the pty as
// its controlling terminal, and runs the program in a process group of its own.
//   - started_in_background: "quarvel &" and "kill %1". Setting the terminal's modes stops the
//     job by SIGTTOU; the shell sends the signal and continues the job, as bash's kill does for
//     a stopped job.
//   - otherwise the job starts in the foreground, takes the terminal, and is then put in the
//     background (as "bg" after a stop leaves it) before the signal comes.
// Returns the shell's exit status: the signal that ended the job, or a code above 100 for what
// went wrong (101: the job did not stop, or never took the terminal; 102: it stopped on the way
// out; 103: it did not end in time; 104: it exited instead).
int end_a_background_job(const Pty& pty, int signal, bool started_in_background) {
  const pid_t shell = quarvel::testing::fork_child();
  if (shell == 0) {
    ::setsid();
    if (::ioctl(pty.slave(), TIOCSCTTY, 0) != 0) ::_exit(110);
    // A shell takes the terminal back from a job without being stopped for it.
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t job = quarvel::testing::fork_child();
    if (job == 0) {
      ::setpgid(0, 0);
      ::signal(SIGTTOU, SIG_DFL);
      for (int fd = 0; fd < 3; ++fd) ::dup2(pty.slave(), fd);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(job, job);
    int status = 0;
    if (started_in_background) {
      if (::waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status) ||
          WSTOPSIG(status) != SIGTTOU) {
        ::kill(job, SIGKILL);
        ::_exit(101);
      }
    } else {
      ::tcsetpgrp(pty.slave(), job);
      const auto raw = [&] {
        termios t{};
        return ::tcgetattr(pty.slave(), &t) == 0 && (t.c_lflag & ICANON) == 0;
      };
      if (!quarvel::testing::wait_until(raw, limit_ms)) {
        ::kill(job, SIGKILL);
        ::_exit(101);
      }
      ::tcsetpgrp(pty.slave(), ::getpgrp());
    }
    ::kill(job, signal);
    ::kill(job, SIGCONT);
    for (int waited_ms = 0; waited_ms < limit_ms; ++waited_ms) {
      const pid_t got = ::waitpid(job, &status, WUNTRACED | WNOHANG);
      if (got == job && WIFSTOPPED(status)) {
        ::kill(job, SIGKILL);
        ::_exit(102);
      }
      if (got == job) ::_exit(WIFSIGNALED(status) ? WTERMSIG(status) : 104);
      ::usleep(1000);
    }
    ::kill(job, SIGKILL);
    ::_exit(103);
  }
  const quarvel::testing::ChildEnd end =
      quarvel::testing::wait_for_child(shell, 2 * limit_ms, [] { ::usleep(1000); });
  return end.exited ? end.exit_status : -1;
}

TEST(BackgroundJob, TermAndHupEndAJobStoppedAtStartOnceItIsContinued) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    Pty pty;
    EXPECT_EQ(end_a_background_job(pty, signal, true), signal) << ::strsignal(signal);
    EXPECT_TRUE(pty.modes_as_at_start()) << ::strsignal(signal);
    pty.take();
    EXPECT_EQ(pty.shown, "") << "nothing drawn by a job that never had the terminal";
  }
}

TEST(BackgroundJob, AJobPutInTheBackgroundStillGivesTheTerminalBack) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    Pty pty;
    // The first screen (about 2 KB) fits in what the pty holds for a reader.
    EXPECT_EQ(end_a_background_job(pty, signal, false), signal) << ::strsignal(signal);
    pty.take();
    EXPECT_TRUE(pty.modes_as_at_start()) << ::strsignal(signal);
    EXPECT_TRUE(pty.shown.ends_with("\x1b[?25h")) << ::testing::PrintToString(pty.shown);
  }
}

// "quarvel" and "10⏎0⏎" pasted into a shell together: the keys after the command reach the
// terminal while it is still in its cooked modes, which turn each Enter into a line feed.
TEST(TypedAhead, KeysTypedBeforeTheScreenIsUpAreTakenAsTheyWereTyped) {
  Pty pty;
  pty.type("10\r0\r");
  ProgramProcess run({pty.slave(), pty.slave(), pty.slave()});
  ASSERT_TRUE(run.ended([&] { pty.take(); })) << "the entry still waits";
  pty.take();
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  EXPECT_NE(pty.shown.find("12.00000000000"), std::string::npos)
      << ::testing::PrintToString(pty.shown);
  EXPECT_TRUE(pty.modes_as_at_start());
}

// Redirected input with the screen on a terminal: a line of a hundred thousand characters is
// refused past the 255th with one bell, not a bell a byte.
TEST(RedirectedInput, ALongLineRingsTheBellOnce) {
  const quarvel::testing::TemporaryFolder scratch;
  Pty pty;
  const int input = input_file(scratch, "in", std::string(100'000, '7') + "\n0\n");
  ProgramProcess run({input, pty.slave(), closed});
  ::close(input);
  ASSERT_TRUE(run.ended([&] { pty.take(); }));
  pty.take();
  EXPECT_TRUE(run.exited_with(0)) << run.how();
  EXPECT_EQ(std::count(pty.shown.begin(), pty.shown.end(), '\a'), 1);
}

// A read that fails is no end of the input: "quarvel < ." reads a directory.
TEST(FailedReads, AFailedReadIsReportedWithStatusOne) {
  const quarvel::testing::TemporaryFolder scratch;
  const int directory = ::open(scratch.path().c_str(), O_RDONLY | O_CLOEXEC);
  const std::string out = scratch / "out";
  const std::string err = scratch / "err";
  const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ProgramProcess run({directory, output, error});
  for (const int fd : {directory, output, error}) ::close(fd);
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(run.exited_with(1)) << run.how();
  EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: read error: Is a directory\n");
  EXPECT_EQ(quarvel::testing::read_file(out), banner_and_prompt) << "what was written goes out";
}

TEST(FailedReads, TheScreenIsGivenBackBeforeTheMessage) {
  const quarvel::testing::TemporaryFolder scratch;
  Pty pty;
  const int directory = ::open(scratch.path().c_str(), O_RDONLY | O_CLOEXEC);
  const std::string err = scratch / "err";
  const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ProgramProcess run({directory, pty.slave(), error});
  ::close(directory);
  ::close(error);
  ASSERT_TRUE(run.ended([&] { pty.take(); }));
  pty.take();
  EXPECT_TRUE(run.exited_with(1)) << run.how();
  EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: read error: Is a directory\n");
  EXPECT_TRUE(pty.modes_as_at_start());
  EXPECT_TRUE(pty.shown.ends_with("\x1b[?25h")) << ::testing::PrintToString(pty.shown);
}

TEST(FailedWrites, AReaderThatWentAwayIsAFailedWriteWhenSigpipeWasIgnored) {
  const quarvel::testing::TemporaryFolder scratch;
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[0]);
  const int input = input_file(scratch, "in", many_numbers());
  const std::string err = scratch / "err";
  const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ProgramProcess run({input, fds[1], error}, ignoring({SIGPIPE}));
  ::close(input);
  ::close(error);
  ::close(fds[1]);
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(run.exited_with(1)) << run.how();
  EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: write error: Broken pipe\n");
}

TEST(FailedWrites, AReaderThatWentAwayEndsTheRunAsSigpipeWould) {
  const quarvel::testing::TemporaryFolder scratch;
  struct Case {
    const char* name;
    std::size_t bytes_read;  // then the reader goes
  };
  for (const Case c : {Case{"a pipe closed before the start", 0}, Case{"head -c 10", 10}}) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    if (c.bytes_read == 0) ::close(fds[0]);
    const int input = input_file(scratch, "in", many_numbers());
    const std::string err = scratch / "err";
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ProgramProcess run({input, fds[1], error});
    ::close(input);
    ::close(error);
    ::close(fds[1]);
    if (c.bytes_read > 0) {
      char head[10];
      std::size_t got = 0;
      while (got < c.bytes_read) {
        const auto n = ::read(fds[0], head + got, c.bytes_read - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      ::close(fds[0]);
    }
    ASSERT_TRUE(run.ended()) << c.name;
    EXPECT_TRUE(run.killed_by(SIGPIPE)) << c.name << ": " << run.how();
    EXPECT_EQ(quarvel::testing::read_file(err), "") << c.name;
  }
}

// A file that may grow no further (ulimit -f): the write fails with SIGXFSZ, whose default
// action ends the process, and so it ends; with the signal ignored, as a failed write.
TEST(FailedWrites, AFileAtItsSizeLimitEndsBySigxfszUnlessItIsIgnored) {
  const quarvel::testing::TemporaryFolder scratch;
  for (const bool ignored : {false, true}) {
    const int input = input_file(scratch, "in", many_numbers());
    const std::string out = scratch / "out";
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string err = scratch / "err";
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The shell that runs the prelude ignores nothing of its own accord.
    ProgramProcess run(
        {input, output, error},
        "ulimit -f 8; " + (ignored ? ignoring({SIGXFSZ}) : "trap - " + std::to_string(SIGXFSZ)));
    ::close(input);
    ::close(output);
    ::close(error);
    ASSERT_TRUE(run.ended());
    if (ignored) {
      EXPECT_TRUE(run.exited_with(1)) << run.how();
      EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: write error: File too large\n");
    } else {
      EXPECT_TRUE(run.killed_by(SIGXFSZ)) << run.how();
      EXPECT_EQ(quarvel::testing::read_file(err), "");
    }
  }
}

TEST(FailedWrites, AFullDeviceIsReportedWithStatusOne) {
  const quarvel::testing::TemporaryFolder scratch;
  for (const std::string& input_bytes : {std::string("10\n0\n"), many_numbers()}) {
    const int input = input_file(scratch, "in", input_bytes);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    const std::string err = scratch / "err";
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ProgramProcess run({input, full, error});
    ::close(input);
    ::close(full);
    ::close(error);
    ASSERT_TRUE(run.ended());
    EXPECT_TRUE(run.exited_with(1)) << run.how();
    EXPECT_EQ(quarvel::testing::read_file(err), "quarvel: write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace quarvel::dialogue
