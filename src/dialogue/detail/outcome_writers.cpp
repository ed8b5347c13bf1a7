#include "dialogue/detail/outcome_writers.hpp"

#include <string>
#include <string_view>

#include "dialogue/detail/json_text.hpp"
#include "dialogue/detail/result_block.hpp"

namespace quarvel::dialogue::detail {

std::string refusal_message(std::string_view input, std::string_view message,
                            const Origin& origin) {
  std::string line;
  if (!origin.file.empty()) {
    line += origin.file;
    line += ':';
    line += std::to_string(origin.line);
    line += ": ";
  }
  line += console::shell_quoted(input);
  line += ": ";
  line += message;
  return line;
}

void BlockWriter::write(std::string_view input, const NumberOutcome& outcome,
                        const Origin& origin) {
  if (!outcome.converted) {
    streams_.error_line(refusal_message(input, outcome.message, origin));
    return;
  }
  if (block_written_) streams_.write_line("");
  write_result_block(streams_, outcome.texts);
  block_written_ = true;
}

void JsonWriter::write(std::string_view input, const NumberOutcome& outcome, const Origin& origin) {
  line_.clear();
  // Room for the object at once where its texts are long (exact mode's millions of digits):
  // escapes aside, it is its texts and a few dozen bytes of names and quotes.
  line_.reserve(input.size() + outcome.texts.octal.size() + outcome.texts.hexadecimal.size() +
                outcome.texts.binary.size() + outcome.message.size() + 96);
  append_json_object(line_, input, outcome);
  streams_.write_line(line_);
  if (!outcome.converted) streams_.error_line(refusal_message(input, outcome.message, origin));
}

}  // namespace quarvel::dialogue::detail
