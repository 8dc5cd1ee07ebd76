/*
 * Keeps a shape's pen, brush and optional gradient, and carries them through style changes,
 * information lines, the archive record and the attribute block. New shapes start from the
 * program's current pen and brush. The brush setters drop the gradient and reset m_fillMode, so
 * code that copies or loads a fill sets the gradient after them. Both storage forms run the SElem
 * part first and then choose their layout by format level, so writer and reader branches must
 * change together.
 */
#include "elements/shape.h"

#include <cstring>

#include "color/block_io.h"
#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/format_level.h"
#include "elements/services.h"
#include "platform/file.h"

// The versionable flag lets objects stored under another schema number through to Serialize, which
// sorts out the older layouts itself.
IMPLEMENT_SERIAL(EShape, SElem, 107 | VERSIONABLE_SCHEMA)

static_assert(sizeof(LOGPEN) == 16, "the pen is stored as 16 raw bytes");
// Three 4-byte fields. A pointer-sized hatch would enlarge the structure and shift everything read
// after it in existing files.
static_assert(sizeof(LOGBRUSH) == 12, "the brush is stored as 12 raw bytes");

EShape::EShape()
{
    InitShapeDefaults();
    InitPenBrush();
    m_bounds = CRect(0, 0, 0, 0);
    m_gradient = nullptr;
}

EShape::EShape(int left, int bottom, int right, int top)
{
    InitShapeDefaults();
    InitPenBrush();
    SetBounds(ElemRect(left, bottom, right, top));
    m_gradient = nullptr;
    m_reserved[0] = 0;
    m_reserved[1] = 0;
}

EShape::~EShape() { delete m_gradient; }

// Resets m_fillMode without releasing m_gradient, so on a shape that already has a gradient the
// caller must deal with that first.
void EShape::InitShapeDefaults()
{
    m_version = 6;
    m_fillMode = 0;
    m_ownGradientRect = 0;
    m_gradientRect = CRect(0, 0, 0, 0);
    m_mask = 0;
    m_engraveDepth = 0.0;
    m_engravePasses = 1;
    m_effectParams = SEffectParams{};
}

// Takes a copy of the current pen and brush, so later changes to those defaults leave this shape
// alone.
void EShape::InitPenBrush()
{
    m_pen.lopnStyle = CurrentPen.lopnStyle;
    m_pen.lopnWidth.x = CurrentPen.lopnWidth.x;
    m_pen.lopnWidth.y = CurrentPen.lopnWidth.y;
    m_pen.lopnColor = CurrentPen.lopnColor;
    m_brush.lbStyle = CurrentBrush.lbStyle;
    m_brush.lbColor = CurrentBrush.lbColor;
    m_brush.lbHatch = CurrentBrush.lbHatch;
}

// Leaves m_fillMode untouched; callers keep the two in step.
void EShape::SetGradient(SGradient* gradient)
{
    // Setting the gradient already held must return here, or the delete below would free it and
    // leave m_gradient dangling.
    if (gradient == m_gradient) return;
    delete m_gradient;
    m_gradient = gradient;
}

void EShape::CopyStyleFrom(EShape* other)
{
    // Copying from itself would lose the gradient, since SetBrushColor deletes it before it could
    // be cloned.
    if (!other || other == this) return;
    SetBrushColor(other->GetBrushColor(), 0);
    // The colour goes before the style because SetPenColor turns a null pen solid; SetPenStyle
    // then restores style 5 if the other shape has no outline.
    SetPenColor(other->GetPenColor(), 0);
    SetBrushStyle(other->GetBrushStyle(), 0);
    SetPenStyle(other->GetPenStyle(), 0);
    SetPenWidth(other->GetPenWidth(), 0);
    m_ownGradientRect = other->m_ownGradientRect;
    m_gradientRect = other->m_gradientRect;
    // Has to follow the brush setters, which reset m_fillMode to 0.
    m_fillMode = other->m_fillMode;
    // The gradient is cloned because each shape deletes its own.
    if (other->m_fillMode != 0 && other->m_gradient)
        SetGradient(other->m_gradient->Clone());
    else
        SetGradient(nullptr);
}

// ---------------------------------------------------------------------------
// Style

BOOL EShape::IsFilled()
{
    const UINT style = m_brush.lbStyle;
    // A solid brush (0) fills closed figures only, while a hatched brush (2) or a gradient counts
    // as a fill even on an open one.
    return ((m_closed && style == 0) || style == 2 || m_fillMode == 1) ? 1 : 0;
}

BOOL EShape::HasNoPen() { return m_pen.lopnStyle == 5 ? 1 : 0; }
BOOL EShape::HasNoFill() { return m_brush.lbStyle == 1 ? 1 : 0; }

void EShape::SetBrushColor(COLORREF color, int)
{
    SetGradient(nullptr);
    m_fillMode = 0;
    m_brush.lbColor = color;
}

void EShape::SetPenColor(COLORREF color, int)
{
    m_pen.lopnColor = color;
    // Giving a colour to a null pen (style 5) makes the outline visible again as a solid line.
    if (m_pen.lopnStyle == 5) m_pen.lopnStyle = 0;
}

void EShape::SetBrushStyle(int style, int)
{
    SetGradient(nullptr);
    m_brush.lbStyle = static_cast<UINT>(style);
    m_fillMode = 0;
}

void EShape::SetPenStyle(int style, int) { m_pen.lopnStyle = static_cast<UINT>(style); }

void EShape::SetBrushHatch(int hatch, int)
{
    SetGradient(nullptr);
    m_brush.lbHatch = static_cast<std::uint32_t>(hatch);
    m_fillMode = 0;
}

void EShape::SetPenWidth(int width, int) { m_pen.lopnWidth.x = width; }

COLORREF EShape::GetPenColor() { return m_pen.lopnColor; }
COLORREF EShape::GetBrushColor() { return m_brush.lbColor; }
int EShape::GetBrushHatch() { return static_cast<int>(m_brush.lbHatch); }
int EShape::GetBrushStyle() { return static_cast<int>(m_brush.lbStyle); }
int EShape::GetPenStyle() { return static_cast<int>(m_pen.lopnStyle); }
int EShape::GetPenWidth() { return m_pen.lopnWidth.x; }

CRect* EShape::GetBounds(CRect* out, BOOL withPen)
{
    CRect r;
    SElem::GetBounds(&r, 0);
    // Only a solid pen outside wireframe display widens the bounds, by half its width on every
    // side: width 5 adds 2, by integer division.
    if (withPen && !WireframeMode && GetPenStyle() == 0) {
        const int half = GetPenWidth() / 2;
        r.InflateRect(half, half);
    }
    r.NormalizeRect();
    // A flat shape still gets an area: a horizontal line at y = 100 comes back as 98 to 102.
    if (r.Width() == 0) r.InflateRect(2, 0);
    if (r.Height() == 0) r.InflateRect(0, 2);
    *out = r;
    return out;
}

void EShape::CopyFrom(SElem*) {}

void EShape::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    SElem::Draw(view, dc, left, top, right, bottom, rop);
}

// ---------------------------------------------------------------------------
// Information lines

void EShape::Describe(ElemView* view, std::vector<CString>* lines)
{
    SElem::Describe(view, lines);
    CString width = ElemString(2402);
    width += FormatDisplayLength(view, GetPenWidth());
    lines->push_back(width);

    ElemColorNames* palette = GetOpenPaletteWindow();
    // With the palette window closed the colour is given as its components, so pure red reads
    // "255, 0, 0".
    auto colorName = [palette](COLORREF c) {
        if (palette) return palette->GetColorName(c);
        CString text;
        text.Format("%d, %d, %d", GetRValue(c), GetGValue(c), GetBValue(c));
        return text;
    };

    CString pen = ElemString(2403);
    pen += (GetPenStyle() == 5) ? ElemString(2366) : colorName(GetPenColor());
    lines->push_back(pen);

    CString brush = ElemString(2404);
    // A gradient takes precedence over the brush style, so a null brush with m_fillMode set is
    // still described with text 2385.
    if (GetBrushStyle() == 1 || m_fillMode != 0)
        brush += ElemString(m_fillMode != 0 ? 2385 : 2366);
    else
        brush += colorName(GetBrushColor());
    lines->push_back(brush);
}

// ---------------------------------------------------------------------------
// Archive record

void EShape::Serialize(CArchive& ar)
{
    SElem::Serialize(ar);
    if (ar.IsStoring()) {
        const int level = g_formatLevel;
        // Stops after the base part has been written; nothing of the shape follows it.
        if (!IsKnownFormatLevel(level)) return;
        if (level >= 105) {
            // From level 105 the mask is followed by a zero, and levels 90 to 104 hold one zero
            // alone. The loading branch consumes the same integers to stay aligned with the pen.
            ar << static_cast<int>(m_mask) << static_cast<int>(0);
        } else if (level >= 90) {
            ar << static_cast<int>(0);
        }
        ar.Write(&m_pen, sizeof(LOGPEN));
        ar.Write(&m_brush, sizeof(LOGBRUSH));
        ar << static_cast<int>(m_fillMode);
        if (m_fillMode == 1) {
            if (m_gradient) {
                m_gradient->Serialize(ar);
            } else {
                SGradient plain;  // keep the record readable without changing the shape
                plain.Serialize(ar);
            }
        }
        ar << static_cast<int>(m_ownGradientRect);
        return;
    }

    const int level = m_formatLevel;
    const int version = m_version;
    auto readPen = [&] { ar.EnsureRead(&m_pen, sizeof(LOGPEN)); };
    auto readBrush = [&] { ar.EnsureRead(&m_brush, sizeof(LOGBRUSH)); };
    auto readFill = [&] {
        int mode = 0;
        ar >> mode;
        m_fillMode = mode;
        // Clearing the old gradient first allows the plain assignment below, and a read that
        // throws leaves no stale gradient behind.
        SetGradient(nullptr);
        if (mode == 1) {
            auto* g = new SGradient;
            // The gradient has to know the level of the shape's record before it reads its own
            // fields.
            g->m_loadLevel = m_formatLevel;
            try {
                g->Serialize(ar);
            } catch (...) {
                delete g;
                throw;
            }
            m_gradient = g;
        }
    };
    auto readOwnRect = [&] {
        int v = 0;
        ar >> v;
        m_ownGradientRect = v;
    };

    bool known = true;
    if (level == 0 || level == 1) {
        // In these oldest layouts the version tells how far the record goes: version 4 has pen and
        // brush but no fill, and version 5 adds the fill. The gradient rectangle flag needs level
        // 1 and version 6. Fields not stored keep their present values.
        if (version > 2) readPen();
        if (version > 3) readBrush();
        if (version > 4) readFill();
        if (level == 1 && version > 5) readOwnRect();
    } else if ((level >= 2 && level <= 7) || level == 71 || level == 72 || level == 80 ||
               level == 90 || (level >= 100 && level <= 107)) {
        int v = 0;
        if (level >= 105) {
            ar >> v;
            m_mask = v;
            // The second integer is read only to move past it.
            ar >> v;
        } else if (level >= 90) {
            ar >> v;
        }
        readPen();
        readBrush();
        readFill();
        readOwnRect();
    } else {
        known = false;
    }
    (void)known;

    ElemColorNames* palette = GetOpenPaletteWindow();
    // Reached only when loading, as storing has returned earlier. A null brush is left out because
    // its colour is not displayed.
    if (palette && GetBrushStyle() != 1) palette->AddColorIfMissing(GetBrushColor());
}

// ---------------------------------------------------------------------------
// Attribute blocks

void EShape::WriteAttributeBlock(CFile* file, int flag)
{
    SElem::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    // The block is opened and closed at every level; at levels outside the test below it simply
    // has no shape fields.
    w.BeginBlock(level);
    if (level == 90 || (level >= 100 && level <= 107)) {
        w.Raw(&m_pen, sizeof(LOGPEN));
        w.Raw(&m_brush, sizeof(LOGBRUSH));
        w.Int(m_fillMode);
        // Unlike in the archive record, this flag comes before the gradient, and
        // ReadAttributeBlock relies on that order.
        w.Int(m_ownGradientRect);
        if (m_fillMode == 1) {
            if (m_gradient) {
                m_gradient->WriteToFile(file, flag);
            } else {
                // Mode 1 promises the reader a gradient, so a default one is written when the
                // shape has none.
                SGradient plain;
                plain.WriteToFile(file, flag);
            }
        }
    }
    w.EndBlock();
}

void EShape::ReadAttributeBlock(CFile* file, int* count)
{
    SElem::ReadAttributeBlock(file, count);
    BlockReader r(file);
    while (r.NextBlock()) {
        const int level = r.Level();
        const UINT ulevel = static_cast<UINT>(level);
        // The unsigned subtraction tests for 100 to 107 in one comparison: 107 gives 7, while 99
        // wraps round to a huge value and fails.
        if (level == 90 || (ulevel - 100u) <= 7u) {
            // Everything is read into locals first, so a read that throws leaves the shape's own
            // pen, brush and fill as they were.
            LOGPEN pen{};
            LOGBRUSH brush{};
            r.Raw(&pen, sizeof(LOGPEN));
            r.Raw(&brush, sizeof(LOGBRUSH));
            const int mode = r.Int();
            const int ownRect = r.Int();
            SGradient* g = nullptr;
            if (mode == 1) {
                g = new SGradient;
                try {
                    int skipped = 0;
                    g->ReadFromFile(file, &skipped);
                } catch (...) {
                    delete g;
                    throw;
                }
            }
            m_pen = pen;
            m_brush = brush;
            m_fillMode = mode;
            m_ownGradientRect = ownRect;
            // Also removes the old gradient when the block has none, g then being null. With
            // several usable blocks the last one wins.
            SetGradient(g);
        } else {
            r.SkipBlockBody();
        }
    }
    if (count) *count = r.LastCount();
}
