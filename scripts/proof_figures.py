#!/usr/bin/env python3
"""Recomputes in exact rational arithmetic every figure the proofs of the conversion's short ways
rely on (src/convert/detail/constants.hpp and fraction_digits.hpp), and those of the short ways
of the number-text layer's two digit steps (src/numtext/detail/digit_steps.hpp), checks that
each figure the code holds is the bound its claim needs, and checks the claims the proofs take
from the number-text layer: that from 0.107 up the decimal exponent estimate gives 0, and that
the 16-digit step scales every Double below 10 to below 1 - 922 x 2^-64 with one factor 10^-1.

Usage: scripts/proof_figures.py                the exact figures and the claims, checked alone
       scripts/proof_figures.py --check FILE   also against the figures the code prints
                                               (the test program convert_proof_figures; - reads
                                               standard input)
Exits 1, saying which, when a figure is not its bound or a claim does not hold.
"""
import sys
from fractions import Fraction as F
from math import ceil, floor

failures = []


def check(holds, what):
    print(("ok      " if holds else "FAILED  ") + what)
    if not holds:
        failures.append(what)


ONE_ROUNDING = F(1, 2**64)  # a rounding to 64 bits, relatively
TWO = (1 + ONE_ROUNDING) ** 2 - 1  # two roundings in a chain
FOUR = (1 + ONE_ROUNDING) ** 4 - 1  # four roundings
SIX = (1 + ONE_ROUNDING) ** 6 - 1  # six roundings
BIAS = F(922, 2**64)  # the 16-digit step's bias, in units of the value scaled into [0.1, 1)


def in_units(x, shift):
    """x in units of 2^-shift, rounded up: an upper bound."""
    return ceil(x * 2**shift)


# ---- The figures as the code derives them ----------------------------------------------------

def code_style_figures():
    """The figures derived from their terms as the code derives them: each term an upper bound
    in integer units, rounded up."""
    two = in_units(TWO, 128)
    four = 4 * 2**64 + 7  # (1 + 2^-64)^4 - 1 with its second term rounded up to 7 x 2^-128

    def times(a, error):  # a figure a times a relative error, units of 2^-64, rounded up
        return ceil(F(a * error, 2**64))

    f = {
        "rounding_bias": 922,
        "rounding_bias_of_digits": 922 * 10**16,
        "two_roundings": two,
        "four_roundings": four,
        # numtext's own: (1 + 2^-64)^k - 1 in units of 2^-128, rounded up in the second term
        "numtext.four_roundings": 4 * 2**64 + 7,
        "numtext.six_roundings": 6 * 2**64 + 16,
        "digit_pass.below_one": 10**16 * 2**9 + times(5 * 10**15, four) + times(5 * 10**15, two),
        "digit_pass.from_one": 10**15 * 2**13 + times(8 * 10**15, four) + times(8 * 10**15, two),
        "digit_pass.from_ten": 10**14 * 2**14 + 2 * times(16 * 10**14, four),
        "division.five_to_15": 5**15,
        "division.five_to_16": 5**16,
        "division.midpoint_margin_15": ceil(F(5**15 * four, 2**74)),
        "division.midpoint_margin_16": ceil(F(5**16 * four, 2**74)),
        "division.whole_margin": ceil(F(10**16 * four, 2**64)),
        "octal_at_once.shift": 3 * 11 - 15,
        "octal_at_once.field_lows": sum(8**field for field in range(12)),
        "octal_at_once.digit_one_from": F(10**15, 8),
        "octal_at_once.digit_four_from": F(10**15, 2),
    }
    return f


# ---- The exact quantities each figure bounds ---------------------------------------------------

def exact_figures():
    """What each figure stands for, exactly, in the same units (2^-64 of the last digit for the
    digit passes and the whole margin, 2^-128 for the relative errors)."""
    u = 2**64
    return {
        "two_roundings": TWO * 2**128,
        "four_roundings": FOUR * 2**128,
        "numtext.four_roundings": FOUR * 2**128,
        "numtext.six_roundings": SIX * 2**128,
        # products in (0.1, 0.5), units of 10^-16: half a unit of [1/4, 1/2), the reader's chain
        # on a value below 0.5, the step's factor 10^-1
        "digit_pass.below_one": (F(1, 2**55) + F(1, 2) * FOUR + F(1, 2) * TWO) * 10**16 * u,
        # products in [1, 8), units of 10^-15: half a unit of r's binade times the base, the chain
        # on 8, one factor of the step
        "digit_pass.from_one": (F(1, 2**51) + 8 * FOUR + 8 * TWO) * 10**15 * u,
        # products in [10, 16), units of 10^-14: half a unit of [5/8, 1) times 16, the chain on
        # 16, two factors of the step
        "digit_pass.from_ten": (F(1, 2**50) + 16 * FOUR + 16 * FOUR) * 10**14 * u,
        # 2 x 5^n x 2^53 x four roundings, in units of 1 / (2 x 5^n)
        "division.midpoint_margin_15": 2 * 5**15 * 2**53 * FOUR,
        "division.midpoint_margin_16": 2 * 5**16 * 2**53 * FOUR,
        "division.whole_margin": 10**16 * FOUR * u,
    }


def check_figures(figures, source):
    exact = exact_figures()
    print(f"-- the figures {source}")
    check(figures["rounding_bias"] == 922, "the rounding bias is 922 x 2^-64")
    check(figures["rounding_bias_of_digits"] == 922 * 10**16,
          "the bias in units of 2^-64 of the 16th digit is 922 x 10^16")
    check(figures["division.five_to_15"] == 5**15 and figures["division.five_to_16"] == 5**16,
          "5^15 and 5^16")
    for name, value in exact.items():
        fig = F(figures[name])
        slack = float((fig - value) / value) if value else 0.0
        check(fig >= value, f"{name} = {figures[name]} is an upper bound of {float(value):.6g}"
                            f" (above it by {slack:.2e} of it)")
    unit = F(2**64)
    bias = F(figures["rounding_bias_of_digits"])
    for name in ("below_one", "from_one"):
        d = F(figures["digit_pass." + name])
        check(bias + d < unit and bias - d > 0,
              f"digit passes, {name}: the bias {float(bias / unit):.5f} plus or less "
              f"{float(d / unit):.5f} stays inside one unit: D is the digits of B")
    d = F(figures["digit_pass.from_ten"])
    check(F(4, 10) * unit + bias + d < unit and F(6, 10) * unit + bias - d > unit,
          f"digit passes from ten: tenths up to 4 round down, from 6 up (deviation "
          f"{float(d / unit):.5f})")
    for n in (15, 16):
        m = figures[f"division.midpoint_margin_{n}"]
        check(m < 5**n // 100, f"the midpoint margin of {n} places, {m}, is below 5^{n} / 100")
    check(figures["division.whole_margin"] < 2**56, "the whole margin is below 2^56")
    check(F(figures["four_roundings"], 2**128) < F(1, 2**54),
          "four roundings stay below 2^-54: the reader keeps a whole value below 2^53")
    check_octal_at_once(figures)
    check_digit_step_figures(figures)


def check_octal_at_once(figures):
    """The octal passes at once: 8^11 A split as a1 x 5^15 + a0 into Q and A_11, and the products
    from which the next digit is 1 to 3 inside those the pass on the digits takes."""
    shift = figures["octal_at_once.shift"]
    check(8**11 * 5**15 == 10**15 * 2**shift and 8**11 == 2**15 * 2**shift,
          f"8^11 x 5^15 = 10^15 x 2^{shift} and 8^11 = 2^15 x 2^{shift}: Q and A_11 from a1, a0")
    check((5**15 - 1) * 2**shift < 2**53, "u = a0 x 2^shift stays below 2^53")
    check(figures["octal_at_once.field_lows"] == sum(1 << (3 * f) for f in range(12)),
          "the lowest bit of each of the twelve three-bit fields")
    one, four = (F(figures["octal_at_once." + n]) for n in ("digit_one_from", "digit_four_from"))
    check(one.denominator == 1 and four.denominator == 1 and 8 * one == 10**15
          and 8 * four == 4 * 10**15,
          "the next digit is 1 from 8A = 10^15 / 8 on and 4 from 10^15 / 2, both whole")
    check(F(10**15, 10) < one and four == F(10**15, 2),
          "where the next digit is 1 to 3 the pass on the digits takes its digit 0")


def check_digit_step_figures(figures):
    """The claims of the short ways of numtext's two digit steps for whole numbers."""
    four = F(figures["numtext.four_roundings"], 2**128)
    six = F(figures["numtext.six_roundings"], 2**128)
    check(four < F(1, 2**61),
          "numtext's four roundings stay below 2^-61 (the reader's core on a whole number W < 2^53"
          " stays within half a unit of W's binade, 2^-54 of W)")
    # The 16-digit step of a whole number W of n digits: W x 10^-n is at most 1 - 10^-16.
    check((1 - F(1, 10**16)) * (1 + six) < 1 - BIAS,
          "a whole number's value scaled into [0.1, 1), at most 1 - 10^-16, stays below"
          " 1 - 922 x 2^-64 within six roundings: no further factor 10^-1")
    deviation = 10**16 * six  # in units of the 16th digit
    bias = BIAS * 10**16
    check(deviation < bias and deviation < 1 - bias and deviation < F(5, 1000),
          f"the 16 digits of a whole number: six roundings move them by at most "
          f"{float(deviation):.5f} (below 0.005) of the last digit, less than the bias "
          f"{float(bias):.5f} leaves on either side")


# ---- The claims taken from the number-text layer ----------------------------------------------

def estimate(biased, top):
    """The decimal exponent estimate of number to text, in exact integers."""
    return (19728 * biased + 77 * (biased // 256) + 154 * top - 323162868) // 65536


def check_estimate(printed):
    """From 0.107 up to 1 the estimate is 0: every (biased exponent, top bits) pair whose values
    reach into [0.107, 1), from the binades [1/16, 1)."""
    print("-- the decimal exponent estimate from 0.107 up")
    low = F(107, 1000)
    pairs = [(b, t) for b in range(16383 - 4, 16383) for t in range(128, 256)]

    def values(b, t):  # the values with this exponent and these top bits
        return F(t, 128) * F(2) ** (b - 16383), F(t + 1, 128) * F(2) ** (b - 16383)

    above = [(b, t) for b, t in pairs if values(b, t)[1] > low]
    wrong = [(b, t, estimate(b, t)) for b, t in above if estimate(b, t) != 0]
    # Where the estimate is 0 all the way up to 1: above the last pair that gives anything else.
    from_here = max(values(b, t)[1] for b, t in pairs if estimate(b, t) != 0)
    check(not wrong, f"the estimate is 0 for the {len(above)} pairs from 0.107 up to 1 (it is 0"
                     f" from {float(from_here):.6f} up){'; not for ' + str(wrong) if wrong else ''}")
    if printed is not None:
        differ = [(b, t) for b, t in pairs if printed.get((b, t)) != estimate(b, t)]
        check(not differ and len(printed) == len(pairs),
              f"the code's estimate gives these values for all {len(pairs)} pairs of [1/16, 1)")


def round_to_64_bits(x):
    """x > 0 rounded to the nearest value of a 64-bit significand, ties to even: (s, e) with the
    value s x 2^(e - 63)."""
    e = floor_log2(x)
    scaled = x * F(2) ** (63 - e)
    s = floor(scaled)
    rest = scaled - s
    if rest > F(1, 2) or (rest == F(1, 2) and s % 2 == 1):
        s += 1
    if s == 2**64:
        s, e = 2**63, e + 1
    return s, e


def floor_log2(x):
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while F(2) ** e > x:
        e -= 1
    while F(2) ** (e + 1) <= x:
        e += 1
    return e


def check_below_ten(factor, scaled):
    """p < 10 is a Double at most 10 - 2^-49; times the factor 10^-1, rounded, it stays below
    1 - 922 x 2^-64, and so does every smaller p (the rounding keeps the order)."""
    print("-- the 16-digit step below 10")
    s, e = round_to_64_bits(F(1, 10))
    check(s == 0xCCCCCCCCCCCCCCCD and e == -4, "10^-1 rounded to 64 bits is 0xCCCCCCCCCCCCCCCD x 2^-67")
    if factor is not None:
        check(factor == (s, e), "the code's factor 10^-1 is that")
    p = 10 - F(1, 2**49)
    vs, ve = round_to_64_bits(p * F(s) * F(2) ** (e - 63))
    v = F(vs) * F(2) ** (ve - 63)
    check(v < 1 - BIAS, f"(10 - 2^-49) x 10^-1 rounds to 1 - {float((1 - v) * 2**64):.1f} x 2^-64,"
                        f" below 1 - 922 x 2^-64: the step takes no further power of ten")
    if scaled is not None:
        check(scaled == (vs, ve), "the code's scaling of 10 - 2^-49 gives that value")


def read_printed(path):
    lines = sys.stdin.read().splitlines() if path == "-" else open(path).read().splitlines()
    figures, estimates, factor, scaled = {}, {}, None, None
    for line in lines:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "estimate":
            estimates[(int(parts[1]), int(parts[2]))] = int(parts[3])
        elif parts[0] == "factor_tenth":
            factor = (int(parts[1]), int(parts[2]))
        elif parts[0] == "scaled_below_ten":
            scaled = (int(parts[1]), int(parts[2]))
        else:
            figures[parts[0]] = int(parts[1])
    return figures, estimates, factor, scaled


def main():
    derived = code_style_figures()
    check_figures(derived, "derived here from their terms")
    printed_estimates = factor = scaled = None
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        figures, printed_estimates, factor, scaled = read_printed(sys.argv[2])
        check(set(figures) == set(derived), "the code prints every figure, and no other")
        for name in sorted(derived):
            check(figures.get(name) == derived[name],
                  f"the code's {name} is the one derived here ({figures.get(name)})")
        check_figures(figures, "the code holds")
    elif len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    check_estimate(printed_estimates)
    check_below_ten(factor, scaled)
    if failures:
        print(f"{len(failures)} failed", file=sys.stderr)
        return 1
    print("every figure is its bound, and every claim holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
