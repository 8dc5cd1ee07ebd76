#pragma once
// The document's drawing passes: the elements of a list drawn into a device
// context (screen pass with culling and start numbers), the markers, the
// printable elements of a rectangle, and the selection rendered into a
// raster image.

#include <functional>
#include <vector>

#include "elements/elem.h"
#include "platform/types.h"

class CDC;
class DocView;
class RasterImage;
class SDoc;

// Draws the live elements of list whose bounds with pen (grown by 2 units)
// meet the clip rectangle (client pixels), bottom first, with the raster
// operation rop.  first alone starts the walk there, stop alone ends it just
// before stop; with both the whole list is walked.  With the view's start
// numbers on, each drawn element's start point is kept in doc.m_workPoints
// and numbered afterwards.  Answers the number of start points kept; a null
// dc draws nothing and answers 0.
int DrawElementRange(SDoc& doc, SElem* first, SElem* stop, DocView* view, CDC* dc, const CRect& clip,
                     SElemList& list, int rop);

// The same walk with a pass kind: 2 starts at the first live selected
// element, 1 ends before it (and writes no numbers); any other value is
// DrawElementRange.
int DrawListRange(SDoc& doc, int passKind, SElem* first, SElem* stop, DocView* view, CDC* dc,
                  const CRect& clip, SElemList& list, int rop);

// The document's markers: circles with crosses, the current one dark red.
void DrawMarkers(SDoc& doc, DocView* view, CDC* dc, const CRect& clip, int rop);

// Printing and the logo library: every live printable element whose bounds
// (without pen) meet the clip rectangle (document units) draws itself at the
// current drawing scale.
void DrawElementsInRect(SDoc& doc, CDC* dc, const CRect& clip);

// The progress dialog of a long rendering, as the rendering uses it.
class RenderProgress {
public:
    virtual ~RenderProgress() = default;
    virtual void SetRange(int low, int high) = 0;
    virtual void StepIt() = 0;
    virtual bool Cancelled() const = 0;
    // Runs pixel work that touches no window (the image's surface opened
    // and let go, a picture drawn into it) and returns once it has ended;
    // a long export runs it on a thread of its own, the window taking its
    // events meanwhile.
    virtual void PixelsAside(const std::function<void()>& work) { work(); }
};

// Draws the selected elements (every live element while the high-quality
// flag is already set, as during printing) into the image, which stands for
// the document rectangle left, bottom, right, top; offsets in pixels. The
// image's resolution gives the document units of a pixel, or with fit the
// rectangle spread over the whole image does.
// Answers 0 when the image has no pixels, when there is nothing to draw,
// when no device context could be opened on the image (logged), or when the
// user cancelled; 1 otherwise.
int RenderSelectionBitmap(SDoc& doc, RenderProgress* progress, RasterImage* bitmap, int left, int bottom,
                          int right, int top, int offsetX, int offsetY, int fit = 0);

// The elements an element contributes to a rendering, in drawing order.
// Container elements install their rule here (a compound path gives its text
// then its path, dimension lines give their line paths); by default an
// element contributes itself.
using RenderPartsRule = std::function<bool(SElem*, std::vector<SElem*>&)>;
void SetRenderPartsRule(RenderPartsRule rule);

// The string id of the text logged, in the program's language, when no
// device context can be opened on an export image.
inline constexpr UINT kExportDcError = 90619;
