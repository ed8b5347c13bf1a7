// Shell commands and files for the tests that run programs.
#pragma once

#include <string>

namespace quarvel::testing {

// The text in single quotes, for a command line that a POSIX shell reads.
std::string shell_quote(const std::string& text);

// Runs a command line with /bin/sh and returns what it wrote on standard output; throws
// std::runtime_error when no shell can be started.
std::string run_shell(const std::string& command);

// The whole file, or an empty text if there is no such file.
std::string read_file(const std::string& path);

}  // namespace quarvel::testing
