// The conversion of one number, in one of two ways. Most numbers (their number text in fixed form,
// their whole part in 32 bits) go the short way, without_texts.hpp, which gives their digits
// without writing or reading the texts the steps are defined on. Every other number, and any the
// short way declines, takes the general steps below, by texts. The tests hold the short way to
// the general steps bit for bit: every result text and length, and every error with its place.
#pragma once

#include "convert/convert.hpp"
#include "convert/detail/binary_text.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/detail/without_texts.hpp"

namespace quarvel::convert::detail {

// The general steps: the whole part and the fraction text, eleven fraction passes in each base
// over that text, the binary text from the octal text, and the whole-part lengths, each step
// through its texts as the digits are defined.
template <class Calls>
RadixResult convert_by_texts(double x, const DigitTables& tables, Calls& calls) {
  const WholePart w = whole_part(x, calls);
  RadixResult r;
  r.octal.join(w.octal);
  r.octal.join(".");
  join_fraction_digits(w.fraction_text(), 8, tables, r.octal, calls);
  r.hexadecimal.join(w.hexadecimal);
  r.hexadecimal.join(".");
  join_fraction_digits(w.fraction_text(), 16, tables, r.hexadecimal, calls);
  r.binary = binary_text(r.octal.view(), tables, calls);
  r.octal_whole_length = whole_length(r.octal.view(), calls);
  r.hexadecimal_whole_length = whole_length(r.hexadecimal.view(), calls);
  r.binary_whole_length = whole_length(r.binary.view(), calls);
  return r;
}

// Requires x finite and not zero, and the digit tables as make_digit_tables fills them (the short
// way writes their entries itself).
template <class Calls>
RadixResult convert(double x, const DigitTables& tables, Calls& calls) {
  RadixResult r;
  if (!try_convert_without_texts(x, r, calls)) r = convert_by_texts(x, tables, calls);
  return r;
}

}  // namespace quarvel::convert::detail
