#include "console/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace quarvel::console {

void open_closed_standard_descriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open by now, so the new descriptor is `fd` itself.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened < 0) {
      // Without it a pipe or a terminal of the program's own could become standard output.
      const char* reason = std::strerror(errno);
      for (const char* part : {"quarvel: cannot open /dev/null: ", reason, "\n"}) {
        [[maybe_unused]] const auto written = ::write(2, part, std::strlen(part));
      }
      std::_Exit(1);
    }
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace quarvel::console
