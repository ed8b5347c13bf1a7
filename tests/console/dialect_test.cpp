// The terminal's description as the terminfo library reads it, and the dialect chosen from it:
// the built-in set where the description agrees, the description's own strings where it does
// not, nothing where the terminal lacks a capability. The descriptions are the system's own
// (ncurses-base), and hand-made ones for forms no installed entry has.
#include "console/detail/dialect.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/detail/terminfo.hpp"

namespace quarvel::console::detail {
namespace {

using Form = Capability::Form;

}  // namespace

// Failures show the dialect field by field.
void PrintTo(const Capability& c, std::ostream* os) {
  static constexpr const char* forms[] = {"missing", "built in", "described"};
  *os << forms[static_cast<int>(c.form)];
  if (c.form == Form::described) *os << " " << ::testing::PrintToString(c.text);
}

void PrintTo(const Dialect& d, std::ostream* os) {
  const std::pair<const char*, const Capability*> capabilities[] = {
      {"cup", &d.cursor_position}, {"cuf", &d.cursor_forward}, {"cub", &d.cursor_backward},
      {"cub1", &d.backspace},      {"cr", &d.carriage_return}, {"cud1", &d.line_feed},
      {"ed", &d.erase_display},    {"el", &d.erase_line},      {"ich1", &d.insert_blank},
      {"csr", &d.scroll_region},   {"indn", &d.scroll_up},     {"ind", &d.index},
      {"civis", &d.hide_cursor},   {"cnorm", &d.show_cursor},  {"Ss", &d.shape},
      {"Se", &d.shape_reset},      {"bold", &d.bold},          {"blink", &d.blink},
      {"rev", &d.reverse},         {"sgr0", &d.reset},         {"bel", &d.bell},
  };
  for (const auto& [name, capability] : capabilities) {
    *os << "\n  " << name << ": ";
    PrintTo(*capability, os);
  }
  *os << "\n  shapes " << static_cast<int>(d.shapes) << ", colours " << static_cast<int>(d.colours)
      << ", emphasis " << static_cast<int>(d.emphasis) << ", am " << d.auto_margins << ", xenl "
      << d.pending_wrap << ", bce " << d.back_colour_erase;
  for (const std::string& s : d.foregrounds) *os << " " << ::testing::PrintToString(s);
}

namespace {

Dialect dialect_named(const char* type) {
  const auto description = read_description(type);
  if (!description) ADD_FAILURE() << "no terminfo entry for " << type;
  return description ? dialect_of(*description) : built_in_dialect();
}

TEST(Terminfo, PaddingIsRemoved) {
  struct Case {
    std::string text, without;
  };
  const std::vector<Case> cases = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
      {"$<2*/>\x1b[1m", "\x1b[1m"},
      {"$<1.5>x", "x"},
      {"cost $<x>", "cost $<x>"},  // not a delay: kept
      {"$<5", "$<5"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(without_padding(c.text), c.without) << ::testing::PrintToString(c.text);
  }
}

TEST(Terminfo, ReadsTheStringsNumbersAndFlagsOfAnEntry) {
  const auto linux = read_description("linux");
  ASSERT_TRUE(linux.has_value());
  ASSERT_NE(linux->find("cup"), nullptr);
  EXPECT_EQ(*linux->find("cup"), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(*linux->find("cnorm"), "\x1b[?25h\x1b[?0c");
  EXPECT_EQ(linux->find("indn"), nullptr);
  EXPECT_EQ(linux->find("Ss"), nullptr) << "an extended string the entry lacks";
  EXPECT_EQ(linux->colours, 8);
  EXPECT_TRUE(linux->auto_margins);
  EXPECT_TRUE(linux->pending_wrap);

  const auto dumb = read_description("dumb");
  ASSERT_TRUE(dumb.has_value());
  EXPECT_EQ(dumb->find("cup"), nullptr);
  EXPECT_EQ(*dumb->find("bel"), "\a");
  EXPECT_EQ(dumb->colours, -1);
  EXPECT_TRUE(dumb->auto_margins);
  EXPECT_FALSE(dumb->pending_wrap);

  const auto xterm = read_description("xterm");
  ASSERT_TRUE(xterm.has_value());
  ASSERT_NE(xterm->find("Ss"), nullptr) << "an extended string the entry has";
  EXPECT_EQ(*xterm->find("Ss"), "\x1b[%p1%d q");
}

TEST(Terminfo, NoDescriptionForAnUnknownTypeOrNone) {
  EXPECT_FALSE(read_description("no-such-terminal-for-quarvel").has_value());
  EXPECT_FALSE(read_description("").has_value());
}

TEST(Terminfo, ExpandPutsInTheParameters) {
  EXPECT_EQ(expand("\x1b[%i%p1%d;%p2%dH", 11, 33), "\x1b[12;34H");
  EXPECT_EQ(expand("\x1bY%p1%' '%+%c%p2%' '%+%c", 2, 5), "\x1bY\"%");
  EXPECT_EQ(expand("\x1b[%p1%dC", 5), "\x1b[5C");
  EXPECT_EQ(expand("\x1b[%p1%dC$<2>", 5), "\x1b[5C");
  EXPECT_EQ(expand("\a"), "\a");
}

// A description is data from the environment: only a string whose % codes take numbers, as the
// program gives them, reaches the terminfo library.
TEST(Terminfo, OnlyNumericParameterCodesPassTheCheck) {
  struct Case {
    std::string text;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"\a", true},
      {"100%%", true},
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", true},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", true},
      {"%p1%{-3}%*%d", true},
      {"%p1%Pa%ga%ga%+%PZ%gZ%d", true},
      {"%p1%p2%&%p1%|%p2%^%!%~%=%>%<%A%O%m%/%d", true},
      {"%p1%:-3d%p2%03x%p1%#o%p2%X% d%p1%.2d%p9%d", true},
      {"\x1b[%p1%sH", false},     // a text parameter
      {"\x1b[%p1%:-5sH", false},  // ... with flags and a width
      {"%p1%l%d", false},         // the length of a text
      {"%p0%d", false},           // no parameter 0
      {"%p1%d%", false},          // cut short
      {"%z", false},              // unknown to the library
      {"%p1%99999d", false},      // a field of any width
      {"%p1%5.9999d", false},
      {"%{12", false},
      {"%{}", false},
      {"%{1234567890}%d", false},
      {"%'a", false},
      {"%P1", false},
      {"%g", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numeric_parameters_only(c.text), c.passes) << ::testing::PrintToString(c.text);
    if (!c.passes) {
      EXPECT_EQ(expand(c.text, 5, 7), "")
          << "never put together: " << ::testing::PrintToString(c.text);
    }
  }
}

// Also those whose entries count eight colours (xterm, tmux, screen) or name no cursor style
// (screen): each of these shows 90 to 97 and passes DECSCUSR on, as they always have been sent.
// tmux erases in the background in force though its entries do not say so; screen does not.
TEST(Dialect, TerminalsOfTheXtermKindGetTheBuiltInSetWhole) {
  for (const char* type : {"tmux-256color", "xterm-256color", "xterm", "tmux", "screen",
                           "screen-256color", "screen.xterm-256color"}) {
    Dialect expected = built_in_dialect();
    expected.back_colour_erase = !std::string_view(type).starts_with("screen");
    EXPECT_EQ(dialect_named(type), expected) << type;
  }
}

// A terminal with the same forms but not of the xterm kind (no SU) keeps what its entry says.
TEST(Dialect, EightColoursAndNoCursorStyleElsewhereAreTakenAtTheirWord) {
  Description d;
  d.strings = {{"cup", "\x1b[%i%p1%d;%p2%dH"},
               {"csr", "\x1b[%i%p1%d;%p2%dr"},
               {"cr", "\r"},
               {"setaf", "\x1b[3%p1%dm"},
               {"setab", "\x1b[4%p1%dm"}};
  d.colours = 8;
  const Dialect without_su = dialect_of(d);
  EXPECT_EQ(without_su.colours, Colours::eight);
  EXPECT_EQ(without_su.shapes, CursorShapes::none);
  d.strings["indn"] = "\x1b[%p1%dS";
  const Dialect with_su = dialect_of(d);
  EXPECT_EQ(with_su.colours, Colours::sixteen);
  EXPECT_EQ(with_su.shapes, CursorShapes::decscusr);
}

TEST(Dialect, TheLinuxConsole) {
  const Dialect d = dialect_named("linux");
  EXPECT_FALSE(d.line_mode());
  for (const Capability* c :
       {&d.cursor_position, &d.cursor_forward, &d.cursor_backward, &d.backspace, &d.carriage_return,
        &d.line_feed, &d.erase_display, &d.erase_line, &d.scroll_region, &d.index, &d.hide_cursor,
        &d.show_cursor, &d.bold, &d.blink, &d.reset, &d.bell}) {
    EXPECT_EQ(c->form, Form::built_in);
  }
  EXPECT_EQ(d.scroll_up.form, Form::missing) << "no SU: scrolling goes by line feeds";
  EXPECT_EQ(d.shapes, CursorShapes::linux_console);
  EXPECT_EQ(d.colours, Colours::eight);
  EXPECT_TRUE(d.pending_wrap);
}

TEST(Dialect, ADumbTerminalHasNoCursorAddressingAndNoColours) {
  const Dialect d = dialect_named("dumb");
  EXPECT_TRUE(d.line_mode());
  EXPECT_EQ(d.colours, Colours::none);
  EXPECT_EQ(d.shapes, CursorShapes::none);
  EXPECT_EQ(d.hide_cursor.form, Form::missing);
  EXPECT_EQ(d.backspace.form, Form::missing);
  EXPECT_EQ(d.carriage_return.form, Form::built_in);
  EXPECT_EQ(d.bell.form, Form::built_in);
  EXPECT_TRUE(d.auto_margins);
  EXPECT_FALSE(d.pending_wrap);
}

TEST(Dialect, AVt100HasNeitherColoursNorAHiddenCursor) {
  const Dialect d = dialect_named("vt100");
  EXPECT_EQ(d.cursor_position.form, Form::built_in) << "with its padding gone it agrees";
  EXPECT_EQ(d.colours, Colours::none);
  EXPECT_EQ(d.hide_cursor.form, Form::missing);
  EXPECT_EQ(d.show_cursor.form, Form::missing);
  EXPECT_EQ(d.scroll_up.form, Form::missing);
  EXPECT_EQ(d.index.form, Form::built_in);
  EXPECT_EQ(d.reset.form, Form::built_in);
}

TEST(Dialect, AVt52AddressesTheCursorInItsOwnWay) {
  const Dialect d = dialect_named("vt52");
  EXPECT_EQ(d.cursor_position.form, Form::described);
  EXPECT_EQ(expand(d.cursor_position.text, 0, 0), "\x1bY  ");
  EXPECT_EQ(d.scroll_region.form, Form::missing);
  EXPECT_EQ(d.colours, Colours::none);
}

// Hand-made descriptions: the forms no installed entry needs.
Description vt_like() {
  Description d;
  d.strings = {{"cup", "\x1b[%i%p1%d;%p2%dH"}, {"cr", "\r"}, {"bel", "\a"}};
  d.auto_margins = true;
  d.pending_wrap = true;
  return d;
}

TEST(Dialect, DescribedFormsWhereTheDescriptionDisagrees) {
  Description d = vt_like();
  d.strings["cuf"] = "\x1b[%p1%da";  // HPR instead of CUF
  d.strings["el"] = "\x1b[0K";
  d.strings["indn"] = "\x1b[%p1%dS\x1b[H";
  d.strings["ind"] =
      "\x1b"
      "D";
  d.strings["civis"] = "\x1b[?1l";
  d.strings["cnorm"] = "\x1b[?1h";
  d.strings["Ss"] = "\x1b]50;%p1%d\a";
  d.strings["Se"] = "\x1b]50;0\a";
  d.strings["bel"] = "\x1b[10;1000]\a";
  const Dialect out = dialect_of(d);
  EXPECT_EQ(out.cursor_position.form, Form::built_in);
  EXPECT_EQ(out.cursor_forward, (Capability{Form::described, "\x1b[%p1%da"}));
  EXPECT_EQ(out.erase_line, (Capability{Form::described, "\x1b[0K"}));
  EXPECT_EQ(out.scroll_up.form, Form::described);
  EXPECT_EQ(out.index, (Capability{Form::described,
                                   "\x1b"
                                   "D"}));
  EXPECT_EQ(out.hide_cursor.form, Form::described);
  EXPECT_EQ(out.show_cursor.form, Form::described);
  EXPECT_EQ(out.shapes, CursorShapes::described);
  EXPECT_EQ(expand(out.shape.text, 3), "\x1b]50;3\a");
  EXPECT_EQ(out.shape_reset.text, "\x1b]50;0\a");
  EXPECT_EQ(out.bell.form, Form::described);
  EXPECT_EQ(out.cursor_backward.form, Form::missing);
}

// The inserted blank: ich1 where the entry has it, ich for one blank otherwise, each built in
// where it is CSI @ with the count; and the erase in the background in force where the entry
// says so, or the terminal is tmux, whose entries do not.
TEST(Dialect, TheInsertedBlankAndTheErasesBackground) {
  struct Case {
    const char* what;
    std::map<std::string, std::string, std::less<>> strings;
    Capability insert;
  };
  const std::vector<Case> cases = {
      {"none", {}, {Form::missing, {}}},
      {"ich1 built in", {{"ich1", "\x1b[@"}}, {Form::built_in, {}}},
      {"ich built in", {{"ich", "\x1b[%p1%d@"}}, {Form::built_in, {}}},
      {"ich1 first",
       {{"ich1", "\x1b[4h \x1b[4l\b"}, {"ich", "\x1b[%p1%d@"}},
       {Form::described, "\x1b[4h \x1b[4l\b"}},
      {"ich of its own", {{"ich", "\x1b[%p1%d@\x1b[0m"}}, {Form::described, "\x1b[%p1%d@\x1b[0m"}},
      {"ich that takes a text", {{"ich", "\x1b[%p1%s@"}}, {Form::missing, {}}},
  };
  for (const Case& c : cases) {
    Description d = vt_like();
    d.strings.insert(c.strings.begin(), c.strings.end());
    EXPECT_EQ(dialect_of(d).insert_blank, c.insert) << c.what;
  }
  struct Erase {
    const char* type;
    bool flag;
    bool erases_in_the_background;
  };
  for (const Erase& e : std::vector<Erase>{{"vt-like", false, false},
                                           {"vt-like", true, true},
                                           {"tmux", false, true},
                                           {"tmux-256color", false, true},
                                           {"tmuxish", false, false},
                                           {"screen", false, false}}) {
    Description d = vt_like();
    d.type = e.type;
    d.back_colour_erase = e.flag;
    EXPECT_EQ(dialect_of(d).back_colour_erase, e.erases_in_the_background) << e.type << e.flag;
  }
  EXPECT_TRUE(read_description("xterm")->back_colour_erase);
  EXPECT_FALSE(read_description("tmux-256color")->back_colour_erase);
  EXPECT_EQ(read_description("tmux-256color")->type, "tmux-256color");
}

TEST(Dialect, WhatCannotBeUndoneIsNotDone) {
  Description d = vt_like();
  d.strings["civis"] = "\x1b[?25l";     // no cnorm to show it again
  d.strings["Ss"] = "\x1b]50;%p1%d\a";  // no Se to put the shape back
  const Dialect out = dialect_of(d);
  EXPECT_EQ(out.hide_cursor.form, Form::missing);
  EXPECT_EQ(out.show_cursor.form, Form::missing);
  EXPECT_EQ(out.shapes, CursorShapes::none);
}

// A string that fails the check is as good as missing: the built-in form where the dialect takes
// it for a missing one, or the terminal without the capability, in line mode where it is cup.
TEST(Dialect, AStringThatTakesATextIsMissing) {
  Description d = vt_like();
  d.strings["cuf"] = "\x1b[%p1%sC";
  d.strings["setaf"] = "\x1b[3%p1%sm";
  d.strings["civis"] = "\x1b[?25l%s";
  d.strings["bel"] = "%l\a";
  const Dialect out = dialect_of(d);
  EXPECT_EQ(out.cursor_position.form, Form::built_in);
  EXPECT_EQ(out.cursor_forward.form, Form::missing);
  EXPECT_EQ(out.colours, Colours::none);
  EXPECT_EQ(out.hide_cursor.form, Form::missing);
  EXPECT_EQ(out.bell.form, Form::missing);
  d.strings["cup"] = "\x1b[%p1%s;%p2%dH";
  EXPECT_TRUE(dialect_of(d).line_mode());
}

TEST(Dialect, ColoursByTheirCountAndForm) {
  struct Case {
    const char* what;
    int colours;
    std::string setaf, setab;
    Colours expected;
  };
  const std::string ecma_af = "\x1b[3%p1%dm", ecma_ab = "\x1b[4%p1%dm";
  const std::string xterm_af = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  const std::vector<Case> cases = {
      {"none given", -1, "", "", Colours::none},
      {"fewer than eight", 4, ecma_af, ecma_ab, Colours::none},
      {"eight", 8, ecma_af, ecma_ab, Colours::eight},
      {"sixteen by 90-97", 16, xterm_af, ecma_ab, Colours::sixteen},
      {"256 by 90-97", 256, xterm_af, ecma_ab, Colours::sixteen},
      {"many colours, but 3n for 8 to 15 as well", 256, ecma_af, ecma_ab, Colours::eight},
      {"other sequences", 8, "\x1b[=%p1%dF", "\x1b[=%p1%dG", Colours::described_eight},
      {"other sequences, sixteen", 16, "\x1b[=%p1%dF", "\x1b[=%p1%dG", Colours::described_sixteen},
  };
  for (const Case& c : cases) {
    Description d = vt_like();
    d.colours = c.colours;
    if (!c.setaf.empty()) d.strings["setaf"] = c.setaf;
    if (!c.setab.empty()) d.strings["setab"] = c.setab;
    EXPECT_EQ(dialect_of(d).colours, c.expected) << c.what;
  }
  // Described colours go by the PC colour number: blue (1) is the terminal's 4.
  Description d = vt_like();
  d.colours = 8;
  d.strings["setaf"] = "\x1b[=%p1%dF";
  d.strings["setab"] = "\x1b[=%p1%dG";
  const Dialect out = dialect_of(d);
  EXPECT_EQ(out.foregrounds[1], "\x1b[=4F");
  EXPECT_EQ(out.foregrounds[9], "\x1b[=4F") << "bright blue: blue, with bold";
  EXPECT_EQ(out.foregrounds[14], "\x1b[=3F");
  EXPECT_EQ(out.backgrounds[6], "\x1b[=3G");
}

TEST(Dialect, WithoutADescriptionTheBuiltInSet) {
  const Dialect d = built_in_dialect();
  EXPECT_FALSE(d.line_mode());
  EXPECT_EQ(d.colours, Colours::sixteen);
  EXPECT_EQ(d.shapes, CursorShapes::decscusr);
  EXPECT_EQ(d.scroll_up.form, Form::built_in);
  EXPECT_TRUE(d.pending_wrap);
  ASSERT_EQ(::setenv("TERM", "no-such-terminal-for-quarvel", 1), 0);
  EXPECT_EQ(terminal_dialect(), built_in_dialect());
  ASSERT_EQ(::unsetenv("TERM"), 0);
  EXPECT_EQ(terminal_dialect(), built_in_dialect());
  ASSERT_EQ(::setenv("TERM", "linux", 1), 0);
  EXPECT_EQ(terminal_dialect(), dialect_named("linux"));
}

// NO_COLOR: the terminal's own colours, and the emphasis by bold, else by reverse video, where
// the terminal has it and can end it.
TEST(Dialect, WithoutColoursTheEmphasisIsWhatTheTerminalHas) {
  struct Case {
    const char* type;
    Emphasis emphasis;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", Emphasis::bold}, {"tmux-256color", Emphasis::bold},
      {"linux", Emphasis::bold},          {"vt100", Emphasis::bold},
      {"dumb", Emphasis::none},           {"vt52", Emphasis::none},
  };
  for (const Case& c : cases) {
    const Dialect with = dialect_named(c.type);
    const Dialect without = without_colours(with);
    EXPECT_EQ(without.colours, Colours::none) << c.type;
    EXPECT_EQ(without.emphasis, c.emphasis) << c.type;
    // Nothing else changes: the rest of the dialect is the terminal's.
    Dialect rest = without;
    rest.colours = with.colours;
    rest.emphasis = with.emphasis;
    EXPECT_EQ(rest, with) << c.type;
  }
  Description d = vt_like();
  d.strings["sgr0"] = "\x1b[m";
  d.strings["rev"] = "\x1b[7m";
  EXPECT_EQ(without_colours(dialect_of(d)).emphasis, Emphasis::reverse);
  d.strings["bold"] = "\x1b[1m";
  EXPECT_EQ(without_colours(dialect_of(d)).emphasis, Emphasis::bold);
  // An emphasis that could not be ended is better not begun.
  d.strings.erase("sgr0");
  EXPECT_EQ(without_colours(dialect_of(d)).emphasis, Emphasis::none);
}

TEST(Dialect, NoColourWhenNoColorIsSetAndNotEmpty) {
  ASSERT_EQ(::setenv("TERM", "xterm-256color", 1), 0);
  const Dialect coloured = dialect_named("xterm-256color");
  const std::vector<std::pair<const char*, bool>> cases = {
      {nullptr, true}, {"", true}, {"1", false}, {"0", false}, {"no", false}};
  for (const auto& [value, colours] : cases) {
    if (value == nullptr) {
      ASSERT_EQ(::unsetenv("NO_COLOR"), 0);
    } else {
      ASSERT_EQ(::setenv("NO_COLOR", value, 1), 0);
    }
    EXPECT_EQ(terminal_dialect(), colours ? coloured : without_colours(coloured))
        << (value != nullptr ? value : "unset");
  }
  ASSERT_EQ(::unsetenv("NO_COLOR"), 0);
}

}  // namespace
}  // namespace quarvel::console::detail
