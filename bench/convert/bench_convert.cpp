// What one conversion costs next to the number-text calls it makes.
//
// The conversion of a fixed, seeded set of typed-looking numbers is taken step by step once
// (conversion_calls.hpp), which gathers every number text it writes and every text whose value it
// reads, and the 16-digit steps and reader's cores of its short ways. BM_Convert converts the set
// as the program does, BM_ConvertByTexts with every step through its texts, as it was defined;
// BM_TextCallsOfConvert replays exactly the gathered number texts and values of texts,
// BM_AllNumtextCallsOfConvert the 16-digit steps and reader's cores with them;
// BM_ConvertOverNumtext runs all three in each iteration and reports the ratios. Allocations are
// counted through the global operator new and reported per number, next to the number of result
// texts too long for the inline array of a result text, which must be allocated in any case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../../tests/convert/by_texts.hpp"
#include "../numtext/batch_numbers.hpp"
#include "../support/counted_allocations.hpp"
#include "conversion_calls.hpp"
#include "convert/convert.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace {

using quarvel::convert::DigitTables;
using quarvel::convert::RadixResult;
namespace numtext = quarvel::numtext;
using Calls = quarvel::bench::NumtextCalls;

// Numbers as a user types them, in four sets: whole numbers, decimals of one to six places,
// decimals with all sixteen digits, and a mixture of the three, a quarter of them negative; and
// the mix of the batch benchmark's files.
enum Shape : int { whole_numbers, short_decimals, long_decimals, mixed, batch };
constexpr const char* shape_names[] = {"whole numbers", "short decimals", "long decimals", "mixed",
                                       "batch"};

std::vector<double> typed_numbers(Shape shape) {
  if (shape == batch) return quarvel::bench::batch_numbers(1000, 19930727);
  std::mt19937_64 rng(4242 + static_cast<unsigned>(shape));
  std::vector<double> xs;
  const DigitTables tables = quarvel::convert::make_digit_tables();
  while (xs.size() < 1000) {
    const double sign = (rng() % 4 == 0) ? -1.0 : 1.0;
    const auto kind = shape == mixed ? static_cast<Shape>(rng() % 3) : shape;
    double x = 0.0;
    switch (kind) {
      case whole_numbers:
        x = static_cast<double>((rng() & 1) ? rng() % 100000 : rng() % 2147483647);
        break;
      case short_decimals:
        x = static_cast<double>(rng() % 10000000) /
            std::pow(10.0, static_cast<double>(1 + rng() % 6));
        break;
      default:
        x = std::uniform_real_distribution<double>(0.0, 1000.0)(rng);
        break;
    }
    x *= sign;
    if (x == 0.0) continue;
    try {
      (void)quarvel::convert::convert_number(x, tables);
    } catch (const quarvel::RunTimeError&) {
      continue;
    }
    xs.push_back(x);
  }
  return xs;
}

struct Workload {
  DigitTables tables = quarvel::convert::make_digit_tables();
  std::vector<double> numbers;
  Calls text_calls;              // number texts and values of texts
  Calls all_calls;               // and the 16-digit steps and reader's cores
  std::size_t long_results = 0;  // result texts beyond the inline buffer, over the whole set

  explicit Workload(Shape shape) : numbers(typed_numbers(shape)) {
    for (const double x : numbers) {
      quarvel::bench::add_calls_of_program(x, tables, all_calls);
      const RadixResult r = quarvel::convert::convert_number(x, tables);
      for (const auto* t : {&r.octal, &r.hexadecimal, &r.binary}) {
        if (t->view().size() > quarvel::convert::ResultText::inline_capacity) ++long_results;
      }
    }
    text_calls.number_texts = all_calls.number_texts;
    text_calls.values_of = all_calls.values_of;
  }
};

const Workload& workload(const benchmark::State& state) {
  static const Workload sets[] = {Workload(whole_numbers), Workload(short_decimals),
                                  Workload(long_decimals), Workload(mixed), Workload(batch)};
  return sets[state.range(0)];
}

void per_shape(benchmark::internal::Benchmark* b) {
  for (int shape = whole_numbers; shape <= batch; ++shape) b->Arg(shape);
}

void convert_all(const Workload& w) {
  for (const double x : w.numbers) {
    RadixResult r = quarvel::convert::convert_number(x, w.tables);
    benchmark::DoNotOptimize(r);
  }
}

void replay(const Calls& calls) {
  char buffer[numtext::max_number_text];
  for (const double x : calls.number_texts) {
    benchmark::DoNotOptimize(numtext::write_number_text(x, buffer));
    benchmark::ClobberMemory();
  }
  for (const std::string& t : calls.values_of) benchmark::DoNotOptimize(numtext::value_of_text(t));
  for (const double x : calls.sixteen_digits) benchmark::DoNotOptimize(numtext::sixteen_digits(x));
  for (const auto& n : calls.decimal_values) benchmark::DoNotOptimize(numtext::decimal_value(n));
}

std::size_t size_of(const Calls& calls) {
  return calls.number_texts.size() + calls.values_of.size() + calls.sixteen_digits.size() +
         calls.decimal_values.size();
}

void BM_Convert(benchmark::State& state) {
  const Workload& w = workload(state);
  state.SetLabel(shape_names[state.range(0)]);
  const std::size_t before = quarvel::bench::allocations_so_far();
  for (auto _ : state) convert_all(w);
  const auto numbers = static_cast<double>(w.numbers.size());
  const auto passes = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.numbers.size()));
  state.counters["allocs_per_number"] =
      static_cast<double>(quarvel::bench::allocations_so_far() - before) / (passes * numbers);
  state.counters["long_results_per_number"] = static_cast<double>(w.long_results) / numbers;
}
BENCHMARK(BM_Convert)->Apply(per_shape)->Unit(benchmark::kMicrosecond);

// Every step through its texts: the reference the short ways are proved against.
void BM_ConvertByTexts(benchmark::State& state) {
  const Workload& w = workload(state);
  state.SetLabel(shape_names[state.range(0)]);
  for (auto _ : state) {
    for (const double x : w.numbers) {
      RadixResult r = quarvel::convert::testing::convert_by_texts(x, w.tables);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.numbers.size()));
}
BENCHMARK(BM_ConvertByTexts)->Apply(per_shape)->Unit(benchmark::kMicrosecond);

void replay_benchmark(benchmark::State& state, const Calls& calls) {
  const Workload& w = workload(state);
  state.SetLabel(shape_names[state.range(0)]);
  for (auto _ : state) replay(calls);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.numbers.size()));
  state.counters["calls_per_number"] =
      static_cast<double>(size_of(calls)) / static_cast<double>(w.numbers.size());
}

// The number texts and values of texts that the conversion asks for.
void BM_TextCallsOfConvert(benchmark::State& state) {
  replay_benchmark(state, workload(state).text_calls);
}
BENCHMARK(BM_TextCallsOfConvert)->Apply(per_shape)->Unit(benchmark::kMicrosecond);

// The same with the 16-digit steps and reader's cores of the short ways as well.
void BM_AllNumtextCallsOfConvert(benchmark::State& state) {
  replay_benchmark(state, workload(state).all_calls);
}
BENCHMARK(BM_AllNumtextCallsOfConvert)->Apply(per_shape)->Unit(benchmark::kMicrosecond);

// Both sides in each iteration: ratio is the conversion over its number texts and values of
// texts; ratio_all the conversion over every number-text call it makes.
void BM_ConvertOverNumtext(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const Workload& w = workload(state);
  state.SetLabel(shape_names[state.range(0)]);
  clock::duration converting{};
  clock::duration text_calls{};
  clock::duration all_calls{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    convert_all(w);
    const auto t1 = clock::now();
    replay(w.text_calls);
    const auto t2 = clock::now();
    replay(w.all_calls);
    const auto t3 = clock::now();
    converting += t1 - t0;
    text_calls += t2 - t1;
    all_calls += t3 - t2;
  }
  const auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["ratio"] = seconds(converting) / seconds(text_calls);
  state.counters["ratio_all"] = seconds(converting) / seconds(all_calls);
}
BENCHMARK(BM_ConvertOverNumtext)->Apply(per_shape)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
