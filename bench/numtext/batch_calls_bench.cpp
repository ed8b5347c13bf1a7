// The number-text calls a batch makes, gathered from the steps of converting 20,000 numbers of
// the batch's mix (bench/convert/conversion_calls.hpp), and replayed call for call: the number
// texts written and the texts read when every step goes through its texts (products in [0, 16),
// and reads of which more than half are one- or two-character digit texts), and the 16-digit
// steps and reader's cores of the short ways, which the program makes instead, with the few
// texts left. The writes and reads are timed against std::to_chars and std::from_chars on the
// same doubles and texts, in turn in every iteration (bench_batch_ratios), so that a shared
// machine slows both alike.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../convert/conversion_calls.hpp"
#include "batch_numbers.hpp"
#include "convert/convert.hpp"
#include "numtext/numtext.hpp"

namespace {

namespace numtext = quarvel::numtext;

constexpr std::size_t batch_size = 20'000;

using Log = quarvel::bench::NumtextCalls;

struct Batch {
  Log by_texts;
  Log short_ways;
  std::vector<std::string> read_as_from_chars_reads;  // without the blank, "E" for "D"
  std::size_t short_reads = 0;                        // texts of one or two characters

  Batch() {
    const auto tables = quarvel::convert::make_digit_tables();
    const std::vector<double> numbers = quarvel::bench::batch_numbers(batch_size, 19930727);
    for (const double x : numbers) {
      quarvel::bench::add_calls_by_texts(x, tables, by_texts);
      quarvel::bench::add_calls_of_program(x, tables, short_ways);
    }
    for (const std::string& t : by_texts.values_of) {
      if (t.size() <= 2) ++short_reads;
      std::string cleaned = t;
      if (!cleaned.empty() && cleaned[0] == ' ') cleaned.erase(0, 1);
      for (char& c : cleaned) {
        if (c == 'D') c = 'E';
      }
      read_as_from_chars_reads.push_back(cleaned);
    }
  }
};

const Batch& batch() {
  static const Batch b;
  return b;
}

void per_number(benchmark::State& state, std::size_t calls) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(calls));
  state.counters["calls_per_number"] = static_cast<double>(calls) / static_cast<double>(batch_size);
}

void write_all(const std::vector<double>& xs) {
  char out[numtext::max_number_text];
  for (const double x : xs) {
    benchmark::DoNotOptimize(numtext::write_number_text(x, out));
    benchmark::ClobberMemory();
  }
}
void to_chars_all(const std::vector<double>& xs) {
  char out[64];
  for (const double x : xs) {
    benchmark::DoNotOptimize(
        std::to_chars(out, out + sizeof out, x, std::chars_format::scientific, 15).ptr);
    benchmark::ClobberMemory();
  }
}
void read_all(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) benchmark::DoNotOptimize(numtext::value_of_text(t));
}
void from_chars_all(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    double x = 0;
    std::from_chars(t.data(), t.data() + t.size(), x);
    benchmark::DoNotOptimize(x);
  }
}
void sixteen_all(const std::vector<double>& xs) {
  for (const double x : xs) benchmark::DoNotOptimize(numtext::sixteen_digits(x));
}
void cores_all(const std::vector<numtext::DecimalNumber>& numbers) {
  for (const auto& n : numbers) benchmark::DoNotOptimize(numtext::decimal_value(n));
}

// The steps by texts: the number texts and the values of texts of the batch.
void bench_batch_number_texts(benchmark::State& state) {
  for (auto _ : state) write_all(batch().by_texts.number_texts);
  per_number(state, batch().by_texts.number_texts.size());
}
BENCHMARK(bench_batch_number_texts)->Unit(benchmark::kMicrosecond);

void bench_batch_to_chars(benchmark::State& state) {
  for (auto _ : state) to_chars_all(batch().by_texts.number_texts);
  per_number(state, batch().by_texts.number_texts.size());
}
BENCHMARK(bench_batch_to_chars)->Unit(benchmark::kMicrosecond);

void bench_batch_values_of_texts(benchmark::State& state) {
  for (auto _ : state) read_all(batch().by_texts.values_of);
  per_number(state, batch().by_texts.values_of.size());
  state.counters["short_texts"] = static_cast<double>(batch().short_reads) /
                                  static_cast<double>(batch().by_texts.values_of.size());
}
BENCHMARK(bench_batch_values_of_texts)->Unit(benchmark::kMicrosecond);

void bench_batch_from_chars(benchmark::State& state) {
  for (auto _ : state) from_chars_all(batch().read_as_from_chars_reads);
  per_number(state, batch().read_as_from_chars_reads.size());
}
BENCHMARK(bench_batch_from_chars)->Unit(benchmark::kMicrosecond);

// The short ways: what the program's fraction passes call instead, and the few texts left.
void bench_batch_sixteen_digits(benchmark::State& state) {
  for (auto _ : state) sixteen_all(batch().short_ways.sixteen_digits);
  per_number(state, batch().short_ways.sixteen_digits.size());
}
BENCHMARK(bench_batch_sixteen_digits)->Unit(benchmark::kMicrosecond);

void bench_batch_decimal_values(benchmark::State& state) {
  for (auto _ : state) cores_all(batch().short_ways.decimal_values);
  per_number(state, batch().short_ways.decimal_values.size());
}
BENCHMARK(bench_batch_decimal_values)->Unit(benchmark::kMicrosecond);

void bench_batch_short_way_texts(benchmark::State& state) {
  for (auto _ : state) {
    write_all(batch().short_ways.number_texts);
    read_all(batch().short_ways.values_of);
  }
  per_number(state, batch().short_ways.number_texts.size() + batch().short_ways.values_of.size());
}
BENCHMARK(bench_batch_short_way_texts)->Unit(benchmark::kMicrosecond);

// Each side in turn in every iteration: ratio_write is number to text over to_chars, ratio_read
// the value of a text over from_chars, on the batch's own calls; ratio_short_ways all the calls
// the short ways make over all those the steps by texts make.
void bench_batch_ratios(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const Batch& b = batch();
  clock::duration write{}, to_chars{}, read{}, from_chars{}, short_ways{}, by_texts{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    write_all(b.by_texts.number_texts);
    const auto t1 = clock::now();
    to_chars_all(b.by_texts.number_texts);
    const auto t2 = clock::now();
    read_all(b.by_texts.values_of);
    const auto t3 = clock::now();
    from_chars_all(b.read_as_from_chars_reads);
    const auto t4 = clock::now();
    sixteen_all(b.short_ways.sixteen_digits);
    cores_all(b.short_ways.decimal_values);
    write_all(b.short_ways.number_texts);
    read_all(b.short_ways.values_of);
    const auto t5 = clock::now();
    write += t1 - t0;
    to_chars += t2 - t1;
    read += t3 - t2;
    from_chars += t4 - t3;
    short_ways += t5 - t4;
    by_texts += (t1 - t0) + (t3 - t2);
  }
  const auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["ratio_write"] = seconds(write) / seconds(to_chars);
  state.counters["ratio_read"] = seconds(read) / seconds(from_chars);
  state.counters["ratio_short_ways"] = seconds(short_ways) / seconds(by_texts);
}
BENCHMARK(bench_batch_ratios)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
