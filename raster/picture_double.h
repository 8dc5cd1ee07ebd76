#pragma once
// PictureDouble: a light shape in double coordinates for live previews (the
// perspective and 3-D rotation tools) and for character shapes: closed
// outlines with one pen and one brush, drawn in one call, transformed
// through the offset engine's projections and rotation, and turned back into
// paths or a compound group.

#include <vector>

#include "elements/elem.h"

class CDC;
class ElemView;
class EPath;
class SDoc;
class PictureDouble;

// One closed outline as the offset engine works on it: vertices in document
// units (doubles), and the two flags the engine's code sets.
struct PreviewOutline {
    struct Vertex {
        double x = 0;
        double y = 0;
    };
    std::vector<Vertex> vertices;
    int projectionFlag = 0;  // 1: the first projection applies, else the second
    int directionFlag = 0;   // 1: the path made from it turns counter-clockwise
    bool open = false;       // a line that does not come back to its start

    // Appends every vertex, truncated to whole units, as a device point of
    // the view; false when a coordinate passes the view's drawing limit.
    bool AppendDevicePoints(ElemView* view, std::vector<CPoint>& out) const;
    // Writes the outline into the path as one contour (a move, lines), closed
    // back to its start unless the outline is open.
    void StoreToPath(EPath& path) const;
};

// The offset engine's operations on outlines, installed by the engine. When
// none is installed the outlines pass unchanged.
class PreviewShapeEngine {
public:
    virtual ~PreviewShapeEngine() = default;
    // The perspective of an outline with the projection flag.
    virtual void ProjectFirst(const PreviewOutline& in, int x, int y, double depth, PictureDouble& out) = 0;
    // The other perspective (depth clamped to 0..1, united with the untransformed
    // outline); true when it changed anything.
    virtual bool ProjectSecond(const PreviewOutline& in, int x, int y, double depth, PictureDouble& out) = 0;
    // The outline turned about the X, Y and Z axes (alpha, beta, gamma) around
    // the centre and seen from an eye at the distance.
    virtual void RotateOutline(const PreviewOutline& in, PictureDouble& out, int cx, int cy, double alpha,
                               double beta, double gamma, double distance) = 0;
};
PreviewShapeEngine* GetPreviewShapeEngine();
void SetPreviewShapeEngine(PreviewShapeEngine* engine);

class PictureDouble {
public:
    PictureDouble() = default;
    virtual ~PictureDouble() = default;
    PictureDouble(const PictureDouble& other) { Assign(other); }
    PictureDouble& operator=(const PictureDouble& other)
    {
        Assign(other);
        return *this;
    }

    void Assign(const PictureDouble& other);
    void CopyStyle(const PictureDouble& other);
    void SetBrush(COLORREF color, int style);

    void Draw(ElemView* view, CDC* dc);
    void DrawProjected(ElemView* view, CDC* dc, int x, int y, double depth);
    // Appends one new closed path per projected outline; changed is set when
    // a second-projection call reports a change.
    void ToPaths(SElemList& list, int x, int y, double depth, int* changed);
    // The outlines turned in space about the centre and drawn as one set.
    void DrawRotated(ElemView* view, CDC* dc, int cx, int cy, double alpha, double beta, double gamma,
                     double distance);
    // Adds a new compound group (even-odd) of the turned outlines to the
    // document, selected, without an undo step; returns it.
    SElem* ApplyRotation(ElemView* view, SDoc* doc, int cx, int cy, double alpha, double beta, double gamma,
                         double distance);
    int GetPixelPenWidth(ElemView* view, int width) const;
    void SelectBrush(CDC* dc);
    void SelectPen(ElemView* view, CDC* dc);

    COLORREF m_penColor = 0;
    int m_penStyle = 5;  // PS_NULL
    int m_brushStyle = 0;
    int m_penWidth = 1;
    COLORREF m_brushColor = 0;
    int m_brushHatch = 0;
    std::vector<PreviewOutline> m_outlines;

private:
    void Project(PictureDouble& out, int x, int y, double depth, int* changed) const;
    void Turn(PictureDouble& out, int cx, int cy, double alpha, double beta, double gamma, double distance) const;
    void ReleaseObjects(CDC* dc);
    class CPen* m_pen = nullptr;
    class CBrush* m_brush = nullptr;
    class CPen* m_oldPen = nullptr;
    class CBrush* m_oldBrush = nullptr;
};
