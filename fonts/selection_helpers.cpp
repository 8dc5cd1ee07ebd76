#include "fonts/selection_helpers.h"

#include <algorithm>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/superpath.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "raster/picture.h"
#include "raster/picture_double.h"
#include "text/text_line.h"
#include "text/text_paths.h"
#include "text/text_settings.h"

namespace fonts {

namespace {

bool LiveSelected(SElem* e) { return !e->m_erased && e->IsSelected(); }

constexpr UINT kUndoTurnInSpace = 2946;
constexpr double kFlatness = 1.0;  // flattening divisor of curves

// The contours of the path, flattened, appended to the picture; a contour
// of an open path that does not come back to its start stays a line.
void AppendContours(PictureDouble& picture, const EPath& path) {
  for (const auto& contour : pathops::FlattenContours(path, kFlatness)) {
    if (contour.size() < 2) continue;
    PreviewOutline o;
    for (const CPoint& p : contour) o.vertices.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    o.open = !path.m_closed && contour.front() != contour.back();
    picture.m_outlines.push_back(std::move(o));
  }
}

void SetStyle(PictureDouble& picture, const SElemAttributes& a) {
  picture.m_penColor = a.penColor;
  picture.m_penStyle = a.penStyle;
  picture.m_brushStyle = a.brushStyle;
  picture.m_penWidth = a.penWidth;
  picture.m_brushColor = a.brushColor;
  picture.m_brushHatch = a.brushHatch;
}

SElemAttributes StyleOf(SElem* e) {
  SElemAttributes a;
  e->GetAttributes(&a);
  return a;
}

// One picture per outline group of the text's characters, then one per
// drawable character of its glyph outlines as they are cut, each with the
// character's colours.
void AppendTextPictures(ETextLine& text, std::vector<PictureDouble>& pictures) {
  std::vector<TextCharPicture> groups;
  text.BuildCharPictures(groups);
  for (const TextCharPicture& g : groups) {
    PictureDouble picture;
    for (const auto& outline : g.outlines) {
      PreviewOutline o;
      for (const auto& [x, y] : outline) o.vertices.push_back({x, y});
      if (o.vertices.size() >= 2) picture.m_outlines.push_back(std::move(o));
    }
    SetStyle(picture, g.attributes);
    if (!picture.m_outlines.empty()) pictures.push_back(std::move(picture));
  }
  CDC* dc = ScreenMeasureDC();
  for (int i = 0; i < text.GetCount(); ++i) {
    CCaractere& ch = text.Char(i);
    if (!text.IsDrawableChar(ch)) continue;
    std::vector<EPath*> paths;
    text.CharToPaths(dc, paths, TRUE, ch, 1, TRUE);
    PictureDouble picture;
    for (EPath* p : paths) {
      p->m_closed = 1;  // glyph contours enclose
      AppendContours(picture, *p);
      delete p;
    }
    TextCharPicture info;
    text.GetCharPictureInfo(info, i);
    SetStyle(picture, info.attributes);
    if (!picture.m_outlines.empty()) pictures.push_back(std::move(picture));
  }
}

void AppendPathPicture(EPath& path, const SElemAttributes& style, std::vector<PictureDouble>& pictures) {
  PictureDouble picture;
  AppendContours(picture, path);
  SetStyle(picture, style);
  if (!picture.m_outlines.empty()) pictures.push_back(std::move(picture));
}


// A circle or an ellipse as the closed polygon that stands for it.
void AppendRoundPicture(SElem& e, std::vector<PictureDouble>& pictures) {
  std::unique_ptr<EPath> polygon(e.CloneTransformed(0, 100));
  if (!polygon) return;
  polygon->m_closed = 1;
  AppendPathPicture(*polygon, StyleOf(&e), pictures);
}

bool AppendGroupPictures(EPicture& group, std::vector<PictureDouble>& pictures);

// The pictures of one element, appended; false when it is or holds something
// that is not turned (anything but a path, a shape or a text, or a clipped
// group), in which case what was appended is of no use.
bool AppendElementPictures(SElem* e, std::vector<PictureDouble>& pictures) {
  if (e->IsTemplate() || e->IsDimensionLines() || e->IsRegistre() || e->IsBitmap()) return false;
  if (e->IsTextLine()) {
    if (ETextLine* t = e->GetTextLine()) AppendTextPictures(*t, pictures);
  } else if (e->IsSuperPath()) {
    auto* compound = static_cast<CSuperPath*>(e);
    if (compound->m_pathPart) AppendPathPicture(*compound->m_pathPart, StyleOf(compound->m_pathPart), pictures);
    if (ETextLine* t = compound->GetTextLine()) AppendTextPictures(*t, pictures);
  } else if (e->IsCircle() || e->IsEllipse()) {
    AppendRoundPicture(*e, pictures);
  } else if (e->IsPicture()) {
    auto* group = dynamic_cast<EPicture*>(e);
    return group && AppendGroupPictures(*group, pictures);
  } else if (e->IsPath()) {
    AppendPathPicture(*static_cast<EPath*>(e), StyleOf(e), pictures);
  } else {
    return false;
  }
  return true;
}

// A compound group is one shape, drawn in the style of its first path: one
// picture of all its leaves' contours, as the turned shapes are kept. A
// plain group gives the pictures of its members, one by one.
bool AppendGroupPictures(EPicture& group, std::vector<PictureDouble>& pictures) {
  if (group.HasMaskedChild()) return false;
  if (!group.IsCompound()) {
    for (SElem* child : group.m_children)
      if (child && !AppendElementPictures(child, pictures)) return false;
    return true;
  }
  PictureDouble shape;
  bool styled = false;
  for (SElem* child : group.m_children) {
    if (!child) continue;
    std::vector<PictureDouble> parts;
    if (!AppendElementPictures(child, parts)) return false;
    for (PictureDouble& part : parts) {
      if (!styled) shape.CopyStyle(part);
      styled = true;
      for (PreviewOutline& o : part.m_outlines) shape.m_outlines.push_back(std::move(o));
    }
  }
  if (!shape.m_outlines.empty()) pictures.push_back(std::move(shape));
  return true;
}

}  // namespace

void BuildSelectionPictures(SDoc& doc, DocView* view, std::vector<PictureDouble>& pictures, CRect& box,
                            COLORREF& fill, bool recordUndo, int* leftAsIs) {
  if (recordUndo) doc.SaveSelectionForUndo(false, kUndoTurnInSpace, true);
  if (leftAsIs) *leftAsIs = 0;
  box = CRect();
  bool any = false;
  for (SElem* e : doc.m_elements) {
    e->m_classIndices[0] = 0;
    if (!LiveSelected(e)) continue;
    fill = e->HasNoFill() ? 0 : e->GetBrushColor();
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    if (!any)
      box = b;
    else
      box.UnionRect(box, b);
    any = true;
    std::vector<PictureDouble> own;
    // What holds something that is not turned stays whole, as it is.
    if (!AppendElementPictures(e, own)) {
      if (leftAsIs) ++*leftAsIs;
      continue;
    }
    if (own.empty()) continue;  // nothing to turn: left as it is
    for (PictureDouble& p : own) pictures.push_back(std::move(p));
    e->m_classIndices[0] = kTurnedSourceMark;
    e->m_erased = 1;
  }
  if (any && view) doc.InvalidateDocRect(view, box.left, box.top, box.right, box.bottom);
}

CRect GetSelectedTextBounds(SDoc& doc, CRect& out) {
  out = CRect();
  bool any = false;
  for (SElem* e : doc.m_elements) {
    if (!LiveSelected(e) || !e->IsTextLine()) continue;
    ETextLine* t = e->GetTextLine();
    if (!t || t->GetCount() == 0) continue;
    CRect r = t->GetCharsBounds(0, FALSE, FALSE);
    r.NormalizeRect();
    if (!any)
      out = r;
    else
      out |= r;
    any = true;
  }
  return out;
}

bool HasMarkedTextOutline(SDoc& doc) {
  for (SElem* e : doc.m_elements)
    if (LiveSelected(e) && e->IsTextLine() && e->GetTextLine() && e->GetTextLine()->HasMarkedOutlines()) return true;
  return false;
}

void CollectTextOutlines(SDoc& doc, EPathArray& out) {
  for (SElem* e : doc.m_elements) {
    if (!LiveSelected(e) || !e->IsTextLine() || !e->GetTextLine()) continue;
    std::vector<EPath*> paths;
    e->GetTextLine()->PlaceCharOutlines(paths);
    for (EPath* p : paths) out.emplace_back(p);
  }
}

SElem* ConvertCircleToEllipse(SDoc& doc, SElem* element) {
  if (!element || !element->IsCircle()) return element;
  CRect b;
  element->GetBounds(&b, FALSE);
  EEllipse ellipse(b.left, b.top, b.right, b.bottom);
  ellipse.CopyStyleFrom(static_cast<EShape*>(element));
  element->m_erased = 1;
  SElem* clone = ellipse.Clone();
  clone->RecalcBounds(TRUE);
  doc.AddElement(clone, false);
  return clone;
}

void RemoveEmptyPaths(EPathArray& paths) {
  paths.erase(std::remove_if(paths.begin(), paths.end(),
                             [](const std::unique_ptr<EPath>& p) { return !p || p->m_kinds.empty(); }),
              paths.end());
}

bool CopyFirstSelectedPath(SDoc& doc, SElem* destination) {
  if (!destination) return false;
  for (SElem* e : doc.m_elements)
    if (LiveSelected(e) && e->IsPath()) {
      destination->CopyFrom(e);
      return true;
    }
  return false;
}

bool IsSinglePictureSelected(SDoc& doc) {
  int selected = 0, pictures = 0;
  for (SElem* e : doc.m_elements) {
    if (!LiveSelected(e)) continue;
    ++selected;
    if (e->IsPicture()) ++pictures;
  }
  return selected == 1 && pictures == 1;
}

void HideAllElements(SDoc& doc) {
  for (SElem* e : doc.m_elements) e->m_erased = 1;
}

}  // namespace fonts
