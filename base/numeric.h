#pragma once
// Numbers to and from the text that travels between the logger, the log, the
// list and the files. Every number taken from text goes through NumericValue,
// every number shown through FormatByPicture or PlainNumberText, so readings
// look the same wherever they appear. None of this looks at the user's locale:
// the decimal separator is always a point.

#include <QString>

// The number at the start of `text`. Blanks, tabs, CR and LF are skipped
// wherever they stand, even between digits; then an optional sign, digits, an
// optional point and digits, an optional exponent (E or D, optional sign,
// digits). Reading stops at the first other character. No digits gives 0.
// Values too large for a double give +/-infinity; too small give 0.
double NumericValue(const QString& text);

// `number` written by a picture of "#" (digit shown only when significant),
// "0" (digit always shown) and at most one "." (always written as a point).
// Rounds to as many decimals as the picture has placeholders after the point;
// a half is rounded away from zero, judged on the shortest decimal text of the
// number (so 0.125 gives .13 and 2.675 gives 2.68, as a user reading them
// expects). The integer part always shows all of its digits.
QString FormatByPicture(double number, const QString& picture);

// The shortest decimal text of a number, without a leading zero below 1 (0.6 as
// ".6"), with an exponent only for very large or very small magnitudes.
QString PlainNumberText(double number);
// The same for a single-precision value: at most seven significant digits, so
// 0.6f gives ".6" and not ".6000000238".
QString PlainNumberText(float number);

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double number);
