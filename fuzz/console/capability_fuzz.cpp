// Any terminal description: capability strings of any bytes under any of the names the console
// asks for, any colour count and flags, as a crafted TERMINFO entry could give them. The dialect
// chosen from it and a few screens rendered in it must never crash, and the terminfo library must
// never see a string whose % codes take a text.
//
// Input: two bytes (the colour count, then am and xenl in bits 0 and 1), then records of one byte
// that picks the name and the string's bytes up to a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/detail/codeset.hpp"
#include "console/detail/dialect.hpp"
#include "console/detail/line_renderer.hpp"
#include "console/detail/renderer.hpp"
#include "console/detail/terminfo.hpp"
#include "console/screen_model.hpp"

namespace {

using namespace quarvel::console;
using namespace quarvel::console::detail;

detail::Description description_of(const std::uint8_t* data, std::size_t size) {
  Description d;
  d.colours = static_cast<std::int8_t>(data[0]);
  d.auto_margins = (data[1] & 1) != 0;
  d.pending_wrap = (data[1] & 2) != 0;
  std::size_t i = 2;
  while (i < size) {
    const std::string_view name = described_strings[data[i] % described_strings.size()];
    std::string text;
    for (++i; i < size && data[i] != 0; ++i) text.push_back(static_cast<char>(data[i]));
    ++i;
    d.strings[std::string(name)] = text;
  }
  return d;
}

// The program's own kind of screen: a banner, colours, typing, a line end, a scroll.
void draw_screens(auto& renderer) {
  ScreenModel m;
  std::string out;
  renderer.invalidate(TerminalSize{25, 80});
  m.clear();
  m.write_line("banner");
  for (int n = 0; n < 30; ++n) {
    m.set_colours(n % 32, n % 8);
    m.write_text("Enter decimal number: ");
    m.write_character(static_cast<std::uint8_t>('0' + n % 10));
    renderer.update(m, n % 2 == 0 ? CursorLook::underline : CursorLook::block, out);
    m.cursor_left();
    m.line_end();
  }
  renderer.invalidate(TerminalSize{10, 40});
  renderer.update(m, CursorLook::hidden, out);
  renderer.hand_back(m, out);
  renderer.bell(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Description d = description_of(data, size);
  for (const auto& [name, text] : d.strings) {
    const std::string expanded = expand(text, 7, 33);
    if (!numeric_parameters_only(text) && !expanded.empty()) std::abort();
  }
  const Dialect dialect = dialect_of(d);
  if (dialect.line_mode()) {
    LineRenderer renderer(dialect, Codeset());
    draw_screens(renderer);
  } else {
    Renderer renderer(dialect, Codeset());
    draw_screens(renderer);
  }
  return 0;
}
