// A folder of a test's own under $TMPDIR (or /tmp), removed with everything in it at the end.
#pragma once

#include <string>

namespace quarvel::testing {

class TemporaryFolder {
 public:
  // Throws std::runtime_error when the folder cannot be made.
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const noexcept { return path_; }
  // The path of a file in the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quarvel::testing
