/*
 * Collects the elements of a PostScript group as an ordered tree and finally turns that tree into
 * elements for the drawing. Elements come in as clones, so callers keep their own. The pen and
 * brush setters, GetBounds and LeafCount all reach the elements through ForEachLeaf. Build gives
 * the elements away as raw pointers and leaves the group empty, so styling and measuring must come
 * before it.
 */
#include "formats/postscript/ps_group.h"

#include <algorithm>
#include <climits>

#include "elements/elem.h"
#include "elements/services.h"
#include "path/path.h"

// Defined here, where SElem is a complete type, because unique_ptr cannot delete a class that is
// only forward-declared.
PsGroup::~PsGroup() = default;

SElem* PsGroup::AddElement(SElem* element)
{
    if (!element)
        return nullptr;
    SElem* copy = element->Clone();
    if (!copy)
        return nullptr;
    copy->Select(FALSE);
    // The group owns the clone; the returned pointer survives a reallocation of m_children, since
    // only the unique_ptr moves.
    m_children.push_back(Child{std::unique_ptr<SElem>(copy), nullptr});
    return copy;
}

PsGroup* PsGroup::AddGroup(int kind)
{
    auto group = std::make_unique<PsGroup>(kind);
    group->m_parent = this;
    PsGroup* raw = group.get();
    m_children.push_back(Child{nullptr, std::move(group)});
    return raw;
}

bool PsGroup::RemoveChildGroup(const PsGroup* child)
{
    // Only direct children are compared; a group nested deeper is not found.
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->group.get() == child) {
            m_children.erase(it);
            return true;
        }
    }
    return false;
}

bool PsGroup::HasChildGroups() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const Child& c) { return c.group != nullptr; });
}

bool PsGroup::MergeChildren(const PsGroup& other)
{
    // All checks come before the first append, so a refusal leaves this group unchanged.
    if ((m_kind != 1 && m_kind != 2) || m_children.empty() || other.HasChildGroups())
        return false;
    for (const Child& c : other.m_children)
        if (c.element)
            AddElement(c.element.get());
    return true;
}

int PsGroup::Depth() const
{
    int depth = 0;
    for (const PsGroup* g = m_parent; g; g = g->m_parent)
        ++depth;
    return depth;
}

void PsGroup::ForEachLeaf(const std::function<void(SElem*)>& fn) const
{
    // A nested group is walked at its own place: children A, (B, C), D are visited as A, B, C, D.
    for (const Child& c : m_children) {
        if (c.element)
            fn(c.element.get());
        else if (c.group)
            c.group->ForEachLeaf(fn);
    }
}

void PsGroup::SetPenStyle(int style)
{
    ForEachLeaf([style](SElem* e) { e->SetPenStyle(style, 0); });
}

void PsGroup::SetPenWidth(int width)
{
    ForEachLeaf([width](SElem* e) { e->SetPenWidth(width, 0); });
}

void PsGroup::SetPenColor(COLORREF color)
{
    ForEachLeaf([color](SElem* e) { e->SetPenColor(color, 0); });
}

void PsGroup::SetBrushStyle(int style)
{
    ForEachLeaf([style](SElem* e) { e->SetBrushStyle(style, 0); });
}

void PsGroup::SetBrushColor(COLORREF color)
{
    ForEachLeaf([color](SElem* e) { e->SetBrushColor(color, 0); });
}

bool PsGroup::GetBounds(int& left, int& bottom, int& right, int& top) const
{
    bool any = false;
    // Starting from the opposite extremes lets the first element replace all four values.
    left = bottom = INT_MAX;
    right = top = INT_MIN;
    ForEachLeaf([&](SElem* e) {
        CRect r;
        e->GetBounds(&r, FALSE);
        left = std::min(left, ElemLeft(r));
        bottom = std::min(bottom, ElemBottom(r));
        right = std::max(right, ElemRight(r));
        top = std::max(top, ElemTop(r));
        any = true;
    });
    if (!any)
        left = bottom = right = top = 0;
    return any;
}

int PsGroup::LeafCount() const
{
    int n = 0;
    ForEachLeaf([&n](SElem*) { ++n; });
    return n;
}

void PsGroup::Build(std::vector<SElem*>& out)
{
    // Nested groups run through this same branch, so an inner group becomes an element before the
    // group around it is made.
    if (ElemGroupMaker maker = GetElemGroupMaker()) {
        std::vector<SElem*> children;
        for (Child& c : m_children) {
            if (c.element)
                children.push_back(c.element.release());
            else if (c.group) {
                // A nested group comes back as one element here.
                std::vector<SElem*> inner;
                c.group->Build(inner);
                children.insert(children.end(), inner.begin(), inner.end());
            }
        }
        // The element slots were emptied by release, so this deletes nothing that children points
        // to.
        m_children.clear();
        if (children.empty())
            return;
        // A returned group takes over the children; after a null they are still loose and go to
        // out singly.
        if (SElem* group = maker(m_kind, children)) {
            out.push_back(group);
            return;
        }
        out.insert(out.end(), children.begin(), children.end());  // the maker refused them
        return;
    }
    if (IsCompound()) {
        // One path of every outline, styled as the first one.
        EPath* merged = nullptr;
        ForEachLeaf([&merged](SElem* e) {
            // Elements that are not paths stay out of the merged path and are destroyed by the
            // clear below.
            if (!e->IsPath())
                return;
            auto* p = static_cast<EPath*>(e);
            if (!merged) {
                merged = static_cast<EPath*>(p->Clone());
                return;
            }
            merged->m_kinds.insert(merged->m_kinds.end(), p->m_kinds.begin(), p->m_kinds.end());
            merged->m_points.insert(merged->m_points.end(), p->m_points.begin(), p->m_points.end());
            // A single open outline makes the whole merged path open.
            merged->m_closed = merged->m_closed && p->m_closed;
        });
        m_children.clear();
        if (merged) {
            merged->m_erased = 0;
            // The clone brought only the first outline's bounds, so they are computed again over
            // all appended points.
            merged->RecalcBounds(1);
            out.push_back(merged);
        }
        return;
    }
    for (Child& c : m_children) {
        if (c.element)
            out.push_back(c.element.release());
        else if (c.group)
            c.group->Build(out);
    }
    m_children.clear();
}
