// Logic of the shared dialog pieces: the graded grey frame that dialogs paint
// inside their client area, and the numeric edit field's filter and format.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace pavrino::app {

// One line of the graded frame, from (x1, y1) to (x2, y2) in client pixels.
struct FrameLine {
  int x1, y1, x2, y2;
  COLORREF colour;
};

// The lines of the 3-D frame for a client area of right r and bottom b:
// n vertical pairs from dark to light, and with style 3 the bottom edge.
std::vector<FrameLine> FrameLines(int right, int bottom, int lines, int style);

// The numeric edit field without its window: value, format and text limit.
class EditFloatLogic {
 public:
  explicit EditFloatLogic(double value = 0.0) : value_(value) {}

  double Value() const { return value_; }
  void SetValue(double v) { value_ = v; }
  int Limit() const { return limit_; }
  void SetLimit(int n) { limit_ = n; }
  const std::string& Format() const { return format_; }
  // 0 to 6 decimals; anything larger is ignored.
  void SetPrecision(unsigned n);

  std::string FormatValue(double v) const;
  // Takes a text: within the limit and without an exponent it becomes the
  // value; the returned text is what the field shows afterwards.
  std::string SetTextChecked(const std::string& text);
  // Leaving the field: the text is read as a number (its longest leading
  // number, else 0) and shown again in the format.
  std::string OnKillFocus(const std::string& text);
  // Whether a typed character goes in, given the text and where the selection starts.
  static bool AcceptsChar(char c, const std::string& text, int selectionStart);

 private:
  double value_;
  int limit_ = 14;
  std::string format_ = "%0.3f";
};

}  // namespace pavrino::app
