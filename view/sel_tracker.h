// SSelTracker: the rectangle with eight handles around the selection, driven
// by the view's mouse messages (press, moves, release) rather than a modal
// loop.  It keeps the drag in document units, constrains it (proportional
// corners, grid, Shift, guide lines), computes the transformation from the
// starting to the current rectangle and shows the transformed outline of the
// selection as feedback.
// SCursor: the caret of the text being edited.
#pragma once

#include <vector>

#include "geometry/matrice.h"
#include "platform/types.h"
#include "view/view_host.h"

class CDC;
class SView;
class SDoc;

// Document rectangle of the tracker: top is the upper y (document y grows up).
struct DocRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DocRect&) const = default;
};

// Tracker handle codes.
enum : int {
  kHitNothing = -1,
  kHitTopLeft = 0,
  kHitTopRight = 1,
  kHitBottomRight = 2,
  kHitBottomLeft = 3,
  kHitTop = 4,
  kHitRight = 5,
  kHitBottom = 6,
  kHitLeft = 7,
  kHitMiddle = 8,
};

class SSelTracker {
 public:
  // selection: the selection's device rectangle; trackerRect: the framework
  // rectangle (normalised).  view may be null (no document rectangles then).
  SSelTracker(SView* view, const CRect& selection, const CRect& trackerRect);

  // ---- the framework part: rectangle, handles, hit tests, cursors ----
  const CRect& GetRect() const { return m_rect; }
  int GetHandleSize() const { return m_handleSize; }
  void SetHandleSize(int size) { m_handleSize = size; }
  UINT GetHandleMask() const;
  CRect GetHandleRect(int handle) const;
  // 0-7 a handle, 8 inside, -1 nothing.
  int HitTest(CPoint p) const;
  static ViewCursor CursorOfHit(int hit);
  CRect GetRotationHandleRect() const;
  // Frame and handles in the context's current mode (the view sets NOTXOR).
  void Draw(CDC* dc) const;

  // ---- a drag ----
  void BeginDrag(int hit, CPoint p);
  // One pointer position; the feedback follows it (dc is not drawn on: the
  // view repaints the areas concerned).  True when the rectangle changed
  // with this move.
  bool DragTo(CPoint p, CDC* dc);
  // Ends the drag, taking the feedback away; true when the rectangle changed.
  bool EndDrag(CDC* dc);
  void CancelDrag(CDC* dc) { EndDrag(dc); }
  // Around a scroll: the feedback's area is drawn again.
  void HideFeedback(CDC* dc);
  void ShowFeedback(CDC* dc);
  // While a drag lasts the feedback is part of the picture: the view draws
  // it over the elements at every repaint, and each step of the drag has the
  // areas it leaves and takes drawn again. It is the selection's outline
  // where the drag takes it, with the dragged frame and its handles, dotted
  // black on white so that it shows on any colour.
  void RedrawFeedback(CDC* dc) const;
  // The device area the feedback covers (empty outside a drag).
  CRect FeedbackArea() const;
  bool IsDragging() const { return m_dragging; }
  int GetDragHandle() const { return m_handle; }

  // ---- the overridden steps, public for tests ----
  void AdjustRect(int handle, CRect* device);
  void OnChangedRect();

  const DocRect& Starting() const { return m_starting; }
  const DocRect& Current() const { return m_current; }
  const Matrice& Transform() const { return m_transform; }
  const Matrice& PreviousTransform() const { return m_previous; }
  bool ZeroWidth() const { return m_zeroWidth; }
  bool ZeroHeight() const { return m_zeroHeight; }
  CRect InitialRect() const { return m_initial; }

 private:
  void PreparePreview();
  // The selection's outline through the transform of the feedback, on the
  // device.
  void FeedbackPolylines(std::vector<std::vector<POINT>>& out) const;
  CRect FeedbackFrame() const;
  void InvalidateFeedback() const;
  CRect HandleRectOf(CRect r, int handle) const;
  DocRect FromDevice(const CRect& d) const;
  CRect ToDevice(const DocRect& r) const;

  SView* m_view;
  CRect m_rect;
  int m_handleSize = 6;
  int m_handle = kHitNothing;
  DocRect m_starting, m_current;
  CRect m_initial;
  bool m_zeroWidth = false, m_zeroHeight = false;
  Matrice m_transform, m_previous;

  // drag state
  bool m_dragging = false;
  bool m_changed = false;
  CPoint m_dragStart;
  CRect m_dragStartRect;
  bool m_feedbackShown = false;
  Matrice m_drawnTransform;
  DocRect m_drawnRect;
  bool m_previewReady = false;
  std::vector<std::vector<CPoint>> m_outline;  // document units
};

// The text caret: a segment between two document points.
class SCursor {
 public:
  SCursor(int x1, int y1, int x2, int y2) { Init(x1, y1, x2, y2); }
  virtual ~SCursor() = default;
  void Init(int x1, int y1, int x2, int y2);
  // black: R2_BLACK, else R2_XORPEN; the mode is restored.
  void Draw(SView* view, CDC* dc, BOOL black) const;
  CPoint First() const { return m_a; }
  CPoint Second() const { return m_b; }

 private:
  CPoint m_a, m_b;
  CPoint m_copyA, m_copyB;
};
