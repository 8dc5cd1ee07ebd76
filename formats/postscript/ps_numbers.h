#pragma once
// Number reading and writing for PostScript text, independent of the locale:
// a full stop is always the decimal separator, in and out.

#include <string>
#include <string_view>

// The largest magnitude a number of a page description may have; larger
// values, infinities and NaNs are refused.
inline constexpr double kPsMaxNumber = 1e15;

// The C library's atof read without the locale: leading blanks, an optional
// sign, digits with an optional point, an optional exponent; 0 when nothing
// is read.  A value that is not finite or lies beyond kPsMaxNumber gives 0
// and sets *refused.
double PsAtof(std::string_view text, bool* refused = nullptr);
// The C library's atoi: leading blanks, an optional sign, digits.  A value
// outside the 32-bit range gives 0 and sets *refused.
int PsAtoi(std::string_view text, bool* refused = nullptr);
// "%f": six decimals with a point.
std::string PsFormatReal(double value);
// "%d".
std::string PsFormatInt(long long value);
// The value truncated toward zero when it fits in a 32-bit int.
bool PsTruncToInt(double value, int& out);
