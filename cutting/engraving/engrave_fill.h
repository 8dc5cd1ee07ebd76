// Engraving fill: the selected closed shapes of a drawing become the tool
// paths of an engraver or router. Contour passes at the tool offset, a hatch
// of the area (separate lines or lines joined into sweeps), concentric
// island rings and an optional clean-up contour; everything made is a new
// path element of the document.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "elements/elem.h"
#include "platform/types.h"

class SDoc;
class EPath;
class CDC;
namespace fonts {
class PocketProgress;
}

namespace cutting {

// One hatch segment.
struct CSegment {
  virtual ~CSegment() = default;
  int startX = 0, startY = 0, endX = 0, endY = 0;
  int used = 0;
};

enum FillStyle { kFillNone = 0, kFillSweep = 1, kFillLine = 2, kFillIsland = 3 };

// Rewrites a hatch line's points (start, crossings, end) so that each
// crossing becomes two points the gap away from it (nearer when the next
// point is closer than the gap), sorted along the line.
void InsertCrossingGaps(int gap, std::vector<CPoint>& points);

// The hatch of the selected elements' own outlines, spacing and gap radius;
// join joins the segments into sweeps. 1, or 0 when nothing gives an outline.
int EngraveFillOriginalPath(SDoc& doc, int outside, int radius, int join);

// One contour of the cut conversion; hole when it bounds a hole of the
// shape (its outline lies inside an odd number of the others).
struct CutContour {
  std::unique_ptr<EPath> path;
  bool hole = false;
};

// The closed contours of the selected elements (paths, circles, ellipses,
// texts, the parts of groups) at half the width on the sides asked, in the
// colour, appended to work; bounds grows by their area. The number added.
int ConvertForCutting(SDoc& doc, double width, CRect* bounds, bool outsideSide, bool insideSide, CDC* dc,
                      COLORREF colour, std::vector<CutContour>& work);

// What the fill may use of its window: the conversion of the selected texts
// into paths, run before the contours are made; the device context texts
// are measured on; the progress of the island rings.
struct EngraveFillHooks {
  std::function<void()> convertTexts;
  CDC* dc = nullptr;
  fonts::PocketProgress* progress = nullptr;
};

// The fill at the tool's offset: contours (the engraving depth, passes and
// colour given) with the holes taken out, then the style's fill, then the
// clean-up contour.
int EngraveFill(SDoc& doc, int outside, int tool, int cleanUp, int fillStyle, double depth, int passes,
                COLORREF colour, const EngraveFillHooks& hooks = {});

// Joins hatch segments (ordered by line, then left to right) into sweeps
// added to the document; a link that would come near the boundary ends a
// sweep.
int JoinSweeps(SDoc& doc, const std::vector<EPath*>& boundary, std::vector<CSegment> segments, double spacing);
// 1 when the link keeps clear of every boundary edge.
int IsConnectorClear(const std::vector<EPath*>& boundary, const CSegment& connector, double spacing);

}  // namespace cutting
