// Number to text against std::to_chars(scientific, 15) and value of a text against
// std::from_chars, on the same seeded inputs in the same run. The ratios to quote are
// bench_number_to_text / bench_to_chars and bench_value_of_text / bench_from_chars, which
// bench_ratios also measures with both sides taking turns in every iteration.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.hpp"

namespace {

using namespace quarvel::numtext;

// Values as the program meets them: entered numbers, whole parts and fraction products, with
// some from the whole range of Doubles.
const std::vector<double>& doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(11);
    std::vector<double> v;
    for (int i = 0; i < 4096; ++i) {
      switch (i % 4) {
        case 0:
          v.push_back(static_cast<double>(random() % 1000000000u) / 1000.0);
          break;
        case 1:
          v.push_back(static_cast<double>(random() % 10000000000000000u) / 1e16 * 8);
          break;
        case 2: {
          const std::uint64_t bits =
              (random() & 0x800FFFFFFFFFFFFFu) | ((1023 + random() % 100 - 50) << 52);
          v.push_back(std::bit_cast<double>(bits));
          break;
        }
        default: {
          double x;
          do x = std::bit_cast<double>(random());
          while (!std::isfinite(x));
          v.push_back(x);
        }
      }
    }
    return v;
  }();
  return values;
}

// The number texts of those values, which from_chars reads as well once "D" is "E".
const std::vector<std::string>& texts() {
  static const std::vector<std::string> values = [] {
    std::vector<std::string> v;
    for (const double x : doubles()) {
      std::string t = number_to_text(x);
      if (t[0] == ' ') t.erase(0, 1);
      for (char& c : t) {
        if (c == 'D') c = 'E';
      }
      v.push_back(t);
    }
    return v;
  }();
  return values;
}

void bench_to_chars(benchmark::State& state) {
  const auto& values = doubles();
  char out[64];
  std::size_t i = 0;
  for (auto _ : state) {
    const auto r =
        std::to_chars(out, out + sizeof out, values[i], std::chars_format::scientific, 15);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
}
BENCHMARK(bench_to_chars);

void bench_write_number_text(benchmark::State& state) {
  const auto& values = doubles();
  char out[max_number_text];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(write_number_text(values[i], out));
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
}
BENCHMARK(bench_write_number_text);

// With the returned text (a heap block for texts longer than the short-string buffer).
void bench_number_to_text(benchmark::State& state) {
  const auto& values = doubles();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string t = number_to_text(values[i]);
    benchmark::DoNotOptimize(t.data());
    i = (i + 1) % values.size();
  }
}
BENCHMARK(bench_number_to_text);

void bench_from_chars(benchmark::State& state) {
  const auto& values = texts();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = values[i];
    double x = 0;
    std::from_chars(t.data(), t.data() + t.size(), x);
    benchmark::DoNotOptimize(x);
    i = (i + 1) % values.size();
  }
}
BENCHMARK(bench_from_chars);

void bench_value_of_text(benchmark::State& state) {
  const auto& values = texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value_of_text(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(bench_value_of_text);

// Both sides of each goal in every iteration, one block of inputs after the other, so that a
// machine shared with other work slows both alike: ratio is value of a text over from_chars,
// ratio_text number to text over to_chars.
void bench_ratios(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const auto& values = doubles();
  const auto& strings = texts();
  clock::duration reading{};
  clock::duration from_chars{};
  clock::duration writing{};
  clock::duration to_chars{};
  char out[64];
  for (auto _ : state) {
    const auto t0 = clock::now();
    for (const std::string& t : strings) {
      double x = 0;
      std::from_chars(t.data(), t.data() + t.size(), x);
      benchmark::DoNotOptimize(x);
    }
    const auto t1 = clock::now();
    for (const std::string& t : strings) benchmark::DoNotOptimize(value_of_text(t));
    const auto t2 = clock::now();
    for (const double x : values) {
      const auto r = std::to_chars(out, out + sizeof out, x, std::chars_format::scientific, 15);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::ClobberMemory();
    }
    const auto t3 = clock::now();
    for (const double x : values) {
      std::string t = number_to_text(x);
      benchmark::DoNotOptimize(t.data());
    }
    const auto t4 = clock::now();
    from_chars += t1 - t0;
    reading += t2 - t1;
    to_chars += t3 - t2;
    writing += t4 - t3;
  }
  const auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["ratio"] = seconds(reading) / seconds(from_chars);
  state.counters["ratio_text"] = seconds(writing) / seconds(to_chars);
}
BENCHMARK(bench_ratios)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
