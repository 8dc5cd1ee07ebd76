/*
 * Rounds and formats numbers, and converts lengths by way of inches, both directions sharing the
 * units-per-inch table in PerInch.
 */
#include "app/shell/units.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace pavrino::app {

int RoundHalfUp(double x) {
  const double r = std::floor(x + 0.5);
  // Written negated so that NaN, which fails every ordered comparison, returns INT_MIN here
  // instead of reaching the cast, where it would be undefined.
  if (!(r > INT_MIN)) return INT_MIN;
  if (!(r < INT_MAX)) return INT_MAX;
  return static_cast<int>(r);
}

double RoundDecimals(double x, int n) {
  if (n <= 0) return RoundHalfUp(x);
  const double p = std::pow(10.0, n);
  // Rounding the magnitude sends halves away from zero: -0.25 to one decimal gives -0.3, whereas
  // RoundHalfUp(-2.5) gives -2.
  const double a = std::floor(std::fabs(x) * p + 0.5) / p;
  return x < 0 ? -a : a;
}

std::string FormatDecimals(double x, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f ", n < 0 ? 0 : n, x);
  return buf;
}

namespace {
double PerInch(int unit, double ppi) {
  switch (unit) {
    case kUnitCm: return 2.54;
    case kUnitInch: return 1.0;
    case kUnitPoint: return 72.0;
    case kUnitPica: return 6.0;
    case kUnitPixel: return ppi > 0 ? ppi : 96.0;
    case kUnitMm: return 25.4;
    default: return 0.0;
  }
}
}  // namespace

double UnitToDevice(double length, double scale, int unit, double ppi) {
  const double per = PerInch(unit, ppi);
  if (per == 0.0) return 0.0;
  return length / per * scale;
}

double DeviceToUnit(double length, double unitsPerInch, int unit, double ppi) {
  const double per = PerInch(unit, ppi);
  if (per == 0.0 || unitsPerInch == 0.0) return 0.0;
  return length / unitsPerInch * per;
}

}  // namespace pavrino::app
