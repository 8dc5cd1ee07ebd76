#pragma once
// CTemplate: a frame on the page that a user fills in later: an image, a
// text, a drawing from the logo library or a check box.  It owns at most one
// content element that it draws, prints, cuts and exports in its place.
//
// Outside the template design mode (Scroll Lock) a frame cannot be moved or
// resized, and a protected frame that holds content cannot be selected,
// restyled or filled in.

#include <functional>
#include <memory>

#include "elements/elem.h"

class ElemDocument;
class SGradient;
class ElemTextEditor;

class CTemplate : public SElem {
    DECLARE_SERIAL(CTemplate)

public:
    enum Kind { kNotSet = -1, kImage = 0, kText = 1, kDrawing = 2, kChoice = 3 };

    CTemplate();
    CTemplate(int x1, int y1, int x2, int y2);
    CTemplate(double x1, double y1, double x2, double y2);
    ~CTemplate() override;

    BOOL HasContent() const;
    // Builds the text line of a text template (installed as the content when
    // asked; otherwise the caller owns it).
    SElem* SyncContent(BOOL install);
    void MoveWithContent(int fromX, int fromY, int toX, int toY);
    virtual void ScaleWithContent(int x0, int y0, double factor, BOOL flag);
    void ClearContent();
    BOOL ContainsShadow();
    CString GetIdCode() const { return m_idCode; }
    CString GetFaceName() const { return m_faceName; }
    CRect GetTextBounds(ElemView* view);
    // The frame rectangle in document units (element layout).
    CRect FrameRect() const;

    // ---- filling in ----
    bool IsFillable() const;
    void OnDoubleClick(ElemDocument* doc, ElemView* view);
    BOOL ChooseImage(ElemDocument* doc, ElemView* view);
    BOOL EditTextInDialog(ElemDocument* doc, ElemView* view);
    BOOL ChooseDrawing(ElemDocument* doc, ElemView* view);
    BOOL ToggleChoice(ElemView* view);
    void PropagateToTwins(ElemDocument* doc, ElemView* view);
    void BeginTextEdit(ElemView* view);
    void EndTextEdit(ElemDocument* doc, ElemView* view);
    void ApplyGradient(const SGradient* gradient);
    bool IsEditing() const { return m_editControl != nullptr; }
    // The text an in-place editor's lines give: lines joined by LF, empty
    // lines dropped, CR removed, trailing white space trimmed.
    static CString TextFromEditorLines(const std::vector<CString>& lines);

    // A vector font is replaced by this TrueType font when a text template
    // is read (the first "ARIAL" style, else the first installed font);
    // false when none is found (the current text font is taken then).
    static std::function<bool(LOGFONTA* font, CString* faceName)>& TrueTypeFallback();

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    BOOL IsSameClassAs(SElem* other) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    void SetRuntimeSchema(UINT schema) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL HitTest(ElemView* view, int x, int y, int flag) override;
    void SetPrintable(BOOL printable) override;
    BOOL IsPrintable() override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsTemplate() override { return 1; }
    void Select(BOOL select) override;
    BOOL SelectIfInside(ElemView* view, CRect rect) override;
    BOOL SelectIfHit(ElemView* view, int x, int y, int a) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void SetBrushColor(COLORREF color, int a) override;
    void SetPenColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetPenStyle(int style, int a) override;
    void SetBrushHatch(int hatch, int a) override;
    void SetPenWidth(int width, int a) override;
    COLORREF GetPenColor() override;
    COLORREF GetBrushColor() override;
    int GetBrushStyle() override;
    int GetPenStyle() override;
    int GetPenWidth() override;
    void ScaleNodes(int dx, int dy, double divisor) override;
    void Transform(int referenceY, int a, double slantAngle, int b, int c) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void Rotate(int cx, int cy, double angle) override;

    // ---- fields ----
    SElem* m_content = nullptr;  // owned
    double m_corners[4] = {0.0, 0.0, 0.0, 0.0};  // x1, y1, x2, y2 in inches
    int m_kind = kNotSet;
    int m_lineSpacing = 160;
    int m_alignment = 0;
    int m_fontSize = 0;
    COLORREF m_textColor = 0;
    ElemTextEditor* m_editControl = nullptr;  // owned while the editor is open
    LOGFONTA m_logFont{};
    BOOL m_trueType = 1;
    CString m_faceName;
    BOOL m_protection = 0;
    CString m_idCode;
    LOGPEN m_framePen{};
    CString m_text;

private:
    void InitFromTextStyle();
    void SetBoundsFromCorners();
    void CornersFromBounds();
    void CloseEditor();
    // A stored text line taken over: its font and text.
    void TakeTextLine(SElem* textLine);
    // A picture or bitmap copied, fitted and centred in the frame.
    void TakeFitted(SElem* element);
    void ApplyTrueTypeFallback();
    bool StyleAllowed() const;
    void RepaintFrame(ElemView* view, bool withPen);
};
