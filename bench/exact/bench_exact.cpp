// Exact mode on long numbers: decimal integers of 10^5, 10^6 and 10^7 digits read and written in
// the three bases (the goals: 50 ms for 10^5 digits, 0.5 s for 10^6, on one core), and fractions
// whose periods are long: shown in full within a limit of a million digits, or cut at it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "exact/exact.hpp"

namespace {

using namespace quarvel::exact;

// A decimal integer of `digits` digits from a fixed seed, its first digit not 0.
std::string random_integer(std::size_t digits) {
  std::mt19937_64 random(digits);
  std::string text(digits, '0');
  for (char& c : text) c = static_cast<char>('0' + random() % 10);
  if (text[0] == '0') text[0] = '7';
  return text;
}

void report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

// Reading the text and the three texts of its value: what one argument costs.
void BM_DecimalInteger(benchmark::State& state) {
  const std::string text = random_integer(static_cast<std::size_t>(state.range(0)));
  std::size_t written = 0;
  for (auto _ : state) {
    const Reading reading = read_number(text);
    const Result result = convert_number(reading.number);
    written = result.binary.size();
    benchmark::DoNotOptimize(written);
  }
  state.counters["binary_digits"] = static_cast<double>(written);
  report(state, text.size());
}
BENCHMARK(BM_DecimalInteger)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1 / 5^fives at the largest limit: periods of 4 · 5^(fives-1) binary and octal digits, shown in
// full up to 5^8 (312,500 digits), cut at a million digits from 5^9 on.
void BM_LongPeriod(benchmark::State& state) {
  const auto fives = static_cast<std::size_t>(state.range(0));
  // 1 / 5^f = 2^f / 10^f: the decimal digits of 2^f, f places after the point.
  std::string digits = "1";
  for (std::size_t i = 0; i < fives; ++i) {
    int carry = 0;
    for (auto c = digits.rbegin(); c != digits.rend(); ++c) {
      const int d = (*c - '0') * 2 + carry;
      *c = static_cast<char>('0' + d % 10);
      carry = d / 10;
    }
    if (carry != 0) digits.insert(digits.begin(), static_cast<char>('0' + carry));
  }
  const std::string text = "0." + std::string(fives - digits.size(), '0') + digits;
  const Number number = read_number(text).number;
  const Options options{max_fraction_digits, {}};
  std::size_t written = 0;
  for (auto _ : state) {
    const Result result = convert_number(number, options);
    written = result.binary.size();
    benchmark::DoNotOptimize(written);
  }
  state.counters["binary_text"] = static_cast<double>(written);
}
BENCHMARK(BM_LongPeriod)->Arg(8)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// A short text at the exponent's bound, at the default limit: a pre-period of a million digits
// behind the 100 shown (1E-1000000), a whole number of a million and one digits (1E1000000).
void BM_ExponentBound(benchmark::State& state, const char* text) {
  const Number number = read_number(text).number;
  for (auto _ : state) {
    const Result result = convert_number(number);
    benchmark::DoNotOptimize(result.binary.data());
  }
}
BENCHMARK_CAPTURE(BM_ExponentBound, longest_pre_period, "1E-1000000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExponentBound, largest_whole_number, "1E1000000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
