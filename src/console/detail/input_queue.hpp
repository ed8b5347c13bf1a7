// The keyboard side: the bytes read from standard input (a terminal's keys or redirected input)
// and handed out one at a time, the signals that arrived meanwhile with the wake-up pipe that
// lets every wait see them, and the one key of the key wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "console/console_types.hpp"
#include "console/detail/deadline.hpp"
#include "console/detail/signals.hpp"

namespace quarvel::console::detail {

// Where the bytes of one key press end, fed one byte at a time: a byte on its own; a UTF-8
// character; Esc followed by one byte (Alt and a key), by O and one byte, by [ and a control
// sequence up to its final byte, or by [[ and one byte (the Linux console's F1 to F5).
class KeyEnd {
 public:
  // True when `byte` completes the key.
  bool complete_with(std::uint8_t byte) noexcept;

 private:
  enum class State {
    first,
    escape,
    single_shift,
    control_sequence_start,
    control_sequence,
    linux_function_key,
    utf8
  };
  State state_ = State::first;
  int continuation_bytes_ = 0;
};

// The allocator of the bytes read: the room a read is given is not zeroed first, since only the
// bytes the read wrote are ever looked at (zeroing 64 KiB for every read cost a batch about 13
// instructions a number).
template <class T>
struct ReadRoomAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = ReadRoomAllocator<U>;
  };
  ReadRoomAllocator() noexcept = default;
  template <class U>
  ReadRoomAllocator(const ReadRoomAllocator<U>&) noexcept {}
  // What resize adds is left as it is; a byte given a value is made as usual.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};

class InputQueue {
 public:
  // `from_terminal`: the input is the keyboard's terminal; when it ends the terminal is lost.
  InputQueue(int fd, bool from_terminal) noexcept : fd_(fd), from_terminal_(from_terminal) {}
  ~InputQueue() { stop_watching_signals(); }
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;

  // Installs the signal handlers and their wake-up pipe; false when the pipe cannot be made.
  bool watch_signals();
  // The dispositions of before watch_signals come back.
  void stop_watching_signals() noexcept;
  // Readable when a signal has arrived and was not taken yet; -1 when signals are not watched.
  int wake_fd() const noexcept;

  // The signals not acted on yet, with those that arrived since the last call; the caller clears
  // what it acts on. An interrupt is taken out and becomes a break, the next event.
  ArrivedSignals& take_signals() noexcept;
  // A signal arrived, or one taken is not acted on yet: take_signals has something to give.
  bool signals_pending() const noexcept {
    return signal_arrived() || pending_.resize || pending_.suspend || pending_.resumed ||
           pending_.terminate != 0;
  }
  bool break_pending() const noexcept { return break_pending_; }
  void drop_break() noexcept { break_pending_ = false; }

  // A break, a byte or the end of redirected input can be had without waiting.
  bool event_ready() const noexcept { return break_pending_ || next_ < bytes_.size() || ended_; }
  // The next of those: a break first, then the bytes in order, then the end for ever. Requires
  // event_ready().
  InputEvent next_event() noexcept;
  // The bytes among those events, up to the first other one: none while a break is pending.
  std::string_view bytes_ready() const noexcept;
  // Hands out the first `count` of them; requires count <= bytes_ready().size().
  void take_bytes(std::size_t count) noexcept { next_ += count; }
  // The last byte handed out came in one burst with the one before it: in one read with it, or
  // in a read of the terminal that kept the program waiting less than burst_gap_ms (a byte of an
  // earlier read than the last counts as one: more came after it). The wait, not the time since
  // the read before: bytes that came while the program was busy with the ones before (a slow
  // machine) came no slower than it took them. False for the first byte and for input that is no
  // terminal.
  bool last_byte_in_burst() const noexcept;
  static constexpr int burst_gap_ms = 30;

  enum class Waited { progress, timed_out, lost, failed };
  // Waits once until the input or a signal comes (or the deadline), and reads what came.
  // `lost`: the keyboard's terminal went away. `failed`: a read failed otherwise (a directory,
  // a dying disk); read_error() says why.
  Waited wait(Deadline deadline);
  // Reads what has come without waiting.
  Waited read_waiting();
  // The errno value of the failed read.
  int read_error() const noexcept { return error_; }

  // Keys typed ahead go, the ones read and the terminal's; redirected input is left alone.
  void discard_typed_ahead();

  // The next `count` bytes were typed before the raw modes were taken, in modes that turned the
  // carriage return of Enter into a line feed: each line feed among them is read as the Enter
  // it was typed as. Nothing typed ahead is lost.
  void typed_in_cooked_modes(std::size_t count) noexcept { cooked_left_ = count; }

  enum class KeyWait { key, woken, lost };
  // The key wait's key: waits for one key press and reads its bytes and no more, so that what
  // is typed after it stays in the terminal for whoever reads next; the rest of the key's bytes
  // may come up to `rest_of_key_ms` apart (a key split on its way). `woken`: a signal came first.
  // Requires an empty queue.
  KeyWait take_one_key(int rest_of_key_ms);

 private:
  // Reads what the input holds, after waiting `waited_ns` for it.
  Waited read_some(long long waited_ns);

  int fd_;
  bool from_terminal_;
  bool watching_ = false;
  std::vector<std::uint8_t, ReadRoomAllocator<std::uint8_t>> bytes_;
  std::size_t next_ = 0;
  bool ended_ = false;
  int error_ = 0;
  std::size_t cooked_left_ = 0;
  // The last read of the terminal: whether there was one, where its bytes begin, whether in a
  // burst.
  bool read_before_ = false;
  std::size_t last_read_start_ = 0;
  bool last_read_in_burst_ = false;
  bool break_pending_ = false;
  ArrivedSignals pending_;
};

}  // namespace quarvel::console::detail
