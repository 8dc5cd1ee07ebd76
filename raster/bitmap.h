#pragma once
// EBitmap: a raster image placed on a document rectangle.  The pixels live in
// the image record; the element adds where the image sits (the placement
// rectangle and the five corner points of the turned or slanted picture), an
// optional clip mask of closed paths, a magic-ruler scale, an optional
// comment sound file and a title.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "elements/elem.h"
#include "platform/datetime.h"
#include "platform/gfx/raster_image.h"

namespace imaging {
enum class CodecError;
}

class CenterLineGrid;
class EPath;
class OperationProgress;
class EPicture;
class SDoc;
class CProgressSink;

// The image record: the picture and what is known about it.
struct CBitmapRecord {
    double m_rulerScale = 0.0;  // magic-ruler scale 1:x, 0 = none
    int m_rulerUnit = 0;        // 0 inch, 1 foot, 2 cm, 3 m
    CString m_commentFile;      // full path of the comment file in the Media folder, or empty
    CString m_title;
    CTime m_created;
    int m_slantAngle = 0;       // whole degrees, accumulated
    int m_rotationAngle = 0;    // whole degrees, accumulated
    CSize m_pixelSize;          // pixel size of the image held
    RasterImage m_bitmap;       // the picture; unallocated when there is none
};

// Where the cancel of a long pixel loop is asked (a progress dialog).
class CProgressSink {
public:
    virtual ~CProgressSink() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void StepIt() = 0;
    // True (once) when the user asked to stop.
    virtual bool PollCancel() = 0;
};

class EBitmap : public SElem {
    DECLARE_SERIAL(EBitmap)

public:
    EBitmap();
    ~EBitmap() override;

    // ---- lifetime and set-up ----
    void SetPlacement(CRect rect);
    // Completes the element after a picture was put into the record: title,
    // creation time, pixel sizes, top-left rows, bounds from the resolution.
    int SetupAfterLoad();
    // Reads an image file into a new element (set up, one pixel per inch
    // when the file names no resolution). Null with a user-facing message in
    // *error when the file cannot be read.
    static EBitmap* LoadFromFile(const std::filesystem::path& path, CString* error);
    // What the user is told of a picture file that could not be read for
    // `why` (not found, not supported, damaged, too large), with its name.
    static CString LoadFailureText(imaging::CodecError why, const std::filesystem::path& path);
    // Reads an image file into this element, replacing its picture: bounds
    // from the file's resolution (one inch a pixel without one), placed at
    // the origin.  targetBitsPerPixel above 0 lowers deeper files to it.
    // Metafiles (.wmf, .emf) are drawn into a picture at screen resolution.
    // 1 when loaded; 0 leaves the element without a picture, with *tooLarge
    // (when given) telling whether the picture was beyond what the program
    // holds rather than unreadable.  A metafile is drawn at the size its
    // vectors take; how its reading went (damaged, cut short) is in
    // *metafile when given.  *cutShort (when given) tells a picture loaded
    // from a file whose data stops before its end (grey or blurred in
    // places).
    int LoadImageFile(const std::filesystem::path& path, int targetBitsPerPixel = 0, bool* tooLarge = nullptr,
                      struct MetafileResult* metafile = nullptr, bool* cutShort = nullptr);
    // A metafile file read as drawing elements, added to the document as one
    // group with one undo step, sized as the metafile's frame says.  The
    // number of elements added to the group (0 when nothing was read); the
    // reading's report in *report.
    static int ImportMetafile(SDoc& doc, const std::filesystem::path& path, struct MetafileResult* report = nullptr);
    // The same from enhanced-metafile bytes (the clipboard's); the group keeps
    // the metafile's coordinates (the paste places it as the file import
    // does); the reading's report in *report.
    static int PasteMetafile(SDoc& doc, const std::vector<BYTE>& bytes, struct MetafileResult* report = nullptr);
    // An image element made from a device-independent bitmap placed on the
    // rectangle; null when the bitmap cannot be read.
    static EBitmap* FromDib(const std::vector<BYTE>& header, const std::vector<BYTE>& bits, int left, int bottom,
                            int right, int top);
    void FlipHorizontalAboutCentre(BOOL withMask);
    void FlipVerticalAboutCentre(BOOL withMask);
    void ResetCornersFromBounds();
    // The Media-folder path under which a comment file of that name is kept:
    // the plain file name (no folder part may leave the Media folder), with
    // a number put before ".wav" until the name is free. Empty for a name
    // that is no plain file name.
    static CString MakeMediaFileName(const CString& path);
    static BOOL CopyCommentFile(const CString& source, const CString& target);

    // ---- element interface ----
    void Serialize(CArchive& ar) override;
    BOOL IsSameClassAs(SElem* other) override;
    void WriteAI(ElemTextOutput* out, void* window) override;
    void WriteEPS(ElemTextOutput* out, int flag) override;
    void CountSegments(int* c1, int* c2, int* c3, int* c4, int* c5, int* c6, int* c7) override;
    BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                        int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                        BOOL soften, ElemView* view) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;
    void Describe(ElemView* view, std::vector<CString>* lines) override;
    BOOL HitTest(ElemView* view, int x, int y, int tolerance) override;
    void ReadAttributeBlock(CFile* file, int* count) override;
    void WriteAttributeBlock(CFile* file, int flag) override;
    void DrawForExport(ElemView* view, CDC* dc, int a, int b, int c, int d, int e) override;
    void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
    void DrawPrintable(CDC* dc, double scale, CRect clip) override;
    void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
    void Scale(int x0, int y0, double factor, BOOL flag) override;
    void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag) override;
    BOOL IsBitmap() override { return 1; }
    void CopyFrom(SElem* other) override;
    SElem* Clone() override;
    void Move(int fromX, int fromY, int toX, int toY) override;
    // Horizontal slant about the line y = referenceY (the second argument
    // carries the same y).
    void Transform(int referenceY, int a, double angle, int b, int c) override;
    void Rotate(int cx, int cy, double angle) override;
    void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d) override;
    // The picture's outline as closed paths the caller owns (the contour of
    // a picture goes round it): the paths of its mask for a cut-out, else
    // the four corners it is drawn in.
    void AppendWeldOutlines(CDC* dc, std::vector<EPath*>& outlines) override;

    // ---- geometry ----
    void MirrorHorizontal(int x1, int y1, int x2, int y2, int dx, int dy, BOOL withMask);
    void MirrorVertical(int x1, int y1, int x2, int y2, int dx, int dy, BOOL withMask);
    void FitPlacementToImage(int kind);
    // Slants the pixels by hundredths of a degree as imaging::Shear does,
    // the width growing to hold them; pixels of unequal resolutions are made
    // square first, so that they lean as the outline does. The pixel sizes
    // follow; false, and nothing changed, when a step fails.
    bool ShearPixels(int hundredths);
    void RotateCorners(int cx, int cy, double angle);
    void SkewCorners(int ignored, int baseY, double angle);
    CRect GetCornersBounds() const;  // left, bottom, right, top slots as element bounds
    void UpdateRotationExtent();
    CSize GetRotationExtent() const;
    // Document point -> (column, row) of the picture and back. Rows count
    // down from the upper edge; a point on the lower edge gives row h and
    // callers that read pixels clamp.
    CPoint DocToPixel(CPoint p) const;
    CPoint PixelToDoc(CPoint pixel) const;
    CPoint DocToPixelInRect(CPoint p, const CRect& rect, int width, int height) const;
    static CPoint PixelToDocInRect(CPoint pixel, const CRect& rect, int width, int height);
    // The colour-fill bitmap tool: fills the area of the surface colour.
    int FloodFillImage(int x, int y, COLORREF surface, COLORREF fill);
    // The polygon-fill bitmap tool: the document points (converted to
    // pixels in place) drawn with the current pen and brush.
    void StrokePolygonOnImage(std::vector<CPoint>& points);

    // ---- drawing ----
    void DrawToPrinter(CDC* dc, CRect clip);
    void DrawRulerBadge(ElemView* view, CDC* dc);
    void DrawCommentBadge(ElemView* view, CDC* dc);
    BOOL HitCommentBadge(ElemView* view, int x, int y);
    CRect CommentBadgeRect(ElemView* view) const;
    CRect RulerBadgeRect(ElemView* view) const;

    // ---- output ----
    // Throws a CString carrying the reason when the file cannot be written
    // or the write was cancelled; nothing is left at the path then. Given
    // `goOn`, the write tells it how far it is (in percent) in place of
    // showing its own window, and is cancelled once it answers false (a
    // write done away from the window's thread).
    int ExportPng(const std::filesystem::path& path, const RasterImage* image, int bitsPerPixel, int alpha,
                  const RasterImage* alphaImage, const CString texts[4],
                  const std::function<bool(int percent)>& goOn = {});
    int ExportPng(const CString& path, const RasterImage* image, int bitsPerPixel, int alpha,
                  const RasterImage* alphaImage, const CString texts[4]);

    // ---- pixel operations ----
    int SeparateColors(unsigned space, SDoc* doc, int keepColor);
    int SetColorResolution(int bitsPerPixel, int flags);
    int InvertColors();
    EBitmap* Resample(int makeCopy, double factor);
    EBitmap* ReduceResolution(int makeCopy, double divisor);
    // Projective warp of rows (8 or 24 bits) onto the quadrilateral of the
    // four corners (row fraction, column fraction each). 1 when done, 0 for
    // another depth, corners that make no quadrilateral, or a cancel.
    static int WarpPerspective(const BYTE* source, int bitsPerPixel, int bytesPerRow, int rowCount, BYTE* dest,
                               const double corners[8], CProgressSink* progress);

    // ---- tracing ----
    // True when the red, green and blue bytes of the two colours lie at most
    // tolerance apart (straight-line distance).
    static bool ColorWithinTolerance(COLORREF color, COLORREF reference, double tolerance);

    // ---- centre lines and photo-cut hatching ----
    // Thins the dark pixels of the image (made 8 bits deep first) to centre
    // lines and adds each line of four points or more to the document as an
    // open yellow path, one undo step per line: over the image with placeOver
    // 1, one image width to its right with 0. The image keeps what the
    // tracing left of the skeleton, dark on light. False when the optional
    // cleaning before the tracing was cancelled.
    bool VectorizeCenterLines(SDoc& doc, int placeOver);
    // The tracing of an 8-bit buffer (0 dark, anything else light) of rows x
    // stride bytes: thins, follows the lines into the document, and rewrites
    // the buffer (0 where skeleton is left, 255 elsewhere).
    bool TraceCenterLines(BYTE* buffer, int rows, int stride, SDoc& doc, int placeOver);
    // One step along the skeleton from (column, row), moving them: 2 the
    // line goes on, 3 a junction or an end (the pixel left is removed), 4 stop.
    static int StepAlongSkeleton(const CenterLineGrid& grid, int& row, int& column);
    // Fills the empty path with the closed serpentine hatch line of a
    // black-and-white or grey image: lines bands, the passes at least
    // minWhite above and minBlack below each band's centre (inches), lead-in
    // and lead-out of |offset| inches on the right when offset is positive,
    // on the left otherwise. The image becomes 24 bits deep. False for a
    // colour image, a cancel, or an image too low for one band. The progress
    // window, when given, is opened ("Traitement") for the run and closed.
    bool BuildPhotoCutPath(EPath* path, int lines, double minWhite, double minBlack, double offset,
                           OperationProgress* progress = nullptr);
    // Mean lightness (0 black to 1 white) of the |count| pixels of the column
    // above (count < 0) or below (count > 0) the row; 0 for a count of 0.
    static double SampleBrightness(const RasterImage& image, int column, int row, int count);

    // ---- region outlines and speck removal ----
    // The followers walk a region's border eight directions at a time and
    // leave its outline, closed, in m_contour.  A null source reads this
    // element's own picture; pixels outside it read as all bits set.
    // Region of the colours within tolerance of reference (true beyond 32
    // points; points appended, the caller empties the buffer first).
    bool TraceToleranceOutline(const RasterImage* source, int x0, int y0, COLORREF reference, unsigned tolerance);
    // Region of exactly one colour; replaces the buffer (true from 21 points).
    bool TraceColorOutline(const RasterImage* source, int x0, int y0, COLORREF color);
    // The outer border of the 4-connected region of exactly one colour whose
    // top-left pixel is (x0, y0) (the pixel above it is of another colour),
    // along pixel edges, in half pixels (pixel x spans 2x..2x + 2): the
    // corners where it turns, clockwise, closed; the steps of a slanting
    // border (a side one pixel long between a right and a left turn) by
    // their middles.  Replaces the buffer; false for a region of fewer than
    // 24 pixel edges.
    bool TraceRegionEdges(const RasterImage& image, int x0, int y0, COLORREF color);
    // The same over a picture of one byte a pixel (w x h, rows top down),
    // the region of the start cell's value.
    bool TraceRegionEdges(const std::uint8_t* cells, int w, int h, int x0, int y0);
    // The same over a picture of one colour value a pixel.
    bool TraceRegionEdges(const std::uint32_t* cells, int w, int h, int x0, int y0);
    // The same over a picture of columns.size() x rows.size() pixels that a
    // picture of one byte a pixel (stride w) stands for: its pixel (x, y) is
    // cell (columns[x], rows[y]), as a picture is read in a copy of it
    // enlarged by repeating its pixels.  The buffer holds whatever border
    // was walked, even one too short to count.
    bool TraceRegionEdges(const std::uint8_t* cells, int w, const std::vector<int>& columns,
                          const std::vector<int>& rows, int x0, int y0);
    // The border of the 4-connected region of exactly one colour (or of
    // the colours within tolerance of reference) that runs down the right
    // edge of pixel (x0, y0), whose right-hand neighbour is outside the
    // region: along pixel edges, in half pixels, closed, as
    // TraceRegionEdges gives it; nothing lies beyond the picture.  Replaces
    // the buffer; false for a border of fewer than 24 pixel edges (or when
    // the pixel's right edge is no border).
    bool TraceColorEdges(const RasterImage* source, int x0, int y0, COLORREF color);
    bool TraceToleranceEdges(const RasterImage* source, int x0, int y0, COLORREF reference, unsigned tolerance);
    // Pixel-corner outline of the black shape holding (x0, y0) in bitmap;
    // every pixel the walk leaves turns white.  Appends; true beyond 4
    // points, false also when Esc stopped it or it grew too long.
    bool TraceBlackOutline(RasterImage& bitmap, int width, int height, int x0, int y0);
    // One step of each follower: the direction (0 north, clockwise to 7
    // north-west) or -1.
    int NextToleranceOutlineDirection(const RasterImage* source, int previous, double x, double y,
                                      COLORREF reference, unsigned tolerance) const;
    int NextColorOutlineDirection(const RasterImage* source, int previous, double x, double y, COLORREF color) const;
    int NextBlackOutlineDirection(RasterImage& bitmap, int previous, int x, int y, int value);
    // Asked between the black follower's steps: lets the program handle its
    // pending input and says whether Esc was pressed.  Unset: never.
    static inline bool (*s_escapePressed)() = nullptr;
    // Majority filter of the picture in place after painting its outer ring
    // in frameColour: a pixel with fewer than level (1..7) neighbours of its
    // own colour takes the neighbours' most frequent colour.  False when
    // cancelled through progress.
    bool DespeckleColors(int level, COLORREF frameColour, CProgressSink* progress = nullptr);
    // The same rule on 8-bit rows into dest (holding a copy of source): a
    // pixel with at most tolerance (1..7) equal neighbours is voted; the
    // outer ring is left as it is.  False when cancelled.
    static bool CleanPixelBuffer(const BYTE* source, BYTE* dest, int rows, int stride, int tolerance,
                                 CProgressSink* progress = nullptr);

    // ---- fields, in declared order ----
    CSize m_placedPixelSize;
    CSize m_rotationExtent;
    int m_clipToCorners = 0;
    int m_imageState = 1;
    int m_fitOnRotate = 1;
    CRect m_placement;  // left, lower edge (top slot), right, upper edge (bottom slot)
    CPoint m_corners[5];
    CBitmapRecord* m_pImage = nullptr;
    RasterImage m_auxBitmap;
    std::vector<CPoint> m_outline;
    int m_hasClipMask = 0;
    EPicture* m_pClipMask = nullptr;
    // The outline the tracers found last, in pixels (column, row from the
    // top row); the tracing tools read it. Never stored in files.
    std::vector<CPoint> m_contour;

private:
    void ScaleGeometry(double factor, int x0, int y0);
    EBitmap* ResampleTo(int makeCopy, int width, int height, double g, bool reduce);
    void SetClipMask(EPicture* mask);
    void StoreElementPart(CArchive& ar, int level);
    bool LoadElementPart(CArchive& ar, int level);
    void WriteMaskBlock(CArchive& ar);
    void ReadMaskBlock(CArchive& ar, int minimumPoints);
    void WriteGeometryBlock(CArchive& ar);
    void ReadGeometryBlock(CArchive& ar);
    void WriteRows(CArchive& ar, bool roundUp);
    void ReadRows(CArchive& ar, int width, int height, int bpp, int order, const std::vector<RGBQUAD>* palette,
                  bool roundUp, int view);
    void WriteCommentFile(CArchive& ar);
    void ReadCommentFile(CArchive& ar);
    void AfterPixelsLoaded(int level);
};

// Magic numbers recognised in the compressed pixels of a stored image.
bool IsDecodableImageBlob(const BYTE* data, std::size_t size);
