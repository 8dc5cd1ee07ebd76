#pragma once
// Interfaces through which elements reach the subsystems above them (the view,
// the document's history, the cutting engine, the export writers, the envelope
// tool).  The higher subsystems implement them; tests use small doubles.

#include <functional>
#include <vector>

#include "color/device_map.h"
#include "elements/elem.h"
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
    // Document point of a client pixel; the default inverts DocToDevAffine.
    virtual CPoint DevToDocPoint(int x, int y) const;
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
    void WriteImageHex8(const RasterImage& image);
    virtual void WriteImageHex24(const RasterImage& image);
    // Rows of 8 bits given one by one, top row first: row(y) answers the
    // `width` bytes of row y (made as they are asked for, a large picture
    // is never converted whole before its first row is written).
    virtual void WriteRowsHex8(int width, int height, const std::function<const BYTE*(int y)>& row);
    // False once nothing more is wanted (the write was cancelled): the
    // image rows left are not written.
    virtual bool WantsMore() { return true; }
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
};

// Printing colour of a drawing colour: the colour translation of the active
// document window's map, else of the palette's (TranslateColor).
COLORREF ElemPrintColor(COLORREF color);

// Null while the palette window is closed.
ElemColorNames* GetOpenPaletteWindow();
void SetOpenPaletteWindow(ElemColorNames* palette);

// Cutting engine types; defined by the cutting subsystem.
class CCutInfo;
class NDecoupe;

// ---------------------------------------------------------------------------
// Services of the shape elements (ellipse, circle, compound path, shadow,
// registration mark, drill point, dimension lines, template).  Each is
// installed by the subsystem that owns it; until then the shapes do without
// (a null service makes the operation that needs it do nothing).

class EPath;
class CDC;
class RasterImage;
class SGradient;

// The colour layer being cut, as the elements read it from the cut settings.
struct ElemCutLayer {
    COLORREF color = 0xFFFFFFFFu;  // 0xFFFFFFFF (-1): every colour
    bool engraver = false;         // cut every element once per pass
    bool overrideDepth = false;    // the panel's passes and depth replace the element's
    int passes = 1;
    double depth = 0.0;
    int arcQuality = 0;  // below 1: unset
};
inline constexpr COLORREF kEveryColour = 0xFFFFFFFFu;

// The cut job as the elements hand their geometry to it.  The cutting
// subsystem implements it over its job; tests record the calls.
class ElemCutService {
public:
    virtual ~ElemCutService() = default;
    virtual ElemCutLayer Layer(CCutInfo* info) const = 0;
    // The ellipse or circle of the element's bounds, or the pie between the
    // two points, at the element's current engraving depth.
    virtual void CutEllipse(NDecoupe* job, SElem* ellipse, int x1, int y1, int x2, int y2) = 0;
    virtual void CutCircle(NDecoupe* job, SElem* circle, int x1, int y1, int x2, int y2) = 0;
    // One path element: its nodes, arcs as arcs.
    virtual void CutPath(NDecoupe* job, EPath* path) = 0;
    // Plunges at the document point to the depth of the record.
    virtual void DrillPoint(NDecoupe* job, int x, int y, SEngraveDepth depth) = 0;
};
ElemCutService* GetElemCutService();
void SetElemCutService(ElemCutService* service);

// What the shapes that create or replace elements need of the document.
class ElemDocument {
public:
    virtual ~ElemDocument() = default;
    virtual SElemList& ElementList() = 0;
    // Adds with a history entry (a new undo step when asked).
    virtual void AddElementToDocument(SElem* element, bool newStep) = 0;
    // Inserts right after an element of the list (appends when it is not there).
    virtual void InsertElementAfterElement(SElem* after, SElem* element, bool newStep) = 0;
    // Records a history entry of an element before a change.
    virtual void SaveElementForUndoEntry(SElem* element, bool erase, UINT label, bool newStep) = 0;
    virtual void MarkModified() = 0;
    virtual void InvalidateDocumentRect(ElemView* view, const CRect& elementRect) = 0;
};
// The document of the active view, or null.
ElemDocument* GetActiveElemDocument();
void SetActiveElemDocument(ElemDocument* document);

// The text element, reached by the owners of labels and fitted texts.  The
// text subsystem implements it; the element itself is an SElem created by
// its class name "ETextLine".
struct ElemTextInit {
    CString text;        // lines separated by CR LF
    double heightInches = 0.17;
    int deviceX = 0;
    int deviceY = 0;
    CDC* dc = nullptr;
    ElemView* view = nullptr;
    CString fontName;
    BOOL trueType = 1;
    const LOGFONTA* logFont = nullptr;
    BYTE fitHeight = 1;
};

// Text-on-path settings of a text element.
struct ElemTextPathSettings {
    int side = 0;
    int positionKind = 0;
    int placement = 0;
    double spacing = 0.0;
    int caretIndex = 0;
    int direction = 0;      // use offset copies of a closed path: with offsetSide
    int offsetSide = 0;
};

class ElemTextService {
public:
    virtual ~ElemTextService() = default;
    // An empty text element in the current text style.
    virtual SElem* CreateTextLine() = 0;
    virtual void InitText(SElem* text, const ElemTextInit& init) = 0;
    virtual void SetString(SElem* text, const CString& s, CDC* dc, ElemView* view) = 0;
    virtual void SetFont(SElem* text, ElemView* view, CDC* dc, BOOL trueType, const CString& name) = 0;
    virtual CString GetText(SElem* text) = 0;
    // The text without the placeholder character code 1.
    virtual CString GetString(SElem* text) = 0;
    virtual BOOL HitTestChars(SElem* text, ElemView* view, int x, int y) = 0;
    virtual void ResetCharPositions(SElem* text) = 0;
    // 0 left edges, 1 centres, 2 right edges of every line onto x.
    virtual void Align(SElem* text, int alignment, int x) = 0;
    virtual int CharCount(SElem* text) = 0;
    virtual COLORREF GetCharPenColor(SElem* text, int index) = 0;
    virtual COLORREF GetCharFillColor(SElem* text, int index) = 0;
    // The font of one character; false when there is no such character.
    virtual bool GetCharFont(SElem* text, int index, LOGFONTA* logFont, CString* name, BOOL* trueType) = 0;
    // The text's own current font.
    virtual void GetCurrentFont(SElem* text, LOGFONTA* logFont, CString* name, BOOL* ownFont) = 0;
    virtual double GetCharScale(SElem* text, int index) = 0;
    virtual double HeightToFontSize(SElem* text, ElemView* view, CDC* dc, int index, double value) = 0;
    virtual double GetRotation(SElem* text) = 0;
    // Text on a path.
    virtual ElemTextPathSettings GetPathSettings(SElem* text) = 0;
    virtual double GetAdvanceUpTo(SElem* text, int index, CDC* dc, ElemView* view) = 0;
    virtual double GetRangeWidth(SElem* text, int first, int last, CDC* dc, ElemView* view) = 0;
    virtual void ClearChars(SElem* text) = 0;
    // Appends a copy of character index of source to target, its origin at
    // (x, y) and turned by angle (radians) about (rx, ry).
    virtual void AppendPlacedChar(SElem* target, SElem* source, int index, int x, int y, double angle,
                                  int rx, int ry) = 0;
    virtual void UpdateCaret(SElem* text, ElemView* view, CDC* dc, int flag) = 0;
    virtual void MoveCaretTo(SElem* text, ElemView* view, int index) = 0;
    virtual void SetLayoutValid(SElem* text) = 0;
};
ElemTextService* GetElemTextService();
void SetElemTextService(ElemTextService* service);

// The path operations a text laid along a path uses.
class ElemPathOps {
public:
    virtual ~ElemPathOps() = default;
    virtual void SetDirection(EPath* path, int direction) = 0;
    virtual double GetLength(EPath* path) = 0;
    virtual double GetSegmentLength(EPath* path, int kind) = 0;
    // The point and direction angle at a distance along the path.
    virtual void PointAtDistance(EPath* path, double distance, double* angle, CPoint* point, double offset) = 0;
    // Offset copies of the path at the distance (new paths, owned by the caller).
    virtual void BuildTextPathOffsets(EPath* path, double distance, std::vector<EPath*>* out, int flag) = 0;
    // The direction mark of an outline at its first segment (document units).
    virtual void DrawDirectionMark(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2) = 0;
};
// Null until the path operations are installed; the shapes then use plain
// measures of their own.
ElemPathOps* GetElemPathOps();
void SetElemPathOps(ElemPathOps* ops);

// The bitmap and picture elements ("EBitmap", "EPicture"), reached by the
// shadow and the template.
class ElemPictureService {
public:
    virtual ~ElemPictureService() = default;
    virtual BOOL ContainsShadow(SElem* picture) = 0;
    virtual int GetCount(SElem* picture) = 0;
    virtual void SetGradient(SElem* picture, const SGradient* gradient) = 0;
    virtual void SetGradientRect(SElem* picture, const CRect& rect) = 0;
    virtual CString BitmapTitle(SElem* bitmap) = 0;
    virtual int BitmapBitsPerPixel(SElem* bitmap) = 0;
    virtual CSize BitmapResolution(SElem* bitmap) = 0;
    // A new bitmap element holding a copy of the image, completed for the
    // view; null when the image is unusable.
    virtual SElem* MakeBitmap(const RasterImage& image, ElemView* view) = 0;
    virtual void SetPlacement(SElem* bitmap, const CRect& rect) = 0;
};
ElemPictureService* GetElemPictureService();
void SetElemPictureService(ElemPictureService* service);

// The dialogs and the in-place editor that fill template frames; the
// application implements them over its widgets.
struct ElemTemplateTextData {
    double sizeInches = 0.0;
    int alignment = 0;
    CString faceName;
    BOOL trueType = 1;
    LOGFONTA logFont{};
    COLORREF color = 0;
    CString text;  // lines separated by CR LF; returned joined by CR
    CRect rect;
    int sizePoints = 0;
    // Out: whether the size changed, and the new size in the display unit.
    bool sizeChanged = false;
    double newSize = 0.0;
};

// A multi-line editor open over a frame.
class ElemTextEditor {
public:
    virtual ~ElemTextEditor() = default;
    // The editor's lines as it shows them (soft breaks included).
    virtual std::vector<CString> Lines() const = 0;
};

class ElemTemplateDialogs {
public:
    virtual ~ElemTemplateDialogs() = default;
    // The image insertion dialog on the target rectangle, starting from the
    // bitmap element the frame holds (or null).  On OK with an image: true,
    // the image, whether it is to be placed in the frame and whether a new
    // file was loaded.
    virtual bool ChooseImage(ElemView* view, const CRect& target, SElem* current, RasterImage* image, bool* fit,
                             bool* newFile) = 0;
    // The fast text dialog; true on OK with the data filled in.
    virtual bool EditText(ElemView* view, ElemTemplateTextData& data) = 0;
    // The logo library: the chosen logo (a new element owned by the caller),
    // or null.
    virtual SElem* ChooseLogo(ElemView* view) = 0;
    // Opens an in-place editor over a device rectangle (null when none can be).
    virtual ElemTextEditor* OpenEditor(ElemView* view, const CRect& deviceRect, int alignment,
                                       const LOGFONTA& font, const CString& text) = 0;
    // A message of the string table with an OK button.
    virtual void Message(UINT id) = 0;
};
ElemTemplateDialogs* GetElemTemplateDialogs();
void SetElemTemplateDialogs(ElemTemplateDialogs* dialogs);
