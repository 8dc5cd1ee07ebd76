#pragma once
// CRegistre: a registration mark of print and cut.  Free marks (kind 0) are
// a square with a symbol or an outline copied from the drawing; square marks
// (kind 2) are printed filled and never cut; corner marks (kind 3) are three
// L-shaped corners (origin, top-left, bottom-right) that move as a linked
// set and carry the distances between them for the cutter.
//
// The figure is a point list with PolyDraw-style kinds (6 move, 2 line, 4 a
// point of a cubic Bezier) in mark coordinates, placed in the document by
// the element matrix; moving and scaling change the matrix only.

#include <list>
#include <vector>

#include "elements/shape.h"
#include "geometry/matrice.h"

class EPath;

class CRegistre : public EShape {
    DECLARE_SERIAL(CRegistre)

public:
    enum : BYTE { kMove = 6, kLine = 2, kBezier = 4 };

    CRegistre();
    explicit CRegistre(int kind);
    ~CRegistre() override;

    void ResetMatrix() { m_matrix.SetIdentity(); }
    // The document's figures: 2 square mark, 3 origin corner, 4 top-left
    // corner, 5 bottom-right corner.
    void SetShape(int shape);
    // The registration tool's figures 1 to 7, or (0) the given outline.
    void BuildMarks(int shape, const std::vector<CPoint>& points, const std::vector<BYTE>& kinds);
    // The plain move, without the corner linkage.
    void Translate(int fromX, int fromY, int toX, int toY);
    // Moves the corner marks of the active document as a linked set.
    void MoveCornerMarks(int position, int fromX, int fromY, int toX, int toY);
    // The figure as path elements, one per contour.  With the copy flag the
    // list receives copies; otherwise the mark's own paths (still its own).
    void BuildPaths(std::list<SElem*>* out, BOOL copy);
    // The mapped points of the figure (document units).
    CPoint MapPoint(CPoint p) const;

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsRegistre() override { return 1; }
    void RecalcBounds(int a) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void SetBrushColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetBrushHatch(int hatch, int a) override;

    // ---- fields ----
    LOGBRUSH m_markBrush{};
    std::vector<CPoint> m_points;
    std::vector<BYTE> m_nodeKinds;
    int m_anchorX = 0;
    int m_anchorY = 0;
    int m_spare = 0;
    int m_originFlag = 0;
    Matrice m_matrix;
    std::list<EPath*> m_paths;
    double m_markSize = 500.0;
    double m_heightInches = 0.0;
    double m_widthInches = 0.0;
    int m_markKind = 0;
    int m_position = 1;

private:
    void SetDefaultFigure();
    void AddSquare();
    void ClearPaths();
    void ApplyTranslation(double dx, double dy);
    // Corner marks read back: position and origin flag from their figure.
    void DerivePositionFromFigure();
    // Walks the mapped figure: a callback per contour with its nodes.
    template <class OnContour>
    bool WalkContours(OnContour onContour) const;
};
