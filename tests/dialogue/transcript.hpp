// Readable key transcripts for the editor's tests: "12<home><del><enter>" is the keys 1, 2, Home,
// Del and Enter. Plain characters stand for themselves; a name in angle brackets is the key whose
// detail::key_name() it is ("<lt>" for "<", "<space>" for a blank, "<0x01>" for Ctrl-A).
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/detail/keys.hpp"

namespace quarvel::dialogue::testing {

inline std::vector<detail::Key> parse_keys(std::string_view transcript) {
  static const std::map<std::string, detail::Key> by_name = [] {
    std::map<std::string, detail::Key> names;
    for (int code = 1; code < 768; ++code) {
      const auto key = static_cast<detail::Key>(code);
      names.emplace(detail::key_name(key), key);
    }
    return names;
  }();
  std::vector<detail::Key> keys;
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    if (transcript[i] != '<') {
      keys.push_back(detail::character(static_cast<std::uint8_t>(transcript[i])));
      continue;
    }
    const std::size_t close = transcript.find('>', i + 2);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed key name");
    const std::string name(transcript.substr(i, close - i + 1));
    const auto found = by_name.find(name);
    if (found == by_name.end()) throw std::invalid_argument("unknown key " + name);
    keys.push_back(found->second);
    i = close;
  }
  return keys;
}

}  // namespace quarvel::dialogue::testing
