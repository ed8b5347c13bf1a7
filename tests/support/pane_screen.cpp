/*
 * Turns captured terminal bytes into a grid of styled cells and looks things up in it.
 * parse_capture has sgr_sequences locate the colour and attribute sequences first, then walks the
 * bytes once: a sequence changes a running pen, and a character becomes a cell that copies the
 * pen. The finished rows go to a PaneScreen, whose lookups count from 1.
 */
#include "support/pane_screen.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quarvel::testing {

namespace {

// An extended colour ("5;n" or "2;r;g;b" after 38 or 48) from parameter k on; moves k past it.
int extended_colour(const std::vector<int>& p, std::size_t& k) {
  // k stops on the colour's last parameter, not after it, since the loop in apply_sgr adds one: in
  // 38;5;11;1 it goes from 0 to 2, 11 is returned, and the 1 is read next as bold.
  if (k + 2 < p.size() && p[k + 1] == 5) {
    k += 2;
    return p[k];
  }
  if (k + 4 < p.size() && p[k + 1] == 2) {
    k += 4;
    // The three components are dropped, so two different RGB colours compare equal.
    return colour::rgb;
  }
  return colour::terminal_default;
}

// The attributes SGR sets and clears, by the codes that do it.
struct Attribute {
  int on;
  int off;
  bool PaneCell::*flag;
};

constexpr Attribute attributes[] = {
    {1, 22, &PaneCell::bold},
    {4, 24, &PaneCell::underline},
    {5, 25, &PaneCell::blink},
    {7, 27, &PaneCell::reverse},
};

void apply_sgr(const std::vector<int>& p, PaneCell& pen) {
  for (std::size_t k = 0; k < p.size(); ++k) {
    const int v = p[k];
    // A sequence without parameters arrives as a single 0 and so resets the pen too.
    if (v == 0) {
      pen = PaneCell{};
      continue;
    }
    for (const Attribute& a : attributes) {
      if (v == a.on) pen.*a.flag = true;
      if (v == a.off) pen.*a.flag = false;
    }
    // A background's code is its foreground's code and ten.
    const bool background = (v >= 40 && v <= 49) || (v >= 100 && v <= 107);
    // A code that is no colour, such as 1, also selects the foreground here, but matches no branch
    // below and changes nothing.
    int& target = background ? pen.background : pen.foreground;
    const int code = background ? v - 10 : v;
    if (code >= 30 && code <= 37) {
      target = code - 30;
    } else if (code >= 90 && code <= 97) {
      // For 103, code is 93 and the background becomes 93 - 90 + 8 = 11.
      target = code - 90 + 8;
    } else if (code == 38) {
      target = extended_colour(p, k);
    } else if (code == 39) {
      target = colour::terminal_default;
    }
  }
}

std::size_t utf8_length(unsigned char lead) noexcept {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

const PaneCell& PaneScreen::cell(int row, int column) const {
  // Static because the result is a reference, which must outlive the call.
  static const PaneCell blank;
  if (row < 1 || row > rows()) throw std::out_of_range("no row " + std::to_string(row));
  const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(cells.size())) return blank;
  return cells[static_cast<std::size_t>(column - 1)];
}

std::string PaneScreen::text(int row) const {
  if (row < 1 || row > rows()) throw std::out_of_range("no row " + std::to_string(row));
  std::string text;
  for (const PaneCell& c : rows_[static_cast<std::size_t>(row - 1)]) text += c.character;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int PaneScreen::find_row(std::string_view text, int from) const {
  // text() trims trailing blanks, so a sought text that ends in a blank is not found, and an empty
  // one finds the first blank row.
  for (int row = from; row <= rows(); ++row) {
    if (this->text(row) == text) return row;
  }
  return 0;
}

std::vector<SgrSequence> sgr_sequences(std::string_view raw) {
  const auto in_parameters = [](char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; };
  std::vector<SgrSequence> sequences;
  for (std::size_t at = raw.find("\x1b["); at != std::string_view::npos;
       at = raw.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < raw.size() && in_parameters(raw[end])) ++end;
    if (end >= raw.size() || raw[end] != 'm') continue;
    // The initial 0 gives the digits a number to build on: "ESC[m" yields {0}, and "ESC[1;m"
    // yields {1, 0}.
    SgrSequence sgr{at, end + 1 - at, {0}};
    for (std::size_t i = at + 2; i < end; ++i) {
      if (raw[i] == ';' || raw[i] == ':') {
        sgr.parameters.push_back(0);
      } else {
        sgr.parameters.back() = sgr.parameters.back() * 10 + (raw[i] - '0');
      }
    }
    sequences.push_back(std::move(sgr));
  }
  return sequences;
}

PaneScreen parse_capture(std::string_view captured) {
  std::vector<std::vector<PaneCell>> rows;
  std::vector<PaneCell> row;
  PaneCell pen;
  // A capture holds no escape sequences but SGR ones; they are set aside first, and the bytes
  // between them are the cells.
  const std::vector<SgrSequence> sgrs = sgr_sequences(captured);
  auto next_sgr = sgrs.begin();
  for (std::size_t i = 0; i < captured.size();) {
    const auto c = static_cast<unsigned char>(captured[i]);
    if (next_sgr != sgrs.end() && next_sgr->at == i) {
      apply_sgr(next_sgr->parameters, pen);
      i += next_sgr->length;
      ++next_sgr;
    } else if (c == '\n') {
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      // A broken character ends where the bytes or the next sequence do.
      const std::size_t until = next_sgr != sgrs.end() ? next_sgr->at : captured.size();
      // Stopping at the next sequence also keeps i from jumping over its start; the equality test
      // above would then never match again.
      const std::size_t length = std::min(utf8_length(c), until - i);
      PaneCell cell = pen;
      cell.character = std::string(captured.substr(i, length));
      row.push_back(std::move(cell));
      i += length;
    }
  }
  // Keeps a last row that has no newline; a final newline adds no extra row.
  if (!row.empty()) rows.push_back(std::move(row));
  return PaneScreen(std::move(rows));
}

}  // namespace quarvel::testing
