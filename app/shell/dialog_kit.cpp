/*
 * Computes the grey frame as plain line records and applies the text rules of the numeric field.
 * The field's number is held as a double, read with atof and handed back as formatted text, so the
 * text shown can be rounder than the value held.
 */
#include "app/shell/dialog_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pavrino::app {

namespace {
constexpr int kRamp[12] = {80, 90, 100, 111, 121, 132, 143, 153, 163, 174, 185, 195};
}

std::vector<FrameLine> FrameLines(int r, int b, int n, int style) {
  std::vector<FrameLine> out;
  if (n <= 0) return out;
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    // The step of 12 / n spreads n lines over the 12 greys: 8 lines take entries 0, 1, 3, 4, 6, 7,
    // 9 and 10. The clamp keeps rounding in the sum from passing the last entry.
    const int idx = std::min(11, static_cast<int>(std::trunc(a)));
    const COLORREF c = RGB(kRamp[idx], kRamp[idx], kRamp[idx]);
    out.push_back({i, 0, i, b, c});
    out.push_back({r - i, 0, r - i, b, c});
    a += 12.0 / n;
  }
  if (style == 3) {
    a = 0.0;
    for (int i = 0; i < n; ++i) {
      const int idx = std::min(11, static_cast<int>(std::trunc(a)));
      const COLORREF c = RGB(kRamp[idx], kRamp[idx], kRamp[idx]);
      out.push_back({i, b - i, r - i, b - i, c});
      a += 12.0 / n;
    }
  }
  return out;
}

void EditFloatLogic::SetPrecision(unsigned n) {
  if (n > 6) return;
  format_ = "%0." + std::to_string(n) + "f";
}

std::string EditFloatLogic::FormatValue(double v) const {
  char buf[400];
  std::snprintf(buf, sizeof buf, format_.c_str(), v);
  return buf;
}

std::string EditFloatLogic::SetTextChecked(const std::string& text) {
  if (static_cast<int>(text.size()) <= limit_ && text.find_first_of("eE") == std::string::npos)
    value_ = std::atof(text.c_str());
  return FormatValue(value_);
}

std::string EditFloatLogic::OnKillFocus(const std::string& text) {
  value_ = std::atof(text.c_str());
  // Reading the formatted text again rounds the value to what is shown: 1.23456 becomes 1.235.
  // With the limit at 14, 12345678901.5 formats to 15 characters, so it is kept unrounded.
  return SetTextChecked(FormatValue(value_));
}

bool EditFloatLogic::AcceptsChar(char c, const std::string& text, int selectionStart) {
  if (c == '\b' || (c >= '0' && c <= '9')) return true;
  if (c == '-') return text.find('-') == std::string::npos && selectionStart == 0;
  if (c == '.') return text.find('.') == std::string::npos;
  return false;
}

}  // namespace pavrino::app
