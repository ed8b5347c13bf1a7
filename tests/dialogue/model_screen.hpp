// The line editor's screen on a screen model of the test's own: the characters and the cursor's
// moves go to the model as the console's would, the bell and the cursor's look nowhere. The
// in-process console and the fuzz target show the editor's work on it.
#pragma once

#include <cstdint>

#include "console/screen_model.hpp"
#include "dialogue/detail/dialogue_console.hpp"

namespace quarvel::dialogue::testing {

class ModelScreen {
 public:
  void write_character(std::uint8_t c) { model_.write_character(c); }
  void cursor_left() { model_.cursor_left(); }
  void bell() {}
  void toggle_function_key_line() { model_.toggle_function_key_line(); }
  void show_entry_cursor(bool) {}
  void hide_cursor() {}

  console::ScreenModel& model() noexcept { return model_; }
  const console::ScreenModel& model() const noexcept { return model_; }

 private:
  console::ScreenModel model_;
};

static_assert(detail::EditorScreen<ModelScreen>);

}  // namespace quarvel::dialogue::testing
