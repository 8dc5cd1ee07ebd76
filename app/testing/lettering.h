// New lettering for window tests: DejaVu Sans, as the installed font list
// describes it (a description no installed style has is reported as a
// missing font when a drawing is opened again), from the start-up style so
// that what earlier tests left behind does not change the text.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "elements/services.h"
#include "platform/strings.h"
#include "text/text_settings.h"

namespace pavrino::app::testing {

inline void UseDejaVuSansLettering(double height) {
  std::vector<ENUMLOGFONTEXA> styles;
  FontServices().EnumFontFaces("DejaVu Sans", styles);
  const ENUMLOGFONTEXA* regular = nullptr;
  for (const ENUMLOGFONTEXA& e : styles)
    if (e.elfLogFont.lfWeight == 400 && !e.elfLogFont.lfItalic && FaceNameOf(e.elfLogFont) == "DejaVu Sans")
      regular = &e;
  EXPECT_NE(regular, nullptr) << "DejaVu Sans is installed by the setup script";
  ResetTextSettings();
  CurrentTextSettings& s = TextSettings();
  s.fontKind = 1;
  if (regular) s.trueTypeFont = regular->elfLogFont;
  s.fontName = regular ? CString(regular->elfFullName) : CString("DejaVu Sans");
  s.height = height;
}

}  // namespace pavrino::app::testing
