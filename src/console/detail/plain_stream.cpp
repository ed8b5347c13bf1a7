#include "console/detail/plain_stream.hpp"

#include <algorithm>
#include <cstddef>

#include "console/screen_model.hpp"

namespace quarvel::console::detail {

bool PlainStream::write_text(std::string_view text) {
  // Both parts are held before either can be written out, so a wake-up in between loses nothing.
  bool done = true;
  if (needs_line_end_before(column_, text.size())) done = line_end();
  return write_plain(text) && done;
}

bool PlainStream::write_plain(std::string_view text) {
  advance(text.size());
  return writer_.put(text);
}

bool PlainStream::line_end() {
  column_ = 1;
  return writer_.put_line_end();
}

// Far beyond the row it no longer matters by how much the column grew.
void PlainStream::advance(std::size_t length) noexcept {
  const auto room = static_cast<std::size_t>(1 << 20);
  column_ = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(column_) + std::min(length, room), room));
}

}  // namespace quarvel::console::detail
