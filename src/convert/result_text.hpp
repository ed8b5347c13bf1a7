// A result text of the conversion (octal, hexadecimal or binary), joined piece by piece and then
// handed to the main loop as it is.
//
// Up to inline_capacity characters live in an array of the text's own: every result text of a
// number whose whole part converts (at most 23 octal, 20 hexadecimal and 66 binary characters),
// so that neither joining its digits nor handing it on touches the heap. A longer text, which
// only the digit texts of exponent forms can make by texts, moves into a string of its own. The
// length limit and its error are those of join. A copy or a move takes the array whole, at a
// size fixed when the program is built, which costs less than a copy of the characters it holds
// at a size known only then; the array is not filled beforehand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "convert/text_ops.hpp"
#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::convert {

class ResultText {
 public:
  static constexpr std::size_t inline_capacity = 72;

  ResultText() = default;
  explicit ResultText(std::string_view start) { join(start); }
  ResultText(const ResultText& other)
      : size_(other.size_),
        spilled_(other.spilled_ ? std::make_unique<std::string>(*other.spilled_) : nullptr) {
    std::memcpy(chars_, other.chars_, sizeof chars_);
  }
  ResultText(ResultText&& other) noexcept
      : size_(other.size_), spilled_(std::move(other.spilled_)) {
    std::memcpy(chars_, other.chars_, sizeof chars_);
  }
  ResultText& operator=(const ResultText& other) {
    if (this != &other) *this = ResultText(other);
    return *this;
  }
  ResultText& operator=(ResultText&& other) noexcept {
    if (this != &other) {
      std::memcpy(chars_, other.chars_, sizeof chars_);
      size_ = other.size_;
      spilled_ = std::move(other.spilled_);
    }
    return *this;
  }
  ~ResultText() = default;

  // Room for a text of exactly n characters written in place (n at most inline_capacity): the
  // text becomes whatever is written there.
  char* write_inline(std::size_t n) {
    QUARVEL_ASSERT(n <= inline_capacity);
    spilled_.reset();
    size_ = n;
    return chars_;
  }

  // The text joined with piece. Inline only the join that stays in the array, which cannot reach
  // the length limit.
  void join(std::string_view piece,
            const std::source_location& where = std::source_location::current()) {
    const std::size_t size = size_ + piece.size();
    if (size <= inline_capacity && !spilled_) [[likely]] {
      char* w = chars_ + size_;
      if (piece.size() <= 4) {
        for (const char c : piece) *w++ = c;  // a digit or a triplet: no library copy
      } else {
        std::memcpy(w, piece.data(), piece.size());
      }
      size_ = size;
      return;
    }
    join_into_string(piece, where);
  }

  // The same as joining the text of one character c.
  void join(char c, const std::source_location& where = std::source_location::current()) {
    join(std::string_view(&c, 1), where);
  }

  std::string_view view() const noexcept {
    return spilled_ ? std::string_view(*spilled_) : std::string_view(chars_, size_);
  }

  // Keeps the last n characters, as the text's right part of n would be; raises 5 for n < 0.
  void keep_right(std::int16_t n,
                  const std::source_location& where = std::source_location::current()) {
    if (n < 0) raise(error::illegal_function_call, where);
    const std::size_t kept = std::min(size_, static_cast<std::size_t>(n));
    const std::size_t dropped = size_ - kept;
    if (spilled_) {
      spilled_->erase(0, dropped);
    } else {
      std::memmove(chars_, chars_ + dropped, kept);
    }
    size_ = kept;
  }

 private:
  [[gnu::noinline]] void join_into_string(std::string_view piece,
                                          const std::source_location& where) {
    const std::size_t size = size_ + piece.size();
    if (size > static_cast<std::size_t>(max_text_length)) {
      raise(error::illegal_function_call, where);
    }
    if (!spilled_) spilled_ = std::make_unique<std::string>(chars_, size_);
    spilled_->append(piece);
    size_ = size;
  }

  char chars_[inline_capacity];
  std::size_t size_ = 0;
  std::unique_ptr<std::string> spilled_;  // the text, once it is longer than the array
};

}  // namespace quarvel::convert
