#pragma once
// CLignesCotes: a dimension line.  Horizontal, vertical and diagonal linear
// dimensions (a dimension line between two extension lines) and the angular
// dimension (two sides from a vertex and an arc between them), each with a
// label: a text element owned by the dimension showing the measure.
//
// The reference points stay in the element's own coordinates; moving,
// scaling, rotating and mirroring compose a transformation into the matrix.

#include <filesystem>
#include <list>

#include "elements/elem.h"
#include "geometry/matrice.h"

class EPath;

class CLignesCotes : public SElem {
    DECLARE_SERIAL(CLignesCotes)

public:
    CLignesCotes();
    CLignesCotes(int left, int bottom, int right, int top);
    ~CLignesCotes() override;

    void SetLinear(int lsx, int lsy, int asx, int asy, int lex, int ley, int aex, int aey, int unit,
                   int includeUnit, int decimals, int dynamicMeasure);
    void SetAngular(int vx, int vy, int lsx, int lsy, int asx, int asy, int lex, int ley, int aex, int aey,
                    int unit, int includeUnit, int decimals, int dynamicMeasure, int arcDirection);
    void SetLabelFont(int isTrueType, const CString& fontName, const LOGFONTA* logFont);
    // The lines (and the arc) as paths and the label, in that order; the
    // dimension keeps them.
    void ToPaths(std::list<SElem*>* out);
    void TransformPoint(double& x, double& y) const;
    Matrice ComposeWithMatrix(const Matrice& t) const;
    // The reference point through the matrix, truncated.
    CPoint Transformed(CPoint p) const;
    // The label's text on screen (number and unit).
    CString LabelText() const { return m_labelText; }

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    BOOL IsSameClassAs(SElem* other) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                        int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                        BOOL filter, ElemView* view) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    ETextLine* GetTextLine() override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL HitTest(ElemView* view, int x, int y, int flag) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsDimensionLines() override { return 1; }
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
    void SetPenWidth(int width, int a) override;
    COLORREF GetPenColor() override;
    COLORREF GetBrushColor() override;
    int GetPenStyle() override;
    int GetPenWidth() override;
    void ScaleNodes(int dx, int dy, double divisor) override;
    void Transform(int referenceY, int a, double slantAngle, int b, int c) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void Rotate(int cx, int cy, double angle) override;
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d) override;

    // ---- fields ----
    int m_refreshPending = 0;
    double m_scale = 0.0;
    int m_scaleUnit = 1;
    int m_kind = 0;
    int m_decimals = 3;
    int m_dynamicMeasure = 1;
    int m_includeUnit = 1;
    int m_unit = 1;
    double m_measure = 0.0;
    CPoint m_lineStart{0, 0};
    CPoint m_lineEnd{0, 0};
    CPoint m_anchorStart{0, 1};
    CPoint m_anchorEnd{0, 1};
    CPoint m_vertex{0, 0};
    CPoint m_labelPos{0, 0};
    int m_arcDirection = 0;
    SElem* m_label = nullptr;  // owned text element
    EPath* m_linePath = nullptr;
    EPath* m_arcPath = nullptr;
    Matrice m_matrix;
    int m_isTrueType = 0;
    CString m_fontName;
    LOGFONTA m_logFont{};
    double m_textHeight = 0.3;
    CString m_labelText;

private:
    void CopyFields(const CLignesCotes& o);
    void ApplyAndRecalc(const Matrice& t);
    // The arc from the transformed line start to the line end about the
    // transformed vertex, n points, in document units.
    std::vector<CPoint> FlattenArc(int n) const;
    int ScreenArcCount(ElemView* view) const;
};

// The folder of the vector fonts ("\VLM" of the program folder): the stored
// font file name of a dimension is read back into it.
std::filesystem::path& DimensionFontFolder();
