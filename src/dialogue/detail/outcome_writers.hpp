// What the command line writes for each number it converts: the result block (or, with --json,
// one JSON object a line) on standard output, and a refused or failed number's message on
// standard error, "quarvel: '12abc': Redo from start", with the file and line in front of it
// for a line of a --file, "quarvel: numbers.txt:3: '12abc': Redo from start".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/standard_streams.hpp"
#include "dialogue/detail/number_converter.hpp"

namespace quarvel::dialogue::detail {

// Where a number came from: an argument (no file), or a line of a file, whose name is shown as
// a message shows it.
struct Origin {
  std::string_view file;
  std::size_t line = 0;
};

class OutcomeWriter {
 public:
  virtual void write(std::string_view input, const NumberOutcome& outcome,
                     const Origin& origin) = 0;

 protected:
  ~OutcomeWriter() = default;
};

// The blocks, with LF line ends and one empty line between two of them.
class BlockWriter final : public OutcomeWriter {
 public:
  explicit BlockWriter(console::StandardStreams& streams) noexcept : streams_(streams) {}
  void write(std::string_view input, const NumberOutcome& outcome, const Origin& origin) override;

 private:
  console::StandardStreams& streams_;
  bool block_written_ = false;
};

// One JSON object a line for every number, the refused and failed ones too (json_text.hpp).
class JsonWriter final : public OutcomeWriter {
 public:
  explicit JsonWriter(console::StandardStreams& streams) noexcept : streams_(streams) {}
  void write(std::string_view input, const NumberOutcome& outcome, const Origin& origin) override;

 private:
  console::StandardStreams& streams_;
  std::string line_;
};

// The message of a number that has no result, for standard error (without "quarvel: ").
std::string refusal_message(std::string_view input, std::string_view message, const Origin& origin);

}  // namespace quarvel::dialogue::detail
