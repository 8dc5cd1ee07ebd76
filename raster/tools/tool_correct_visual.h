// The picture retouch tool: a soft round brush that clones the pixels of a
// chosen source spot into the picture under the pointer (mode 0), or smooths
// the pixels under a round brush (mode 1).  A small option window shows and
// changes the brush size and the smoothing strength; the tool owns it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/raster_image.h"
#include "platform/types.h"
#include "tools/tool.h"

class EBitmap;
class SDoc;

enum : int { kToolRetouch = 52 };

// The option window as the tool sees it (the window itself lives with the
// program's windows).
class RetouchPanel {
 public:
  virtual ~RetouchPanel() = default;
  // Shows the window for a mode with its size and strength.
  virtual void Open(int mode, int dimension, int strength) = 0;
  // Follows the tool into another mode (the values of the mode left are kept
  // in the profile).
  virtual void SetMode(int mode, int dimension, int strength) = 0;
  virtual void SetDimension(int value) = 0;
  virtual void SetStrength(int value) = 0;
  // Keeps the values of the current mode in the profile and closes the window.
  virtual void SaveAndClose() = 0;
};

class SToolCorrectVisual : public STool {
 public:
  enum Mode : int { kClone = 0, kSoften = 1 };

  SToolCorrectVisual();
  ~SToolCorrectVisual() override;
  const char* GetName() const override { return "SToolCorrectVisual"; }
  void Deactivate(SView* view, CDC* dc) override;
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnChar(SView* view, CDC* dc, UINT ch, UINT repeat, UINT flags) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // Starts (or restarts) the tool in a mode: sizes from the profile, the
  // option window opened or switched, the source forgotten.
  void Start(SView* view, int mode);
  // Ends the use of the option window (its Cancel): values kept, window
  // closed, mode back to 0.
  void Close();
  // Draws (or, drawn twice, removes) the source-spot outline in the view.
  void DrawSourceOutline(SView* view, CDC* dc);
  // Rebuilds the soft brush for the current square.
  void BuildCloneMask();

  // ---- state the option window and the tests read or set ----
  int Mode() const { return m_mode; }
  int Radius() const { return m_radius; }
  int Strength() const { return m_strength; }
  int Dimension() const { return m_dimension; }
  bool SourceChosen() const { return m_sourceChosen != 0; }
  bool FixedSource() const { return m_fixedOption != 0; }
  EBitmap* Source() const { return m_source; }
  CPoint SourceCentre() const { return m_centre; }
  CRect SourceSquare() const { return m_square; }
  RetouchPanel* Panel() const { return m_panel.get(); }
  SView* OutlineView() const { return m_outlineView; }
  void SetDimension(int value) { m_dimension = value; }
  void SetStrength(int value) { m_strength = value; }
  // Mode 0 size change from the option window: both radii, the square around
  // the unchanged centre (not clamped), the brush rebuilt.
  void SetRadius(int radius);
  // The weight (0..1) the source gets at (column, row) of the brush square.
  double MaskWeight(int column, int row) const;

  // Makes the option window; unset, the tool works without one.
  static inline std::function<std::unique_ptr<RetouchPanel>(SView*)> s_makePanel;

 private:
  bool Alive(SView* view, EBitmap* image) const;
  EBitmap* ImageUnder(SView* view, int x, int y) const;
  void ClampSquare();
  void CopySourceSquare();
  void BlendAt(SView* view, CPoint targetPixel);
  void SoftenAt(SView* view, CPoint pixel);
  CRect PixelRectToDev(SView* view, EBitmap* image, const CRect& pixels) const;
  CRect TargetSquare(CPoint pixel) const;
  void DrawBrushCircle(SView* view, const CRect& dev, CDC* dc = nullptr);
  void ShowOutline(SView* view);
  void RepaintPixels(SView* view, EBitmap* image, const CRect& pixels);
  CPoint PixelCentreDev(SView* view, EBitmap* image, CPoint pixel) const;
  // The undo record of a painting press, with what Escape needs to take the
  // stroke back: the pixels, the step and the drawing's changed flag as they
  // were before it.
  void RecordStroke(SView* view, EBitmap* image, BOOL wasModified);
  // Escape during a painting stroke: the picture as it was at the press, no
  // step left behind; false when no stroke is under way.
  bool DropStroke(SView* view);

  EBitmap* m_target = nullptr;
  EBitmap* m_source = nullptr;
  int m_stroke = 0;
  int m_movingOutline = 0;
  int m_fixedOption = 0;
  CPoint m_strokeStart;
  SView* m_outlineView = nullptr;
  std::unique_ptr<RetouchPanel> m_panel;
  std::vector<COLORREF> m_work;   // the source square (mode 0); CLR_INVALID outside the source
  std::vector<double> m_mask;     // the soft brush weights (mode 0)
  int m_strokeFixed = 0;
  RasterImage m_strokeBefore;  // the target's pixels at the press of a painting stroke
  int m_strokeStep = 0;        // the step that press recorded, 0 for none
  BOOL m_strokeWasModified = FALSE;
  CRect m_square{0, 0, 5, 5};
  CPoint m_centre{0, 0};
  int m_radius = 5;
  bool m_imageDC = false;  // mode 1: a stroke holds the target
  CRect m_brushDev;        // mode 1: the brush square on the screen
  int m_mode = kClone;
  int m_strength = 3;
  int m_dimension = 9;
  int m_sourceChosen = 0;
};

SToolCorrectVisual& RetouchTool();
