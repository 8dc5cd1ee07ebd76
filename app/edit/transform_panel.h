// The floating "Transformation" panel: the selection placed, sized,
// condensed, slanted, turned, mirrored or given an engraving depth by typed
// values, about one of nine reference points of its box. "Copier" makes the
// next application leave a copy in place; "Annuler" undoes the last step.
#pragma once

#include <QPointer>
#include <functional>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SDoc;
class SView;
class SViewWidget;

namespace pavrino::app {

// The panel's key among the main window's panels (its own: the cutting panel
// has another).
inline constexpr unsigned kMsgTransformPanel = 0x442;

class STransformDlg : public FramedDialog {
 public:
  enum Mode { kNone = 0, kPosition, kWidth, kHeight, kCondense, kItalic, kRotation, kMirror, kEngrave };

  // closePanel: asks the owner to end the panel (the main frame's close).
  explicit STransformDlg(QWidget* parent, std::function<void()> closePanel = {});
  ~STransformDlg() override;

  void Open(SViewWidget* view, int mode);
  void SetMode(int mode);
  // In position mode, which value field takes the focus: X (the "X" key,
  // and at first) or Y (the "Y" key).
  void SetXFirst(bool xFirst) { xFirst_ = xFirst; }
  bool XFirst() const { return xFirst_; }
  void RefreshFromSelection();
  // The view that got the focus (null: the panel greys itself).
  void AttachView(SViewWidget* view);

  void OnApply();
  void OnCopy() { copy_ = true; }
  void OnUndo();
  void OnReference(int n);
  // One step of a spinner: row 0 X, 1 Y, 2 angle.
  void OnSpin(int row, bool up);

  int CurrentMode() const { return mode_; }
  int Reference() const { return reference_; }
  bool CopyPending() const { return copy_; }
  QTreeWidget* Tree() const { return tree_; }
  QLineEdit* XEdit() const { return x_; }
  QLineEdit* YEdit() const { return y_; }
  QLineEdit* AngleEdit() const { return angle_; }
  QLineEdit* XStepEdit() const { return xStep_; }
  QLineEdit* YStepEdit() const { return yStep_; }
  QLineEdit* AngleStepEdit() const { return angleStep_; }
  QLabel* XLabel() const { return xLabel_; }
  QLabel* YLabel() const { return yLabel_; }
  QRadioButton* ReferenceRadio(int n) const { return n >= 1 && n <= 9 ? radios_[n - 1] : nullptr; }
  QToolButton* SpinButton(int row, bool up) const { return spins_[row][up ? 0 : 1]; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* CopyButton() const { return copyButton_; }
  QPushButton* UndoButton() const { return undo_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Box {
    bool any = false;
    int left = 0, bottom = 0, right = 0, top = 0;
    double width = 0, height = 0;
    CPoint points[10];  // 1 … 9 as the reference radios
  };
  SView* View() const;
  SDoc* Doc() const;
  Box Bounds();
  void RefreshControls();
  void UpdateValues();
  void ApplyModeLook();
  void DisableAll();
  void ShowValues();
  // Reads the fields; false (after the message) when one is refused.
  bool ReadFields();
  double Rounded(double v) const;
  void FocusField();
  void SaveSteps();
  void TreeChanged();

  QPointer<SViewWidget> view_;
  std::function<void()> closePanel_;
  int mode_ = kNone;
  int reference_ = 0;
  double xValue_ = 0.25, yValue_ = 0.25, angleValue_ = 0.25;
  double xStepValue_ = 0.25, yStepValue_ = 0.25, angleStepValue_ = 0.25;
  int passes_ = 1;
  double depth_ = 0;
  double lastRotation_ = 10.0, lastItalic_ = 5.0;
  bool copy_ = false;
  bool xFirst_ = true;
  bool initialised_ = false;
  bool stepsSaved_ = false;
  Box box_;

  QTreeWidget* tree_;
  QTreeWidgetItem* items_[9];
  QLabel* xLabel_;
  QLabel* yLabel_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* angle_;
  QLineEdit* xStep_;
  QLineEdit* yStep_;
  QLineEdit* angleStep_;
  QToolButton* spins_[3][2];
  QRadioButton* radios_[9];
  QPushButton* apply_;
  QPushButton* copyButton_;
  QPushButton* undo_;
};

}  // namespace pavrino::app
