// SView: the drawing window of one document, without the toolkit.  It maps
// document units (1/10000 inch, y up) to client pixels (y down) and back,
// keeps the zoom and its history, scrolls by moving its origin, hands every
// mouse and key message to the current tool, owns the selection tracker and
// draws the page, the elements, the guides and the grid through a CDC.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "document/services.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/types.h"
#include "view/dev_mapping.h"
#include "view/sel_tracker.h"
#include "view/view_host.h"

class CDC;
class SDoc;
class EPath;
class STool;

// Program-wide settings the view and the tools read (start-up defaults).
struct ViewSettings {
  double gridStep = 1.0;  // in the display unit; grid drawn when above 0
  int snapGrid = 0;       // "Snap Grid"
  int snapMode = 1;       // "Snap mode"
  int snapTol = 5;        // "Snap Tol", pixels
  int enableDrag = 1;     // "EnableDrag"
  int lineMag = 1;        // "LineMag": moved selections snap to the guides
  int precision = 3;      // "Precision"
  int undoDepth = 40;     // "Undo": also bounds the zoom history
  COLORREF background = RGB(160, 160, 160);
};
ViewSettings& GetViewSettings();
// The step of the grid as the view draws it (the display unit), in document
// units; 0 when no grid is drawn.
double GridStepDocUnits();
// The grid point nearest to p (document units), on the grid drawn.
CPoint SnapToDrawnGrid(CPoint p);

// One view state of the zoom history.
class SZoomRecord {
 public:
  void Set(double sx, double sy, int ox, int oy, int totalW, int totalH, int lineW, int lineH, int posX,
           int posY);
  void Get(double* sx, double* sy, int* ox, int* oy, int* totalW, int* totalH, int* lineW, int* lineH,
           int* posX, int* posY) const;

 private:
  double m_sx = 1, m_sy = 1;
  int m_ox = 0, m_oy = 0, m_totalW = 0, m_totalH = 0, m_lineW = 0, m_lineH = 0, m_posX = 0, m_posY = 0;
};

// Scroll-bar codes.
enum : int {
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
  SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8
};

class SView : public DocView, public PathViewMetrics {
 public:
  explicit SView(SDoc* doc = nullptr, ViewHost* host = nullptr);
  ~SView() override;
  SView(const SView&) = delete;
  SView& operator=(const SView&) = delete;

  // The display switches kept in the profile ("Preference": "ShowCoords",
  // "Construction", "ShowPage", "ShowGrid", "ShowPrintPage", "PageC").  The
  // printer-page flag always starts off, whatever the profile says.
  void LoadDisplayFlags();
  void SaveDisplayFlags() const;

  SDoc* GetDocument() const { return m_doc; }
  void SetDocument(SDoc* doc) { m_doc = doc; }
  ViewHost& Host() const { return *m_host; }
  void SetHost(ViewHost* host);

  // ---- coordinates ----
  int DocToDevX(int x);
  double DocToDevXExact(double x);
  int DocToDevY(int y);
  double DocToDevYExact(double y);
  int DevToDocX(int x) const;
  int DevToDocY(int y) const;
  CPoint DevToDoc(int x, int y) const override;
  CPoint DocToDev(int x, int y) const override;
  // The mapping DocToDev applies now (see DocToDevPoints).
  DevMapping DocToDevMapping() const { return DevMapping{m_sx, m_sy, OriginX(), OriginY(), m_flipH}; }
  // The document point at the device origin, to a fraction of a unit: a
  // scroll moves it by a whole number of pixels, which is seldom a whole
  // number of units (m_ox and m_oy are it rounded).
  double OriginX() const { return m_ox == m_fineOx.of && m_sx == m_fineOx.scale ? m_fineOx.at : m_ox; }
  double OriginY() const { return m_oy == m_fineOy.of && m_sy == m_fineOy.scale ? m_fineOy.at : m_oy; }
  // Device rectangle → document rectangle in the element layout: the second
  // member is the document y of the device bottom.
  CRect DevToDocRect(int l, int t, int r, int b) const;
  CRect DevToDocRect(const CRect& d) const override { return DevToDocRect(d.left, d.top, d.right, d.bottom); }
  CRect DocToDevRect(int l, int t, int r, int b) const override;
  double ToDisplayUnit(double length) const override;
  double FromDisplayUnit(double length) const;

  // ---- element and document services ----
  void InvalidateArea(const CRect* rect, BOOL erase) override;
  CRect GetVisibleArea() const override { return m_visibleArea; }
  CRect VisibleDeviceArea() const override { return CRect(0, 0, m_clientW, m_clientH); }
  double DocUnitsPerPixel() const override { return m_sx; }
  void DocToDevAffine(double m[6]) const override;
  CSize ClientSize() const override { return CSize(m_clientW, m_clientH); }
  bool NodeMarkersShown() const override { return m_showConstruction != 0; }
  bool StartNumbersShown() const override { return m_showElementOrder != 0; }
  double DeviceCoordinateLimit() const override { return 32000.0; }
  double DocUnitsPerPixelX() const override { return m_sx; }
  double CoordinateLimit() const override { return 32000.0; }
  void DiscardTracker() override { RemoveTracker(); }
  void InvalidateSelectionMarks() override;
  int CurrentToolId() const override;
  void DrawRectSafe(CDC* dc, int l, int t, int r, int b);

  // ---- window ----
  // The client area changed size (the first non-empty size zooms to the page).
  void OnSize(int cx, int cy);
  // Sets the client size without any zoom (tests and the widget's start).
  void SetClientSize(int cx, int cy);
  void InitScreenArea(int width, int height);
  std::unique_ptr<CDC> CreateClientDC();
  // The view's preparation of a context: viewport origin (0,0), NOTXOR.
  void OnPrepareDC(CDC* dc);

  // ---- input (client pixels) ----
  void OnLButtonDown(UINT flags, int x, int y);
  void OnLButtonUp(UINT flags, int x, int y);
  void OnMouseMove(UINT flags, int x, int y);
  void OnLButtonDblClk(UINT flags, int x, int y);
  void OnRButtonDown(UINT flags, int x, int y);
  void OnRButtonUp(UINT flags, int x, int y);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnMouseWheel(UINT flags, int delta);
  // A key or a command that acts while the button is held ends the drag
  // first, as letting go where the pointer last was would; the moves that
  // follow are the pointer's alone and the release does nothing. False
  // when no drag was under way (nor while a mouse message is being handled).
  bool EndDrag();
  // The context menu of the current tool at a client point; Shift+F10 opens
  // it at (5, 5).
  void OnContextMenu(CPoint client);
  void OnHScroll(int code, int position);
  void OnVScroll(int code, int position);
  // The cursor for the pointer at a client point (hit test of the tracker and
  // the tool's cursor); also handed to the host.
  ViewCursor OnSetCursor(CPoint p);
  void ScrollH(int code, int position);
  void ScrollV(int code, int position);
  void AutoScrollH(int dx, bool trackerAware);
  void AutoScrollV(int dy, bool trackerAware);
  void AutoScroll(int dx, int dy) override {
    if (dx) AutoScrollH(dx, false);
    if (dy) AutoScrollV(dy, false);
  }
  void ShowCoordinates(int x, int y);
  void ShowSelectionSize();
  void PrepareToolSwitch(BOOL repaint);

  // The first set-up of a window: the work of a run that ended abnormally
  // ("Document.sav" in the user's data folder) is offered for reloading,
  // then the view shows all elements.
  void OnInitialUpdate();
  // The offer of that work alone; true when it was taken into the drawing.
  bool RecoverLastWork();

  // A panel or palette change of the drawing is about to be made: a gesture
  // waiting for a click in this view (F3 after its first) gives up what it
  // put in first, as before a command of the menus.
  void BeforePanelChange();

  // ---- attributes of the colour and pen panels ----
  // Applies each pending attribute (fill colour, pen colour, pen style, brush
  // style, in that order) to the selection and clears it; nothing while the
  // cutting panel holds the view.
  void ApplyPendingAttributes();
  void ApplyPenStyle();
  void ApplyPenWidth();
  void ApplyBrushHatch();
  void ApplyLineCap();
  void ApplyLineJoin();
  void ApplyMiterLimit();

  // ---- zoom ----
  void SetViewArea(CRect r, bool push);
  void ZoomToRect(CRect d);
  void ZoomAroundCentre(CPoint p, bool zoomOut);
  CRect GetPageRect();
  void ZoomToPoint(int x, int y);
  void OnZoomAll();
  void OnZoomSmall();
  void OnZoomInStep();
  // The visible area enlarged by a tenth of the drawing's extent each side.
  void ZoomOutStep();
  void OnZoomAllWithPage();
  void OnZoomSelection();
  // Undoes the document's latest step and repaints.
  void OnEditUndo();
  // Takes the newest history record back (the previous zoom).
  bool OnZoomPrevious();
  const std::list<std::unique_ptr<SZoomRecord>>& ZoomHistory() const { return m_zoomHistory; }

  // ---- drawing ----
  void OnDraw(CDC* dc);
  void DrawPage(CDC* dc);
  void DrawGridDots(CDC* dc);
  void DrawPrinterTiles(CDC* dc);
  void DrawElements(CDC* dc, const CRect& clip);

  // ---- the selection tracker ----
  SSelTracker* GetTracker() const { return m_tracker.get(); }
  void RebuildTracker();
  void RemoveTracker();
  // The tracker, the size read-out and the current tool's frame follow the
  // selection as the document holds it now: whatever changed the bounds or
  // the selection (a command, Undo, Redo, a click), they show the result.
  // A tracker being dragged is left alone; no tracker is made where none
  // was (a rubber band may be under way). The window calls it before each
  // repaint.
  void FollowSelection();
  void DrawTracker(CDC* dc);
  int TrackerHitTest(int x, int y) const;
  // The tracker drag run by the view's mouse messages.
  bool BeginTrackerDrag(int x, int y);
  bool IsTrackerDragging() const { return m_tracker && m_tracker->IsDragging(); }
  // Ends the drag; applies the change to the selection; true when changed.
  bool EndTrackerDrag(CDC* dc);
  // Escape during a drag of the frame: the drag ends and changes nothing.
  bool CancelTrackerDrag();
  // Outline of a path in document units for the tracker's feedback.
  void CollectSelectionOutline(std::vector<std::vector<CPoint>>& out) const;
  // The text caret (created by the text tool).
  std::unique_ptr<SCursor>& TextCursor() { return m_textCursor; }
  // Draws the caret of the text being typed once more in XOR; the text tool
  // sets it, the repaint calls it while that tool is current.
  static inline std::function<void(SView*, CDC*)> s_drawTextCaret;

  // ---- state (public like the view's fields) ----
  double m_sx = 1.0, m_sy = 1.0;
  int m_ox = 0, m_oy = 0;
  // The origin to a fraction of a unit, while m_ox (m_oy) and the scale are
  // still those it was taken with; anything that sets m_ox itself leaves it.
  struct FineOrigin {
    double at = 0.0;
    int of = 0;
    double scale = 0.0;  // no scale: none kept
  } m_fineOx, m_fineOy;
  int m_clientW = 0, m_clientH = 0, m_flipH = 1;
  CRect m_visibleArea;
  double m_minScale = 0.6;
  CSize m_scrollTotal, m_scrollLine{50, 50};
  CPoint m_scrollPos;
  int m_showConstruction = 0, m_showPage = 1, m_showGrid = 0, m_showCoords = 1;
  int m_showSize = 1, m_showReferencePoints = 0, m_orthogonal = 0, m_showDirections = 0;
  int m_showPrinterPage = 0, m_showOpenPaths = 1, m_showElementOrder = 0;
  int m_cutPanel = 0;
  BYTE m_drawingSuspended = 0;
  int m_initialLayout = 1;
  int m_contextMenu = 0;
  int m_spaceReturnTool = 27;
  int m_rotationDrag = 0;
  int m_draggedV = -1, m_draggedH = -1;
  CPoint m_oneShotMarker{-99999, 0};
  CRect m_pageTile;
  COLORREF m_pageColor = 0xFFFFFF;
  double m_coordinateLimit = 32767.0;
  std::vector<std::unique_ptr<EPath>> m_constructionPaths;
  int m_pendingBrushColor = 0, m_pendingPenColor = 0, m_pendingBrushStyle = 0, m_pendingPenStyle = 0;

 private:
  STool* CurrentTool() const;
  // The press handed to the guides, the rotation handle or the tool.
  void PressTool(UINT flags, int x, int y);
  void TrimZoomHistory();
  // Shows the picture moved by the given device distance after a scroll.
  void ShowScrolled(double dxDevice, double dyDevice);
  // Moves the origin by a number of pixels along x (y), keeping its fraction.
  void ShiftOriginX(int pixels);
  void ShiftOriginY(int pixels);
  void ApplyScrollGeometry();

  SDoc* m_doc;
  ViewHost* m_host;
  std::list<std::unique_ptr<SZoomRecord>> m_zoomHistory;
  std::unique_ptr<SSelTracker> m_tracker;
  CRect m_trackerBounds;  // the selection bounds the tracker was made round
  std::unique_ptr<SCursor> m_textCursor;
  // Where the pointer was at this view's last press or move; none before
  // the first. A move event that did not move (some systems send one right
  // after a press) is no drag and does not scroll the view. It is the
  // view's own: a view made where a closed one was starts without it.
  std::optional<CPoint> m_lastPointer;
  // The drag under way: the button held since the press, the last flags
  // and client point the tool was given, and whether a key or a command
  // ended it before the release.
  bool m_held = false;
  bool m_dragEnded = false;
  UINT m_heldFlags = 0;
  CPoint m_heldAt;
  int m_inMouse = 0;  // a mouse message is being handled
};

// The colour read-out: fed on every mouse move over a view (not while a guide
// is dragged) with the view's prepared client context and the point in
// client pixels; unset while the read-out is closed.
using ColorReadoutFeed = std::function<void(SView* view, CDC* dc, int x, int y)>;
void SetColorReadoutFeed(ColorReadoutFeed feed);

// Drawn over the elements, in R2_NOTXORPEN, while the tool of that id is
// current (the envelope of the distortion tool).
using ToolOverlay = std::function<void(SView* view, CDC* dc)>;
void SetToolOverlay(int toolId, ToolOverlay overlay);

// Called by SView::FollowSelection while the tool of that id is current: the
// tool brings what it shows of the selection (a frame round it) up to date.
using ToolSelectionFollower = std::function<void(SView* view)>;
void SetToolSelectionFollower(int toolId, ToolSelectionFollower follow);

// The view that tools started from outside a view message draw on (the last
// view that received input).
SView* GetActiveView();
void SetActiveView(SView* view);
