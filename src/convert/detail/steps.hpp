// Which way the stages of the conversion take their steps.
#pragma once

namespace quarvel::convert::detail {

// short_ways is the program's: fraction passes that carry their remainder as the value its text
// would read back as, without writing the text; passes that end at a zero remainder; the binary
// text by table. by_texts takes every step through its texts, as the steps are defined: it is the
// reference the tests hold the short ways to, and the way a pass takes whenever its product or
// character is not one a short way knows.
enum class Steps { short_ways, by_texts };

}  // namespace quarvel::convert::detail
