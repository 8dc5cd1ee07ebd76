// Recursive walks over a group: copies and leaves for breaking, cutting and
// export, colours, polygons for shape matching, restyling every leaf, the
// special pen, and the forwarding of style values to the children.

#include <algorithm>
#include <memory>

#include "elements/services.h"
#include "elements/shape.h"
#include "path/path.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"

namespace {

bool WhiteSolidFill(SElem* e) { return e->GetBrushStyle() == 0 && (e->GetBrushColor() & 0xFFFFFF) == 0xFFFFFF; }

void AddColor(std::vector<COLORREF>& colors, COLORREF c)
{
    if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
}

// The polyline simplifications of shape matching; what the path offers.
void Simplify(EPath* p)
{
    p->ConvertToPolyline(1.0);
    p->RemoveDuplicatePoints();
}

}  // namespace

int EPicture::CollectCopies(SElemList& list, BOOL keepCompound)
{
    for (SElem* c : m_children) {
        const bool group = c->IsPicture() != 0;
        if (!group || (keepCompound && static_cast<EPicture*>(c)->IsCompound())) {
            SElem* copy = c->Clone();
            if (!copy) continue;
            copy->Select(IsSelected());
            list.push_back(copy);
        } else {
            static_cast<EPicture*>(c)->CollectCopies(list, FALSE);
        }
    }
    return GetCount();
}

BOOL EPicture::CollectWeldParts(SElemList& parts)
{
    CollectChildren(parts, FALSE);
    return TRUE;
}

int EPicture::CollectChildren(SElemList& list, BOOL keepCompound)
{
    for (SElem* c : m_children) {
        if (!c->IsPicture() || (keepCompound && static_cast<EPicture*>(c)->m_kind >= 2))
            list.push_back(c);
        else
            static_cast<EPicture*>(c)->CollectChildren(list, FALSE);
    }
    return GetCount();
}

int EPicture::CollectOutlinePaths(SElemList& list)
{
    PictureTextServices& text = GetPictureTextServices();
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->CollectOutlinePaths(list);
        } else if (c->IsBitmap()) {
            continue;
        } else if (c->IsPath()) {
            if (SElem* copy = c->Clone()) list.push_back(copy);
        } else if (c->IsEllipse() || c->IsCircle()) {
            if (EPath* p = c->CloneTransformed(0, 100)) list.push_back(p);
        } else if (c->IsTextLine()) {
            if (!text.convertToPaths) continue;
            std::vector<EPath*> paths;
            text.convertToPaths(c, paths);
            for (EPath* p : paths) {
                SElem* copy = p->Clone();
                delete p;
                if (!copy) continue;
                copy->Select(IsSelected());
                list.push_back(copy);
            }
        } else if (c->IsSuperPath()) {
            // A compound path's own outline (its path part) as a copy.
            if (EPath* p = c->CloneTransformed(0, 100)) list.push_back(p);
        }
    }
    return 1;
}

int EPicture::CollectCopiesByColor(SElemList& list, COLORREF color)
{
    PictureTextServices& text = GetPictureTextServices();
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->CollectCopiesByColor(list, color);
        } else if (c->IsBitmap()) {
            continue;
        } else if (c->IsTextLine()) {
            if (text.extractPathsOfColor) text.extractPathsOfColor(c, list, color);
        } else {
            SElem* copy = c->Clone();
            if (!copy) continue;
            if (copy->HasNoPen()) {
                const COLORREF fill = copy->GetBrushColor();
                copy->SetPenStyle(0, 0);
                copy->SetPenColor(fill, 0);
            }
            if (copy->GetPenColor() == color) {
                copy->m_stepNumber = 0;
                list.push_back(copy);
            } else {
                delete copy;
            }
        }
    }
    return GetCount();
}

int EPicture::CopyChildren(SElemList& list, BOOL selectedOnly)
{
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->CopyChildren(list, selectedOnly);
        } else if (!c->IsBitmap()) {
            if (selectedOnly && !c->IsSelected()) continue;
            SElem* copy = c->Clone();
            if (!copy) continue;
            if (selectedOnly) copy->Select(1);
            copy->m_stepNumber = 0;
            list.push_back(copy);
        }
    }
    return GetCount();
}

int EPicture::CollectColors(std::vector<COLORREF>& colors)
{
    PictureTextServices& text = GetPictureTextServices();
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->CollectColors(colors);
        } else if (c->IsBitmap()) {
            continue;
        } else if (c->IsTextLine()) {
            if (!text.collectColors) continue;
            std::vector<COLORREF> own;
            text.collectColors(c, own);
            for (COLORREF k : own) AddColor(colors, k);
        } else {
            AddColor(colors, c->HasNoPen() ? c->GetBrushColor() : c->GetPenColor());
        }
    }
    return GetCount();
}

BOOL EPicture::CollectPolygons(std::vector<CPoint>& points, std::vector<int>& counts)
{
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->CollectPolygons(points, counts);
            continue;
        }
        if (!c->IsPath() || WhiteSolidFill(c)) continue;
        auto* p = static_cast<EPath*>(c);
        Simplify(p);
        CRect b;
        p->GetBounds(&b, 0);
        if (b.Width() > 10 || b.Height() > 10) {
            p->RecalcBounds(1);
            points.insert(points.end(), p->m_points.begin(), p->m_points.end());
            counts.push_back(static_cast<int>(p->m_points.size()));
        }
    }
    return TRUE;
}

BOOL EPicture::CollectFilledPaths(std::vector<EPath*>& paths)
{
    std::size_t largest = 0;
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->CollectFilledPaths(paths);
            continue;
        }
        if (!c->m_erased && c->IsPath()) {
            if (WhiteSolidFill(c)) continue;
            auto* copy = new EPath;
            copy->CopyFrom(c);
            copy->RecalcBounds(1);
            Simplify(copy);
            paths.push_back(copy);
            if (!copy->m_points.empty()) largest = std::max(largest, copy->m_points.size() - 1);
        }
        if (paths.size() > 51) return FALSE;
        if (largest > 1999) {
            std::size_t sum = 0;
            for (EPath* p : paths) sum += p->m_points.empty() ? 0 : p->m_points.size() - 1;
            if (sum > 1999) return FALSE;
        }
    }
    return !paths.empty();
}

int EPicture::PrepareColorCut()
{
    PictureTextServices& text = GetPictureTextServices();
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->PrepareColorCut();
            continue;
        }
        if (c->IsTextLine()) {
            if (text.solidifyNullPens) text.solidifyNullPens(c);
        } else if (c->HasNoPen()) {
            c->SetPenColor(c->GetBrushColor(), 0);
        }
        c->SetPenStyle(0, 0);
        c->SetPenWidth(1, 0);
    }
    return GetCount();
}

int EPicture::OutlineFilledChildren()
{
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->OutlineFilledChildren();
            continue;
        }
        if (!c->IsFilled()) continue;
        if (c->GetPenStyle() == 5) c->SetPenStyle(0, 0);
        const auto* shape = dynamic_cast<EShape*>(c);
        c->SetPenColor(shape && shape->m_fillMode == 1 ? RGB(0, 0, 0) : c->GetBrushColor(), 0);
    }
    return GetCount();
}

int EPicture::FillFromPen()
{
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            static_cast<EPicture*>(c)->FillFromPen();
            continue;
        }
        if (c->HasNoPen()) continue;
        const COLORREF pen = c->GetPenColor();
        c->SetBrushStyle(0, 0);
        c->SetBrushColor(pen, 0);
    }
    return GetCount();
}

void EPicture::SetParameters(SElemParameters parameters)
{
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            if (static_cast<EPicture*>(c)->m_kind == 0) c->SetParameters(parameters);
        } else if (c->IsPath()) {
            c->SetParameters(parameters);
        } else if (c->IsCircle() || c->IsEllipse()) {
            std::unique_ptr<EPath> copy(c->CloneTransformed(1, 100));
            if (copy) copy->SetParameters(parameters);
        }
    }
}

int EPicture::ScatterCircles(SDoc*, double markSize, double spacing, int colourFlag)
{
    SElemParameters p;
    p.value = markSize;
    p.a = static_cast<int>(spacing);
    p.c = colourFlag;
    SetParameters(p);
    return GetCount();
}

BOOL EPicture::ContainsShadow()
{
    if (m_kind > 0) return FALSE;
    for (SElem* c : m_children) {
        if (c->IsShadow()) return TRUE;
        if (c->IsPicture() && static_cast<EPicture*>(c)->ContainsShadow()) return TRUE;
    }
    return FALSE;
}

BOOL EPicture::HasMaskedChild()
{
    for (SElem* c : m_children)
        if (const auto* s = dynamic_cast<EShape*>(c); s && !c->IsBitmap() && !c->IsPicture() && (s->m_mask || s->m_content))
            return TRUE;
    return FALSE;
}

void EPicture::MaskAllChildren()
{
    for (SElem* c : m_children)
        if (auto* s = dynamic_cast<EShape*>(c)) s->m_mask = 1;
}

void EPicture::MarkChildrenAsMask()
{
    // The mask flag is what the group reads and what documents store.
    for (SElem* c : m_children)
        if (auto* s = dynamic_cast<EShape*>(c)) {
            s->m_mask = 1;
            s->m_content = 1;
        }
}

int EPicture::RemoveEmptyGroups()
{
    for (std::size_t i = 0; i < m_children.size();) {
        SElem* c = m_children[i];
        if (c->IsPicture()) {
            auto* g = static_cast<EPicture*>(c);
            if (g->GetCount() == 0) {
                delete g;
                m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            g->RemoveEmptyGroups();
        }
        ++i;
    }
    return GetCount();
}

BOOL EPicture::HasNoNestedGroups()
{
    for (SElem* c : m_children)
        if (c->IsPicture()) return FALSE;
    return TRUE;
}

BOOL EPicture::MergeFlatGroup(EPicture* other)
{
    if (!other || (m_kind != 1 && m_kind != 2) || m_children.empty() || !other->HasNoNestedGroups()) return FALSE;
    for (SElem* c : other->m_children) AddElement(c, nullptr);
    RecalcBounds(1);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Values passed to every child

void EPicture::SetMiterLimit(float limit)
{
    SElem::SetMiterLimit(limit);
    for (SElem* c : m_children) c->SetMiterLimit(limit);
}

void EPicture::SetLineCap(int cap)
{
    SElem::SetLineCap(cap);
    for (SElem* c : m_children) c->SetLineCap(cap);
}

void EPicture::SetLineJoin(int join)
{
    SElem::SetLineJoin(join);
    for (SElem* c : m_children) c->SetLineJoin(join);
}

BOOL EPicture::HasNoPen()
{
    for (SElem* c : m_children)
        if (c->HasNoPen()) return TRUE;
    return FALSE;
}

BOOL EPicture::HasNoFill()
{
    for (SElem* c : m_children)
        if (c->HasNoFill()) return TRUE;
    return FALSE;
}

void EPicture::CountSegments(int* c1, int* c2, int* c3, int* c4, int* c5, int* c6, int* c7)
{
    for (SElem* c : m_children) c->CountSegments(c1, c2, c3, c4, c5, c6, c7);
}

BOOL EPicture::IsSameClassAs(SElem* other) { return other && other->IsPicture(); }
