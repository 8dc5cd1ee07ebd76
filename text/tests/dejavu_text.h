// A new text in DejaVu Sans, one inch high, set from the start-up text
// settings: real lettering for the tests of the folders above the text.
#pragma once

#include <cstring>

#include "text/text_line.h"
#include "text/text_settings.h"

inline ETextLine* NewDejaVuText(const char* s, int x, int y) {
  ResetTextSettings();
  LOGFONTA lf{};
  std::strncpy(lf.lfFaceName, "DejaVu Sans", 31);
  lf.lfWeight = 400;
  auto* t = new ETextLine();
  t->InitText(s, 1.0, x, y, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
  return t;
}
