// Colour trapping: layered vinyl whose colours overlap at their joins. The
// lower colour layer is cut back so that it runs under the upper one by the
// overlap width; an upper-layer shape drawn below a lower-layer one is opened
// where the lower one lies, and the lower one reaches under the opening by
// the width; a piece lying wholly inside another gets a knockout.
#pragma once

#include <vector>

#include "document/doc.h"
#include "path/path_booleans.h"

class CDC;
class EShape;

enum : UINT { IDS_UNDO_OVERLAP = 2661 };

// ---- geometry of one pair of polylines ----

// out := the outline's points with every crossing with the other outline
// inserted in order, as one polyline (crossings rounded to whole units, the
// same point on both sides of a pair). Returns the number of crossings.
int CrossOutline(const EPath& outline, const EPath& other, EPath& out);

// Appends to target the runs of the walked outline lying outside (or with
// keepInside inside) the contour of the contour path's points, each a new
// open polyline styled from the style source (when given).
void SplitOutlineByContour(const EPath& walked, const EPath& contour, bool keepInside, EShape* style,
                           EPathList& target);

// Chains the open polylines of the list: ends that are equal first, then ends
// within the tolerance (joined by a straight segment); a polyline whose ends
// meet is closed. With closeAll the remaining open ones are closed by a
// straight segment. Absorbed polylines are deleted.
void ChainPolylines(EPathList& list, int tolerance, bool closeAll);

// The piece minus the cutter, as runs appended to result (a clone of the
// piece when the outlines do not cross). True when they cross.
bool CutLowerByUpper(EPath& piece, EPath& cutter, EPathList& result);
// The piece's runs outside the upper outline chained with the runs of its
// outward offset by the width that lie inside it (a clone of the piece when
// they do not cross, or with a width of 0).
bool ExtendLowerUnderUpper(EPath& piece, EPath& upper, double width, EPathList& result);
// The upper outline minus the lower reference outline, closed up; nothing
// when they do not cross.
void OpenUpperByLower(EPath& upper, EPath& lowerReference, EPathList& result);

// The outlines of a closed polyline at the distance, outside or inside.
void OffsetPolylineOutlines(EPath& path, double distance, bool outside, EPathList& out);

// ---- the hidden pieces and the knockouts ----

// True when p lies strictly inside q, decided on regions at a fixed scale in
// document units (whatever the view's zoom). False when a region cannot be
// made (fewer than three points).
bool LiesStrictlyInside(EPath& p, EPath& q);

// Rewrites the pieces (paths, in layer order, with the drawing position of
// the element each came from): pieces covered by a piece drawn above them are
// dropped, and a piece containing one drawn above it gets a knockout of it
// (page colour, outlined in the container's fill colour; with a positive
// width grown by it), held with it in a group when the document has groups.
void GroupTrapPieces(SDoc& doc, std::vector<unsigned>& positions, SElemList& pieces, double width);

// ---- the command ----

// What trapping asks of the user.
class TrapPrompts {
 public:
  virtual ~TrapPrompts() = default;
  // Puts the colours in layer order, bottom first; false on cancel.
  virtual bool OrderColours(std::vector<COLORREF>& colours) = 0;
  // The overlap width in document units; false on cancel.
  virtual bool AskWidth(double& width) = 0;
};

// Traps the colours of the selection: one undo step labelled
// "Superposition"; any cancel (colour order, width, progress) and a
// selection of fewer than two outlines leave the drawing as it was. Returns
// 1 when it finished.
int TrapColors(SDoc& doc, DocView* view, CDC* dc, TrapPrompts& prompts, OperationProgress* progress);
