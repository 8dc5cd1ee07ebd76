// The Scalora tool: a ruler of known length photographed in a picture gives
// the picture a scale. The user clicks the ruler's two ends as the picture
// shows them and chooses which ruler it is; the picture then carries real
// document units per document unit of the image. On a calibrated picture
// the same tool measures: the real distance between the press and the
// pointer shows in the status bar while the user drags.
#pragma once

#include <functional>

#include "platform/cstring.h"
#include "tools/tool.h"

class EBitmap;

enum : UINT {
  kStrUndoScalora = 2724,     // undo label of a calibration
  kStrAskCalibrate = 2726,    // the picture has no scale: calibrate it?
  kStrNoScaloraChosen = 2728, // a ruler of length 0 was chosen
};

// How the tool reaches the user without a toolkit header.
struct ScaloraHooks {
  // The ruler chooser: on OK true with the ruler's length in inches and its
  // unit; false on Cancel.
  std::function<bool(SView* view, double* inches, int* unit)> chooseRuler;
};
ScaloraHooks& GetScaloraHooks();

class SToolScalora : public STool {
 public:
  enum State { kIdle = 0, kWaitFirst = 1, kWaitSecond = 2, kMeasuring = 3 };

  SToolScalora();
  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolScalora"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Idle, no picture, no gesture, the 24-inch ruler: what the ruler command
  // starts the tool with.
  void ResetMeasure();
  // The ruler chooser; on OK the ruler's length (document units) and unit
  // are kept and true comes back.
  bool ChooseRuler(SView* view);
  // The marker (a small navy triangle) and the line from the first point,
  // both in XOR: drawn twice they are gone.
  void DrawMarker(SView* view, CPoint device);
  void DrawLine(SView* view, CPoint from, CPoint to);
  // "Dist. -> " and the real length of `distance` document units of a
  // picture of that scale, in the picture's unit.
  static CString DistanceText(double scale, int unit, double distance);
  // The picture the tool works on at a client point: the topmost live
  // element under it decides; a picture, or outside the template design
  // mode a template frame holding a picture that is itself under the point.
  static EBitmap* FindBitmap(SView* view, int x, int y);

  int m_state = kIdle;
  bool m_gesture = false;
  EBitmap* m_bitmap = nullptr;  // not owned
  CPoint m_firstDev, m_firstDoc;
  CPoint m_secondDev, m_secondDoc;
  CPoint m_currentDev;  // where the marker and the line end are drawn
  double m_rulerLength = 240000.0;  // document units
  int m_rulerUnit = 0;

 private:
  void Constrain(UINT flags, int& x, int& y) const;
  bool OnBitmap(SView* view, int x, int y) const;
  void ShowDistance(SView* view, int x, int y);
  void Calibrate(SView* view, CDC* dc, UINT flags, int x, int y);
};

SToolScalora& ScaloraTool();
