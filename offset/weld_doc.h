// The document's welds: the weld of the selection (one undoable step), the
// keep rule of weld results, and the welds of keyed outline groups that end
// the contour and wide-pen conversions.
#pragma once

#include "document/doc.h"
#include "offset/double_chemin.h"
#include "path/path_booleans.h"

class CDC;

// String ids of the welds.
enum : UINT { IDS_UNDO_WELD = 2556, IDS_UNDO_CONTOUR = 2486 };

// A weld result is kept when it has more than one point, is closed, and its
// bounds (without pen) are more than 10 units wide and high.
bool PassesWeldKeepRule(EPath* result);

// True when the element's bounds lie inside the bounds of an odd number of
// the paths (the one at `skipped` left out); false for fewer than two paths.
bool IsOddlyNested(const std::vector<EPath*>& paths, SElem* element, int skipped);

// Whether the closed outline `outer` holds `inner`, which does not cross
// it: inner's bounds lie in outer's and its first point inside outer.
bool OutlineHolds(EPath* outer, EPath* inner);

// Welds the selected shapes and texts (command "Soudure"). The elements that
// gave outlines to the weld are erased and the kept results inserted where
// the first of them stood, selected, all in one undo step; the holes of the
// weld (the counters of letters) are inner contours of the outline they lie
// in, so they show and cut as holes. Outlines a hair apart (a unit or so,
// as rounding leaves shapes meant to butt) are welded as butting. Elements
// the weld cannot take (bitmaps, templates, dimension lines, open paths)
// stay as they are. Returns false when nothing was welded: the document is then as before.
bool WeldSelectedElements(SDoc& doc, DocView* view, CDC* dc, OperationProgress* progress);

// Group keys over an outline array (-1 for none).
int FindFirstGroupKey(const EPathArray& outlines);
int FindNextGroupKey(const EPathArray& outlines, int key);
int FindLastGroupKey(const EPathArray& outlines);
int FindPreviousGroupKey(const EPathArray& outlines, int key);
// Clones of the outlines of one key: outer contours (orientation 1) to
// outer, the others to other.
void CollectKeyGroup(const EPathArray& outlines, EPathList& outer, EPathList& other, int key);

// Welds the outlines of the array key group by key group and adds the kept
// results to the document, selected, within the caller's undo step: welded
// outlines at the head of the element list, the others at its end. A group
// without any outer outline still reaches the document, unwelded. With
// holesAsContours, an outline that lies inside a welded outline becomes a
// further contour of the smallest such one instead (filled outlines then
// keep their holes). Given a position `at` of the element list, every
// result goes in before it instead, in order (welded outlines first): the
// results of an element replaced take its place in the stack, those round a
// selection lie next to it. With a progress window each group's weld shows
// in it and may be cancelled: the document is then left as it was and the
// answer is false.
bool WeldOverlappingGroups(SDoc& doc, DocView* view, const EPathArray& outlines, bool thinPens,
                           bool holesAsContours = false, const ElemPos* at = nullptr,
                           OperationProgress* progress = nullptr);

// Has each selected text weld the outlines of its characters key by key.
void WeldSelection(SDoc& doc, DocView* view, CDC* dc);
