/*
 * Out-of-line entry to the inline power-of-ten scaling, forwarding its arguments unchanged.
 */
#include "numtext/extended.hpp"

#include "numtext/detail/scaling.hpp"

namespace quarvel::numtext {

Extended scale_by_power_of_ten(const Extended& a, int j) { return detail::scale_inline(a, j); }

}  // namespace quarvel::numtext
