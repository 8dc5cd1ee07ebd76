/*
 * Registers the shape classes and replaces newer elements by simpler ones for older format levels.
 * AppendOlderForm picks the replacement by element type and level, and AppendExpanded applies it
 * again to nested parts until what remains can stay as it is. The two call each other, so a shadow
 * of a superpath is resolved down to the superpath's parts.
 */
#include "elements/shapes/shapes.h"

#include <list>
#include <memory>

#include "elements/shapes/circle.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/drill_point.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/shape_io.h"
#include "elements/shapes/superpath.h"
#include "elements/shapes/template.h"
#include "path/path.h"

void RegisterShapeClasses()
{
    // Naming the records keeps their registration in the program.
    static const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(EEllipse),   RUNTIME_CLASS(ECircle),      RUNTIME_CLASS(CSuperPath),
        RUNTIME_CLASS(CShadow),    RUNTIME_CLASS(CRegistre),    RUNTIME_CLASS(CPointDrille),
        RUNTIME_CLASS(CLignesCotes), RUNTIME_CLASS(CTemplate)};
    for (const CRuntimeClass* c : classes) CRuntimeClass::Register(const_cast<CRuntimeClass*>(c));
}

namespace {

// Takes ownership of e: it is either deleted once replaced or moved into out. Null is ignored, so
// callers may pass on missing content.
void AppendExpanded(SElem* e, int level, SElemList& out)
{
    if (!e) return;
    SElemList inner;
    if (AppendOlderForm(e, level, inner)) {
        delete e;
        out.splice(out.end(), inner);
    } else {
        out.push_back(e);
    }
}

}  // namespace

// Leaves e with the caller and returns false when it can be kept. True means it is replaced,
// possibly by nothing, as for a superpath with neither part. At level 90 a superpath is replaced
// but dimension lines stay; at 75 dimension lines go too, while a template stays.
bool AppendOlderForm(SElem* e, int level, SElemList& out)
{
    if (!e) return false;
    if (e->IsSuperPath() && level < 100) {
        auto* s = static_cast<CSuperPath*>(e);
        // Cloned because AppendExpanded may delete what it gets, and the superpath still holds its
        // part.
        if (s->m_pathPart) AppendExpanded(s->m_pathPart->Clone(), level, out);
        if (s->m_fittedText) AppendExpanded(s->m_fittedText->Clone(), level, out);
        return true;
    }
    if (e->IsShadow() && level < 100) {
        auto* s = static_cast<CShadow*>(e);
        if (s->m_source) AppendExpanded(s->m_source->Clone(), level, out);
        return true;
    }
    if (e->IsRegistre() && level < 100) {
        std::list<SElem*> paths;
        static_cast<CRegistre*>(e)->BuildPaths(&paths, 1);
        // These paths go straight into the result, neither cloned nor expanded further.
        for (SElem* p : paths) out.push_back(p);
        return true;
    }
    if (e->IsPointDrille() && level < 100) {
        const CRect b = shapes::BoundsOf(e, 0);
        const int l = ElemLeft(b), bo = ElemBottom(b), r = ElemRight(b), t = ElemTop(b);
        // The first five nodes trace the box back to its start, which is why the closed flag is 0;
        // the two move and line pairs after them add the diagonals.
        EPath* p = shapes::MakePath({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeMove, kNodeLine,
                                     kNodeMove, kNodeLine},
                                    {CPoint(l, bo), CPoint(r, bo), CPoint(r, t), CPoint(l, t), CPoint(l, bo),
                                     CPoint(r, bo), CPoint(l, t), CPoint(l, bo), CPoint(r, t)},
                                    0);
        p->CopyStyleFrom(static_cast<EShape*>(e));
        out.push_back(p);
        return true;
    }
    if (e->IsDimensionLines() && level < 80) {
        std::list<SElem*> parts;
        static_cast<CLignesCotes*>(e)->ToPaths(&parts);
        for (SElem* p : parts) AppendExpanded(p->Clone(), level, out);
        return true;
    }
    if (e->IsTemplate() && level < 72) {
        auto* t = static_cast<CTemplate*>(e);
        // A template without content gives null here, so nothing is appended yet true is still
        // returned.
        SElem* content = t->m_kind == CTemplate::kText ? t->SyncContent(0) : (t->m_content ? t->m_content->Clone() : nullptr);
        AppendExpanded(content, level, out);
        return true;
    }
    return false;
}
