// The perspective page ("Perspective"): the vanishing point's offset from
// the selection's centre, the depth factor, the fill colour, block mode,
// saving and restoring the settings, OK (apply) and "Activer". Typed values
// reach the tool one second after the last change.
#pragma once

#include <functional>

#include "app/shell/dialogs_kit_qt.h"
#include "tools/effects/tool_perspective.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class SViewWidget;

namespace pavrino::app {

class CChildFrame;


class CMyPropertyPerspective3d : public FramedDialog, public PerspectivePageLink {
 public:
  using ViewSource = std::function<SViewWidget*()>;
  using ColourPrompt = std::function<bool(COLORREF& colour)>;
  explicit CMyPropertyPerspective3d(ViewSource activeView, QWidget* parent = nullptr);

  // PerspectivePageLink.
  void SetOffset(double x, double y) override;
  void SetDepth(double f) override;
  COLORREF Colour() const override { return colour; }
  bool TakeTypedValues() override;

  // The three spin steps: 0 depth, 1 offset x, 2 offset y.
  void Step(int which, int delta);
  void Save() const;
  void Restore();
  void WriteControls();

  QLineEdit* DepthEdit() const { return depthEdit_; }
  QLineEdit* OffsetXEdit() const { return xEdit_; }
  QLineEdit* OffsetYEdit() const { return yEdit_; }
  QSpinBox* Spin(int which) const { return spins_[which]; }
  QCheckBox* BlockBox() const { return block_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ActivateButton() const { return activate_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* RestoreButton() const { return restore_; }
  QWidget* Swatch() const { return swatch_; }
  QTimer* EditTimer() const { return timer_; }
  static ColourPrompt& Prompt();

  COLORREF colour = 0;
  double offsetX = 0, offsetY = 0, depth = 0;
  bool depthTimer = false, offsetTimer = false;

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ReadControls();
  // Whether the typed values can be read; the refusal told when not.
  bool CheckControls();
  void OnTimer();
  // Sends the fields waiting for the pause to the tool at once; false when
  // one of them holds no valid value.
  bool SendWaitingFields();
  void OnOk();
  SViewWidget* View() const { return activeView_ ? activeView_() : nullptr; }
  ViewSource activeView_;
  QLineEdit* depthEdit_;
  QLineEdit* xEdit_;
  QLineEdit* yEdit_;
  QSpinBox* spins_[3] = {};
  QCheckBox* block_;
  QPushButton* ok_;
  QPushButton* activate_;
  QPushButton* save_;
  QPushButton* restore_;
  QWidget* swatch_;
  QTimer* timer_;
  bool writing_ = false;
  int lastSpin_[3] = {0, 0, 0};
};

void DeclarePerspectiveCommands();
void InstallPerspectiveCommands(CChildFrame* child);

}  // namespace pavrino::app
