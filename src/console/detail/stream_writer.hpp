// Plain bytes for a file, a pipe or a FIFO: held until a flush or a full buffer and then written
// whole, and what a failed write does to the process:
//   - EPIPE, the reader went away: the process ends at once and quietly, killed by SIGPIPE with
//     its default action (status 141 to a shell), as a filter whose reader left is expected to;
//     unless SIGPIPE was ignored when the program started: then it is a failed write as below;
//   - any other error (ENOSPC, EBADF, EIO, ...): "quarvel: write error: <strerror text>" and a
//     line feed on standard error, then exit status 1.
// The exit status 0 of the program's stops is never reached with output lost.
//
// It stands on its own (a command line can use it as it is):
//   StreamWriter out(1, "\n");
//   out.put("text");
//   out.put_line_end();
//   out.flush();  // returns only when everything was written
// The console adds the signal wake-up, its terminal's hand-back before a failure ends the
// process, and a time to give up by once a signal has ended the run.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/detail/deadline.hpp"
#include "console/detail/write_out.hpp"

namespace quarvel::console::detail {

// Ends the process for a write that failed with `error` (an errno value), as above.
[[noreturn]] void end_after_failed_write(int error);
// "quarvel: <what> error: <strerror text>" and a line feed on standard error, then exit status 1:
// the end of a failed write, and of a failed read of the input.
[[noreturn]] void end_after_failed_io(std::string_view what, int error);

class StreamWriter {
 public:
  // Below the flush size a hold of up to this many bytes more needs no bigger buffer.
  static constexpr std::size_t extra_room = 4096;
  // A flush of held bytes is at most this plus extra_room: what a pipe of the usual 64 KiB, once
  // its reader has taken what it held, takes in one write.
  static constexpr std::size_t default_flush_size = 64 * 1024 - extra_room;

  // `line_end`: the bytes put_line_end writes ("\r\n" on the console's plain stream).
  // Into a pipe or a FIFO it writes through the descriptor's unblocked twin (write_out.hpp), which
  // it holds open while it lives: a flush costs one write while the reader keeps up and the
  // wake-up is quiet, and waits in poll only for a full pipe. A regular file takes a flush in one
  // write too.
  StreamWriter(int fd, std::string_view line_end, std::size_t flush_size = default_flush_size);
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // A descriptor that, once readable, makes a waiting put or flush return false with the rest
  // still held (the console's signal wake-up). -1, the default: nothing but the output.
  // `may_be_readable`, where there is one, tells without a system call whether it may be (the
  // console's signal_arrived): while it says no, a write that cannot block comes before any poll.
  void wake_on(int fd, bool (*may_be_readable)() noexcept = nullptr) noexcept {
    wake_fd_ = fd;
    wake_may_be_readable_ = may_be_readable;
  }
  // Run once, just before a failed write ends the process.
  void before_failure_end(std::function<void()> hook) { before_failure_end_ = std::move(hook); }
  // From now on, what a stalled reader has not taken by then is dropped.
  void give_up_at(Deadline deadline) noexcept { give_up_at_ = deadline; }

  // Room for n more bytes at the end of those held, which the caller fills, all n of them, before
  // anything else is held or written; then held() says what holding them did. Inline, with no
  // call while the room is there, so that a few bytes held cost a copy and nothing more.
  char* hold(std::size_t n) {
    if (n > capacity_ - size_) [[unlikely]]
      make_room(n);
    char* room = held_.get() + size_;
    size_ += n;
    return room;
  }
  // Once flush_size or more are held they are written out, as flush.
  bool held() { return size_ < flush_size_ || flush(); }

  bool put(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(hold(bytes.size()), bytes.data(), bytes.size());
    return held();
  }
  bool put_blanks(std::size_t count) {
    if (count != 0) std::memset(hold(count), ' ', count);
    return held();
  }
  bool put_line_end() { return put(line_end_); }

  // As put and put_blanks, for bytes of any length (a text of a million digits, its blanks): a
  // text of flush_size or more goes out from where it lies once what is held has gone, rather
  // than through the buffer, and blanks are held a buffer's worth at a time, so the buffer never
  // grows for them. What a wake-up leaves unwritten is held, as put holds it.
  bool put_large(std::string_view bytes);
  bool put_many_blanks(std::size_t count);

  // Writes out everything held: true when it is written (or dropped at the give-up time), false
  // when the wake-up came first. A failed write does not return.
  bool flush();

  // The last write of a run that ends for another reason (a signal, a lost terminal): wake-ups
  // are not watched, and a failure or the give-up time only drops the rest.
  void flush_quietly() noexcept;

  void discard() noexcept { size_ = 0; }
  bool empty() const noexcept { return size_ == 0; }
  int fd() const noexcept { return fd_; }

 private:
  // Grows the buffer to room for at least n more bytes. It starts with flush_size plus
  // extra_room, so only a hold larger than that, or one while a flush that a wake-up stopped
  // keeps bytes, comes here.
  void make_room(std::size_t n);
  // The first `count` held bytes went out: the rest move to the front.
  void drop_written(std::size_t count) noexcept;
  // Ends the process for a write that failed with `error`, the hook run first.
  [[noreturn]] void end_after_failure(int error);
  // write_out to the output, in pieces as large as it takes without blocking.
  WriteResult write_out_bytes(std::string_view& bytes, int wake_fd);

  int fd_;
  int twin_;        // unblocked_twin(fd_), or -1
  int written_fd_;  // the twin where there is one, else fd_
  WriteWay way_;
  std::string line_end_;
  std::size_t flush_size_;
  std::unique_ptr<char[]> held_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  int wake_fd_ = -1;
  bool (*wake_may_be_readable_)() noexcept = nullptr;
  Deadline give_up_at_;
  std::function<void()> before_failure_end_;
};

}  // namespace quarvel::console::detail
