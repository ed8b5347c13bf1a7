// A pseudo-terminal for the tests: the slave side is the program's terminal (of 80 by 25), the
// test types and reads the screen on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace quarvel::testing {

class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) std::abort();
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ::ioctl(slave_, TIOCSWINSZ, &ws);
  }
  ~PtyPair() {
    if (slave_ >= 0) ::close(slave_);
    close_master();
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const noexcept { return master_; }
  int slave() const noexcept { return slave_; }
  // For a program that opens the terminal itself, to make it its controlling terminal.
  std::string slave_name() const { return ::ptsname(master_); }
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Everything sent to the terminal until it has been quiet for `quiet_ms`.
  std::string drain(int quiet_ms = 50) const {
    std::string out;
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN) != 0) {
      const auto n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  void type(std::string_view bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
  }

  termios modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  // Bytes typed and not read yet by anyone.
  int typed_unread() const {
    int n = 0;
    ::ioctl(slave_, FIONREAD, &n);
    return n;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// The modes as `stty -g` prints them: every flag, every control character and the speeds.
inline bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace quarvel::testing
