/*
 * Gathers input bytes and arrived signals into one ordered supply of events. wait() and
 * read_waiting() poll and then go through read_some(), which appends to bytes_, while next_event()
 * consumes by moving next_ forward. Signals take another path: take_signals() merges them into
 * pending_ and turns an interrupt into a break that overtakes queued bytes. take_one_key()
 * bypasses the queue, reading the descriptor directly and letting KeyEnd decide where to stop.
 */
#include "console/detail/input_queue.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quarvel::console::detail {

namespace {

constexpr std::size_t read_size = 64 * 1024;
// poll reports hang-ups and errors unasked. Counting them as readable lets the read that follows
// meet the end or the error, where ignoring them would have the caller poll again at once,
// endlessly.
constexpr short readable = POLLIN | POLLHUP | POLLERR | POLLNVAL;
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;

bool is_continuation(std::uint8_t byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace

bool KeyEnd::complete_with(std::uint8_t byte) noexcept {
  switch (state_) {
    case State::first:
      if (byte == escape) {
        state_ = State::escape;
        return false;
      }
      if (byte >= 0xC2 && byte <= 0xF4) {
        // The lead byte tells how many bytes follow: E2 gives 2, so E2 82 AC completes at AC.
        // Bytes outside C2 to F4 cannot begin a character and stand as keys of their own.
        continuation_bytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        state_ = State::utf8;
        return false;
      }
      return true;
    case State::escape:
      if (byte == '[') {
        state_ = State::control_sequence_start;
        return false;
      }
      if (byte == 'O') {
        state_ = State::single_shift;
        return false;
      }
      return true;
    case State::single_shift:
    case State::linux_function_key:
      return true;
    case State::control_sequence_start:
      if (byte == '[') {
        state_ = State::linux_function_key;
        return false;
      }
      // Only a [ directly after Esc [ is special, so the state moves on before this same byte is
      // judged below. In Esc [ 1 ; 5 A the bytes 1 ; 5 go on and A (0x41) ends the key.
      state_ = State::control_sequence;
      [[fallthrough]];
    case State::control_sequence:
      // Parameter bytes 0x30 to 0x3F and intermediate bytes 0x20 to 0x2F go on; anything else
      // is the final byte.
      return byte < 0x20 || byte > 0x3F;
    case State::utf8:
      if (!is_continuation(byte)) return true;
      return --continuation_bytes_ == 0;
  }
  return true;
}

bool InputQueue::watch_signals() {
  if (watching_) return true;
  // A failed attempt leaves watching_ false, so a later call tries again and the destructor
  // removes nothing.
  watching_ = install_signal_handlers();
  return watching_;
}

void InputQueue::stop_watching_signals() noexcept {
  if (!watching_) return;
  remove_signal_handlers();
  watching_ = false;
}

int InputQueue::wake_fd() const noexcept { return watching_ ? signal_wake_fd() : -1; }

ArrivedSignals& InputQueue::take_signals() noexcept {
  const ArrivedSignals arrived = take_arrived_signals();
  pending_.resize = pending_.resize || arrived.resize;
  pending_.suspend = pending_.suspend || arrived.suspend;
  pending_.resumed = pending_.resumed || arrived.resumed;
  // The first termination signal stays until the caller clears it; a later one does not replace
  // it.
  if (pending_.terminate == 0) pending_.terminate = arrived.terminate;
  if (arrived.interrupt) break_pending_ = true;
  return pending_;
}

InputEvent InputQueue::next_event() noexcept {
  if (break_pending_) {
    break_pending_ = false;
    return {InputEvent::Kind::break_request, 0};
  }
  // With no byte left this reports the end even if ended_ is false, hence the need for
  // event_ready() first.
  if (next_ < bytes_.size()) return {InputEvent::Kind::byte, bytes_[next_++]};
  return {InputEvent::Kind::end_of_input, 0};
}

bool InputQueue::last_byte_in_burst() const noexcept {
  if (!from_terminal_ || next_ == 0) return false;
  // next_ - 1 is the byte last handed out. With last_read_start_ at 5, byte 5 takes the verdict of
  // its read, while byte 6 shares a read with byte 5 and is in the burst.
  return next_ - 1 != last_read_start_ || last_read_in_burst_;
}

std::string_view InputQueue::bytes_ready() const noexcept {
  if (break_pending_) return {};
  return {reinterpret_cast<const char*>(bytes_.data()) + next_, bytes_.size() - next_};
}

InputQueue::Waited InputQueue::read_some(long long waited_ns) {
  if (next_ >= bytes_.size()) {
    bytes_.clear();
    next_ = 0;
  }
  const std::size_t old_size = bytes_.size();
  // Growing may move the storage, so a view from bytes_ready() must not be kept across a read.
  bytes_.resize(old_size + read_size);
  const auto n = ::read(fd_, bytes_.data() + old_size, read_size);
  const int error = errno;
  bytes_.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
  // The count runs on across reads. With 3 left, a, LF, b, LF becomes a, CR, b, LF: the fourth
  // byte is beyond it.
  for (std::size_t i = old_size; i < bytes_.size() && cooked_left_ > 0; ++i, --cooked_left_) {
    if (bytes_[i] == line_feed) bytes_[i] = carriage_return;
  }
  if (n > 0 && from_terminal_) {
    last_read_in_burst_ = read_before_ && waited_ns < burst_gap_ms * 1'000'000LL;
    read_before_ = true;
    last_read_start_ = old_size;
  }
  if (n > 0 || (n < 0 && (error == EINTR || error == EAGAIN || error == EWOULDBLOCK))) {
    return Waited::progress;
  }
  // A terminal that reads as ended has hung up (a pseudo-terminal whose other side closed reads
  // EIO); redirected input simply ends. Any other failure is not an end of the input.
  if (from_terminal_ && (n == 0 || error == EIO)) return Waited::lost;
  if (n < 0) {
    error_ = error;
    return Waited::failed;
  }
  ended_ = true;
  return Waited::progress;
}

InputQueue::Waited InputQueue::wait(Deadline deadline) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
  const long long waiting_since = Deadline::now_ns();
  const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, deadline.poll_timeout());
  if (ready < 0 && errno != EINTR) {
    error_ = errno;
    return Waited::failed;
  }
  if (ready == 0) return Waited::timed_out;
  if (ready > 0 && (fds[0].revents & readable) != 0) {
    return read_some(Deadline::now_ns() - waiting_since);
  }
  // An interrupted poll or a signal on the wake-up pipe ends here with nothing read; the caller
  // takes the signals before waiting again.
  return Waited::progress;
}

InputQueue::Waited InputQueue::read_waiting() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & readable) != 0) return read_some(0);
  return Waited::progress;
}

void InputQueue::discard_typed_ahead() {
  if (!from_terminal_) return;
  bytes_.clear();
  next_ = 0;
  // The bytes this counted are gone; a count left over would rewrite line feeds typed later.
  cooked_left_ = 0;
  ::tcflush(fd_, TCIFLUSH);
}

InputQueue::KeyWait InputQueue::take_one_key(int rest_of_key_ms) {
  // The first byte, whenever it comes; a signal ends the wait first.
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
  const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
  if (ready < 0 && errno == EINTR) return KeyWait::woken;
  // Checked before the input, so when both are ready the key stays unread.
  if (ready > 0 && fds[1].fd >= 0 && (fds[1].revents & readable) != 0) return KeyWait::woken;
  if (ready <= 0 || (fds[0].revents & readable) == 0) return KeyWait::woken;
  // One byte a read: what follows the key stays unread.
  KeyEnd end;
  for (bool first = true;; first = false) {
    std::uint8_t byte = 0;
    const auto n = ::read(fd_, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (first) return KeyWait::woken;
    } else if (n <= 0) {
      if (from_terminal_) return KeyWait::lost;
      // The end of redirected input also ends the wait as a key, perhaps with no byte read;
      // event_ready() then holds.
      ended_ = true;
      return KeyWait::key;
    } else if (end.complete_with(byte)) {
      return KeyWait::key;
    }
    pollfd p{fd_, POLLIN, 0};
    // A lone Esc never completes in KeyEnd; only this silence ends it. The limit starts afresh for
    // each byte.
    if (::poll(&p, 1, rest_of_key_ms) <= 0 || (p.revents & readable) == 0) {
      return KeyWait::key;
    }
  }
}

}  // namespace quarvel::console::detail
