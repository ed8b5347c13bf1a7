// Radix conversion: one entered number into its octal, hexadecimal and binary result texts.
//
// The number is written as its number text and split at its point; the whole part becomes a
// signed 32-bit integer written in octal and hexadecimal, the fraction digits come from eleven
// passes that multiply the fraction by the base and split the number text of each product, and
// the binary text is derived from the octal text three digits at a time.
//
// Pure: no I/O and no state that changes; the digit tables are built once by the caller and
// handed in read-only. Errors are raised as quarvel::RunTimeError (6 Overflow, 5 Illegal
// function call from the text operations).
//
// The stages live under convert/detail/, a header each: whole_part.hpp, fraction_digits.hpp and
// binary_text.hpp. Each takes a short way where a proof shows that it gives what the steps by
// texts give, bit for bit (a step that writes a text only to read it back, or reads the value of
// a single digit), and the steps by texts everywhere else. text_ops.hpp holds the text
// operations a result line is made of.
#pragma once

#include "convert/digit_tables.hpp"
#include "convert/result_text.hpp"

namespace quarvel::convert {

// The three result texts, each read through its view().
struct RadixResult {
  ResultText octal;        // whole digits, ".", 11 fraction digits
  ResultText hexadecimal;  // whole digits, ".", 11 fraction digits
  ResultText binary;       // whole digits, ".", 33 fraction digits
  int octal_whole_length = 0;
  int hexadecimal_whole_length = 0;
  int binary_whole_length = 0;
};

// Converts x (finite, not zero). Raises 6 when its whole part lies outside the signed 32-bit
// range or its magnitude is 1E16 or more.
//
// A negative number shows its 32-bit two's complement in whole and fraction digits alike
// (-1.25 gives 37777777776.60000000000). A number below 0.1 whose number text is in exponent
// form takes its fraction digits from its own value. A fraction digit that the 16-digit number
// text of a product rounded up to the base is shown as the highest digit, and the passes go on
// with what the product holds beyond it (0.9999999999999999 gives 0.FFFFFFFFFFF).
RadixResult convert_number(double x, const DigitTables& tables);

// Where write_number puts the three result texts: at each point's place the point and after it
// the fraction digits (11, 11 and 33 of them); before it the whole digits, highest first, and
// blanks before those up to the most whole digits the base has (11, 8 and 32 places).
struct ResultPlaces {
  char* octal_point;
  char* hexadecimal_point;
  char* binary_point;
};

// The result texts of x, those convert_number gives, written in place. Raises as convert_number
// does, before anything is written.
void write_number(double x, const DigitTables& tables, const ResultPlaces& places);

}  // namespace quarvel::convert
