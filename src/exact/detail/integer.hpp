// A GMP integer owned by one object: initialised on construction, cleared on destruction, moved
// by swapping. The library's code calls GMP's functions on get().
#pragma once

#include <gmp.h>

namespace quarvel::exact::detail {

class Integer {
 public:
  Integer() noexcept { mpz_init(value_); }
  ~Integer() { mpz_clear(value_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  Integer(Integer&& other) noexcept {
    mpz_init(value_);
    mpz_swap(value_, other.value_);
  }
  Integer& operator=(Integer&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
  }

  mpz_ptr get() noexcept { return value_; }
  mpz_srcptr get() const noexcept { return value_; }

 private:
  mpz_t value_;
};

}  // namespace quarvel::exact::detail
