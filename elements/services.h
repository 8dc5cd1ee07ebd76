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

// Text sink of the Illustrator and EPS writers.  The helpers below format
// through WriteString; a writer may override them but need not.
class ElemTextOutput {
public:
    virtual ~ElemTextOutput() = default;
    virtual void WriteString(const CString& text) = 0;

    // "%f %f m\n" for a first point, else "%f %f l\n"; document units x 0.0072.
    virtual void WriteMoveLineTo(int x, int y, BOOL first);
    // The points as one path (first with m, the others with l), then
    // "closepath\n", then "clip\n" when clip is set.
    virtual void WriteClosedPolygon(const std::vector<CPoint>& points, BOOL clip);
    // Image rows, first (top) row first, one text line each, every byte as
    // two upper-case hexadecimal digits:
    // 1 bit: the row's first ceil(width / 8) bytes, as stored;
    virtual void WriteImageHex1(const RasterImage& image);
    // 8 bits: the row's width bytes (nothing for another depth);
    virtual void WriteImageHex8(const RasterImage& image);
    // red, green and blue of every pixel (images of another depth are read
    // through a 24-bit copy; the image itself is not changed).
    virtual void WriteImageHex24(const RasterImage& image);
};

class SGradient;
class RasterImage;

// The EPS writer as the element bodies use it: the text sink plus the drawing
// primitives.  Coordinates are document units, written as points (x 0.0072).
// An element's EPS body receives its writer as an ElemTextOutput; the file
// writer is always one of these (dynamic_cast to reach the primitives).
class ElemEpsWriter : public ElemTextOutput {
public:
    // "x y m" with the move flag, else "x y l".
    virtual void WriteMoveLineTo(int x, int y, BOOL move) = 0;
    // "x1 y1 x2 y2 x3 y3 c".
    virtual void WriteCurveTo(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
    // "cx cy r a1 a2 arc" (arcn when direction is non-zero); the arc
    // continues from the current point, which the caller has reached.
    virtual void WriteArc(int startX, int startY, int centreX, int centreY, int direction,
                          int companion, int endX, int endY) = 0;
    // "r g b setrgbcolor"; the fill flag does not change the text.
    virtual void WriteRgbColor(COLORREF color, BOOL fill) = 0;
    // A move and lines through the points, "closepath", and "clip" when asked.
    virtual void WriteClosedPolygon(const std::vector<CPoint>& points, BOOL clip) = 0;
    // The gradient painted over the rectangle (the caller has set the clip).
    virtual void WriteFillByKind(int left, int bottom, int right, int top, const SGradient* gradient) = 0;
    // Pixel rows as hexadecimal text: 24-bit red, green, blue; 8-bit bytes;
    // 1-bit packed bytes.  The image itself is not changed.
    virtual void WriteHexRgb(const RasterImage& image) = 0;
    virtual void WriteHex8(const RasterImage& image) = 0;
    virtual void WriteHex1(const RasterImage& image) = 0;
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
