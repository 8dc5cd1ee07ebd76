// The distortion panel: preset envelopes, free-hand or shapes, straight or
// curved box edges, lines kept or made curves, 4 or 8 anchors, Apply and
// Cancel of the envelope edit of the distortion tool.
#pragma once

#include "app/shell/dialogs_kit_qt.h"
#include "tools/effects/tool_distortion.h"

class QButtonGroup;
class QListWidget;
class QPushButton;
class QRadioButton;
class SViewWidget;
class SView;

namespace pavrino::app {

inline constexpr unsigned kMsgDistortionPanel = 0x40F;

class CDistortionDlg : public FramedDialog, public DistortionPanelPort {
 public:
  CDistortionDlg(SViewWidget* view, QWidget* parent = nullptr);
  ~CDistortionDlg() override;

  void SetView(SView* view) override;
  void ResetPanel() override;

  // The preset list: item k is preset k.
  QListWidget* Presets() const { return presets_; }
  QRadioButton* Button(int controlId) const;
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* CancelButton() const { return cancel_; }
  int Armed() const { return armed_; }
  // Radio values: point count, box, kind, work.
  int pointCount = 0, box = 1, kind = 0, work = 1;
  int currentPreset = -1;

  // The picture of preset k: a rectangle bent by the preset's envelope.
  static QPixmap PresetPicture(int index, int size);

 protected:
  void reject() override;

 private:
  void PushValues();
  bool Disarmed();
  void Repaint();
  void OnPresetChanging(int item);
  SViewWidget* widget_;
  SView* view_ = nullptr;
  int armed_ = 0;
  DistortionOffsets offsets_{};
  QListWidget* presets_;
  QButtonGroup* groups_[4];
  QPushButton* apply_;
  QPushButton* cancel_;
  bool pushing_ = false;
};

}  // namespace pavrino::app
