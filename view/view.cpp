/*
 * Implements the core of SView: the mapping between document and client coordinates, repaint
 * requests, status read-outs, the selection tracker, undo, the saved display flags and the
 * recovery of earlier work. OnSize stores the client size and the flip height, and the conversions
 * combine these with the current scale and origin. The tracker is held in device pixels while the
 * selection is in document units, so a change of mapping or selection makes it stale until
 * FollowSelection renews it. Repaints and status texts go out through m_host.
 */
#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tools/tool.h"
#include "tools/tool_man.h"

namespace {

// The host of a view without a window: nothing is shown anywhere.
ViewHost& NullHost() {
  // The constructor and SetHost both put this object in place of a null host, so m_host can be
  // used without a test.
  static ViewHost host;
  return host;
}

SView* g_activeView = nullptr;

// Lets the const conversions divide by a zero scale without changing it, where DocToDevX and its
// kin write 1.0 into the member.
inline double SafeScale(double s) { return s == 0.0 ? 1.0 : s; }

// SCalcul::Round, here where every point drawn passes: the nearest whole
// pixel, halves up.
inline int RoundToPixel(double x) { return static_cast<int>(std::floor(x + 0.5)); }

CRect Normalized(CRect r) {
  r.NormalizeRect();
  return r;
}

}  // namespace

ViewSettings& GetViewSettings() {
  static ViewSettings settings;
  return settings;
}

SView* GetActiveView() { return g_activeView; }
void SetActiveView(SView* view) {
  g_activeView = view;
  // The elements reach the active view and its document through these.
  ActiveElemView = view;
  SetActiveElemDocument(view ? view->GetDocument() : nullptr);
}

// ---------------------------------------------------------------------------
// Zoom records

void SZoomRecord::Set(double sx, double sy, int ox, int oy, int totalW, int totalH, int lineW, int lineH,
                      int posX, int posY) {
  m_sx = sx;
  m_sy = sy;
  m_ox = ox;
  m_oy = oy;
  m_totalW = totalW;
  m_totalH = totalH;
  m_lineW = lineW;
  m_lineH = lineH;
  m_posX = posX;
  m_posY = posY;
}

void SZoomRecord::Get(double* sx, double* sy, int* ox, int* oy, int* totalW, int* totalH, int* lineW,
                      int* lineH, int* posX, int* posY) const {
  *sx = m_sx;
  *sy = m_sy;
  *ox = m_ox;
  *oy = m_oy;
  *totalW = m_totalW;
  *totalH = m_totalH;
  *lineW = m_lineW;
  *lineH = m_lineH;
  *posX = m_posX;
  *posY = m_posY;
}

// ---------------------------------------------------------------------------
// Construction

SView::SView(SDoc* doc, ViewHost* host) : m_doc(doc), m_host(host ? host : &NullHost()) {
  InitScreenArea(1024, 768);
  if (!g_activeView) g_activeView = this;
}

SView::~SView() {
  if (g_activeView == this) g_activeView = nullptr;
  ForgetPointEditingMisses(this);
}

void SView::SetHost(ViewHost* host) { m_host = host ? host : &NullHost(); }

void SView::InitScreenArea(int width, int height) {
  m_oneShotMarker = CPoint(-99999, 0);
  // A window that reports no area keeps a one-pixel client rather than ending
  // the program: every conversion stays defined and the next size fixes it.
  m_clientW = std::max(width, 1);
  m_clientH = std::max(height, 1);
  // One more than the height: with 500 rows, a point at the origin's y lands on row 501, below the
  // window.
  m_flipH = m_clientH + 1;
  m_visibleArea = CRect(0, 0, m_clientW, m_clientH);
  m_minScale = 0.6;
}

void SView::SetClientSize(int cx, int cy) {
  // A zero or negative size keeps the former value, so the client stays at one pixel or more.
  if (cx > 0) m_clientW = cx;
  if (cy > 0) m_clientH = cy;
  m_flipH = m_clientH + 1;
  m_visibleArea = CRect(0, 0, m_clientW, m_clientH);
}

void SView::OnSize(int cx, int cy) {
  // An empty size must leave m_initialLayout set, or the first real size would not zoom to the
  // page.
  if (cx == 0 || cy == 0) return;
  SetClientSize(cx, cy);
  m_host->AttachView();
  if (m_initialLayout) {
    OnZoomAllWithPage();
    m_pageTile = CRect();
  }
  // Cleared after the zoom, which has to run while the view still counts as in its initial layout
  // and so records no history.
  m_initialLayout = 0;
}

std::unique_ptr<CDC> SView::CreateClientDC() { return m_host->CreateClientDC(); }

void SView::OnPrepareDC(CDC* dc) {
  if (!dc) return;
  dc->SetViewportOrg(0, 0);
  // In this mode a shape drawn twice at the same place restores the pixels, so feedback can be
  // erased by drawing it again.
  dc->SetROP2(R2_NOTXORPEN);
}

int SView::CurrentToolId() const { return GetCurrentToolId(); }

STool* SView::CurrentTool() const { return FindTool(GetCurrentToolId()); }

void SView::BeforePanelChange() {
  if (STool* tool = CurrentTool()) tool->BeforeCommand(this);
}

// ---------------------------------------------------------------------------
// Coordinates

int SView::DocToDevX(int x) {
  // A zero scale is replaced in the member itself, so this conversion cannot be const.
  if (m_sx == 0.0) m_sx = 1.0;
  return SCalcul::Round((x - OriginX()) / m_sx);
}

double SView::DocToDevXExact(double x) {
  if (m_sx == 0.0) m_sx = 1.0;
  return (x - OriginX()) / m_sx;
}

int SView::DocToDevY(int y) {
  if (m_sy == 0.0) m_sy = 1.0;
  return m_flipH - SCalcul::Round((y - OriginY()) / m_sy);
}

double SView::DocToDevYExact(double y) {
  if (m_sy == 0.0) m_sy = 1.0;
  return m_flipH - (y - OriginY()) / m_sy;
}

// Only the distance from the whole-number origin is rounded, with any fraction left by a scroll
// included. With m_sx 20 and m_ox -5500, pixel 500 gives 10000 - 5500 = 4500.
int SView::DevToDocX(int x) const { return SCalcul::Round(x * m_sx + (OriginX() - m_ox)) + m_ox; }
int SView::DevToDocY(int y) const { return SCalcul::Round((m_flipH - y) * m_sy + (OriginY() - m_oy)) + m_oy; }

CPoint SView::DevToDoc(int x, int y) const { return CPoint(DevToDocX(x), DevToDocY(y)); }

CPoint SView::DocToDev(int x, int y) const {
  const CPoint in(x, y);
  CPoint out;
  DocToDevPoints(DocToDevMapping(), &in, 1, &out);
  return out;
}

void DocToDevPoints(const DevMapping& m, const CPoint* in, std::size_t n, CPoint* out) {
  const double sx = SafeScale(m.sx), sy = SafeScale(m.sy);
  const double ox = m.ox, oy = m.oy;
  const int flipH = m.flipH;
  for (std::size_t i = 0; i < n; ++i) {
    // The copy is complete before out[i] is written, so in and out may be the same array.
    const CPoint p = in[i];
    out[i] = CPoint(RoundToPixel((static_cast<double>(p.x) - ox) / sx),
                    flipH - RoundToPixel((static_cast<double>(p.y) - oy) / sy));
  }
}

CRect SView::DevToDocRect(int l, int t, int r, int b) const {
  CRect out;
  out.left = DevToDocX(l);
  // The device bottom is the lowest document y. At scale 20 with m_oy -500 and m_flipH 501, rows 0
  // to 500 give top -480 and bottom 9520.
  out.top = DevToDocY(b);
  out.right = DevToDocX(r);
  out.bottom = DevToDocY(t);
  return out;
}

CRect SView::DocToDevRect(int l, int t, int r, int b) const {
  // The corners are not reordered: with the lower y in t, out.top ends up larger than out.bottom.
  // The callers here normalise the result before they use it.
  const CPoint a = DocToDev(l, t);
  const CPoint c = DocToDev(r, b);
  CRect out;
  out.left = a.x;
  out.top = a.y;
  out.right = c.x;
  out.bottom = c.y;
  return out;
}

void SView::DocToDevAffine(double m[6]) const {
  m[0] = 1.0 / SafeScale(m_sx);
  m[1] = 0.0;
  m[2] = 0.0;
  m[3] = -1.0 / SafeScale(m_sy);
  m[4] = -OriginX() / SafeScale(m_sx);
  // The unrounded counterpart of DocToDevPoints: m_flipH - (y - OriginY()) / m_sy, split into the
  // factor in m[3] and this constant.
  m[5] = m_flipH + OriginY() / SafeScale(m_sy);
}

double SView::ToDisplayUnit(double length) const { return SCalcul::DeviceToUnit(length, 10000.0, g_displayUnit); }
double SView::FromDisplayUnit(double length) const {
  return SCalcul::UnitToDevice(length, 10000.0, g_displayUnit);
}

// ---------------------------------------------------------------------------
// Repaint helpers

void SView::InvalidateArea(const CRect* rect, BOOL erase) {
  const CRect visible = Normalized(m_visibleArea);
  CRect r = rect ? *rect : m_visibleArea;
  // An inverted rectangle counts as empty and is dropped, so device rectangles must be normalised
  // before they come here.
  if (r.IsRectEmpty()) return;
  CRect inter;
  if (!inter.IntersectRect(r, visible)) {
    // A rectangle that misses the window altogether repaints the whole visible area, not nothing.
    m_host->Invalidate(&visible, erase);
    return;
  }
  m_host->Invalidate(&inter, erase);
}

void SView::InvalidateSelectionMarks() {
  if (m_tracker) {
    CRect r = m_tracker->GetRect();
    r.InflateRect(m_tracker->GetHandleSize() + 4, m_tracker->GetHandleSize() + 4);
    InvalidateArea(&r, TRUE);
  }
}

void SView::DrawRectSafe(CDC* dc, int l, int t, int r, int b) {
  if (!dc) return;
  const double lim = m_coordinateLimit;
  // The tests run in double since the absolute value of the smallest int does not fit an int. A
  // single coordinate at or beyond the limit sends the shape to the edge-by-edge branch, which
  // draws its outline as lines cut at the visible area.
  if (std::abs(static_cast<double>(l)) < lim && std::abs(static_cast<double>(r)) < lim &&
      std::abs(static_cast<double>(t)) < lim && std::abs(static_cast<double>(b)) < lim) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    dc->Rectangle(l, t, r, b);
    return;
  }
  const CRect v = Normalized(m_visibleArea);
  auto inside = [&](const CPoint& p) {
    return p.x >= v.left && p.x <= v.right && p.y >= v.top && p.y <= v.bottom;
  };
  CPointArray pts;
  SCalcul::AddRectPoints(l, t, r, b, pts);
  for (size_t i = 0; i + 1 < pts.size() && i < 4; ++i) {
    const CPoint p = pts[i], q = pts[i + 1];
    CPoint c1, c2;
    // c is the number of crossings. None means an edge wholly inside or wholly outside, one means
    // that an end lies inside, two that the edge passes right through. With an area from 0 to
    // 1000, an edge from x -40000 to 500 is drawn from 0 to 500.
    const int c = SCalcul::IntersectSegmentWithRect(p.x, p.y, q.x, q.y, v.left, v.top, v.right, v.bottom, &c1, &c2);
    if (c == 0) {
      if (inside(p) && inside(q)) {
        dc->MoveTo(p.x, p.y);
        dc->LineTo(q.x, q.y);
      }
    } else if (c == 1) {
      const CPoint end = inside(p) ? p : q;
      dc->MoveTo(c1.x, c1.y);
      dc->LineTo(end.x, end.y);
    } else {
      dc->MoveTo(c1.x, c1.y);
      dc->LineTo(c2.x, c2.y);
    }
  }
}

// ---------------------------------------------------------------------------
// Status read-outs

void SView::ShowCoordinates(int x, int y) {
  if (!m_showCoords) return;
  const CPoint p = DevToDoc(x, y);
  const int prec = std::max(GetViewSettings().precision, 0);
  double vx = ToDisplayUnit(p.x), vy = ToDisplayUnit(p.y);
  SCalcul::RoundDecimals(&vx, prec);
  SCalcul::RoundDecimals(&vy, prec);
  CString sx, sy;
  SCalcul::FormatDecimals(sx, vx, prec);
  SCalcul::FormatDecimals(sy, vy, prec);
  CString text = CString("X: ") + sx + CString(",") + CString(" Y: ") + sy;
  m_host->SetCoordinatesText(text);
}

void SView::ShowSelectionSize() {
  if (!m_showSize) return;
  CRect r;
  STool* tool = CurrentTool();
  // The first source that applies wins: the shape under construction, then a tracker drag that has
  // changed the frame, then the selection.
  if (SElem* drawn = tool ? tool->ShapeBeingDrawn() : nullptr) {
    // The shape being dragged out, as it will be once let go.
    drawn->GetTotalBounds(&r, 0, TRUE);
  } else if (m_tracker && m_tracker->IsDragging() && !(m_tracker->Current() == m_tracker->Starting())) {
    const DocRect& c = m_tracker->Current();
    r = CRect(c.left, c.bottom, c.right, c.top);
  } else if (m_doc) {
    r = m_doc->GetSelectionBounds(false, 0, true);
  }
  r.NormalizeRect();
  CString text;
  if (r.IsRectNull()) {
    text = "H:0.0   L:0.0";
  } else {
    const int prec = std::max(GetViewSettings().precision, 0);
    auto format = [&](double v) {
      SCalcul::RoundDecimals(&v, prec);
      CString s;
      SCalcul::FormatDecimals(s, v, prec);
      return s;
    };
    text = CString("H:") + format(ToDisplayUnit(r.Height())) + CString("   L:") + format(ToDisplayUnit(r.Width()));
    if (m_doc && m_doc->m_selectionDepth > 0) text += CString("   Z:") + format(m_doc->m_selectionDepth);
  }
  text += CString(" ") + SCalcul::GetUnitName(g_displayUnit);
  m_host->SetStatusPaneText(text);
}

// ---------------------------------------------------------------------------
// Tool switch preparation

void SView::PrepareToolSwitch(BOOL repaint) {
  CRect area;
  for (auto& p : m_constructionPaths) {
    CRect b;
    p->GetBounds(&b, FALSE);
    CRect d = DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    if (area.IsRectNull())
      area = d;
    else
      area.UnionRect(area, d);
  }
  // The paths can go only now, since their bounds give the area repainted below.
  m_constructionPaths.clear();
  if (m_tracker) {
    RemoveTracker();
    RebuildTracker();
  }
  if (repaint && !area.IsRectNull()) {
    area.InflateRect(2, 2);
    InvalidateArea(&area, TRUE);
  }
}

// ---------------------------------------------------------------------------
// Selection tracker

void SView::RebuildTracker() {
  RemoveTracker();
  if (!m_doc) return;
  CRect b = m_doc->GetSelectionBounds(false, 0, false);
  if (b.IsRectNull()) return;
  m_trackerBounds = b;
  CRect d = DocToDevRect(b.left, b.top, b.right, b.bottom);
  d.NormalizeRect();
  m_tracker = std::make_unique<SSelTracker>(this, d, d);
  m_tracker->SetHandleSize(std::max(m_doc->m_handleMargin, 3));
  InvalidateSelectionMarks();
}

void SView::RemoveTracker() {
  if (!m_tracker) return;
  // Must come before the reset: the area to repaint is read from the tracker itself.
  InvalidateSelectionMarks();
  m_tracker.reset();
}

void SView::DrawTracker(CDC* dc) {
  if (!m_tracker || !dc) return;
  const int old = dc->SetROP2(R2_NOTXORPEN);
  m_tracker->Draw(dc);
  dc->SetROP2(old);
}

namespace {
std::vector<std::pair<int, ToolSelectionFollower>>& Followers() {
  static std::vector<std::pair<int, ToolSelectionFollower>> followers;
  return followers;
}
}  // namespace

void SetToolSelectionFollower(int toolId, ToolSelectionFollower follow) {
  // An id registered again has its follower replaced, so the list holds at most one entry per
  // tool; an empty function switches that tool's follower off.
  for (auto& [id, f] : Followers())
    if (id == toolId) {
      f = std::move(follow);
      return;
    }
  Followers().emplace_back(toolId, std::move(follow));
}

void SView::FollowSelection() {
  if (!m_doc || m_cutPanel || m_drawingSuspended) return;
  if (m_tracker && !m_tracker->IsDragging()) {
    const CRect b = m_doc->GetSelectionBounds(false, 0, false);
    if (b.IsRectNull()) {
      RemoveTracker();
    } else {
      CRect d = DocToDevRect(b.left, b.top, b.right, b.bottom);
      d.NormalizeRect();
      CRect now = m_tracker->GetRect();
      now.NormalizeRect();
      // Both tests are needed: the bounds change with the selection, while a zoom or scroll moves
      // the frame on screen with the bounds unchanged.
      if (b != m_trackerBounds || d != now) RebuildTracker();
    }
  }
  const int tool = GetCurrentToolId();
  // A follower must not register a new tool id from within this loop, as the list could move its
  // entries while they are being walked.
  for (const auto& [id, follow] : Followers())
    if (id == tool && follow) follow(this);
  // The angle of a rotation holds the pane while that tool is current.
  if (tool != kToolVisualTrans && !IsTrackerDragging()) ShowSelectionSize();
}

int SView::TrackerHitTest(int x, int y) const {
  if (!m_tracker) return -1;
  return m_tracker->HitTest(CPoint(x, y));
}

bool SView::BeginTrackerDrag(int x, int y) {
  if (!m_tracker) return false;
  const int hit = m_tracker->HitTest(CPoint(x, y));
  if (hit < 0) return false;
  m_tracker->BeginDrag(hit, CPoint(x, y));
  // The still frame gives way to the drag's own feedback.
  InvalidateSelectionMarks();
  return true;
}

bool SView::CancelTrackerDrag() {
  if (!m_tracker || !m_tracker->IsDragging()) return false;
  m_tracker->EndDrag(nullptr);  // takes the feedback away
  RebuildTracker();             // round the selection where it still is
  return true;
}

bool SView::EndTrackerDrag(CDC* dc) {
  if (!m_tracker || !m_tracker->IsDragging()) return false;
  const int handle = m_tracker->GetDragHandle();
  const bool changed = m_tracker->EndDrag(dc);
  if (!changed || !m_doc) {
    InvalidateSelectionMarks();
    return false;
  }
  CRect r = m_tracker->GetRect();
  r.NormalizeRect();
  // The selection is invalidated at its old place here and at its new one after the resize;
  // without either call part of the picture could stay stale.
  m_doc->InvalidateSelectionBounds(this);
  m_doc->ResizeSelectionToTracker(this, r.left, r.top, r.right, r.bottom, handle);
  RemoveTracker();
  RebuildTracker();
  m_doc->InvalidateSelectionBounds(this);
  return true;
}

void SView::CollectSelectionOutline(std::vector<std::vector<CPoint>>& out) const {
  out.clear();
  if (!m_doc) return;
  for (SElem* e : m_doc->m_elements) {
    if (!e || e->m_erased || !e->IsSelected()) continue;
    if (auto* path = dynamic_cast<EPath*>(e)) {
      std::vector<CPoint> pts;
      std::vector<int> starts;
      path->FlattenAll(pts, &starts, 4.0);
      // The end of the points closes the last piece: 9 points with starts 0 and 5 become 0, 5, 9,
      // giving the ranges 0 to 4 and 5 to 8.
      starts.push_back(static_cast<int>(pts.size()));
      for (size_t i = 0; i + 1 < starts.size(); ++i) {
        if (starts[i + 1] - starts[i] < 2) continue;
        out.emplace_back(pts.begin() + starts[i], pts.begin() + starts[i + 1]);
      }
    } else {
      CRect b;
      e->GetBounds(&b, FALSE);
      // An element that is no path contributes its bounding box, with the first corner repeated to
      // close it.
      out.push_back({CPoint(b.left, b.top), CPoint(b.right, b.top), CPoint(b.right, b.bottom),
                     CPoint(b.left, b.bottom), CPoint(b.left, b.top)});
    }
  }
}

void SView::OnEditUndo() {
  if (!m_doc) return;
  EndDrag();  // a drag under way is a step of its own, undone here
  // An envelope edit keeps its step open under the bent elements until it is
  // applied or cancelled: the history waits for it (the Ctrl+Z that reaches
  // the drawing while the Edit menu is greyed included).
  constexpr int kEnvelopeTool = 33;
  if (GetCurrentToolId() == kEnvelopeTool) return;
  // The 3-D rotation hides its sources while it previews: they come back
  // before the history moves. The shadow and the perspective being shown
  // were made from the drawing as it stands: they go with it, as Escape
  // drops them, rather than be added later for what the step takes away.
  if (LeavesToolForHistory(GetCurrentToolId())) SetCurrentTool(this, nullptr, kToolSel, TRUE);
  // The tool is looked up after the possible switch above, so the hook reaches the one now
  // current.
  if (STool* tool = CurrentTool()) tool->BeforeHistoryStep(this);
  // The frame fits the bounds before the step, so it goes first; only the selection tool gets a
  // new one once the document has changed.
  RemoveTracker();
  m_doc->Undo(this);
  if (GetCurrentToolId() == kToolSel) RebuildTracker();
  InvalidateArea(nullptr, TRUE);
}

// The last argument is the value for a missing entry: a first run shows the coordinates and the
// page but neither construction nor grid.
void SView::LoadDisplayFlags() {
  m_showCoords = static_cast<int>(GetProfileInt("Preference", "ShowCoords", 1));
  m_showConstruction = static_cast<int>(GetProfileInt("Preference", "Construction", 0));
  m_showPage = static_cast<int>(GetProfileInt("Preference", "ShowPage", 1));
  m_showGrid = static_cast<int>(GetProfileInt("Preference", "ShowGrid", 0));
  GetProfileInt("Preference", "ShowPrintPage", 0);
  m_showPrinterPage = 0;
  m_pageColor = static_cast<COLORREF>(GetProfileInt("Preference", "PageC", 0xFFFFFF));
}

void SView::SaveDisplayFlags() const {
  WriteProfileInt("Preference", "ShowCoords", m_showCoords);
  WriteProfileInt("Preference", "Construction", m_showConstruction);
  WriteProfileInt("Preference", "ShowPage", m_showPage);
  WriteProfileInt("Preference", "ShowGrid", m_showGrid);
  WriteProfileInt("Preference", "ShowPrintPage", m_showPrinterPage);
}

void SView::OnInitialUpdate() {
  // Recovery comes first so that the zoom takes in any elements it brought back.
  RecoverLastWork();
  OnZoomAll();
}

bool SView::RecoverLastWork() {
  namespace fs = std::filesystem;
  bool taken = false;
  const fs::path folder = UserDataDir();
  const fs::path saved = folder / "Document.sav";
  const fs::path target = folder / "Document.ovn";
  std::error_code ec;
  if (m_doc && fs::is_regular_file(saved, ec)) {
    fs::rename(saved, target, ec);  // a failed rename reads an older recovery file instead
    if (fs::is_regular_file(target, ec)) {
      const auto size = fs::file_size(target, ec);
      if (!ec && size > 0 && AfxMessageBox(2514, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_doc->InsertDocumentFile(CString(target.string().c_str()));
        taken = true;
      }
      // Runs after either answer, so refused work is deleted, as is an empty file that raised no
      // question.
      fs::remove(target, ec);
    }
  }
  return taken;
}
