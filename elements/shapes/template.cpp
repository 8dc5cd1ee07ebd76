// CTemplate: fields, records, attribute blocks, copies, information lines
// and the operations gated by the design mode.

#include "elements/shapes/template.h"

#include <cmath>
#include <cstring>

#include "color/block_io.h"
#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/format_level.h"
#include "elements/shapes/shape_io.h"
#include "elements/text_style.h"
#include "path/path.h"
#include "platform/exceptions.h"

// The versionable schema lets records with an older schema number reach Serialize, which then
// chooses the layout by format level, from 72 up to 107.
IMPLEMENT_SERIAL(CTemplate, SElem, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// Contents a frame may hold: a bitmap, a text line, a picture or a path.
bool AllowedContent(SElem* e)
{
    // False for null as well, so an object that is no SElem at all is refused by the same test.
    return e && (e->IsBitmap() || e->IsTextLine() || e->IsPicture() || e->IsPath());
}

// Creates an empty element of the class that belongs to the kind, for records that store content
// without naming its class. A choice frame holds a path, its tick. Null means that the kind has no
// content or that the class could not be created; the caller owns the result.
SElem* ContentForKind(int kind)
{
    switch (kind) {
    case CTemplate::kImage: return CreateElementByName("EBitmap");
    case CTemplate::kText: return CreateElementByName("ETextLine");
    case CTemplate::kDrawing: return CreateElementByName("EPicture");
    case CTemplate::kChoice: return new EPath();
    default: return nullptr;
    }
}

// Writes a structure as it lies in memory, so the layout of LOGPEN and LOGFONTA is part of the
// file format.
void WriteRaw(CArchive& ar, const void* p, std::size_t n) { ar.Write(p, n); }

}  // namespace

// Returns a reference, so the program can install its font lookup by assignment. It is empty until
// then and has to be tested before a call.
std::function<bool(LOGFONTA*, CString*)>& CTemplate::TrueTypeFallback()
{
    static std::function<bool(LOGFONTA*, CString*)> fallback;
    return fallback;
}

CTemplate::CTemplate()
{
    InitFromTextStyle();
    ClearBounds();
}

CTemplate::CTemplate(int x1, int y1, int x2, int y2)
{
    InitFromTextStyle();
    m_corners[0] = x1;
    m_corners[1] = y1;
    m_corners[2] = x2;
    m_corners[3] = y2;
    SetBoundsFromCorners();
}

// Keeps fractions of a unit in the corners; Clone relies on this to pass them on unchanged.
CTemplate::CTemplate(double x1, double y1, double x2, double y2)
{
    InitFromTextStyle();
    m_corners[0] = x1;
    m_corners[1] = y1;
    m_corners[2] = x2;
    m_corners[3] = y2;
    SetBoundsFromCorners();
}

CTemplate::~CTemplate()
{
    CloseEditor();
    m_text.Empty();
    delete m_content;
}

// Gives a new frame the current text style, with the height of that font as font size, and a solid
// black pen of width 1. The frame starts without a kind, so it has no content yet.
void CTemplate::InitFromTextStyle()
{
    m_kind = kNotSet;
    m_lineSpacing = 160;
    m_alignment = 0;
    m_fontSize = CurrentTextStyle.logFont.lfHeight;
    m_textColor = 0;
    m_logFont = CurrentTextStyle.logFont;
    m_trueType = 1;
    m_faceName = CurrentTextStyle.faceName;
    m_protection = 0;
    m_framePen.lopnStyle = 0;
    m_framePen.lopnWidth = CPoint(1, 0);
    m_framePen.lopnColor = 0;
}

// May be called repeatedly: the pointer is cleared, and deleting null does nothing.
void CTemplate::CloseEditor()
{
    delete m_editControl;
    m_editControl = nullptr;
}

// Corners are stored as left, bottom, right, top in units of 10000 element units, so 1.25 becomes
// 12500. The conversion cuts off the rest: 0.00019 becomes 1.
void CTemplate::SetBoundsFromCorners()
{
    SetBounds(ElemRect(static_cast<int>(m_corners[0] * 10000.0), static_cast<int>(m_corners[1] * 10000.0),
                       static_cast<int>(m_corners[2] * 10000.0), static_cast<int>(m_corners[3] * 10000.0)));
}

// The way back from bounds to corners, needed after each base call that changes the bounds.
// Without it FrameRect and the saved records would still show the old frame.
void CTemplate::CornersFromBounds()
{
    CRect b;
    SElem::GetBounds(&b, 0);
    m_corners[0] = ElemLeft(b) / 10000.0;
    m_corners[1] = ElemBottom(b) / 10000.0;
    m_corners[2] = ElemRight(b) / 10000.0;
    m_corners[3] = ElemTop(b) / 10000.0;
}

// Computed from the corners and not from the bounds, and normalised, so it is valid whichever
// corner was given first.
CRect CTemplate::FrameRect() const
{
    CRect r = ElemRect(static_cast<int>(m_corners[0] * 10000.0), static_cast<int>(m_corners[1] * 10000.0),
                       static_cast<int>(m_corners[2] * 10000.0), static_cast<int>(m_corners[3] * 10000.0));
    r.NormalizeRect();
    return r;
}

// For a text frame the string decides, and m_content may still be null or out of date. That is why
// callers that go on to use m_content test it as well.
BOOL CTemplate::HasContent() const { return m_kind == kText ? !m_text.IsEmpty() : m_content != nullptr; }

// The kind stays, so the emptied frame still accepts the same sort of content.
void CTemplate::ClearContent()
{
    m_text.Empty();
    delete m_content;
    m_content = nullptr;
}

BOOL CTemplate::ContainsShadow()
{
    if (m_kind != kDrawing || !m_content) return 0;
    ElemPictureService* pictures = GetElemPictureService();
    return pictures ? pictures->ContainsShadow(m_content) : 0;
}

// ---------------------------------------------------------------------------
// Archive record

void CTemplate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int L = g_formatLevel;
        // Below level 72 nothing is written, not even the base record.
        if (L < 72) return;
        SElem::Serialize(ar);
        auto corners = [&] {
            for (double c : m_corners) ar << c;
        };
        auto level100 = [&] {
            ar << static_cast<int>(m_textColor) << m_protection << m_kind;
            corners();
            // Up to level 102 a text is saved as a text line element, so m_content is brought in
            // step with m_text before the flag is worked out.
            if (m_kind == kText) SyncContent(1);
            const int flag = m_content ? 1 : 0;
            ar << flag;
            if (flag) ar.WriteObject(m_content);
        };
        // The levels build on one another: 101 puts size, alignment and id in front of the level
        // 100 record, and 102 puts the font in front of that. A change in an inner step alters the
        // later layouts too.
        auto level101 = [&] {
            CString alignment;
            alignment.Format("%d", m_alignment);
            ar << m_fontSize << alignment << m_idCode;
            level100();
        };
        if (L >= 103 && L <= 107) {
            WriteRaw(ar, &m_framePen, sizeof(LOGPEN));
            ar << m_text << m_alignment << m_lineSpacing << m_trueType << m_fontSize << m_faceName;
            WriteRaw(ar, &m_logFont, sizeof(LOGFONTA));
            // The 0 and the empty string fill two places that the loading branch reads and drops.
            // They must stay, or the fields after them would shift.
            ar << 0 << CString() << m_idCode << static_cast<int>(m_textColor) << m_protection << m_kind;
            corners();
            // From level 103 on the text is stored as a string above, so a text frame writes flag
            // 0 and no object.
            const int flag = (m_content && m_kind != kText) ? 1 : 0;
            ar << flag;
            if (flag) ar.WriteObject(m_content);
        } else if (L == 102) {
            ar << m_alignment << m_lineSpacing << m_trueType << m_fontSize << m_faceName;
            WriteRaw(ar, &m_logFont, sizeof(LOGFONTA));
            level101();
        } else if (L == 101) {
            level101();
        } else if (L == 100) {
            level100();
        } else if (L == 72 || L == 80 || L == 90) {
            // Level 90 has one extra number in front of the kind; the reader skips it.
            if (L == 90) ar << 0;
            ar << m_kind;
            corners();
            if (m_kind == kText) SyncContent(1);
            const int flag = m_content ? 1 : 0;
            ar << flag;
            // These levels store the content without a class name. The reader has to derive the
            // class from m_kind, which is therefore written before it.
            if (flag) m_content->Serialize(ar);
        }
        return;
    }

    SElem::Serialize(ar);
    // Zero marks the size as not read. Levels 72 to 100 have no size field, so it is still zero at
    // the end and becomes 10 there.
    m_fontSize = 0;
    const int L = m_formatLevel;
    auto corners = [&] {
        for (double& c : m_corners) ar >> c;
    };
    auto readObject = [&]() -> SElem* {
        CObject* object = ar.ReadOwnedObject(nullptr);
        auto* e = dynamic_cast<SElem*>(object);
        // An object of a class a frame may not hold is freed before the exception, as nothing else
        // owns it yet. A null object passes and gives null content.
        if (object && !AllowedContent(e)) {
            delete object;
            AfxThrowArchiveException(CArchiveException::badClass);
        }
        return e;
    };
    auto level100 = [&] {
        int colour = 0;
        ar >> colour >> m_protection >> m_kind;
        m_textColor = static_cast<COLORREF>(colour);
        corners();
        int flag = 0;
        ar >> flag;
        if (flag) {
            SElem* content = readObject();
            delete m_content;
            m_content = nullptr;
            // A text line is taken apart into string and font and then freed, since a text frame
            // keeps its text in m_text. Other content is kept as it is and owned from here on.
            if (content && content->IsTextLine()) {
                TakeTextLine(content);
                delete content;
            } else {
                m_content = content;
            }
        }
        // Levels 101 and 102 share this step and have already read their id, so it is cleared for
        // level 100 alone.
        if (L == 100) m_idCode.Empty();
    };
    auto level101 = [&] {
        CString alignment;
        ar >> m_fontSize >> alignment >> m_idCode;
        // The alignment is stored as text: "2" gives 2. An empty string or another first character
        // leaves the alignment as it was.
        if (!alignment.IsEmpty() && alignment[0] >= '0' && alignment[0] <= '2') m_alignment = alignment[0] - '0';
        level100();
    };
    if (L >= 103 && L <= 107) {
        ar.EnsureRead(&m_framePen, sizeof(LOGPEN));
        ar >> m_text >> m_alignment >> m_lineSpacing >> m_trueType >> m_fontSize >> m_faceName;
        ar.EnsureRead(&m_logFont, sizeof(LOGFONTA));
        int ignoredInt = 0;
        CString ignoredText;
        int colour = 0;
        ar >> ignoredInt >> ignoredText >> m_idCode >> colour >> m_protection >> m_kind;
        m_textColor = static_cast<COLORREF>(colour);
        corners();
        int flag = 0;
        ar >> flag;
        if (flag) {
            SElem* content = readObject();
            delete m_content;
            m_content = content;
        }
    } else if (L == 102) {
        ar >> m_alignment >> m_lineSpacing;
        // The stored spacing is read to keep the archive in step and then replaced by 120.
        m_lineSpacing = 120;
        ar >> m_trueType >> m_fontSize >> m_faceName;
        ar.EnsureRead(&m_logFont, sizeof(LOGFONTA));
        // These two places repeat the font size and the alignment as text, which were already read
        // above in this level's own fields.
        int ignoredInt = 0;
        CString ignoredText;
        ar >> ignoredInt >> ignoredText >> m_idCode;
        level100();
    } else if (L == 101) {
        level101();
    } else if (L == 100) {
        level100();
    } else if (L == 72 || L == 80 || L == 90) {
        if (L == 90) {
            int ignored = 0;
            ar >> ignored;
        }
        ar >> m_kind;
        corners();
        int flag = 0;
        ar >> flag;
        if (flag) {
            // The tick of a choice frame is read back too.
            std::unique_ptr<SElem> content(ContentForKind(m_kind));
            // A kind within the known range must yield an element, because its data follows in the
            // archive and could not be skipped.
            if (!content && m_kind >= kImage && m_kind <= kChoice)
                AfxThrowArchiveException(CArchiveException::badClass);
            if (content) {
                content->m_formatLevel = m_formatLevel;
                content->Serialize(ar);
                if (m_kind == kChoice) {
                    delete m_content;
                    // The tick is kept as read, while a bitmap or picture goes through CopyFrom,
                    // which clones it and fits it to the frame. The corners must be known by then.
                    m_content = content.release();
                } else if (content->IsTextLine()) {
                    TakeTextLine(content.get());
                } else {
                    CopyFrom(content.get());
                }
            }
        }
        // These levels have no fields for protection and id, so both are set to empty values.
        m_protection = 0;
        m_idCode.Empty();
    }
    // Runs after all the branches, because the TrueType flag comes from the record or from the
    // text line taken over.
    if (m_kind == kText && !m_trueType) ApplyTrueTypeFallback();
    if (m_fontSize == 0) m_fontSize = 10;
}

// Replaces the font of a text frame that has no TrueType font. The installed lookup is asked
// first; if there is none or it answers false, the current text style supplies the font together
// with its own TrueType flag.
void CTemplate::ApplyTrueTypeFallback()
{
    LOGFONTA lf{};
    CString name;
    if (TrueTypeFallback() && TrueTypeFallback()(&lf, &name)) {
        m_trueType = 1;
        m_logFont = lf;
        m_faceName = name;
    } else {
        m_trueType = CurrentTextStyle.trueType;
        m_logFont = CurrentTextStyle.logFont;
        m_faceName = CurrentTextStyle.faceName;
    }
}

// Takes string and font from a text line, which the caller still owns. The first character decides
// the font for the whole frame; a line without characters gives its current font. Without a text
// service the frame stays unchanged.
void CTemplate::TakeTextLine(SElem* textLine)
{
    ElemTextService* text = GetElemTextService();
    if (!text || !textLine) return;
    LOGFONTA lf{};
    CString name;
    BOOL tt = 1;
    if (text->CharCount(textLine) > 0 && text->GetCharFont(textLine, 0, &lf, &name, &tt)) {
        m_faceName = name;
        m_logFont = lf;
        m_trueType = tt;
    } else {
        BOOL own = 0;
        text->GetCurrentFont(textLine, &lf, &name, &own);
        m_faceName = name;
        m_logFont = lf;
        m_trueType = own;
    }
    m_text = text->GetString(textLine);
}

// ---------------------------------------------------------------------------
// Attribute block

void CTemplate::WriteAttributeBlock(CFile* file, int flag)
{
    SElem::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int L = g_formatLevel;
    // Levels below 102 get the end mark alone after the base block.
    if (L < 102) {
        w.EndBlock();
        return;
    }
    w.BeginBlock(L);
    if (L <= 107) {
        // The pen and the text came in with level 103. The reader makes the same test, and the
        // order of all the fields below must match on both sides.
        if (L >= 103) {
            w.Raw(&m_framePen, sizeof(LOGPEN));
            WriteCountedString(w, m_text);
        }
        w.Int(m_lineSpacing);
        w.Int(m_alignment);
        w.Int(m_fontSize);
        w.Int(static_cast<int>(m_textColor));
        w.Raw(&m_logFont, sizeof(LOGFONTA));
        w.Int(m_trueType);
        WriteCountedString(w, m_faceName);
        WriteCountedString(w, m_idCode);
        for (double c : m_corners) w.Double(c);
        w.Int(m_protection);
        w.Int(m_kind);
        // A text frame's element is not written, because it is derived from m_text.
        const int has = (m_content && m_kind != kText) ? 1 : 0;
        w.Int(has);
        if (has) m_content->WriteAttributeBlock(file, flag);
    }
    w.EndBlock();
}

void CTemplate::ReadAttributeBlock(CFile* file, int* count)
{
    SElem::ReadAttributeBlock(file, count);
    BlockReader r(file);
    while (r.NextBlock()) {
        const int L = r.Level();
        // Blocks of other levels are skipped whole, so the loop goes on at the next block.
        if (L < 102 || L > 107) {
            r.SkipBlockBody();
            continue;
        }
        if (L >= 103) {
            r.Raw(&m_framePen, sizeof(LOGPEN));
            m_text = ReadCountedString(r);
        }
        m_lineSpacing = r.Int();
        m_alignment = r.Int();
        m_fontSize = r.Int();
        m_textColor = static_cast<COLORREF>(r.Int());
        r.Raw(&m_logFont, sizeof(LOGFONTA));
        // The font name comes from the file as raw bytes; the last of its 32 characters is set to
        // zero so that it ends within the array.
        m_logFont.lfFaceName[31] = 0;
        m_trueType = r.Int();
        m_faceName = ReadCountedString(r);
        m_idCode = ReadCountedString(r);
        for (double& c : m_corners) c = r.Double();
        m_protection = r.Int();
        m_kind = r.Int();
        const int has = r.Int();
        // An open edit control belongs to the text that has just been replaced.
        CloseEditor();
        if (has) {
            // The block gives no class name, so the kind read just before decides what is built. A
            // kind without content stops the load.
            SElem* content = ContentForKind(m_kind);
            if (!content) AfxThrowArchiveException(CArchiveException::badClass);
            try {
                content->ReadAttributeBlock(file, count);
            } catch (...) {
                // The new element is not yet held by the frame, so it is freed here before the
                // error goes on. The old content is still in place at that point.
                delete content;
                throw;
            }
            delete m_content;
            m_content = content;
        }
    }
    if (count) *count = r.LastCount();
}

// ---------------------------------------------------------------------------
// Copies

SElem* CTemplate::Clone()
{
    auto* c = new CTemplate(m_corners[0], m_corners[1], m_corners[2], m_corners[3]);
    // The element of a text frame is left out: the copy has m_text, and SyncContent is called on
    // it before drawing or cutting.
    c->m_content = (m_content && m_kind != kText) ? m_content->Clone() : nullptr;
    c->m_framePen = m_framePen;
    c->m_text = m_text;
    c->m_faceName = m_faceName;
    c->m_alignment = m_alignment;
    c->m_fontSize = m_fontSize;
    c->m_lineSpacing = m_lineSpacing;
    c->m_textColor = m_textColor;
    c->m_logFont = m_logFont;
    c->m_trueType = m_trueType;
    c->m_kind = m_kind;
    c->m_protection = m_protection;
    c->m_idCode = m_idCode;
    // Calls the base directly, so the mode and protection test in CTemplate::Select plays no part.
    // The copy starts unselected, without step number or label.
    c->SElem::Select(0);
    c->m_erased = m_erased;
    c->m_stepNumber = 0;
    c->m_labelId = 0;
    c->m_printable = m_printable;
    return c;
}

// Stores a copy of the element, scaled to fit the frame and centred in it; the caller keeps the
// original. If no copy can be made, the old content stays.
void CTemplate::TakeFitted(SElem* element)
{
    SElem* clone = element->Clone();
    if (!clone) return;
    delete m_content;
    m_content = clone;
    CRect frame;
    SElem::GetBounds(&frame, 0);
    const CRect cb = BoundsOf(clone, 0);
    const double w = ElemRight(cb) - ElemLeft(cb), h = ElemTop(cb) - ElemBottom(cb);
    // Content without width or height would divide by zero, so it is centred without scaling.
    if (w > 0 && h > 0) {
        const double rX = (ElemRight(frame) - ElemLeft(frame)) / w, rY = (ElemTop(frame) - ElemBottom(frame)) / h;
        // The smaller ratio keeps the proportions and the content inside the frame. A frame of
        // 4000 by 3000 and content of 2000 by 1000 give 2 and 3; the factor 2 makes the content
        // 4000 by 2000.
        clone->Scale(ElemLeft(cb), ElemBottom(cb), rY < rX ? rY : rX, 1);
    }
    // The bounds are read again because the scaling has changed them.
    const CRect sb = BoundsOf(clone, 0);
    clone->Move(CenterX(sb), CenterY(sb), CenterX(frame), CenterY(frame));
}

// What is copied depends on the source. Another frame passes on all its settings and a copy of its
// content, a bitmap or picture becomes fitted content, and a text line gives its text but not its
// font. Other elements change nothing.
void CTemplate::CopyFrom(SElem* other)
{
    if (!other) return;
    if (other->IsTemplate()) {
        auto* o = static_cast<CTemplate*>(other);
        CloseEditor();
        CRect b;
        o->SElem::GetBounds(&b, 0);
        SetBounds(b);
        SElem::Select(0);
        m_logFont = o->m_logFont;
        m_trueType = o->m_trueType;
        m_lineSpacing = o->m_lineSpacing;
        m_alignment = o->m_alignment;
        m_fontSize = o->m_fontSize;
        m_textColor = o->m_textColor;
        m_faceName = o->m_faceName;
        m_framePen = o->m_framePen;
        m_text = o->m_text;
        m_erased = o->m_erased;
        std::memcpy(m_corners, o->m_corners, sizeof m_corners);
        m_kind = o->m_kind;
        m_protection = o->m_protection;
        m_idCode = o->m_idCode;
        delete m_content;
        m_content = (o->m_content && o->m_kind != kText) ? o->m_content->Clone() : nullptr;
        m_stepNumber = 0;
        m_labelId = 0;
        m_printable = o->m_printable;
        return;
    }
    if (other->IsPicture() || other->IsBitmap()) {
        TakeFitted(other);
    } else if (other->IsTextLine()) {
        if (ElemTextService* text = GetElemTextService()) m_text = text->GetText(other);
        delete m_content;
        m_content = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Interface

BOOL CTemplate::IsSameClassAs(SElem* other) { return other ? other->IsTemplate() : 0; }
// Frames add nothing to AI and EPS output, not even their content.
void CTemplate::WriteAI(ElemTextOutput*, void*) {}
void CTemplate::WriteEPS(ElemTextOutput*, int) {}

BOOL CTemplate::DrawInBitmapDC(SRenderRecord record)
{
    // The element of a text frame is derived from m_text, so it is brought up to date before it is
    // drawn. The export and cutting methods do the same.
    if (m_kind == kText) SyncContent(1);
    return HasContent() && m_content ? m_content->DrawInBitmapDC(record) : 0;
}

void CTemplate::SetRuntimeSchema(UINT schema)
{
    SElem::SetRuntimeSchema(schema);
    // Synchronised first so that a text frame has an element to receive the schema.
    if (m_kind == kText) SyncContent(1);
    if (m_content) m_content->SetRuntimeSchema(schema);
}

BOOL CTemplate::HitTest(ElemView* view, int x, int y, int)
{
    if (!view) return 0;
    // The whole frame area counts as a hit, so an empty frame can be picked too. A frame that
    // shrinks to a point on screen, say 100, 50, is widened by 2 pixels each way and answers for x
    // from 98 to 101.
    CRect d = DeviceRect(view, m_bounds);
    if (d.IsRectEmpty()) {
        d.InflateRect(2, 2);
        d.NormalizeRect();
    }
    return d.PtInRect(CPoint(x, y)) ? 1 : 0;
}

void CTemplate::SetPrintable(BOOL printable)
{
    m_printable = printable;
    if (m_kind != kText && HasContent() && m_content) m_content->SetPrintable(printable);
}

BOOL CTemplate::IsPrintable() { return m_printable; }

void CTemplate::DrawForExport(ElemView* view, CDC* dc, int l, int t, int r, int b, int rop)
{
    if (m_kind == kText) SyncContent(1);
    if (!m_erased && m_content) m_content->DrawForExport(view, dc, l, t, r, b, rop);
}

void CTemplate::SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job)
{
    if (m_kind == kText) SyncContent(1);
    if (HasContent() && m_content) m_content->SendToCutter(info, pass, flags, job);
}

void CTemplate::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    // Outside the design mode the frame keeps its size. Inside it the frame alone is scaled;
    // ScaleWithContent takes the content along.
    if (!g_templateMode) return;
    SElem::Scale(x0, y0, factor, scalePen);
    CornersFromBounds();
}

void CTemplate::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag)
{
    if (!g_templateMode) return;
    SElem::SetScaledBounds(left, bottom, right, top, sx, sy, flag);
    CornersFromBounds();
}

void CTemplate::Select(BOOL select)
{
    // Outside the design mode a protected frame with content cannot be selected, and the attempt
    // even deselects it. An empty protected frame can still be selected so that it can be filled.
    if (!g_templateMode && HasContent() && m_protection) select = 0;
    SElem::Select(select);
}

BOOL CTemplate::SelectIfInside(ElemView* view, CRect rect)
{
    // The same rule as in Select, written the other way round: the base decides unless the frame
    // is filled, protected and outside the design mode.
    if (g_templateMode || !HasContent() || !m_protection) return SElem::SelectIfInside(view, rect);
    SElem::Select(0);
    return 0;
}

BOOL CTemplate::SelectIfHit(ElemView* view, int x, int y, int a)
{
    if (g_templateMode || !HasContent() || !m_protection) return SElem::SelectIfHit(view, x, y, a);
    SElem::Select(0);
    return 0;
}

void CTemplate::Move(int fromX, int fromY, int toX, int toY)
{
    if (!g_templateMode) return;
    MoveWithContent(fromX, fromY, toX, toY);
}

// Moves frame and content without asking for the design mode; Move is the gated entry. The element
// of a text frame is left out because SyncContent prepares it before use.
void CTemplate::MoveWithContent(int fromX, int fromY, int toX, int toY)
{
    if (HasContent() && m_content && m_kind != kText) m_content->Move(fromX, fromY, toX, toY);
    SElem::Move(fromX, fromY, toX, toY);
    CornersFromBounds();
}

void CTemplate::ScaleWithContent(int x0, int y0, double factor, BOOL flag)
{
    SElem::Scale(x0, y0, factor, flag);
    if (HasContent() && m_content && m_kind != kText) m_content->Scale(x0, y0, factor, flag);
    CornersFromBounds();
}

// In the design mode protection is ignored and content is enough. Otherwise the frame must have
// content and be unprotected.
bool CTemplate::StyleAllowed() const
{
    if (g_templateMode) return HasContent() != 0;
    return HasContent() && !m_protection;
}

void CTemplate::SetBrushColor(COLORREF c, int)
{
    if (StyleAllowed()) {
        // The colour goes to where the kind keeps it: the text colour, or the drawing or tick
        // itself. An image frame ignores it.
        if (m_kind == kText)
            m_textColor = c;
        else if ((m_kind == kDrawing || m_kind == kChoice) && m_content)
            m_content->SetBrushColor(c, 0);
    } else if (g_templateMode) {
        // Reached for an empty frame in the design mode: the colour is stored in the frame for the
        // text it may get later.
        m_textColor = c;
    }
}

void CTemplate::SetPenColor(COLORREF c, int)
{
    if (StyleAllowed()) {
        if (m_kind == kDrawing && m_content)
            m_content->SetPenColor(c, 0);
        else if (m_kind == kChoice)
            m_framePen.lopnColor = c;
    } else if (g_templateMode) {
        m_framePen.lopnColor = c;
    }
}

void CTemplate::SetPenStyle(int s, int)
{
    if (StyleAllowed()) {
        if (m_kind == kDrawing && m_content)
            m_content->SetPenStyle(s, 0);
        else if (m_kind == kChoice)
            m_framePen.lopnStyle = static_cast<UINT>(s);
    } else if (g_templateMode) {
        m_framePen.lopnStyle = static_cast<UINT>(s);
    }
}

void CTemplate::SetPenWidth(int w, int)
{
    if (StyleAllowed()) {
        if (m_kind == kDrawing && m_content)
            m_content->SetPenWidth(w, 0);
        else if (m_kind == kChoice)
            m_framePen.lopnWidth = CPoint(w, 0);
    } else if (g_templateMode) {
        // LOGPEN holds the width in x; y is not used.
        m_framePen.lopnWidth = CPoint(w, 0);
    }
}

void CTemplate::SetBrushStyle(int s, int)
{
    // The frame has no brush style field of its own, so there is nothing to set when it is empty.
    if (StyleAllowed() && (m_kind == kDrawing || m_kind == kChoice) && m_content) m_content->SetBrushStyle(s, 0);
}

void CTemplate::SetBrushHatch(int h, int)
{
    // The hatch goes to drawings only; the tick of a choice frame keeps its own.
    if (StyleAllowed() && m_kind == kDrawing && m_content) m_content->SetBrushHatch(h, 0);
}

COLORREF CTemplate::GetPenColor() { return 0; }
COLORREF CTemplate::GetBrushColor() { return m_textColor; }
int CTemplate::GetBrushStyle() { return 0; }
int CTemplate::GetPenStyle() { return 0; }
int CTemplate::GetPenWidth() { return 1; }
// A frame is described by two corners, which cannot hold a turned or mirrored shape, so these
// operations leave it and its content alone.
void CTemplate::ScaleNodes(int, int, double) {}
void CTemplate::Transform(int, int, double, int, int) {}
void CTemplate::Mirror(int, int, int, int, int, int) {}
void CTemplate::Rotate(int, int, double) {}

// ---------------------------------------------------------------------------
// Information lines

void CTemplate::Describe(ElemView* view, std::vector<CString>* lines)
{
    lines->push_back(CString(" ---- Gabarit ----"));
    SElem::Describe(view, lines);
    switch (m_kind) {
    case kImage: {
        CString type = ElemString(2360);
        // Drops the last two characters of the label. The max keeps the length from going negative
        // for a label shorter than that.
        lines->push_back(CString("Type : ") + type.Left(std::max(0, type.GetLength() - 2)));
        ElemPictureService* pictures = GetElemPictureService();
        // The details need both a bitmap and the picture service; without them the type line
        // stands alone.
        if (m_content && pictures) {
            lines->push_back(CString("     ") + pictures->BitmapTitle(m_content));
            CString bits;
            bits.Format("     %s %d", ElemString(2362).GetString(), pictures->BitmapBitsPerPixel(m_content));
            lines->push_back(bits);
            const CSize res = pictures->BitmapResolution(m_content);
            CString r;
            r.Format("     %s%d  Y: %d Dpi", ElemString(2361).GetString(), static_cast<int>(res.cx),
                     static_cast<int>(res.cy));
            lines->push_back(r);
        }
        break;
    }
    case kText: {
        lines->push_back(CString("Type : ") + ElemString(2676));
        lines->push_back(CString("    ") + ElemString(2480));
        lines->push_back(CString("     ") + ElemString(2650) + m_faceName);
        // Shows the first line of the text, cut to 15 characters, so that a long text does not
        // fill the panel. "Hello\rWorld" gives "Hello"; without a carriage return the whole text
        // is the first line.
        int cut = m_text.Find('\r');
        CString first = cut < 0 ? m_text : m_text.Left(cut);
        if (first.GetLength() > 15) first = first.Left(15);
        lines->push_back(CString("Type : ") + ElemString(2676) + ElemString(2676) + ": " + first + "... --");
        break;
    }
    case kDrawing: {
        lines->push_back(CString(" Type : Dessin"));
        ElemPictureService* pictures = GetElemPictureService();
        if (m_content && pictures) {
            CString n;
            n.Format("     %s%d", ElemString(2408).GetString(), pictures->GetCount(m_content));
            lines->push_back(n);
        }
        break;
    }
    case kChoice:
        lines->push_back(CString(" Type : Choix ") + (m_content ? "ON" : "OFF"));
        break;
    default:
        break;
    }
    if (!m_idCode.IsEmpty()) lines->push_back(ElemString(2872) + " " + m_idCode);
    // The last line names the protection state and appears for each kind, also for a frame without
    // one.
    lines->push_back(ElemString(m_protection ? 2873 : 2874));
}
