// The plain stream's text, apart from where its bytes go: what the text screen writes while
// standard output is not a terminal. Plain bytes with CR LF line ends, and the column the fit rule
// counts on the stream; it never wraps, so the column only grows until a line end.
//
// The console's plain stream puts the bytes into its buffered writer for standard output; a run
// of the dialogue without a process keeps them in memory (MemorySink), by the same rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen_model.hpp"
#include "console/text_lines.hpp"

namespace quarvel::console::detail {

inline constexpr std::string_view plain_line_end_bytes = "\r\n";

// Sink has char* hold(std::size_t n), room for n more bytes that the caller fills at once, and
// bool held(), false when holding them made a flush that a signal stopped with bytes still held
// (the console then flushes and acts on the signal).
template <class Sink>
class PlainText {
 public:
  template <class... SinkArguments>
  explicit PlainText(SinkArguments&&... arguments)
      : sink_(std::forward<SinkArguments>(arguments)...) {}

  Sink& sink() noexcept { return sink_; }
  const Sink& sink() const noexcept { return sink_; }

  // Text under the fit rule: a line end first when it does not fit in the rest of the row.
  bool write_text(std::string_view text) { return write_text_after_blanks(0, text); }

  // The text of `blanks` blanks joined with `text`, as write_text writes the join (the fit rule on
  // the joined length), with no joined text made.
  bool write_text_after_blanks(std::size_t blanks, std::string_view text) {
    // Every part is held before any can be written out, so a wake-up in between loses nothing.
    bool done = true;
    if (needs_line_end_before(column_, blanks + text.size())) done = line_end();
    advance(blanks);
    if (blanks != 0) std::memset(sink_.hold(blanks), ' ', blanks);
    return write_plain(text) && done;
  }

  // Lines as write_lines_one_by_one writes them (text_lines.hpp). From the start of a row, lines
  // that each fit in a row have no line end but their own: they are written at once, into room
  // held for all of them; one such line (a prompt and its entry line) without the loops.
  bool write_lines(std::span<const TextLine> lines) {
    if (const std::optional<bool> done = try_write_line_in_place(lines)) return *done;
    if (const std::optional<bool> done = try_write_lines_in_place(lines)) return *done;
    return write_lines_one_by_one(*this, lines);
  }

  // The lines before the rows as write_lines_one_by_one writes them, then the rows as
  // write_rows_one_by_one writes them (text_lines.hpp). From the start of a row, rows that each
  // fit in a row, after at most one line that fits in a row (a prompt and its entry line), have
  // no line end but their own: their line ends are put in place and all of it is written at
  // once, into room held for all of it.
  bool write_rows(std::span<const TextLine> before, Rows& rows) {
    if (const std::optional<bool> done = try_write_rows_in_place(before, rows)) return *done;
    const bool lines_done = write_lines(before);
    return write_rows_one_by_one(*this, rows) && lines_done;
  }

  // Bytes as they are, with no fit rule (the stop messages).
  bool write_plain(std::string_view text) {
    advance(text.size());
    if (!text.empty()) std::memcpy(sink_.hold(text.size()), text.data(), text.size());
    return sink_.held();
  }

  bool line_end() {
    column_ = 1;
    std::memcpy(sink_.hold(plain_line_end_bytes.size()), plain_line_end_bytes.data(),
                plain_line_end_bytes.size());
    return sink_.held();
  }

  int column() const noexcept { return column_; }

 private:
  std::optional<bool> try_write_line_in_place(std::span<const TextLine> lines) {
    if (lines.size() != 1 || column_ != 1) return std::nullopt;
    constexpr auto row = static_cast<std::size_t>(screen_columns);
    const TextLine& line = lines.front();
    // Parts of at most a row each cannot make their sum wrap.
    if (line.blanks > row || line.text.size() > row || line.label.size() > row) {
      return std::nullopt;
    }
    const std::size_t length = line.blanks + line.text.size() + line.label.size();
    if (length > row) return std::nullopt;
    copy_line(line, sink_.hold(length + plain_line_end_bytes.size()));
    return sink_.held();
  }

  std::optional<bool> try_write_lines_in_place(std::span<const TextLine> lines) {
    if (column_ != 1) return std::nullopt;
    constexpr auto row = static_cast<std::size_t>(screen_columns);
    // Parts below 128 each cannot make their sum wrap; each line's sum must fit in a row.
    std::size_t parts = 0;
    std::size_t too_long = 0;
    std::size_t total = 0;
    for (const TextLine& line : lines) {
      const std::size_t length = line.blanks + line.text.size() + line.label.size();
      parts |= line.blanks | line.text.size() | line.label.size();
      too_long |= static_cast<std::size_t>(length > row);
      total += length;
    }
    if ((parts >> 7 | too_long) != 0) return std::nullopt;
    char* w = sink_.hold(total + lines.size() * plain_line_end_bytes.size());
    for (const TextLine& line : lines) w = copy_line(line, w);
    return sink_.held();
  }

  std::optional<bool> try_write_rows_in_place(std::span<const TextLine> before, Rows& rows) {
    constexpr auto row = static_cast<std::size_t>(screen_columns);
    if (column_ != 1 || before.size() > 1 || rows.longest() > row) return std::nullopt;
    std::size_t length = 0;
    if (!before.empty()) {
      const TextLine& line = before.front();
      // Parts of at most a row each cannot make their sum wrap.
      if (line.blanks > row || line.text.size() > row || line.label.size() > row) {
        return std::nullopt;
      }
      length = line.blanks + line.text.size() + line.label.size();
      if (length > row) return std::nullopt;
      length += plain_line_end_bytes.size();
    }
    const std::string_view bytes = rows.with_line_ends(plain_line_end_bytes);
    char* w = sink_.hold(length + bytes.size());
    if (!before.empty()) w = copy_line(before.front(), w);
    std::memcpy(w, bytes.data(), bytes.size());
    return sink_.held();
  }

  // The line at w, its parts (each at most a row) and its line end; returns where it ends.
  [[gnu::always_inline]] static char* copy_line(const TextLine& line, char* w) noexcept {
    if (line.blanks != 0) w = copy_part(blank_row.substr(0, line.blanks), w);
    if (!line.text.empty()) w = copy_part(line.text, w);
    if (!line.label.empty()) w = copy_part(line.label, w);
    std::memcpy(w, plain_line_end_bytes.data(), 2);
    return w + 2;
  }

  static constexpr std::string_view blank_row =
      "                                                                                ";
  static_assert(blank_row.size() == screen_columns && plain_line_end_bytes.size() == 2 &&
                plain_line_end_bytes.size() == Rows::line_end_room);

  // The part at w (not empty), reading and writing nothing beyond it: in pieces of 16, the last
  // one overlapping the one before; below 16 in two pieces of 8 or of 4, or one to three bytes as
  // the first, the middle and the last.
  static char* copy_part(std::string_view part, char* w) noexcept {
    const std::size_t n = part.size();
    const char* s = part.data();
    if (n >= 16) {
      for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(w + i, s + i, 16);
      std::memcpy(w + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(w, s, 8);
      std::memcpy(w + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(w, s, 4);
      std::memcpy(w + n - 4, s + n - 4, 4);
    } else {
      w[0] = s[0];
      w[n / 2] = s[n / 2];
      w[n - 1] = s[n - 1];
    }
    return w + n;
  }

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
  char* hold(std::size_t n) {
    const std::size_t size = bytes_.size();
    bytes_.resize(size + n);
    return bytes_.data() + size;
  }
  bool held() noexcept { return true; }
  const std::string& bytes() const noexcept { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace quarvel::console::detail
