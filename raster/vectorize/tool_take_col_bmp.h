// The vectorising tool (id 22): a click on an image traces the region under
// the pointer into a closed path, either the region of exactly the clicked
// colour or the region of colours near it (the magic contour, which the
// Contour Cut panel drives); or hatches the image into one cutting line
// (photo cut); or traces the centre lines of a black-and-white drawing.
#pragma once

#include <functional>
#include <memory>

#include "platform/cstring.h"
#include "platform/types.h"
#include "tools/tool.h"

class OperationProgress;

class CProgressSink;
class EBitmap;
class EPath;
class RasterImage;
class SDoc;
class SElem;
class SView;

// What the vectorising tool shares with the Contour Cut panel: the panel
// itself lives in the program's window layer.
class ContourCutPanel {
public:
    virtual ~ContourCutPanel() = default;
    virtual bool IsPanelVisible() const = 0;
    virtual void HidePanel() = 0;
    // Puts the inline / outline slider at a position (200 = no offset).
    virtual void SetOffsetPosition(int position) = 0;

    CPoint m_clickPoint;            // client point of the last pick
    UINT m_clickFlags = 0;          // its mouse flags
    SView* m_view = nullptr;        // the view the panel works on
    SElem* m_traced = nullptr;      // the outline the tool added last
    int m_lastPosition = 0;         // the last slider position handled
    int m_tolerance = 30;           // "Tolerance" slider
    int m_smoothing = 1;            // "Smoot" slider
};
// The one panel, null until it is first opened and after it is destroyed.
inline ContourCutPanel* g_pContourCutPanel = nullptr;

class SToolTakeColBmp : public STool {
public:
    enum Mode { kFlat = 0, kMedium = 1, kAutomatic = 2, kCut = 3, kCentreLine = 4 };

    SToolTakeColBmp();

    // Tolerance stored; the mode by the name (string 2413 flat, 2414 medium,
    // 2704 cut, letter case ignored; any other name: flat).
    void SetModeByName(const CString& name, double tolerance);

    void Deactivate(SView* view, CDC* dc) override;
    const char* GetName() const override { return "SToolTakeColBmp"; }
    void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
    void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;
    // Puts the tool's prompt in the status bar: a click on a picture starts
    // the work.  The commands that make the tool current call it.
    void ShowPrompt();

    // Pixel (px, py) of an image on the placement rectangle r0..r3 (left,
    // lower edge, right, upper edge) of width x height pixels: one rectangle
    // width to the right of the pixel's place over the image, y counted from
    // the lower edge.  (0, 0) for an image of 1 pixel or less either way.
    static CPoint PixelToDocPoint(int px, int py, int r0, int r1, int r2, int r3, int width, int height);
    // The contour buffer of source (the image or a copy of it, maybe of
    // another pixel size) as a new path in document units over the image
    // (a move, then lines), on the image when the placement flag is set,
    // else beside it on the right.  Null when the buffer is empty.  The
    // buffer counts in pixels, or in 1/scale of a pixel.
    EPath* PathFromContour(const EBitmap& source, const EBitmap& image, int scale = 1) const;

    // Whole-image passes: every region of the picture becomes a closed
    // path, all of them added in one undo step.  The batch pass drops the
    // first region it meets (the background at pixel (1, 1)); a 1-bit
    // picture gives black-pen outlines filled with the region's colour, any
    // other depth borderless filled ones.  select: the new outlines come
    // selected.
    void VectorizeBitmap(bool select, SView* view, EBitmap* image);
    // The whole-image click: every region of the topmost picture under the
    // client point becomes an outline, the raw contour kept in each for
    // refits; the picture's background, the region just inside its top
    // left corner when it reaches every side, is left out, as the batch
    // pass leaves out the region it meets first.  The new outlines come
    // selected, and nothing else.
    // Pictures of two colours (or 1 bit a pixel) are traced on a copy
    // enlarged to at least 4 inches; their lines and arcs are fitted as the
    // batch pass fits them, to the picture's own pixel edges (Bezier curves
    // to the copy's contour).  Pictures of more colours need a
    // colour count chosen first: they are traced only when s_reduceColours
    // gives one.  False when no picture is under the point (the user was
    // told why); true when one was, traced or not.
    bool VectorizeClickedBitmap(SView* view, int x, int y);
    // Brings a 24-bit picture down to a colour count the user chooses;
    // false when the user declined.  Unset: such pictures are not traced.
    static inline std::function<bool(SView*, RasterImage&)> s_reduceColours;
    // The dark shapes of an 8-bit bitmap (one byte a pixel) that came from
    // an image placed on left..top: yellow hollow outlines, whitening the
    // bitmap as they are walked.  The union of their bounds.
    CRect OutlineBlackShapes(SView* view, RasterImage& bitmap, int bytesPerRow, int height, int left, int bottom,
                             int right, int top);

    // The selected traced paths fitted again from the raw contour each keeps,
    // with the current fitting flags: Bezier curves, or arcs and lines
    // (corners kept when corner detection is on; points thinned twice with
    // the curve flag).  A path moved since it was traced is rebuilt where
    // its last move put it.  Paths without a raw contour are left as they
    // are.  One undo step for all the paths changed.
    void RefitSelectedPaths(SView* view);

    // Asked whether the font identification window is open (its picks get
    // fewer points).  Unset: closed.
    static inline bool (*s_fontIdentificationOpen)() = nullptr;

    // The progress window a photo-cut click shows while it hatches (its
    // Cancel stops the hatching).  Unset or giving none: no window.
    static inline std::function<std::unique_ptr<OperationProgress>()> s_photoCutProgress;

    double m_tolerance = 1.0;
    int m_wholeImage = 0;
    int m_cancel = 0;
    int m_cleanTolerance = 0;
    int m_useClean = 0;
    int m_placeOnImage = 0;
    BYTE m_cornerDetection = 0;
    BYTE m_bezier = 0;
    BYTE m_curve = 0;
    int m_mode = kFlat;

private:
    // The topmost live picture under the client point, groups passed over;
    // null when there is none (the user was told why: a group holding a
    // picture asks for it to be broken, anything else for a click on a
    // picture).
    EBitmap* FindImageAt(SView* view, int x, int y) const;
    void PickExactColour(SView* view, EBitmap* image, int x, int y);
    void PickMagicContour(SView* view, EBitmap* image, int x, int y);
    // The serpentine cutting line of a black-and-white or grey image.
    void PickPhotoCut(SView* view, EBitmap* image);
    // The centre lines of a black-and-white drawing, then outlines of the
    // dark pixels they leave.
    void PickCentreLines(SView* view, EBitmap* image);
    void AddTracedPath(SView* view, EPath* path);
    bool Poll(CProgressSink* progress);
};

// The tool object, registered under id 22 on first use.
SToolTakeColBmp& TakeColBmpTool();
