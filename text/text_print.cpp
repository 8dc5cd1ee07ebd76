// Printing the text (logical units of the printer: document units divided by
// the print scale, y up) and drawing it into an image export context
// (1/1000 inch, y up).
#include <algorithm>
#include <cmath>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"
#include "text/text_line.h"
#include "text/text_view.h"
#include "text/vlm_font.h"

namespace {

// OutputScaleDivisor set for one drawing and put back afterwards.
class DivisorScope {
 public:
  // Swaps the global divisor for the life of the object, so drawing helpers that read it see the
  // new value and early returns still put the old one back.
  explicit DivisorScope(double value) : m_saved(OutputScaleDivisor) { OutputScaleDivisor = value; }
  ~DivisorScope() { OutputScaleDivisor = m_saved; }
  // A copy would restore the saved value a second time, possibly over a newer one.
  DivisorScope(const DivisorScope&) = delete;
  DivisorScope& operator=(const DivisorScope&) = delete;

 private:
  double m_saved;
};

}  // namespace

// Gives the gradient area in printer units when the text has no gradient rectangle of its own.
// Without characters it is a zero rectangle.
CRect ETextLine::GetPrintGradientRect(double scale) {
  CRect u(0, 0, 0, 0);
  bool first = true;
  for (const CCaractere& c : m_chars) {
    CRect b = c.box;
    // TrueType boxes have their y sign turned before joining the union: top 300 and bottom 100
    // become -300 and -100, and NormalizeRect then puts the edges in order.
    if (c.trueType) b = CRect(b.left, -b.top, b.right, -b.bottom);
    b.NormalizeRect();
    if (first) {
      u = b;
      first = false;
    } else {
      u.UnionRect(u, b);
    }
  }
  // A zero scale counts as 1, as in the other print methods here, since it is a divisor.
  if (scale == 0) scale = 1;
  return CRect(static_cast<int>(u.left / scale), static_cast<int>(u.top / scale), static_cast<int>(u.right / scale),
               static_cast<int>(u.bottom / scale));
}

// The print counterpart of DrawOutlineGroupsInBitmap. DrawPrintable calls it with pass 0 before
// the letters, so these groups lie beneath them.
void ETextLine::PrintOutlineGroups(ElemView* view, CDC* dc, const CRect& /*clip*/, int pass, double scale) {
  if (m_chars.empty() || !dc) return;
  if (scale == 0) scale = 1;
  // Scales only, with no shift and no y flip: at scale 10 the document point (500, 200) becomes
  // (50, 20).
  const double m[6] = {1.0 / scale, 0, 0, 1.0 / scale, 0, 0};
  gdiplus::Graphics g(dc);
  const gdiplus::Matrix identity;
  // Starts at the highest group and ends at -1, so lower groups are painted over higher ones.
  for (int group = GetMaxOutlineGroup(); group != -1; group = GetPrevOutlineGroup(group)) {
    gdiplus::GraphicsPath path(gdiplus::FillModeWinding);
    const int k = BuildOutlineGroupPath(&path, group, m_current, pass, TRUE, m);
    if (k >= 0 && k < m_current.outlinePaths.GetSize() && path.GetPointCount() > 0)
      m_current.outlinePaths[k].DrawGdiPlus(view, dc, 0, &g, &path, nullptr, &identity, 1.0 / scale);
  }
}

// Draws the underline bars and returns the rectangle of the last one, in document units and not
// divided by scale; it is a zero rectangle if no bar was drawn.
CRect ETextLine::PrintUnderlines(double scale, CRect clip, CDC* dc, ElemView* view, int first, BOOL stopAtLineEnd) {
  CRect result(0, 0, 0, 0);
  if (GetCount() == 0 || !dc) return result;
  if (scale == 0) scale = 1;
  // A clip of four zeros means no clipping here, so the bars of the whole text are considered.
  const bool allChars = clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0;
  CRect nclip = clip;
  nclip.NormalizeRect();
  auto printed = [&](const CCaractere& c) {
    CRect cb = c.box;
    cb.NormalizeRect();
    CRect inter;
    // Boxes without width count as printed, because IntersectRect would reject them.
    return allChars || cb.Width() == 0 || inter.IntersectRect(cb, nclip) != 0;
  };
  for (const UnderlineBar& bar : UnderlineBars(dc, first, stopAtLineEnd, printed)) {
    // A bar can cover several characters; its pen and brush come from the last one.
    CCaractere& last = Char(bar.lastChar);
    CPen pen;
    CBrush brush;
    bool brushSelected = false;
    CPen* oldPen = SelectCharPen(view, dc, last, &pen);
    CBrush* oldBrush = SelectCharBrush(view, dc, last, &brush, TRUE, &brushSelected);
    // Makes the bar replace what is beneath it whatever mode the context was in; the former mode
    // is put back after the rectangle.
    const int rop = dc->SetROP2(R2_COPYPEN);
    const CPoint a = bar.corners[0], b = bar.corners[2];
    dc->Rectangle(SCalcul::Round(a.x / scale), SCalcul::Round(a.y / scale), SCalcul::Round(b.x / scale),
                  SCalcul::Round(b.y / scale));
    dc->SetROP2(rop);
    if (oldPen) dc->SelectObject(oldPen);
    // The old brush goes back only if one was really selected, and before the local brush is
    // destroyed at the end of the pass.
    if (brushSelected && oldBrush) dc->SelectObject(oldBrush);
    result = CRect(a, b);
    result.NormalizeRect();
  }
  return result;
}

// Draws the outline groups, then the letters, then the gradient and its outline if there is one,
// then the underlines. With a gradient, the letters are first collected into a path instead of
// being painted.
void ETextLine::DrawPrintable(CDC* dc, double scale, CRect clip) {
  if (!dc) return;
  vlm::NoDialogScope noDialog;
  // A font still noted in m_savedFont goes back into the context before SaveDC, so that the state
  // saved below holds it.
  if (m_savedFont) {
    dc->SelectObject(m_savedFont);
    m_savedFont = nullptr;
  }
  if (scale == 0.0) scale = 1.0;
  // Set after the zero check, because the letter code below divides by OutputScaleDivisor.
  DivisorScope divisor(scale);
  m_redrawAll = 1;
  const int outer = dc->SaveDC();
  ElemView* view = ActiveElemView;
  PrintOutlineGroups(view, dc, clip, 0, scale);
  const bool gradientPath = m_fillMode == 1 && m_gradient;
  // The path opens after the outline groups are drawn, so they are painted normally and do not
  // become part of the letter shape.
  if (gradientPath) dc->BeginPath();
  CRect nclip = clip;
  nclip.NormalizeRect();
  // Every character meeting the clip, drawn; in gradient-path mode into the
  // path the gradient is clipped to and the outline stroked along.
  auto drawChars = [&] {
    for (int i = 0; i < GetCount(); ++i) {
      CCaractere c = m_chars[static_cast<std::size_t>(i)];
      CRect cb = c.box;
      cb.NormalizeRect();
      CRect inter;
      // IntersectRect also fails for an empty box, so characters without width or height are
      // skipped.
      if (!inter.IntersectRect(cb, nclip)) continue;
      CPen pen(c.penStyle, static_cast<int>(c.penWidth / scale), c.penColor);
      CPen* oldPen = dc->SelectObject(&pen);
      // While a path is being collected the brush is hollow, since the gradient provides the fill.
      m_brush.lbStyle = gradientPath ? BS_NULL : static_cast<UINT>(c.brushStyle);
      m_brush.lbColor = gradientPath ? RGB(255, 255, 255) : c.fillColor;
      m_brush.lbHatch = static_cast<std::uint32_t>(c.brushHatch);
      CBrush brush;
      brush.CreateBrushIndirect(&m_brush);
      CBrush* oldBrush = dc->SelectObject(&brush);
      if (c.trueType) {
        if (IsDrawableChar(c)) {
          // Text output is kept for simple letters: plain scale, solid brush, no pen, no
          // wireframe, no gradient mode, and a scale below 5. The rest are drawn from their
          // outlines.
          const bool asText = c.IsPlainScale() && c.penStyle == PS_NULL && !WireframeMode && c.brushStyle == 0 &&
                              m_fillMode != 1 && GetCharScale(c) < 5.0;
          if (asText) {
            SelectPrintFont(dc, c, OutputScaleDivisor);
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            const COLORREF oldColor = dc->SetTextColor(c.fillColor);
            const UINT oldAlign = dc->SetTextAlign(TA_BASELINE);
            const char ch = static_cast<char>(c.code & 0xFF);
            // The origin of the transform is the baseline point, which is why TA_BASELINE is set
            // above.
            dc->TextOut(static_cast<int>(c.transform.m02 / OutputScaleDivisor),
                        static_cast<int>(c.transform.m12 / OutputScaleDivisor), &ch, 1);
            dc->SetTextAlign(oldAlign);
            dc->SetTextColor(oldColor);
            dc->SetBkMode(oldMode);
          } else {
            // In gradient fill mode saved stays 0, so neither SaveDC nor RestoreDC runs here while
            // the path is being collected.
            const int saved = m_fillMode != 1 ? dc->SaveDC() : 0;
            // The outline is drawn in MM_TEXT, and the previous mapping mode is put back so the
            // next character is placed as before.
            const int mode = dc->SetMapMode(MM_TEXT);
            SelectMetricsFont(dc, c, FALSE);
            DrawTrueTypeGlyph(nullptr, c, dc, i, 1, FALSE);
            dc->SetMapMode(mode);
            if (saved) dc->RestoreDC(saved);
          }
          // Closes the letter's last contour so it does not run on into the next letter.
          if (gradientPath) dc->CloseFigure();
        }
      } else if (IsDrawableChar(c)) {
        DrawVlmChar(TRUE, nullptr, dc, c.code, c.sizeFactor, &c, i, TRUE, nullptr, gradientPath ? TRUE : FALSE,
                    CRect(0, 0, 100, 100));
      }
      dc->SelectObject(oldPen);
      dc->SelectObject(oldBrush);
    }
  };
  drawChars();
  // The font a letter selected is released after the whole run, not letter by letter.
  if (m_fontSelected) ReleaseFont(dc);
  if (GetCount() >= 2) RecalcBounds(1);
  if (gradientPath) {
    dc->EndPath();
    const int inner = dc->SaveDC();
    // RGN_AND narrows the clip already in force, so the gradient shows inside the letters and
    // still respects the earlier clip.
    dc->SelectClipPath(RGN_AND);
    CRect r;
    if (m_ownGradientRect) {
      CRect g = m_gradientRect;
      // For this font kind the stored rectangle has its y sign turned, to match what
      // GetPrintGradientRect does with TrueType boxes.
      if (m_fontKind == 1) {
        g.top = -g.top;
        g.bottom = -g.bottom;
      }
      r = CRect(static_cast<int>(g.left / scale), static_cast<int>(g.top / scale), static_cast<int>(g.right / scale),
                static_cast<int>(g.bottom / scale));
    } else {
      r = GetPrintGradientRect(scale);
    }
    // Turning the sign swaps top and bottom, so the edges are put in order before the gradient is
    // drawn.
    r.NormalizeRect();
    m_gradient->Draw(nullptr, dc, &r);
    // The letter clip has to go before the stroke, or the outer half of the pen's width would be
    // cut off.
    dc->RestoreDC(inner);
    // The outline over the gradient, with the pen of the closing
    // placeholder. Making the path the clip used it up: it is built again
    // for the stroke.
    if (!m_chars.empty() && m_chars.back().penStyle != PS_NULL) {
      const CCaractere last = m_chars.back();
      dc->BeginPath();
      drawChars();
      dc->EndPath();
      if (m_fontSelected) ReleaseFont(dc);
      CPen pen(last.penStyle, static_cast<int>(last.penWidth / scale), last.penColor);
      CPen* old = dc->SelectObject(&pen);
      dc->StrokePath();
      dc->SelectObject(old);
    }
  }
  // Comes after the gradient so that the bars lie on top of it.
  PrintUnderlines(scale, clip, dc, view, 0, FALSE);
  if (m_savedFont) {
    dc->SelectObject(m_savedFont);
    m_savedFont = nullptr;
  }
  dc->RestoreDC(outer);
  // Drawn after RestoreDC, so the measures start from the caller's context settings and not from
  // those used for the letters.
  if (PrintMeasuresMode) DrawLineMeasures(dc);
}

// Flattens the character's outline paths into one multi-part polygon, drawn with the pen and brush
// of the first path. It also enlarges c->box to the points reached, so the caller must store c
// back if that is to last.
void ETextLine::DrawOutlinePathPolygons(ElemView* view, CDC* dc, const CRect& /*clip*/, CCaractere* c) {
  if (!c || !dc || c->outlinePaths.IsEmpty()) return;
  m_drawnPoints.clear();
  m_drawnCounts.clear();
  // The limits start reversed, so minX <= maxX below tells whether a point has been recorded at
  // all.
  long long minX = 2147483647LL, minY = 2147483647LL, maxX = -2147483648LL, maxY = -2147483648LL;
  auto place = [&](const CPoint& p) {
    double x = p.x, y = p.y;
    // Non-TrueType outlines are stored with an offset origin and a finer scale, which must be
    // undone before the character's transform applies.
    if (!c->trueType) {
      x = (x - kVlmOriginX) / m_vlmDivisor;
      y = (y - kVlmOriginY) / m_vlmDivisor;
    }
    c->transform.TransformPoint(x, y);
    return CPoint(static_cast<int>(x), static_cast<int>(y));
  };
  auto take = [&](const CPoint& raw, bool extremes) {
    const CPoint d = place(raw);
    if (extremes) {
      minX = std::min<long long>(minX, d.x);
      minY = std::min<long long>(minY, d.y);
      maxX = std::max<long long>(maxX, d.x);
      maxY = std::max<long long>(maxY, d.y);
    }
    // The extremes above are in document units, while the stored point is in device units if there
    // is a view.
    m_drawnPoints.push_back(view ? view->DocToDev(d.x, d.y) : d);
    ++m_drawnCounts.back();
  };
  EPath& firstPath = c->outlinePaths[0];
  for (int k = 0; k < c->outlinePaths.GetSize(); ++k) {
    // Opens the counter for this path; take() adds to the last counter, so this must come before
    // its first point.
    m_drawnCounts.push_back(0);
    const EPath& p = c->outlinePaths[k];
    if (k == 0) firstPath.SelectPenBrush(view, dc, 1);
    std::size_t idx = 0;
    const auto& pts = p.m_points;
    for (int kind : p.m_kinds) {
      switch (kind) {
        case kNodeMove:
        case kNodeLine:
          if (idx < pts.size()) take(pts[idx], true);
          idx += 1;
          break;
        case kNodeBezier:
          // The curve starts at the last point of the node before it, so a curve without a
          // predecessor is skipped.
          if (idx >= 1 && idx + 3 <= pts.size()) {
            CPoint ctrl[4] = {pts[idx - 1], pts[idx], pts[idx + 1], pts[idx + 2]};
            CPoint samples[20];
            SCalcul::EvalBezierPoints(ctrl, 4, samples, 20);
            // Sample 0 is the start point, already stored by the previous node, so 19 of the 20
            // samples are added.
            for (int s = 1; s < 20; ++s) take(samples[s], true);
          }
          idx += 3;
          break;
        case kNodeArc:
          if (idx >= 1 && idx + 3 <= pts.size()) {
            CPointArray arc;
            SCalcul::FlattenArc(pts[idx].x, pts[idx].y, pts[idx - 1].x, pts[idx - 1].y, pts[idx + 2].x,
                                pts[idx + 2].y, pts[idx + 1].x, 20.0, arc);
            // Arc points are drawn but do not enlarge the character's box.
            for (const CPoint& q : arc) take(q, false);
          }
          idx += 3;
          break;
        default:
          // Kinds not drawn here still use up their points, which keeps idx in step for the nodes
          // after them.
          idx += static_cast<std::size_t>(NodePointCount(kind));
          break;
      }
    }
    if (minX <= maxX) {
      const CRect ext(static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX), static_cast<int>(maxY));
      c->box.UnionRect(c->box, ext);
    }
  }
  // Paths that gave no points leave a zero count, which PolyPolygon cannot use.
  std::erase(m_drawnCounts, 0);
  if (m_drawnCounts.size() == 1)
    dc->Polygon(m_drawnPoints.data(), m_drawnCounts[0]);
  else if (!m_drawnCounts.empty())
    dc->PolyPolygon(m_drawnPoints.data(), m_drawnCounts.data(), static_cast<int>(m_drawnCounts.size()));
  firstPath.ReleasePenBrush(dc);
  m_drawnPoints.clear();
  m_drawnCounts.clear();
}

// Draws in tenths of a document unit. The first pass draws the characters, and with a gradient
// collects them as a path; a second pass adds hollow outlines for characters with several outline
// paths.
void ETextLine::DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int /*mode*/) {
  if (!dc) return;
  vlm::NoDialogScope noDialog;
  DivisorScope divisor(OutputScaleDivisor);  // the export leaves the divisor as it found it
  const CRect clip(left, top, right, bottom);
  // The second pass moves m_caret while it builds glyphs, so the caret is put back at the end of
  // that pass.
  const int savedCaret = m_caret;
  const bool gradientPath = m_fillMode == 1 && m_gradient && !WireframeMode;
  int outer = 0;
  if (gradientPath) {
    outer = dc->SaveDC();
    dc->BeginPath();
  }
  int resolution = dc->GetDeviceCaps(LOGPIXELSX);
  // Keeps the pen width division below from dividing by zero when the device reports no
  // resolution.
  if (resolution == 0) resolution = 1;
  bool secondPass = false;
  // Every character; in gradient-path mode into the path the gradient is
  // clipped to and the outline stroked along.
  auto drawChars = [&] {
    for (int i = 0; i < GetCount(); ++i) {
      CCaractere c = m_chars[static_cast<std::size_t>(i)];
      // Notes whether the second pass is needed at all, which spares plain text the extra loop and
      // the new bounds.
      if (c.outlinePaths.GetSize() >= 2) secondPass = true;
      CPen pen(c.penStyle, (c.penWidth / 10) / resolution, c.penColor);
      CPen* oldPen = dc->SelectObject(&pen);
      CBrush brush;
      CBrush* oldBrush = nullptr;
      // In gradient mode no brush is selected and oldBrush stays null, so nothing is put back for
      // it below.
      if (!gradientPath) {
        m_brush.lbStyle = static_cast<UINT>(c.brushStyle);
        m_brush.lbColor = c.fillColor;
        m_brush.lbHatch = static_cast<std::uint32_t>(c.brushHatch);
        brush.CreateBrushIndirect(&m_brush);
        oldBrush = dc->SelectObject(&brush);
      }
      if (c.trueType) {
        if (IsDrawableChar(c)) {
          if (CanDrawAsGdiText(c)) {
            SelectDisplayFont(view, dc, c, FALSE);
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            const COLORREF oldColor = dc->SetTextColor(c.fillColor);
            const char ch = static_cast<char>(c.code & 0xFF);
            // Division by 10 turns document units into export units: an origin at 12340 is written
            // at 1234.
            dc->TextOut(SCalcul::Round(c.transform.m02 / 10.0), SCalcul::Round(c.transform.m12 / 10.0), &ch, 1);
            dc->SetTextColor(oldColor);
            dc->SetBkMode(oldMode);
          } else {
            SelectMetricsFont(dc, c, FALSE);
            // Stays at 10 after this letter; the DivisorScope at the top brings back the caller's
            // value on return.
            OutputScaleDivisor = 10.0;
            DrawTrueTypeGlyph(view, c, dc, i, 1, FALSE);
          }
        }
      } else if (IsDrawableChar(c)) {
        const double kept = std::trunc(OutputScaleDivisor);
        OutputScaleDivisor = 10.0;
        DrawVlmChar(TRUE, nullptr, dc, c.code, c.sizeFactor, &c, i, TRUE, nullptr, gradientPath ? TRUE : FALSE,
                    CRect(0, 0, 100, 100));
        // Later characters get the whole part of the former divisor; the scope at the top still
        // restores the exact one.
        OutputScaleDivisor = kept;
      }
      if (oldBrush) dc->SelectObject(oldBrush);
      dc->SelectObject(oldPen);
    }
  };
  drawChars();
  if (gradientPath) {
    dc->EndPath();
    const int inner = dc->SaveDC();
    // Narrows the existing clip to the letters; the SaveDC just before makes that reversible.
    dc->SelectClipPath(RGN_AND);
    CRect r;
    if (m_ownGradientRect)
      r = m_gradientRect;
    else
      GetBounds(&r, FALSE);
    // In the export's own units, those the letters are drawn in (a tenth
    // of a document unit), not in the screen's pixels.
    CRect dev(SCalcul::Round(r.left / 10.0), SCalcul::Round(r.top / 10.0), SCalcul::Round(r.right / 10.0),
              SCalcul::Round(r.bottom / 10.0));
    dev.NormalizeRect();
    m_gradient->DrawUpward(view, dc, &dev);
    dc->RestoreDC(inner);
    // The outline over the gradient, with the pen of the closing
    // placeholder. Making the path the clip used it up: it is built again
    // for the stroke.
    if (!m_chars.empty() && m_chars.back().penStyle != PS_NULL) {
      const CCaractere last = m_chars.back();
      dc->BeginPath();
      drawChars();
      dc->EndPath();
      // Its width in the export's units, as the print gives it in the
      // printer's.
      CPen pen(last.penStyle, last.penWidth / 10, last.penColor);
      CPen* old = dc->SelectObject(&pen);
      dc->StrokePath();
      dc->SelectObject(old);
    }
    // Undoes the state changes made since the path was begun, before the second pass draws
    // straight to the context.
    dc->RestoreDC(outer);
  }
  if (secondPass) {
    for (int i = 0; i < GetCount(); ++i) {
      CCaractere c = m_chars[static_cast<std::size_t>(i)];
      // Characters with one outline path or none were finished in the first pass.
      if (c.outlinePaths.IsEmpty() || c.outlinePaths.GetSize() == 1) continue;
      if (view) {
        const CRect dev = textview::DocToDevRectN(view, c.box);
        CRect inter;
        // A character outside the clip is skipped, unless its box has no device width or
        // m_redrawAll asks for everything.
        if (!inter.IntersectRect(dev, clip) && dev.Width() != 0 && !m_redrawAll) continue;
      }
      CPen pen(c.penStyle, PenWidthToDevice(c.penWidth, view), c.penColor);
      CPen* oldPen = dc->SelectObject(&pen);
      // The hollow style goes into a copy, so m_brush keeps its own style.
      LOGBRUSH hollow = m_brush;
      hollow.lbStyle = BS_NULL;
      CBrush brush;
      brush.CreateBrushIndirect(&hollow);
      CBrush* oldBrush = dc->SelectObject(&brush);
      if (!c.trueType && c.previewPaths.IsEmpty()) {
        m_caret = i;
        BuildVlmGlyphPaths(&c);
        // The loop works on a copy, so the newly built paths are stored back and need not be built
        // again.
        m_chars[static_cast<std::size_t>(i)] = c;
      }
      if (!c.trueType || IsDrawableChar(c)) {
        DrawOutlinePathPolygons(view, dc, clip, &c);
        // Stores the box that DrawOutlinePathPolygons may have enlarged, which the new bounds
        // below depend on.
        m_chars[static_cast<std::size_t>(i)] = c;
      }
      dc->SelectObject(oldBrush);
      dc->SelectObject(oldPen);
    }
    m_redrawAll = 0;
    // Runs after the loop because the boxes may have grown while the outlines were drawn.
    SetBounds(GetCharsBounds(0, FALSE, FALSE));
    m_caret = savedCaret;
  }
  ReleaseFont(dc);
}
