/*
 * Retouches pictures with a round brush, either cloning from a source square or softening the
 * pixels under the pointer. In clone mode a first press, or one with Ctrl, picks the source; later
 * presses paint, or drag the source outline when they land inside it. Each dab blends a snapshot
 * of the source through a radial mask. In soften mode a smoothed copy of the brush square is
 * written back inside its circle. The source outline is drawn inverting, so each change to its
 * place or size lies between two ShowOutline calls. A painting stroke is recorded once at its
 * start, and Escape can take it back.
 */
#include "raster/tools/tool_correct_visual.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/doc.h"
#include "geometry/helpers.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace {

constexpr const char* kSection = "Preference";
constexpr UINT kStrDimension = 4147;  // "Dimension": the size prompt's caption

// Makes a picture 24 bits a pixel for the clone brush.
void MakeTrueColour(EBitmap* image) {
  RasterImage& img = image->m_pImage->m_bitmap;
  // A picture that already has 24 bits is left alone, so pressing again on the same picture
  // converts nothing.
  const int bpp = img.BitsPerPixel();
  if (bpp < 16)
    image->SetColorResolution(24, 4);
  else if (bpp != 24)
    image->SetColorResolution(24, img.Order() == ColorOrder::BGR ? 4 : 0);
}

bool InImage(const RasterImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.Width() && y < img.Height(); }

}  // namespace

// The overlay redraws the source outline and the brush circle whenever the view is painted. It
// captures this object, so the destructor has to unregister it.
SToolCorrectVisual::SToolCorrectVisual() : STool(kToolRetouch) {
  SetToolOverlay(kToolRetouch, [this](SView* view, CDC* dc) {
    DrawSourceOutline(view, dc);
    if (m_imageDC && view == m_outlineView) DrawBrushCircle(view, m_brushDev, dc);
  });
}

SToolCorrectVisual::~SToolCorrectVisual() {
  SetToolOverlay(kToolRetouch, nullptr);
  if (m_panel) m_panel->SaveAndClose();
}

SToolCorrectVisual& RetouchTool() {
  EnsureRasterToolsRegistered();
  return *static_cast<SToolCorrectVisual*>(FindTool(kToolRetouch));
}

// ---------------------------------------------------------------------------
// Start and end

void SToolCorrectVisual::Start(SView* view, int mode) {
  m_radius = static_cast<int>(GetProfileInt(kSection, "S_C_I", 5));
  if (m_radius < 1) m_radius = 1;
  m_square = CRect(0, 0, m_radius, m_radius);
  m_strength = static_cast<int>(GetProfileInt(kSection, "S_OB_I", 3));
  m_dimension = static_cast<int>(GetProfileInt(kSection, "S_DB_I", 9));
  m_work.clear();
  m_mask.clear();
  // The panel shows one size for both modes, but the meaning differs: the clone size is a radius,
  // the soften size is the full width of the brush.
  const int size = mode == kSoften ? m_dimension : m_radius;
  const int strength = mode == kSoften ? m_strength : 0;
  // An open panel is reused and only switched to the new mode; otherwise the factory, if one is
  // set, makes it.
  if (m_panel) {
    m_panel->SetMode(mode, size, strength);
  } else if (s_makePanel) {
    m_panel = s_makePanel(view);
    if (m_panel) m_panel->Open(mode, size, strength);
  }
  if (mode == kClone) BuildCloneMask();
  m_mode = mode;
  m_sourceChosen = m_stroke = m_movingOutline = m_fixedOption = 0;
  m_source = m_target = nullptr;
  m_imageDC = false;
  m_outlineView = view;
}

void SToolCorrectVisual::Close() {
  m_work.clear();
  m_mask.clear();
  if (m_panel) {
    // The panel is moved out of the member first, so m_panel is already null while the panel saves
    // and closes.
    std::unique_ptr<RetouchPanel> panel = std::move(m_panel);
    panel->SaveAndClose();
  }
  m_imageDC = false;
  m_stroke = m_sourceChosen = 0;
  m_mode = kClone;
  m_fixedOption = 0;
  m_strokeBefore = RasterImage();
  m_strokeStep = 0;
}

void SToolCorrectVisual::Deactivate(SView* view, CDC* dc) {
  // Must come before the fields below are cleared, because DrawSourceOutline draws nothing without
  // the view and the chosen source, and the outline would stay on screen.
  if (m_outlineView && m_outlineView == view) ShowOutline(view);  // XOR: removes it
  if (m_imageDC && m_outlineView) {
    CRect r = m_brushDev;
    // Cleared before the area is invalidated, so that the overlay no longer draws the circle when
    // the repaint comes.
    m_imageDC = false;
    m_outlineView->InvalidateArea(&r, TRUE);
  }
  m_outlineView = nullptr;
  m_sourceChosen = 0;
  m_fixedOption = 0;
  m_target = nullptr;
  m_stroke = m_movingOutline = 0;
  m_strokeBefore = RasterImage();
  m_strokeStep = 0;
  STool::Deactivate(view, dc);
}

// ---------------------------------------------------------------------------
// Helpers

bool SToolCorrectVisual::Alive(SView* view, EBitmap* image) const {
  // An image may have gone since it was picked (deleted, or swapped by Undo).
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !image) return false;
  // The pointer is compared with the document's elements before it is followed, so an image that
  // has been deleted is never dereferenced.
  for (SElem* e : doc->m_elements)
    if (e == image) return !e->m_erased && image->m_pImage && image->m_pImage->m_bitmap.IsAllocated();
  return false;
}

EBitmap* SToolCorrectVisual::ImageUnder(SView* view, int x, int y) const {
  // Soften acts only on the top element.
  if (m_mode == kSoften) return rastertool::ImageOnTop(view, x, y, false);
  return rastertool::FindFirstImageFromTop(view, x, y, false);
}

// Moves the square into the picture without shrinking it, then takes the centre from the moved
// square. With radius 5 and centre x = 3 the square starts as -2 to 8, becomes 0 to 10, and the
// centre moves to 5. In a picture narrower than the square the right-hand test has the last word,
// so the left edge stays negative.
void SToolCorrectVisual::ClampSquare() {
  m_square = CRect(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius, m_centre.y + m_radius);
  m_square.NormalizeRect();
  if (!m_source || !m_source->m_pImage) return;
  const int w = m_source->m_pImage->m_bitmap.Width(), h = m_source->m_pImage->m_bitmap.Height();
  if (m_square.left < 0) m_square.OffsetRect(-m_square.left, 0);
  if (m_square.right > w) m_square.OffsetRect(-(m_square.right - w), 0);
  if (m_square.top < 0) m_square.OffsetRect(0, -m_square.top);
  if (m_square.bottom > h) m_square.OffsetRect(0, -(m_square.bottom - h));
  m_centre = CPoint((m_square.left + m_square.right) / 2, (m_square.top + m_square.bottom) / 2);
}

// The mask is rebuilt with the square because both must have the same size; MaskWeight gives 0 for
// a mask that does not fit.
void SToolCorrectVisual::SetRadius(int radius) {
  m_radius = std::max(1, radius);
  m_square = CRect(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius, m_centre.y + m_radius);
  BuildCloneMask();
}

void SToolCorrectVisual::BuildCloneMask() {
  const int w = std::max(0, static_cast<int>(m_square.Width())), h = std::max(0, static_cast<int>(m_square.Height()));
  m_mask.assign(static_cast<std::size_t>(w) * h, 0.0);
  if (w == 0 || h == 0) return;
  // A round gradient from black at the rim to white at the middle.
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distances are measured from pixel middles. With a 10 by 10 square the radius is 5: pixel
      // (5, 5) lies 0.71 from the centre and gets 218 / 255, while pixel (0, 0) lies 6.36 away and
      // gets 0.
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double level = std::clamp(1.0 - d / r, 0.0, 1.0);
      m_mask[static_cast<std::size_t>(y) * w + x] = static_cast<int>(level * 255.0) / 255.0;
    }
}

// A weight of 0 leaves the target pixel as it is, so a position outside the mask, or a mask of the
// wrong size, paints nothing.
double SToolCorrectVisual::MaskWeight(int column, int row) const {
  const int w = m_square.Width(), h = m_square.Height();
  if (column < 0 || row < 0 || column >= w || row >= h || m_mask.size() != static_cast<std::size_t>(w) * h) return 0.0;
  return m_mask[static_cast<std::size_t>(row) * w + column];
}

// The source is copied out before blending because source and target may be the same picture, and
// a dab could otherwise read pixels it has just painted. Entries start as CLR_INVALID, which
// BlendAt skips.
void SToolCorrectVisual::CopySourceSquare() {
  const int w = m_square.Width(), h = m_square.Height();
  m_work.assign(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h), CLR_INVALID);
  if (!m_source) return;
  const RasterImage& src = m_source->m_pImage->m_bitmap;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m_work[static_cast<std::size_t>(y) * w + x] = src.GetPixelColor(m_square.left + x, m_square.top + y);
}

// Not clipped to the picture on purpose: BlendAt counts its mask column and row from this corner,
// and clipping would shift the brush at the edges.
CRect SToolCorrectVisual::TargetSquare(CPoint p) const {
  CRect r(p.x - m_radius, p.y - m_radius, p.x + m_radius, p.y + m_radius);
  r.NormalizeRect();
  return r;
}

// The rectangle is put in order after each conversion, since either mapping may turn an axis
// round.
CRect SToolCorrectVisual::PixelRectToDev(SView* view, EBitmap* image, const CRect& pixels) const {
  CRect doc(image->PixelToDoc(pixels.TopLeft()), image->PixelToDoc(pixels.BottomRight()));
  doc.NormalizeRect();
  CRect dev = view->DocToDevRect(doc.left, doc.top, doc.right, doc.bottom);
  dev.NormalizeRect();
  return dev;
}

CPoint SToolCorrectVisual::PixelCentreDev(SView* view, EBitmap* image, CPoint pixel) const {
  const CPoint d = image->PixelToDoc(pixel);
  return view->DocToDev(d.x, d.y);
}

void SToolCorrectVisual::RepaintPixels(SView* view, EBitmap* image, const CRect& pixels) {
  // The corners convert through the pixels' middles: one pixel more on every
  // side, so that the whole of the edge pixels is repainted.
  const CRect around(pixels.left - 1, pixels.top - 1, pixels.right + 1, pixels.bottom + 1);
  CRect dev = PixelRectToDev(view, image, around);
  dev.InflateRect(2, 2);
  view->InvalidateArea(&dev, TRUE);
}

void SToolCorrectVisual::DrawBrushCircle(SView* view, const CRect& dev, CDC* dc) {
  std::unique_ptr<CDC> own;
  if (!dc) {
    own = view->CreateClientDC();
    if (!own) return;
    view->OnPrepareDC(own.get());
    dc = own.get();
  }
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  dc->Ellipse(&dev);
  dc->SetROP2(rop);
  // The local pen must leave the device context before it is destroyed at the end of the function.
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

// Works as a toggle: one call draws the outline, the next removes it, provided nothing moved in
// between. Code that changes the centre, radius, square or source calls it once before and once
// after.
void SToolCorrectVisual::ShowOutline(SView* view) {
  std::unique_ptr<CDC> dc = view ? view->CreateClientDC() : nullptr;
  if (!dc) return;
  view->OnPrepareDC(dc.get());
  DrawSourceOutline(view, dc.get());
}

void SToolCorrectVisual::DrawSourceOutline(SView* view, CDC* dc) {
  // Stays silent unless this is the outline's own view and the source still exists, so callers may
  // toggle without checking first.
  if (!dc || view != m_outlineView || !m_sourceChosen || !Alive(view, m_source)) return;
  const CRect r = PixelRectToDev(view, m_source, m_square);
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CPen wide(PS_SOLID, 3, RGB(128, 0, 0));
  CPen* oldPen = dc->SelectObject(&wide);
  dc->Ellipse(&r);
  CPen thin(PS_SOLID, 2, RGB(128, 0, 0));
  dc->SelectObject(&thin);
  dc->MoveTo(r.left + 5, r.top + 5);
  dc->LineTo(r.right - 5, r.bottom - 5);
  dc->MoveTo(r.right - 5, r.top + 5);
  dc->LineTo(r.left + 5, r.bottom - 5);
  // Selecting the original pen releases both local pens, as the thin one had replaced the wide
  // one.
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
  dc->SetROP2(rop);
}

// ---------------------------------------------------------------------------
// Clone (mode 0)

void SToolCorrectVisual::BlendAt(SView* view, CPoint t) {
  if (!Alive(view, m_target)) return;
  RasterImage& img = m_target->m_pImage->m_bitmap;
  const CRect dest = TargetSquare(t);
  const int mw = m_square.Width(), mh = m_square.Height();
  // The snapshot must match the square's present size. It would not after a radius change in the
  // middle of a stroke, and indexing it would then go wrong.
  if (m_work.size() != static_cast<std::size_t>(std::max(0, mw)) * std::max(0, mh)) return;
  for (int y = dest.top; y < dest.bottom; ++y)
    for (int x = dest.left; x < dest.right; ++x) {
      const int i = x - dest.left, j = y - dest.top;
      // Pixels beyond the picture are skipped one by one, so a brush hanging over the edge still
      // paints the part inside.
      if (!InImage(img, x, y) || i >= mw || j >= mh) continue;
      const COLORREF s = m_work[static_cast<std::size_t>(j) * mw + i];
      if (s == CLR_INVALID) continue;
      const double w = MaskWeight(i, j);
      const COLORREF d = img.GetPixelColor(x, y);
      // A weighted mean cut to a whole number: source 200, target 100 and weight 0.25 give 50 + 75
      // = 125.
      auto mix = [w](int sv, int dv) { return static_cast<int>(sv * w + dv * (1.0 - w)); };
      img.SetPixelColor(x, y, RGB(mix(GetRValue(s), GetRValue(d)), mix(GetGValue(s), GetGValue(d)),
                                  mix(GetBValue(s), GetBValue(d))));
    }
  RepaintPixels(view, m_target, dest);
}

void SToolCorrectVisual::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!view) {
    STool::OnLButtonDown(view, dc, flags, x, y);
    return;
  }
  // The soften press only records the stroke and shows the circle. The pixels change on the first
  // move or, for a plain click, on the release.
  if (m_mode == kSoften) {
    m_imageDC = false;
    m_work.clear();
    m_mask.clear();
    EBitmap* image = ImageUnder(view, x, y);
    m_target = image;
    m_outlineView = image ? view : nullptr;
    if (image && image->m_pImage->m_bitmap.IsAllocated()) {
      m_imageDC = true;
      const CPoint p = rastertool::ClientToPixel(view, image, x, y);
      // Half the brush width in whole pixels: a dimension of 9 gives d = 4, so the square spans 8
      // pixels.
      const int d = m_dimension / 2;
      m_brushDev = PixelRectToDev(view, image, CRect(p.x - d, p.y - d, p.x + d, p.y + d));
      // The undo copy is taken once, before the first change of the stroke.
      RecordStroke(view, image, view->GetDocument()->IsModified());
      // Converted after the stroke is recorded, so the copy kept for Escape still has the original
      // colour depth.
      if (image->m_pImage->m_bitmap.BitsPerPixel() < 16)
        image->SetColorResolution(24, image->m_pImage->m_bitmap.Order() == ColorOrder::BGR ? 4 : 0);
      view->InvalidateArea(&m_brushDev, TRUE);
    } else {
      m_target = nullptr;
      m_outlineView = nullptr;
    }
    STool::OnLButtonDown(view, dc, flags, x, y);
    return;
  }
  CPoint basePoint(x, y);
  // A source picture that has gone (deleted, or given back by Undo as another
  // element) is no source: this press chooses a new one.
  if (m_sourceChosen && !Alive(view, m_source)) {
    m_sourceChosen = 0;
    m_source = nullptr;
  }
  // Ctrl picks a new source at any time; without a source every press picks one. A press beside
  // all pictures keeps the present source.
  if ((flags & MK_CONTROL) || !m_sourceChosen) {
    if (EBitmap* image = ImageUnder(view, x, y)) {
      // Removes the old outline while the source and square still describe it.
      if (m_outlineView == view) ShowOutline(view);
      m_work.clear();
      m_source = image;
      MakeTrueColour(image);
      m_centre = rastertool::ClientToPixel(view, image, x, y);
      ClampSquare();
      m_sourceChosen = 1;
      BuildCloneMask();
      m_outlineView = view;
      ShowOutline(view);
    }
  } else {
    // The option is fixed for the whole stroke here, so pressing Insert while painting takes
    // effect with the next one.
    m_strokeFixed = m_fixedOption;
    m_work.clear();
    m_target = ImageUnder(view, x, y);
    if (m_target) MakeTrueColour(m_target);
    if (m_target && Alive(view, m_source) && view == m_outlineView) {
      // Read before the document is marked as changed, so that DropStroke can put the earlier
      // state back.
      const BOOL wasModified = view->GetDocument()->IsModified();
      view->GetDocument()->SetModified(TRUE);
      m_stroke = 1;
      // A press inside the outline drags it instead of painting, so no undo copy is taken.
      if (PixelRectToDev(view, m_source, m_square).PtInRect(CPoint(x, y))) {
        m_movingOutline = 1;
      } else {
        CopySourceSquare();
        RecordStroke(view, m_target, wasModified);
        const CPoint t = rastertool::ClientToPixel(view, m_target, x, y);
        BlendAt(view, t);
        // Remembers where the source stood, because the centre travels with the brush and returns
        // here when the stroke ends.
        m_strokeStart = m_centre;
        // The base handler gets the middle of the painted pixel. The next move measures its step
        // from that point, so steps are counted from pixel to pixel and rounding does not build
        // up.
        basePoint = PixelCentreDev(view, m_target, t);
      }
    }
  }
  STool::OnLButtonDown(view, dc, flags, basePoint.x, basePoint.y);
}

void SToolCorrectVisual::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  // Without the left button, in another view, or off the target picture, nothing is painted.
  // HitTest is reached only after Alive has confirmed the target.
  if (!view || !(flags & MK_LBUTTON) || view != m_outlineView || !Alive(view, m_target) ||
      !m_target->HitTest(view, x, y, 0)) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  ToolShared& s = Tools();
  CPoint point = view->DevToDoc(x, y);
  // Shift keeps the stroke on a vertical or horizontal line through the point of the press,
  // whichever is nearer to the pointer's direction.
  if (flags & MK_SHIFT) {
    if (IsAngleNearVertical(s.downPoint.x, s.downPoint.y, point.x, point.y))
      point.x = s.downPoint.x;
    else
      point.y = s.downPoint.y;
  }
  CPoint dev = view->DocToDev(point.x, point.y);
  if (m_mode == kSoften) {
    if (m_imageDC) {
      // Both the old and the new place are invalidated below, because the circle is drawn by the
      // overlay and its former trace must be repainted.
      const CRect old = m_brushDev;
      const CPoint p = m_target->DocToPixel(point);
      SoftenAt(view, p);
      const int d = m_dimension / 2;
      m_brushDev = PixelRectToDev(view, m_target, CRect(p.x - d, p.y - d, p.x + d, p.y + d));
      view->InvalidateArea(&old, TRUE);
      view->InvalidateArea(&m_brushDev, TRUE);
    }
    STool::OnMouseMove(view, dc, flags, dev.x, dev.y);
    return;
  }
  if (!m_sourceChosen || !m_stroke || !Alive(view, m_source)) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  // Rubs the outline out before the square moves; each branch below draws it again once.
  ShowOutline(view);
  if (m_movingOutline) {
    m_centre = rastertool::ClientToPixel(view, m_source, x, y);
    ClampSquare();
    // Moving the outline does not change its size, so the mask is normally kept and rebuilt only
    // when the sizes differ.
    if (m_mask.size() != static_cast<std::size_t>(m_square.Width()) * m_square.Height()) BuildCloneMask();
  } else {
    const CPoint t = m_target->DocToPixel(point);
    const CPoint p = m_target->DocToPixel(s.currentPoint);
    // The source follows the brush by the same number of pixels: if the target goes from (40, 40)
    // to (43, 38), a centre at (100, 100) goes to (103, 98). In a fixed stroke the snapshot taken
    // at the press is stamped at every point.
    if (!m_strokeFixed) {
      m_centre.Offset(t.x - p.x, t.y - p.y);
      ClampSquare();
      CopySourceSquare();
    }
    // The outline goes to its new place before the blend's repaint is
    // queued: that repaint draws the outline where it then is, and drawn
    // between the rubbing out and the drawing again it left pieces of it
    // behind along the stroke.
    ShowOutline(view);
    BlendAt(view, t);
    dev = PixelCentreDev(view, m_target, t);
    STool::OnMouseMove(view, dc, flags, dev.x, dev.y);
    return;
  }
  ShowOutline(view);
  STool::OnMouseMove(view, dc, flags, dev.x, dev.y);
}

void SToolCorrectVisual::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_mode == kSoften) {
    // Softens once more at the release point, which is what makes a click without a move take
    // effect.
    if (view && view == m_outlineView && m_imageDC && Alive(view, m_target) && m_target->HitTest(view, x, y, 0))
      SoftenAt(view, rastertool::ClientToPixel(view, m_target, x, y));
    if (m_imageDC && view) {
      CRect r = m_brushDev;
      view->InvalidateArea(&r, TRUE);
    }
    m_target = nullptr;
    m_outlineView = nullptr;
    m_imageDC = false;
    m_strokeBefore = RasterImage();
    m_strokeStep = 0;
    STool::OnLButtonUp(view, dc, flags, x, y);
    return;
  }
  // After painting, the source goes back to where the stroke began. An outline that was dragged is
  // left in its new place.
  if (!m_movingOutline && m_sourceChosen && m_stroke && view && view == m_outlineView) {
    ShowOutline(view);
    m_work.clear();
    m_centre = m_strokeStart;
    ClampSquare();
    ShowOutline(view);
  }
  m_stroke = 0;
  m_movingOutline = 0;
  // Frees the full picture copy, which is needed only while the stroke can still be dropped.
  m_strokeBefore = RasterImage();
  m_strokeStep = 0;
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------------------
// Soften (mode 1)

void SToolCorrectVisual::SoftenAt(SView* view, CPoint p) {
  if (!Alive(view, m_target)) return;
  RasterImage& img = m_target->m_pImage->m_bitmap;
  const int d = m_dimension / 2;
  CRect sq(p.x - d, p.y - d, p.x + d, p.y + d);
  sq.NormalizeRect();
  CRect part;
  // Only the part of the brush square that lies over the picture is copied and smoothed; a brush
  // wholly outside changes nothing.
  if (!part.IntersectRect(sq, CRect(0, 0, img.Width(), img.Height()))) return;
  RasterImage work;
  if (!img.CopyRect(work, part) || !work.IsAllocated()) return;
  // Smoothing runs on the copy, so the picture's own pixels stay untouched until the circle test
  // below selects them.
  work.Smooth(m_strength);
  // Inside the circle inscribed in the square the picture takes the softened
  // pixels; outside it keeps its own.
  const double cx = (sq.left + sq.right) / 2.0, cy = (sq.top + sq.bottom) / 2.0;
  // Taken from the whole square and not from the clipped part, so the brush stays round at the
  // picture's edge.
  const double rx = sq.Width() / 2.0, ry = sq.Height() / 2.0;
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) {
      const double ex = (x + 0.5 - cx) / rx, ey = (y + 0.5 - cy) / ry;
      // With d = 4 around (10, 10), pixel (6, 6) gives 0.77 + 0.77 and is skipped, while pixel (6,
      // 9) gives 0.77 + 0.02 and is softened.
      if (ex * ex + ey * ey > 1.0) continue;
      img.SetPixelColor(x, y, work.GetPixelColor(x - part.left, y - part.top));
    }
  RepaintPixels(view, m_target, sq);
}

// ---------------------------------------------------------------------------
// Keys and double-click

void SToolCorrectVisual::OnLButtonDblClk(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  if (!view) return;
  const auto& ask = rastertool::GetHooks().askReal;
  if (m_mode == kClone) {
    if (!m_sourceChosen || view != m_outlineView || !Alive(view, m_source)) return;
    // In clone mode the double-click counts only inside the source outline; in soften mode it
    // works anywhere in the view.
    if (!PixelRectToDev(view, m_source, m_square).PtInRect(CPoint(x, y))) return;
    double value = m_radius;
    if (!ask || !ask(view, kStrDimension, m_radius, &value)) return;
    // The outline is removed at its old size before the radius changes, and drawn again below at
    // the new size.
    ShowOutline(view);
    m_radius = std::max(1, static_cast<int>(value));
    if (m_panel) m_panel->SetDimension(m_radius);
    // The order matters: this rebuilds the square from the new radius, and the mask then takes its
    // size from the square.
    ClampSquare();
    BuildCloneMask();
    ShowOutline(view);
  } else {
    double value = m_dimension;
    if (!ask || !ask(view, kStrDimension, m_dimension, &value)) return;
    m_dimension = std::max(3, static_cast<int>(value));
    if (m_panel) m_panel->SetDimension(m_dimension);
  }
}

void SToolCorrectVisual::OnChar(SView* /*view*/, CDC* /*dc*/, UINT ch, UINT /*repeat*/, UINT flags) {
  if (m_mode != kSoften || (ch != '+' && ch != '-')) return;
  const bool up = ch == '+';
  // With this bit set the keys change the brush size, which has a lower limit of 3 and no upper
  // one; otherwise they change the strength, which they keep between 3 and 9.
  if (flags & 4) {
    if (up)
      ++m_dimension;
    else if (m_dimension > 3)
      --m_dimension;
    if (m_panel) m_panel->SetDimension(m_dimension);
  } else {
    if (up && m_strength < 9)
      ++m_strength;
    else if (!up && m_strength > 3)
      --m_strength;
    if (m_panel) m_panel->SetStrength(m_strength);
  }
}

void SToolCorrectVisual::OnKeyDown(SView* view, CDC* /*dc*/, UINT key, UINT /*repeat*/, UINT /*flags*/) {
  // Only the option for later strokes is switched; a running stroke goes on with the value it took
  // at the press.
  if (m_mode == kClone && key == VK_INSERT) m_fixedOption = !m_fixedOption;
  if (key == VK_ESCAPE) DropStroke(view);
}

// ---------------------------------------------------------------------------
// A stroke taken back

void SToolCorrectVisual::RecordStroke(SView* view, EBitmap* image, BOOL wasModified) {
  SDoc* doc = view->GetDocument();
  // A private copy of the pixels, kept beside the undo record because recording may add no step.
  m_strokeBefore = image->m_pImage->m_bitmap;
  m_strokeWasModified = wasModified;
  const int before = doc->m_undoStep;
  rastertool::RecordImageChange(doc, image);
  // Zero means that recording opened no new undo step; DropStroke then restores the pixels from
  // the private copy.
  m_strokeStep = doc->m_undoStep > before ? doc->m_undoStep : 0;
}

bool SToolCorrectVisual::DropStroke(SView* view) {
  // Dragging the outline does not count as painting, so Escape leaves it alone.
  const bool painting = m_mode == kSoften ? m_imageDC : (m_stroke && !m_movingOutline && m_sourceChosen);
  if (!view || view != m_outlineView || !painting || !Alive(view, m_target) || !m_strokeBefore.IsAllocated())
    return false;
  SDoc* doc = view->GetDocument();
  // Removes the outline while the square is still where it was last drawn.
  if (m_mode == kClone) ShowOutline(view);
  // The step is reverted only while it is still the newest one; otherwise another action would be
  // undone in its place.
  if (m_strokeStep != 0 && doc->m_undoStep == m_strokeStep) {
    // The step goes with the stroke; the taking back leaves the selection
    // as it was.
    std::vector<std::pair<SElem*, BOOL>> selected;
    for (SElem* e : doc->m_elements) selected.emplace_back(e, e->IsSelected());
    doc->RevertLastStep(view);
    for (auto& [e, was] : selected) e->Select(was);
    // The selection was set element by element, so the document's summary of selected kinds is
    // worked out again.
    doc->RebuildSelectionKindMask(doc->m_elements);
  } else {
    m_target->m_pImage->m_bitmap = m_strokeBefore;
  }
  // Set after either way of restoring, so the flag ends as it was before the press.
  doc->SetModified(m_strokeWasModified);
  rastertool::RepaintElement(view, m_target);
  m_strokeBefore = RasterImage();
  m_strokeStep = 0;
  if (m_mode == kSoften) {
    view->InvalidateArea(&m_brushDev, TRUE);
    // Without a target, further moves with the button still down fail the Alive test and soften
    // nothing.
    m_target = nullptr;
    m_outlineView = nullptr;
    m_imageDC = false;
  } else {
    m_work.clear();
    m_centre = m_strokeStart;
    ClampSquare();
    ShowOutline(view);
    // Moves after this paint nothing although the button may still be down, because OnMouseMove
    // asks for a running stroke.
    m_stroke = 0;
  }
  return true;
}
