// The line editor as a state machine: key transcripts against a screen that keeps the line's
// cells in a row of its own, so every redraw can be checked against the line it should show.
#include "dialogue/detail/line_editor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "transcript.hpp"

namespace quarvel::dialogue::detail {
namespace {

using testing::parse_keys;

// The cells from the place where the entry starts, in reading order: on the real screen they wrap
// over rows, which changes nothing for the editor.
class CellScreen {
 public:
  void write_character(std::uint8_t c) {
    if (position >= cells.size()) cells.resize(position + 1, '.');
    cells[position++] = static_cast<char>(c);
    ++writes;
  }
  void cursor_left() {
    ASSERT_GT(position, 0u) << "cursor moved before the start of the entry";
    --position;
    ++lefts;
  }
  void bell() { ++bells; }
  void toggle_function_key_line() { ++toggles; }
  void show_entry_cursor(bool insert_mode) {
    EXPECT_FALSE(cursor_shown);
    cursor_shown = true;
    shapes.push_back(insert_mode ? 'I' : 'O');
  }
  void hide_cursor() {
    EXPECT_TRUE(cursor_shown);
    cursor_shown = false;
  }

  std::string cells;
  std::size_t position = 0;
  int writes = 0, lefts = 0, bells = 0, toggles = 0;
  bool cursor_shown = false;
  std::string shapes;
};

struct Outcome {
  std::string line;
  std::size_t cursor;
  bool insert;
  int bells;
  EditResult result;
};

// Presses the keys one by one (none waiting), checking after each that the screen shows the line
// followed only by blanks and that the screen cursor stands at the cursor.
Outcome type(std::string_view transcript, CellScreen& screen, bool typed_ahead = true) {
  LineEditor<CellScreen> editor(screen, typed_ahead);
  EditResult result = EditResult::editing;
  for (const Key key : parse_keys(transcript)) {
    result = editor.press(key, false);
    const std::string& line = editor.line();
    EXPECT_EQ(screen.cells.substr(0, line.size()), line) << transcript;
    for (std::size_t i = line.size(); i < screen.cells.size(); ++i) {
      EXPECT_EQ(screen.cells[i], ' ') << transcript << ": stale cell " << i;
    }
    const std::size_t expected_place =
        result == EditResult::finished ? line.size() : editor.cursor();
    EXPECT_EQ(screen.position, expected_place) << transcript;
    if (result != EditResult::editing) break;
  }
  return {editor.line(), editor.cursor(), editor.insert_mode(), screen.bells, result};
}

Outcome type(std::string_view transcript, bool typed_ahead = true) {
  CellScreen screen;
  return type(transcript, screen, typed_ahead);
}

struct Case {
  const char* keys;
  const char* line;
  std::size_t cursor;
  bool insert;
  int bells;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome got = type(c.keys);
    EXPECT_EQ(got.line, c.line) << c.keys;
    EXPECT_EQ(got.cursor, c.cursor) << c.keys;
    EXPECT_EQ(got.insert, c.insert) << c.keys;
    EXPECT_EQ(got.bells, c.bells) << c.keys;
  }
}

TEST(LineEditor, TypingAndErasing) {
  check_cases({
      {"12<home><del>", "2", 0, false, 0},
      {"abc<bs>", "ab", 2, false, 0},
      {"abc<home><bs>", "bc", 0, false, 0},  // at position 0 it deletes the character under it
      {"<bs><bs>", "", 0, false, 0},
      {"abc<del>", "abc", 3, false, 0},
      {"abc<left><del>", "ab", 2, false, 0},
      {"abcd<left><left><bs>", "acd", 1, false, 0},
      {"abcdef<left><left><left><ctrl-end>", "abc", 3, false, 0},
      {"abcdef<left><left><left><0x05>", "abc", 3, false, 0},
      {"abc<esc>", "", 0, false, 0},
      {"abc<left><0x15>x", "x", 1, false, 0},
      {"<0x01><0x04><0x0f><0x10><0x11><0x13><0x16><0x1a>", "\x01\x04\x0f\x10\x11\x13\x16\x1a", 8,
       false, 0},
      {"a<0x7f><0xe9><0xff>", "a\x7f\xe9\xff", 4, false, 0},
  });
}

TEST(LineEditor, OverwriteInsertAndTheKeysThatEndInsertMode) {
  check_cases({
      {"abc<left><left>X", "aXc", 2, false, 0},
      {"abc<left><left><ins>X", "aXbc", 2, true, 0},
      {"abc<left><left><0x12>XY", "aXYbc", 3, true, 0},
      {"abc<ins><ins><home>X", "Xbc", 1, false, 0},
      {"abc<left><ins><left>X", "aXc", 2, false, 0},
      {"abc<ins><right>", "abc ", 4, false, 0},
      {"abc<ins><home>", "abc", 0, false, 0},
      {"abc<ins><end>", "abc", 3, false, 0},
      {"abc<ins><0x1d>", "abc", 2, false, 0},
      {"abc<left><ins><0x1c>", "abc", 3, false, 0},
      {"abc<ins><0x0a>", "abc", 3, false, 0},
      {"abc<ins><ctrl-left>", "abc", 0, false, 0},
      {"abc<ins><esc>", "", 0, false, 0},
      {"abc<ins><bs>", "ab", 2, true, 0},
      {"abc<ins><del><tab>", "abc     ", 8, true, 0},
      {"abc<ins><0x14>", "abc", 3, true, 0},
      {"abc<ins><f5><up>", "abc", 3, true, 1},
  });
}

TEST(LineEditor, CursorMoves) {
  check_cases({
      {"ab<right>", "ab ", 3, false, 0},  // Right at the end appends a blank
      {"ab<left><right>", "ab", 2, false, 0},
      {"<left>", "", 0, false, 0},
      {"abc<home><left>", "abc", 0, false, 0},
      {"abc<0x0b>", "abc", 0, false, 0},
      {"abc<home><0x0e>", "abc", 3, false, 0},
      {"abc<0x1d><0x1d>", "abc", 1, false, 0},
  });
}

TEST(LineEditor, Tab) {
  check_cases({
      {"<tab>", "        ", 8, false, 0},
      {"12345<tab>", "12345   ", 8, false, 0},
      {"12345678<tab>", "12345678        ", 16, false, 0},
      {"<tab>x", "        x", 9, false, 0},
      {"abcdefghij<home><tab>", "        ij", 8, false, 0},
      {"abcdefghij<home><ins><tab>", "        abcdefghij", 8, true, 0},
      {"abcdefghij<home><right><right><tab>", "ab      ij", 8, false, 0},
  });
}

TEST(LineEditor, WordMoves) {
  // "one two  three" has its words at 0, 4 and 9.
  check_cases({
      {"one two  three<ctrl-left>", "one two  three", 9, false, 0},
      {"one two  three<ctrl-left><ctrl-left>", "one two  three", 4, false, 0},
      {"one two  three<ctrl-left><ctrl-left><0x02>", "one two  three", 0, false, 0},
      {"one two  three<0x02><0x02><0x02><0x02>", "one two  three", 0, false, 0},
      {"one two  three<left><left><ctrl-left>", "one two  three", 9, false, 0},
      {"one two  three<home><ctrl-right>", "one two  three", 4, false, 0},
      {"one two  three<home><ctrl-right><0x06>", "one two  three", 9, false, 0},
      {"one two  three<home><0x06><0x06><0x06><0x06>", "one two  three", 14, false, 0},
      {"one two  three<home><right><ctrl-right>", "one two  three", 4, false, 0},
      // Only ASCII letters and digits make words.
      {"ab,.cd<ctrl-left>", "ab,.cd", 4, false, 0},
      {"ab,.cd<home><ctrl-right>", "ab,.cd", 4, false, 0},
      {"a\xe9z<ctrl-left>", "a\xe9z", 2, false, 0},
      {"x1_y2<home><ctrl-right>", "x1_y2", 3, false, 0},
      {"...<ctrl-left>", "...", 0, false, 0},
      {"...<home><ctrl-right>", "...", 3, false, 0},
  });
}

TEST(LineEditor, BellsAndIgnoredKeys) {
  check_cases({
      {"1<up><down><pgup><pgdn>", "1", 1, false, 4},
      {"1<ctrl-home><ctrl-pgup><ctrl-pgdn><shift-tab><ctrl-2>", "1", 1, false, 5},
      {"1<0x07><0x0c><0x1e><0x1f>", "1", 1, false, 4},
      {"1<alt-x><alt-Q><alt-7><alt-->", "1", 1, false, 4},
      {"1<alt-=><shift-f1><ctrl-f12><alt-f6><refused>", "1", 1, false, 5},
      {"1<f1><f2><f10><f12>", "1", 1, false, 0},
      {"1<ctrl-up><ctrl-down><ctrl-ins><ctrl-del><alt-other>", "1", 1, false, 0},
      {"1<alt-0x7f><alt-enter><alt-,><alt-lt>", "1", 1, false, 0},
  });
}

TEST(LineEditor, EnterAndBreak) {
  struct EndCase {
    const char* keys;
    EditResult result;
    const char* line;
    std::size_t screen_place;
  };
  const std::vector<EndCase> cases = {
      {"12<home><del><enter>", EditResult::finished, "2", 1},
      {"1234<home><enter>", EditResult::finished, "1234", 4},
      {"<enter>", EditResult::finished, "", 0},
      {"12<ctrl-c>", EditResult::break_requested, "12", 2},
      {"1234<home><ctrl-c>", EditResult::break_requested, "1234", 0},
      {"1234<left><break>", EditResult::break_requested, "1234", 3},
  };
  for (const EndCase& c : cases) {
    CellScreen screen;
    const Outcome got = type(c.keys, screen);
    EXPECT_EQ(got.result, c.result) << c.keys;
    EXPECT_EQ(got.line, c.line) << c.keys;
    EXPECT_EQ(screen.position, c.screen_place) << c.keys;
  }
}

TEST(LineEditor, ToggleFunctionKeyLineLeavesTheLine) {
  CellScreen screen;
  const Outcome got = type("ab<left><0x14><0x14><0x14>", screen);
  EXPECT_EQ(screen.toggles, 3);
  EXPECT_EQ(got.line, "ab");
  EXPECT_EQ(got.cursor, 1u);
}

TEST(LineEditor, TheLimitOf255Characters) {
  const std::string full(255, 'x');
  const std::string almost(254, 'x');
  struct LimitCase {
    std::string keys;
    std::string line;
    std::size_t cursor;
    int bells;
  };
  const std::vector<LimitCase> cases = {
      {full + "y", full, 255, 1},
      {full + "<home>y", "y" + std::string(254, 'x'), 1, 0},  // overwrite still takes it
      {full + "<home><ins>y", full, 0, 1},
      {full + "<left><ins>y", full, 254, 1},
      {full + "<bs>", almost, 254, 0},
      {full + "<home><del>", almost, 0, 0},
      {almost + "<right>", almost + " ", 255, 0},  // the appended blank counts
      {almost + "<right><right>", almost + " ", 255, 1},
      {full + "<tab>", full, 255, 1},
      {std::string(250, 'x') + "<tab>", std::string(250, 'x'), 250, 1},  // 6 blanks: none fit
      {std::string(248, 'x') + "<tab>", std::string(248, 'x'), 248, 1},  // 8 blanks from 248
      {std::string(245, 'x') + "<tab>", std::string(248, 'x').replace(245, 3, "   "), 248, 0},
      {full + "<home><right><right><tab>", "xx" + std::string(6, ' ') + std::string(247, 'x'), 8,
       0},
  };
  for (const LimitCase& c : cases) {
    const Outcome got = type(c.keys);
    EXPECT_EQ(got.line, c.line) << c.keys.substr(250);
    EXPECT_EQ(got.cursor, c.cursor) << c.keys.substr(250);
    EXPECT_EQ(got.bells, c.bells) << c.keys.substr(250);
  }
}

TEST(LineEditor, RedirectedInputTakesTabBlanksOneByOne) {
  // Each blank is refused on its own: the five that fit are taken, the sixth rings.
  const Outcome got = type(std::string(250, 'x') + "<tab>", /*typed_ahead=*/false);
  EXPECT_EQ(got.line, std::string(250, 'x') + std::string(5, ' '));
  EXPECT_EQ(got.bells, 1);
  const Outcome from_248 = type(std::string(248, 'x') + "<tab>", false);
  EXPECT_EQ(from_248.line, std::string(248, 'x') + std::string(7, ' '));
  EXPECT_EQ(from_248.bells, 1);
  // In insert mode on a full line every blank is refused; from the keyboard the Tab's blanks are
  // one batch and ring once, and a redirected line rings once however many bytes it refuses.
  EXPECT_EQ(type(std::string(255, 'x') + "<home><ins><tab>", false).bells, 1);
  EXPECT_EQ(type(std::string(255, 'x') + "<home><ins><tab>", true).bells, 1);
}

// Keys of one burst (a paste), pressed one after another: refused keys one after another ring
// once; a key that is not refused, or one of a new burst, lets the next refused one ring again.
TEST(LineEditor, RefusedKeysOfOneBurstRingOnce) {
  struct BurstCase {
    std::vector<std::string> bursts;
    int bells;
  };
  std::string tabs;
  for (int i = 0; i < 5'000; ++i) tabs += "<tab>";
  const std::string full(255, 'x');
  // The first burst of each but the first two fills the line, ringing nothing.
  const std::vector<BurstCase> cases = {
      {{std::string(100'000, 'x')}, 1},
      {{full + tabs}, 1},
      {{full, "<0x07><0x07>yy<up><pgup>"}, 1},
      {{full, "y<f1>y"}, 2},    // F1 does nothing, and is not refused
      {{full, "y<bs>yyy"}, 2},  // the Backspace is taken in, and makes room for one y
      {{full, "y", "y", "y"}, 3},
      {{"<0x07>12<0x0c><shift-f1>"}, 2},
  };
  for (const BurstCase& c : cases) {
    CellScreen screen;
    LineEditor<CellScreen> editor(screen, /*typed_ahead=*/true);
    // Within a burst every key but the last has another waiting.
    for (const std::string& burst : c.bursts) {
      const std::vector<Key> keys = parse_keys(burst);
      for (std::size_t i = 0; i < keys.size(); ++i)
        editor.press(keys[i], i + 1 < keys.size(), i > 0);
    }
    EXPECT_EQ(screen.bells, c.bells) << c.bursts.front().substr(0, 300);
  }
}

// Bytes from a file are refused without a bell each: one bell for the line, whatever was
// refused and why; keys typed one at a time at the keyboard keep a bell each.
TEST(LineEditor, ARedirectedLineRingsOnceKeysAtTheKeyboardEachTime) {
  struct BellCase {
    std::string keys;
    int from_the_keyboard;
    int redirected;
  };
  const std::vector<BellCase> cases = {
      {std::string(300, 'x'), 45, 1},
      {std::string(255, 'x') + "<0x07><0x07>yy<up>", 5, 1},
      {"<0x07>12<0x0c><shift-f1>", 3, 1},
      {"12", 0, 0},
  };
  for (const BellCase& c : cases) {
    EXPECT_EQ(type(c.keys, true).bells, c.from_the_keyboard) << c.keys.substr(250);
    EXPECT_EQ(type(c.keys, false).bells, c.redirected) << c.keys.substr(250);
  }
}

TEST(LineEditor, RedrawStartsAtTheFirstChangedPlace) {
  struct RedrawCase {
    const char* setup;
    const char* key;
    int writes;  // characters written by the last key
    int lefts;
  };
  const std::vector<RedrawCase> cases = {
      {"abcdef", "g", 1, 0},        // typed at the end: only the new character
      {"abcdef<home>", "x", 1, 0},  // overwrite: only that character
      {"abcdef<home><right>", "xy", 2, 0},
      {"abcdef<home>", "a", 1, 0},       // same character again: the cursor moves over it
      {"abcdef<home><ins>", "x", 7, 6},  // insert: the whole line again, cursor back
      {"abcdef", "<bs>", 1, 2},          // a blank over the old last place
      {"abcdef<home>", "<del>", 6, 6},   // five moved left, one blank
      {"abcdef<left><left>", "<ctrl-end>", 2, 2},
      {"abcdef", "<esc>", 6, 12},
      {"abcdef", "<home>", 0, 6},
      {"abcdef<home>", "<end>", 6, 0},  // moving right rewrites what is there
      {"abcdef", "<up>", 0, 0},
      {"abcdef<left><left><left>", "<enter>", 3, 0},
  };
  for (const RedrawCase& c : cases) {
    CellScreen screen;
    LineEditor<CellScreen> editor(screen, true);
    for (const Key key : parse_keys(c.setup)) editor.press(key, false);
    screen.writes = screen.lefts = 0;
    for (const Key key : parse_keys(c.key)) editor.press(key, false);
    EXPECT_EQ(screen.writes, c.writes) << c.setup << c.key;
    EXPECT_EQ(screen.lefts, c.lefts) << c.setup << c.key;
  }
}

// Presses keys with more_waiting true for all but the last.
void press_waiting(LineEditor<CellScreen>& editor, std::string_view transcript) {
  const std::vector<Key> keys = parse_keys(transcript);
  for (std::size_t i = 0; i < keys.size(); ++i) editor.press(keys[i], i + 1 < keys.size());
}

TEST(LineEditor, TypedAheadCharactersAreDrawnTogether) {
  // Inserting before "xyz": every take-in redraws the rest of the line and steps back over "xyz",
  // so the count of moves left tells how many take-ins there were.
  CellScreen batched;
  LineEditor<CellScreen> editor(batched, true);
  for (const Key key : parse_keys("xyz<home><ins>")) editor.press(key, false);
  batched.lefts = 0;
  press_waiting(editor, "abcdefghijklmnopqrst");  // 20 characters: a batch of 16, then 4
  EXPECT_EQ(editor.line(), "abcdefghijklmnopqrstxyz");
  EXPECT_EQ(batched.lefts, 2 * 3);
  EXPECT_EQ(batched.cells, "abcdefghijklmnopqrstxyz");

  CellScreen alone;
  LineEditor<CellScreen> redirected(alone, false);
  for (const Key key : parse_keys("xyz<home><ins>")) redirected.press(key, false);
  alone.lefts = 0;
  press_waiting(redirected, "abcdefghijklmnopqrst");
  EXPECT_EQ(redirected.line(), "abcdefghijklmnopqrstxyz");
  EXPECT_EQ(alone.lefts, 20 * 3);
}

TEST(LineEditor, AKeyThatIsNotACharacterTakesTheBatchInFirst) {
  CellScreen screen;
  LineEditor<CellScreen> editor(screen, true);
  press_waiting(editor, "abc<left>d");
  EXPECT_EQ(editor.line(), "abd");
  EXPECT_EQ(editor.cursor(), 3u);
  CellScreen screen2;
  LineEditor<CellScreen> breaking(screen2, true);
  const std::vector<Key> keys = parse_keys("12<ctrl-c>");
  breaking.press(keys[0], true);
  breaking.press(keys[1], true);
  EXPECT_EQ(breaking.press(keys[2], false), EditResult::break_requested);
  EXPECT_EQ(breaking.line(), "12");
  EXPECT_EQ(screen2.position, 2u);
}

TEST(LineEditor, ABatchThatWouldOverflowIsRefusedWhole) {
  CellScreen screen;
  LineEditor<CellScreen> editor(screen, true);
  for (const Key key : parse_keys(std::string(250, 'x'))) editor.press(key, false);
  press_waiting(editor, "abcdef");
  EXPECT_EQ(editor.line(), std::string(250, 'x'));
  EXPECT_EQ(screen.bells, 1);

  CellScreen screen2;
  LineEditor<CellScreen> redirected(screen2, false);
  for (const Key key : parse_keys(std::string(250, 'x'))) redirected.press(key, false);
  press_waiting(redirected, "abcdef");
  EXPECT_EQ(redirected.line(), std::string(250, 'x') + "abcde");
  EXPECT_EQ(screen2.bells, 1);
}

// Keys from a list; key_waiting tells whether more are left.
class ListedKeys final : public KeySource {
 public:
  explicit ListedKeys(std::vector<Key> keys) : keys_(std::move(keys)) {}
  Key next_key() override { return keys_.at(next_++); }
  bool key_waiting() override { return next_ < keys_.size() && waiting_; }
  bool in_burst() override { return false; }
  bool waiting_ = false;

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

TEST(LineEditor, TheCursorIsShownOnlyWhileWaiting) {
  CellScreen screen;
  LineEditor<CellScreen> editor(screen, true);
  ListedKeys keys(parse_keys("ab<ins>c<enter>"));
  EXPECT_EQ(run_line_editor(editor, keys, screen), EditResult::finished);
  EXPECT_EQ(editor.line(), "abc");
  EXPECT_EQ(screen.shapes, "OOOII");  // underline in overwrite mode, block after Ins
  EXPECT_FALSE(screen.cursor_shown);

  CellScreen screen2;
  LineEditor<CellScreen> editor2(screen2, true);
  ListedKeys waiting(parse_keys("abc<enter>"));
  waiting.waiting_ = true;
  EXPECT_EQ(run_line_editor(editor2, waiting, screen2), EditResult::finished);
  EXPECT_EQ(screen2.shapes, "") << "keys typed ahead need no cursor";
}

// With no screen shown anywhere the editor keeps the line alone: the same line, cursor and bells
// as with the echo, and nothing written to the screen.
TEST(LineEditor, WithoutEchoTheLineIsTheSameAndTheScreenUntouched) {
  const char* transcripts[] = {"12<home><del><ins>9<enter>", "abc<left><left><bs>x<end>z<enter>",
                               "1 2<ctrl-left><esc>5<tab>6<enter>", "7<ctrl-c>",
                               "1234567890<pgup>"};
  for (const char* transcript : transcripts) {
    CellScreen shown;
    const Outcome with_echo = type(transcript, shown, false);
    CellScreen hidden;
    LineEditor<CellScreen> editor(hidden, false, /*echo=*/false);
    EditResult result = EditResult::editing;
    for (const Key key : parse_keys(transcript)) {
      result = editor.press(key, false);
      if (result != EditResult::editing) break;
    }
    EXPECT_EQ(editor.line(), with_echo.line) << transcript;
    EXPECT_EQ(editor.cursor(), with_echo.cursor) << transcript;
    EXPECT_EQ(result, with_echo.result) << transcript;
    EXPECT_EQ(hidden.bells, with_echo.bells) << transcript;
    EXPECT_EQ(hidden.writes, 0) << transcript;
    EXPECT_EQ(hidden.lefts, 0) << transcript;
  }
}

}  // namespace
}  // namespace quarvel::dialogue::detail
