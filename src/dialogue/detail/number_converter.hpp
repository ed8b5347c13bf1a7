// The conversion of one number of the command line (an argument or a line of a file): its result
// texts, or the message that tells why there are none. The run chooses its converter once and
// hands every number to it.
#pragma once

#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "dialogue/detail/result_block.hpp"
#include "exact/exact.hpp"

namespace quarvel::dialogue::detail {

struct NumberOutcome {
  bool converted = false;
  ResultTexts texts{};  // when converted: valid until the converter's next number
  // Otherwise what the prompt would have said: "Redo from start", after the error that refused
  // the line where there was one ("Overflow, Redo from start"), or the run-time error that
  // stopped the conversion ("Overflow").
  std::string_view message;
};

class NumberConverter {
 public:
  virtual NumberOutcome convert(std::string_view text) = 0;

 protected:
  ~NumberConverter() = default;
};

// The program's own conversion: the text read as number entry reads a typed line (at most its
// 255 characters), then converted through the number texts as the screen's result block is.
// Zero, which ends the dialogue, is converted like any other number here.
class NumberTextConverter final : public NumberConverter {
 public:
  NumberTextConverter();
  NumberOutcome convert(std::string_view text) override;

 private:
  convert::DigitTables tables_;
  convert::RadixResult result_{};
  std::string message_;
};

// Exact mode (--exact): the text read as the exact number it writes, of any length, and its texts
// with every fraction digit exact, at the run's digit limit and width (exact/exact.hpp). Nothing
// of the exact library runs before its first number.
class ExactConverter final : public NumberConverter {
 public:
  explicit ExactConverter(const exact::Options& options) noexcept : options_(options) {}
  NumberOutcome convert(std::string_view text) override;

 private:
  exact::Options options_;
  exact::Result result_;
  std::string message_;
};

}  // namespace quarvel::dialogue::detail
