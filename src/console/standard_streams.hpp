// Standard output and standard error for a run that does not use the terminal (options and
// numbers given as arguments): plain text with LF line ends, no control sequences, no terminal
// modes touched.
//
// Standard output is the console's plain-stream writer with LF line ends, so a write that fails
// ends the process as it does for the dialogue's plain stream: when the reader went away
// (EPIPE) at once and quietly, killed by SIGPIPE (status 141 to a shell); after any other
// failure with "quarvel: write error: <reason>" on standard error and status 1. A failed write
// is never turned into success.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/text_lines.hpp"

namespace quarvel::console {

// A text from outside (an argument, an option's name) as a message shows it, so that it cannot
// act on the terminal and can be pasted back into a shell: in single quotes when it holds only
// characters the locale's codeset can print ('12abc'); otherwise, when it holds a control
// character (C0, DEL, C1), a byte that is no character of the codeset, or a quote, in the shell's
// $'...' form, those written as \e \a \b \t \n \v \f \r \' or \xHH, and a backslash doubled
// ($'\e]0;title\a'). The codeset is that of LC_CTYPE as the environment sets it.
std::string shell_quoted(std::string_view text);

// A name from outside (a file's) as a message shows it in front of a colon, "numbers.txt:3:":
// as it is when it holds only characters the codeset can print and that a shell takes as they
// are (letters, digits, "-_./+,:=@%^" and the printable characters beyond ASCII); otherwise as
// shell_quoted writes it.
std::string quoted_name(std::string_view name);

namespace detail {
class StreamWriter;
}  // namespace detail

class StandardStreams {
 public:
  explicit StandardStreams(int output_fd = 1, int error_fd = 2);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Standard output, buffered: nothing goes out before flush() or a full buffer, but a text too
  // long for the buffer, which goes out from where it lies after what is held. Texts of any
  // length, and blanks of any count, leave the buffer's size as it is.
  void write_text(std::string_view text);
  void write_line(std::string_view text);  // the text, then LF
  // Each line's blanks, text and label, then LF: no fit rule here either.
  void write_lines(std::span<const TextLine> lines);

  // "quarvel: ", the message and LF on standard error, unbuffered; a message of two lines (an
  // error and a hint) has one LF inside. What standard output holds goes out first, so that the
  // two keep their order where they share a terminal. A failure to write the message itself is
  // not reported: there is nowhere left to report it.
  void error_line(std::string_view message);

  // Sends what standard output holds. The run calls it before it ends; nothing is sent for it
  // on destruction.
  void flush();

 private:
  std::unique_ptr<detail::StreamWriter> output_;
  int error_fd_;
};

}  // namespace quarvel::console
