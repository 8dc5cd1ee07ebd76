#pragma once
// Test doubles of the shape tests: a text element under the class name the
// shapes create texts by, the text service over it, a document, a cut job
// that records its calls and scopes that install and remove them.

#include <cstring>
#include <string>
#include <vector>

#include "color/format_level.h"
#include "elements/display_settings.h"
#include "elements/format_level.h"
#include "elements/services.h"
#include "elements/shape.h"
#include "elements/tests/test_support.h"
#include "path/path.h"
#include "platform/archive.h"

// A text element: one line of characters 1000 units wide and 1500 high from
// its origin (the lower-left corner of its bounds).
class ETextLine : public EShape {
    DECLARE_SERIAL(ETextLine)

public:
    ETextLine() = default;
    explicit ETextLine(const char* text) : m_text(text) { RecalcBounds(1); }

    void Serialize(CArchive& ar) override;
    BOOL IsTextLine() override { return 1; }
    SElem* Clone() override;
    void CopyFrom(SElem* other) override;
    void RecalcBounds(int) override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void Scale(int x0, int y0, double f, BOOL) override;
    void Mirror(int, int, int, int, int dx, int dy) override { Move(0, 0, dx, dy); }
    void Rotate(int, int, double angle) override { m_rotation += angle; }
    void SendToCutter(CCutInfo*, int, int, NDecoupe*) override { ++m_cuts; }
    void Draw(ElemView*, CDC*, int, int, int, int, int) override { ++m_draws; }

    CString m_text;
    CPoint m_origin{0, 0};
    CString m_font = "Arial";
    BOOL m_trueType = 1;
    LOGFONTA m_logFont{};
    double m_height = 0.17;
    double m_rotation = 0.0;
    std::vector<CPoint> m_placed;  // characters laid along a path
    int m_cuts = 0;
    int m_draws = 0;
};

// The text service over the fake text element.
class FakeTextService : public ElemTextService {
public:
    SElem* CreateTextLine() override { return new ETextLine; }
    void InitText(SElem* text, const ElemTextInit& init) override;
    void SetString(SElem* text, const CString& s, CDC*, ElemView*) override;
    void SetFont(SElem* text, ElemView*, CDC*, BOOL trueType, const CString& name) override;
    CString GetText(SElem* text) override { return T(text)->m_text; }
    CString GetString(SElem* text) override { return T(text)->m_text; }
    BOOL HitTestChars(SElem* text, ElemView* view, int x, int y) override;
    void ResetCharPositions(SElem*) override {}
    void Align(SElem*, int, int) override {}
    int CharCount(SElem* text) override { return T(text)->m_text.GetLength(); }
    COLORREF GetCharPenColor(SElem* text, int) override { return T(text)->GetPenColor(); }
    COLORREF GetCharFillColor(SElem* text, int) override { return T(text)->GetBrushColor(); }
    bool GetCharFont(SElem* text, int index, LOGFONTA* lf, CString* name, BOOL* tt) override;
    void GetCurrentFont(SElem* text, LOGFONTA* lf, CString* name, BOOL* own) override;
    double GetCharScale(SElem* text, int) override { return T(text)->m_height; }
    double HeightToFontSize(SElem*, ElemView*, CDC*, int, double value) override { return value * 72; }
    double GetRotation(SElem* text) override { return T(text)->m_rotation; }
    ElemTextPathSettings GetPathSettings(SElem*) override { return settings; }
    double GetAdvanceUpTo(SElem*, int index, CDC*, ElemView*) override { return index * 1000.0; }
    double GetRangeWidth(SElem*, int first, int last, CDC*, ElemView*) override
    {
        return (last - first + 1) * 1000.0;
    }
    void ClearChars(SElem* text) override { T(text)->m_placed.clear(); }
    void AppendPlacedChar(SElem* target, SElem*, int, int x, int y, double, int, int) override
    {
        T(target)->m_placed.emplace_back(x, y);
    }
    void UpdateCaret(SElem*, ElemView*, CDC*, int) override {}
    void MoveCaretTo(SElem*, ElemView*, int) override {}
    void SetLayoutValid(SElem*) override {}

    ElemTextPathSettings settings;

private:
    static ETextLine* T(SElem* e) { return static_cast<ETextLine*>(e); }
};

// A document of an element list that owns its elements.
class FakeDocument : public ElemDocument {
public:
    ~FakeDocument() override;
    SElemList& ElementList() override { return elements; }
    void AddElementToDocument(SElem* e, bool newStep) override;
    void InsertElementAfterElement(SElem* after, SElem* e, bool newStep) override;
    void SaveElementForUndoEntry(SElem* e, bool erase, UINT, bool newStep) override;
    void MarkModified() override { ++modified; }
    void InvalidateDocumentRect(ElemView*, const CRect& r) override { repainted.push_back(r); }

    SElemList elements;
    std::vector<bool> newSteps;
    int modified = 0;
    std::vector<CRect> repainted;
};

// Records the cut job's calls as text lines.
class RecordingCut : public ElemCutService {
public:
    ElemCutLayer Layer(CCutInfo*) const override { return layer; }
    void CutEllipse(NDecoupe*, SElem* e, int x1, int y1, int x2, int y2) override;
    void CutCircle(NDecoupe*, SElem* e, int x1, int y1, int x2, int y2) override;
    void CutPath(NDecoupe*, EPath* path) override;
    void DrillPoint(NDecoupe*, int x, int y, SEngraveDepth depth) override;

    ElemCutLayer layer;
    std::vector<std::string> calls;
};

// Installs the doubles for one test and puts the program-wide state back.
class ShapeServicesScope {
public:
    ShapeServicesScope();
    ~ShapeServicesScope();

    FakeTextService text;
    FakeDocument document;
    RecordingCut cut;
};

// Stores a record at a level and loads it back with that level's schema.
template <class T>
std::vector<BYTE> StoreRecord(T& e, int level)
{
    g_formatLevel = level;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        e.Serialize(ar);
        ar.Close();
    }
    g_formatLevel = 107;
    return f.Data();
}

template <class T>
size_t LoadRecord(T& e, const std::vector<BYTE>& bytes, int level)
{
    CArchive ar(bytes.data(), bytes.size());
    ar.SetObjectSchema(static_cast<UINT>(level));
    e.Serialize(ar);
    return static_cast<size_t>(ar.BytesRemaining());
}

// The attribute blocks of an element written at a level.
std::vector<BYTE> WriteBlocks(SElem& e, int level);
void ReadBlocks(SElem& e, const std::vector<BYTE>& bytes);

// Bytes built field by field.
struct Bytes {
    std::vector<BYTE> b;
    template <class T>
    Bytes& Put(T v)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(&v);
        b.insert(b.end(), p, p + sizeof(T));
        return *this;
    }
    Bytes& Text(const char* s)
    {
        b.insert(b.end(), s, s + std::strlen(s));
        return *this;
    }
    Bytes& Raw(const void* p, size_t n)
    {
        const BYTE* q = static_cast<const BYTE*>(p);
        b.insert(b.end(), q, q + n);
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& Inch(CPoint p) { return Put(p.x / 10000.0).Put(p.y / 10000.0); }
    Bytes& Append(const std::vector<BYTE>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // An archive string of fewer than 255 characters.
    Bytes& Str(const char* s)
    {
        Put(static_cast<BYTE>(std::strlen(s)));
        return Text(s);
    }
};

// The bytes of the element base and shape style parts as the archive holds
// them at a level (written by those parts themselves, which have their own
// tests).
std::vector<BYTE> BaseBytes(SElem& e, int level);
std::vector<BYTE> ShapeBytes(EShape& e, int level);
