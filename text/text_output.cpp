// The text in exports and information: Illustrator and EPS output, the
// information lines, the printed line measures, and the envelope distortion
// of text through path pieces.
#include <charconv>
#include <cmath>
#include <memory>

#include "color/gradient.h"
#include "document/doc.h"
#include "document/fonts.h"
#include "document/services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_paths.h"

namespace {

// Converts document lengths to points: 10000 units times 0.0072 give 72 points, which is one inch.
constexpr double kPoints = 0.0072;

// A length in points as "%f" writes it in the C locale: a full stop
// whatever the user's locale says.
CString Num(double v) {
  double x = v * kPoints;
  // to_chars would write an infinite or undefined value as a word, which cannot be read back as a
  // number, so 0 is written instead.
  if (!std::isfinite(x)) x = 0.0;
  // The largest finite double has 309 digits before the full stop; with the sign, the stop and six
  // decimals it still fits in 400 characters.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
  return r.ec == std::errc() ? CString(std::string(buffer, r.ptr)) : CString("0.000000");
}

void Line(ElemTextOutput* out, const CString& text) { out->WriteString(text); }

void RgbColor(ElemTextOutput* out, COLORREF c) { out->WriteRgbColor(c, TRUE); }

// The nodes of one contour through the sink's path operators.
void WriteContour(ElemTextOutput* out, const EPath& p) {
  // Kinds and points advance at different rates: a move or line uses one point, a Bezier or arc
  // three. idx moves on even when a node is skipped for missing points, so the bounds tests hold
  // for the nodes after it too.
  std::size_t idx = 0;
  const auto& pts = p.m_points;
  for (int kind : p.m_kinds) {
    switch (kind) {
      case kNodeMove:
      case kNodeLine:
        if (idx < pts.size()) out->WriteMoveLineTo(pts[idx].x, pts[idx].y, kind == kNodeMove);
        idx += 1;
        break;
      case kNodeBezier:
        if (idx + 3 <= pts.size())
          out->WriteCurveTo(pts[idx].x, pts[idx].y, pts[idx + 1].x, pts[idx + 1].y, pts[idx + 2].x, pts[idx + 2].y);
        idx += 3;
        break;
      case kNodeArc:
        // An arc starts at the point before its own three, so it needs idx >= 1; the sink is given
        // all four.
        if (idx >= 1 && idx + 3 <= pts.size())
          out->WriteArc(pts[idx - 1].x, pts[idx - 1].y, pts[idx].x, pts[idx].y, pts[idx + 1].x, pts[idx + 1].y,
                        pts[idx + 2].x, pts[idx + 2].y);
        idx += 3;
        break;
      default:
        break;
    }
  }
}

}  // namespace


// ---------------------------------------------------------------- Illustrator

void ETextLine::WriteAI(ElemTextOutput* out, void* window) {
  // Writes one group holding three things in turn: the letters' stored outlines, the contours read
  // from the glyphs, and the underlines. The stored outlines are written from clones, so the
  // letters keep theirs in glyph coordinates.
  if (!out) return;
  Line(out, "u\n");
  Line(out, "1 XR\n");
  const double width = GetPenWidth();
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c) || c.outlinePaths.IsEmpty()) continue;
    Line(out, "*u\n");
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
      Line(out, Num(width) + " w\n");
      std::unique_ptr<EPath> clone(static_cast<EPath*>(c.outlinePaths[k].Clone()));
      const Matrice M = CharPlacement(c);
      for (CPoint& p : clone->m_points) {
        double x = p.x, y = p.y;
        M.TransformPoint(x, y);
        // The cast drops the fraction towards zero: 10.7 becomes 10 and -10.7 becomes -10.
        p = CPoint(static_cast<int>(x), static_cast<int>(y));
      }
      clone->RecalcBounds(0);
      clone->WriteAI(out, window);
    }
    Line(out, "*U\n");
  }
  // One shape (a letter's contours, or an underline) grouped, in the
  // letter's colours.
  const auto shape = [&](std::vector<EPath*>& contours, const CCaractere& c) {
    if (!contours.empty()) {
      Line(out, "*u\n");
      for (EPath* p : contours) {
        p->SetPenColor(c.penColor, 0);
        p->SetPenStyle(c.penStyle, 0);
        p->SetBrushColor(c.fillColor, 0);
        p->SetBrushStyle(c.brushStyle, 0);
        p->SetPenWidth(c.penWidth, 0);
        Line(out, Num(c.penWidth) + " w\n");
        p->WriteAI(out, window);
      }
      Line(out, "*U\n");
    }
    for (EPath* p : contours) delete p;
    contours.clear();
  };
  CDC* dc = ScreenMeasureDC();
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c)) continue;
    std::vector<EPath*> contours;
    // Mode 1 reads the glyph alone. The stored outlines went out in the loop above, and mode 0
    // would write them a second time.
    CharToPaths(dc, contours, TRUE, c, 1, TRUE);
    shape(contours, c);
  }
  // The underlines the window shows, in the colours of the letter ending each.
  for (const UnderlineBar& bar : UnderlineBars(dc, 0, FALSE)) {
    std::vector<EPath*> contours;
    UnderlineBarPath(bar, contours);
    shape(contours, Char(bar.lastChar));
  }
  ReleaseFont(dc);
  Line(out, "U\n");
}

// ---------------------------------------------------------------- EPS

void ETextLine::WriteEPS(ElemTextOutput* out, int /*flag*/) {
  if (!out) return;
  CDC* dc = ScreenMeasureDC();
  // One shape (a letter's contours, or an underline) filled and outlined in
  // its colours.
  const auto shape = [&](std::vector<EPath*>& contours, COLORREF fill, COLORREF pen) {
    Line(out, "n\n");
    Line(out, Num(GetPenWidth()) + " w\n");
    for (EPath* p : contours) {
      WriteContour(out, *p);
      delete p;
    }
    contours.clear();
    Line(out, "cp\n");
    Line(out, "1 slc\n");
    Line(out, "1 slj\n");
    // A plain fill needs brush style 0 as well as fill mode 0; with another brush style in that
    // mode the shape is outlined without a fill. Filling uses up the current path in PostScript,
    // so it is done between g and gr to leave the path for the stroke.
    if (GetBrushStyle() == 0 && m_fillMode == 0) {
      Line(out, "g\n");
      RgbColor(out, fill);
      Line(out, "f\n");
      Line(out, "gr\n");
    } else if (m_fillMode == 1) {
      Line(out, "g\n");
      Line(out, "clip\n");
      // The gradient spans its own rectangle if it has one, otherwise the bounds of the whole
      // text. It therefore runs on from letter to letter instead of starting again in each, and
      // the clip cuts the current shape out of it.
      CRect r;
      if (m_ownGradientRect)
        r = m_gradientRect;
      else
        GetBounds(&r, FALSE);
      out->WriteFillByKind(ElemLeft(r), ElemBottom(r), ElemRight(r), ElemTop(r), m_gradient);
      Line(out, "gr\n");
    }
    if (GetPenStyle() != PS_NULL) {
      RgbColor(out, pen);
      Line(out, "s\n");
    }
  };
  for (int i = 0; i < GetCount() - 1; ++i) {
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    std::vector<EPath*> contours;
    // Mode 0 puts the stored outlines and the glyph's contours into the same vector, so both end
    // up in one path.
    CharToPaths(dc, contours, TRUE, c, 0, TRUE);
    shape(contours, GetCharFillColor(i), GetCharPenColor(i));
  }
  // The underlines the window shows, in the colours of the letter ending each.
  std::vector<EPath*> underlines;
  AppendUnderlinePaths(dc, underlines);
  for (EPath* bar : underlines) {
    std::vector<EPath*> one{bar};
    // The bar's colours are read while the arguments are passed, before the function deletes the
    // bar.
    shape(one, bar->GetBrushColor(), bar->GetPenColor());
  }
}

// ---------------------------------------------------------------- information

void ETextLine::Describe(ElemView* view, std::vector<CString>* lines) {
  if (!lines) return;
  CString text;
  const CString s = GetString();
  // Shows at most 15 characters and stops at a carriage return: a text whose first line is "Hello"
  // gives "Hello...".
  for (int i = 0; i < s.GetLength() && i < 15; ++i) {
    if (s.GetAt(i) == 13) break;
    text.AppendChar(s.GetAt(i));
  }
  lines->push_back(" -- " + LoadStringId(2676) + ": " + text + "... --");
  const CString name = m_chars.empty() ? CString() : CDocFonts::FileNamePart(m_chars.front().fontName);
  if (m_fontKind == 1) {
    lines->push_back(LoadStringId(2480));
    lines->push_back(LoadStringId(2650) + name);
  } else {
    lines->push_back(LoadStringId(2481));
    const CString display = CDocFonts::DisplayName(name);
    const int dot = display.Find('.');
    // Keeps what stands before the first full stop, so "abc.xyz" shows as "abc"; a name without
    // one leaves just the label.
    lines->push_back(LoadStringId(2650) + (dot < 0 ? CString() : display.Left(dot)));
  }
  EShape::Describe(view, lines);
}

void ETextLine::DrawLineMeasures(CDC* dc) {
  if (!dc) return;
  CGdiObject* old = dc->SelectStockObject(DEVICE_DEFAULT_FONT);
  // The boxes read in the loop below must match the present letters, so they are rebuilt first.
  RebuildLineBoxes();
  // A divisor of zero counts as 1, which keeps the divisions for the label position valid.
  const double s = OutputScaleDivisor != 0 ? OutputScaleDivisor : 1.0;
  const int unit = g_displayUnit;
  auto value = [&](double v) {
    CString out;
    SCalcul::FormatDecimals(out, SCalcul::DeviceToUnit(v, 10000.0, unit), 2);
    return out;
  };
  // Lines count from 1 and their boxes from 0, hence the n - 1 below. The loop ends early if a
  // line has no start or no box.
  for (int n = 1; n <= GetLineCount(); ++n) {
    const int i = LineStartIndex(n);
    if (i < 0) break;
    if (n - 1 >= static_cast<int>(m_lineBoxes.size())) break;
    const CCaractere& c = Char(i);
    const CRect& R = m_lineBoxes[static_cast<std::size_t>(n - 1)];
    const CString label = "( X: " + value(R.left) + ", Y: " + value(R.top) + ") " + LoadStringId(2699) +
                          SCalcul::GetUnitName(unit) + " <-- " + LoadStringId(2461) + value(R.right - R.left) + "H:" +
                          value(R.bottom - R.top) + " -->";
    // The label stands at the origin of the line's first letter, the translation part of its
    // matrix, scaled down for output.
    const int x = static_cast<int>(c.transform.m02 / s), y = static_cast<int>(c.transform.m12 / s);
    dc->TextOut(x, y - 10, label);
    dc->TextOut(x, y - 70, CDocFonts::FileNamePart(m_fontName));
  }
  if (old) dc->SelectObject(old);
}

// ---------------------------------------------------------------- envelope distortion

void ETextLine::BeginDistortion(int curves, int /*index*/, int container) {
  const bool inContainer = container != 0;
  // The copy must be made while the letters still exist, since they are cleared further down;
  // ResetDistortion brings the text back from it. Inside a container no copy is kept here and the
  // pieces are not started here.
  if (!inContainer) m_distortionResults.push_back(Clone());
  BuildDistortionSources();
  CDC* dc = ScreenMeasureDC();
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c)) continue;
    std::vector<EPath*> contours;
    // Mode 1 again, as BuildDistortionSources has already gathered the stored outlines.
    CharToPaths(dc, contours, TRUE, c, 1, TRUE);
    if (contours.size() == 1) {
      m_distortionSources.push_back(contours.front()->Clone());
    } else if (contours.size() > 1) {
      // The picture is temporary and the list gets its clone. The contours stay owned by this loop
      // and are freed below.
      std::unique_ptr<SElem> group(MakeTextPicture(contours, c));
      m_distortionSources.push_back(group->Clone());
    }
    for (EPath* p : contours) delete p;
  }
  Select(1);
  // From here on the pieces stand for the text, so the letters go.
  m_chars.clear();
  if (!inContainer)
    for (SElem* piece : m_distortionSources) piece->BeginDistortion(curves, 0, 0);
}

void ETextLine::ApplyDistortion(ElemDistortionGrid* grid, int value) {
  for (SElem* piece : m_distortionSources) piece->ApplyDistortion(grid, value);
}

void ETextLine::RestoreDistortionSource(int /*unused*/) {
  RestoreDistortionInto(ActiveTextDocument ? ActiveTextDocument() : nullptr);
}

void ETextLine::RestoreDistortionInto(SDoc* doc) {
  m_erased = 1;
  if (doc)
    for (SElem* piece : m_distortionSources) doc->AddElement(piece->Clone(), false);
  ClearDistortionLists(1);
}

void ETextLine::ResetDistortion() {
  SElem* last = nullptr;
  // With several copies the last one wins. With none the text stays as it is and just the lists
  // are cleared.
  for (SElem* copy : m_distortionResults) {
    CopyFrom(copy);
    last = copy;
  }
  if (last) {
    CRect b;
    // The bounds are read before the lists are cleared, as last points to an entry of one of them.
    last->GetBounds(&b, FALSE);
    m_bounds = b;
  }
  ClearDistortionLists(1);
}
