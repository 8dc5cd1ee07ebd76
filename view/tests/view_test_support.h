// Test doubles for the view and tool tests: a host that records what the
// view asks of its window and child frame, a tool that records its calls,
// and a document of paths with simple geometry.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/recording_dc.h"
#include "tools/tool.h"
#include "view/view.h"

// A host without a window; client contexts are recording contexts.
class RecordingHost : public ViewHost {
 public:
  // One entry per Invalidate call, in call order; a call for the whole client area shows up as the
  // rectangle (-1, -1, -1, -1).
  std::vector<CRect> invalidated;
  std::vector<ViewCursor> cursors;
  int dcCount = 0;
  CString coordinates;
  CString sizeText;
  int attachCount = 0;
  // Guides: positions in document units.
  std::vector<int> verticalGuides, horizontalGuides;
  // Counts calls to SetGuidePositions, including those whose indices match no guide and so change
  // nothing.
  int guideMoves = 0;
  int pageSettings = 0;
  std::vector<std::pair<int, CPoint>> menus;

  // Each call hands out a fresh recording context owned by the caller, so what is drawn on it is
  // gone once the caller drops it; only the count stays here.
  std::unique_ptr<CDC> CreateClientDC() override {
    ++dcCount;
    return std::make_unique<CRecordingDC>();
  }
  // A null rectangle is stored as the marker (-1, -1, -1, -1) so it still counts as an entry. The
  // erase flag is dropped.
  void Invalidate(const CRect* rect, BOOL) override {
    invalidated.push_back(rect ? *rect : CRect(-1, -1, -1, -1));
  }
  void SetCursor(ViewCursor c) override { cursors.push_back(c); }
  void SetCoordinatesText(const CString& text) override { coordinates = text; }
  void SetStatusPaneText(const CString& text) override { sizeText = text; }
  void AttachView() override { ++attachCount; }
  void OpenPageSettings() override { ++pageSettings; }
  void ShowContextMenu(int menu, CPoint p) override { menus.emplace_back(menu, p); }
  // Writes the index of the guide hit on each axis, or -1 for none; the two axes are tested
  // independently, so both can hit at once.
  void HitTestGuides(int x, int y, double sx, double sy, int* v, int* h) override {
    *v = *h = -1;
    // The tolerance is 2.5 times the scale: with sx = 10, a guide within 25 document units of x is
    // hit.
    const double tx = sx / 100.0 * 250.0, ty = sy / 100.0 * 250.0;
    // The loop doesn't stop at a hit, so the highest index in range wins, not the nearest guide.
    // With sx = 10, x = 100 and guides at 95 and 120, the result is 1.
    for (size_t i = 0; i < verticalGuides.size(); ++i)
      if (std::abs(verticalGuides[i] - x) <= tx) *v = static_cast<int>(i);
    for (size_t i = 0; i < horizontalGuides.size(); ++i)
      if (std::abs(horizontalGuides[i] - y) <= ty) *h = static_cast<int>(i);
  }
  // An index out of range, such as the -1 from HitTestGuides, gives position -1.
  void GetGuidePositions(int v, int h, int* x, int* y) override {
    *x = v >= 0 && v < static_cast<int>(verticalGuides.size()) ? verticalGuides[v] : -1;
    *y = h >= 0 && h < static_cast<int>(horizontalGuides.size()) ? horizontalGuides[h] : -1;
  }
  // An index out of range leaves its axis alone, so a guide of one direction can be moved by
  // passing -1 for the other.
  void SetGuidePositions(int v, int h, int x, int y) override {
    ++guideMoves;
    if (v >= 0 && v < static_cast<int>(verticalGuides.size())) verticalGuides[v] = x;
    if (h >= 0 && h < static_cast<int>(horizontalGuides.size())) horizontalGuides[h] = y;
  }
};

// An open path through the points (a move then lines).
inline EPath* MakePolyline(const std::vector<CPoint>& pts, bool closed = false) {
  // The caller receives a raw pointer and must hand it on or delete it.
  auto* p = new EPath();
  std::vector<int> kinds;
  // Kinds and points run in parallel, one kind per point; an empty list leaves both empty.
  for (size_t i = 0; i < pts.size(); ++i) kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
  p->m_kinds = kinds;
  p->m_points = pts;
  // Only the flag is set; no closing point is added, which is why MakeSquare repeats its first
  // corner.
  p->m_closed = closed ? 1 : 0;
  p->SetPenColor(RGB(0, 0, 0), 0);
  // Comes after the points are in place, since the bounds depend on them. A caller that alters
  // points or pen width afterwards has to recalculate again.
  p->RecalcBounds(1);
  return p;
}

// A closed square path with its lower-left corner at (x, y).
inline EPath* MakeSquare(int x, int y, int side) {
  return MakePolyline({CPoint(x, y), CPoint(x + side, y), CPoint(x + side, y + side), CPoint(x, y + side),
                       CPoint(x, y)},
                      true);
}

// Erased elements stay in the list with a flag, so its size alone would count too many.
inline int LiveCount(const SDoc& doc) {
  int n = 0;
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased) ++n;
  return n;
}

// Keeps the document's order, so tests can pick elements by index; the pointers still belong to
// the document.
inline std::vector<SElem*> LiveElements(const SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased) out.push_back(e);
  return out;
}

// A view of 1000 × 500 pixels at a fixed scale and origin.
inline void SetMapping(SView& view, double scale, int ox, int oy, int w = 1000, int h = 500) {
  // The resize comes first, so the scale and origin assigned below are the ones that remain.
  view.SetClientSize(w, h);
  view.m_initialLayout = 0;
  view.m_sx = view.m_sy = scale;
  view.m_ox = ox;
  view.m_oy = oy;
  view.m_scrollTotal = CSize(20 * w, 20 * h);
  // Centres the client area in a scroll range 20 times its size: for w = 1000 the position is
  // 9500, halfway between 0 and the last position, 19000.
  view.m_scrollPos = CPoint(10 * w - w / 2, 10 * h - h / 2);
}

// A tool that records every call it receives.
class ProbeTool : public STool {
 public:
  explicit ProbeTool(int id) : STool(id) {}
  // Events without a point reuse x: the key or character code, or the distance of a horizontal
  // scroll. Unused members stay 0.
  struct Call {
    std::string name;
    int x = 0, y = 0;
    UINT flags = 0;
  };
  std::vector<Call> calls;
  const char* GetName() const override { return "ProbeTool"; }
  void Deactivate(SView*, CDC*) override { calls.push_back({"Deactivate"}); }
  void OnLButtonDown(SView* v, CDC* dc, UINT f, int x, int y) override {
    // The base handler runs before the press is recorded, whereas release and move are recorded
    // first; any call the base made back into this probe would be listed in that order.
    STool::OnLButtonDown(v, dc, f, x, y);
    calls.push_back({"LButtonDown", x, y, f});
  }
  void OnLButtonUp(SView* v, CDC* dc, UINT f, int x, int y) override {
    calls.push_back({"LButtonUp", x, y, f});
    STool::OnLButtonUp(v, dc, f, x, y);
  }
  void OnLButtonDblClk(SView*, CDC*, UINT f, int x, int y) override { calls.push_back({"LButtonDblClk", x, y, f}); }
  void OnMouseMove(SView* v, CDC* dc, UINT f, int x, int y) override {
    calls.push_back({"MouseMove", x, y, f});
    STool::OnMouseMove(v, dc, f, x, y);
  }
  void OnChar(SView*, CDC*, UINT c, UINT, UINT) override { calls.push_back({"Char", static_cast<int>(c)}); }
  void OnKeyDown(SView*, CDC*, UINT k, UINT, UINT) override { calls.push_back({"KeyDown", static_cast<int>(k)}); }
  void OnKeyUp(SView*, CDC*, UINT k, UINT, UINT) override { calls.push_back({"KeyUp", static_cast<int>(k)}); }
  void BeforeHScroll(SView*, CDC*) override { calls.push_back({"BeforeHScroll"}); }
  void AfterHScroll(SView*, CDC*, int dx) override { calls.push_back({"AfterHScroll", dx}); }
  void BeforeVScroll(SView*, CDC*) override { calls.push_back({"BeforeVScroll"}); }
  void AfterVScroll(SView*, CDC*) override { calls.push_back({"AfterVScroll"}); }
  void OnRButtonDown(SView*, CDC*, UINT f, int x, int y) override { calls.push_back({"RButtonDown", x, y, f}); }
  void OnRButtonUp(SView*, CDC*, UINT f, int x, int y) override { calls.push_back({"RButtonUp", x, y, f}); }

  // Drops the arguments, so a test can compare the bare sequence of calls.
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& c : calls) n.push_back(c.name);
    return n;
  }
};
