// The 3-D rotation panel ("3D Rotation"): sliders, named by their axes, for
// the angles about X, Y and Z and for the eye distance, OK to apply and
// "Activer" to start again on the selection. Closing it ends the preview.
// After OK the sliders are back at rest, as the next rotation starts.
#pragma once

#include <functional>

#include "app/shell/dialogs_kit_qt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class SViewWidget;

namespace pavrino::app {

class CChildFrame;

inline constexpr unsigned kMsgRotation3dPanel = 0x421;

class CRotation3dPage : public FramedDialog {
 public:
  using ViewSource = std::function<SViewWidget*()>;
  explicit CRotation3dPage(ViewSource activeView, QWidget* parent = nullptr);
  ~CRotation3dPage() override;

  // Sliders: 0 X, 1 Y, 2 Z, 3 eye distance.
  QSlider* Slider(int i) const { return sliders_[i]; }
  QLineEdit* Degrees(int i) const { return degrees_[i]; }
  // The axis names beside the three angle sliders.
  QLabel* AxisLabel(int i) const { return labels_[i]; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ActivateButton() const { return activate_; }
  // Says why part of the selection is not turned (what is neither a path,
  // a shape nor a text, and the groups that hold it); hidden while
  // everything selected turns.
  QLabel* Note() const { return note_; }
  // The note brought up to date with what the rotation started last left.
  void ShowWhatIsLeft();
  // Leaving the tab: the sliders back at rest (no turn, the eye at the
  // middle) and the angles and the degrees shown with them, so that the
  // next rotation starts from what the sliders show. Nothing is turned or
  // started by it.
  void OnKillActive();
  double angle[3] = {0, 0, 0};
  double eyeDistance = 0;

 protected:
  void reject() override;

 private:
  void StartIfIdle(SViewWidget* w);
  void OnAngle(int axis, int position);
  void OnDistance(int position);
  void EndPreview();
  // The sliders, the degrees and the angles at rest: no turn, the eye at
  // the middle.
  void ShowRest();
  ViewSource activeView_;
  QSlider* sliders_[4] = {};
  QLineEdit* degrees_[3] = {};
  QLabel* labels_[3] = {};
  QPushButton* ok_;
  QPushButton* activate_;
  QLabel* note_;
  bool ended_ = false;
};

// A 3-D rotation shown on the drawing of the window hides the elements it
// turns: it ends, and they come back, as when the tool is left.
void EndRotationPreviewOf(CChildFrame* child);

void DeclareRotation3dCommands();
void InstallRotation3dCommands(CChildFrame* child);

}  // namespace pavrino::app
