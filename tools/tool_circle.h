// The path-to-circle tool: a click on a path or an ellipse replaces it by a
// circle of the same style (centred on its box, radius the mean distance of
// its points from that centre), or three clicks give a circle through the
// three points, the third one dragged until the release.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "tools/tool.h"

class ECircle;

enum : int { kToolPathToCircle = 34 };

class SToolPathToCircle : public STool {
 public:
  enum Mode : int { kConvert = 0, kThreePoints = 1 };

  SToolPathToCircle();
  ~SToolPathToCircle() override;
  const char* GetName() const override { return "SToolPathToCircle"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Chosen by the view's commands; the point list is emptied.
  void SetMode(int mode);
  int Mode() const { return m_mode; }
  const std::vector<CPoint>& Points() const { return m_points; }

 private:
  void Convert(SView* view, SElem* e);
  void DrawMarker(CDC* dc, CPoint p);
  void DrawFeedback(SView* view, CDC* dc);
  bool Fit(SView* view);

  std::vector<CPoint> m_points;  // client pixels
  std::list<SElem*>::iterator m_position;
  int m_converted = 0;
  std::unique_ptr<ECircle> m_circle;
  int m_mode = kConvert;
};
