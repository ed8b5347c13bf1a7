// What one conversion costs next to the number-text calls it makes.
//
// The conversion of a fixed, seeded set of typed-looking numbers is run once with a recorder in
// place of the number-text layer, which keeps every number text written and every text whose
// value is read, and every other call into the number-text layer (rounding, Single and Double
// arithmetic, radix texts, the 16-digit steps and reader's cores of the fraction passes).
// BM_Convert converts the set as the program does, BM_ConvertByTexts with every step through its
// texts, as it was defined; BM_TextCallsOfConvert replays exactly
// the recorded number texts and values of texts, BM_AllNumtextCallsOfConvert every recorded
// call; BM_ConvertOverNumtext runs all three in each iteration and reports the ratios. Allocations
// are counted through the global operator new and reported per number, next to the number of result
// texts too long for the inline array of a result text, which must be allocated in any case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "../numtext/batch_numbers.hpp"
#include "../support/counted_allocations.hpp"
#include "convert/convert.hpp"
#include "convert/detail/conversion.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace {

using quarvel::convert::DigitTables;
using quarvel::convert::RadixResult;
namespace detail = quarvel::convert::detail;
namespace numtext = quarvel::numtext;

enum class Kind {
  number_text,
  value_of,
  multiply,
  add,
  subtract,
  to_single,
  round16,
  round32,
  octal_text,
  hexadecimal_text,
  sixteen_digits,
  decimal_value
};

struct Call {
  Kind kind;
  double a = 0.0;
  double b = 0.0;
  std::string text = {};
  numtext::DecimalNumber number = {};
};

bool is_text_call(Kind k) { return k == Kind::number_text || k == Kind::value_of; }

// Forwards every call to the number-text layer and keeps it in the log.
struct Recorder {
  using Where = std::source_location;
  std::vector<Call>* log;
  detail::NumtextCalls inner;

  std::string_view number_text(double x, detail::NumberTextBuffer& buffer) noexcept {
    log->push_back(Call{Kind::number_text, x});
    return inner.number_text(x, buffer);
  }
  double value_of(std::string_view t, const Where& where = Where::current()) {
    log->push_back({Kind::value_of, 0.0, 0.0, std::string(t)});
    return inner.value_of(t, where);
  }
  double multiply(double a, double b, const Where& where = Where::current()) {
    log->push_back({Kind::multiply, a, b});
    return inner.multiply(a, b, where);
  }
  double add(double a, double b, const Where& where = Where::current()) {
    log->push_back({Kind::add, a, b});
    return inner.add(a, b, where);
  }
  double subtract(double a, double b, const Where& where = Where::current()) {
    log->push_back({Kind::subtract, a, b});
    return inner.subtract(a, b, where);
  }
  float to_single(double x, const Where& where = Where::current()) {
    log->push_back(Call{Kind::to_single, x});
    return inner.to_single(x, where);
  }
  std::int16_t round16(double x, const Where& where = Where::current()) {
    log->push_back(Call{Kind::round16, x});
    return inner.round16(x, where);
  }
  std::int32_t round32(double x, const Where& where = Where::current()) {
    log->push_back(Call{Kind::round32, x});
    return inner.round32(x, where);
  }
  numtext::SixteenDigits sixteen_digits(double x) {
    log->push_back(Call{Kind::sixteen_digits, x});
    return inner.sixteen_digits(x);
  }
  double decimal_value(const numtext::DecimalNumber& number,
                       const Where& where = Where::current()) {
    log->push_back({Kind::decimal_value, 0.0, 0.0, {}, number});
    return inner.decimal_value(number, where);
  }
  // Not a call into the number-text layer: forwarded, not kept.
  detail::DigitPass digit_pass(std::uint64_t after_point, int base) {
    return inner.digit_pass(after_point, base);
  }
  template <int base, int places>
  detail::DivisionPass division_pass(std::uint64_t digits) {
    return inner.division_pass<base, places>(digits);
  }
  std::string octal_text(std::int32_t v) {
    log->push_back(Call{Kind::octal_text, static_cast<double>(v)});
    return inner.octal_text(v);
  }
  std::string hexadecimal_text(std::int32_t v) {
    log->push_back(Call{Kind::hexadecimal_text, static_cast<double>(v)});
    return inner.hexadecimal_text(v);
  }
};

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
  std::vector<Call> text_calls;  // number texts and values of texts
  std::vector<Call> all_calls;   // every call into the number-text layer
  std::size_t long_results = 0;  // result texts beyond the inline buffer, over the whole set

  explicit Workload(Shape shape) : numbers(typed_numbers(shape)) {
    Recorder recorder{&all_calls, {}};
    for (const double x : numbers) {
      const RadixResult r = detail::convert(x, tables, recorder);
      for (const auto* t : {&r.octal, &r.hexadecimal, &r.binary}) {
        if (t->view().size() > quarvel::convert::ResultText::inline_capacity) ++long_results;
      }
    }
    for (const Call& c : all_calls) {
      if (is_text_call(c.kind)) text_calls.push_back(c);
    }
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

void replay(const std::vector<Call>& calls) {
  char buffer[numtext::max_number_text];
  for (const Call& c : calls) {
    switch (c.kind) {
      case Kind::number_text:
        benchmark::DoNotOptimize(numtext::write_number_text(c.a, buffer));
        benchmark::ClobberMemory();
        break;
      case Kind::value_of:
        benchmark::DoNotOptimize(numtext::value_of_text(c.text));
        break;
      case Kind::multiply:
        benchmark::DoNotOptimize(numtext::multiply(c.a, c.b));
        break;
      case Kind::add:
        benchmark::DoNotOptimize(numtext::add(c.a, c.b));
        break;
      case Kind::subtract:
        benchmark::DoNotOptimize(numtext::subtract(c.a, c.b));
        break;
      case Kind::to_single:
        benchmark::DoNotOptimize(numtext::to_single(c.a));
        break;
      case Kind::round16:
        benchmark::DoNotOptimize(numtext::round16(c.a));
        break;
      case Kind::round32:
        benchmark::DoNotOptimize(numtext::round32(c.a));
        break;
      case Kind::octal_text:
        benchmark::DoNotOptimize(numtext::octal_text(static_cast<std::int32_t>(c.a)));
        break;
      case Kind::hexadecimal_text:
        benchmark::DoNotOptimize(numtext::hexadecimal_text(static_cast<std::int32_t>(c.a)));
        break;
      case Kind::sixteen_digits:
        benchmark::DoNotOptimize(numtext::sixteen_digits(c.a));
        break;
      case Kind::decimal_value:
        benchmark::DoNotOptimize(numtext::decimal_value(c.number));
        break;
    }
  }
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
  detail::NumtextCalls calls;
  for (auto _ : state) {
    for (const double x : w.numbers) {
      RadixResult r = detail::convert_by_texts(x, w.tables, calls);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.numbers.size()));
}
BENCHMARK(BM_ConvertByTexts)->Apply(per_shape)->Unit(benchmark::kMicrosecond);

void replay_benchmark(benchmark::State& state, const std::vector<Call>& calls) {
  const Workload& w = workload(state);
  state.SetLabel(shape_names[state.range(0)]);
  for (auto _ : state) replay(calls);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.numbers.size()));
  state.counters["calls_per_number"] =
      static_cast<double>(calls.size()) / static_cast<double>(w.numbers.size());
}

// The number texts and values of texts that the conversion asks for.
void BM_TextCallsOfConvert(benchmark::State& state) {
  replay_benchmark(state, workload(state).text_calls);
}
BENCHMARK(BM_TextCallsOfConvert)->Apply(per_shape)->Unit(benchmark::kMicrosecond);

// The same with the rounding, Single and Double arithmetic and radix texts as well.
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
