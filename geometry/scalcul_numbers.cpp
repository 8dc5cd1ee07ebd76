// Number helpers: rounding, remainders, random draws, display units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

int MathErrorHandler(MathException* e) {
  if (e == nullptr) return 0;
  if (e->type == MathException::Overflow || e->type == MathException::TotalLoss) {
    e->retval = 0.0;
    return 1;
  }
  return 0;
}

int SCalcul::Round(double x) {
  const double r = std::floor(x + 0.5);
  // A value no int holds (a damaged drawing or record) is held at the end
  // of the range; one that is not a number is 0.
  if (std::isnan(r)) return 0;
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

void SCalcul::RoundDecimals(double* x, int n) {
  if (n <= 0) {
    *x = Round(*x);
    return;
  }
  const double v = *x;
  if (!std::isfinite(v)) return;
  // Whole numbers kept in doubles: a count of decimals from a drawing, or a
  // value, that no int holds would otherwise overflow. Past 15 decimals a
  // double holds no more digits.
  const double s = std::pow(10.0, std::min(n, 15));
  const double a = std::trunc(std::fabs(v));
  const double f = std::fabs(v) - a;
  double kept = std::trunc(s * f);
  const double next = std::trunc(s * f * 100) - kept * 100;
  if (next >= 49) kept += 1;
  const double magnitude = a + kept / s;
  *x = v < 0 ? -magnitude : magnitude;
}

int SCalcul::DigitCount(int v) {
  char buf[16];
  return std::snprintf(buf, sizeof buf, "%d", v);
}

int SCalcul::ModuloInt(int a, int b) {
  if (b == 0) return 0;
  const long long ab = std::llabs(static_cast<long long>(b));
  long long r = std::llabs(static_cast<long long>(a));
  r %= ab;  // the same as subtracting |b| while r >= |b|
  const bool sameSign = (a > 0 && b > 0) || (a < 0 && b < 0);
  return static_cast<int>(sameSign ? r : -r);
}

double SCalcul::ModuloD(double a, double b) {
  if (b == 0.0) return 0.0;
  const double ab = std::fabs(b);
  double r = std::fabs(a);
  if (r >= ab) r = std::fmod(r, ab);
  const bool sameSign = (a > 0 && b > 0) || (a < 0 && b < 0);
  return sameSign ? r : -r;
}

int SCalcul::RandomBetweenFrom(int r, int lo, int hi) {
  if (hi == lo) return lo;
  int k = 32767 / (hi - lo);
  if (k == 0) k = (hi - lo) > 0 ? 1 : -1;  // range wider than the generator
  int result = lo + r / k;
  if (result < lo) result = -result;
  return result;
}

int SCalcul::RandomBetween(int lo, int hi) { return RandomBetweenFrom(std::rand() % 32768, lo, hi); }

double SCalcul::UnitsPerInch(int unit) {
  switch (unit) {
    case 0: return 2.54;
    case 1: return 1.0;
    case 2: return 72.0;
    case 3: return 6.0;
    case 4: return CurrentPixelsPerInch();
    case 5: return 25.4;
    default: return 0.0;
  }
}

double SCalcul::DeviceToUnit(double length, double perInch, int unit) {
  if (static_cast<unsigned>(unit) > 5u) return 0.0;
  return (length / perInch) * UnitsPerInch(unit);
}

double SCalcul::UnitToDevice(double value, double perInch, int unit) {
  if (static_cast<unsigned>(unit) > 5u) return 0.0;
  const double u = UnitsPerInch(unit);
  if (u == 0.0) return 0.0;
  return value / u * perInch;
}

double SCalcul::RadToDeg(double x) { return x * 180.0 / PI; }
double SCalcul::DegToRad(double x) { return x * PI / 180.0; }

void SCalcul::OemCharToAnsi(char* out, int code) {
  // Windows-1252 bytes of the glyphs of code page 437 codes 128..154.
  static const unsigned char kHigh[27] = {0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA,
                                          0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6,
                                          0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC};
  char c = ' ';
  if (code >= 32 && code <= 127) c = static_cast<char>(code);
  else if (code >= 128 && code <= 154) c = static_cast<char>(kHigh[code - 128]);
  out[0] = c;
  out[1] = '\0';
}

double SCalcul::DecodeReal48(const BYTE b[6]) {
  const int exponent = b[0];
  if (exponent == 0) return 0.0;
  const bool negative = (b[5] & 0x80) != 0;
  // 39-bit fraction: bytes 1..5 little-endian, without the sign bit.
  unsigned long long frac = 0;
  for (int i = 5; i >= 1; --i) {
    const unsigned v = (i == 5) ? (b[i] & 0x7F) : b[i];
    frac = (frac << 8) | v;
  }
  const double mantissa = 1.0 + static_cast<double>(frac) / static_cast<double>(1ULL << 39);
  const double value = std::ldexp(mantissa, exponent - 129);
  return negative ? -value : value;
}
