// Every text of one byte and of two bytes, for the steps that take a short way with short texts.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace quarvel::numtext::testing {

// Hands every such text to check in turn; stops at the first fatal failure.
template <class Check>
void for_every_text_of_one_or_two_bytes(Check&& check) {
  for (int a = 0; a < 256; ++a) {
    const char one[1] = {static_cast<char>(a)};
    check(std::string_view(one, 1));
    for (int b = 0; b < 256; ++b) {
      const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
      check(std::string_view(two, 2));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace quarvel::numtext::testing
