// The group's answers to the element interface: selection, style passed to
// the children, geometry, copies, the gradient spread over the group, the
// cut output, the information lines and the clipboard's attribute blocks.

#include <memory>

#include "color/block_io.h"
#include "color/gradient.h"
#include "elements/format_level.h"
#include "elements/services.h"
#include "elements/shape.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_strings.h"

namespace {

// Groups can nest in the block data, and each level is another recursive ReadAttributeBlock call.
// The limit ends the recursion before very deep nesting uses up the stack.
constexpr int kMaxNesting = 200;
// Counted per thread, so reads running side by side do not add to each other's depth.
thread_local int t_blockNesting = 0;

struct BlockNesting {
    BlockNesting()
    {
        // Depth 200 passes and the next level throws. The count is taken back first, because the
        // destructor does not run for an object whose constructor throws.
        if (++t_blockNesting > kMaxNesting) {
            --t_blockNesting;
            throw CArchiveException(CArchiveException::badIndex);
        }
    }
    ~BlockNesting() { --t_blockNesting; }
    BlockNesting(const BlockNesting&) = delete;
    BlockNesting& operator=(const BlockNesting&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Selection

void EPicture::Select(BOOL select)
{
    // The base call marks the group alone; the loop then gives its children the same state.
    SElem::Select(select);
    for (SElem* c : m_children) c->Select(select);
}

BOOL EPicture::SelectIfInside(ElemView* view, CRect rect)
{
    if (!view) return 0;
    rect.NormalizeRect();
    const CPoint a = view->DocToDev(ElemLeft(m_bounds), ElemBottom(m_bounds));
    const CPoint b = view->DocToDev(ElemRight(m_bounds), ElemTop(m_bounds));
    // Two opposite corners are enough, since the bounds are an upright box. PtInRect leaves out
    // the right and bottom edges, so a corner lying exactly there counts as outside, and the group
    // is then deselected.
    const BOOL inside = rect.PtInRect(a) && rect.PtInRect(b);
    Select(inside);
    return m_selected;
}

BOOL EPicture::SelectIfHit(ElemView* view, int x, int y, int tolerance)
{
    // Clears the whole group first, so a miss leaves nothing selected. The first child hit selects
    // the entire group, not just itself, and the remaining children are not asked.
    Select(0);
    BOOL hit = 0;
    for (SElem* c : m_children) {
        hit = c->SelectIfHit(view, x, y, tolerance);
        if (hit) {
            Select(1);
            break;
        }
    }
    return hit;
}

void EPicture::SelectDeep()
{
    if (m_selected) return;
    // The base Select marks this group only. The overriding one would mark nested groups too, and
    // their SelectDeep would then return at its first test.
    SElem::Select(1);
    for (SElem* c : m_children) {
        if (c->IsPicture())
            static_cast<EPicture*>(c)->SelectDeep();
        else
            c->Select(1);
    }
}

void EPicture::DeselectDeep()
{
    if (!m_selected) return;
    SElem::Select(0);
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            auto* p = static_cast<EPicture*>(c);
            // DeselectDeep returns at once on an unselected group, so the nested group is marked
            // first. Without this, selected children inside an unselected group would stay
            // selected.
            p->SElem::Select(1);
            p->DeselectDeep();
        } else {
            c->Select(0);
        }
    }
}

// ---------------------------------------------------------------------------
// Style

void EPicture::SetBrushColor(COLORREF color, int)
{
    // As in the setters below, the second argument is ignored and the children get 0 in its place.
    for (SElem* c : m_children) c->SetBrushColor(color, 0);
}

void EPicture::SetPenColor(COLORREF color, int)
{
    for (SElem* c : m_children) c->SetPenColor(color, 0);
}

void EPicture::SetBrushStyle(int style, int)
{
    for (SElem* c : m_children) c->SetBrushStyle(style, 0);
}

void EPicture::SetBrushHatch(int hatch, int)
{
    for (SElem* c : m_children) c->SetBrushHatch(hatch, 0);
}

void EPicture::SetPenStyle(int style, int)
{
    // Style 7 is refused for a group: the children keep their pens, and the message appears only
    // if there are any.
    if (style == 7) {
        if (!m_children.empty()) AfxMessageBox(IDS_GROUP_PEN_STYLE, MB_OK);
        return;
    }
    for (SElem* c : m_children) c->SetPenStyle(style, 0);
}

void EPicture::SetPenWidth(int width, int)
{
    for (SElem* c : m_children) c->SetPenWidth(width, 0);
    // The children have just changed, so the box of the group is worked out again from them.
    RecalcBounds(1);
}

// The first child speaks for the group, even when the others differ; an empty group answers with a
// fixed default.
int EPicture::GetBrushHatch() { return m_children.empty() ? 3 : m_children.front()->GetBrushHatch(); }
int EPicture::GetBrushStyle() { return m_children.empty() ? 0 : m_children.front()->GetBrushStyle(); }

// ---------------------------------------------------------------------------
// Geometry

void EPicture::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    for (SElem* c : m_children) {
        // Bitmaps have one method per direction. Any non-zero dx picks the horizontal one, even if
        // dy is set as well.
        if (c->IsBitmap()) {
            auto* b = static_cast<EBitmap*>(c);
            if (dx != 0)
                b->MirrorHorizontal(x1, y1, x2, y2, dx, dy, TRUE);
            else
                b->MirrorVertical(x1, y1, x2, y2, dx, dy, TRUE);
        } else {
            c->Mirror(x1, y1, x2, y2, dx, dy);
        }
    }
    RecalcBounds(1);
}

void EPicture::Rotate(int cx, int cy, double angle)
{
    for (SElem* c : m_children) c->Rotate(cx, cy, angle);
    RecalcBounds(1);
}

void EPicture::Transform(int referenceY, int a, double angle, int, int)
{
    // The last two arguments are always -1 for the children, whatever the caller passed.
    for (SElem* c : m_children) c->Transform(referenceY, a, angle, -1, -1);
    RecalcBounds(1);
}

void EPicture::Move(int fromX, int fromY, int toX, int toY)
{
    for (SElem* c : m_children) c->Move(fromX, fromY, toX, toY);
    CRect b;
    SElem::GetBounds(&b, 0);
    // The group's own box moves by the same step as the children, except when it is empty. The
    // gradient rectangle is set last because it is read from the moved box.
    if (!b.IsRectEmpty()) SElem::Move(fromX, fromY, toX, toY);
    SElem::GetBounds(&b, 0);
    SetGradientRect(b);
}

void EPicture::Scale(int x0, int y0, double factor, BOOL flag)
{
    for (SElem* c : m_children) c->Scale(x0, y0, factor, flag);
    SElem::Scale(x0, y0, factor, flag);
    CRect b;
    SElem::GetBounds(&b, 0);
    SetGradientRect(b);
}

void EPicture::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag)
{
    // The old corner is read before the base call below replaces the bounds, since each child's
    // place is measured from it.
    const int L = ElemLeft(m_bounds), B = ElemBottom(m_bounds);
    for (SElem* c : m_children) {
        CRect r;
        c->GetBounds(&r, 0);
        // Each edge is scaled as an offset from the old corner. With L = 50, left = 100 and sx =
        // 2, a child edge at 70 goes to 100 + 40 = 140. Children that touch at 80 both get 160, so
        // no gap opens between them.
        const int l = left + static_cast<int>((ElemLeft(r) - L) * sx);
        const int rr = left + static_cast<int>((ElemRight(r) - L) * sx);
        const int b = bottom + static_cast<int>((ElemBottom(r) - B) * sy);
        const int t = bottom + static_cast<int>((ElemTop(r) - B) * sy);
        c->SetScaledBounds(l, b, rr, t, sx, sy, flag);
    }
    SElem::SetScaledBounds(left, bottom, right, top, sx, sy, flag);
    CRect b;
    SElem::GetBounds(&b, 0);
    SetGradientRect(b);
}

// ---------------------------------------------------------------------------
// Copies

SElem* EPicture::Clone()
{
    CRect b;
    SElem::GetBounds(&b, 0);
    auto* copy = new EPicture(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b), 0);
    copy->m_pathMark = m_pathMark;
    for (SElem* c : m_children) {
        // The flag is written to the original child before AddElement copies it, so the copy
        // starts with the group's state.
        c->m_erased = m_erased;
        copy->AddElement(c, nullptr);
    }
    // The group's own line style only: each child copy keeps its own.
    copy->SElem::SetLineCap(GetLineCap());
    copy->SElem::SetLineJoin(GetLineJoin());
    copy->SElem::SetMiterLimit(GetMiterLimit());
    // The copy starts unselected, without label or step number and with the engraving values at
    // their defaults; the name and description fields are carried over.
    copy->Select(0);
    copy->m_erased = m_erased;
    copy->m_kind = m_kind;
    copy->m_labelId = 0;
    copy->m_stepNumber = 0;
    copy->m_document = m_document;
    copy->m_sourceName = m_sourceName;
    copy->m_descInt1 = m_descInt1;
    copy->m_price = m_price;
    copy->m_desc1 = m_desc1;
    copy->m_desc2 = m_desc2;
    copy->m_desc3 = m_desc3;
    copy->m_descInt2 = m_descInt2;
    copy->m_desc4 = m_desc4;
    copy->m_desc5 = m_desc5;
    copy->m_desc6 = m_desc6;
    copy->m_desc7 = m_desc7;
    copy->m_engraveDepth = 0.0;
    copy->m_engravePasses = 1;
    copy->m_editing = 0;
    return copy;
}

void EPicture::CopyFrom(SElem* other)
{
    auto* src = dynamic_cast<EPicture*>(other);
    // Copying from itself must stop here, because RemoveAll would empty the source before its
    // children are read.
    if (!src || src == this) return;
    CRect b;
    src->SElem::GetBounds(&b, 0);
    SetBounds(b);
    RemoveAll(TRUE);
    for (SElem* c : src->m_children) AddElement(c, nullptr);
    Select(0);
    m_erased = src->m_erased;
    m_labelId = 0;
    m_stepNumber = 0;
    m_document = src->m_document;
    m_kind = src->m_kind;
    m_sourceName = src->m_sourceName;
    m_engraveDepth = 0.0;
    m_engravePasses = 1;
    m_editing = 0;
    SElem::SetLineCap(src->GetLineCap());
    SElem::SetLineJoin(src->GetLineJoin());
    SElem::SetMiterLimit(src->GetMiterLimit());
}

// ---------------------------------------------------------------------------
// Gradient spread over the group

namespace {

// Each shape gets its own clone of the gradient, so the caller keeps the one it passed. A null
// gradient takes the fill away and sets the fill mode back to 0.
void GiveGradient(EShape* shape, const SGradient* g, const CRect& rect)
{
    shape->m_ownGradientRect = 1;
    shape->SetGradient(g ? g->Clone() : nullptr);
    shape->m_gradientRect = rect;
    shape->m_fillMode = g ? 1 : 0;
}

}  // namespace

void EPicture::SetGradient(const SGradient* gradient)
{
    // The shapes directly in this group share its bounds as gradient rectangle, so each shows its
    // part of one continuous gradient. A nested group makes the same call for itself and spreads
    // the gradient over its own bounds. Bitmaps are left out.
    CRect b;
    SElem::GetBounds(&b, 0);
    for (SElem* c : m_children) {
        if (c->IsPicture())
            static_cast<EPicture*>(c)->SetGradient(gradient);
        else if (c->IsBitmap())
            continue;
        else if (auto* shape = dynamic_cast<EShape*>(c))
            GiveGradient(shape, gradient, b);
    }
}

void EPicture::SetGradientAt(int index, const SGradient* gradient)
{
    if (index < 0 || index >= GetCount()) return;
    SElem* c = m_children[static_cast<std::size_t>(index)];
    CRect b;
    // The rectangle is that of the whole group, so a single child shows only the part of the
    // gradient that falls on it.
    SElem::GetBounds(&b, 0);
    if (c->IsPicture())
        static_cast<EPicture*>(c)->SetGradient(gradient);
    else if (!c->IsBitmap())
        if (auto* shape = dynamic_cast<EShape*>(c)) GiveGradient(shape, gradient, b);
}

void EPicture::SetGradientRect(CRect rect)
{
    // Changes only where a gradient lies, not the gradient or the fill mode. Nested groups hand
    // the same rectangle on to their shapes.
    rect.NormalizeRect();
    for (SElem* c : m_children) {
        if (c->IsPicture())
            static_cast<EPicture*>(c)->SetGradientRect(rect);
        else if (!c->IsBitmap())
            if (auto* shape = dynamic_cast<EShape*>(c)) shape->m_gradientRect = rect;
    }
}

// ---------------------------------------------------------------------------
// Cut output and information

void EPicture::SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job)
{
    // The list order of the children is also the order in which they are sent.
    for (SElem* c : m_children) c->SendToCutter(info, pass, flags, job);
}

void EPicture::Describe(ElemView* view, std::vector<CString>* lines)
{
    if (!lines) return;
    lines->push_back(LoadStringId(m_kind != 0 ? IDS_DESCRIBE_TRANSPARENT_GROUP : IDS_DESCRIBE_GROUP));
    SElem::Describe(view, lines);
    CString s;
    s.Format("%s%s%d", LoadStringId(IDS_DESCRIBE_GROUP_COUNT).GetString(), m_sourceName.GetString(), GetCount());
    lines->push_back(s);
}

// ---------------------------------------------------------------------------
// Attribute blocks

void EPicture::WriteAttributeBlock(CFile* file, int flag)
{
    SElem::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    // Only level 90 and levels 100 to 107 store the children. At other levels the block is ended
    // right after the base class data.
    const bool extended = level >= 100 && level <= 107;
    if (level != 90 && !extended) {
        w.EndBlock();
        return;
    }
    // Children without a code of this level go as their outline paths.
    std::vector<std::unique_ptr<SElem>> outlines;
    // The number of children is written before the children, so they are sorted out first. A child
    // with neither a code nor an outline path is dropped and not counted. The outlines vector owns
    // the temporary paths and must live until the loop below has written them.
    std::vector<std::pair<int, SElem*>> coded;
    for (SElem* c : m_children) {
        const int code = PictureTypeCode(c, extended);
        if (code >= 0) {
            coded.emplace_back(code, c);
        } else if (EPath* p = c->CloneTransformed(0, 100)) {
            outlines.emplace_back(p);
            coded.emplace_back(1, p);
        }
    }
    w.BeginBlock(level);
    w.Int(m_kind);
    w.Int(static_cast<int>(coded.size()));
    for (const auto& [code, c] : coded) {
        // The code goes before each child's block, because ReadAttributeBlock needs it to create
        // the right element before reading the rest.
        w.Int(code);
        c->WriteAttributeBlock(file, flag);
    }
    w.EndBlock();
}

void EPicture::ReadAttributeBlock(CFile* file, int* count)
{
    // Must stay alive for the whole call, so that the depth includes the children read below.
    BlockNesting nesting;
    SElem::ReadAttributeBlock(file, count);
    BlockReader r(file);
    while (r.NextBlock()) {
        const int level = r.Level();
        const bool extended = level >= 100 && level <= 107;
        if (level != 90 && !extended) {
            r.SkipBlockBody();
            continue;
        }
        const int kind = r.Int();
        const int n = r.Int();
        // Every child takes at least its code and an end mark.
        if (n < 0 || static_cast<std::uint64_t>(n) * 7 > r.Remaining()) throw CArchiveException(CArchiveException::endOfFile);
        // The new children are held here until the whole block is read. If one of them throws,
        // they are freed, and m_kind and m_children stay as they were before this block.
        std::vector<std::unique_ptr<SElem>> read;
        for (int i = 0; i < n; ++i) {
            const int code = r.Int();
            if (code < 0 || code > (extended ? 7 : 5)) throw CArchiveException(CArchiveException::badClass);
            std::unique_ptr<SElem> child(CreateElementForCode(code));
            if (!child) throw CArchiveException(CArchiveException::badClass);
            // The child's own count is read into a local and not used further.
            int c = 0;
            child->ReadAttributeBlock(file, &c);
            read.push_back(std::move(child));
        }
        m_kind = kind;
        // Ownership passes to the group without a copy, unlike AddElement, which duplicates the
        // element it is given.
        for (auto& c : read) m_children.push_back(c.release());
    }
    if (count) *count = r.LastCount();
    RecalcBounds(1);
}
