// A Latin-1 locale for the tests of typing and showing in a codeset other than UTF-8: made with
// localedef into a test's folder, which LOCPATH then names, since a machine seldom has one.
#pragma once

#include <string>

#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::testing {

inline const std::string latin1_locale = "fr_FR.ISO-8859-1";

// Makes latin1_locale in the folder; false where localedef cannot make it here.
inline bool make_latin1_locale(const TemporaryFolder& folder) {
  return run_shell("localedef -i fr_FR -f ISO-8859-1 " + shell_quote(folder / latin1_locale) +
                   " >/dev/null 2>&1 && echo made") == "made\n";
}

}  // namespace quarvel::testing
