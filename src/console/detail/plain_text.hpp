// The plain stream's text, apart from where its bytes go: what the text screen writes while
// standard output is not a terminal. Plain bytes with CR LF line ends, and the column the fit rule
// counts on the stream; it never wraps, so the column only grows until a line end.
//
// The console's plain stream puts the bytes into its buffered writer for standard output; a run
// of the dialogue without a process keeps them in memory (MemorySink), by the same rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen_model.hpp"

namespace quarvel::console::detail {

inline constexpr std::string_view plain_line_end_bytes = "\r\n";

// Sink has bool put(std::string_view) and bool put_blanks(std::size_t count): each holds the bytes
// and returns false when a signal stopped it with bytes still held (the console then flushes and
// acts on the signal).
template <class Sink>
class PlainText {
 public:
  template <class... SinkArguments>
  explicit PlainText(SinkArguments&&... arguments)
      : sink_(std::forward<SinkArguments>(arguments)...) {}

  Sink& sink() noexcept { return sink_; }
  const Sink& sink() const noexcept { return sink_; }

  // Text under the fit rule: a line end first when it does not fit in the rest of the row.
  bool write_text(std::string_view text) {
    // Both parts are held before either can be written out, so a wake-up in between loses
    // nothing.
    bool done = true;
    if (needs_line_end_before(column_, text.size())) done = line_end();
    return write_plain(text) && done;
  }

  // The text of `blanks` blanks joined with `text`, as write_text writes the join (the fit rule on
  // the joined length), with no joined text made.
  bool write_text_after_blanks(std::size_t blanks, std::string_view text) {
    bool done = true;
    if (needs_line_end_before(column_, blanks + text.size())) done = line_end();
    advance(blanks);
    done = sink_.put_blanks(blanks) && done;
    return write_plain(text) && done;
  }

  // Bytes as they are, with no fit rule (the stop messages).
  bool write_plain(std::string_view text) {
    advance(text.size());
    return sink_.put(text);
  }

  bool line_end() {
    column_ = 1;
    return sink_.put(plain_line_end_bytes);
  }

  int column() const noexcept { return column_; }

 private:
  // Far beyond the row it no longer matters by how much the column grew.
  void advance(std::size_t length) noexcept {
    const auto room = static_cast<std::size_t>(1 << 20);
    column_ = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(column_) + std::min(length, room), room));
  }

  Sink sink_;
  int column_ = 1;
};

// The bytes kept in memory, all of them, in order.
class MemorySink {
 public:
  bool put(std::string_view bytes) {
    bytes_ += bytes;
    return true;
  }
  bool put_blanks(std::size_t count) {
    bytes_.append(count, ' ');
    return true;
  }
  const std::string& bytes() const noexcept { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace quarvel::console::detail
