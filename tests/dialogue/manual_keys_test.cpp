// The manual's table of editing keys, as a user reads it (the installed page rendered by man at
// 80 columns), against the keys the line editor acts on: a page that loses a key, invents one or
// pairs two that do different things fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/detail/editor_keys.hpp"
#include "dialogue/detail/keys.hpp"
#include "support/shell.hpp"

namespace quarvel::dialogue::detail {
namespace {

// The key a name of the page stands for: the PC keyboard's names, and Ctrl with a letter or
// with the keys around it as the control code it types.
std::optional<Key> key_named(const std::string& name) {
  static const std::map<std::string, Key> keys = {
      {"Enter", character(control::enter)},
      {"Backspace", character(control::backspace)},
      {"Del", Key::del},
      {"Left", Key::left},
      {"Right", Key::right},
      {"Home", Key::home},
      {"End", Key::end},
      {"Ctrl-Left", Key::ctrl_left},
      {"Ctrl-Right", Key::ctrl_right},
      {"Ctrl-End", Key::ctrl_end},
      {"Esc", character(control::escape)},
      {"Ins", Key::insert},
      {"Tab", character(control::tab)},
      {"Ctrl-Break", Key::break_key},
      {"Ctrl-]", character(control::ctrl_close_bracket)},
      {"Ctrl-\\", character(control::ctrl_backslash)},
  };
  if (const auto found = keys.find(name); found != keys.end()) return found->second;
  if (name.size() == 6 && name.starts_with("Ctrl-") && name[5] >= 'A' && name[5] <= 'Z') {
    return character(static_cast<std::uint8_t>(name[5] - 'A' + 1));
  }
  return std::nullopt;
}

// The rows of the table under "Editing keys": the key and the Ctrl key beside it, if any.
std::vector<std::vector<std::string>> table_rows(const std::string& page) {
  std::istringstream lines(page);
  std::vector<std::vector<std::string>> rows;
  bool in_section = false;
  bool in_table = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Editing keys") != std::string::npos) in_section = true;
    if (!in_section) continue;
    // A row: the indent, then columns apart by two blanks or more.
    static const std::regex row("^ +(\\S+)( {2,}(Ctrl-\\S+))? {2,}\\S.*$");
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      in_table = true;
      std::vector<std::string> keys = {m[1]};
      if (m[3].matched) keys.push_back(m[3]);
      rows.push_back(keys);
    } else if (in_table) {
      break;
    }
  }
  return rows;
}

TEST(Manual, TheKeyTableIsTheEditorsOwn) {
  const std::string page = quarvel::testing::run_shell(
      "MANWIDTH=80 MAN_KEEP_FORMATTING= man -l " +
      quarvel::testing::shell_quote(QUARVEL_MANUAL_PAGE) + " 2>&1 | col -bx");
  ASSERT_NE(page.find("Editing keys"), std::string::npos)
      << "man could not render the page (man-db is in make test's dependencies):\n"
      << page;
  const auto rows = table_rows(page);
  ASSERT_FALSE(rows.empty()) << page;
  std::set<Key> listed;
  for (const auto& row : rows) {
    std::optional<EditAction> action_of_row;
    for (const std::string& name : row) {
      const std::optional<Key> key = key_named(name);
      ASSERT_TRUE(key) << "the page lists a key the editor does not know: " << name;
      const std::optional<EditAction> action = action_of(*key);
      ASSERT_TRUE(action) << "the page lists " << name << ", which does nothing in the editor";
      if (action_of_row) {
        EXPECT_EQ(*action, *action_of_row) << name << " does not do what " << row[0] << " does";
      }
      action_of_row = action;
      listed.insert(*key);
    }
  }
  for (const EditorKey& k : editor_keys) {
    EXPECT_TRUE(listed.count(k.key)) << "the page lost the key " << key_name(k.key);
  }
  // The rendered page fits in 80 columns (characters, not the bytes of their UTF-8).
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_LE(columns, 80) << line;
  }
}

}  // namespace
}  // namespace quarvel::dialogue::detail
