// Standard input, output and error made sure of at start.
#pragma once

namespace quarvel::console {

// Called first thing in main, before anything opens a file or a pipe: each of standard input,
// output and error that is closed is opened on /dev/null, so that none of the program's own
// descriptors can take its place. Each is opened for reading only: a closed input reads as an
// empty one, and writes to a closed output or error still fail (EBADF), as they did.
void open_closed_standard_descriptors() noexcept;

}  // namespace quarvel::console
