// What showing the screen costs: time per update and the bytes sent to the terminal (the
// "bytes" counter) for a typed character, a result block of plain lines, a scrolled line and a
// full repaint.
#include <benchmark/benchmark.h>

#include <string>

#include "console/detail/renderer.hpp"
#include "console/screen_model.hpp"

namespace {

using quarvel::console::ScreenModel;
using quarvel::console::detail::CursorLook;
using quarvel::console::detail::Renderer;

// The prompt is written without a line end, so the cursor stays on its row, just behind its 22
// characters.
ScreenModel banner() {
  ScreenModel m;
  m.clear();
  m.write_line("This is the first row of a banner.");
  m.write_line("");
  m.set_colours(15, 0);
  m.write_text("Enter decimal number: ");
  return m;
}

void typed_character(benchmark::State& state) {
  ScreenModel m = banner();
  Renderer r;
  std::string out;
  // Draws the banner before timing starts, so that the loop's byte count holds what the typed
  // characters add and not the first paint.
  r.update(m, CursorLook::underline, out);
  std::size_t bytes = 0;
  std::size_t updates = 0;
  for (auto _ : state) {
    // Stay on the row: step back over what was typed once it fills up.
    if (m.cursor_column() > 79) {
      // From column 80 this goes back to column 29, behind the prompt. The 51 columns typed again
      // are one more than a multiple of ten, so each gets the digit after the one it shows (6
      // becomes 7) and the cell really changes.
      for (int i = 0; i < 51; ++i) m.cursor_left();
      out.clear();
      r.update(m, CursorLook::underline, out);
    }
    m.write_character(static_cast<std::uint8_t>('0' + updates % 10));
    // Also drops the bytes of a step back, which therefore count in the time but not in "bytes".
    out.clear();
    r.update(m, CursorLook::underline, out);
    bytes += out.size();
    ++updates;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(updates);
}
BENCHMARK(typed_character);

void result_block(benchmark::State& state) {
  const std::string lines[] = {
      "",
      "                               12.20000000000 octal",
      "                                A.40000000000 hexidecimal",
      "                             1010.010000000000000000000000000000000 binary",
      " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |",
      "",
      "",
  };
  std::size_t characters = 0;
  for (const auto& line : lines) characters += line.size();
  ScreenModel m = banner();
  Renderer r;
  std::string out;
  r.update(m, CursorLook::hidden, out);
  std::size_t bytes = 0;
  std::size_t updates = 0;
  // The model is kept between iterations: on 25 rows the prompt moves from row 3 to 10, 17 and 24,
  // and from the fourth block on the screen scrolls.
  for (auto _ : state) {
    m.set_colours(14, 0, 3);
    for (const auto& line : lines) m.write_line(line);
    m.set_colours(15, 0);
    m.write_text("Enter decimal number: ");
    out.clear();
    r.update(m, CursorLook::underline, out);
    bytes += out.size();
    ++updates;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(updates);
  // 22 is the length of the prompt written after the lines; change both together.
  state.counters["characters"] = static_cast<double>(characters + 22);
}
BENCHMARK(result_block);

void full_repaint(benchmark::State& state) {
  ScreenModel m = banner();
  Renderer r;
  std::string out;
  std::size_t bytes = 0;
  std::size_t updates = 0;
  for (auto _ : state) {
    // The model stays the same throughout, so this call is what gives each update something to
    // repaint.
    r.invalidate({25, 80});
    out.clear();
    r.update(m, CursorLook::underline, out);
    bytes += out.size();
    ++updates;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(updates);
}
BENCHMARK(full_repaint);

}  // namespace

BENCHMARK_MAIN();
