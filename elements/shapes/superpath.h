#pragma once
// CSuperPath: a text laid along a path, kept as one element.  The path part
// is drawn, cut and node-edited; the fitted text is the text laid along it;
// the source text keeps the characters and the text-on-path settings every
// relayout starts from.

#include "elements/shape.h"

class EPath;

class CSuperPath : public EShape {
    DECLARE_SERIAL(CSuperPath)

public:
    CSuperPath();
    ~CSuperPath() override;

    // Lays the characters of the source text out along the path into the
    // fitted text (after every node drag and drop of the path).
    void RefitText(ElemView* view, BOOL moveCaret);
    // Gives the selected parts a copy of the element's gradient fill.
    void ShareGradient();
    // Takes the three parts (owned from then on).
    void SetParts(EPath* path, SElem* fittedText, SElem* sourceText);

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    BOOL IsSameClassAs(SElem* other) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    void CountSegments(int* moves, int* lines, int* beziers, int* arcs, int* contours, int* closedContours,
                       int* other) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    ETextLine* GetTextLine() override;
    BOOL HitTest(ElemView* view, int x, int y, int flag) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double fx, double fy, BOOL flag) override;
    BOOL IsSuperPath() override { return 1; }
    // A weld takes the fitted text, then the path part.
    BOOL CollectWeldParts(SElemList& parts) override;
    CRect* GetTotalBounds(CRect* out, int allParts, BOOL withPen) override;
    void Select(BOOL select) override;
    BOOL SelectIfInside(ElemView* view, CRect rect) override;
    BOOL SelectIfHit(ElemView* view, int x, int y, int a) override;
    void Deselect() override;
    BOOL IsSelectedIn(ElemView* view) override;
    void RecalcBounds(int a) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    BOOL ContainsPoint(ElemView* view, int x, int y) override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    BOOL FindNodeInRect(ElemView* view, CRect rect) override;
    BOOL HitNode(ElemView* view, int x, int y, BYTE flag) override;
    BOOL NodeOperation(ElemView* view, int x, int y, CRect rect) override;
    void DragNodePreview(ElemView* view, CDC* dc, int x, int y) override;
    void DragNode(ElemView* view, int x, int y) override;
    void DrawNodeDrag(ElemView* view, CDC* dc, int a, int b, int c, int d) override;
    void DropNode(ElemView* view, int x, int y, int a, int b) override;
    BOOL HasNoPen() override;
    BOOL HasNoFill() override;
    void SetBrushColor(COLORREF color, int a) override;
    void SetPenColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetPenStyle(int style, int a) override;
    void SetBrushHatch(int hatch, int a) override;
    void SetPenWidth(int width, int a) override;
    void Rotate(int cx, int cy, double angle) override;

    // ---- parts, owned ----
    EPath* m_pathPart = nullptr;
    SElem* m_fittedText = nullptr;
    SElem* m_sourceText = nullptr;

private:
    void DeleteParts();
    // A style setter: the path when it is selected, both texts when the
    // fitted text is, then the element's own style.
    template <class PathOp, class TextOp, class OwnOp>
    void SetStyle(PathOp pathOp, TextOp textOp, OwnOp ownOp, bool sourceFirst);
};
