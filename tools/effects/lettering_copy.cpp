/*
 * Copies font, size and spacing from one text to another in a fixed order. CopyLettering first
 * takes the source's values into locals, then sets the font, scales the target and applies the
 * spacings. The font has to come before the scaling, because the scale factor is measured on the
 * target's first character in its new font. InstallLetteringCopy hands the function to the
 * copy-properties tool as a callback.
 */
#include "tools/effects/lettering_copy.h"

#include <cmath>

#include "elements/elem.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/tool_copyprop.h"
#include "view/view.h"

namespace {

// Puts the settings of new text back when the copy is done, whatever
// happened in between.
class KeepTextSettings {
 public:
  KeepTextSettings() : saved_(TextSettings()) {}
  ~KeepTextSettings() { TextSettings() = saved_; }

 private:
  CurrentTextSettings saved_;
};

}  // namespace

void CopyLettering(ElemView* view, CDC* dc, const ETextLine& source, ETextLine& target) {
  if (source.GetCount() == 0 || target.GetCount() == 0) return;
  // What is given, read before the target changes (it may be the source).
  const CCaractere& from = source.Char(0);
  const CString fontName = from.fontName;
  const LOGFONTA font = from.lf;
  const int kind = from.trueType ? 1 : 0;
  const double wanted = ETextLine::GetCharScale(from);
  const double lineSpacing = source.m_lineSpacing, charSpacing = from.letterSpacing;
  const double letterSpacing = source.m_letterSpacing, wordSpacing = source.m_wordSpacing;

  KeepTextSettings keep;
  CurrentTextSettings& current = TextSettings();
  current.fontName = fontName;
  current.trueTypeFont = font;
  current.fontKind = kind;
  CDC* measure = dc ? dc : ScreenMeasureDC();
  target.SetFont(view, measure, kind, fontName, 0);
  target.RecalcBounds(1);

  const double had = ETextLine::GetCharScale(target.Char(0));
  // A character scale of 0 gives no factor, so the size then stays as it is.
  if (had != 0 && wanted != had) {
    const double f = wanted / had;
    CRect b;
    target.GetBounds(&b, FALSE);
    const int left = ElemLeft(b), bottom = ElemBottom(b);
    // Left and bottom stay fixed: with f 1.5, a box from 1000 to 3000 ends at 4000.
    target.SetScaledBounds(left, bottom, left + static_cast<int>(std::lround((ElemRight(b) - left) * f)),
                           bottom + static_cast<int>(std::lround((ElemTop(b) - bottom) * f)), f, f, FALSE);
    target.RecalcBounds(1);
  }
  if (target.m_lineSpacing != lineSpacing) {
    // Moves the lines by the difference; the factor then is the source's.
    target.SetLineSpacing(10000.0 * (target.m_lineSpacing - lineSpacing), false);
    target.m_lineSpacing = lineSpacing;
  }
  if (target.Char(0).letterSpacing != charSpacing) target.SetLineLetterSpacing(charSpacing, -1);
  target.m_letterSpacing = letterSpacing;
  target.m_wordSpacing = wordSpacing;
  target.RecalcBounds(1);
}

void InstallLetteringCopy() {
  SToolCopyPropri::SetTextCopier([](SView* view, CDC* dc, SElem* source, SElem* target) {
    ETextLine* from = source->GetTextLine();
    ETextLine* to = target->GetTextLine();
    // Elements without a text line are passed over.
    if (from && to) CopyLettering(view, dc, *from, *to);
  });
}
