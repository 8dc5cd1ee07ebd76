#pragma once
// EShape: a vector shape, an element with a pen, a brush and an optional
// gradient fill.  Paths, text lines, ellipses, circles and the other shapes
// derive from it.

#include "elements/elem.h"

class SGradient;
class CPen;
class CBrush;

class EShape : public SElem {
    DECLARE_SERIAL(EShape)

public:
    EShape();
    EShape(int left, int bottom, int right, int top);
    ~EShape() override;

    void InitShapeDefaults();
    void InitPenBrush();
    // Copies colours, styles, width and the gradient fill of another shape.
    void CopyStyleFrom(EShape* other);

    void Serialize(CArchive& ar) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL IsFilled() override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    CRect* GetBounds(CRect* out, BOOL withPen) override;
    void CopyFrom(SElem* other) override;
    BOOL HasNoPen() override;
    BOOL HasNoFill() override;
    void SetBrushColor(COLORREF color, int a) override;
    void SetPenColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetPenStyle(int style, int a) override;
    void SetBrushHatch(int hatch, int a) override;
    void SetPenWidth(int width, int a) override;
    COLORREF GetPenColor() override;
    COLORREF GetBrushColor() override;
    int GetBrushHatch() override;
    int GetBrushStyle() override;
    int GetPenStyle() override;
    int GetPenWidth() override;

    // Replaces the gradient (taking ownership; null removes it).
    void SetGradient(SGradient* gradient);

    // ---- fields ----
    int m_mask = 0;              // drawn on screen as a white area without outline
    CRect m_gradientRect;        // left, bottom, right, top
    BOOL m_ownGradientRect = 0;  // the gradient fills m_gradientRect instead of the bounds
    int m_reserved[2] = {0, 0};
    LOGPEN m_pen{};
    LOGBRUSH m_brush{};
    CPen* m_savedPen = nullptr;
    CBrush* m_savedBrush = nullptr;
    CPen* m_createdPen = nullptr;
    CBrush* m_createdBrush = nullptr;
    SGradient* m_gradient = nullptr;  // owned; present exactly when m_fillMode is 1
    int m_fillMode = 0;               // 1: filled with the gradient
};
