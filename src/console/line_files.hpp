// The lines of a file, or of standard input, as the command line's --file reads them: in large
// pieces and one line at a time, with memory that grows with the longest line, not with the file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace quarvel::console {

class LineFile {
 public:
  static constexpr std::size_t read_size = 64 * 1024;

  // Opens the file for reading; when that fails, error() tells why.
  explicit LineFile(const char* path);
  // Reads a descriptor already open (standard input), which stays open.
  explicit LineFile(int fd) noexcept;
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // The next line without its line end (LF, or CR LF), valid until the next call; a last line
  // without a line end is a line too. nullopt at the end of the file, and once a read has failed
  // (error() tells why).
  std::optional<std::string_view> next_line();

  // The number of the line next_line returned last, from 1; every line counts, empty ones too.
  std::size_t line_number() const noexcept { return line_number_; }
  // The errno value of the failed open or read; 0 while none failed.
  int error() const noexcept { return error_; }

 private:
  // Reads more after the bytes held, keeping the line begun: false at the end or on a failure.
  bool read_more();

  int fd_ = -1;
  bool owned_ = false;
  bool ended_ = false;
  int error_ = 0;
  std::size_t line_number_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;    // of the line to come
  std::size_t scanned_ = 0;  // up to here no line feed was found after start_
  std::size_t end_ = 0;      // of the bytes read
};

}  // namespace quarvel::console
