// Preloaded into the built program (LD_PRELOAD) by the exact mode tests: stands in front of GMP's
// mpz_init, through which every big integer of the program begins, and appends a line to the
// file named by QUARVEL_GMP_CALLS each time it is called, before it calls GMP's own. So a test
// sees whether a run called GMP at all.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void note_call() {
  const char* path = std::getenv("QUARVEL_GMP_CALLS");
  if (path == nullptr) return;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  constexpr char line[] = "mpz_init\n";
  [[maybe_unused]] const ssize_t written = ::write(fd, line, std::strlen(line));
  ::close(fd);
}

}  // namespace

// GMP's name for mpz_init; the integer is passed on untouched.
extern "C" void __gmpz_init(void* integer) {
  note_call();
  using Init = void (*)(void*);
  static const auto gmp_init = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "__gmpz_init"));
  if (gmp_init == nullptr) std::abort();
  gmp_init(integer);
}
