// The control sequences the screen is shown with on one kind of terminal, chosen once from the
// terminal's description. Each is the built-in form (the ECMA-48 or DEC sequence listed at the top
// of renderer.cpp) wherever the description agrees with it, otherwise the description's own
// string, put together with its parameters through the terminfo library, or missing where the
// terminal lacks it. With no description the built-in set serves throughout; xterm, tmux, screen
// and their kin get exactly the built-in bytes, the bright colours and cursor shapes included
// where their entries count fewer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/detail/terminfo.hpp"

namespace quarvel::console::detail {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the terminal's
// (black, red, green, yellow, blue, magenta, cyan, white).
inline constexpr std::array<int, 8> terminal_colour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Capability {
  enum class Form : std::uint8_t { missing, built_in, described };
  Form form = Form::built_in;
  std::string text;  // the description's string, for `described`

  bool present() const noexcept { return form != Form::missing; }
  bool built_in() const noexcept { return form == Form::built_in; }
  friend bool operator==(const Capability&, const Capability&) = default;
};

// How the entry cursor gets its shape.
enum class CursorShapes : std::uint8_t {
  none,           // not at all: the terminal's own shape throughout
  decscusr,       // DECSCUSR, built in
  linux_console,  // the Linux console's CSI ? n c
  described,      // the description's Ss with the shape, and Se back to the terminal's own
};

// How the sixteen PC colours are shown.
enum class Colours : std::uint8_t {
  none,               // not at all: every cell in the terminal's own colours
  sixteen,            // built-in SGR, the bright foregrounds by 90 to 97
  eight,              // built-in SGR, the bright foregrounds as bold with the base colour
  described_sixteen,  // the description's setaf and setab
  described_eight,    // ... and its bold with the base colour for the bright foregrounds
};

// What stands in for the colours where they are not shown (NO_COLOR): the one stress the screen's
// colours carry, bright white on black, in which the prompt, the typed line and the messages are
// written, is shown bold, or in reverse video where the terminal has no bold.
enum class Emphasis : std::uint8_t { none, bold, reverse };

struct Dialect {
  // Missing: the terminal cannot address the cursor, and the screen is shown line by line.
  Capability cursor_position;  // cup
  Capability cursor_forward;   // cuf
  Capability cursor_backward;  // cub
  Capability backspace;        // cub1
  Capability carriage_return;  // cr
  Capability line_feed;        // cud1: CR and it go to the start of the row below
  Capability erase_display;    // ed agreeing: the built-in ED; otherwise clear
  Capability erase_line;       // el
  Capability insert_blank;     // ich1, or ich for one: a blank in, the rest shifted right
  Capability scroll_region;    // csr
  Capability scroll_up;        // indn
  Capability index;            // ind: scrolls when sent on the scroll region's bottom row
  Capability hide_cursor;      // civis
  Capability show_cursor;      // cnorm
  CursorShapes shapes = CursorShapes::decscusr;
  Capability shape;        // Ss, for described shapes
  Capability shape_reset;  // Se, for described shapes
  Colours colours = Colours::sixteen;
  // For described colours, by PC colour number; on eight colours 8 to 15 are the base colours.
  std::array<std::string, 16> foregrounds{};
  std::array<std::string, 8> backgrounds{};
  Capability bold;                     // for the bright foregrounds on eight colours
  Capability blink;                    // for the blinking foregrounds 16 to 31
  Capability reverse;                  // rev, for the emphasis where there is no bold
  Emphasis emphasis = Emphasis::none;  // with Colours::none only
  Capability reset;                    // sgr0: no attributes, the terminal's own colours
  Capability bell;                     // bel
  bool auto_margins = true;  // am: a character written in the last column moves the cursor on
  bool pending_wrap = true;  // xenl with am: ... only when the next character comes (VT100)
  // bce: an erase fills the cells with the background in force, not the terminal's own.
  bool back_colour_erase = true;

  bool line_mode() const noexcept { return !cursor_position.present(); }
  friend bool operator==(const Dialect&, const Dialect&) = default;
};

// Appends a capability without parameters: its built-in bytes, or the description's string put
// together, or nothing when the terminal lacks it.
void append_capability(const Capability& c, std::string_view built_in, std::string& out);

// The built-in set, for a terminal without a description.
Dialect built_in_dialect();
// The dialect of a described terminal.
Dialect dialect_of(const Description& description);
// The dialect without colours: the terminal's own throughout, and the emphasis by bold, else by
// reverse video, where the terminal has one and can end it (sgr0).
Dialect without_colours(Dialect dialect);
// The dialect of the terminal TERM names; the built-in set when there is no description for it.
// Without colours when NO_COLOR is set and not empty.
Dialect terminal_dialect();

}  // namespace quarvel::console::detail
