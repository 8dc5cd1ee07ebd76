/*
 * Implements the doubles that shape tests run against: a text line whose bounds follow from its
 * origin and length, a text service that works straight on that line's fields, a document that
 * owns its elements and logs each undo step, and a cut job that turns calls into strings.
 * ShapeServicesScope registers the three services on construction, and on destruction unregisters
 * them and resets the globals a test may have changed. The byte writers set g_formatLevel, let the
 * element write itself into memory and then return the level to 107, so one call's level does not
 * reach the next.
 */
#include "elements/shapes/tests/shape_fakes.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "color/block_io.h"
#include "elements/text_style.h"
#include "platform/file.h"

IMPLEMENT_SERIAL(ETextLine, EShape, 107 | VERSIONABLE_SCHEMA)

// ---------------------------------------------------------------------------
// The text element

void ETextLine::Serialize(CArchive& ar)
{
    EShape::Serialize(ar);
    if (ar.IsStoring()) {
        // The loading branch must read these fields in this same order. Rotation, placed
        // characters and the counters are not stored.
        ar << m_text << static_cast<int>(m_origin.x) << static_cast<int>(m_origin.y) << m_font << m_trueType
           << m_height;
        ar.Write(&m_logFont, sizeof m_logFont);
    } else {
        int x = 0, y = 0;
        ar >> m_text >> x >> y >> m_font >> m_trueType >> m_height;
        ar.EnsureRead(&m_logFont, sizeof m_logFont);
        m_origin = CPoint(x, y);
        // Bounds depend on the text and origin just read, so they are worked out again here.
        RecalcBounds(1);
    }
}

SElem* ETextLine::Clone()
{
    auto* c = new ETextLine;
    c->CopyFrom(this);
    return c;
}

// Another class of element leaves this one unchanged. The cut and draw counters are not copied, so
// a clone starts counting at zero.
void ETextLine::CopyFrom(SElem* other)
{
    auto* o = dynamic_cast<ETextLine*>(other);
    if (!o) return;
    m_text = o->m_text;
    m_origin = o->m_origin;
    m_font = o->m_font;
    m_trueType = o->m_trueType;
    m_logFont = o->m_logFont;
    m_height = o->m_height;
    m_rotation = o->m_rotation;
    m_placed = o->m_placed;
    m_pen = o->m_pen;
    m_brush = o->m_brush;
    m_selected = o->m_selected;
    m_erased = o->m_erased;
    RecalcBounds(1);
}

void ETextLine::RecalcBounds(int)
{
    // An empty text still gets the width of one character, so its bounds do not collapse. "Hi" at
    // (0,0) covers 2000 by 1500.
    const int w = std::max(1, m_text.GetLength()) * 1000;
    SetBounds(ElemRect(m_origin.x, m_origin.y, m_origin.x + w, m_origin.y + 1500));
}

void ETextLine::Move(int fromX, int fromY, int toX, int toY)
{
    m_origin.Offset(toX - fromX, toY - fromY);
    RecalcBounds(1);
}

void ETextLine::Scale(int x0, int y0, double f, BOOL)
{
    // Scaling moves the origin but not the character size: with x0 = 0 and f = 2 an origin at x
    // 500 goes to 1000, and the line stays 1500 high. The casts drop fractions.
    m_origin = CPoint(static_cast<int>(x0 + f * (m_origin.x - x0)), static_cast<int>(y0 + f * (m_origin.y - y0)));
    RecalcBounds(1);
}

// ---------------------------------------------------------------------------
// The text service

void FakeTextService::InitText(SElem* text, const ElemTextInit& init)
{
    ETextLine* t = T(text);
    t->m_text = init.text;
    t->m_height = init.heightInches;
    t->m_font = init.fontName;
    t->m_trueType = init.trueType;
    // Without a font record the line keeps the one it has.
    if (init.logFont) t->m_logFont = *init.logFont;
    // Without a view there is no conversion, and the device position is taken as document units.
    t->m_origin = init.view ? init.view->DevToDocPoint(init.deviceX, init.deviceY)
                            : CPoint(init.deviceX, init.deviceY);
    t->RecalcBounds(1);
}

void FakeTextService::SetString(SElem* text, const CString& s, CDC*, ElemView*)
{
    T(text)->m_text = s;
    T(text)->RecalcBounds(1);
}

void FakeTextService::SetFont(SElem* text, ElemView*, CDC*, BOOL trueType, const CString& name)
{
    T(text)->m_trueType = trueType;
    T(text)->m_font = name;
}

BOOL FakeTextService::HitTestChars(SElem* text, ElemView* view, int x, int y)
{
    CRect b;
    text->GetBounds(&b, 0);
    CRect d = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
    // PtInRect needs left below right and top below bottom, which the conversion between the two
    // coordinate systems may not give. The inflation then accepts hits up to about two pixels
    // outside the bounds.
    d.NormalizeRect();
    d.InflateRect(2, 2);
    return d.PtInRect(CPoint(x, y)) ? 1 : 0;
}

bool FakeTextService::GetCharFont(SElem* text, int index, LOGFONTA* lf, CString* name, BOOL* tt)
{
    // An index at or past the end returns false before any output is written. Valid characters
    // share the line's single font.
    if (index >= T(text)->m_text.GetLength()) return false;
    *lf = T(text)->m_logFont;
    *name = T(text)->m_font;
    *tt = T(text)->m_trueType;
    return true;
}

void FakeTextService::GetCurrentFont(SElem* text, LOGFONTA* lf, CString* name, BOOL* own)
{
    *lf = T(text)->m_logFont;
    *name = T(text)->m_font;
    *own = T(text)->m_trueType;
}

// ---------------------------------------------------------------------------
// The document

FakeDocument::~FakeDocument()
{
    // Elements added to the list must come from new and must not be deleted by the test as well.
    for (SElem* e : elements) delete e;
}

void FakeDocument::AddElementToDocument(SElem* e, bool newStep)
{
    e->m_erased = 0;
    elements.push_back(e);
    newSteps.push_back(newStep);
}

void FakeDocument::InsertElementAfterElement(SElem* after, SElem* e, bool newStep)
{
    auto it = std::find(elements.begin(), elements.end(), after);
    // If the element to insert after is not in the list, the new one goes to the end.
    if (it == elements.end())
        elements.push_back(e);
    else
        elements.insert(std::next(it), e);
    newSteps.push_back(newStep);
}

void FakeDocument::SaveElementForUndoEntry(SElem* e, bool erase, UINT, bool newStep)
{
    // The snapshot is taken before the element is deselected and marked erased, so it keeps the
    // earlier state. A null clone adds no undo entry, but the step is still logged. An erased
    // element stays in the list with its mark set.
    SElem* snapshot = e->Clone();
    if (snapshot) e->m_undoList.push_back(snapshot);
    newSteps.push_back(newStep);
    if (erase) {
        e->Select(0);
        e->m_erased = 1;
    }
}

// ---------------------------------------------------------------------------
// The cut job

namespace {

// Declared separately because GCC does not accept the attribute in this position on a definition.
// It makes the compiler check the arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...)
{
    // Longer output is cut to 511 characters.
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

}  // namespace

void RecordingCut::CutEllipse(NDecoupe*, SElem* e, int x1, int y1, int x2, int y2)
{
    calls.push_back(Format("ellipse %d,%d %d,%d depth %.3f", x1, y1, x2, y2, e->m_engraveDepth));
}

void RecordingCut::CutCircle(NDecoupe*, SElem* e, int x1, int y1, int x2, int y2)
{
    calls.push_back(Format("circle %d,%d %d,%d depth %.3f", x1, y1, x2, y2, e->m_engraveDepth));
}

void RecordingCut::CutPath(NDecoupe*, EPath* path)
{
    std::string s = "path";
    // The index runs on across all kinds, as each node takes its NodePointCount points from one
    // shared list. The bound check ends the text early when the list runs short.
    std::size_t p = 0;
    for (int k : path->m_kinds) {
        s += Format(" %d:", k);
        for (int i = 0; i < NodePointCount(k) && p < path->m_points.size(); ++i, ++p)
            s += Format("(%d,%d)", static_cast<int>(path->m_points[p].x), static_cast<int>(path->m_points[p].y));
    }
    calls.push_back(s);
}

void RecordingCut::DrillPoint(NDecoupe*, int x, int y, SEngraveDepth d)
{
    calls.push_back(Format("drill %d,%d depth %.3f passes %d", x, y, d.depth, d.passes));
}

// ---------------------------------------------------------------------------
// Scopes and helpers

ShapeServicesScope::ShapeServicesScope()
{
    // The texts the tests read are the French ones.
    SetStringLanguage("fr");
    // The registered pointers refer to this scope's own members, so they are valid just as long as
    // the scope lives.
    SetElemTextService(&text);
    SetActiveElemDocument(&document);
    SetElemCutService(&cut);
}

ShapeServicesScope::~ShapeServicesScope()
{
    // The destructor body runs before the members are destroyed, so the services are unregistered
    // while they still exist.
    SetElemTextService(nullptr);
    SetActiveElemDocument(nullptr);
    SetElemCutService(nullptr);
    // Tests set these globals freely and count on this reset to leave nothing behind for the next
    // test.
    g_formatLevel = 107;
    g_templateMode = false;
    WireframeMode = false;
    PrintingInProgress = false;
    MagicRulerScale = 0.0;
    ActiveElemView = nullptr;
    CurrentTextStyle = ElemTextStyle{};
    SetStringLanguage(CString());
}

std::vector<BYTE> WriteBlocks(SElem& e, int level)
{
    g_formatLevel = level;
    CMemFile f;
    e.WriteAttributeBlock(&f, 0);
    g_formatLevel = 107;
    return f.Data();
}

void ReadBlocks(SElem& e, const std::vector<BYTE>& bytes)
{
    CMemFile f(bytes);
    // The call needs somewhere to put its count, which is not used here.
    int count = 0;
    e.ReadAttributeBlock(&f, &count);
}

std::vector<BYTE> BaseBytes(SElem& e, int level)
{
    g_formatLevel = level;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        // The qualified call bypasses the virtual override, so fields added by derived classes
        // stay out of the bytes.
        e.SElem::Serialize(ar);
        // Closing flushes what the archive has buffered; the data is read from the file after
        // that.
        ar.Close();
    }
    g_formatLevel = 107;
    return f.Data();
}

std::vector<BYTE> ShapeBytes(EShape& e, int level)
{
    g_formatLevel = level;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        // Qualified as in BaseBytes, but stopping at the shape class.
        e.EShape::Serialize(ar);
        ar.Close();
    }
    g_formatLevel = 107;
    return f.Data();
}
