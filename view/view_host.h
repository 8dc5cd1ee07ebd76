// What the view needs of the window that shows it and of the child frame
// around it.  The Qt widget implements it; headless tests use a double.  Every
// operation has a harmless default so a view can live without a window.
#pragma once

#include <memory>

#include "platform/cstring.h"
#include "platform/types.h"

class CDC;

// Cursors the view and the tools ask for.
enum class ViewCursor {
  Arrow,
  Cross,
  IBeam,
  SizeWE,
  SizeNS,
  SizeAll,
  SizeNWSE,
  SizeNESW,
  Select,     // the selection tool's arrow with a small square
  PointEdit,  // the point-editing tool's arrow with a node
  Rotate,     // over the tracker's rotation handle
  Zoom,
};

class ViewHost {
 public:
  virtual ~ViewHost() = default;

  // ---- window ----
  // A client context on the view's back buffer (null when there is none).
  virtual std::unique_ptr<CDC> CreateClientDC() { return nullptr; }
  // A device rectangle of the back buffer must be redrawn by the view.
  virtual void Invalidate(const CRect* /*rect*/, BOOL /*erase*/) {}
  // The picture moved by whole pixels: a host keeping the pixels moves them
  // and redraws only the strips uncovered, answering true; false asks for a
  // full redraw.
  virtual bool ScrollContent(int /*dx*/, int /*dy*/) { return false; }
  virtual void SetCursor(ViewCursor /*cursor*/) {}
  virtual void SetCapture(bool /*capture*/) {}
  virtual void SetFocus() {}
  // Status-bar panes: the pointer coordinates and the selection size.
  virtual void SetCoordinatesText(const CString& /*text*/) {}
  virtual void SetStatusPaneText(const CString& /*text*/) {}
  // The view's scroll total, page and position changed.
  virtual void ScrollGeometryChanged() {}

  // ---- child frame: guide lines and rulers ----
  // Index of the vertical and horizontal guide near the document point
  // (-1 each when none); scales are document units per pixel.
  virtual void HitTestGuides(int /*x*/, int /*y*/, double /*sx*/, double /*sy*/, int* vertical,
                             int* horizontal) {
    *vertical = -1;
    *horizontal = -1;
  }
  // Positions of vertical guide i and horizontal guide j (document units);
  // -1 for an index out of its list.
  virtual void GetGuidePositions(int /*i*/, int /*j*/, int* x, int* y) {
    *x = -1;
    *y = -1;
  }
  virtual void SetGuidePositions(int /*vertical*/, int /*horizontal*/, int /*x*/, int /*y*/) {}
  virtual void DrawGuides(CDC* /*dc*/) {}
  virtual void DrawDraggedGuides(int /*vertical*/, int /*horizontal*/, CDC* /*dc*/, int /*rop*/) {}
  virtual void SnapRectToGuides(CRect* /*rect*/) {}
  virtual void AttachView() {}
  virtual void TrackRulerMarkers(CPoint /*client*/) {}
  virtual void OpenGuideDialog() {}
  // The page settings (a double-click in the page's corner square).
  virtual void OpenPageSettings() {}
  // The context menu resource of the current tool at a client point.
  virtual void ShowContextMenu(int /*menuId*/, CPoint /*client*/) {}
  virtual void EnsureRulersDrawn() {}
  // Another tool became current in this view (the option bars follow).
  virtual void CurrentToolChanged(int /*id*/) {}
};
