#pragma once
// CPointDrille: one point where a router or engraver drills, with an
// engraving depth and a number of passes.  Drawn as a 1000 x 1000 square
// with both diagonals; not printed.

#include "elements/shape.h"

class CPointDrille : public EShape {
    DECLARE_SERIAL(CPointDrille)

public:
    CPointDrille();
    ~CPointDrille() override;

    void Set(int x, int y, double depth);

    void Serialize(CArchive& ar) override;
    void SetEngraveDepth(SEngraveDepth depth) override;
    SEngraveDepth GetEngraveDepth() override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL scalePen) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsPointDrille() override { return 1; }
    void RecalcBounds(int a) override;
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
    void Rotate(int cx, int cy, double angle) override;

    int m_drillX = 0;
    int m_drillY = 0;

private:
    void CentreOnBounds();
};
