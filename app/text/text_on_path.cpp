#include "app/text/text_on_path.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "document/doc.h"
#include "elements/services.h"
#include "elements/shapes/path_measure.h"
#include "elements/shapes/shape_draw_util.h"
#include "elements/shapes/superpath.h"
#include "offset/contour.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"
#include "view/view.h"

namespace pavrino::app {

namespace {

constexpr UINT kUndoInsertion = 2438;

CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  r.NormalizeRect();
  return r;
}

CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// The path's own measures (lengths along its lines, arcs and curves, the
// anchor where a probe through its bounds crosses it, the point at a
// distance), its direction, and the offset copies from the offset engine.
class TextPathOps : public ElemPathOps {
 public:
  // Closed outlines turn clockwise or not; open paths run left to right or
  // right to left, so that a line drawn leftwards carries its text upright
  // and in reading order all the same.
  void SetDirection(EPath* path, int direction) override {
    if (path) path->SetDirection(direction ? 1 : 0);
  }

  double GetLength(EPath* path) override { return path ? path->GetLength() : 0.0; }

  // The distance along the path of the point chosen by the position: where
  // a probe through the middle of its bounds crosses it highest (top),
  // lowest (bottom), leftmost or rightmost.
  double GetSegmentLength(EPath* path, int kind) override {
    if (!path) return 0.0;
    path->RecalcBounds(TRUE);  // the probe is taken through the bounds of the path as it is now
    return path->GetAnchorDistance(kind);
  }

  // The wrap amount only brings a distance before the start round from the
  // end; a distance past the end goes on from the start. Without a point
  // (a path of no length) the caller's point and angle stand.
  void PointAtDistance(EPath* path, double distance, double* angle, CPoint* point, double wrap) override {
    if (path) path->PointAtDistance(distance, angle, point, wrap);
  }

  void BuildTextPathOffsets(EPath* path, double distance, std::vector<EPath*>* out, int outward) override {
    if (!path || distance <= 0) return;
    EPathArray results;
    EPath work;
    work.CopyFrom(path);
    BuildPathContours(work, distance, outward != 0, outward == 0, ContourOptions{}, results);
    for (auto& p : results)
      if (p && !p->m_kinds.empty()) out->push_back(p.release());
  }

  void DrawDirectionMark(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2) override {
    shapes::DrawDirectionMark(view, dc, CPoint(x1, y1), CPoint(x2, y2));
  }
};

// The offset copy a fitting writes on: of more than two, the one with the
// most points (the first of equal ones), otherwise the first.
EPath* ChosenCopy(const std::vector<EPath*>& copies) {
  if (copies.empty()) return nullptr;
  if (copies.size() <= 2) return copies.front();
  EPath* best = copies.front();
  for (EPath* p : copies)
    if (p->m_points.size() > best->m_points.size()) best = p;
  return best;
}

// Replaces the path by its offset copy at the distance, when there is one.
void OffsetPath(std::unique_ptr<EPath>& path, double distance, bool outward, bool markClosed) {
  std::vector<EPath*> copies;
  shapes::PathOps().BuildTextPathOffsets(path.get(), distance, &copies, outward ? 1 : 0);
  if (EPath* chosen = ChosenCopy(copies)) {
    path.reset(static_cast<EPath*>(chosen->Clone()));
    if (markClosed) path->m_closed = 1;
  }
  for (EPath* p : copies) delete p;
}

ETextLine* TextOf(SElem* e) { return e && e->IsTextLine() ? e->GetTextLine() : nullptr; }

}  // namespace

CSuperPath* GetSelectedCompoundPath(SDoc& doc) {
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased && e->IsSelected() && e->IsSuperPath()) return static_cast<CSuperPath*>(e);
  return nullptr;
}

EPath* CirclePath(SElem* circle) {
  const CRect b = BoundsOf(circle, FALSE);
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const int half = (b.bottom - b.top) / 2;
  auto* path = new EPath;
  const CPoint top(cx, cy + half), bottom(cx, cy - half), centre(cx, cy), slot(0, 1);
  path->SetGeometry({kNodeMove, kNodeArc, kNodeArc}, {top, centre, slot, bottom, centre, slot, top});
  path->m_closed = 1;
  if (auto* shape = dynamic_cast<EShape*>(circle)) {
    path->m_pen = shape->m_pen;
    path->m_brush = shape->m_brush;
  }
  path->RecalcBounds(TRUE);
  return path;
}

CSuperPath* MakeCompoundPathFromSelection(SDoc& doc, SView& view, bool recordUndo) {
  SElem* text = nullptr;
  SElem* pathSource = nullptr;  // the element the path comes from
  for (SElem* e : doc.m_elements) {
    if (!e || e->m_erased || !e->IsSelected()) continue;
    if (e->IsSuperPath()) return static_cast<CSuperPath*>(e);
    if (e->IsEllipse() || e->IsCircle()) {
      pathSource = e;
    } else if (e->IsPath()) {
      if (!pathSource) pathSource = e;
    } else if (e->IsTextLine() && !text) {
      text = e;
    }
    if (text && pathSource && !pathSource->IsEllipse() && !pathSource->IsCircle()) break;
  }
  if (!text || !pathSource) return nullptr;
  std::unique_ptr<EPath> path;
  if (pathSource->IsCircle())
    path.reset(CirclePath(pathSource));
  else if (pathSource->IsEllipse())
    path.reset(pathSource->CloneTransformed(0, 100));
  else
    path.reset(static_cast<EPath*>(pathSource->Clone()));
  if (!path) return nullptr;
  path->RecalcBounds(TRUE);
  auto* compound = new CSuperPath;
  SElem* fitted = text->Clone();
  SElem* source = text->Clone();
  fitted->Select(FALSE);
  source->Select(FALSE);
  path->Select(FALSE);
  compound->SetParts(path.release(), fitted, source);
  if (auto* shape = dynamic_cast<EShape*>(text)) {
    compound->m_pen = shape->m_pen;
    compound->m_brush = shape->m_brush;
  }
  compound->RecalcBounds(TRUE);
  // The text and the path leave the drawing, the compound path takes their
  // place, in one step.
  DeleteTextCursor(&view, nullptr);
  doc.SaveElementForUndo(text, true, kUndoJoinTextToPathLabel, recordUndo);
  doc.SaveElementForUndo(pathSource, true, kUndoJoinTextToPathLabel, false);
  compound->Select(TRUE);
  doc.AddElement(compound, false);
  return compound;
}

bool FitTextToPath(SView& view, bool repaint, bool recordUndo, CSuperPath* compound,
                   const DEcritureEnCercle* panel) {
  SDoc* docp = view.GetDocument();
  if (!docp) return false;
  SDoc& doc = *docp;
  if (!compound) {
    compound = GetSelectedCompoundPath(doc);
    if (compound) {
      if (recordUndo) doc.SaveElementForUndo(compound, false, kUndoJoinTextToPathLabel, true);
    } else {
      compound = MakeCompoundPathFromSelection(doc, view, true);
    }
  } else if (recordUndo) {
    doc.SaveElementForUndo(compound, false, kUndoJoinTextToPathLabel, true);
  }
  if (!compound || !compound->m_pathPart) return false;
  ETextLine* fitted = TextOf(compound->m_fittedText);
  ETextLine* source = TextOf(compound->m_sourceText);
  if (!fitted || !source) return false;

  // The placement: the panel's while it is open, else the one kept.
  ETextLine::PathPlacement p = fitted->GetPathPlacement();
  if (panel) {
    p.position = std::clamp(panel->m_position, 0, 3);
    p.direction = panel->m_pathDirection ? 1 : 0;
    p.inside = panel->m_inside ? 1 : 0;
    p.startOffset = panel->m_shift;
    p.distance = panel->m_distance;
  }
  p.fitted = 1;
  fitted->SetPathPlacement(p);
  ETextLine::PathPlacement ps = p;
  ps.startOffset = p.startOffset * 10000.0;
  source->SetPathPlacement(ps);

  const CRect oldText = BoundsOf(fitted, TRUE);
  const CRect pathBounds = BoundsOf(compound->m_pathPart, FALSE);
  const CRect sb = BoundsOf(source, FALSE);
  const double W = sb.right - sb.left;
  const double h = source->GetCount() > 0 ? ETextLine::GetCharScale(source->Char(0)) : 0.0;

  ElemPathOps& ops = shapes::PathOps();
  std::unique_ptr<EPath> L(static_cast<EPath*>(compound->m_pathPart->Clone()));
  ops.SetDirection(L.get(), p.direction);
  if (p.distance != 0) OffsetPath(L, std::fabs(p.distance) * 10000.0, p.distance > 0, false);
  if (L->m_closed && (p.inside == 0) == (p.direction == 0) && h > 0)
    OffsetPath(L, h * 10000.0, p.inside == 0, true);

  const double S = ps.startOffset;
  const double A = ops.GetSegmentLength(L.get(), p.position);
  double v = 0.0;
  if (L->m_closed || p.position == 0)
    v = A - W / 2;
  else if (p.position == 2)
    v = A - W;
  std::unique_ptr<CDC> owned(view.CreateClientDC());
  CDC* dc = owned ? owned.get() : ScreenMeasureDC();
  std::vector<CCaractere> placed;
  double wrap = 0.0;
  for (int k = 0; k < source->GetCount(); ++k) {
    CCaractere c = source->Char(k);
    const double a = source->GetAdvanceUpTo(k, dc);
    const double w = source->GetRangeWidth(k, k, dc);
    const double d = v + S + a + w / 2;
    if (d < 0) wrap = ops.GetLength(L.get());
    double angle = 0.0;
    CPoint at;
    ops.PointAtDistance(L.get(), d, &angle, &at, wrap);
    c.SetOrigin(static_cast<int>(at.x - w / 2), at.y);
    c.Rotate(angle, at.x, at.y);
    placed.push_back(c);
  }
  fitted->Chars() = std::move(placed);
  // Line ends and the end mark turn with the letter before them, as a
  // reopened file has them.
  fitted->SyncControlChars();
  fitted->MoveCaretTo(&view, std::clamp(source->m_caret, 0, std::max(0, fitted->GetCount() - 1)));
  source->RecalcBounds(TRUE);
  fitted->RecalcBounds(TRUE);
  compound->RecalcBounds(TRUE);
  doc.SetModified(TRUE);

  CRect area = Union(Union(pathBounds, oldText), BoundsOf(fitted, TRUE));
  CRect dev = view.DocToDevRect(area.left, area.top, area.right, area.bottom);
  dev.NormalizeRect();
  dev.InflateRect(10, 10);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  if (repaint) view.InvalidateArea(&dev, TRUE);
  return true;
}

void RelayTextOnCompoundPath(CSuperPath& compound, SView& view) {
  FitTextToPath(view, true, false, &compound, nullptr);
}

int SplitCompoundPaths(SView& view) {
  SDoc* docp = view.GetDocument();
  if (!docp) return 0;
  SDoc& doc = *docp;
  std::vector<CSuperPath*> compounds;
  for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it)
    if (*it && !(*it)->m_erased && (*it)->IsSelected() && (*it)->IsSuperPath())
      compounds.push_back(static_cast<CSuperPath*>(*it));
  bool first = true;
  for (CSuperPath* c : compounds) {
    if (!c->m_fittedText || !c->m_pathPart) continue;
    SElem* text = c->m_fittedText->Clone();
    SElem* path = c->m_pathPart->Clone();
    if (ETextLine* t = TextOf(text)) {
      ETextLine::PathPlacement none;
      t->SetPathPlacement(none);
    }
    // The compound goes, its parts come in its place: one step for all.
    doc.SaveElementForUndo(c, true, kUndoInsertion, first);
    first = false;
    for (SElem* e : {text, path}) {
      e->RecalcBounds(TRUE);
      e->Select(TRUE);
      doc.AddElement(e, false);
    }
  }
  if (first) return 0;
  doc.RecomputeSelectionKinds(doc.m_elements);
  doc.SetModified(TRUE);
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  view.InvalidateArea(nullptr, TRUE);
  return static_cast<int>(compounds.size());
}

void InstallTextOnPath() {
  static TextPathOps ops;
  SetElemPathOps(&ops);
  SetTextOnPathRelayout([](SView& view, SElem& compound) {
    if (compound.IsSuperPath()) RelayTextOnCompoundPath(static_cast<CSuperPath&>(compound), view);
  });
  TextOnPathReceivers& r = TextOnPathHandlers();
  r.fit = [](SView& view, const DEcritureEnCercle& panel) {
    return FitTextToPath(view, true, true, nullptr, &panel);
  };
  r.separate = [](SView& view) {
    SplitCompoundPaths(view);
    SetCurrentTool(&view, nullptr, kToolSel, TRUE);
  };
  r.fill = [](SView& view, DEcritureEnCercle& panel) {
    SDoc* doc = view.GetDocument();
    CSuperPath* c = doc ? GetSelectedCompoundPath(*doc) : nullptr;
    ETextLine* fitted = c ? TextOf(c->m_fittedText) : nullptr;
    if (!fitted) return false;
    const ETextLine::PathPlacement p = fitted->GetPathPlacement();
    panel.ShowValues(p.position, p.direction, p.inside, p.startOffset, p.distance);
    return true;
  };
}

}  // namespace pavrino::app
