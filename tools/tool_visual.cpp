/*
 * Rotates or skews the selection by dragging, or turns it so that a clicked segment lies level or
 * upright. Begin binds the tool to a view and sets up the frame and its marker, which are painted
 * as an XOR overlay until Deactivate unbinds it. A press collects the selection's outlines as
 * device points, a move maps those same points into m_preview, and the release applies the final
 * angle to the document once. Orthogonal mode does its work on the press. What is drawn in XOR is
 * erased by drawing it again, so the draws must stay paired.
 */
#include "tools/tool_visual.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/large_pages.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "view/view.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSkew = kPi * 45.0 / 180.0;
constexpr UINT kStrAngle = 2690;
// Half the marker's size in pixels, so it looks the same at any zoom.
constexpr int kMarkerHalf = 8;

SToolVisualTrans::PointPrompt& Prompt() {
  static SToolVisualTrans::PointPrompt prompt;
  return prompt;
}

// The selection box normalised to (l, b, r, t) in the rectangle's slots
// left, top, right, bottom (b <= t).
CRect SelectionBox(SDoc& doc, bool withPen) {
  CRect r = doc.GetSelectionBounds(false, 0, withPen);
  r.NormalizeRect();
  return r;
}

// Corners 0 and 1 are the edge with the smaller y, 2 and 3 the opposite edge, and point 4 repeats
// the first so that a polyline closes. The skew relies on this order: it holds 0 and 1 and moves 2
// and 3.
void FrameOf(const CRect& r, CPoint* frame) {
  frame[0] = CPoint(r.left, r.top);
  frame[1] = CPoint(r.right, r.top);
  frame[2] = CPoint(r.right, r.bottom);
  frame[3] = CPoint(r.left, r.bottom);
  frame[4] = frame[0];
}

// A pen and the NOTXOR mode selected for the overlay, restored on leaving.
class OverlayPen {
 public:
  explicit OverlayPen(CDC* dc) : m_dc(dc), m_pen(PS_SOLID, 1, RGB(0, 0, 128)) {
    m_oldRop = dc->SetROP2(R2_NOTXORPEN);
    m_oldPen = dc->SelectObject(&m_pen);
    m_oldBrush = dc->SelectStockObject(NULL_BRUSH);
  }
  // Runs before m_pen is destroyed, so the pen is out of the device context by the time its handle
  // is deleted.
  ~OverlayPen() {
    if (m_oldBrush) m_dc->SelectObject(m_oldBrush);
    if (m_oldPen) m_dc->SelectObject(m_oldPen);
    m_dc->SetROP2(m_oldRop);
  }
  OverlayPen(const OverlayPen&) = delete;
  OverlayPen& operator=(const OverlayPen&) = delete;

 private:
  CDC* m_dc;
  CPen m_pen;
  int m_oldRop = R2_COPYPEN;
  CPen* m_oldPen = nullptr;
  CGdiObject* m_oldBrush = nullptr;
};

CString AngleText(double degrees) {
  CString value;
  SCalcul::FormatDecimals(value, degrees, std::max(GetViewSettings().precision, 0));
  return LoadStringId(kStrAngle) + CString(" ") + value;
}

// The nearest chord of a polyline to c: its direction, or 0 without a chord.
double NearestChordAngle(const CPoint* pts, int n, CPoint c) {
  // With fewer than two points the loop does not run and the answer is 0, which OrthogonalTurn
  // maps to no turn. On equal distances the earlier chord stays.
  int best = -1;
  double bestDistance = 0;
  for (int k = 1; k < n; ++k) {
    const double d = SCalcul::DistancePointToSegmentD(c.x, c.y, pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
    if (best < 0 || d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  if (best < 0) return 0.0;
  return SCalcul::GetVectorAngle(pts[best - 1].x, pts[best - 1].y, pts[best].x, pts[best].y);
}

}  // namespace

// Both callbacks hold this, so the tool has to outlive their registration.
SToolVisualTrans::SToolVisualTrans() : STool(kToolVisualTrans) {
  SetToolOverlay(kToolVisualTrans, [this](SView* view, CDC* dc) { DrawHandles(view, dc); });
  SetToolSelectionFollower(kToolVisualTrans, [this](SView* view) { FollowSelection(view); });
}

CRect SToolVisualTrans::FrameArea(SView* view, const CPoint* frame) const {
  const CPoint first = view->DocToDev(frame[0].x, frame[0].y);
  CRect box(first.x, first.y, first.x, first.y);
  for (int i = 1; i < 5; ++i) {
    const CPoint d = view->DocToDev(frame[i].x, frame[i].y);
    box.left = std::min<LONG>(box.left, d.x);
    box.right = std::max<LONG>(box.right, d.x);
    box.top = std::min<LONG>(box.top, d.y);
    box.bottom = std::max<LONG>(box.bottom, d.y);
  }
  box.InflateRect(3, 3);
  return box;
}

// A little larger than the drawn circle, and one pixel more to the right and below, where a
// rectangle leaves out its last pixel. A centre at (100, 100) gives (90, 90) to (111, 111).
CRect SToolVisualTrans::MarkerArea(SView* view, CPoint at) const {
  const CPoint c = MarkerCentre(view, at);
  return CRect(c.x - kMarkerHalf - 2, c.y - kMarkerHalf - 2, c.x + kMarkerHalf + 3, c.y + kMarkerHalf + 3);
}

void SToolVisualTrans::FollowSelection(SView* view) {
  if (!view || view != m_view || m_mode == kOrthogonal) return;
  // During a gesture the handles belong to the drag, and a change here would break the XOR
  // pairing.
  if (m_rotating || m_pivotDragging || m_skewDragging) return;
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  const CRect r = SelectionBox(*doc, false);
  if (r.IsRectEmpty()) return;
  CPoint frame[5];
  FrameOf(r, frame);
  CPoint* shown = m_mode == kRotation ? m_rotFrame : m_skewFrame;
  if (std::equal(frame, frame + 5, shown)) return;
  CRect area = FrameArea(view, shown);
  CRect marker = MarkerArea(view, m_mode == kRotation ? m_pivot : m_skewHandle);
  // The old places are invalidated before the frame and marker are changed, the new ones after;
  // both are needed, or the old drawing stays on the screen.
  view->InvalidateArea(&area, TRUE);
  view->InvalidateArea(&marker, TRUE);
  if (m_mode == kRotation) {
    // A pivot at the frame's centre stays at the centre of the new frame.
    const CPoint oldCentre((shown[0].x + shown[2].x) / 2, (shown[0].y + shown[2].y) / 2);
    // For a frame (0, 0) to (100, 50) that moves to (20, 0) to (120, 50) the pivot goes from (50,
    // 25) to (70, 25). A pivot placed elsewhere is left where it is.
    if (m_pivot == oldCentre) m_pivot = CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  } else {
    m_skewHandle = CPoint(r.right, r.bottom);
  }
  std::copy(frame, frame + 5, shown);
  area = FrameArea(view, shown);
  marker = MarkerArea(view, m_mode == kRotation ? m_pivot : m_skewHandle);
  view->InvalidateArea(&area, TRUE);
  view->InvalidateArea(&marker, TRUE);
}

SToolVisualTrans& VisualTransTool() { return *static_cast<SToolVisualTrans*>(FindTool(kToolVisualTrans)); }

void SToolVisualTrans::SetPointPrompt(PointPrompt prompt) { Prompt() = std::move(prompt); }

// Erases nothing on the screen: the outlines have to be hidden first or repainted over. The source
// blocks keep their storage for the next gesture.
void SToolVisualTrans::ClearArrays() {
  m_outlinesShown = false;
  m_preview.clear();
  m_sourceCount = 0;
  m_counts.clear();
}

// Points go into blocks of kSourceBlock, so a growing list does not move those already stored. The
// count alone tells which block is in use; blocks past it may still hold points of an earlier
// gesture.
void SToolVisualTrans::KeepSource(const CPoint& dev) {
  const size_t block = m_sourceCount / kSourceBlock;
  if (block == m_sourceBlocks.size()) {
    m_sourceBlocks.emplace_back();
    platform::ReserveToFill(m_sourceBlocks.back(), kSourceBlock, kSourceBlock);
  }
  std::vector<CPoint>& points = m_sourceBlocks[block];
  if (m_sourceCount % kSourceBlock == 0) points.clear();  // a block of an earlier gesture
  points.push_back(dev);
  ++m_sourceCount;
}

// Visits the points in the order they were kept. The last block is read only as far as
// m_sourceCount reaches: with two points more than one full block, the rounds read kSourceBlock
// and then 2.
template <class F>
void SToolVisualTrans::ForEachSource(F&& f) const {
  for (size_t at = 0, block = 0; at < m_sourceCount; ++block) {
    const CPoint* p = m_sourceBlocks[block].data();
    const size_t n = std::min(kSourceBlock, m_sourceCount - at);
    for (size_t k = 0; k < n; ++k) f(p[k]);
    at += n;
  }
}

// A scroll or zoom during the drag makes the stored pixels stale, so the outlines are collected
// again for the new mapping. The mapping of the first collection is passed on, so that the same
// points are kept as before.
void SToolVisualTrans::FollowMapping(SView* view) {
  if (view->DocToDevMapping() == m_sourceMapping) return;
  const DevMapping gathered = m_gatherMapping;
  CollectOutlines(view, &gathered);
}

// ---------------------------------------------------------------------------
// Overlay

CPoint SToolVisualTrans::MarkerCentre(SView* view, CPoint p) const {
  // Drawing, hit testing and repainting of the marker take the centre from here, so they agree on
  // the pixel.
  CRect r = view->DocToDevRect(p.x - 1000, p.y - 1000, p.x + 1000, p.y + 1000);
  r.NormalizeRect();
  return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool SToolVisualTrans::InMarker(SView* view, CPoint doc, int x, int y) const {
  const CPoint c = MarkerCentre(view, doc);
  const CRect zone(c.x - kMarkerHalf, c.y - kMarkerHalf, c.x + kMarkerHalf, c.y + kMarkerHalf);
  return zone.PtInRect(CPoint(x, y));
}

// Takes drawing units. A second call at the same point rubs the marker out, which the drags use.
void SToolVisualTrans::DrawMarkerAt(SView* view, CDC* dc, int x, int y) {
  if (!view || view != m_view || !dc) return;
  const CPoint c = MarkerCentre(view, CPoint(x, y));
  OverlayPen pen(dc);
  dc->Ellipse(c.x - kMarkerHalf, c.y - kMarkerHalf, c.x + kMarkerHalf, c.y + kMarkerHalf);
  dc->MoveTo(c.x - kMarkerHalf, c.y);
  dc->LineTo(c.x + kMarkerHalf, c.y);
  dc->MoveTo(c.x, c.y - kMarkerHalf);
  dc->LineTo(c.x, c.y + kMarkerHalf);
}

void SToolVisualTrans::DrawCentreMarker(SView* view, CDC* dc) {
  if (m_mode == kRotation)
    DrawMarkerAt(view, dc, m_pivot.x, m_pivot.y);
  else if (m_mode == kSkew)
    DrawMarkerAt(view, dc, m_skewHandle.x, m_skewHandle.y);
}

void SToolVisualTrans::DrawHandles(SView* view, CDC* dc) {
  if (!view || view != m_view || !dc || m_mode == kOrthogonal) return;
  const CPoint* frame = m_mode == kRotation ? m_rotFrame : m_skewFrame;
  {
    OverlayPen pen(dc);
    CPoint dev[5];
    for (int i = 0; i < 5; ++i) dev[i] = view->DocToDev(frame[i].x, frame[i].y);
    dc->Polyline(dev, 5);
  }
  DrawCentreMarker(view, dc);
}

void SToolVisualTrans::DrawOutlines(CDC* dc) {
  if (!dc || m_preview.size() < 2 || m_counts.empty()) return;
  OverlayPen pen(dc);
  dc->PolyPolyline(m_preview.data(), m_counts.data(), static_cast<int>(m_counts.size()));
}

void SToolVisualTrans::ShowOutlines(CDC* dc) {
  // m_outlinesShown guards against drawing twice, which would erase. Without a device context the
  // flag stays, since the screen has not changed.
  if (m_outlinesShown || !dc) return;
  DrawOutlines(dc);
  m_outlinesShown = true;
}

void SToolVisualTrans::HideOutlines(CDC* dc) {
  if (!m_outlinesShown || !dc) return;
  DrawOutlines(dc);
  m_outlinesShown = false;
}

// ---------------------------------------------------------------------------
// Begin and end

void SToolVisualTrans::Begin(SView* view, CDC* dc, int mode) {
  // A tool already bound to this view keeps its mode; Deactivate has to unbind it before another
  // Begin on the same view takes effect.
  if (view == nullptr || view == m_view) return;
  m_view = view;
  m_mode = mode;
  SDoc* doc = view->GetDocument();
  const CRect r = doc ? SelectionBox(*doc, false) : CRect();
  if (r.IsRectEmpty()) {
    SetCurrentTool(view, dc, kToolSel, TRUE);  // unbinds this tool
    return;
  }
  if (mode == kRotation) {
    m_pivot = CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    FrameOf(r, m_rotFrame);
  } else if (mode == kSkew) {
    FrameOf(r, m_skewFrame);
    m_skewHandle = CPoint(r.right, r.bottom);
  }
  // The frame and the marker are drawn by the repaint of their areas, as
  // this tool's overlay. Drawn here in XOR they would land on a repaint
  // still pending (the selection frame the switch took away, over the same
  // box), which draws them too: the two drawings cancel.
  if (m_mode == kOrthogonal) return;
  CRect area = FrameArea(view, m_mode == kRotation ? m_rotFrame : m_skewFrame);
  CRect marker = MarkerArea(view, m_mode == kRotation ? m_pivot : m_skewHandle);
  view->InvalidateArea(&area, TRUE);
  view->InvalidateArea(&marker, TRUE);
}

void SToolVisualTrans::Deactivate(SView* view, CDC* dc) {
  STool::Deactivate(view, dc);
  if (!view) view = m_view;
  if (!view) return;
  ClearArrays();
  if (m_mode != kOrthogonal) {
    const CPoint marker = m_mode == kRotation ? m_pivot : m_skewHandle;
    const CPoint* frame = m_mode == kRotation ? m_rotFrame : m_skewFrame;
    const CPoint c = MarkerCentre(view, marker);
    CRect square(c.x - kMarkerHalf, c.y - kMarkerHalf, c.x + kMarkerHalf, c.y + kMarkerHalf);
    // Once m_view is null DrawHandles draws nothing, so the repaint of these areas leaves the
    // handles out.
    view->InvalidateArea(&square, TRUE);
    CRect box = FrameArea(view, frame);
    view->InvalidateArea(&box, TRUE);
  }
  m_pivotDragging = m_skewDragging = 0;
  m_rotating = false;
  m_view = nullptr;
}

// ---------------------------------------------------------------------------
// Outlines

void SToolVisualTrans::CollectOutlines(SView* view, const DevMapping* gatheredUnder) {
  // Fills the source points, one entry in m_counts for each line, and m_preview as an unturned
  // copy. Two mappings are in play: m_sourceMapping places the points, m_gatherMapping decides
  // which may be dropped. They differ only when FollowMapping calls.
  ClearArrays();
  m_sourceMapping = view->DocToDevMapping();
  m_gatherMapping = gatheredUnder ? *gatheredUnder : m_sourceMapping;
  const bool elsewhere = !(m_gatherMapping == m_sourceMapping);
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  // A point of the outlines, kept where the view shows it.
  auto keep = [&](const CPoint& p) { KeepSource(view->DocToDev(p.x, p.y)); };
  auto addBox = [&](SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    CPoint f[5];
    FrameOf(b, f);
    for (const CPoint& p : f) keep(p);
    m_counts.push_back(5);
  };
  for (SElem* e : doc->m_elements) {
    if (!e || e->m_erased || !e->IsSelected() || e->IsTemplate()) continue;
    if (e->IsBitmap()) {
      if (auto* bitmap = dynamic_cast<EBitmap*>(e)) {
        const CPoint* c = bitmap->m_corners;
        for (const CPoint& p : {c[0], c[1], c[3], c[2], c[0]}) keep(p);
        m_counts.push_back(5);
      } else {
        addBox(e);
      }
    } else if (e->IsPath()) {
      // A plain path is flattened in place (its lines are those of its
      // flattened copy); other kinds make their copy. Each contour is a
      // line of its own: nothing joins one contour's end to the next start.
      std::unique_ptr<EPath> flat;
      const std::vector<CPoint>* flatPoints = nullptr;
      m_starts.clear();
      // The exact type is asked for: a class derived from EPath may have its own flattening and
      // goes through CloneTransformed.
      if (typeid(*e) == typeid(EPath)) {
        m_flat.clear();
        static_cast<const EPath*>(e)->FlattenAll(m_flat, &m_starts, 1.0);
        flatPoints = &m_flat;
      } else {
        flat.reset(e->CloneTransformed(0, 100));
        if (flat) {
          flatPoints = &flat->m_points;
          for (size_t i = 0; i < flat->m_kinds.size() && i < flat->m_points.size(); ++i)
            if (flat->m_kinds[i] == kNodeMove) m_starts.push_back(static_cast<int>(i));
        }
      }
      // Remembered to notice a path that gave no line at all; it is shown as its box further down.
      const size_t countsBefore = m_counts.size();
      if (flatPoints && !flatPoints->empty()) {
        const auto& pts = *flatPoints;
        m_flatDev.resize(pts.size());
        DocToDevPoints(m_gatherMapping, pts.data(), pts.size(), m_flatDev.data());
        if (elsewhere) {
          m_flatNow.resize(pts.size());
          DocToDevPoints(m_sourceMapping, pts.data(), pts.size(), m_flatNow.data());
        }
        // Contour starts are completed with 0 in front and the point count behind, so that
        // neighbours give the ranges. Starts 0 and 5 in 9 points become 0, 5, 9: points 0 to 4 and
        // 5 to 8.
        if (m_starts.empty() || m_starts.front() != 0) m_starts.insert(m_starts.begin(), 0);
        m_starts.push_back(static_cast<int>(pts.size()));
        for (size_t c = 0; c + 1 < m_starts.size(); ++c) {
          const size_t from = static_cast<size_t>(m_starts[c]), to = static_cast<size_t>(m_starts[c + 1]);
          if (to <= from || to - from < 2) continue;  // a lone move draws nothing
          // Points that fall on the pixel of the point before add nothing
          // to the outline at this zoom: they are left out, the contour's
          // last one kept.
          DWORD n = 0;
          CPoint lastDev;
          // For the pixels P, P, Q, Q the second P is dropped and the last Q kept, so n is 3. The
          // first and the last point are kept in any case, which gives PolyPolyline the two points
          // it needs.
          for (size_t i = from; i < to; ++i) {
            const CPoint d = m_flatDev[i];
            if (n > 0 && d == lastDev && i + 1 < to) continue;
            // The choice was made under m_gatherMapping, the pixel stored is the current one, so
            // the number of points does not change when the view scrolls or zooms.
            KeepSource(elsewhere ? m_flatNow[i] : d);
            lastDev = d;
            ++n;
          }
          if (n < 2) keep(pts[to - 1]), ++n;
          m_counts.push_back(n);
        }
      }
      if (m_counts.size() == countsBefore) addBox(e);
    } else {
      addBox(e);
    }
  }
  platform::ReserveToFill(m_preview, m_sourceCount, m_sourceCount);
  ForEachSource([this](const CPoint& p) { m_preview.push_back(p); });
}

// ---------------------------------------------------------------------------
// Mouse

void SToolVisualTrans::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  // The view switches to this tool when a press lands on the selection
  // tracker's rotation handle and passes the press on: the tool starts in
  // rotation mode then.
  if (m_view == nullptr && view) Begin(view, dc, kRotation);
  // Begin may have gone back to the selection tool because nothing is selected, so the current
  // tool is asked again.
  if (GetCurrentToolId() != kToolVisualTrans || view != m_view) {
    STool::OnLButtonDown(view, dc, flags, x, y);
    return;
  }
  if (m_mode == kOrthogonal) {
    PressOrthogonal(view, flags, x, y);
    STool::OnLButtonDown(view, dc, flags, x, y);
    return;
  }
  if (m_mode == kRotation) {
    m_rotAngle = 0.0;
    m_rotating = false;
    const CPoint pivotDev = view->DocToDev(m_pivot.x, m_pivot.y);
    // On the marker the press moves the pivot and is shifted to the pivot's own pixel, because
    // OnMouseMove erases the marker at Tools().currentPoint. Anywhere else it starts a rotation.
    if (InMarker(view, m_pivot, x, y)) {
      m_pivotDragging = 1;
      x = pivotDev.x;
      y = pivotDev.y;
    } else {
      m_rotating = true;
      // Same argument order as in OnMouseMove, so the difference of the two angles is the turn.
      m_startAngle = SCalcul::GetVectorAngle(x, y, pivotDev.x, pivotDev.y);
      view->Host().SetStatusPaneText(LoadStringId(kStrAngle) + CString(" 0"));
    }
    STool::OnLButtonDown(view, dc, flags, x, y);
    if (m_rotating) {
      CollectOutlines(view);
      if (m_preview.size() >= 2) {
        // Drawing the frame once more takes it off the screen while the outlines show.
        if (dc) {
          OverlayPen pen(dc);
          CPoint dev[5];
          for (int i = 0; i < 5; ++i) dev[i] = view->DocToDev(m_rotFrame[i].x, m_rotFrame[i].y);
          dc->Polyline(dev, 5);
        }
        ShowOutlines(dc);
      }
    }
    return;
  }
  // Skew.
  m_skewAngle = 0.0;
  if (InMarker(view, m_skewHandle, x, y)) {
    m_skewDragging = 1;
    const CPoint h = view->DocToDev(m_skewHandle.x, m_skewHandle.y);
    x = h.x;
    y = h.y;
    const CPoint p2 = view->DocToDev(m_skewFrame[2].x, m_skewFrame[2].y);
    const CPoint p1 = view->DocToDev(m_skewFrame[1].x, m_skewFrame[1].y);
    m_skewStartAngle = SCalcul::GetVectorAngle(p2.x, p2.y, p1.x, p1.y);
    STool::OnLButtonDown(view, dc, flags, x, y);
    CollectOutlines(view);
    if (dc) {
      OverlayPen pen(dc);
      CPoint dev[5];
      for (int i = 0; i < 5; ++i) dev[i] = view->DocToDev(m_skewFrame[i].x, m_skewFrame[i].y);
      dc->Polyline(dev, 5);
    }
    ShowOutlines(dc);
    return;
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
}

void SToolVisualTrans::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || view != m_view || !view) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  if (m_mode == kRotation && m_pivotDragging) {
    // m_pivot is left unchanged during the drag; until the release the marker's place is
    // Tools().currentPoint.
    const CPoint cur = Tools().currentPoint;
    DrawMarkerAt(view, dc, cur.x, cur.y);
    const CPoint p = view->DevToDoc(x, y);
    DrawMarkerAt(view, dc, p.x, p.y);
  } else if (m_mode == kRotation && m_rotating) {
    HideOutlines(dc);
    const CPoint c = view->DocToDev(m_pivot.x, m_pivot.y);
    m_rotAngle = SCalcul::GetVectorAngle(x, y, c.x, c.y) - m_startAngle;
    const double cs = std::cos(m_rotAngle), sn = std::sin(m_rotAngle);
    // Has to come before m_preview.data() is taken, since it can rebuild m_preview.
    FollowMapping(view);
    CPoint* out = m_preview.data();
    // The turn is applied to the source pixels, not to the last preview, so rounding does not add
    // up. With a quarter turn and the pivot at (100, 100), (110, 100) goes to (100, 110).
    ForEachSource([&](const CPoint& d) {
      const double dx = d.x - c.x, dy = d.y - c.y;
      *out++ = CPoint(static_cast<int>(c.x + dx * cs - dy * sn), static_cast<int>(c.y + dx * sn + dy * cs));
    });
    ShowOutlines(dc);
    // Pixel y runs downward, so the angle is reversed for the text: a turn of -30 degrees becomes
    // 330 and is shown as 30.
    double degrees = SCalcul::RadToDeg(m_rotAngle);
    if (degrees < 0) degrees += 360;
    if (degrees > 360) degrees -= 360;
    view->Host().SetStatusPaneText(AngleText(360 - degrees));
  } else if (m_mode == kSkew && m_skewDragging) {
    HideOutlines(dc);
    const CPoint cur = Tools().currentPoint;
    DrawMarkerAt(view, dc, cur.x, cur.y);
    int u = view->DevToDoc(x, y).x;
    const int w = m_skewFrame[1].x - m_skewFrame[0].x;
    m_skewFrame[2] = CPoint(u, m_skewHandle.y);
    const CPoint p2 = view->DocToDev(m_skewFrame[2].x, m_skewFrame[2].y);
    const CPoint p1 = view->DocToDev(m_skewFrame[1].x, m_skewFrame[1].y);
    m_skewAngle = SCalcul::GetVectorAngle(p2.x, p2.y, p1.x, p1.y) - m_skewStartAngle;
    // Past 45 degrees the angle is held at the limit and u is worked out back from it, so the
    // frame and the outlines agree.
    if (m_skewAngle > kMaxSkew || m_skewAngle < -kMaxSkew) {
      m_skewAngle = m_skewAngle > 0 ? kMaxSkew : -kMaxSkew;
      CPoint s;
      u = SCalcul::SkewPoint(&s, m_skewFrame[0].y, m_skewHandle.x, m_skewHandle.y, m_skewAngle).x;
      m_skewFrame[2] = CPoint(u, m_skewHandle.y);
    }
    // The moved edge stays as long as the fixed one: with a width of 100 and u at 130, corner 3
    // lies at 30.
    m_skewFrame[3] = CPoint(u - w, m_skewHandle.y);
    m_skewFrame[4] = m_skewFrame[0];
    DrawMarkerAt(view, dc, u, m_skewHandle.y);
    const int baseY = view->DocToDev(m_skewFrame[0].x, m_skewFrame[0].y).y;
    FollowMapping(view);
    CPoint* out = m_preview.data();
    ForEachSource([&](const CPoint& d) {
      CPoint s;
      *out++ = SCalcul::SkewPoint(&s, baseY, d.x, d.y, m_skewAngle);
    });
    ShowOutlines(dc);
    // The base class is given the marker's place instead of the pointer's, so that the next
    // erasing at Tools().currentPoint meets the marker.
    const CPoint moved = view->DocToDev(u, m_skewHandle.y);
    x = moved.x;
    y = moved.y;
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolVisualTrans::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && view && view == m_view && (m_rotating || m_skewDragging || m_pivotDragging)) {
    const bool turning = m_rotating;
    // The outlines and the marker drawn on the way go with a repaint, which
    // draws the frame and the marker where they were.
    ClearArrays();
    m_rotating = false;
    m_rotAngle = 0.0;
    m_skewDragging = m_pivotDragging = 0;
    m_skewAngle = 0.0;
    // A skew drag has altered m_skewFrame, so it is rebuilt from the selection, which the drag did
    // not touch. Rotation leaves its frame and pivot alone until release.
    if (m_mode == kSkew) {
      SDoc* doc = view->GetDocument();
      const CRect r = doc ? SelectionBox(*doc, false) : CRect();
      FrameOf(r, m_skewFrame);
      m_skewHandle = CPoint(r.right, r.bottom);
    }
    if (turning) view->Host().SetStatusPaneText(LoadStringId(kStrAngle) + CString(" 0"));
    view->InvalidateArea(nullptr, TRUE);
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolVisualTrans::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (view && view == m_view && doc) {
    if (m_mode == kRotation && m_pivotDragging) {
      const CPoint cur = Tools().currentPoint;
      DrawMarkerAt(view, dc, cur.x, cur.y);
      m_pivotDragging = 0;
      m_pivot = view->DevToDoc(x, y);
      DrawCentreMarker(view, dc);
    } else if (m_mode == kRotation && m_rotating) {
      HideOutlines(dc);
      DrawCentreMarker(view, dc);
      CRect old = SelectionBox(*doc, true);
      // The minus turns the pixel angle, with y downward, into the drawing's.
      doc->RotateSelection(m_pivot.x, m_pivot.y, -m_rotAngle, 1);
      const CRect now = SelectionBox(*doc, false);
      FrameOf(now, m_rotFrame);
      CRect area = old;
      area.UnionRect(area, now);
      area.UnionRect(area, CRect(m_pivot.x - 1000, m_pivot.y - 1000, m_pivot.x + 1000, m_pivot.y + 1000));
      doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
      view->ShowSelectionSize();
      m_rotAngle = 0.0;
      m_rotating = false;
    } else if (m_mode == kSkew && m_skewDragging) {
      HideOutlines(dc);
      const CPoint cur = Tools().currentPoint;
      DrawMarkerAt(view, dc, cur.x, cur.y);
      const CRect old = SelectionBox(*doc, false);
      doc->SkewSelection(old.left, old.top, m_skewAngle, 1);
      const CRect now = SelectionBox(*doc, false);
      FrameOf(now, m_skewFrame);
      m_skewHandle = CPoint(now.right, now.bottom);
      CRect area = old;
      area.UnionRect(area, now);
      doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
      m_skewDragging = 0;
      m_skewAngle = 0.0;
    }
  }
  ClearArrays();
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolVisualTrans::OnLButtonDblClk(SView* view, CDC* dc, UINT /*flags*/, int /*x*/, int /*y*/) {
  if (m_mode != kRotation || !view || view != m_view) return;
  double px = view->ToDisplayUnit(m_pivot.x), py = view->ToDisplayUnit(m_pivot.y);
  // The prompt gets the pivot in display units and changes px and py in place; false leaves the
  // pivot.
  if (Prompt() && Prompt()(px, py)) {
    DrawCentreMarker(view, dc);
    m_pivot = CPoint(static_cast<int>(view->FromDisplayUnit(px)), static_cast<int>(view->FromDisplayUnit(py)));
    DrawCentreMarker(view, dc);
  }
  // The release after the double click then finds no gesture to apply.
  m_pivotDragging = 0;
  m_rotating = false;
  m_rotAngle = 0.0;
  ClearArrays();
}

// ---------------------------------------------------------------------------
// Orthogonal rotation

double SToolVisualTrans::OrthogonalTurn(double e) {
  // Returns the smallest turn to the nearest multiple of 90 degrees, with d as 45: 30 gives -30,
  // 100 gives -10, 350 gives 10. An angle exactly halfway turns back, 45 giving -45. 0 and
  // anything outside 0 to 360 give 0.
  const double d = kPi / 4;
  if (e > 0 && e <= d) return -e;
  if (e > 7 * d && e <= 2 * kPi) return 2 * kPi - e;
  if (e > d && e <= 3 * d) return 2 * d - e;
  if (e > 3 * d && e <= 5 * d) return 4 * d - e;
  if (e > 5 * d && e <= 7 * d) return 6 * d - e;
  return 0.0;
}

// The division is whole and comes before the multiplication. Length 9000, radius 3000 and
// resolution 5 give 10 * 5 = 50 steps; length 800 gives 0 and is raised to 9. The result lies
// between 8 and 1000.
int SToolVisualTrans::ArcStepCount(int length, double radius, int resolution) {
  int steps;
  if (resolution < 1)
    steps = length / 500;
  else if (radius / 1000 > 10)
    steps = length / 2000 * resolution;
  else if (radius / 1000 > 5)
    steps = length / 1500 * resolution;
  else
    steps = length / 900 * resolution;
  steps = std::min(steps, 1000);
  if (steps < 8) steps = 9;
  return steps;
}

void SToolVisualTrans::PressOrthogonal(SView* view, UINT flags, int x, int y) {
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  const CPoint c = view->DevToDoc(x, y);
  EPath* hit = nullptr;
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    SElem* e = *it;
    if (!e || e->m_erased || !e->IsPath()) continue;
    if (e->NodeOperation(view, x, y, CRect())) {
      hit = dynamic_cast<EPath*>(e);
      break;
    }
  }
  if (!hit) return;
  const int node = hit->m_curNode, j = hit->m_curPoint;
  const auto& pts = hit->m_points;
  const int count = static_cast<int>(pts.size());
  if (node < 0 || node >= static_cast<int>(hit->m_kinds.size())) return;
  const int resolution = static_cast<int>(GetProfileInt("Resolution", "Cut Resolution", 5));
  double e = 0.0;
  switch (hit->m_kinds[node]) {
    case kNodeLine:
      if (j >= 1 && j < count) e = SCalcul::GetVectorAngle(pts[j - 1].x, pts[j - 1].y, pts[j].x, pts[j].y);
      break;
    case kNodeBezier: {
      if (j < 1 || j + 2 >= count) break;
      const CPoint* ctrl = &pts[j - 1];
      const int n = SCalcul::GetBezierStepCount(ctrl, 4, 10, resolution, 1.0);
      if (n > 1) {
        std::vector<CPoint> flat(static_cast<size_t>(n));
        SCalcul::EvalBezierPoints(ctrl, 4, flat.data(), n);
        e = NearestChordAngle(flat.data(), n, c);
      }
      break;
    }
    case kNodeArc: {
      if (j < 1 || j + 2 >= count) break;
      // An arc's points are the start, the centre, a point whose x holds the direction, and the
      // end.
      const CPoint s = pts[j - 1], centre = pts[j], end = pts[j + 2];
      const int direction = pts[j + 1].x;
      const double radius = SCalcul::Distance(centre.x, centre.y, s.x, s.y);
      const int length = static_cast<int>(SCalcul::ArcLength(s.x, s.y, centre.x, centre.y, end.x, end.y, direction));
      CPointArray flat;
      SCalcul::FlattenArcByCount(centre.x, centre.y, s.x, s.y, end.x, end.y, direction, flat,
                                 ArcStepCount(length, radius, resolution));
      if (flat.size() >= 2) e = NearestChordAngle(flat.data(), static_cast<int>(flat.size()), c);
      break;
    }
    default:
      break;
  }
  const double turn = OrthogonalTurn(e);
  // e stays 0 when no usable segment was found, so that case ends here too.
  if (turn == 0.0 || turn == 2 * kPi) return;
  // Shift turns the clicked path alone, selected or not; otherwise the selection turns about the
  // press point, whether or not the clicked path is in it.
  if (flags & MK_SHIFT) {
    CRect b;
    hit->GetBounds(&b, TRUE);
    b.NormalizeRect();
    doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
    // Saved before Rotate, so that undo has the unturned path.
    doc->SaveElementForUndo(hit, false, IDS_UNDO_ROTATE, true);
    hit->Rotate(c.x, c.y, turn);
    hit->RecalcBounds(1);
    doc->SetModified(TRUE);
    hit->GetBounds(&b, TRUE);
    b.NormalizeRect();
    doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
    return;
  }
  CRect area = SelectionBox(*doc, true);
  area.InflateRect(10000, 10000);
  doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  doc->RotateSelection(c.x, c.y, turn, 1);
  area = SelectionBox(*doc, true);
  area.InflateRect(10000, 10000);
  doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}
