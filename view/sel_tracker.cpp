/*
 * Keeps the frame and handles by which a selection is resized or moved with the mouse, and draws a
 * two-point caret line. A drag runs BeginDrag, DragTo as the pointer moves, then EndDrag. DragTo
 * offsets the starting document rectangle, AdjustRect constrains the result into m_current, and
 * OnChangedRect turns the change from m_starting to m_current into m_transform; m_rect is the
 * device-pixel copy. DragTo paints nothing: it invalidates the old and new areas, and
 * RedrawFeedback draws them from m_drawnTransform and m_drawnRect.
 */
#include "view/sel_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "tools/tool.h"
#include "view/view.h"

namespace {

// Cuts toward zero, so a mirrored size loses its fraction as a plain one does: 12.7 gives 12 and
// -12.7 gives -12.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

// Both rectangles are in device pixels. The selection supplies the document geometry and the
// flatness flags, while trackerRect supplies the frame that is drawn and hit. Without a view no
// document rectangle is computed here.
SSelTracker::SSelTracker(SView* view, const CRect& selection, const CRect& trackerRect)
    : m_view(view), m_rect(trackerRect), m_initial(trackerRect) {
  m_zeroWidth = selection.left == selection.right;
  m_zeroHeight = selection.top == selection.bottom;
  m_transform.SetIdentity();
  m_previous.SetIdentity();
  m_drawnTransform.SetIdentity();
  if (m_view) {
    m_starting = FromDevice(selection);
    m_current = m_starting;
  }
}

// Needs a view. In a DocRect y grows upward, so top is normally the larger y and top - bottom is a
// height.
DocRect SSelTracker::FromDevice(const CRect& d) const {
  const CRect r = m_view->DevToDocRect(d.left, d.top, d.right, d.bottom);
  // Swap the second and fourth members: the second becomes the upper y.
  return DocRect{r.left, r.bottom, r.right, r.top};
}

CRect SSelTracker::ToDevice(const DocRect& r) const {
  return m_view->DocToDevRect(r.left, r.top, r.right, r.bottom);
}

// Bit i stands for handle i. A selection without width keeps handles 4 and 6, one without height 5
// and 7, because a zero extent cannot be scaled. Width is tested first, so a single point gets 4
// and 6.
UINT SSelTracker::GetHandleMask() const {
  if (m_zeroWidth) return 0x50;
  if (m_zeroHeight) return 0xA0;
  return 0xFF;
}

CRect SSelTracker::GetHandleRect(int handle) const { return HandleRectOf(m_rect, handle); }

// The rectangle is normalized first, so after a mirrored drag the handles are still named by where
// they appear on the screen. An unknown handle gives an empty rectangle, which no point hits.
CRect SSelTracker::HandleRectOf(CRect r, int handle) const {
  r.NormalizeRect();
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  CPoint c;
  switch (handle) {
    case kHitTopLeft: c = CPoint(r.left, r.top); break;
    case kHitTopRight: c = CPoint(r.right, r.top); break;
    case kHitBottomRight: c = CPoint(r.right, r.bottom); break;
    case kHitBottomLeft: c = CPoint(r.left, r.bottom); break;
    case kHitTop: c = CPoint(cx, r.top); break;
    case kHitRight: c = CPoint(r.right, cy); break;
    case kHitBottom: c = CPoint(cx, r.bottom); break;
    case kHitLeft: c = CPoint(r.left, cy); break;
    default: return CRect();
  }
  // The extra 1 makes up for the exclusive right and bottom edges and centres the square on its
  // point: a handle size of 6 gives h = 3 and a square of 7 pixels.
  const int h = std::max(m_handleSize / 2, 1);
  return CRect(c.x - h, c.y - h, c.x + h + 1, c.y + h + 1);
}

// Handles are tried before the inside, since they overlap the frame; where two overlap on a small
// frame, the lower number wins.
int SSelTracker::HitTest(CPoint p) const {
  const UINT mask = GetHandleMask();
  for (int i = 0; i < 8; ++i) {
    if (!(mask & (1u << i))) continue;
    if (GetHandleRect(i).PtInRect(p)) return i;
  }
  CRect inside = m_rect;
  inside.NormalizeRect();
  // A flat selection (a horizontal or vertical line) can still be grabbed.
  if (inside.Width() < 4) inside.InflateRect(2, 0);
  // PtInRect finds nothing in a rectangle of zero height, so a flat one gains 2 pixels above and
  // below.
  if (inside.Height() < 4) inside.InflateRect(0, 2);
  return inside.PtInRect(p) ? kHitMiddle : kHitNothing;
}

ViewCursor SSelTracker::CursorOfHit(int hit) {
  switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight:
      return ViewCursor::SizeNWSE;
    case kHitTopRight:
    case kHitBottomLeft:
      return ViewCursor::SizeNESW;
    case kHitTop:
    case kHitBottom:
      return ViewCursor::SizeNS;
    case kHitLeft:
    case kHitRight:
      return ViewCursor::SizeWE;
    case kHitMiddle:
      return ViewCursor::SizeAll;
    default:
      return ViewCursor::Arrow;
  }
}

// Measured from the frame given at construction, not from m_rect, so it does not follow a drag. It
// is 3 pixels wide and 6 high, just left of the lower-left corner and centred on its height.
CRect SSelTracker::GetRotationHandleRect() const {
  CRect r(m_initial.left - 3, m_initial.bottom - 3, m_initial.left, m_initial.bottom + 3);
  r.NormalizeRect();
  return r;
}

void SSelTracker::Draw(CDC* dc) const {
  // During a drag RedrawFeedback draws the frame instead; drawing here too would show a second
  // one.
  if (!dc || m_dragging) return;
  CRect r = m_rect;
  r.NormalizeRect();
  CPen pen(PS_DOT, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  POINT frame[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  dc->Polyline(frame, 5);
  dc->SelectObject(oldPen);
  const UINT mask = GetHandleMask();
  for (int i = 0; i < 8; ++i) {
    if (!(mask & (1u << i))) continue;
    const CRect h = GetHandleRect(i);
    dc->FillSolidRect(&h, RGB(0, 0, 0));
  }
}

// ---------------------------------------------------------------------------
// The constrained rectangle

void SSelTracker::AdjustRect(int h, CRect* d) {
  // The device rectangle is both input and answer. The handle is remembered because OnChangedRect
  // chooses its transform by it.
  m_handle = h;
  if (!m_view) return;
  m_current = FromDevice(*d);
  // A reference: each correction below lands directly in m_current, which OnChangedRect reads
  // afterwards.
  DocRect& c = m_current;
  const DocRect& s = m_starting;
  if (h >= 0 && h <= 7) {
    // A flat starting side counts as 1 to keep the ratios finite.
    const double sw = (s.right - s.left) ? (s.right - s.left) : 1;
    const double sh = (s.top - s.bottom) ? (s.top - s.bottom) : 1;
    const double cw = c.right - c.left, ch = c.top - c.bottom;
    const double rx = cw / sw, ry = ch / sh;
    // Corners keep the starting proportions, and the larger ratio wins. A 100 x 50 start dragged
    // by its top right corner to 150 x 100 has ratios 1.5 and 2, so the width becomes 100 * 2 =
    // 200.
    const bool yDominant = std::abs(rx) < std::abs(ry);
    const bool normal = (cw >= 0) == (ch >= 0);
    // Keeps the recomputed side on the side of the fixed corner where the pointer is. With the
    // same start dragged to -150 x 100, the sign is -1 and the width becomes -200 instead of
    // jumping back to 200.
    const int sg = normal ? 1 : -1;
    // In each corner case only the edges at the dragged corner change, so the opposite corner
    // stays fixed. Side handles are left free, and so is a rectangle pulled to zero height.
    if (ch != 0) {
      switch (h) {
        case kHitTopLeft:
          if (yDominant)
            c.left = c.right - sg * Trunc(sw * ry);
          else
            c.top = c.bottom + sg * Trunc(sh * rx);
          break;
        case kHitTopRight:
          if (yDominant)
            c.right = c.left + sg * Trunc(sw * ry);
          else
            c.top = c.bottom + sg * Trunc(sh * rx);
          break;
        case kHitBottomRight:
          if (yDominant)
            c.right = c.left + sg * Trunc(sw * ry);
          else
            c.bottom = c.top - sg * Trunc(sh * rx);
          break;
        case kHitBottomLeft:
          if (yDominant)
            c.left = c.right - sg * Trunc(sw * ry);
          else
            c.bottom = c.top - sg * Trunc(sh * rx);
          break;
        default:
          break;
      }
    }
    // Read-outs: the dragged corner, or the middle of the dragged side.
    const CRect dev = ToDevice(c);
    CPoint p;
    switch (h) {
      case kHitTopLeft: p = CPoint(dev.left, dev.top); break;
      case kHitTopRight: p = CPoint(dev.right, dev.top); break;
      case kHitBottomRight: p = CPoint(dev.right, dev.bottom); break;
      case kHitBottomLeft: p = CPoint(dev.left, dev.bottom); break;
      case kHitTop: p = CPoint((dev.left + dev.right) / 2, dev.top); break;
      case kHitRight: p = CPoint(dev.right, (dev.top + dev.bottom) / 2); break;
      case kHitBottom: p = CPoint((dev.left + dev.right) / 2, dev.bottom); break;
      default: p = CPoint(dev.left, (dev.top + dev.bottom) / 2); break;
    }
    m_view->ShowSelectionSize();
    m_view->ShowCoordinates(p.x, p.y);
    *d = dev;
    return;
  }

  // A move.
  const ViewSettings& vs = GetViewSettings();
  // Snapping applies only while the grid is shown and its step is at least one document unit. The
  // device top left corner is snapped and the whole rectangle shifted by the difference, so its
  // size is kept.
  if (vs.snapGrid && m_view->m_showGrid) {
    if (GridStepDocUnits() >= 1.0) {
      CRect dev = ToDevice(c);
      const CPoint corner = m_view->DevToDoc(dev.left, dev.top);
      const CPoint snapped = SnapToDrawnGrid(corner);
      const CPoint target = m_view->DocToDev(snapped.x, snapped.y);
      dev.OffsetRect(target.x - dev.left, target.y - dev.top);
      c = FromDevice(dev);
    }
  }
  // Shift holds the move to one axis through the starting centre by cancelling the other offset.
  // Coming after the grid, it overrides the snap on the cancelled axis.
  if (g_shiftDown) {
    const int scx = (s.left + s.right) / 2, scy = (s.top + s.bottom) / 2;
    const int ccx = (c.left + c.right) / 2, ccy = (c.top + c.bottom) / 2;
    if (IsAngleNearVertical(scx, scy, ccx, ccy)) {
      const int dx = scx - ccx;
      c.left += dx;
      c.right += dx;
    } else {
      const int dy = scy - ccy;
      c.top += dy;
      c.bottom += dy;
    }
  }
  // Guides come last, so they work on the rectangle already snapped and held to an axis. They take
  // it with the lower y second, hence the exchange of top and bottom before and after.
  if (vs.lineMag) {
    CRect r(c.left, c.bottom, c.right, c.top);
    r.NormalizeRect();
    m_view->Host().SnapRectToGuides(&r);
    c = DocRect{r.left, r.bottom, r.right, r.top};
  }
  const CRect dev = ToDevice(c);
  m_view->ShowCoordinates(dev.left, dev.bottom);
  CRect out = dev;
  if (out.top > out.bottom) std::swap(out.top, out.bottom);
  *d = out;
}

// The transform is computed afresh from m_starting to m_current at each step, never multiplied
// onto the last one, so rounding does not build up over a drag.
void SSelTracker::OnChangedRect() {
  if (!m_view) return;
  const DocRect& o = m_starting;
  const DocRect& c = m_current;
  const double ow = (o.right - o.left) ? (o.right - o.left) : 1;
  const double oh = (o.top - o.bottom) ? (o.top - o.bottom) : 1;
  const double cw = c.right - c.left, ch = c.top - c.bottom;
  const double rx = cw / ow, ry = ch / oh;
  Matrice next;
  bool set = false;
  switch (m_handle) {
    case kHitTopLeft:
    case kHitTopRight:
    case kHitBottomRight:
    case kHitBottomLeft: {
      m_previous = m_transform;
      // Every corner scales about the opposite corner while both ratios are
      // finite and non-zero; a drag that comes back to the starting width
      // still follows the pointer.
      if (rx != 0 && ry != 0) {
        // The fixed point is the corner opposite the handle, which AdjustRect left in place.
        // Dragging the top right corner of a 100 x 50 selection to 200 x 100 scales by 2 about its
        // lower left.
        double fx = 0, fy = 0;
        switch (m_handle) {
          case kHitTopLeft: fx = c.right; fy = c.bottom; break;
          case kHitTopRight: fx = c.left; fy = c.bottom; break;
          case kHitBottomRight: fx = c.left; fy = c.top; break;
          default: fx = c.right; fy = c.top; break;
        }
        next.SetScaleAbout(fx, fy, rx, ry);
        m_transform = next;
      }
      return;
    }
    case kHitTop:
      // At a ratio of 0.01 or less the last transform is kept, so a side drag never flattens the
      // selection into a scale that cannot be undone. With the other factor 1, only one coordinate
      // of the fixed point matters.
      if (std::abs(ry) > 0.01) { next.SetScaleAbout(c.left, c.bottom, 1, ry); set = true; }
      break;
    case kHitRight:
      if (std::abs(rx) > 0.01) { next.SetScaleAbout(c.left, c.bottom, rx, 1); set = true; }
      break;
    case kHitBottom:
      if (std::abs(ry) > 0.01) { next.SetScaleAbout(c.right, c.top, 1, ry); set = true; }
      break;
    case kHitLeft:
      if (std::abs(rx) > 0.01) { next.SetScaleAbout(c.right, c.bottom, rx, 1); set = true; }
      break;
    default:
      // In a move all edges shift alike, so the right and top edges give the whole translation.
      if (c.right - o.right != 0 || c.top - o.top != 0) {
        next.SetTranslation(c.right - o.right, c.top - o.top);
        set = true;
      }
      break;
  }
  if (set) {
    m_previous = m_transform;
    m_transform = next;
  }
}

// ---------------------------------------------------------------------------
// The drag

void SSelTracker::BeginDrag(int hit, CPoint p) {
  m_dragging = true;
  m_changed = false;
  m_handle = hit;
  // The press is held in document units, so a scroll during the drag does not shift the offset
  // measured from it.
  m_dragStart = m_view ? m_view->DevToDoc(p.x, p.y) : p;
  m_dragStartRect = m_rect;
  m_feedbackShown = false;
  m_current = m_starting;
  m_transform.SetIdentity();
  m_previous.SetIdentity();
}

bool SSelTracker::DragTo(CPoint p, CDC* /*dc*/) {
  if (!m_dragging || !m_view) return false;
  const CPoint q = m_view->DevToDoc(p.x, p.y);
  const int dx = q.x - m_dragStart.x, dy = q.y - m_dragStart.y;
  // Starts from m_starting with the full offset each time. Adding to the last result would pile up
  // the snapping and proportion corrections of earlier steps.
  DocRect r = m_starting;
  switch (m_handle) {
    case kHitTopLeft: r.left += dx; r.top += dy; break;
    case kHitTopRight: r.right += dx; r.top += dy; break;
    case kHitBottomRight: r.right += dx; r.bottom += dy; break;
    case kHitBottomLeft: r.left += dx; r.bottom += dy; break;
    case kHitTop: r.top += dy; break;
    case kHitRight: r.right += dx; break;
    case kHitBottom: r.bottom += dy; break;
    case kHitLeft: r.left += dx; break;
    default: r.left += dx; r.right += dx; r.top += dy; r.bottom += dy; break;
  }
  CRect dev = ToDevice(r);
  AdjustRect(m_handle, &dev);
  // The constrained rectangle has not moved since the last step, so there is nothing to draw
  // again.
  if (dev == m_rect && m_changed) return false;
  // Until something has changed, a rectangle equal to the one BeginDrag saved does not count:
  // m_changed stays false and EndDrag answers false.
  if (dev == m_dragStartRect && !m_changed) return false;
  m_rect = dev;
  OnChangedRect();
  m_rect = ToDevice(m_current);
  m_changed = true;
  // The feedback is part of the picture while the drag lasts: where it was
  // and where it goes are drawn again.
  InvalidateFeedback();
  // These are the values FeedbackArea measures from, so they may change only between the two
  // invalidations; set earlier, the old outline would stay on the screen. On the first step the
  // earlier call finds an empty area.
  m_drawnTransform = m_transform;
  m_drawnRect = m_current;
  m_feedbackShown = true;
  InvalidateFeedback();
  return true;
}

void SSelTracker::HideFeedback(CDC* /*dc*/) {
  // Around a scroll: the area is drawn again at the new mapping.
  InvalidateFeedback();
}

// Paints nothing itself. The area is measured with the view's mapping at the time of the call, so
// after a scroll it covers the new place.
void SSelTracker::ShowFeedback(CDC* /*dc*/) { InvalidateFeedback(); }

bool SSelTracker::EndDrag(CDC* /*dc*/) {
  if (!m_dragging) return false;
  // Must come before the flags are cleared: FeedbackArea is empty without them, and the last
  // outline would not be erased.
  InvalidateFeedback();
  m_feedbackShown = false;
  m_dragging = false;
  // The device rectangle follows the document one, whatever scrolled since.
  if (m_view && m_changed) m_rect = ToDevice(m_current);
  // A drag past the opposite edge can leave the edges exchanged.
  m_rect.NormalizeRect();
  // True only when the document rectangle ends somewhere else; dragging out and back to the start
  // counts as no change.
  return m_changed && !(m_current == m_starting);
}

void SSelTracker::PreparePreview() {
  // The outline is collected once and kept in its untransformed document coordinates, so later
  // steps only transform it.
  if (m_previewReady || !m_view) return;
  m_view->CollectSelectionOutline(m_outline);
  m_previewReady = true;
}

void SSelTracker::FeedbackPolylines(std::vector<std::vector<POINT>>& out) const {
  out.clear();
  if (!m_view) return;
  const_cast<SSelTracker*>(this)->PreparePreview();
  const Matrice& m = m_drawnTransform;
  std::vector<POINT> pts;
  for (const auto& poly : m_outline) {
    pts.clear();
    pts.reserve(poly.size());
    for (const CPoint& p : poly) {
      double x = p.x, y = p.y;
      m.TransformPoint(x, y);
      const CPoint d = m_view->DocToDev(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
      // Neighbouring points that fall on the same pixel are merged, which shortens the lines when
      // zoomed out. A line reduced to a single pixel is dropped below.
      if (!pts.empty() && pts.back().x == d.x && pts.back().y == d.y) continue;
      pts.push_back(POINT{d.x, d.y});
    }
    if (pts.size() >= 2) out.push_back(pts);
  }
}

CRect SSelTracker::FeedbackFrame() const {
  CRect r = ToDevice(m_drawnRect);
  r.NormalizeRect();
  return r;
}

CRect SSelTracker::FeedbackArea() const {
  if (!m_view || !m_dragging || !m_feedbackShown) return CRect();
  std::vector<std::vector<POINT>> lines;
  FeedbackPolylines(lines);
  CRect area = FeedbackFrame();
  for (const auto& line : lines)
    for (const POINT& p : line) {
      area.left = std::min<LONG>(area.left, p.x);
      area.top = std::min<LONG>(area.top, p.y);
      area.right = std::max<LONG>(area.right, p.x);
      area.bottom = std::max<LONG>(area.bottom, p.y);
    }
  // Leaves room for the handles and pens outside the frame: with a handle size of 6 the handles
  // reach about 4 pixels out and the margin is 9.
  const int margin = m_handleSize + 3;
  area.InflateRect(margin, margin);
  return area;
}

void SSelTracker::InvalidateFeedback() const {
  CRect area = FeedbackArea();
  if (area.IsRectEmpty()) return;
  m_view->InvalidateArea(&area, FALSE);
}

void SSelTracker::RedrawFeedback(CDC* dc) const {
  if (!dc || !m_dragging || !m_feedbackShown) return;
  // Dotted black on white, seen on any colour: the selection's outline where
  // the drag takes it, and the frame with its handles.
  std::vector<std::vector<POINT>> lines;
  FeedbackPolylines(lines);
  const CRect f = FeedbackFrame();
  lines.push_back({POINT{f.left, f.top}, POINT{f.right, f.top}, POINT{f.right, f.bottom}, POINT{f.left, f.bottom},
                   POINT{f.left, f.top}});
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen dots(PS_DOT, 1, RGB(0, 0, 0));
  // The solid white lines go first and the black dots over them; in the other order the white
  // would cover the dots.
  CPen* oldPen = dc->SelectObject(&white);
  for (const auto& line : lines) dc->Polyline(line.data(), static_cast<int>(line.size()));
  dc->SelectObject(&dots);
  for (const auto& line : lines) dc->Polyline(line.data(), static_cast<int>(line.size()));
  // Both pens are local, so the old one goes back before they are destroyed while still selected.
  dc->SelectObject(oldPen);
  const UINT mask = GetHandleMask();
  for (int i = 0; i < 8; ++i) {
    if (!(mask & (1u << i))) continue;
    const CRect h = HandleRectOf(f, i);
    dc->FillSolidRect(&h, RGB(0, 0, 0));
  }
  dc->SetROP2(oldRop);
}

// ---------------------------------------------------------------------------
// Caret

void SCursor::Init(int x1, int y1, int x2, int y2) {
  m_a = CPoint(x1, y1);
  m_b = CPoint(x2, y2);
  m_copyA = m_a;
  m_copyB = m_b;
}

void SCursor::Draw(SView* view, CDC* dc, BOOL black) const {
  if (!view || !dc) return;
  // Equal ends mean there is no caret to draw.
  if (m_a == m_b) return;
  // With a white pen, XOR inverts what lies below, so a second identical call restores the
  // picture, provided the ends and the view's mapping are unchanged in between. R2_BLACK ignores
  // the pen colour and leaves a black line.
  const int old = dc->SetROP2(black ? R2_BLACK : R2_XORPEN);
  CPen pen(PS_SOLID, 2, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  const CPoint a = view->DocToDev(m_a.x, m_a.y), b = view->DocToDev(m_b.x, m_b.y);
  dc->MoveTo(a.x, a.y);
  dc->LineTo(b.x, b.y);
  dc->SelectObject(oldPen);
  dc->SetROP2(old);
}
