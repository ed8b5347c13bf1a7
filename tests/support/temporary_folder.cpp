/*
 * Makes a uniquely named folder on construction and deletes its whole tree on destruction.
 */
#include "support/temporary_folder.hpp"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace quarvel::testing {

TemporaryFolder::TemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string name =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quarvel-test-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, as a destructor must not.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quarvel::testing
