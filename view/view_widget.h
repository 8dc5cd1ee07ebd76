// The Qt window of a drawing: it shows the view's back buffer and forwards
// mouse, wheel, key and paint events to the toolkit-free SView.  The child
// frame creates one per document window; a subclass can answer the guide
// and ruler calls of ViewHost.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/dc.h"
#include "view/view.h"

class SDoc;

// One guide line as the window draws it.
struct ViewGuide {
  bool vertical = true;
  int position = 0;  // document units
  COLORREF colour = RGB(0, 0, 255);
};

// What the child frame around the widget answers; every hook may stay unset.
struct ViewFrameHooks {
  std::function<std::vector<ViewGuide>()> guides;
  // Indices of the vertical and horizontal guide near a document point.
  std::function<std::pair<int, int>(int x, int y, double sx, double sy)> hitTestGuides;
  std::function<void(int vertical, int horizontal, int x, int y)> setGuidePositions;
  std::function<void(CRect& rect)> snapRectToGuides;
  // The mapping changed (zoom, scroll) or the rulers must be drawn again.
  std::function<void()> attachView;
  std::function<void(QPoint)> trackRulerMarkers;
  std::function<void()> openGuideDialog;
  std::function<void(const QString&)> coordinatesText;  // status pane 33207
  std::function<void(const QString&)> sizeText;         // status pane 33206
  std::function<void()> openPageSettings;
  std::function<void(int menuId, QPoint global)> showContextMenu;
  // A left-button release the current tool has handled (no guide dragged).
  std::function<void(QPoint)> leftButtonReleased;
  std::function<void()> focusGained;
  // Another tool became current, chosen by the user or by a command.
  std::function<void(int id)> toolChanged;
  // A key of the system's Undo (redo false) or Redo reached the view.
  std::function<void(bool redo)> historyKey;
};

class SViewWidget : public QWidget, public ViewHost {
 public:
  // With keepSettings the view's display switches come from the profile and
  // go back to it when the widget is destroyed.
  explicit SViewWidget(SDoc* doc, QWidget* parent = nullptr, bool keepSettings = true);
  ~SViewWidget() override;

  SView& View() { return *m_view; }
  // The back buffer, brought up to date first.
  const QImage& BackBuffer();
  // Redraws the whole back buffer from the document.
  void RedrawAll();
  // Brings the back buffer up to date now (the areas invalidated since the
  // last repaint, drawn in one pass). Invalidated areas are otherwise drawn
  // before the buffer is next drawn on or read, or when the event that
  // invalidated them is over, whichever comes first.
  void FlushRepaints();
  // Times the back buffer was brought up to date so far: once per event
  // that changed it (areas lying far apart are drawn each on its own then).
  int RepaintCount() const { return m_repaintCount; }
  // A repaint expected to take longer than `ms` is drawn in strips when the
  // program is idle: once a strip takes the time past `ms`, the rest waits
  // for the next idle moment, so input is handled in between (anything
  // drawing on the buffer or reading it completes the picture first).
  // Each strip is sized from what the strips before it took, so that the
  // first picture after a zoom (every path traced afresh) stops as often.
  // After a zoom the old picture, scaled to the new mapping, stands where
  // the strips are not yet drawn.
  // Negative: always drawn in one go. 50 at first.
  void SetRepaintSlice(int ms) { m_repaintSlice = ms; }
  // Areas invalidated and not yet drawn (a repaint stopped for input, or one
  // not yet taken up).
  bool RepaintPending() const { return !m_dirty.isEmpty(); }

  // ViewHost
  std::unique_ptr<CDC> CreateClientDC() override;
  void Invalidate(const CRect* rect, BOOL erase) override;
  bool ScrollContent(int dx, int dy) override;
  void SetCursor(ViewCursor cursor) override;
  void SetCoordinatesText(const CString& text) override;
  void SetStatusPaneText(const CString& text) override;
  void HitTestGuides(int x, int y, double sx, double sy, int* vertical, int* horizontal) override;
  void SetGuidePositions(int vertical, int horizontal, int x, int y) override;
  void GetGuidePositions(int i, int j, int* x, int* y) override;
  void DrawGuides(CDC* dc) override;
  void DrawDraggedGuides(int vertical, int horizontal, CDC* dc, int rop) override;
  void SnapRectToGuides(CRect* rect) override;
  void AttachView() override;
  void ScrollGeometryChanged() override;
  void TrackRulerMarkers(CPoint client) override;
  void OpenGuideDialog() override;
  void OpenPageSettings() override;
  void ShowContextMenu(int menuId, CPoint client) override;
  void CurrentToolChanged(int id) override;

  void SetFrameHooks(ViewFrameHooks hooks) { m_hooks = std::move(hooks); }
  // Drawn once over the elements at every repaint (a panel's marks).
  void SetOverlay(std::function<void(CDC*)> overlay) { m_overlay = std::move(overlay); }

  // The last texts given to the status panes.
  QString CoordinatesText() const { return m_coords; }
  QString SizeText() const { return m_size; }
  ViewCursor LastCursor() const { return m_cursor; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void RepaintBuffer(const CRect& rect);
  // Draws the invalidated areas; with mayStop a long repaint may leave
  // part of them for the next idle moment.
  void Repaint(bool mayStop);
  // Draws the region's areas: their box, or each on its own when they lie
  // far apart.
  void RepaintRegion(const QRegion& region);
  // Asks for the invalidated areas to be drawn when the program is idle.
  void QueueRepaint();
  // Marks an area out of date: drawn before the pixels are next used, or
  // once the current event is over.
  void AddDirty(const QRect& r);
  void DrawGuide(CDC* dc, const ViewGuide& g);
  // True when the view's mapping differs from the one the buffer's pixels
  // were drawn with.
  bool MappingChanged() const;
  // The pixels drawn with the old mapping moved and scaled to the new one
  // (nearest pixel; background where the old picture did not reach).
  void ShowOldPictureAtNewMapping();

  ViewFrameHooks m_hooks;
  std::function<void(CDC*)> m_overlay;

  QImage m_buffer;
  CSurface m_surface;
  std::unique_ptr<SView> m_view;
  QString m_coords, m_size;
  ViewCursor m_cursor = ViewCursor::Arrow;
  bool m_keepSettings = true;
  bool m_painted = false;  // until the first paint, a resize fits the page again
  QRect m_pendingUpdate;   // touched by drawing since the last update
  bool m_updateQueued = false;
  QRegion m_dirty;         // invalidated and not yet repainted
  bool m_flushQueued = false;
  bool m_repainting = false;
  int m_repaintCount = 0;
  QPoint m_lastPointer;  // where the last press, move or double-click was
  int m_repaintSlice = 50;      // ms; negative: never stopped
  double m_nsPerPixel = 0.0;    // time a repaint took per pixel (0: not known)
  // The same after a change of mapping, when every path is traced afresh.
  double m_nsPerPixelFresh = 0.0;
  double m_resumeNsPerPixel = 0.0;  // the pace of a stopped repaint's last strip
  // The mapping the buffer's pixels were drawn with (document to pixel:
  // x scale, y scale, x offset, y offset).
  double m_paintedMapping[4] = {0, 0, 0, 0};
  bool m_paintedMappingKnown = false;
  bool m_resumeQueued = false;  // a stopped repaint goes on at the next idle
};

// Key flags of a mouse event in the view's form (MK_*).
UINT MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// Virtual-key code of a toolkit key (0 when the view has no use for it).
UINT VirtualKeyOf(int qtKey);
