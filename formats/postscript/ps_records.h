#pragma once
// The PostScript interpreter's path and graphics-state records: one subpath
// with its paint attributes, a path made of subpaths, one saved graphics
// state and the stack of saved states.  Coordinates are doubles in points,
// y upward, already mapped through the interpreter's current matrix.

#include <cstddef>
#include <vector>

#include "platform/types.h"

// Node kinds of a subpath and the values each appends.
enum : BYTE {
    kPsMove = 0,   // x, y
    kPsLine = 1,   // x, y
    kPsCurve = 2,  // x1, y1, x2, y2, x3, y3
    kPsArc = 4,    // centre x, centre y, direction, end x, end y
};

// Values a node of the kind appends (0 for unknown kinds).
constexpr int PsNodeValueCount(BYTE kind)
{
    switch (kind) {
    case kPsMove:
    case kPsLine:
        return 2;
    case kPsCurve:
        return 6;
    case kPsArc:
        return 5;
    default:
        return 0;
    }
}

// An affine matrix in PostScript order: (x, y) maps to
// (a x + c y + tx, b x + d y + ty).
struct PsMatrix {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
    bool operator==(const PsMatrix&) const = default;
};

class PostscriptChemin {
public:
    PostscriptChemin() = default;
    virtual ~PostscriptChemin() = default;
    PostscriptChemin(const PostscriptChemin&) = default;
    PostscriptChemin& operator=(const PostscriptChemin&) = default;

    // Replaces the nodes by one move; flags, colours, width and styles stay.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // Arc node about (cx, cy) ending at angle2 (degrees; exactly 360 counts
    // as 0).  It runs from the current point: angle1 takes no part.
    void Arc(double cx, double cy, double r, double angle1, double angle2, int direction);
    void AddArc(double cx, double cy, double r, double angle1, double angle2, int direction)
    {
        Arc(cx, cy, r, angle1, angle2, direction);
    }
    // Appends a line back to the first point unless the current point lies
    // within 0.00001 of it (sum of both differences); sets the closed flag.
    void ClosePath();
    // Empties nodes and values and clears the closed and clip flags.
    BOOL Clear();
    // Smallest and largest x and y of the outline's points, node by node
    // (control points of curves count; an arc counts its end point and the
    // axis points it passes).  999999 / -999999 when there is none.
    void GetBounds(double& minX, double& minY, double& maxX, double& maxY) const;

    int NodeCount() const { return static_cast<int>(m_kinds.size()); }
    bool HasPoints() const { return !m_values.empty(); }
    // The current point (last two values); false when there is none.
    bool CurrentPoint(double& x, double& y) const;
    // The first point (values 0 and 1); false when there is none.
    bool FirstPoint(double& x, double& y) const;

    COLORREF m_fillColor = 0;
    COLORREF m_strokeColor = 0xFFFFFF;
    double m_lineWidth = 0.0;
    int m_penStyle = 5;    // 5 no pen, 0 solid
    int m_brushStyle = 0;  // 1 no brush, 0 solid
    int m_isClip = 0;
    int m_isClosed = 0;
    std::vector<double> m_values;
    std::vector<BYTE> m_kinds;
};

class ListChemin {
public:
    ListChemin() = default;
    virtual ~ListChemin() = default;
    ListChemin(const ListChemin&) = default;
    ListChemin& operator=(const ListChemin&) = default;

    // Values held by all subpaths (a measure of the path's size).
    std::size_t ValueCount() const;

    std::vector<PostscriptChemin> m_paths;
};

class GraphicState {
public:
    GraphicState() = default;
    virtual ~GraphicState() = default;
    GraphicState(const GraphicState&) = default;
    GraphicState& operator=(const GraphicState&) = default;

    ListChemin m_path;
    ListChemin m_path2;
    PsMatrix m_matrix;
    COLORREF m_color = 0;
    COLORREF m_fillColor = 0;
    COLORREF m_strokeColor = 0xFFFFFF;
    double m_lineWidth = 1.0;
};

class ListeGraphicState {
public:
    ListeGraphicState() = default;
    virtual ~ListeGraphicState() = default;

    void Push(const GraphicState& state);
    // Copies the top into state and removes it; an empty stack leaves state
    // as it is.
    void Pop(GraphicState& state);
    int Count() const { return static_cast<int>(m_states.size()); }
    // Path values held by all saved states.
    std::size_t StoredValues() const { return m_storedValues; }

    std::vector<GraphicState> m_states;

private:
    std::size_t m_storedValues = 0;
};
