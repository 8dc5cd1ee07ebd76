// Assignment of one path to another and the path's cut output.

#include <memory>

#include "color/gradient.h"
#include "elements/services.h"
#include "path/path.h"

EPath& EPath::operator=(const EPath& source)
{
    if (&source == this)
        return *this;

    // Element base: what describes the outline travels, the identity in the
    // document (history, snapshot labels, selection) does not.
    m_pathMark = source.m_pathMark;
    m_classWord = source.m_classWord;
    m_bounds = source.m_bounds;
    m_editing = 0;
    m_classIndices[0] = source.m_classIndices[0];
    m_classIndices[1] = source.m_classIndices[1];
    m_closed = source.m_closed;
    m_version = source.m_version;
    m_erased = source.m_erased;
    m_stepNumber = 0;
    m_labelId = 0;
    Select(FALSE);

    // Shape base: style, pen, brush, fill and a gradient of its own.
    m_mask = source.m_mask;
    m_gradientRect = source.m_gradientRect;
    m_ownGradientRect = source.m_ownGradientRect;
    m_reserved[0] = source.m_reserved[0];
    m_reserved[1] = source.m_reserved[1];
    m_pen = source.m_pen;
    m_brush = source.m_brush;
    m_fillMode = source.m_fillMode;
    SetGradient(source.m_gradient ? source.m_gradient->Clone() : nullptr);

    // Path: nodes, extreme points, current node and point, orientation.
    m_kinds = source.m_kinds;
    m_points = source.m_points;
    m_topPrev = source.m_topPrev;
    m_top = source.m_top;
    m_topNext = source.m_topNext;
    m_curPoint = source.m_curPoint;
    m_curNode = source.m_curNode;
    m_orientation = source.m_orientation;
    m_mark = source.m_mark;
    m_screenCache.reset();
    return *this;
}

void EPath::SendToCutter(CCutInfo* info, int, int, NDecoupe* job)
{
    ElemCutService* cut = GetElemCutService();
    if (!cut)
        return;
    const ElemCutLayer layer = cut->Layer(info);
    if (layer.color != kEveryColour && layer.color != GetPenColor())
        return;

    // The job prepares what it is given in place (start point, direction,
    // overcut, offsets): each pass gets a fresh copy of the drawing's path.
    auto cutOnce = [&] {
        std::unique_ptr<SElem> copy(Clone());
        cut->CutPath(job, static_cast<EPath*>(copy.get()));
    };
    if (!layer.engraver) {
        cutOnce();
        return;
    }
    if (layer.overrideDepth) {
        m_engravePasses = layer.passes;
        m_engraveDepth = layer.depth;
    }
    const int passes = m_engravePasses;
    const double step = passes >= 1 ? m_engraveDepth / passes : 0.0;
    for (int i = 1; i <= passes; ++i) {
        m_engraveDepth = i * step;
        cutOnce();
    }
}
