// The group element: its members, children, bounds and its form in native
// documents at every format level.

#include "raster/picture.h"

#include <algorithm>
#include <memory>

#include "elements/format_level.h"
#include "elements/shape.h"
#include "elements/shapes/path_form.h"
#include "path/path.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "raster/bitmap.h"
#include "raster/raster_settings.h"
#include "raster/stored_level.h"

IMPLEMENT_SERIAL(EPicture, SElem, 107 | VERSIONABLE_SCHEMA)

namespace {

// Groups inside groups are read recursively: the depth is bounded so that a
// damaged file cannot exhaust the stack.
constexpr int kMaxNesting = 200;
thread_local int t_nesting = 0;

struct NestingGuard {
    NestingGuard()
    {
        if (++t_nesting > kMaxNesting) {
            --t_nesting;
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
    }
    ~NestingGuard() { --t_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool KeepsImage(SElem* e) { return !e->IsBitmap() || static_cast<EBitmap*>(e)->m_imageState == 1; }

void UniteBounds(CRect& result, bool& any, CRect r)
{
    r.NormalizeRect();
    if (r.IsRectEmpty()) return;
    if (!any) {
        result = r;
        any = true;
    } else {
        result.UnionRect(result, r);
    }
}

}  // namespace

int PictureTypeCode(SElem* e, bool extended)
{
    if (!e) return -1;
    if (e->IsBitmap()) return 0;
    if (e->IsPath()) return 1;
    if (e->IsTextLine()) return 2;
    if (e->IsCircle()) return 3;
    if (e->IsEllipse()) return 4;
    if (e->IsPicture()) return 5;
    if (extended && e->IsShadow()) return 6;
    if (extended && e->IsSuperPath()) return 7;
    return -1;
}

SElem* CreateElementForCode(int code)
{
    static const char* const kNames[] = {"EBitmap", "EPath", "ETextLine", "ECircle", "EEllipse", "EPicture", "CShadow",
                                         "CSuperPath"};
    if (code < 0 || code > 7) return nullptr;
    if (code == 5) return new EPicture(0);
    CObject* object = CRuntimeClass::CreateObject(kNames[code]);
    auto* element = dynamic_cast<SElem*>(object);
    if (!element) delete object;
    return element;
}

// ---------------------------------------------------------------------------
// Lifetime

EPicture::EPicture(int kind) : m_kind(kind)
{
    m_version = 3;
    InitDescription();
}

EPicture::EPicture(int left, int bottom, int right, int top, int kind) : m_kind(kind)
{
    m_version = 3;
    SetBounds(ElemRect(left, bottom, right, top));
    InitDescription();
}

EPicture::~EPicture()
{
    for (SElem* c : m_children) delete c;
    m_children.clear();
    m_outlineCounts.clear();
    m_outlinePoints.clear();
}

void EPicture::InitDescription()
{
    m_descInt1 = 0;
    m_price = 0.0;
    m_desc1 = "UNKNOW";
    m_desc2 = m_desc3 = m_desc4 = m_desc5 = m_desc6 = m_desc7 = CString();
    m_descInt2 = 1;
    m_desc8 = CString();
    m_desc9 = CString("\x01");
    m_descInt3 = 0;
    m_desc10 = m_sourceName = m_desc11 = m_desc12 = m_desc13 = m_desc14 = m_desc15 = m_desc16 = m_desc17 = CString();
}

void EPicture::SetKind(int kind)
{
    if (m_kind != 0) m_kind = kind;
}

// ---------------------------------------------------------------------------
// Children

void EPicture::AddElement(SElem* element, ElemView* view)
{
    if (!element) return;
    SElem* copy = nullptr;
    if (element->IsEllipse() || element->IsCircle()) {
        if (EPath* outline = PathFormInStyle(element, PathForm::curves, 200)) copy = outline;
    }
    if (!copy) copy = element->Clone();
    if (!copy) return;
    copy->Select(0);
    m_children.push_back(copy);
    if (view && m_kind > 0) AppendOutline(element, view);
}

void EPicture::AdoptElement(SElem* element)
{
    if (element) m_children.push_back(element);
}

SElem* EPicture::GetAt(int index) const
{
    if (index < 0) AfxThrowInvalidArgException();
    if (index >= GetCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

void EPicture::RemoveAll(BOOL deleteChildren)
{
    if (deleteChildren)
        for (SElem* c : m_children) delete c;
    m_children.clear();
}

void EPicture::DeleteChild(SElem* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    delete *it;
    m_children.erase(it);
}

SElem* EPicture::TakeChildAt(int index)
{
    if (index < 0 || index >= GetCount()) return nullptr;
    SElem* child = m_children[static_cast<std::size_t>(index)];
    m_children.erase(m_children.begin() + index);
    if (!child->IsBitmap() && !child->IsPicture())
        if (auto* shape = dynamic_cast<EShape*>(child)) shape->m_ownGradientRect = 0;
    RecalcBounds(1);
    return child;
}

SElem* EPicture::TakeChildHit(ElemView* view, int x, int y)
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_children[static_cast<std::size_t>(i)]->HitTest(view, x, y, 0)) return TakeChildAt(i);
    return nullptr;
}

int EPicture::CountLeaves() const
{
    int n = 0;
    for (SElem* c : m_children) n += c->IsPicture() ? static_cast<EPicture*>(c)->CountLeaves() : 1;
    return n;
}

CRect EPicture::GetSmallestLeafBounds() const
{
    CRect best(0, 0, 0, 0);
    bool any = false;
    for (SElem* c : m_children) {
        CRect r;
        if (c->IsPicture()) {
            const auto* p = static_cast<EPicture*>(c);
            if (p->CountLeaves() == 0) continue;
            r = p->GetSmallestLeafBounds();
        } else {
            c->GetBounds(&r, 0);
        }
        if (!any || (r.Height() < best.Height() && r.Width() < best.Width())) {
            best = r;
            any = true;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Bounds

CRect* EPicture::GetBounds(CRect* out, BOOL withContent)
{
    if (!withContent) return SElem::GetBounds(out, 0);
    CRect result(0, 0, 0, 0);
    bool any = false;
    for (SElem* c : m_children) {
        CRect r;
        if (c->IsPicture()) {
            if (static_cast<EPicture*>(c)->GetCount() == 0) continue;
            c->GetBounds(&r, 1);
        } else {
            c->GetBounds(&r, 0);
            if (c->GetPenStyle() == 0 && c->GetPenWidth() > 0) {
                r.NormalizeRect();
                r.InflateRect(c->GetPenWidth(), c->GetPenWidth());
            }
        }
        UniteBounds(result, any, r);
    }
    *out = result;
    return out;
}

CRect EPicture::ComputeBounds()
{
    CRect result(0, 0, 0, 0);
    bool any = false;
    for (SElem* c : m_children) {
        CRect r;
        if (c->IsPicture())
            r = static_cast<EPicture*>(c)->ComputeBounds();
        else
            c->GetBounds(&r, 0);
        UniteBounds(result, any, r);
    }
    SetBounds(result);
    return result;
}

void EPicture::RecalcBounds(int)
{
    ComputeBounds();
    CRect b;
    SElem::GetBounds(&b, 0);
    SetGradientRect(b);
}

void EPicture::SetRuntimeSchema(UINT schema)
{
    SElem::SetRuntimeSchema(schema);
    for (SElem* c : m_children) c->SetRuntimeSchema(schema);
}

// ---------------------------------------------------------------------------
// Archive form

void EPicture::StoreChildCoded(CArchive& ar, SElem* child)
{
    const int code = PictureTypeCode(child, false);
    ar << code;
    child->Serialize(ar);
}

SElem* EPicture::LoadChildCoded(CArchive& ar, int code, int level)
{
    if (code < 0 || code > 5) return nullptr;  // nothing made: the next code follows
    SElem* child = CreateElementForCode(code);
    if (!child) AfxThrowArchiveException(CArchiveException::badClass);  // a class this program lacks
    std::unique_ptr<SElem> guard(child);
    child->m_formatLevel = level;
    child->Serialize(ar);
    return guard.release();
}

void EPicture::Serialize(CArchive& ar)
{
    NestingGuard nesting;
    if (ar.IsStoring()) {
        const int level = g_formatLevel;
        // Children the coded forms have no code for go as their outline paths.
        std::vector<std::unique_ptr<SElem>> outlines;
        std::vector<SElem*> coded;
        if (level < 100) {
            for (SElem* c : m_children) {
                if (PictureTypeCode(c, false) >= 0) {
                    coded.push_back(c);
                } else if (EPath* p = c->CloneTransformed(0, 100)) {
                    outlines.emplace_back(p);
                    coded.push_back(p);
                }
            }
        }
        if (level == 71 || level == 72 || level == 80) {
            ar << m_kind << static_cast<int>(coded.size());
            for (SElem* c : coded) StoreChildCoded(ar, c);
        } else if (level == 90) {
            ar << 0 << m_kind << static_cast<int>(coded.size());
            for (SElem* c : coded) StoreChildCoded(ar, c);
        } else if (level >= 100 && level <= 107) {
            if (level >= 103) {
                ar << m_descInt1 << m_price << m_desc1 << m_desc2 << m_desc3 << m_desc4 << m_descInt2 << m_desc9
                   << m_descInt3 << m_desc10 << m_desc5 << m_desc6 << m_desc7 << m_desc14 << m_desc8 << m_desc11
                   << m_desc12 << m_sourceName;
            }
            ar << 0 << m_kind << static_cast<int>(m_children.size());
            for (SElem* c : m_children) ar.WriteObject(c);
        }
        SElem::Serialize(ar);
        return;
    }

    const int level = LevelFromSchema(ar.GetObjectSchema(), m_formatLevel);
    m_formatLevel = level;
    auto readCoded = [&](int n) {
        if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        ar.CheckCount(static_cast<ULONGLONG>(n), 4);
        for (int i = 0; i < n; ++i) {
            int code = -1;
            ar >> code;
            SElem* child = LoadChildCoded(ar, code, level);
            if (!child) continue;
            if (KeepsImage(child))
                m_children.push_back(child);
            else
                delete child;
        }
    };
    auto readObjects = [&](int n) {
        if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        ar.CheckCount(static_cast<ULONGLONG>(n), 2);
        for (int i = 0; i < n; ++i) {
            CObject* object = ar.ReadOwnedObject(RUNTIME_CLASS(SElem));
            if (!object) continue;
            auto* child = dynamic_cast<SElem*>(object);
            if (!child) {
                delete object;
                AfxThrowArchiveException(CArchiveException::badClass);
            }
            if (KeepsImage(child))
                m_children.push_back(child);
            else
                delete child;
        }
    };
    int v = 0, n = 0;
    if (level == 0) {
        ar >> v >> n;
        m_version = v;
        readCoded(n);
    } else if (level >= 1 && level <= 7) {
        ar >> n;
        readCoded(n);
    } else if (level == 71 || level == 72 || level == 80) {
        ar >> m_kind >> n;
        readCoded(n);
    } else if (level == 90) {
        ar >> v >> m_kind >> n;
        readCoded(n);
    } else if (level >= 100 && level <= 107) {
        if (level >= 103) {
            ar >> m_descInt1 >> m_price >> m_desc1 >> m_desc2 >> m_desc3 >> m_desc4 >> m_descInt2 >> m_desc9 >>
                m_descInt3 >> m_desc10 >> m_desc5 >> m_desc6 >> m_desc7 >> m_desc14 >> m_desc8 >> m_desc11 >>
                m_desc12 >> m_sourceName;
        }
        ar >> v >> m_kind >> n;
        readObjects(n);
    }
    SElem::Serialize(ar);
    RecalcBounds(1);
}
