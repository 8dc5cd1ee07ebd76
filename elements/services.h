#pragma once
// Interfaces through which elements reach the subsystems above them (the view,
// the document's history, the cutting engine, the export writers, the envelope
// tool).  The higher subsystems implement them; tests use small doubles.

#include <vector>

#include "color/device_map.h"
#include "platform/types.h"

class CString;
class SElem;
class RasterImage;

// The view as the elements use it: document <-> device conversions, repaint
// and the display unit.  Document y grows upward, device y downward.
class ElemView : public DeviceMap {
public:
    virtual ~ElemView() = default;
    virtual CPoint DocToDev(int x, int y) const = 0;
    // Converted corner by corner, not reordered: callers normalise.
    CRect DocToDevRect(int left, int bottom, int right, int top) const override = 0;
    virtual void InvalidateArea(const CRect* deviceRect, BOOL erase) = 0;
    // A length in document units expressed in the user's display unit.
    virtual double ToDisplayUnit(double docLength) const = 0;

    // Drawing needs.  The defaults suit views that only convert points.
    // Document units per device pixel (0 when unknown); the default measures
    // it through DocToDev.
    virtual double DocUnitsPerPixel() const;
    // Client pixels that are visible; the drawing helpers clip to it.
    virtual CRect VisibleDeviceArea() const { return CRect(-32768, -32768, 32767, 32767); }
    // Largest device coordinate that is safe to hand to the drawing calls.
    virtual double DeviceCoordinateLimit() const { return 32000.0; }
    // The document-to-device mapping as an affine map: x' = m[0] x + m[2] y +
    // m[4], y' = m[1] x + m[3] y + m[5].  The default measures it through
    // DocToDev; views should answer their exact origin and scale.
    virtual void DocToDevAffine(double m[6]) const;
    // Client area size in pixels.
    virtual CSize ClientSize() const { return CSize(0, 0); }
    // Node markers ("show construction points") are wanted.
    virtual bool NodeMarkersShown() const { return true; }
    // The drawing pass numbers the elements at their start points.
    virtual bool StartNumbersShown() const { return false; }
};

// Applies a delta history entry (a move, a resize, a node move recorded by the
// document) to an element in either direction and records the inverse entry.
class ElemDeltaHistory {
public:
    virtual ~ElemDeltaHistory() = default;
    virtual void UndoInto(SElem* snapshot, SElem* element, int pushRedo) = 0;
    virtual void RedoInto(SElem* snapshot, SElem* element, int pushRedo) = 0;
};

// Installed by the document at start-up; null until then.
ElemDeltaHistory* GetElemDeltaHistory();
void SetElemDeltaHistory(ElemDeltaHistory* history);

class SGradient;

// Text sink of the Illustrator and EPS writers, with the drawing primitives
// the element bodies call.  Coordinates are document units, written as
// points (x 0.0072) with six decimals and a full stop whatever the locale.
// The primitives format through WriteString; the EPS file writer overrides
// WriteFillByKind, which writes nothing elsewhere.
class ElemTextOutput {
public:
    virtual ~ElemTextOutput() = default;
    virtual void WriteString(const CString& text) = 0;

    // "x y m\n" for a first point (move), else "x y l\n".
    virtual void WriteMoveLineTo(int x, int y, BOOL first);
    // "x1 y1 x2 y2 x3 y3 c\n": two control points, then the end point.
    virtual void WriteCurveTo(int x1, int y1, int x2, int y2, int x3, int y3);
    // "cx cy r a1 a2 arc\n" ("arcn" for a non-zero direction): radius from
    // the centre to the end, angles of the start and the end in [0, 360).
    // The arc continues from the current point, which the caller reached.
    virtual void WriteArc(int startX, int startY, int centreX, int centreY, int direction, int companion,
                          int endX, int endY);
    // "r g b setrgbcolor\n" with three decimals; the fill flag does not
    // change the text.
    virtual void WriteRgbColor(COLORREF color, BOOL fill);
    // The points as one path (a move, then lines), "closepath\n", then
    // "clip\n" when clip is set.
    virtual void WriteClosedPolygon(const std::vector<CPoint>& points, BOOL clip);
    // The gradient painted over the rectangle (left, bottom, right, top)
    // inside the clip the caller has set.
    virtual void WriteFillByKind(int left, int bottom, int right, int top, const SGradient* gradient);
    // Image rows, top row first, one text line each, every byte as two
    // upper-case hexadecimal digits: 1 bit: the row's first ceil(width / 8)
    // bytes; 8 bits: the row's width bytes (nothing for another depth);
    // 24 bits: red, green and blue of every pixel (another depth is read
    // through a copy; the image itself is not changed).
    virtual void WriteImageHex1(const RasterImage& image);
    virtual void WriteImageHex8(const RasterImage& image);
    virtual void WriteImageHex24(const RasterImage& image);
};

// Makes a group element (a picture of the kind: 0 plain, above 0 compound)
// holding the children, which it takes over (the list is left empty).
// Installed by the picture element; null until then, and the readers that
// build groups then hand over the children without a group.
using ElemGroupMaker = SElem* (*)(int kind, std::vector<SElem*>& children);
ElemGroupMaker GetElemGroupMaker();
void SetElemGroupMaker(ElemGroupMaker maker);

// The envelope distortion grid.
class ElemDistortionGrid {
public:
    virtual ~ElemDistortionGrid() = default;
    virtual int FindBox(int x, int y) const = 0;
    virtual void WarpPoint(int box, int x, int y, CPoint* out) const = 0;
};

// Colour names of the palette window, used by the information lines.
class ElemColorNames {
public:
    virtual ~ElemColorNames() = default;
    virtual CString GetColorName(COLORREF color) const = 0;
    // Appends the colour with an empty name when it is not listed yet.
    virtual void AddColorIfMissing(COLORREF color) = 0;
    // The colour that printing uses for a drawing colour.
    virtual COLORREF GetPrintColor(COLORREF color) const { return color; }
};

// Printing colour of a drawing colour: through the open palette window, or
// through the lookup the colour subsystem installs when none is open
// (unchanged when neither is there).
COLORREF ElemPrintColor(COLORREF color);
inline COLORREF (*ElemPrintColorFallback)(COLORREF) = nullptr;

// Null while the palette window is closed.
ElemColorNames* GetOpenPaletteWindow();
void SetOpenPaletteWindow(ElemColorNames* palette);

// Cutting engine types; defined by the cutting subsystem.
class CCutInfo;
class NDecoupe;
