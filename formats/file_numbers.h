#pragma once
// Numbers read from outside files.  The conversions behave like the C
// library's (leading blanks, an optional sign, the longest valid prefix, 0
// when nothing is valid), always with a full stop as decimal point whatever
// the locale.  A value that is not finite or lies beyond what the drawing can
// hold is refused rather than cast.

#include <string_view>

// The longest numeric prefix as a double (0 when there is none).  ok is
// cleared when the text held a number that is infinite, not a number, or
// beyond 1e300 (a float conversion never sees such values).
double ParseDoublePrefix(std::string_view text, bool* ok = nullptr);
// The longest integer prefix (decimals cut off); values beyond the int range
// are refused (ok cleared, 0 returned).
int ParseIntPrefix(std::string_view text, bool* ok = nullptr);

// The largest coordinate a reader hands to the drawing, in document units
// (1/10000 inch): 50,000 inches each way, far beyond any sign, and far from
// the int range that sums of two coordinates must stay in.
inline constexpr double kMaxDocCoordinate = 500'000'000.0;

// value truncated toward zero into out; false (out untouched) when value is
// not finite or its magnitude exceeds kMaxDocCoordinate.
bool DocUnitsTrunc(double value, int& out);
// The same rounded as floor(value + 0.5).
bool DocUnitsRound(double value, int& out);

#include <string>

// value in fixed notation with that many decimals and a full stop, as
// printf's "%.*f" writes it in the C locale, whatever the program's locale.
std::string FormatFixedC(double value, int decimals);
