#pragma once
// EPicture: the group element.  It owns an ordered list of children (paths,
// texts, images, other groups) and behaves towards the document, the views,
// the tools and the cutter as one element.  Kind 0 is a plain group (whose
// first paths may be clip masks for the children after them); kinds 1 and 2
// draw their leaves as one compound outline, filled by the even-odd (1) or
// the non-zero winding (2) rule.

#include <vector>

#include "elements/elem.h"

class EPath;
class SDoc;
class SGradient;
class ElemView;
namespace gdiplus {
class Matrix;
}

class EPicture : public SElem {
    DECLARE_SERIAL(EPicture)

public:
    explicit EPicture(int kind = 0);
    EPicture(int left, int bottom, int right, int top, int kind);
    ~EPicture() override;

    void InitDescription();
    // Replaces the kind of a compound picture; a plain group stays plain.
    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    BOOL IsCompound() const { return m_kind > 0; }

    // ---- children ----
    // Appends a deselected copy (ellipses and circles become paths); with a
    // view a compound picture also appends the outline to its cache.
    void AddElement(SElem* element, ElemView* view);
    // Takes the element itself (no copy); used by loading and by callers
    // that hand over what they made.
    void AdoptElement(SElem* element);
    int GetCount() const { return static_cast<int>(m_children.size()); }
    int GetSafeCount() const { return GetCount(); }
    SElem* GetAt(int index) const;  // null past the end; a negative index throws
    SElem* GetLast() const { return m_children.empty() ? nullptr : m_children.back(); }
    void RemoveAll(BOOL deleteChildren);
    void DeleteChild(SElem* child);
    SElem* TakeChildAt(int index);
    SElem* TakeChildHit(ElemView* view, int x, int y);
    int CountLeaves() const;
    CRect GetSmallestLeafBounds() const;
    CRect ComputeBounds();

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    void BeginDistortion(int a, int index, int parent) override;
    void RestoreDistortionSource(int a) override;
    void ApplyDistortion(ElemDistortionGrid* grid, int a) override;
    void ClearDistortionLists(BOOL alsoResults) override;
    void CancelDistortion(ElemView* view, int mode) override;
    void ResetDistortion() override;
    BOOL IsSameClassAs(SElem* other) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    void CountSegments(int* c1, int* c2, int* c3, int* c4, int* c5, int* c6, int* c7) override;
    BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                        int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                        BOOL soften, ElemView* view) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    void SetMiterLimit(float limit) override;
    void SetLineCap(int cap) override;
    void SetLineJoin(int join) override;
    void SetRuntimeSchema(UINT schema) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL HitTest(ElemView* view, int x, int y, int tolerance) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int a, int b, int c, int d, int e) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL flag) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsPicture() override { return 1; }
    // A weld takes the leaf children.
    BOOL CollectWeldParts(SElemList& parts) override;
    CRect* GetBounds(CRect* out, BOOL withContent) override;
    void Select(BOOL select) override;
    BOOL SelectIfInside(ElemView* view, CRect rect) override;
    BOOL SelectIfHit(ElemView* view, int x, int y, int tolerance) override;
    void RecalcBounds(int a) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    BOOL HasNoPen() override;
    BOOL HasNoFill() override;
    void SetBrushColor(COLORREF color, int a) override;
    void SetPenColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetPenStyle(int style, int a) override;
    void SetBrushHatch(int hatch, int a) override;
    void SetPenWidth(int width, int a) override;
    int GetBrushHatch() override;
    int GetBrushStyle() override;
    void Transform(int referenceY, int a, double angle, int b, int c) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void Rotate(int cx, int cy, double angle) override;
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d) override;
    void SetParameters(SElemParameters parameters) override;
    // Outline preview of a transformation: children pass it on.
    void DrawTransformPreviewTimed(int a, int b, int c);

    // ---- selection ----
    void SelectDeep();
    void DeselectDeep();

    // ---- gradients spread over the group ----
    void SetGradient(const SGradient* gradient);
    void SetGradientAt(int index, const SGradient* gradient);
    void SetGradientRect(CRect rect);

    // ---- collectors and conversions ----
    int CollectCopies(SElemList& list, BOOL keepCompound);
    int CollectChildren(SElemList& list, BOOL keepCompound);
    int CollectOutlinePaths(SElemList& list);
    int CollectCopiesByColor(SElemList& list, COLORREF color);
    int CopyChildren(SElemList& list, BOOL selectedOnly);
    int CollectColors(std::vector<COLORREF>& colors);
    BOOL CollectPolygons(std::vector<CPoint>& points, std::vector<int>& counts);
    BOOL CollectFilledPaths(std::vector<EPath*>& paths);
    int PrepareColorCut();
    int OutlineFilledChildren();
    int FillFromPen();
    int ScatterCircles(SDoc* doc, double markSize, double spacing, int colourFlag);
    BOOL ContainsShadow();
    BOOL HasMaskedChild();
    void MaskAllChildren();
    // The first child becomes the mask of the others (the document's mask
    // command): a path is marked, a group marks its own children.
    void MarkChildrenAsMask();
    int RemoveEmptyGroups();
    BOOL MergeFlatGroup(EPicture* other);
    BOOL HasNoNestedGroups();

    // ---- compound drawing ----
    void BuildOutlineCache(int* start, double scale, CDC* dc, ElemView* view);
    void DrawCompoundGdiPlus(CDC* dc, ElemView* view, SElem* stylePath, int* start);
    void DrawCompoundInBitmap(CDC* dc, SElem* stylePath, int* start, const gdiplus::Matrix& matrix);
    void DrawDistortionPreview(CDC* dc, CRect rect, ElemView* view);
    void DrawSizeLabel(CDC* dc);

    // ---- fields, in declared order ----
    std::vector<SElem*> m_children;
    int m_descInt1 = 0;
    double m_price = 0.0;
    CString m_desc1, m_desc2, m_desc3, m_desc4, m_desc5, m_desc6, m_desc7;
    int m_descInt2 = 1;
    CString m_desc8, m_desc9;
    int m_descInt3 = 0;
    CString m_desc10, m_sourceName, m_desc11, m_desc12, m_desc13, m_desc14, m_desc15, m_desc16, m_desc17;
    std::vector<int> m_outlineCounts;
    std::vector<CPoint> m_outlinePoints;
    int m_kind = 0;

private:
    void StoreChildCoded(CArchive& ar, SElem* child);
    SElem* LoadChildCoded(CArchive& ar, int code, int level);
    void AppendOutline(SElem* element, ElemView* view);
};

// Type code of a child in the coded forms (raster 0, path 1, text 2, circle
// 3, ellipse 4, group 5, shadow 6, compound path 7), -1 for none of them.
int PictureTypeCode(SElem* element, bool extended);
// A new empty element of a type code: its class is found by name, so that
// element classes of other libraries take part once they are linked. Null
// when the class is not in this program.
SElem* CreateElementForCode(int code);
