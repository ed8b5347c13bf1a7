#include "console/standard_streams.hpp"

#include <string>

#include "console/detail/deadline.hpp"
#include "console/detail/stream_writer.hpp"
#include "console/detail/write_out.hpp"

namespace quarvel::console {

StandardStreams::StandardStreams(int output_fd, int error_fd)
    : output_(std::make_unique<detail::StreamWriter>(output_fd, "\n")), error_fd_(error_fd) {}

StandardStreams::~StandardStreams() { output_->discard(); }

// A text here may be of any length (exact mode's, a million digits and more): it goes out from
// where it lies rather than through the buffer.
void StandardStreams::write_text(std::string_view text) { output_->put_large(text); }

void StandardStreams::write_line(std::string_view text) {
  output_->put_large(text);
  output_->put_line_end();
}

void StandardStreams::write_lines(std::span<const TextLine> lines) {
  for (const TextLine& line : lines) {
    output_->put_many_blanks(line.blanks);
    output_->put_large(line.text);
    output_->put(line.label);
    output_->put_line_end();
  }
}

void StandardStreams::error_line(std::string_view message) {
  flush();
  std::string line = "quarvel: ";
  line += message;
  line += '\n';
  // write_out shortens the view it is given, so it gets one of its own while line keeps the bytes.
  // With no wake-up descriptor and no deadline, a stalled reader holds the call.
  std::string_view rest = line;
  detail::write_out(error_fd_, rest, -1, detail::Deadline::never());
}

void StandardStreams::flush() { output_->flush(); }

}  // namespace quarvel::console
