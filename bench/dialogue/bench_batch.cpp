// The batch in-process: a file of seeded numbers, one a line with CR LF ends and a final 0, as the
// redirected input of the real console and /dev/null as its output, with the main loop run over
// it as the program runs it (the stop left out). Allocations are counted through the global
// operator new and reported per number: for the whole run, for the conversions alone (the same
// numbers converted on their own), and for the output alone (the result blocks of the same
// numbers written to the console), so that what the dialogue adds shows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../support/counted_allocations.hpp"
#include "console/console.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/main_loop.hpp"
#include "dialogue/detail/result_block.hpp"
#include "dialogue/detail/system_console.hpp"
#include "numtext/numtext.hpp"

namespace {

using namespace quarvel;

constexpr int number_count = 20'000;

// A quarter positive whole numbers, a sixth negative ones, the rest fractions of 1 to 15 digits,
// some negative, each with at most 15 significant digits; never zero.
std::vector<std::string> seeded_numbers() {
  std::mt19937_64 random(19930727);
  const auto between = [&random](std::uint64_t low, std::uint64_t high) {
    return low + random() % (high - low + 1);
  };
  const auto power = [](int n) {
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
  };
  std::vector<std::string> numbers;
  for (int i = 0; i < number_count; ++i) {
    const std::uint64_t kind = random() % 100;
    std::string text = kind >= 25 && kind < 40 ? "-" : (kind >= 85 ? "-" : "");
    if (kind < 40) {
      const int digits = static_cast<int>(between(1, 10));
      text += std::to_string(std::min<std::uint64_t>(
          between(digits == 1 ? 1 : power(digits - 1), power(digits) - 1), 2147483647));
    } else {
      const int fraction_digits = static_cast<int>(between(1, 15));
      const int whole_digits = static_cast<int>(
          between(0, static_cast<std::uint64_t>(std::min(10, 15 - fraction_digits))));
      if (whole_digits > 0) {
        text += std::to_string(std::min<std::uint64_t>(
            between(whole_digits == 1 ? 1 : power(whole_digits - 1), power(whole_digits) - 1),
            2147483647));
      } else {
        text += "0";
      }
      text += '.';
      for (int d = 1; d < fraction_digits; ++d) text += static_cast<char>('0' + between(0, 9));
      text += static_cast<char>('0' + between(1, 9));
    }
    numbers.push_back(text);
  }
  return numbers;
}

const std::vector<std::string>& numbers() {
  static const std::vector<std::string> all = seeded_numbers();
  return all;
}

// A temporary file that holds the numbers as the program's redirected input.
class InputFile {
 public:
  InputFile() {
    char name[] = "/tmp/quarvel-batch-XXXXXX";
    fd_ = ::mkstemp(name);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name);
    std::string bytes;
    for (const std::string& n : numbers()) bytes += n + "\r\n";
    bytes += "0\r\n";
    for (std::string_view rest = bytes; !rest.empty();) {
      const auto written = ::write(fd_, rest.data(), rest.size());
      if (written <= 0) throw std::runtime_error("write failed");
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  ~InputFile() { ::close(fd_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int rewound() const {
    ::lseek(fd_, 0, SEEK_SET);
    return fd_;
  }

 private:
  int fd_ = -1;
};

class NullOutput {
 public:
  NullOutput() : fd_(::open("/dev/null", O_WRONLY)) {}
  ~NullOutput() { ::close(fd_); }
  NullOutput(const NullOutput&) = delete;
  NullOutput& operator=(const NullOutput&) = delete;
  int fd() const noexcept { return fd_; }

 private:
  int fd_;
};

void report_per_number(benchmark::State& state, std::size_t counted) {
  const auto runs = static_cast<double>(state.iterations());
  state.counters["allocations_per_number"] = static_cast<double>(counted) / (runs * number_count);
  state.SetItemsProcessed(state.iterations() * number_count);
}

void BM_Batch(benchmark::State& state) {
  const InputFile input;
  const NullOutput output;
  std::size_t counted = 0;
  for (auto _ : state) {
    console::Console console(console::Devices{input.rewound(), output.fd()});
    dialogue::SystemConsole system_console(console);
    const std::size_t before = bench::allocations_so_far();
    const dialogue::Ending ending = dialogue::run_dialogue(system_console);
    counted += bench::allocations_so_far() - before;
    if (ending.kind != dialogue::Ending::Kind::normal) state.SkipWithError("not the normal end");
    console.flush();
  }
  report_per_number(state, counted);
}
BENCHMARK(BM_Batch)->Unit(benchmark::kMillisecond);

void BM_ConversionsOfTheBatch(benchmark::State& state) {
  const convert::DigitTables tables = convert::make_digit_tables();
  std::vector<double> values;
  for (const std::string& n : numbers()) values.push_back(numtext::value_of_text(n));
  std::size_t counted = 0;
  for (auto _ : state) {
    const std::size_t before = bench::allocations_so_far();
    for (const double v : values) benchmark::DoNotOptimize(convert::convert_number(v, tables));
    counted += bench::allocations_so_far() - before;
  }
  report_per_number(state, counted);
}
BENCHMARK(BM_ConversionsOfTheBatch)->Unit(benchmark::kMillisecond);

void BM_ResultBlocksOfTheBatch(benchmark::State& state) {
  const convert::DigitTables tables = convert::make_digit_tables();
  std::vector<convert::RadixResult> results;
  for (const std::string& n : numbers()) {
    results.push_back(convert::convert_number(numtext::value_of_text(n), tables));
  }
  const NullOutput input, output;
  std::size_t counted = 0;
  for (auto _ : state) {
    console::Console console(console::Devices{input.fd(), output.fd()});
    const std::size_t before = bench::allocations_so_far();
    for (const convert::RadixResult& r : results) dialogue::write_result_block(console, r);
    counted += bench::allocations_so_far() - before;
    console.flush();
  }
  report_per_number(state, counted);
}
BENCHMARK(BM_ResultBlocksOfTheBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
