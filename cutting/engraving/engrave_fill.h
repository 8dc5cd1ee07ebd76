// Engraving fill: the selected closed shapes of a drawing become the tool
// paths of an engraver or router. Contour passes at the tool offset, a hatch
// of the area (separate lines or lines joined into sweeps), concentric
// island rings and an optional clean-up contour; everything made is a new
// path element of the document.
#pragma once

#include <vector>

#include "elements/elem.h"
#include "platform/types.h"

class SDoc;
class EPath;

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

// The fill at the tool's offset: contours (the engraving depth, passes and
// colour given), then the style's fill, then the clean-up contour.
int EngraveFill(SDoc& doc, int outside, int tool, int cleanUp, int fillStyle, double depth, int passes,
                COLORREF colour);

// Joins hatch segments (ordered by line, then left to right) into sweeps
// added to the document; a link that would come near the boundary ends a
// sweep.
int JoinSweeps(SDoc& doc, const std::vector<EPath*>& boundary, std::vector<CSegment> segments, double spacing);
// 1 when the link keeps clear of every boundary edge.
int IsConnectorClear(const std::vector<EPath*>& boundary, const CSegment& connector, double spacing);

}  // namespace cutting
