// A debugging aid, not a test: shows the bytes a terminal sends for each key and the key the
// decoder makes of them, one line per key. Ctrl-C ends it.
#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "dialogue/detail/key_decoder.hpp"

int main() {
  using namespace quarvel;
  console::Console console;
  console.clear();
  console.write_line("Press keys to see what the decoder makes of them; Ctrl-C ends.");
  dialogue::detail::KeyDecoder decoder(console.erase_character(), console.keyboard_codeset());
  std::string bytes;
  const auto show = [&](const dialogue::detail::DecodedKeys& keys) {
    for (const dialogue::detail::Key key : keys) {
      console.write_line(bytes + " -> " + dialogue::detail::key_name(key));
      bytes.clear();
      if (key == dialogue::detail::character(dialogue::detail::control::ctrl_c))
        console.end_normally();
    }
    if (!decoder.pending() && !bytes.empty()) {
      console.write_line(bytes + " -> (dropped)");
      bytes.clear();
    }
  };
  for (;;) {
    std::optional<console::InputEvent> event;
    if (decoder.pending()) {
      event = console.read_input_within(console.escape_wait_ms());
      if (!event) {
        bytes += " (wait ran out)";
        show(decoder.wait_ran_out());
        continue;
      }
    } else {
      event = console.read_input();
    }
    if (event->kind != console::InputEvent::Kind::byte) console.end_normally();
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%02X", bytes.empty() ? "" : " ", event->byte);
    bytes += hex;
    show(decoder.feed(event->byte));
  }
}
