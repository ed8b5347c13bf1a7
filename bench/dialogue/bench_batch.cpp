// The batch in-process: a file of seeded numbers, one a line with CR LF ends and a final 0, as the
// redirected input of the real console and /dev/null as its output, with the main loop run over
// it as the program runs it (the stop left out). Allocations are counted through the global
// operator new and reported per number: for the whole run, for the conversions alone (the same
// numbers converted on their own), and for the output alone (the result blocks of the same
// numbers written to the console), so that what the dialogue adds shows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "../numtext/batch_numbers.hpp"
#include "../support/counted_allocations.hpp"
#include "console/console.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/main_loop.hpp"
#include "dialogue/detail/result_block.hpp"
#include "numtext/numtext.hpp"
#include "support/scratch_file.hpp"

namespace {

using namespace quarvel;

constexpr int number_count = 20'000;

// The same mix and seed as the conversion and number-text benchmarks' batches.
const std::vector<std::string>& numbers() {
  static const std::vector<std::string> all =
      bench::batch_number_texts(static_cast<std::size_t>(number_count), 19930727);
  return all;
}

// A temporary file that holds the numbers as the program's redirected input.
class InputFile {
 public:
  InputFile() {
    std::string bytes;
    for (const std::string& n : numbers()) bytes += n + "\r\n";
    bytes += "0\r\n";
    file_.write_all(bytes);
  }
  int rewound() const {
    ::lseek(file_.fd(), 0, SEEK_SET);
    return file_.fd();
  }

 private:
  testing::ScratchFile file_;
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
    const std::size_t before = bench::allocations_so_far();
    const dialogue::detail::Ending ending = dialogue::detail::run_dialogue(console);
    counted += bench::allocations_so_far() - before;
    if (ending.kind != dialogue::detail::Ending::Kind::normal)
      state.SkipWithError("not the normal end");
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
    for (const convert::RadixResult& r : results) dialogue::detail::write_result_block(console, r);
    counted += bench::allocations_so_far() - before;
    console.flush();
  }
  report_per_number(state, counted);
}
BENCHMARK(BM_ResultBlocksOfTheBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
