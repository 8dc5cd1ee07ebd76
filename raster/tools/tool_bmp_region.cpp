/*
 * Turns mouse gestures into picture pieces, clip masks and loose outlines. The press finds the
 * target picture and, in custom mode, builds a region group from the selected closed outlines; the
 * move draws an inverting rubber band; the release cuts or inserts and then selects the result.
 * Erasing is finished on the press, which leaves no target for the release. The target pointer is
 * borrowed from the document, while the region under construction is owned by the tool and is
 * freed between gestures. Regions are kept as closed polygons, one for each contour.
 */
#include "raster/tools/tool_bmp_region.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/tools/raster_tool.h"
#include "text/text_line.h"
#include "view/view.h"

namespace {

bool IsLive(SElem* e) { return e && !e->m_erased; }

// The outline of a closed element as polygons appended to the group; the
// number appended.
int AddOutlineOf(SElem* source, EPicture* group) {
  // A bitmap or an open path encloses nothing that could become a region, so it contributes no
  // outline.
  if (!source || source->IsBitmap() || source->IsOpenPath()) return 0;
  std::unique_ptr<EPath> outline(source->CloneTransformed(0, 100));
  if (!outline) return 0;
  // A shape that is not itself a path has its bounds imposed on the clone, so that the outline
  // covers the same rectangle as the shape.
  if (!source->IsPath()) {
    CRect b;
    source->GetBounds(&b, FALSE);
    outline->SetBounds(b);
  }
  int added = 0;
  // Each polygon is deleted right after it is added, so this relies on the group keeping a copy of
  // its own.
  for (EPath* polygon : SToolBmpRegion::SplitIntoPolygons(outline.get())) {
    group->AddElement(polygon, nullptr);
    delete polygon;
    ++added;
  }
  return added;
}

// The closed character outlines of a text line.
int AddTextOutlines(SView* view, CDC* dc, ETextLine* text, EPicture* group) {
  std::vector<EPath*> paths;
  // The paths are handed over to this function, which deletes each one whether or not its ends
  // meet.
  text->ConvertToPaths(view, dc, paths, 1, 0, -1);
  int added = 0;
  for (EPath* p : paths) {
    if (p->EndsMeet()) added += AddOutlineOf(p, group);
    delete p;
  }
  return added;
}

int AddContribution(SView* view, CDC* dc, SElem* e, EPicture* group) {
  if (e->IsTextLine()) return AddTextOutlines(view, dc, static_cast<ETextLine*>(e), group);
  return AddOutlineOf(e, group);
}

// The document rectangle spanned by two points, normalised.
CRect Spanned(CPoint a, CPoint b) {
  CRect r = ElemRect(a.x, a.y, b.x, b.y);
  r.NormalizeRect();
  return r;
}

}  // namespace

SToolBmpRegion::SToolBmpRegion() : STool(kToolBmpRegion) {}

SToolBmpRegion::~SToolBmpRegion() { DiscardRegion(); }

SToolBmpRegion& BmpRegionTool() {
  static SToolBmpRegion tool;
  return tool;
}

// The pointer is cleared after the delete because the press, the release, SetMode and the
// destructor may each call this with nothing to discard.
void SToolBmpRegion::DiscardRegion() {
  delete m_region;
  m_region = nullptr;
}

void SToolBmpRegion::Prompt(UINT id) const {
  if (rastertool::GetHooks().statusPrompt) rastertool::GetHooks().statusPrompt(id);
}

// The target is only forgotten, since the document owns it, while the region is deleted. The drag
// modes show the idle prompt and the two click modes ask for an image.
void SToolBmpRegion::SetMode(int mode) {
  DiscardRegion();
  m_target = nullptr;
  m_mode = (mode >= kRectangle && mode <= kErase) ? mode : kRectangle;
  Prompt(m_mode <= kCircle ? kStrIdlePrompt : kStrSelectImage);
}

// The longer of the two distances becomes the side, and each axis keeps its drag direction. From
// (100, 100) to (130, 80) the side is 30 and the result is (130, 70).
CPoint SToolBmpRegion::ConstrainToSquare(CPoint down, CPoint p) {
  const int s = std::max(std::abs(down.x - p.x), std::abs(down.y - p.y));
  return CPoint(p.x < down.x ? down.x - s : down.x + s, p.y < down.y ? down.y - s : down.y + s);
}

bool SToolBmpRegion::Squares(UINT flags) const {
  return m_mode == kCircle || (m_mode == kOval && (flags & MK_SHIFT));
}

// Cuts the node list at every move node, so a letter with a hole gives two polygons. The caller
// owns the returned paths.
std::vector<EPath*> SToolBmpRegion::SplitIntoPolygons(SElem* outline) {
  std::vector<EPath*> out;
  if (!outline || !outline->IsPath()) return out;
  auto* path = static_cast<EPath*>(outline);
  const std::vector<CPoint>& P = path->m_points;
  const std::vector<int>& K = path->m_kinds;
  std::size_t start = 0;
  while (start < P.size()) {
    // A node without an entry in the kind list counts as part of the current contour, which also
    // keeps the index within bounds.
    std::size_t end = start + 1;
    while (end < P.size() && !(end < K.size() && K[end] == kNodeMove)) ++end;
    std::vector<CPoint> ring(P.begin() + static_cast<std::ptrdiff_t>(start), P.begin() + static_cast<std::ptrdiff_t>(end));
    // Repeated points add nothing to a polygon.
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    // The closing point is dropped before counting so that only corners count, then put back: A B
    // B C A becomes A B C, passes the test, and is stored as A B C A.
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    // Fewer than three corners enclose no area, so such a contour is left out.
    if (ring.size() >= 3) {
      ring.push_back(ring.front());
      auto* poly = new EPath();
      poly->m_points = ring;
      poly->m_kinds.assign(ring.size(), kNodeLine);
      poly->m_kinds[0] = kNodeMove;
      poly->m_closed = 1;
      poly->RecalcBounds(1);
      out.push_back(poly);
    }
    start = end;
  }
  return out;
}

// The caller owns the returned group. Without a view the device context stays null and is passed
// on as such to the text conversion.
EPicture* SToolBmpRegion::BuildRegionFromSelection(SView* view, SDoc* doc) {
  if (!doc) return nullptr;
  auto* group = new EPicture(0);
  std::unique_ptr<CDC> dc;
  if (view) {
    dc = view->CreateClientDC();
    view->OnPrepareDC(dc.get());
  }
  int added = 0;
  for (SElem* e : doc->m_elements) {
    if (!IsLive(e) || !e->IsSelected() || e->IsBitmap()) continue;
    // A picture group contributes through copies of its members, which belong to this function and
    // are freed once their outlines are taken. Bitmaps among them are skipped.
    if (e->IsPicture()) {
      SElemList copies;
      static_cast<EPicture*>(e)->CollectCopies(copies, FALSE);
      for (SElem* c : copies)
        if (!c->IsBitmap()) added += AddContribution(view, dc.get(), c, group);
      SDoc::DeleteListObjects(copies);
    } else {
      added += AddContribution(view, dc.get(), e, group);
    }
  }
  // An empty group is never returned, so callers need only test for null.
  if (added == 0) {
    delete group;
    return nullptr;
  }
  group->RecalcBounds(1);
  return group;
}

// The caller owns the new picture. The cut is made on the part of the rectangle that lies over the
// picture, so a drag past the edge gives a smaller piece.
EBitmap* SToolBmpRegion::CutRectangle(EBitmap* source, CRect docRect, const CopySettings& settings) {
  if (!source || !source->m_pImage || !source->m_pImage->m_bitmap.IsAllocated()) return nullptr;
  docRect.NormalizeRect();
  CRect bounds;
  source->GetBounds(&bounds, FALSE);
  bounds.NormalizeRect();
  CRect cut;
  if (!cut.IntersectRect(docRect, bounds)) return nullptr;
  const RasterImage& img = source->m_pImage->m_bitmap;
  const CPoint a = source->DocToPixel(CPoint(ElemLeft(cut), ElemBottom(cut)));
  const CPoint b = source->DocToPixel(CPoint(ElemRight(cut), ElemTop(cut)));
  // Document and pixel axes may run in opposite directions, so the two converted corners are put
  // in order before they are used as a rectangle.
  CRect pixels(a.x, a.y, b.x, b.y);
  pixels.NormalizeRect();
  // The right and bottom edges are exclusive, which is why the clamp allows the full width and
  // height and not one less.
  pixels.left = std::clamp<LONG>(pixels.left, 0, img.Width());
  pixels.right = std::clamp<LONG>(pixels.right, 0, img.Width());
  pixels.top = std::clamp<LONG>(pixels.top, 0, img.Height());
  pixels.bottom = std::clamp<LONG>(pixels.bottom, 0, img.Height());
  // A rectangle so thin that both corners convert to the same pixel column or row holds no pixels
  // and gives no piece.
  if (pixels.IsRectEmpty()) return nullptr;
  auto* piece = new EBitmap();
  RasterImage& out = piece->m_pImage->m_bitmap;
  if (!img.CopyRect(out, pixels)) {
    delete piece;
    return nullptr;
  }
  if (out.ViewPerspective() != img.ViewPerspective()) out.ChangeViewPerspective(img.ViewPerspective());
  CBitmapRecord& rec = *piece->m_pImage;
  rec.m_pixelSize = CSize(out.Width(), out.Height());
  rec.m_created = source->m_pImage->m_created;
  // Placement uses the document rectangle and not the one rounded to pixels, so the piece lies
  // exactly where the user dragged.
  piece->SetPlacement(cut);
  piece->m_clipToCorners = source->m_clipToCorners;
  rec.m_title = LoadStringId(kStrRegionTitle);
  if (settings.ruler) {
    rec.m_rulerScale = source->m_pImage->m_rulerScale;
    rec.m_rulerUnit = source->m_pImage->m_rulerUnit;
  }
  if (settings.comment) rec.m_commentFile = source->m_pImage->m_commentFile;
  piece->Select(TRUE);
  return piece;
}

// The overlap is tested before anything is touched, so a false result leaves the image unchanged.
// The region stays with the caller.
bool SToolBmpRegion::InsertIntoRegion(EBitmap* image, EPicture* region) {
  if (!image || !region || region->GetCount() == 0) return false;
  CRect groupBounds, bounds, common;
  region->GetBounds(&groupBounds, FALSE);
  groupBounds.NormalizeRect();
  image->GetBounds(&bounds, FALSE);
  bounds.NormalizeRect();
  if (!common.IntersectRect(groupBounds, bounds)) return false;
  // A mask left behind while the flag is off is replaced. An existing active mask is kept, and the
  // new outlines are added to it without a second border.
  if (!image->m_hasClipMask || !image->m_pClipMask) {
    delete image->m_pClipMask;
    image->m_pClipMask = new EPicture(0);
    // The picture's border first: the outlines inside it become holes.
    EPath border;
    const int l = ElemLeft(bounds), b = ElemBottom(bounds), r = ElemRight(bounds), t = ElemTop(bounds);
    border.m_points = {CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)};
    border.m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    border.m_closed = 1;
    border.RecalcBounds(1);
    image->m_pClipMask->AddElement(&border, nullptr);
  }
  // The source region is deleted later by its owner, so the mask must hold copies and not these
  // elements themselves.
  for (int i = 0; i < region->GetCount(); ++i) image->m_pClipMask->AddElement(region->GetAt(i), nullptr);
  image->m_pClipMask->RecalcBounds(1);
  image->m_hasClipMask = 1;
  image->ResetCornersFromBounds();
  return true;
}

// The undo record is made before the mask is touched, so the picture's undo copy still has its
// region.
int SToolBmpRegion::EraseRegion(SDoc* doc, EBitmap* image) {
  if (!doc || !image) return 0;
  rastertool::RecordImageChange(doc, image, kStrUndoEraseRegion, true);
  int given = 0;
  if (image->m_hasClipMask && image->m_pClipMask) {
    EPicture* region = image->m_pClipMask;
    for (int i = 0; i < region->GetCount(); ++i) {
      SElem* outline = region->GetAt(i);
      if (!outline) continue;
      outline->RecalcBounds(1);
      SElem* copy = outline->Clone();
      if (!copy) continue;
      // An outline to cut along, not a shape that hides the picture.
      copy->SetBrushStyle(BS_NULL, 0);
      // Carries over the selection state the outline had inside the region, since the clone is a
      // separate element.
      copy->Select(outline->IsSelected());
      // The document takes the copy over; it is not deleted here.
      doc->AddElement(copy, false);
      ++given;
    }
  }
  delete image->m_pClipMask;
  image->m_pClipMask = nullptr;
  image->m_hasClipMask = 0;
  return given;
}

// The previous target and region are dropped first, so a press that hits no picture leaves nothing
// for the release to act on.
void SToolBmpRegion::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  m_target = nullptr;
  DiscardRegion();
  if (doc) {
    EBitmap* hit = rastertool::FindFirstImageFromTop(view, x, y, true);
    if (m_mode <= kCircle) {
      m_target = hit;
    } else if (m_mode == kCustom) {
      m_target = hit;
      if (m_target) {
        m_region = BuildRegionFromSelection(view, doc);
        // Without a closed outline there is nothing to insert or cut along, and clearing the
        // target makes the release do no work.
        if (!m_region) m_target = nullptr;
      }
    } else if (hit) {
      CRect before;
      // The bounds are read before the region is removed, so the area repainted is the one the
      // picture covered until now.
      hit->GetBounds(&before, FALSE);
      EraseRegion(doc, hit);
      CRect area = view->DocToDevRect(before.left, before.top, before.right, before.bottom);
      area.NormalizeRect();
      view->InvalidateArea(&area, TRUE);
      // The outlines given back may reach past the picture.
      doc->InvalidateSelectionBounds(view);
    }
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
}

// The pen mode inverts the screen, so drawing the same outline twice restores it. Erasing
// therefore needs exactly the points and the mode that were used for drawing.
void SToolBmpRegion::DrawRubberBand(SView* view, CDC* dc, CPoint from, CPoint to) {
  if (!view || !dc) return;
  const CPoint a = view->DocToDev(from.x, from.y), b = view->DocToDev(to.x, to.y);
  CRect r(a.x, a.y, b.x, b.y);
  r.NormalizeRect();
  CPen pen(PS_SOLID, 1, RGB(128, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  if (m_mode == kRectangle) {
    POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    dc->Polyline(pts, 5);
  } else {
    dc->Ellipse(r.left, r.top, r.right, r.bottom);
  }
  dc->SetROP2(rop);
  dc->SelectObject(old);
}

void SToolBmpRegion::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_target && view && m_mode <= kCircle && Tools().rubberPen) {
    const CPoint down = Tools().downPoint;
    // The constraint is worked out in device units, so the shape is square on screen. The adjusted
    // x and y also go to the base handler, because the next erase relies on currentPoint matching
    // the outline last drawn.
    if (Squares(flags)) {
      const CPoint d = view->DocToDev(down.x, down.y);
      const CPoint c = ConstrainToSquare(d, CPoint(x, y));
      x = c.x;
      y = c.y;
    }
    // The first call rubs out the old outline and the second draws the new one.
    DrawRubberBand(view, dc, down, Tools().currentPoint);
    DrawRubberBand(view, dc, down, view->DevToDoc(x, y));
  } else if (!m_target && m_mode == kCustom) {
    Prompt(kStrSelectImage);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

// Escape while a shape is dragged over a picture rubs its outline out and
// forgets the picture: the release then cuts nothing.
void SToolBmpRegion::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && m_target && m_mode <= kCircle) {
    if (dc) DrawRubberBand(view, dc, Tools().downPoint, Tools().currentPoint);
    m_target = nullptr;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolBmpRegion::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (m_target && doc) {
    // The last outline is rubbed out before the view is changed; a later repaint underneath would
    // turn this erase into a stray drawing.
    if (m_mode <= kCircle && dc) DrawRubberBand(view, dc, Tools().downPoint, Tools().currentPoint);
    view->RemoveTracker();
    // The mode, target and region are still needed below, so switching to the selection tool must
    // not clear them.
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    // The old selection goes first, so that the new piece or the changed picture ends up as the
    // only selected element.
    doc->ClearSelection();
    const CopySettings settings = m_copySettings ? m_copySettings() : CopySettings{};
    EBitmap* piece = nullptr;
    bool changed = false;
    if (m_mode <= kCircle) {
      CPoint p(x, y);
      // The same constraint as during the drag, so the cut matches the outline that was shown.
      if (Squares(flags)) {
        const CPoint down = Tools().downPoint;
        p = ConstrainToSquare(view->DocToDev(down.x, down.y), p);
      }
      const CPoint up = view->DevToDoc(p.x, p.y);
      const CPoint down = Tools().downPoint;
      // A click without a drag spans no rectangle and cuts nothing.
      if (up != down) piece = CutRectangle(m_target, Spanned(down, up), settings);
      if (piece && m_mode != kRectangle) {
        CRect pb;
        piece->GetBounds(&pb, FALSE);
        // The oval is fitted to the piece and not to the drag: if a 200 wide drag runs 50 past the
        // picture's edge, the oval is 150 wide.
        EEllipse ellipse(ElemLeft(pb), ElemBottom(pb), ElemRight(pb), ElemTop(pb));
        ellipse.RecalcBounds(1);
        std::unique_ptr<EPath> outline(ellipse.CloneTransformed(0, 100));
        auto* region = new EPicture(0);
        for (EPath* poly : SplitIntoPolygons(outline.get())) {
          region->AddElement(poly, nullptr);
          delete poly;
        }
        region->RecalcBounds(1);
        piece->m_pClipMask = region;
        piece->m_hasClipMask = 1;
      }
    } else if (m_mode == kCustom && m_region) {
      if (AfxMessageBox(kStrIncludeRegion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The picture's region changes in place: one undo step, whatever the
        // image-undo setting, and the drawing counts as changed.
        CRect gb, ib, common;
        m_region->GetBounds(&gb, FALSE);
        gb.NormalizeRect();
        m_target->GetBounds(&ib, FALSE);
        ib.NormalizeRect();
        // Tested here, ahead of the undo record, so that outlines beside the picture leave no undo
        // step behind.
        if (!common.IntersectRect(gb, ib)) {
          AfxMessageBox(kStrNoRegionCreated, MB_OK);
        } else {
          rastertool::RecordImageChange(doc, m_target, kStrUndoImageChange, true);
          InsertIntoRegion(m_target, m_region);
          m_target->Select(TRUE);
          doc->AddSelectionKind(m_target);
          changed = true;
        }
      } else {
        CRect gb;
        m_region->GetBounds(&gb, FALSE);
        // The pixels are cut along the outlines' bounding rectangle; the mask set below then
        // limits the piece to the outlines. It is a clone because the tool's own region is
        // discarded afterwards.
        piece = CutRectangle(m_target, gb, settings);
        if (piece) {
          piece->m_pClipMask = static_cast<EPicture*>(m_region->Clone());
          piece->m_hasClipMask = piece->m_pClipMask ? 1 : 0;
        } else {
          AfxMessageBox(kStrNoRegionCreated, MB_OK);
        }
      }
      DiscardRegion();
    }
    if (piece) {
      // The document owns the piece from here on.
      doc->AddElement(piece, true);
      rastertool::RepaintElement(view, piece);
      doc->InvalidateSelectionBounds(view);
    } else if (changed) {
      rastertool::RepaintElement(view, m_target);
    }
    view->RebuildTracker();
    m_target = nullptr;
  }
  // Also covers a release that had no target or no document, so no region outlives its click.
  if (m_mode == kCustom) DiscardRegion();
  Prompt(kStrIdlePrompt);
  STool::OnLButtonUp(view, dc, flags, x, y);
}
