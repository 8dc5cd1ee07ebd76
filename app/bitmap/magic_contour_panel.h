// The Contour Cut panel: a small window beside the vectorising tool.  While
// it shows, a click on an image traces the region of colours near the
// clicked one with the panel's tolerance and smoothing; moving a slider
// traces the same click again, the inline / outline slider replaces the
// outline by a contour moved inward or outward, and "Ajout chemin" keeps
// the outline before the next pick.
#pragma once

#include "app/shell/dialogs_kit_qt.h"
#include "raster/vectorize/tool_take_col_bmp.h"

class QPushButton;
class QSlider;
class SViewWidget;
class EPath;

namespace pavrino::app {

class MagicContour : public FramedDialog, public ContourCutPanel {
 public:
  enum : int { kTolerance = 4781, kSmoothing = 4830, kOffset = 4833, kAddPath = 4832 };

  explicit MagicContour(QWidget* parent);
  ~MagicContour() override;

  bool IsPanelVisible() const override { return isVisible(); }
  void HidePanel() override { hide(); }
  void SetOffsetPosition(int position) override;

  // The drawing window the panel works on (null: none).
  void SetViewWidget(SViewWidget* widget);
  SViewWidget* ViewWidget() const { return widget_; }
  QSlider* Slider(int id) const;
  QPushButton* AddPathButton() const { return addPath_; }

  // The slider message: a position equal to the last one handled is
  // ignored.
  void OnHScroll(int id, int position);
  void OnAddPath();

 private:
  // The traced element when it is still a live path of the document.
  EPath* TracedPath() const;
  void Repaint();

  QSlider* tolerance_ = nullptr;
  QSlider* smoothing_ = nullptr;
  QSlider* offset_ = nullptr;
  QPushButton* addPath_ = nullptr;
  SViewWidget* widget_ = nullptr;
  SElem* contour_ = nullptr;  // the contour this panel added last
};

}  // namespace pavrino::app
