// The renderer for the kind of terminal the screen is shown on, decided once: the screen
// renderer where the terminal can address its cursor, the line renderer where it cannot.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "console/detail/line_renderer.hpp"
#include "console/detail/renderer.hpp"

namespace quarvel::console::detail {

class Display {
 public:
  // The built-in set of sequences and UTF-8.
  Display() = default;
  Display(Dialect dialect, Codeset codeset)
      : renderer_(make(std::move(dialect), std::move(codeset))) {}

  bool line_mode() const noexcept { return std::holds_alternative<LineRenderer>(renderer_); }

  void invalidate(TerminalSize size) {
    std::visit([&](auto& r) { r.invalidate(size); }, renderer_);
  }
  void update(const ScreenModel& model, CursorLook look, std::string& out) {
    std::visit([&](auto& r) { r.update(model, look, out); }, renderer_);
  }
  void hand_back(const ScreenModel& model, std::string& out) {
    std::visit([&](auto& r) { r.hand_back(model, out); }, renderer_);
  }
  void hand_back_at_once(std::string& out) const {
    std::visit([&](const auto& r) { r.hand_back_at_once(out); }, renderer_);
  }
  void hide_cursor(std::string& out) const {
    std::visit([&](const auto& r) { r.hide_cursor(out); }, renderer_);
  }
  void bell(std::string& out) const {
    std::visit([&](const auto& r) { r.bell(out); }, renderer_);
  }

 private:
  static std::variant<Renderer, LineRenderer> make(Dialect dialect, Codeset codeset) {
    if (dialect.line_mode()) return LineRenderer(std::move(dialect), std::move(codeset));
    return Renderer(std::move(dialect), std::move(codeset));
  }

  std::variant<Renderer, LineRenderer> renderer_;
};

}  // namespace quarvel::console::detail
