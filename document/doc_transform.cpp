// Moving, scaling, repeated copies, resizing, mirroring, rotating, slanting
// and deleting the selection.
#include <cmath>

#include "document/doc.h"
#include "document/doc_util.h"
#include "elements/shapes/path_form.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "platform/message.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/template.h"
#if PAVRINO_HAVE_PATH
#include "path/path.h"
#endif

using docutil::BoundsOf;
using docutil::IsLive;

namespace {

bool LiveSelected(SElem* e) { return IsLive(e) && e->IsSelected(); }

// Offset times factor, truncated toward zero, plus the reference.
int MapCoord(int value, int from, int to, double factor) {
  // With from 10, to 100 and factor 0.5, the value 13 gives 100 + 1 = 101 and the value 7 gives
  // 100 - 1 = 99: both offsets of 1.5 lose their fraction toward the reference.
  return to + static_cast<int>(static_cast<double>(value - from) * factor);
}

}  // namespace

// Puts an ellipse with the circle's bounds and style at the end of the list and returns it, for
// scalings that differ in x and y. The circle stays in the list marked erased. Anything that is
// not a circle, null included, comes back unchanged.
std::function<SElem*(SDoc&, SElem*)> SDoc::s_circleToEllipse = [](SDoc& doc, SElem* e) -> SElem* {
  if (!e || !e->IsCircle()) return e;
  const CRect b = BoundsOf(e, false);
  EEllipse ellipse(b.left, b.top, b.right, b.bottom);
  if (auto* shape = dynamic_cast<EShape*>(e)) ellipse.CopyStyleFrom(shape);
  e->m_erased = 1;
  // The local ellipse dies with this call, so the document is given a heap copy to own. The
  // insertion joins the current undo step.
  SElem* clone = ellipse.Clone();
  doc.AddElement(clone, false);
  return clone;
};

// ---------------------------------------------------------------------------
// Whole drawing and lists

void SDoc::MoveAllElements(int fromX, int fromY, int toX, int toY, bool withTemplates) {
  // Erased elements are moved too, and neither an undo step nor the modified flag is set here.
  for (SElem* e : m_elements) {
    if (e->IsTemplate()) {
      // A frame moves with its content, design mode or not.
      if (withTemplates) static_cast<CTemplate*>(e)->MoveWithContent(fromX, fromY, toX, toY);
      continue;
    }
    e->Move(fromX, fromY, toX, toY);
  }
}

void SDoc::ScaleAllElements(double factor, int x, int y, bool withTemplates) {
  for (SElem* e : m_elements) {
    if (e->IsTemplate()) {
      if (withTemplates) static_cast<CTemplate*>(e)->ScaleWithContent(x, y, factor, 1);
      continue;
    }
    e->Scale(x, y, factor, 1);
  }
}

// Builds circles around the given one at radius plus and minus the distance, whose fraction is
// dropped: bounds 100 wide and a distance of 10.7 give radii 60 and 40. In the list the outer one
// goes just before the source and the inner one just after it. The insertions open no undo step of
// their own.
void SDoc::MakeConcentricCircles(CRect& rect, DocView*, bool preview, double distance, bool outer, bool inner,
                                 SElem* circle, COLORREF colour, int tag, std::vector<EPath*>* contours) {
  if (!circle) {
    AfxMessageBox(2550, MB_OK);
    return;
  }
  const CRect b = BoundsOf(circle, false);
  const int r0 = (b.right - b.left) / 2;
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const int d = static_cast<int>(distance);
  auto make = [&](int R, bool before) {
    auto* c = new ECircle(cx - R, cy - R, cx + R, cy + R);
    c->SetPenColor(colour, 0);
    c->m_classIndices[0] = tag;
    // rect grows to cover the new circles in preview as well, so the caller knows the area they
    // take.
    rect = docutil::UniteSkipNull(rect, BoundsOf(c, false));
    // The contour is a separate object made before a preview circle is deleted, so it outlives
    // that circle.
    if (contours) contours->push_back(c->CloneTransformed(0, 100));
    if (preview) {
      delete c;
      return;
    }
    auto pos = std::find(m_elements.begin(), m_elements.end(), circle);
    if (pos == m_elements.end())
      AddElement(c, false);
    else if (before)
      InsertElementBefore(pos, c, false);
    else
      InsertElementAfter(pos, c, false);
  };
  if (outer) make(r0 + d, true);
  // No inner circle once the distance reaches the radius, as its radius would be zero or less.
  if (inner && d < r0) make(r0 - d, false);
}

void SDoc::MoveList(SElemList& list, int fromX, int fromY, int toX, int toY) {
  for (SElem* e : list) {
    e->Move(fromX, fromY, toX, toY);
    SetModified(TRUE);
  }
}

// Turns the elements as they are: unlike RotateList it converts no ellipse to a path and does not
// skip erased elements.
void SDoc::RotateListForCut(SElemList& list, int x, int y, double angle) {
  for (SElem* e : list) {
    e->Rotate(x, y, angle);
    SetModified(TRUE);
  }
}

void SDoc::ResetReferenceBounds() {
  for (SElem* e : m_elements)
    if (!e->IsTextLine()) e->m_secondRect = BoundsOf(e, false);
}

// Moves the selection so that the left and top of its bounds land on x, y. Both rectangles are
// measured before the move: repaint covers the place being left, and corner is the common origin
// that keeps the elements' distances to one another.
int SDoc::MoveSelectionTo(DocView* view, int x, int y, bool withUndo) {
  const CRect repaint = GetSelectionBounds(false, 0, true);
  const CRect corner = GetSelectionBounds(false, 0, false);
  if (withUndo) SaveSelectionForUndo(false, IDS_UNDO_POSITION, true);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    e->Move(corner.left, corner.top, x, y);
    SetModified(TRUE);
  }
  InvalidateDocRect(view, repaint.left, repaint.top, repaint.right, repaint.bottom);
  if (view) view->DiscardTracker();
  InvalidateSelectionBounds(view);
  return 0;
}

// ---------------------------------------------------------------------------
// Repeated copies

void SDoc::MakeCopies(DocView* view, int count, const std::function<void(SElemList&, int)>& place) {
  // Each round copies the originals afresh, because the finished copies wait outside the document
  // until the loop ends. place must therefore put copy i where it belongs relative to the
  // originals, not to the previous copy.
  SElemList copies;
  for (int i = 1; i <= count; ++i) {
    SElemList list;
    CopySelectionFlat(list);
    if (list.empty()) break;
    // Only the originals stay selected once the copies are in the drawing.
    for (SElem* e : list) e->Select(FALSE);
    place(list, i);
    copies.splice(copies.end(), list);
  }
  if (copies.empty()) return;
  if (view) view->DiscardTracker();
  // The whole set becomes one undo step, and the document takes over the elements and empties the
  // list.
  AddElementList(copies, true);
  if (view) view->InvalidateSelectionMarks();
}

void SDoc::MultipleCopiesInLine(DocView* view, int count, int gap1, int gap2, int direction) {
  if (direction != 1 && direction != -1 && direction != 0 && direction != 4 && direction != 2) return;
  const CRect b = GetSelectionBounds(false, 0, false);
  // In document coordinates y grows upward, so the rectangle's top member holds the lower edge.
  // The same reading recurs in the methods below.
  const int left = b.left, bottom = b.top;
  const int w = b.right - b.left, h = b.bottom - b.top;
  // x and y live outside the lambda and add up from copy to copy, while MoveList below still
  // starts from the originals' corner.
  int x = left, y = bottom;
  MakeCopies(view, count, [&](SElemList& list, int) {
    switch (direction) {
      case 1: y += h + gap1; break;
      case -1: y -= h + gap1; break;
      case 0: x += w + gap2; break;
      case 4: x -= w + gap2; break;
      case 2:
        // Stacks upward and starts a new column when a copy would pass the page height. With
        // bottom 0, height 100, gap 10 and page height 350, copies land at 110 and 220; the third
        // would end at 430, so it goes to the next column at y 0.
        y += h + gap1;
        if (y + h > m_pageHeight) {
          x += w + gap2;
          y = bottom;
        }
        break;
    }
    MoveList(list, left, bottom, x, y);
  });
}

void SDoc::MultipleCopiesOnCircle(DocView* view, int count, int ax, int ay, int px, int py,
                                  double step, bool rotate) {
  // The angle is measured from the originals and grows by one step per copy: with a quarter-turn
  // step the third copy stands at three quarters of a turn.
  double angle = step;
  MakeCopies(view, count, [&](SElemList& list, int) {
    if (rotate) {
      // No undo record here, since MakeCopies records the insertion. RotateList may swap an
      // ellipse in the list for a path, which is fine while the list still owns its elements.
      RotateList(list, ax, ay, angle, 0);
    } else {
      // Without rotation the copies stay upright: only the point px, py is carried round the
      // centre, and the copy is shifted by as much as that point.
      CPoint q;
      SCalcul::RotatePoint(&q, ax, ay, px, py, angle);
      MoveList(list, px, py, q.x, q.y);
    }
    angle += step;
    while (angle > TWO_PI) angle -= TWO_PI;
  });
}

// ---------------------------------------------------------------------------
// Resizing

void SDoc::ResizeSelectionToTracker(DocView* view, int left, int top, int right, int bottom, int handle) {
  // Turns the tracker's device rectangle into document coordinates and maps the selection onto it:
  // handles 0 to 3 scale both axes alike, 4 to 7 one axis, 8 moves. A rectangle dragged past its
  // opposite edge gives a negative scale.
  if (!view) return;
  const int nl = view->DevToDoc(left, top).x;
  const int nr = view->DevToDoc(right, top).x;
  const int nt = view->DevToDoc(left, top).y;
  const int nb = view->DevToDoc(left, bottom).y;
  const CRect o = GetSelectionBounds(false, 0, false);
  const int ol = o.left, orr = o.right, ob = o.top, ot = o.bottom;
  // The old width and height are divisors below.
  if (orr - ol == 0 || ot - ob == 0) return;
  double sx = static_cast<double>(nr - nl) / (orr - ol);
  double sy = static_cast<double>(nt - nb) / (ot - ob);

  if (handle >= 0 && handle <= 3) {
    // A corner keeps the aspect ratio given by the height.
    const double mag = std::fabs(sy);
    if (mag == 0.0) return;  // a flattened rectangle cannot be taken back
    // The sign of sx survives, so a mirrored drag stays mirrored: sx -1.5 with sy 2 becomes sx -2.
    sx = sx < 0 ? -mag : mag;
    sy = sy < 0 ? -mag : mag;
    // Whole copies: a scale taken back by its inverse factor lands a unit
    // off here and there, and Undo gives back the drawing exactly.
    SaveSelectionForUndo(false, IDS_UNDO_TRANSFORM, true);
    // The reference corner lands exactly on the tracker's, but the far side may miss it because sx
    // was replaced. With old x from 0 to 100, new x from 0 to 150, sy 2 and handle 0, the right
    // edge lands on 200.
    const int refX = (handle == 0 || handle == 3) ? ol : orr;
    const int refY = (handle == 0 || handle == 1) ? ot : ob;
    const int toX = (handle == 0 || handle == 3) ? nl : nr;
    const int toY = (handle == 0 || handle == 1) ? nt : nb;
    for (SElem* e : m_elements) {
      if (!LiveSelected(e)) continue;
      const CRect b = BoundsOf(e, false);
      e->SetScaledBounds(MapCoord(b.left, refX, toX, sx), MapCoord(b.top, refY, toY, sy),
                         MapCoord(b.right, refX, toX, sx), MapCoord(b.bottom, refY, toY, sy), sx,
                         sy, 1);
    }
  } else if (handle >= 4 && handle <= 7) {
    if (sx == 0.0 || sy == 0.0) return;
    SaveSelectionForUndo(false, IDS_UNDO_TRANSFORM, true);  // whole copies, as above
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
      SElem* e = *it;
      if (!LiveSelected(e)) continue;
      // An arc of a circle is no longer one after unequal scaling. The conversion comes before the
      // bounds are read, so they describe the shape that gets scaled.
      e->ConvertArcsToBeziers();
      CRect b = BoundsOf(e, false);
      // Each edge handle changes one pair of coordinates and leaves the other pair alone. For
      // handle 4 with the upper edge going from 100 to 150 and the lower one staying at 0, sy is
      // 1.5: 100 maps to 150, and 0 maps to 150 - 150 = 0.
      switch (handle) {
        case 4:
          b.top = MapCoord(b.top, ot, nt, sy);
          b.bottom = MapCoord(b.bottom, ot, nt, sy);
          break;
        case 5:
          b.left = MapCoord(b.left, orr, nr, sx);
          b.right = MapCoord(b.right, orr, nr, sx);
          break;
        case 6:
          b.top = MapCoord(b.top, ob, nb, sy);
          b.bottom = MapCoord(b.bottom, ob, nb, sy);
          break;
        case 7:
          b.left = MapCoord(b.left, ol, nl, sx);
          b.right = MapCoord(b.right, ol, nl, sx);
          break;
      }
      SElem* target = e->IsCircle() ? s_circleToEllipse(*this, e) : e;
      if (target) target->SetScaledBounds(b.left, b.top, b.right, b.bottom, sx, sy, 0);
    }
  } else if (handle == 8) {
    // A move is one translation, taken from the upper left corner: the lower
    // edge comes back from the pixels a unit apart at some zooms, and the undo
    // step must take back exactly what was applied.
    SaveSelectionMoveForUndo(ol, ot, nl, nt, false, IDS_UNDO_POSITION, true);
    for (SElem* e : m_elements)
      if (LiveSelected(e)) e->Move(ol, ot, nl, nt);
  } else {
    return;
  }
  SetModified(TRUE);
}

void SDoc::ScaleSelection(double factor, int recordUndo) {
  // The lower-left corner of the selection stays in place, since it is the reference for every
  // element.
  const CRect o = GetSelectionBounds(false, 0, false);
  if (recordUndo) SaveSelectionForUndo(false, IDS_UNDO_RESIZE, true);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    e->Scale(o.left, o.top, factor, 1);
    SetModified(TRUE);
  }
}

void SDoc::ScaleSelectionToRect(int left, int /*bottom*/, int /*right*/, int top, double sx, double sy,
                                int recordUndo) {
  const CRect o = GetSelectionBounds(false, 0, false);
  // The reference is the upper-left corner, which goes to left, top. The factors come from the
  // caller and are not checked against the rectangle, whose other two sides are ignored.
  const int oLeft = o.left, oTop = o.bottom;
  if (recordUndo) SaveSelectionForUndo(false, IDS_UNDO_CONDENSE, true);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    e->ConvertArcsToBeziers();
    const CRect b = BoundsOf(e, false);
    e->SetScaledBounds(MapCoord(b.left, oLeft, left, sx), MapCoord(b.top, oTop, top, sy),
                       MapCoord(b.right, oLeft, left, sx), MapCoord(b.bottom, oTop, top, sy), sx, sy, 1);
    SetModified(TRUE);
  }
}

bool SDoc::ApplyRealScale(DocView* view, double enteredWidth) {
  const CRect o = GetSelectionBounds(false, 0, false);
  const double width = o.right - o.left;
  // Without a view the width is divided by 10000: 50000 units count as 5, and an entered width of
  // 10 then gives a ratio of 2.
  const double current = view ? view->ToDisplayUnit(width) : width / 10000.0;
  if (!(current > 0.001)) return false;
  const double ratio = enteredWidth / current;
  // Written as a negation so that a ratio that is not a number is refused along with zero and
  // negative ones.
  if (!(ratio > 0)) return false;
  if (view) view->DiscardTracker();
  // The ratio was measured on the selection as it stood, but it is applied to the whole drawing,
  // so selecting everything must come after the measurement.
  SelectAll();
  ScaleSelection(ratio, 1);
  if (view) {
    view->InvalidateSelectionMarks();
    view->InvalidateArea(nullptr, TRUE);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Mirror, rotate, slant, delete

void SDoc::DeleteSelection(DocView* view) {
  // Measured first, because the erased elements are deselected and could not be measured for the
  // repaint afterwards.
  const CRect r = GetSelectionBounds(true, 0, true);
  if (r.IsRectNull()) return;
  SetModified(TRUE);
  // This call does the erasing as well as the recording. The elements stay in the list, marked
  // erased, for Undo to bring back.
  SaveSelectionForUndo(true, IDS_UNDO_ERASE, true);
  m_selectionKinds = 0;
  if (view) view->DiscardTracker();
  InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::MirrorSelection(int axis, int recordUndo) {
  const CRect b = GetSelectionBounds(false, 0, false);
  const int left = b.left, bottom = b.top, right = b.right, top = b.bottom;
  const int w = right - left, h = top - bottom;
  int x1, y1, x2, y2, dx, dy;
  // Each axis names an edge to mirror about and the shift that brings the image back into the old
  // box. For axis 2 with y from 0 to 100, a point at 30 is mirrored about 100 to 170 and shifted
  // by -100 to 70.
  switch (axis) {
    case 2: x1 = left; y1 = top; x2 = right; y2 = top; dx = 0; dy = -h; break;
    case 4: x1 = right; y1 = bottom; x2 = right; y2 = top; dx = -w; dy = 0; break;
    case 6: x1 = left; y1 = bottom; x2 = right; y2 = bottom; dx = 0; dy = h; break;
    case 8: x1 = left; y1 = bottom; x2 = left; y2 = top; dx = w; dy = 0; break;
    default: return;
  }
  if (recordUndo) SaveSelectionForUndo(false, IDS_UNDO_MIRROR, true);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    if (e->IsBitmap() && s_mirrorImage)
      s_mirrorImage(e, axis == 4 || axis == 8, x1, y1, x2, y2, dx, dy);
    else
      e->Mirror(x1, y1, x2, y2, dx, dy);
    SetModified(TRUE);
  }
}

void SDoc::RotateSelection(int x, int y, double angle, int recordUndo) {
  // Ellipses become paths before anything is turned, because an ellipse is described by an upright
  // box. Where no path can be made the ellipse itself is kept and turned.
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    SElem* e = *it;
    ++it;  // the replacement goes in right after e
    if (!LiveSelected(e) || !e->IsEllipse()) continue;
    SElem* replaced = ReplaceEllipseByPath(e);
    // The second loop turns only selected elements, so the replacement has to be selected.
    replaced->Select(TRUE);
    if (replaced != e) it = std::next(std::find(m_elements.begin(), m_elements.end(), replaced));
  }
  if (recordUndo) SaveSelectionForUndo(false, IDS_UNDO_ROTATE, true);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    e->Rotate(x, y, angle);
    SetModified(TRUE);
  }
}

void SDoc::RotateList(SElemList& list, int x, int y, double angle, int recordUndo) {
  // This records the document's selection, not the list, so a caller with copies outside the
  // document passes 0.
  if (recordUndo) SaveSelectionForUndo(false, IDS_UNDO_ROTATE, true);
  for (auto it = list.begin(); it != list.end(); ++it) {
    SElem* e = *it;
    if (e->m_erased) continue;
#if PAVRINO_HAVE_PATH
    if (e->IsEllipse()) {
      if (EPath* poly = PathFormInStyle(e, PathForm::flattened)) {
        EPath* path = poly->CloneOutline(100);
        delete poly;
        if (path) {
          // The list must be the ellipse's only owner: it is deleted here and its slot takes the
          // path.
          delete e;
          *it = path;
          e = path;
        }
      }
    }
#endif
    e->Rotate(x, y, angle);
  }
}

// While this is empty, texts slant through Transform like the other elements.
std::function<void(SElem*, int, int, double)> SDoc::s_skewText;

void SDoc::SkewSelection(int x, int y, double slant, int recordUndo) {
  // A slanted circle or ellipse no longer fits its upright box, so arcs, circles and ellipses
  // change form before the slant is recorded and applied.
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    SElem* e = *it;
    ++it;
    if (!LiveSelected(e)) continue;
    e->ConvertArcsToBeziers();
    SElem* replaced = ReplaceCircleByPath(e);
    // The two calls chain because each hands back unchanged whatever is not its own kind.
    replaced = ReplaceEllipseByPath(replaced);
    replaced->Select(TRUE);
    if (replaced != e) it = std::next(std::find(m_elements.begin(), m_elements.end(), replaced));
  }
  if (recordUndo) SaveSelectionForUndo(false, IDS_UNDO_ITALIC, true);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    // A text leans all its characters about the selection's lower-left
    // corner; the others slant about the horizontal line through y, the
    // first two arguments both carrying y, as element classes read the
    // reference from either of them.
    if (e->IsTextLine() && s_skewText)
      s_skewText(e, x, y, slant);
    else
      e->Transform(y, y, slant, -1, -1);
    SetModified(TRUE);
  }
}

// Returns the path that took the element's place, or the element itself when no path could be
// made, so callers compare pointers to learn which. The element must be in the drawing's list,
// since ReplaceInList deletes a replacement it cannot place.
SElem* SDoc::ReplaceByPath(SElem* element) {
#if !PAVRINO_HAVE_PATH
  return element;
#else
  EPath* poly = PathFormInStyle(element, PathForm::flattened);
  if (!poly) return element;
  EPath* path = poly->CloneOutline(100);
  delete poly;
  if (!path) return element;
  ReplaceInList(element, path);
  return path;
#endif
}

// Takes ownership of the replacement in either case.
void SDoc::ReplaceInList(SElem* old, SElem* replacement) {
  auto it = std::find(m_elements.begin(), m_elements.end(), old);
  if (it == m_elements.end()) {
    delete replacement;
    return;
  }
  NoteArrival(replacement);
  // Inserted before the old element is removed, while its position is still valid, so the
  // replacement keeps the old place in the order.
  m_elements.insert(std::next(it), replacement);
  RemoveElement(old);
  SetModified(TRUE);
}

SElem* SDoc::ReplaceCircleByPath(SElem* element) {
  if (!element || !element->IsCircle()) return element;
  return ReplaceByPath(element);
}

SElem* SDoc::ReplaceEllipseByPath(SElem* element) {
  if (!element || !element->IsEllipse()) return element;
  return ReplaceByPath(element);
}
