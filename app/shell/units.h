// Display units and the small number helpers the rulers and dialogs share.
#pragma once

#include <string>

namespace pavrino::app {

enum DisplayUnit { kUnitCm = 0, kUnitInch = 1, kUnitPoint = 2, kUnitPica = 3, kUnitPixel = 4, kUnitMm = 5 };

inline constexpr double kUnitsPerInch = 10000.0;

// floor(x + 0.5), saturated to the int range.
int RoundHalfUp(double x);
// Rounds to n decimals keeping the sign; n <= 0 rounds to an integer.
double RoundDecimals(double x, int n);
// The number with n decimals followed by one blank.
std::string FormatDecimals(double x, int n);

// Length in a display unit -> inches × scale (0 for an unknown unit).
double UnitToDevice(double length, double scale, int unit, double pixelsPerInch = 96.0);
// Length in document units (unitsPerInch per inch) -> display unit.
double DeviceToUnit(double length, double unitsPerInch, int unit, double pixelsPerInch = 96.0);

}  // namespace pavrino::app
