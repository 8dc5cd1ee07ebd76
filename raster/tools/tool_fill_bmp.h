// The picture paint tool: paints into the pixels of the picture under the
// pointer with the current pen and fill: a filled polygon (each press adds a
// corner, a double-click closes and paints it), a single pixel, a straight
// line or a rectangle (dragged).
#pragma once

#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"
#include "tools/tool.h"

class EBitmap;

// Names of the modes (upper-cased by the choosers that pass them).
enum : UINT { kStrPaintPolygon = 2419, kStrPaintPoint = 2420, kStrPaintLine = 2421, kStrPaintRectangle = 2422 };

class SToolFillBmp : public STool {
 public:
  enum Mode : int { kPolygon = 0, kPoint = 1, kLine = 2, kRectangle = 3 };

  SToolFillBmp();
  const char* GetName() const override { return "SToolFillBmp"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // Empties the polygon, then picks the mode whose upper-cased name equals
  // name (case counts); another name keeps the mode.
  void SetMode(const CString& name);
  int Mode() const { return m_mode; }
  void SetModeValue(int mode) { m_mode = mode; }
  bool RubberBand() const { return m_rubberBand != 0; }
  const std::vector<CPoint>& PolygonPoints() const { return m_points; }

  // The width in pixels of the pen painted into a picture of xResolution
  // pixels an inch: 1 for a pen that is neither solid nor inside-frame or
  // that covers at most one pixel, 2 below two pixels, else truncated.
  static int ImagePenWidth(int xResolution);

 private:
  void DrawBand(SView* view, CDC* dc, CPoint to) const;

  int m_rubberBand = 0;
  int m_dropped = 0;  // Escape dropped the drag under way: its release paints nothing
  int m_mode = kPolygon;
  std::vector<CPoint> m_points;  // document units
};

SToolFillBmp& PaintTool();
