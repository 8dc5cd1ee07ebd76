/*
 * Holds the behaviour shared by every drawing element: a normalised bounding rectangle in document
 * units, selection and lock state, pen attributes, undo and redo, and two ways of storing them.
 * Element types replace the parts that depend on their geometry, while the defaults here work from
 * the rectangle or do nothing. History lives in two owned lists of entries that are themselves
 * elements, either full copies or delta records that a registered handler applies. An undo step
 * takes the tail of one list and leaves its counterpart on the other, and redo does the reverse.
 * Format level globals steer the storing and loading code, whose field orders must mirror each
 * other.
 */
#include "elements/elem.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "color/pen_defaults.h"
#include "color/block_io.h"
#include "elements/display_settings.h"
#include "elements/elem_lifetime.h"
#include "elements/elem_strings.h"
#include "elements/format_level.h"
#include "elements/services.h"
#include "platform/file.h"

// VERSIONABLE_SCHEMA lets MFC hand records of other schemas to Serialize, which picks the layout
// itself; without it, a record whose schema is not 107 would be rejected before Serialize runs.
IMPLEMENT_SERIAL(SElem, CObject, 107 | VERSIONABLE_SCHEMA)

namespace {

// Null until SetElemEndHook is called. It is atomic because the destructor reads it without taking
// a lock.
std::atomic<ElemEndHook> g_elemEndHook{nullptr};

// A stored inch value as document units; one that no coordinate can hold
// (huge, infinite or not a number) only comes from a damaged file.
int StoredInchesToUnits(double inches)
{
    const double units = inches * kDocUnitsPerInch;
    // The test is written as a negated range check because every comparison with a NaN is false,
    // so a NaN also ends up at the throw.
    if (!(units >= -2147483648.0 && units <= 2147483647.0))
        AfxThrowArchiveException(CArchiveException::genericException);
    return StoredUnitsToInt(units);
}

// This pointer and the palette below are borrowed: the setters just store them, nothing here
// deletes them, and both stay null until set.
ElemDeltaHistory* g_deltaHistory = nullptr;
ElemColorNames* g_openPalette = nullptr;

// Deletes the elements a list owns and empties it, so the list holds no dangling pointers and can
// be filled again. Each deleted element takes its own history lists with it.
void DeleteAll(SElemList& list)
{
    for (SElem* e : list) delete e;
    list.clear();
}

// Rounds to n decimals as the information lines show values: the two digits
// after the kept ones round up from 49.
double RoundDecimals(double x, int n)
{
    // Halves go up towards positive infinity here: 2.5 gives 3 and -2.5 gives -2. The branch for
    // decimals works on the absolute value instead, so there both signs round alike.
    if (n <= 0) return std::floor(x + 0.5);
    double s = 1.0;
    for (int i = 0; i < n; ++i) s *= 10.0;
    const double ax = std::fabs(x);
    const double a = std::trunc(ax);
    const double f = ax - a;
    // Example with x = 1.2345 and n = 3: kept is 234 and next is 50, or 49 if the binary value
    // falls just short, and either way the result is 1.235. With 1.2344 next stays below 49 and
    // the result is 1.234.
    double kept = std::trunc(s * f);
    const double next = std::trunc(s * f * 100.0) - kept * 100.0;
    if (next >= 49.0) kept += 1.0;
    // A carry out of the decimals needs no special case: 1.9996 with n = 3 makes kept 1000, and 1
    // + 1000 / 1000 is 2.
    const double m = a + kept / s;
    return x < 0 ? -m : m;
}

// The text ends in a space, which callers get as part of the value. A negative count of decimals
// is taken as 0.
CString FormatDecimals(double x, int n)
{
    CString text;
    text.Format("%.*f ", n < 0 ? 0 : n, x);
    return text;
}

}  // namespace

ElemDeltaHistory* GetElemDeltaHistory() { return g_deltaHistory; }
// Takes no ownership, so the handler must outlive its use here. CUndo's constructor registers a
// static one, which is how its records find a handler when UndoStep and RedoStep reach them.
void SetElemDeltaHistory(ElemDeltaHistory* history) { g_deltaHistory = history; }
ElemColorNames* GetOpenPaletteWindow() { return g_openPalette; }
void SetOpenPaletteWindow(ElemColorNames* palette) { g_openPalette = palette; }

namespace {
// Null until a maker is registered, so users of the getter must allow for that.
ElemGroupMaker g_groupMaker = nullptr;
}
ElemGroupMaker GetElemGroupMaker() { return g_groupMaker; }
void SetElemGroupMaker(ElemGroupMaker maker) { g_groupMaker = maker; }

// ---------------------------------------------------------------------------
// Construction

SElem::SElem()
{
    // Has to come first: InitAttributes sets the first class index to -1, and this constructor
    // then changes it to 0. The constructor with bounds leaves it at -1.
    InitAttributes();
    m_bounds = CRect(0, 0, 0, 0);
    m_classIndices[0] = 0;
    m_formatLevel = 105;
    m_printable = 1;
    m_document = nullptr;
    m_pathMark = 1;
}

SElem::SElem(int left, int bottom, int right, int top)
{
    InitAttributes();
    // The corners may come in any order, since SetBounds normalises them.
    SetBounds(ElemRect(left, bottom, right, top));
    m_formatLevel = 105;
    m_printable = 1;
    m_document = nullptr;
    m_reservedFlag = 1;
    m_pathMark = 1;
    m_savedDcState = 0;
    m_classPoints[0] = CPoint(0, 0);
    m_classPoints[1] = CPoint(0, 0);
}

SElem::~SElem()
{
    // The element owns its history entries. They are elements too, so each of them runs this
    // destructor and reports to the end hook as well.
    DeleteAll(m_undoList);
    DeleteAll(m_redoList);
    // Clones still held for an envelope edit belong to the element too.
    SElem::ClearDistortionLists(1);
    // Runs last, when the derived parts are gone and the owned lists are empty, so the hook should
    // treat the pointer as an identity and not expect derived behaviour from it.
    if (const ElemEndHook hook = g_elemEndHook.load(std::memory_order_acquire))
        hook(this);
}

void SetElemEndHook(ElemEndHook hook)
{
    // The release store pairs with the acquire load in the destructor, so a thread that sees the
    // hook also sees whatever was set up before it was installed.
    g_elemEndHook.store(hook, std::memory_order_release);
}

void SElem::InitAttributes()
{
    // The pen values are copied from the current panel settings, so a later change of the panel
    // does not alter elements that already exist.
    m_lineCap = PenPanelCap;
    m_lineJoin = PenPanelJoin;
    m_miterLimit = PenPanelMiterLimit;
    m_penRescale = PenRescaleSetting;
    m_closed = 1;
    m_version = 2;
    m_selected = 0;
    m_classIndices[0] = -1;
    m_classIndices[1] = -1;
    m_erased = 0;
    m_stepNumber = 0;
    m_locked = 0;
    m_editing = 0;
    m_clipRegion = nullptr;
    m_pathOperation = 0;
    m_reservedFlag = 1;
    m_savedDcState = 0;
    m_classPoints[0] = CPoint(0, 0);
    m_classPoints[1] = CPoint(0, 0);
    m_classWord = 0;
    m_secondRect = CRect(0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Hit tests and containment

BOOL SElem::HitTest(ElemView* view, int x, int y, int)
{
    // Locked elements cannot be hit, and without a view there is no conversion to device
    // coordinates.
    if (m_locked || !view) return 0;
    CRect r = view->DocToDevRect(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
    // Must precede the inflation: the conversion may swap top and bottom, and a reversed rectangle
    // would shrink and contain no point. With device sides 100 and 200 the hit range becomes 90 to
    // 209, as PtInRect leaves out the right and bottom edges.
    r.NormalizeRect();
    r.InflateRect(10, 10);
    return r.PtInRect(CPoint(x, y)) ? 1 : 0;
}

// Same test as HitTest but without the 10 pixel margin, so the point must lie within the bounds
// themselves.
BOOL SElem::ContainsPoint(ElemView* view, int x, int y)
{
    if (m_locked || !view) return 0;
    CRect r = view->DocToDevRect(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
    r.NormalizeRect();
    return r.PtInRect(CPoint(x, y)) ? 1 : 0;
}

BOOL SElem::IsInsideRect(ElemView* view, CRect rect)
{
    if (m_locked || !view) return 0;
    const CPoint a = view->DocToDev(ElemLeft(m_bounds), ElemBottom(m_bounds));
    const CPoint b = view->DocToDev(ElemRight(m_bounds), ElemTop(m_bounds));
    rect.NormalizeRect();
    // Two opposite corners are enough for upright rectangles. An element corner exactly on the
    // right or bottom edge of rect counts as outside.
    return (rect.PtInRect(a) && rect.PtInRect(b)) ? 1 : 0;
}

BOOL SElem::HitNodeOrSegment(ElemView* view, CDC*, int x, int y) { return HitTest(view, x, y, 0); }

// ---------------------------------------------------------------------------
// Selection

BOOL SElem::IsSelected() { return m_selected; }
// Selecting a locked element clears its flag instead of setting it.
void SElem::Select(BOOL select) { m_selected = m_locked ? 0 : select; }

BOOL SElem::SelectIfInside(ElemView* view, CRect rect)
{
    // Replaces the earlier state, so an element outside the rectangle loses its selection.
    m_selected = IsInsideRect(view, rect);
    return m_selected;
}

BOOL SElem::SelectIfHit(ElemView* view, int x, int y, int a)
{
    m_selected = 0;
    if (HitTest(view, x, y, a)) m_selected = 1;
    return m_selected;
}

void SElem::Deselect() { m_selected = 0; }
BOOL SElem::IsSelectedIn(ElemView*) { return m_selected; }
SElem* SElem::GetIfSelected() { return m_selected ? this : nullptr; }

// ---------------------------------------------------------------------------
// Bounds

CRect* SElem::GetTotalBounds(CRect* out, int, BOOL withPen) { return GetBounds(out, withPen); }

CRect* SElem::GetBounds(CRect* out, BOOL)
{
    // Normalises the member itself, not just the copy, so even this query can change the element.
    m_bounds.NormalizeRect();
    *out = m_bounds;
    return out;
}

void SElem::ClearBounds() { m_bounds = CRect(0, 0, 0, 0); }

void SElem::SetBounds(CRect rect)
{
    // The top slot holds the element's bottom and the bottom slot its top. Normalising keeps the
    // lower value in the top slot, which ElemBottom and ElemTop depend on.
    rect.NormalizeRect();
    m_bounds = rect;
}

void SElem::SetExtent(int left, int bottom, int right, int top)
{
    SetBounds(ElemRect(left, bottom, right, top));
}

void SElem::Scale(int x0, int y0, double f, BOOL)
{
    // Each side keeps its distance from the fixed point times f: with x0 = 100 and f = 0.5, a left
    // side at 200 goes to 150. The subtraction is done in double so that distant sides cannot
    // overflow an int, and the cast drops the fraction. A negative f swaps the sides, which
    // SetBounds puts back in order.
    const int l = static_cast<int>(x0 + f * (ElemLeft(m_bounds) - static_cast<double>(x0)));
    const int b = static_cast<int>(y0 + f * (ElemBottom(m_bounds) - static_cast<double>(y0)));
    const int r = static_cast<int>(x0 + f * (ElemRight(m_bounds) - static_cast<double>(x0)));
    const int t = static_cast<int>(y0 + f * (ElemTop(m_bounds) - static_cast<double>(y0)));
    SetBounds(ElemRect(l, b, r, t));
}

void SElem::SetScaledBounds(int left, int bottom, int right, int top, double, double, BOOL)
{
    SetBounds(ElemRect(left, bottom, right, top));
    // Both sides must be short for the element to count as erased: 4 by 4 units is, 4 by 5 is not,
    // so thin lines survive scaling.
    if (m_bounds.Width() < 5 && m_bounds.Height() < 5) m_erased = 1;
}

void SElem::Move(int fromX, int fromY, int toX, int toY)
{
    // Only the difference of the two points matters, so they need not lie on the element. CUndo
    // relies on this to reverse a move by exchanging them.
    m_bounds.OffsetRect(toX - fromX, toY - fromY);
}

CPoint SElem::GetStartPoint()
{
    CRect r;
    GetBounds(&r, 0);
    return CPoint(ElemRight(r), ElemTop(r));
}

void SElem::AlignCenterX(int x)
{
    // The centre is cut to a whole unit: bounds from 0 to 5 have centre 2, so aligning to 10 puts
    // them at 8 to 13.
    const int cx = (ElemLeft(m_bounds) + ElemRight(m_bounds)) / 2;
    const int cy = (ElemBottom(m_bounds) + ElemTop(m_bounds)) / 2;
    // Giving the same cy for both points leaves the vertical position alone.
    Move(cx, cy, x, cy);
}

void SElem::AlignCenterY(int y)
{
    const int cx = (ElemLeft(m_bounds) + ElemRight(m_bounds)) / 2;
    const int cy = (ElemBottom(m_bounds) + ElemTop(m_bounds)) / 2;
    Move(cx, cy, cx, y);
}

// This and the other edge alignments move from the present edge to the wanted one and repeat the
// other coordinate, so the size and the other direction stay as they are.
void SElem::AlignLeft(int x) { Move(ElemLeft(m_bounds), ElemTop(m_bounds), x, ElemTop(m_bounds)); }
void SElem::AlignRight(int x) { Move(ElemRight(m_bounds), ElemTop(m_bounds), x, ElemTop(m_bounds)); }
void SElem::AlignBottom(int y)
{
    Move(ElemRight(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds), y);
}
void SElem::AlignTop(int y) { Move(ElemRight(m_bounds), ElemTop(m_bounds), ElemRight(m_bounds), y); }

void SElem::InvalidateInView(ElemView* view)
{
    if (!view) return;
    CRect b;
    // Asks for the bounds with the pen, so that types whose pen widens them get the whole drawn
    // area repainted. The base ignores the flag.
    GetBounds(&b, 1);
    CRect r = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
    r.NormalizeRect();
    r.InflateRect(10, 10);
    view->InvalidateArea(&r, 1);
}

// ---------------------------------------------------------------------------
// Pen attributes

void SElem::SetMiterLimit(float limit) { m_miterLimit = limit; }

float SElem::GetMiterLimit()
{
    // The setter accepts anything; the correction happens on reading and is written back to the
    // member. Serialize stores the member directly, without passing through here.
    if (m_miterLimit < 0.0f) m_miterLimit = 1.0f;
    return m_miterLimit;
}

void SElem::SetLineCap(int cap) { m_lineCap = cap; }

int SElem::GetLineCap()
{
    // Values other than these three fall back to 0, and the member is corrected along with the
    // answer. GetLineJoin works the same way with its own set.
    if (m_lineCap != 0 && m_lineCap != 256 && m_lineCap != 512) m_lineCap = 0;
    return m_lineCap;
}

void SElem::SetLineJoin(int join) { m_lineJoin = join; }

int SElem::GetLineJoin()
{
    if (m_lineJoin != 0 && m_lineJoin != 4096 && m_lineJoin != 8192) m_lineJoin = 0;
    return m_lineJoin;
}

// The schema belongs to the runtime class, so the change affects all elements of that class and
// not just this one.
void SElem::SetRuntimeSchema(UINT schema) { GetRuntimeClass()->SetRuntimeSchema(schema); }

void SElem::SetEngraveDepth(SEngraveDepth depth)
{
    m_engraveDepth = depth.depth;
    m_engravePasses = depth.passes;
}

SEngraveDepth SElem::GetEngraveDepth() { return SEngraveDepth{0.0, 1}; }

void SElem::SetPenRescale(BOOL rescale) { m_penRescale = rescale; }
BOOL SElem::GetPenRescale() { return m_penRescale; }

int SElem::GetAttributes(SElemAttributes* a)
{
    // Goes through the getters, so a type that overrides them reports its own values, while a bare
    // element reports the fixed defaults found further down.
    a->penColor = GetPenColor();
    a->penStyle = GetPenStyle();
    a->brushStyle = GetBrushStyle();
    a->penWidth = GetPenWidth();
    a->brushColor = GetBrushColor();
    a->brushHatch = GetBrushHatch();
    return 1;
}

// ---------------------------------------------------------------------------
// Information lines

void SElem::Describe(ElemView* view, std::vector<CString>* lines)
{
    // Lines are appended to what the caller already has in the list; nothing is cleared.
    lines->push_back(ElemString(2395));
    lines->push_back(ElemString(m_printable ? 2396 : 2397));
    lines->push_back(CString(" --Bound-- "));
    const struct {
        UINT id;
        int value;
    } sides[] = {{2398, ElemLeft(m_bounds)},
                 {2399, ElemTop(m_bounds)},
                 {2400, ElemRight(m_bounds)},
                 {2401, ElemBottom(m_bounds)}};
    for (const auto& s : sides) {
        CString line = ElemString(s.id);
        line += " ";
        line += FormatDisplayLength(view, s.value);
        lines->push_back(line);
    }
}

CString FormatDisplayLength(ElemView* view, double docLength)
{
    double v = view ? view->ToDisplayUnit(docLength) : docLength;
    // Rounding before formatting makes the 49 rule of RoundDecimals decide the last digit; printf
    // alone could show 1.2345 as 1.234. Without a view the length stays in document units.
    v = RoundDecimals(v, DisplayDecimals);
    return FormatDecimals(v, DisplayDecimals);
}

// ---------------------------------------------------------------------------
// Distortion lists

void SElem::BeginDistortion(int, int, int) {}
void SElem::RestoreDistortionSource(int) {}
void SElem::ApplyDistortion(ElemDistortionGrid*, int) {}

void SElem::ClearDistortionLists(BOOL alsoResults)
{
    for (SElem* e : m_distortionSources) {
        // Called on the element first so that its type can release what it holds, before the
        // delete.
        e->ClearDistortionLists(alsoResults);
        delete e;
    }
    m_distortionSources.clear();
    DeleteAll(m_distortionWork);
    // With alsoResults 0 the results stay in the list and remain owned by the element until a
    // later call or the destructor.
    if (alsoResults) DeleteAll(m_distortionResults);
}

void SElem::CancelDistortion(ElemView*, int) {}
void SElem::ResetDistortion() {}

// ---------------------------------------------------------------------------
// History

void SElem::UndoStep(int pushRedo)
{
    if (m_undoList.empty()) return;
    // The entry stays in the list while it is applied and is unlinked and deleted afterwards, so a
    // missing handler can leave the history untouched.
    SElem* entry = m_undoList.back();
    if (entry->IsUndo()) {
        ElemDeltaHistory* history = GetElemDeltaHistory();
        if (!history) return;  // nobody can apply it: keep the entry
        // CUndo's handler puts the inverse on the redo list itself, with the record's step number
        // and label.
        history->UndoInto(entry, this, pushRedo);
    } else {
        if (pushRedo) {
            SElem* current = Clone();
            // A type whose Clone gives null is still undone, but then has no redo entry for the
            // step.
            if (current) {
                current->m_labelId = m_labelId;
                // The copy carries the number of the step being undone, and RedoStep passes it
                // back. With undo entries 3 and 5 and the element at 5, undo leaves 3 on the list,
                // 5 on the redo list and the element at 3; redo restores 3 and 5 and the element
                // at 5.
                current->m_stepNumber = m_stepNumber;
                // Some copies start as new elements; the history keeps
                // whether this one was in the drawing.
                current->m_erased = m_erased;
                m_redoList.push_back(current);
            }
        }
        CopyFrom(entry);
    }
    // The entry is still the tail unless the delta pushed something in front.
    for (auto it = m_undoList.end(); it != m_undoList.begin();) {
        // Searches from the tail by pointer, because applying the entry may have added to the list
        // and the last item need not be this one.
        --it;
        if (*it == entry) {
            m_undoList.erase(it);
            break;
        }
    }
    delete entry;
    // The element takes the label and number of its newest remaining entry. With an empty list it
    // keeps the ones it had.
    if (!m_undoList.empty()) {
        m_labelId = m_undoList.back()->m_labelId;
        m_stepNumber = m_undoList.back()->m_stepNumber;
    }
}

void SElem::RedoStep()
{
    if (m_redoList.empty()) return;
    SElem* entry = m_redoList.back();
    if (entry->IsUndo()) {
        ElemDeltaHistory* history = GetElemDeltaHistory();
        if (!history) return;
        // The 1 does more than keep an undo entry: CUndo::ApplyRedo moves the element back only
        // when it is set.
        history->RedoInto(entry, this, 1);
    } else {
        SElem* current = Clone();
        if (current) {
            // Takes the numbers from the redo entry, not from the element, which after an undo
            // holds those of an older step.
            current->m_labelId = entry->m_labelId;
            current->m_stepNumber = entry->m_stepNumber;
            current->m_erased = m_erased;
            m_undoList.push_back(current);
        }
        CopyFrom(entry);
    }
    for (auto it = m_redoList.end(); it != m_redoList.begin();) {
        --it;
        if (*it == entry) {
            m_redoList.erase(it);
            break;
        }
    }
    delete entry;
    if (!m_undoList.empty()) {
        m_labelId = m_undoList.back()->m_labelId;
        m_stepNumber = m_undoList.back()->m_stepNumber;
    }
}

// ---------------------------------------------------------------------------
// Archive record

void SElem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int level = g_formatLevel;
        // An unknown level writes nothing at all, not even the bounds.
        if (!IsKnownFormatLevel(level)) return;
        const double l = ElemLeft(m_bounds) / kDocUnitsPerInch;
        const double b = ElemBottom(m_bounds) / kDocUnitsPerInch;
        const double r = ElemRight(m_bounds) / kDocUnitsPerInch;
        const double t = ElemTop(m_bounds) / kDocUnitsPerInch;
        if (level >= 100) {
            if (level >= 103) ar << static_cast<int>(m_locked);
            // The closing 0 is a filler that the loading branch reads and drops; leaving it out
            // would shift every field after it.
            ar << static_cast<int>(m_penRescale) << static_cast<int>(m_lineCap)
               << static_cast<int>(m_lineJoin) << m_miterLimit << static_cast<int>(0);
        } else if (level == 90) {
            ar << static_cast<int>(0);
        }
        ar << static_cast<BYTE>(m_printable) << l << b << r << t << static_cast<BYTE>(m_closed);
        return;
    }

    m_document = ar.m_pDocument;

    // Choose the level of the stored record.
    const UINT schema = ar.GetObjectSchema();
    // MFC gives an object's schema once and then answers -1, for example when a derived Serialize
    // has already asked. In that case the level already in m_formatLevel is used.
    if (schema != static_cast<UINT>(-1)) {
        if (g_oldFileFlag) {
            m_formatLevel = 0;
        } else if (schema == 0) {
            // The flag outlives this object: while it is set, each following element is read at
            // level 0 whatever its own schema says.
            g_oldFileFlag = true;
            m_formatLevel = 0;
        } else if (schema == 103 && m_formatLevel == 104) {
            // Levels 103 and 104 have the same layout in this function, so the choice matters only
            // to other code that reads m_formatLevel.
            m_formatLevel = (g_keep103Flag || g_formatLevel == 103) ? 103 : 104;
        } else {
            m_formatLevel = static_cast<int>(schema);
        }
    }

    const int level = m_formatLevel;
    bool known = true;
    bool readBounds = false;
    bool readClosed = false;
    if (level == 0 || level == 1) {
        int version = 0;
        ar >> version;
        m_version = version;
        // At these levels a version number inside the record tells what follows: 0 nothing, 1 the
        // bounds, 2 or more the bounds and the closed flag.
        readBounds = version > 0;
        readClosed = version > 1;
    } else if (level == 2) {
        readBounds = readClosed = true;
    } else if ((level >= 3 && level <= 7) || level == 71 || level == 72 || level == 80 || level == 90) {
        if (level == 90) {
            int ignored = 0;
            ar >> ignored;
        }
        BYTE printable = 0;
        ar >> printable;
        m_printable = printable;
        readBounds = readClosed = true;
    } else if (level >= 100 && level <= 107) {
        int v = 0;
        // From here the order must match the storing branch field by field, with the lock flag
        // present from 103 on.
        if (level >= 103) {
            ar >> v;
            m_locked = v;
        }
        ar >> v;
        m_penRescale = 1;  // the stored value is not kept
        ar >> v;
        m_lineCap = v;
        ar >> v;
        m_lineJoin = v;
        float limit = 0.0f;
        ar >> limit;
        m_miterLimit = limit;
        ar >> v;
        BYTE printable = 0;
        ar >> printable;
        m_printable = printable;
        readBounds = readClosed = true;
    } else {
        // Nothing is read at an unknown level, and the state flags below keep their values.
        known = false;
    }
    if (readBounds) {
        double l = 0, b = 0, r = 0, t = 0;
        ar >> l >> b >> r >> t;
        // All four conversions finish before SetBounds runs, so a value that throws leaves the old
        // bounds in place.
        SetBounds(ElemRect(StoredInchesToUnits(l), StoredInchesToUnits(b), StoredInchesToUnits(r),
                           StoredInchesToUnits(t)));
    }
    if (readClosed) {
        BYTE closed = 0;
        ar >> closed;
        m_closed = closed;
    }
    if (known) {
        // Selection, erasure, editing and step number belong to a session and are not stored, so a
        // loaded element starts without them.
        m_selected = 0;
        m_erased = 0;
        m_editing = 0;
        m_stepNumber = 0;
    }

    // A degenerate rectangle becomes at least 2 units wide and high.
    if (m_bounds.Width() <= 0 || m_bounds.Height() <= 0) {
        int l = ElemLeft(m_bounds);
        int b = ElemBottom(m_bounds);
        // Only a side equal to its opposite moves: 100 to 100 becomes 98 to 100, while a direction
        // that has an extent stays. The INT_MIN test keeps the subtraction from overflowing.
        if (ElemRight(m_bounds) == l && l > INT_MIN + 1) l -= 2;
        if (ElemTop(m_bounds) == b && b > INT_MIN + 1) b -= 2;
        m_bounds.left = l;
        m_bounds.top = b;
        m_bounds.NormalizeRect();
    }
}

// ---------------------------------------------------------------------------
// Attribute blocks

void SElem::WriteAttributeBlock(CFile* file, int)
{
    BlockWriter w(file);
    w.BeginBlock(g_formatLevel);
    const int level = g_formatLevel;
    // At other levels the block is written with an empty body. Bounds go out as whole document
    // units here, not as inches as in Serialize.
    if (level == 90 || (level >= 100 && level <= 107)) {
        if (level != 90) {
            w.Int(m_lineCap);
            w.Int(m_lineJoin);
            w.Float(m_miterLimit);
        }
        w.Int(m_penRescale);
        w.Int(m_printable);
        w.Int(m_bounds.left);
        w.Int(m_bounds.top);
        w.Int(m_bounds.right);
        w.Int(m_bounds.bottom);
        w.Int(m_closed);
    }
    w.EndBlock();
}

void SElem::ReadAttributeBlock(CFile* file, int* count)
{
    BlockReader r(file);
    // Goes through all blocks, so if several have a known level, the last one wins.
    while (r.NextBlock()) {
        const int level = r.Level();
        const UINT ulevel = static_cast<UINT>(level);
        // One unsigned comparison covers 100 to 107: 107 gives 7, while 99 wraps round to a huge
        // value and fails.
        if (level == 90 || (ulevel - 100u) <= 7u) {
            // Read the whole payload before changing anything.
            int cap = m_lineCap, join = m_lineJoin;
            float limit = m_miterLimit;
            if (level != 90) {
                cap = r.Int();
                join = r.Int();
                limit = r.Float();
            }
            const int rescale = r.Int();
            const int printable = r.Int();
            CRect b;
            b.left = r.Int();
            b.top = r.Int();
            b.right = r.Int();
            b.bottom = r.Int();
            const int closed = r.Int();
            m_lineCap = cap;
            m_lineJoin = join;
            m_miterLimit = limit;
            m_penRescale = rescale;
            m_printable = printable;
            m_bounds = b;
            m_closed = closed;
        } else {
            // Steps over the body of an unknown level so that the next block is still found.
            r.SkipBlockBody();
        }
    }
    if (count) *count = r.LastCount();
}

// ---------------------------------------------------------------------------
// Base behaviour of the remaining operations: nothing applies to a bare element.

BOOL SElem::IsSameClassAs(SElem*) { return 0; }
void SElem::WriteAI(ElemTextOutput*, void*) {}
void SElem::WriteEPS(ElemTextOutput*, int) {}
void SElem::CountSegments(int*, int*, int*, int*, int*, int*, int*) {}
BOOL SElem::DrawInBitmapDC(SRenderRecord) { return 0; }
ETextLine* SElem::GetTextLine() { return nullptr; }
int SElem::SplitAlongSegment(int, int, int, int, std::vector<EPath*>*, std::vector<CPoint>*) { return 0; }
void SElem::DrawMiterOutline(CDC*, int, int, int, int, int, int, int) {}
BOOL SElem::ConnectsTo(SElem*) { return 0; }
BOOL SElem::IsNearPoint(int, int) { return 0; }
void SElem::SetPrintable(BOOL printable) { m_printable = printable; }
BOOL SElem::IsPrintable() { return m_printable; }
BOOL SElem::IsFilled() { return 1; }
void SElem::DrawForExport(ElemView*, CDC*, int, int, int, int, int) {}
void SElem::DrawPrintable(CDC*, double, CRect) {}
void SElem::SendToCutter(CCutInfo*, int, int, NDecoupe*) {}
BOOL SElem::IsRegistre() { return 0; }
BOOL SElem::IsBitmap() { return 0; }
BOOL SElem::IsCircle() { return 0; }
BOOL SElem::IsEllipse() { return 0; }
BOOL SElem::IsPath() { return 0; }
BOOL SElem::IsSuperPath() { return 0; }
BOOL SElem::IsShadow() { return 0; }
BOOL SElem::IsTemplate() { return 0; }
BOOL SElem::IsPicture() { return 0; }
BOOL SElem::IsTextLine() { return 0; }
BOOL SElem::IsPointDrille() { return 0; }
BOOL SElem::IsDimensionLines() { return 0; }
// CUndo answers 1 here, and that answer decides whether UndoStep and RedoStep use the handler or
// CopyFrom.
BOOL SElem::IsUndo() { return 0; }
void SElem::DrawDirectionMarks(ElemView*, CDC*) {}
// The closed flag counts only for paths; other types are not open whatever it holds.
BOOL SElem::IsOpenPath() { return (IsPath() && !m_closed) ? 1 : 0; }
void SElem::RecalcBounds(int) {}
// A type that keeps full copies in its history must override this together with Clone. Otherwise
// undo would use up the entry without changing the element.
void SElem::CopyFrom(SElem*) {}
// Callers must allow for null and own the copy they get; the history steps put it in a list that
// deletes it.
SElem* SElem::Clone() { return nullptr; }
void SElem::SetGeometry(const std::vector<int>&, const std::vector<CPoint>&) {}
void SElem::DrawXor(ElemView*, CDC*, int) {}
BOOL SElem::IsNearStartPoint(ElemView*, int, int) { return 0; }
BOOL SElem::StartPointInRect(ElemView*, CRect) { return 0; }
BOOL SElem::IsNearEndPoint(ElemView*, int, int) { return 0; }
BOOL SElem::EndPointInRect(ElemView*, CRect) { return 0; }
void SElem::MoveLastPoint(int, int, BOOL) {}
void SElem::ContinueArc(int, int, int, int) {}
void SElem::AppendLinePoint(int, int) {}
void SElem::AppendArc(int, int, int, int) {}
void SElem::DrawLastSegment(ElemView*, CDC*, int) {}
EPath* SElem::GetSelectedPath() { return nullptr; }
void SElem::AppendPoints(int, const std::vector<CPoint>&) {}
BOOL SElem::FindNodeInRect(ElemView*, CRect) { return 0; }
BOOL SElem::HitNode(ElemView*, int, int, BYTE) { return 0; }
BOOL SElem::NodeOperation(ElemView*, int, int, CRect) { return 0; }
void SElem::DragNodePreview(ElemView*, CDC*, int, int) {}
void SElem::DragNode(ElemView*, int, int) {}
void SElem::CloseNodes() {}
void SElem::DrawNodeDrag(ElemView*, CDC*, int, int, int, int) {}
void SElem::DropNode(ElemView*, int, int, int, int) {}
BOOL SElem::HasNoPen() { return 0; }
BOOL SElem::HasNoFill() { return 0; }
void SElem::SetBrushColor(COLORREF, int) {}
void SElem::SetPenColor(COLORREF, int) {}
void SElem::SetBrushStyle(int, int) {}
void SElem::SetPenStyle(int, int) {}
void SElem::SetBrushHatch(int, int) {}
void SElem::SetPenWidth(int, int) {}
// A bare element reports a black pen and, below, a white brush, which is what GetAttributes passes
// on for it.
COLORREF SElem::GetPenColor() { return 0; }
COLORREF SElem::GetBrushColor() { return RGB(255, 255, 255); }
int SElem::GetBrushHatch() { return 3; }
int SElem::GetBrushStyle() { return 0; }
int SElem::GetPenStyle() { return 0; }
int SElem::GetPenWidth() { return 0; }
void SElem::ScaleNodes(int, int, double) {}
void SElem::Transform(int, int, double, int, int) {}
EPath* SElem::CloneTransformed(int, int) { return nullptr; }
EPath* SElem::CloneOutline(int) { return nullptr; }
// Unlike Move and Scale, mirroring and rotating leave even the bounds of a bare element unchanged,
// so types with geometry have to supply them.
void SElem::Mirror(int, int, int, int, int, int) {}
void SElem::Rotate(int, int, double) {}
void SElem::ConvertArcsToBeziers() {}
void SElem::SelectNodesInRect(ElemView*, CRect, BOOL) {}
void SElem::DrawSelectedNodes(ElemView*, CDC*) {}
BOOL SElem::HitNodeHandle(ElemView*, int, int, int) { return 0; }
void SElem::ClearNodeSelection() {}
void SElem::DrawNodeEdit(ElemView*, int, int, CDC*, BOOL) {}
void SElem::NodeEditCommand(ElemView*) {}
void SElem::TrimSelectedEnds(ElemView*, double) {}
BOOL SElem::HasSelectedNodes() { return 0; }
void SElem::PrepareTransformPreview(ElemView*, BOOL*, CDC*) {}
void SElem::SetParameters(SElemParameters) {}
// FALSE goes with an untouched list: a bare element has no parts to add.
BOOL SElem::CollectWeldParts(SElemList&) { return FALSE; }
void SElem::AppendWeldOutlines(CDC*, std::vector<EPath*>&) {}
void SElem::WeldOutlineGroups(ElemView*, CDC*) {}
