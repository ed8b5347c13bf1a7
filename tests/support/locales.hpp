// A Latin-1 locale for the tests of typing and showing in a codeset other than UTF-8: made with
// localedef into a test's folder, which LOCPATH then names, since a machine seldom has one.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <string>

#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::testing {

// The C library can convert into the codeset (a cross build's C library under an emulator may
// come without its converters).
inline bool converts_into(const char* codeset) {
  const iconv_t cd = ::iconv_open(codeset, "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv_close(cd);
  return true;
}

// The C library can load the locale (one compiled for another byte order cannot be).
inline bool loads_locale(const char* name) {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  ::freelocale(locale);
  return true;
}

inline const std::string latin1_locale = "fr_FR.ISO-8859-1";

// Makes latin1_locale in the folder; false where localedef cannot make it here.
inline bool make_latin1_locale(const TemporaryFolder& folder) {
  return run_shell("localedef -i fr_FR -f ISO-8859-1 " + shell_quote(folder / latin1_locale) +
                   " >/dev/null 2>&1 && echo made") == "made\n";
}

}  // namespace quarvel::testing
