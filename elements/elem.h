#pragma once
// SElem: the base of every drawing element.  The document, the view, the tools,
// the cutting engine and the file readers reach an element only through the
// virtual operations declared here, in this order.

#include <list>
#include <vector>

#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CDC;
class CFile;
class CCutInfo;
class NDecoupe;
class Matrice;
class RasterImage;
class ElemView;
class ElemTextOutput;
class ElemDistortionGrid;
class EPath;
class ETextLine;
class CDocument;
class SElem;

// The element lists (history, distortion) hold element pointers, oldest first.
using SElemList = std::list<SElem*>;

// Style of an element as the attribute panels read it.
struct SElemAttributes {
    COLORREF penColor = 0;
    int penStyle = 0;
    int brushStyle = 0;
    int penWidth = 0;
    COLORREF brushColor = 0;
    int brushHatch = 0;
};

// Engraving depth (inches) and number of passes.
struct SEngraveDepth {
    double depth = 0.0;
    int passes = 1;
};

// Parameters of the effects that ellipse, circle, path and text records carry.
struct SEffectParams {
    double first[4] = {0.0, 0.0, 0.0, 0.0};
    BYTE flag = 0;
    double second[4] = {0.0, 0.0, 0.0, 0.0};
};

// Drawing into an image: the target rectangle in document units, pixel offsets.
struct SRenderRecord {
    int first = 0;
    RasterImage* bitmap = nullptr;
    CDC* dc = nullptr;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int offsetX = 0;
    int offsetY = 0;
    int fit = 0;
    int smooth = 0;
};

// Parameters passed to SetParameters by the effect commands.
struct SElemParameters {
    int kind = 0;
    double value = 0.0;
    int a = 0;
    int b = 0;
    int c = 0;
    CString text1;
    CString text2;
    CString text3;
};

class SElem : public CObject {
    DECLARE_SERIAL(SElem)

public:
    SElem();
    SElem(int left, int bottom, int right, int top);
    ~SElem() override;

    SElem(const SElem&) = delete;
    SElem& operator=(const SElem&) = delete;

    void InitAttributes();
    BOOL IsLocked() const { return m_locked; }
    void SetLocked(BOOL locked) { m_locked = locked; }
    BOOL IsInsideRect(ElemView* view, CRect rect);
    void UndoStep(int pushRedo);
    void RedoStep();

    // ---- drawing helpers shared by the element classes (device pixels) ----
    // One polyline; segments beyond the 16-bit range are clipped to the rectangle.
    void DrawPointArray(const std::vector<CPoint>& points, CDC* dc, int clipLeft, int clipTop,
                        int clipRight, int clipBottom);
    // Several polylines stored one after the other, clipped to the visible area.
    void DrawContours(ElemView* view, CDC* dc, const std::vector<CPoint>& points,
                      const std::vector<int>& counts);
    void DrawRectClipped(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2);
    // XOR node handles at a document point; drawing one twice erases it.
    void DrawSquareHandle(ElemView* view, CDC* dc, int x, int y, int, int);
    void DrawRoundHandle(ElemView* view, CDC* dc, int x, int y);
    // The marker of an element that may not be printed.
    void DrawPrintRefusedMarker(ElemView* view, CDC* dc);

    // ---- the element interface, in its fixed order ----
    void Serialize(CArchive& ar) override;

    virtual void BeginDistortion(int mode, int a, int b);
    virtual void RestoreDistortionSource(int a);
    virtual void ApplyDistortion(ElemDistortionGrid* grid, int a);
    virtual void ClearDistortionLists(BOOL alsoResults);
    virtual void CancelDistortion(ElemView* view, int mode);
    virtual void ResetDistortion();
    virtual BOOL IsSameClassAs(SElem* other);
    virtual int GetAttributes(SElemAttributes* attributes);
    virtual void WriteAI(ElemTextOutput* out, void* window);
    virtual void WriteEPS(ElemTextOutput* out, int flag);
    virtual void WriteAIColor(ElemTextOutput* out, COLORREF color, BYTE fill);
    virtual void CountSegments(int* moves, int* lines, int* beziers, int* arcs, int* contours,
                               int* closedContours, int* other);
    virtual BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right,
                                int bottom, int bmpLeft, int bmpTop, int bmpRight, int bmpBottom,
                                int marginX, int marginY, BOOL filter, ElemView* view);
    virtual BOOL DrawInBitmapDC(SRenderRecord record);
    virtual ETextLine* GetTextLine();
    virtual CPoint GetStartPoint();
    virtual void SetMiterLimit(float limit);
    virtual float GetMiterLimit();
    virtual void SetLineCap(int cap);
    virtual int GetLineCap();
    virtual void SetLineJoin(int join);
    virtual int GetLineJoin();
    // Writes the schema word of this element's class record (shared by the class).
    void SetRuntimeSchema(UINT schema) override;
    virtual void SetEngraveDepth(SEngraveDepth depth);
    virtual SEngraveDepth GetEngraveDepth();
    virtual void SetPenRescale(BOOL rescale);
    virtual BOOL GetPenRescale();
    virtual int SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pathsOut,
                                  std::vector<CPoint>* pointsOut);
    virtual void Describe(ElemView* view, std::vector<CString>* lines);
    virtual void DrawMiterOutline(CDC* dc, int a, int b, int c, int d, int e, int f, int g);
    virtual BOOL ConnectsTo(SElem* other);
    virtual BOOL IsNearPoint(int x, int y);
    virtual BOOL HitTest(ElemView* view, int x, int y, int ignored);
    virtual BOOL IsSelected();
    virtual void SetPrintable(BOOL printable);
    virtual BOOL IsPrintable();
    virtual BOOL IsFilled();
    virtual void InvalidateInView(ElemView* view);
    virtual void ReadAttributeBlock(CFile* file, int* count);
    virtual void WriteAttributeBlock(CFile* file, int flag);
    virtual void DrawForExport(ElemView* view, CDC* dc, int a, int b, int c, int d, int e);
    virtual void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop);
    virtual void DrawPrintable(CDC* dc, double scale, CRect clip);
    virtual void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job);
    virtual void Scale(int x0, int y0, double factor, BOOL scalePen);
    virtual void SetScaledBounds(int left, int bottom, int right, int top, double fx, double fy,
                                 BOOL flag);
    virtual BOOL IsRegistre();
    virtual BOOL IsBitmap();
    virtual BOOL IsCircle();
    virtual BOOL IsEllipse();
    virtual BOOL IsPath();
    virtual BOOL IsSuperPath();
    virtual BOOL IsShadow();
    virtual BOOL IsTemplate();
    virtual BOOL IsPicture();
    virtual BOOL IsTextLine();
    virtual BOOL IsPointDrille();
    virtual BOOL IsDimensionLines();
    virtual BOOL IsUndo();
    virtual CRect* GetTotalBounds(CRect* out, int ignored, BOOL withPen);
    virtual CRect* GetBounds(CRect* out, BOOL withPen);
    virtual void ClearBounds();
    virtual void SetBounds(CRect rect);
    virtual void Select(BOOL select);
    virtual BOOL SelectIfInside(ElemView* view, CRect rect);
    virtual BOOL SelectIfHit(ElemView* view, int x, int y, int a);
    virtual void Deselect();
    virtual BOOL IsSelectedIn(ElemView* view);
    virtual SElem* GetIfSelected();
    virtual void DrawDirectionMarks(ElemView* view, CDC* dc);
    virtual BOOL IsOpenPath();
    virtual void RecalcBounds(int a);
    virtual void CopyFrom(SElem* other);
    virtual SElem* Clone();
    virtual void SetGeometry(const std::vector<int>& kinds, const std::vector<CPoint>& points);
    virtual void SetExtent(int left, int bottom, int right, int top);
    virtual BOOL ContainsPoint(ElemView* view, int x, int y);
    virtual void Move(int fromX, int fromY, int toX, int toY);
    virtual void DrawXor(ElemView* view, CDC* dc, int rop);
    virtual BOOL IsNearStartPoint(ElemView* view, int x, int y);
    virtual BOOL StartPointInRect(ElemView* view, CRect rect);
    virtual BOOL IsNearEndPoint(ElemView* view, int x, int y);
    virtual BOOL EndPointInRect(ElemView* view, CRect rect);
    virtual void MoveLastPoint(int x, int y, BOOL constrain);
    virtual void ContinueArc(int a, int b, int c, int d);
    virtual void AppendLinePoint(int x, int y);
    virtual void AppendArc(int x1, int y1, int x2, int y2);
    virtual void DrawLastSegment(ElemView* view, CDC* dc, int rop);
    virtual EPath* GetSelectedPath();
    virtual void AppendPoints(int kind, const std::vector<CPoint>& points);
    virtual BOOL FindNodeInRect(ElemView* view, CRect rect);
    virtual BOOL HitNode(ElemView* view, int x, int y, BYTE flag);
    virtual BOOL NodeOperation(ElemView* view, int x, int y, CRect rect);
    virtual void DragNodePreview(ElemView* view, CDC* dc, int x, int y);
    virtual void DragNode(ElemView* view, int x, int y);
    virtual void CloseNodes();
    virtual void DrawNodeDrag(ElemView* view, CDC* dc, int a, int b, int c, int d);
    virtual void DropNode(ElemView* view, int x, int y, int a, int b);
    virtual BOOL HitNodeOrSegment(ElemView* view, CDC* dc, int x, int y);
    virtual void AlignCenterX(int x);
    virtual void AlignCenterY(int y);
    virtual void AlignLeft(int x);
    virtual void AlignRight(int x);
    virtual void AlignBottom(int y);
    virtual void AlignTop(int y);
    virtual BOOL HasNoPen();
    virtual BOOL HasNoFill();
    virtual void SetBrushColor(COLORREF color, int a);
    virtual void SetPenColor(COLORREF color, int a);
    virtual void SetBrushStyle(int style, int a);
    virtual void SetPenStyle(int style, int a);
    virtual void SetBrushHatch(int hatch, int a);
    virtual void SetPenWidth(int width, int a);
    virtual COLORREF GetPenColor();
    virtual COLORREF GetBrushColor();
    virtual int GetBrushHatch();
    virtual int GetBrushStyle();
    virtual int GetPenStyle();
    virtual int GetPenWidth();
    virtual void ScaleNodes(int dx, int dy, double divisor);
    virtual void Transform(int referenceY, int a, double slantAngle, int b, int c);
    virtual EPath* CloneTransformed(int a, int resolution);
    virtual EPath* CloneOutline(int resolution);
    virtual void Mirror(int x1, int y1, int x2, int y2, int dx, int dy);
    virtual void Rotate(int cx, int cy, double angle);
    virtual void ConvertArcsToBeziers();
    virtual void SelectNodesInRect(ElemView* view, CRect rect, BOOL add);
    virtual void DrawSelectedNodes(ElemView* view, CDC* dc);
    virtual BOOL HitNodeHandle(ElemView* view, int x, int y, int a);
    virtual void ClearNodeSelection();
    virtual void DrawNodeEdit(ElemView* view, int devDx, int devDy, CDC* dc, BOOL flag);
    virtual void NodeEditCommand(ElemView* view);
    virtual void TrimSelectedEnds(ElemView* view, double distanceInches);
    virtual BOOL HasSelectedNodes();
    virtual void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d);
    virtual void PrepareTransformPreview(ElemView* view, BOOL* skip, CDC* dc);
    virtual void SetParameters(SElemParameters parameters);
    // ---- weld services of container and text elements ----
    // A container element (a picture, a compound path) appends the elements
    // a weld takes from it (a picture's leaf children; a compound path's text
    // part, then its path part) and answers TRUE; other elements answer FALSE.
    virtual BOOL CollectWeldParts(SElemList& parts);
    // A text element appends the closed outline paths of its drawable characters, placed,
    // each with its orientation flag set (1 an outer contour, 0 a counter); an image element
    // the closed outline of its frame; the caller owns them. Nothing for other elements.
    virtual void AppendWeldOutlines(CDC* dc, std::vector<EPath*>& outlines);
    // A text element welds the outlines of its characters key group by key
    // group, keeping the results in its first character (the contour and
    // wide-pen conversions). Nothing for other elements.
    virtual void WeldOutlineGroups(ElemView* view, CDC* dc);

    // ---- fields ----
    BOOL m_penRescale = 1;
    BOOL m_selected = 0;
    int m_lineCap = 0;
    int m_lineJoin = 0;
    float m_miterLimit = 10.0f;
    void* m_clipRegion = nullptr;  // clip region of a picture's drawing, not owned
    BOOL m_locked = 0;
    int m_pathOperation = 0;
    int m_reservedFlag = 1;
    int m_savedDcState = 0;
    CPoint m_classPoints[2];
    int m_pathMark = 1;
    double m_engraveDepth = 0.0;
    int m_engravePasses = 1;
    SEffectParams m_effectParams;
    SElemList m_distortionSources;
    SElemList m_distortionWork;
    SElemList m_distortionResults;
    int m_classWord = 0;
    int m_formatLevel = 105;
    BOOL m_printable = 1;
    CRect m_bounds;  // left, bottom, right, top in the slots left, top, right, bottom
    CDocument* m_document = nullptr;  // the document that loaded the element
    CRect m_secondRect;
    BOOL m_editing = 0;
    int m_classIndices[2] = {0, -1};
    BOOL m_closed = 1;
    int m_version = 2;
    int m_labelId = 0;
    BOOL m_erased = 0;
    int m_stepNumber = 0;
    // 1 on the elements the cutting panel puts in the drawing; not stored in
    // files and not copied by clones.
    int m_cutPanelMark = 0;
    SElemList m_undoList;  // owned, newest at the tail
    SElemList m_redoList;  // owned, newest at the tail
};

// Element bounds helpers: the rectangle keeps bottom in .top and top in .bottom.
inline int ElemLeft(const CRect& r) { return r.left; }
inline int ElemBottom(const CRect& r) { return r.top; }
inline int ElemRight(const CRect& r) { return r.right; }
inline int ElemTop(const CRect& r) { return r.bottom; }
inline CRect ElemRect(int left, int bottom, int right, int top)
{
    CRect r;
    r.left = left;
    r.top = bottom;
    r.right = right;
    r.bottom = top;
    return r;
}
