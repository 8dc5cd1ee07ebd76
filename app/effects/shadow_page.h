// The shadow page ("Ombrage"): the offset of the shadow tool's shadow as X
// and Y, or as an angle (with a dial to point it) and a distance, its type,
// colour and orientation option, "Appliquer" and "Activer". Typed values
// reach the tool two seconds after the last change; the tool writes its
// own values back into the page.
#pragma once

#include <functional>

#include "app/shell/dialogs_kit_qt.h"
#include "tools/effects/tool_shadow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class SViewWidget;

namespace pavrino::app {

class CChildFrame;


class CMyPropertyOmbrage : public FramedDialog, public ShadowPageLink {
 public:
  using ViewSource = std::function<SViewWidget*()>;
  // Asks the user for a colour, starting from the given one; false on cancel.
  using ColourPrompt = std::function<bool(COLORREF& colour)>;
  explicit CMyPropertyOmbrage(ViewSource activeView, QWidget* parent = nullptr);
  ~CMyPropertyOmbrage() override;

  // ShadowPageLink: the tool's values.
  void SetShadowColor(COLORREF colour) override;
  void SetKindIndex(int index) override { kindIndex = index; }
  void SetOffsetX(double value) override;
  void SetOffsetY(double value) override;
  void SetDistance(double value) override;
  void SetDialAngle(int degrees) override;
  void SetOrientation(int flag) override { orientation = flag; }
  void WriteControls() override;
  bool TakeTypedValues() override;

  // Dial geometry in the dial widget's pixels.
  QPoint DialCentre() const;
  int DialAngleAt(const QPoint& p) const;
  QPoint DialTip() const;

  QLineEdit* AngleEdit() const { return angleEdit_; }
  QLineEdit* DistanceEdit() const { return distanceEdit_; }
  QLineEdit* OffsetXEdit() const { return xEdit_; }
  QLineEdit* OffsetYEdit() const { return yEdit_; }
  QComboBox* KindList() const { return kindList_; }
  QCheckBox* OrientationBox() const { return orientationBox_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* ActivateButton() const { return activate_; }
  QWidget* Dial() const { return dial_; }
  QWidget* Swatch() const { return swatch_; }
  QTimer* EditTimer() const { return timer_; }

  static ColourPrompt& Prompt();

  COLORREF colour = 255;
  int kindIndex = -1;
  int orientation = 0;
  double angle = 0, offsetX = 0, offsetY = 0, distance = 0;
  bool angleTimer = false, distanceTimer = false, offsetTimer = false;
  bool dragging = false;

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ReadControls();
  // No shadow shown: makes the shadow of the active drawing's selection with
  // the values the tab shows; false, told, when there is none to make.
  bool StartFromPage();
  // Whether the typed values can be read; the refusal told when not.
  bool CheckControls();
  void StartTimer(bool& member);
  void OnTimer();
  // Sends the fields waiting for the pause to the tool at once; false when
  // one of them holds no number.
  bool SendWaitingFields();
  void OffsetFromAngle();
  void OnDialPointer(const QPoint& p, bool release);
  ViewSource activeView_;
  QLineEdit* angleEdit_;
  QLineEdit* distanceEdit_;
  QLineEdit* xEdit_;
  QLineEdit* yEdit_;
  QComboBox* kindList_;
  QCheckBox* orientationBox_;
  QPushButton* apply_;
  QPushButton* activate_;
  QWidget* dial_;
  QWidget* swatch_;
  QTimer* timer_;
  bool writing_ = false;
};

void DeclareShadowCommands();
void InstallShadowCommands(CChildFrame* child);

}  // namespace pavrino::app
