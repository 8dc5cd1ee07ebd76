/*
 * Prepares the selected drawing for font identification, lists the fonts whose letter resembles it
 * and adds a font's letter to the document as outlines. CollectLetterShapes splits the selection
 * into contours and scales them to a common size; IdentifyFontFromSelection passes them to the
 * matcher and shows the best candidates through its host. AddPerfectMatch takes the other
 * direction: it reads a letter from the package, fits it to the selection's height and adds it
 * through AddOutlineContours. FontFolderPackage picks the package file, copying one from a
 * template folder when the font folder has none with fonts.
 */
#include "fonts/letter_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/doc.h"
#include "fonts/font_maker.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace fonts {

namespace {

// A path of n points has n - 1 segments; an empty one gives 0, not -1.
int Segments(const EPath& p) { return std::max(0, static_cast<int>(p.m_points.size()) - 1); }

// Normalized so that Width and Height are not negative for the size comparisons.
CRect NormalBounds(EPath& p) {
  CRect r;
  p.GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

}  // namespace

std::filesystem::path FontFolderPackage(const std::filesystem::path& fontFolder) {
  namespace fs = std::filesystem;
  // A package of no more than its head holds no font: the one the package
  // makes when it opens a missing file, or a file cut to nothing. The
  // program's own package takes its place; one holding fonts, even a
  // damaged one, is the user's and stays.
  auto holdsNoFont = [](const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    // A file whose size cannot be read does not count as empty, so it is kept rather than
    // replaced.
    return !ec && size <= 5;
  };
  fs::path target = fontFolder / "Data.fff";
  if (auto found = FindFileAnyCase(fontFolder, "Data.fff")) {
    if (!holdsNoFont(*found)) return *found;
    // Keeps the spelling of the name found, so the copy replaces that file instead of landing
    // beside it under another case.
    target = *found;
  }
  for (const fs::path& folder : TemplateFolders()) {
    if (folder == fontFolder) continue;
    if (auto built = FindFileAnyCase(folder, "Data.fff")) {
      if (holdsNoFont(*built)) continue;
      std::error_code ec;
      fs::create_directories(fontFolder, ec);
      fs::path temp = target;
      temp += ".part";
      // Copied under a temporary name and then renamed, so a copy that breaks off does not leave a
      // partial package under the final name.
      fs::copy_file(*built, temp, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(temp, target, ec);
      if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        // A font folder that cannot take it (read-only, full): the
        // program's own package, read where it lies, rather than an empty
        // one that opening the missing file would leave in the folder.
        return *built;
      }
      break;
    }
  }
  // Also reached when no folder offers a package with fonts; the path may then name a missing
  // file.
  return target;
}

bool CollectLetterShapes(SDoc& doc, std::vector<std::unique_ptr<EPath>>& shapes, bool showMessages) {
  shapes.clear();
  CRect all;
  int largestSegments = 0;
  int largestSide = 0;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    std::unique_ptr<EPath> polygon;
    EPath* path = nullptr;
    if (e->IsEllipse() || e->IsCircle()) {
      // Ellipses and circles are turned into a path first. The clone lives for this pass of the
      // loop, which is enough because the contours are copied out of it.
      polygon.reset(e->CloneTransformed(0, 100));
      path = polygon.get();
    } else if (e->IsPath()) {
      path = static_cast<EPath*>(e);
    }
    if (!path) continue;
    // One shape per contour: a letter converted from a text may hold its
    // outer contour and its holes in one path.
    std::size_t point = 0;
    // Nodes and points advance separately, since a node owns as many points as NodePointCount says
    // for its kind. A contour runs from its first node up to the next move node.
    for (std::size_t node = 0; node < path->m_kinds.size();) {
      auto copy = std::make_unique<EPath>();
      std::size_t end = node + 1;
      while (end < path->m_kinds.size() && path->m_kinds[end] != kNodeMove) ++end;
      std::size_t points = 0;
      for (std::size_t k = node; k < end; ++k) points += static_cast<std::size_t>(NodePointCount(path->m_kinds[k]));
      // The nodes ask for more points than the path holds: the rest of this path is skipped, and
      // contours already taken stay.
      if (point + points > path->m_points.size()) break;
      copy->m_kinds.assign(path->m_kinds.begin() + static_cast<std::ptrdiff_t>(node),
                           path->m_kinds.begin() + static_cast<std::ptrdiff_t>(end));
      copy->m_points.assign(path->m_points.begin() + static_cast<std::ptrdiff_t>(point),
                            path->m_points.begin() + static_cast<std::ptrdiff_t>(point + points));
      point += points;
      node = end;
      copy->RecalcBounds(1);
      const CRect r = NormalBounds(*copy);
      if (shapes.empty())
        all = r;
      else
        all |= r;
      largestSegments = std::max(largestSegments, Segments(*copy));
      largestSide = std::max(largestSide, r.Width() > r.Height() ? r.Width() : r.Height());
      shapes.push_back(std::move(copy));
    }
  }
  if (static_cast<int>(shapes.size()) > kMaxLetterPaths) {
    if (showMessages) {
      CString text;
      text.Format(LoadStringId(kStrTooManyLetterPaths).GetString(), kMaxLetterPaths);
      AfxMessageBox(text, MB_OK);
    }
    shapes.clear();
    return false;
  }
  // Simplifying starts when a single contour is over the limit, but the result is judged by the
  // total over all contours. Three contours of modest size can pass untouched even if their sum is
  // above it.
  if (largestSegments > kMaxLetterSegments) {
    int total = 0;
    for (auto& s : shapes) {
      s->MergeSegmentsAndFitArcs(5, true, true, 1);
      total += Segments(*s);
    }
    if (total > kMaxLetterSegments) {
      // The silent mode also leaves the selection as it was.
      if (showMessages) {
        AfxMessageBox(LoadStringId(kStrTooManyLetterPoints), MB_OK);
        doc.DeselectAll(nullptr);
      }
      shapes.clear();
      return false;
    }
  }
  if (shapes.empty()) return false;
  // Brings the longest side of the largest contour to 10000 units: a side of 500 gives a factor of
  // 20, one of 40000 gives 0.25.
  double s = largestSide > 0 ? 10000.0 / largestSide : 1.0;
  if (s < 0.02) s = 0.02;
  for (auto& shape : shapes) {
    if (all.Width() * s < 0.2 || all.Height() * s < 0.02) s *= 2;
    // Scaling about the corner of the common bounds, not of each shape, keeps holes in place
    // within their letter.
    shape->Scale(all.left, all.top, s, FALSE);
    shape->RecalcBounds(1);
    const CRect r = NormalBounds(*shape);
    // Contours of 100 units or less in either direction keep their short segments.
    if (r.Height() > 100 && r.Width() > 100) {
      int tolerance = 10;
      shape->MergeShortSegments(&tolerance, 0, 0);
    }
  }
  return true;
}

// The score is a distance, shown as a likeness: 2.5 becomes "97.50 %" before the name.
CString CandidateLine(double score, const CString& name) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f %%  ", 100 - score);
  return CString(buffer) + name;
}

void IdentifyFontFromSelection(SDoc& doc, IdentificationHost& host) {
  MatchingPolygone matcher;
  const CString letter = host.Letter();
  const char L = letter.IsEmpty() ? 'A' : letter[0];
  // Cleared before the shapes are collected, so a selection that cannot be used leaves an empty
  // list, not the previous result.
  host.ClearList();
  std::vector<std::unique_ptr<EPath>> shapes;
  if (!CollectLetterShapes(doc, shapes)) return;
  // The matcher gets plain pointers; shapes keeps ownership and must stay unchanged until the
  // search is done.
  for (auto& s : shapes) matcher.m_shapes.push_back(s.get());
  matcher.PrepareShapes();
  CListeFontFile package;
  package.Open(host.PackagePath());
  std::vector<ListeFonte>& candidates = host.Candidates();
  matcher.SearchPackage(static_cast<int>(shapes.size()), L, candidates, package, host.Progress());
  // Sorted by distance from 0 whatever the sign, so the cut below drops the farthest. Equal scores
  // keep the order of the search.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const ListeFonte& a, const ListeFonte& b) { return std::fabs(a.score) < std::fabs(b.score); });
  if (candidates.size() > static_cast<std::size_t>(kMaxCandidates)) candidates.resize(kMaxCandidates);
  bool any = false;
  for (const ListeFonte& c : candidates) {
    // Skips rather than stops: the order goes by absolute value while this test uses the signed
    // score, so a listed one may still follow.
    if (c.score >= kListedScore) continue;
    host.AddLine(CandidateLine(c.score, c.name), c.name);
    any = true;
  }
  if (any) host.SelectFirstLine();
}

int AddOutlineContours(SDoc& doc, const std::vector<CPoint>& points, const std::vector<int>& counts,
                       int arcTolerance) {
  int added = 0;
  std::size_t first = 0;
  for (int count : counts) {
    // A count that is not positive or runs past the points ends the work; contours added before it
    // stay in the document.
    if (count <= 0 || first + static_cast<std::size_t>(count) > points.size()) break;
    auto path = std::make_unique<EPath>();
    for (int k = 0; k < count; ++k) {
      path->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
      path->m_points.push_back(points[first + static_cast<std::size_t>(k)]);
    }
    first += static_cast<std::size_t>(count);
    path->RecalcBounds(1);
    path->SnapStartToEnd();
    if (arcTolerance > 0) path->ConvertToArcs(arcTolerance);
    // Snapping and fitting arcs may move or replace points, so the bounds are computed again.
    path->RecalcBounds(1);
    doc.AddElement(path.release(), added == 0);
    ++added;
  }
  if (added) doc.SetModifiedFlag(TRUE);
  return added;
}

bool AddPerfectMatch(SDoc& doc, CListeFontFile& package, int recordOffset, char letter) {
  MatchingPolygone reader;
  std::vector<CPoint> points;
  std::vector<int> counts;
  std::vector<std::uint8_t> kinds;
  if (!reader.ReadSignatureCharacter(package.File(), recordOffset, -1, letter, points, counts, kinds, false))
    return false;
  if (!doc.HasSelection()) return false;
  // The box starts from the first point, so a successful read has to deliver at least one.
  int xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
  for (const CPoint& p : points) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  const int g = std::abs(ymax - ymin);
  CRect s = doc.GetSelectionBounds(false, 0, false);
  s.NormalizeRect();
  double ratio = 1.0;
  if (g != 0) {
    // One ratio serves both directions, so the letter keeps its proportions and its width may
    // differ from the selection's. A letter 1000 high on a selection 250 high gives 0.25, and a
    // point 400 from its left edge lands 100 from the selection's.
    ratio = static_cast<double>(s.Height()) / g;
    for (CPoint& p : points)
      p = CPoint(static_cast<int>((p.x - xmin) * ratio) + s.left, static_cast<int>((p.y - ymin) * ratio) + s.top);
  }
  // A letter of no height is added as it is, its arcs fitted as for one of
  // the same size.
  const int added = AddOutlineContours(doc, points, counts, static_cast<int>(ratio * 10));
  // The arc tolerance follows the scale: ratio 1 gives 10, 0.25 gives 2, and below 0.1 it becomes
  // 0, which leaves the lines without arcs.
  return added > 0;
}

}  // namespace fonts
