// A file of a test's own under $TMPDIR (or /tmp), open for reading and writing from creation and
// removed at the end: what a program run is given as its input or writes as its output.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvel::testing {

class ScratchFile {
 public:
  // Throws std::runtime_error when the file cannot be made.
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/quarvel-file-XXXXXX";
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const noexcept { return fd_; }
  const std::string& path() const noexcept { return path_; }

  // Appends the bytes; throws std::runtime_error when they cannot be written.
  void write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      const auto n = ::write(fd_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("write failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Everything the file holds now, whoever wrote it.
  std::string contents() const {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
      const auto n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    return bytes;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace quarvel::testing
