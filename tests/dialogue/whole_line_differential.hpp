// Redirected lines taken whole against the line editor fed byte by byte: the dialogue runs twice
// in-process on the same bytes, once with the bytes read so far offered whole and once without,
// and the two runs must write the same output and end the same way, having taken the same bytes.
// The random streams hold what the editor acts on differently: control bytes, NUL, 127, bytes
// from 128, lines past 255, CR, LF, CR LF, LF CR, numbers and refused lines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "in_process_console.hpp"

namespace quarvel::dialogue::testing {

// `taken_whole`, when given, receives how many lines the first run took whole.
inline ::testing::AssertionResult same_as_byte_by_byte(std::string_view input,
                                                       std::size_t read_size,
                                                       std::size_t* taken_whole = nullptr) {
  const InProcessRun whole = run_in_process(input, Reads{read_size, true});
  const InProcessRun bytes = run_in_process(input, Reads{read_size, false});
  const auto failure = [&](const char* what) {
    return ::testing::AssertionFailure()
           << what << " with reads of " << read_size
           << " for input: " << ::testing::PrintToString(std::string(input));
  };
  if (whole.output != bytes.output) {
    return failure("the output differs")
           << "\nwhole lines:\n"
           << ::testing::PrintToString(whole.output) << "\nbyte by byte:\n"
           << ::testing::PrintToString(bytes.output);
  }
  if (whole.ending.kind != bytes.ending.kind) return failure("the run ends another way");
  if (whole.ending.error.has_value() != bytes.ending.error.has_value() ||
      (whole.ending.error && (whole.ending.error->number() != bytes.ending.error->number() ||
                              whole.ending.error->place() != bytes.ending.error->place()))) {
    return failure("the error stop differs");
  }
  if (whole.unread != bytes.unread) return failure("another number of bytes was taken");
  if (bytes.lines_taken_whole != 0) return failure("a line was taken whole byte by byte");
  if (taken_whole != nullptr) *taken_whole = whole.lines_taken_whole;
  return ::testing::AssertionSuccess();
}

// A stream of a few lines of every kind, each ended by CR, LF, CR LF, LF CR or nothing.
inline std::string random_stream(std::mt19937_64& random) {
  const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const auto pick = [&](std::string_view from) { return from[below(from.size())]; };
  constexpr std::string_view number_characters = "0123456789012345678901234567.-+eEdD&HhO% ,";
  constexpr std::array<std::string_view, 5> line_ends = {"\r", "\n", "\r\n", "\n\r", ""};
  std::string stream;
  const std::size_t lines = 1 + below(8);
  for (std::size_t l = 0; l < lines; ++l) {
    std::size_t length = below(20);
    const std::size_t kind = below(10);
    if (kind == 0) length = 240 + below(40);  // past 255, with the prompt's fit rule
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t r = below(100);
      if (kind == 1 || r < 4) {
        stream += static_cast<char>(below(256));  // any byte: control bytes and NUL among them
      } else if (r < 8) {
        stream += static_cast<char>(128 + below(128));
      } else if (r < 10) {
        stream += static_cast<char>(127);
      } else if (kind == 2) {
        stream += static_cast<char>(' ' + below(95));
      } else {
        stream += pick(number_characters);
      }
    }
    stream += line_ends[below(line_ends.size())];
  }
  return stream;
}

// Whole reads, reads of one byte and of a few, and reads that end inside a line.
inline std::size_t random_read_size(std::mt19937_64& random) {
  constexpr std::array<std::size_t, 8> sizes = {1, 2, 3, 7, 64, 255, 256, 64 * 1024};
  if (random() % 2 == 0) return sizes[random() % sizes.size()];
  return 1 + random() % 400;
}

// `count` random streams from `seed`, each over a random read size, each written as the editor
// fed byte by byte writes it. Most streams have lines taken whole; the others go through the
// editor from their first line.
inline void expect_random_streams_as_byte_by_byte(std::uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  int with_lines_taken_whole = 0;
  for (int i = 0; i < count; ++i) {
    const std::string stream = random_stream(random);
    std::size_t taken_whole = 0;
    ASSERT_TRUE(same_as_byte_by_byte(stream, random_read_size(random), &taken_whole));
    if (taken_whole > 0) ++with_lines_taken_whole;
  }
  EXPECT_GT(with_lines_taken_whole, count / 2);
}

}  // namespace quarvel::dialogue::testing
