#pragma once
// Helpers shared by the shape records: inch points of the archive, the
// effect parameters, bounded reads of attribute blocks, the engraving passes
// of a cut, and small geometry used by several shapes.

#include <vector>

#include "color/block_io.h"
#include "elements/elem.h"
#include "elements/services.h"
#include "platform/archive.h"
#include "platform/types.h"

class EPath;
class EShape;

namespace shapes {

// A point of the archive: two doubles holding the coordinate in inches.
void WriteInchPoint(CArchive& ar, CPoint p);
// Read back and truncated toward zero; a value no coordinate can hold comes
// only from a damaged file and fails the read.
CPoint ReadInchPoint(CArchive& ar);
int InchesToUnits(double inches);

// The effect parameters in their stored order (the flag as an int).
void WriteEffectParams(CArchive& ar, const SEffectParams& p);
SEffectParams ReadEffectParams(CArchive& ar);

// A counted string of an attribute block: the length must fit in what is
// left of the file.
CString ReadCountedString(BlockReader& r);
void WriteCountedString(BlockWriter& w, const CString& s);

// Bytes of a block or file that remain.
inline bool IsLevel100To107(int level) { return level >= 100 && level <= 107; }

// Cuts an element once, or once per pass on an engraver layer with the depth
// growing step by step.  The element's own depth and passes are what it had
// before the cut when the call returns, also when the panel overrode them.
template <class CutOnce>
void CutWithPasses(SElem* e, const ElemCutLayer& layer, CutOnce cutOnce)
{
    if (!layer.engraver) {
        cutOnce();
        return;
    }
    const double savedDepth = e->m_engraveDepth;
    const int savedPasses = e->m_engravePasses;
    if (layer.overrideDepth) {
        e->m_engravePasses = layer.passes;
        e->m_engraveDepth = layer.depth;
    }
    const int passes = e->m_engravePasses;
    const double step = passes >= 1 ? e->m_engraveDepth / passes : 0.0;
    for (int i = 1; i <= passes; ++i) {
        e->m_engraveDepth = i * step;
        cutOnce();
    }
    if (layer.overrideDepth) {
        e->m_engraveDepth = savedDepth;
        e->m_engravePasses = savedPasses;
    } else if (passes >= 1) {
        e->m_engraveDepth = passes * step;
    }
}

// Whether the layer takes an element of this pen colour.
inline bool LayerTakes(const ElemCutLayer& layer, COLORREF penColor)
{
    return layer.color == kEveryColour || layer.color == penColor;
}

// Cuts a path of the shapes (registration figures, dimension lines, pieces)
// through the cut service when the layer takes its pen colour.
void CutOwnedPath(EPath* path, CCutInfo* info, NDecoupe* job, bool checkColour);

// A new path with the given nodes, closed flag and bounds recomputed.
EPath* MakePath(const std::vector<int>& kinds, const std::vector<CPoint>& points, BOOL closed);

// A polyline path: a move to the first point and lines to the others.
EPath* MakePolylinePath(const std::vector<CPoint>& points, BOOL closed);

// A view's device rectangle of element bounds, normalised.
CRect DeviceRect(ElemView* view, const CRect& elementRect);

// Element rectangle helpers.
inline int CenterX(const CRect& r) { return (ElemLeft(r) + ElemRight(r)) / 2; }
inline int CenterY(const CRect& r) { return (ElemBottom(r) + ElemTop(r)) / 2; }
// Whether two normalised element rectangles share area.
bool RectsMeet(const CRect& a, const CRect& b);
// Union of two element rectangles, an empty one ignored.
CRect UnionRects(const CRect& a, const CRect& b);

// A path's bounds without the pen.
CRect BoundsOf(SElem* e, BOOL withPen = 0);

// Kind codes of the attribute blocks that nest elements.
enum : int {
    kKindOther = 0,
    kKindBitmap = 1,
    kKindText = 2,
    kKindPath = 3,
    kKindCircle = 4,
    kKindEllipse = 5,
    kKindPicture = 6,
};
int KindCode(SElem* e);
// An empty element of the class a kind code names (null for code 0 and
// unknown codes, and for a class this program does not hold).
SElem* CreateByKind(int code);
// An empty element of a class by name; null when the class is not there or
// is not an element.
SElem* CreateElementByName(const char* name);

}  // namespace shapes
