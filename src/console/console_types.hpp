// The types that the console's face and its parts share: the devices a run is on, and what the
// keyboard side delivers.
#pragma once

#include <cstdint>

namespace quarvel::console {

struct Devices {
  int input_fd = 0;
  int output_fd = 1;
};

// What the keyboard side delivers: a byte, the end of redirected input, or a break that arrived
// as a signal (SIGINT while the keys do not come from the terminal).
struct InputEvent {
  enum class Kind { byte, end_of_input, break_request };
  Kind kind = Kind::byte;
  std::uint8_t byte = 0;
};

}  // namespace quarvel::console
