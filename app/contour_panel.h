// The contour panel of "Outils > Contour": thickness, count, sides and
// corners of the contours around the selection. Every change shows the
// contours as construction paths; Apply adds them to the drawing in one
// undoable step. With "Sépare texte" the selected texts get each letter's
// own contours (not welded to their neighbours), kept apart from the text
// as paths of their own.
#pragma once

#include <functional>

#include "app/dialogs_kit_qt.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SViewWidget;
struct ContourSettings;

namespace pavrino::app {

inline constexpr unsigned kMsgContourPanel = 0x440;

class CContourPanel : public FramedDialog {
 public:
  using ViewSource = std::function<SViewWidget*()>;
  CContourPanel(ViewSource activeView, QWidget* parent = nullptr);

  // The settings shown, in document units.
  ContourSettings Settings() const;
  // Builds the contours of the active view's selection: a preview, or the
  // final build (Apply).
  void ApplyContour(bool final);

  QLineEdit* ThicknessEdit() const { return thickness_; }
  QSpinBox* CountBox() const { return count_; }
  QCheckBox* OutsideBox() const { return outside_; }
  QCheckBox* InsideBox() const { return inside_; }
  QCheckBox* ContourOnlyBox() const { return only_; }
  QCheckBox* SeparateTextBox() const { return separate_; }
  QButtonGroup* Corners() const { return corners_; }
  QPushButton* ApplyButton() const { return apply_; }

 protected:
  void reject() override;

 private:
  void LoadFromProfile();
  void SaveToProfile(const ContourSettings& s) const;
  ViewSource activeView_;
  QLineEdit* thickness_;
  QSpinBox* count_;
  QCheckBox* outside_;
  QCheckBox* inside_;
  QCheckBox* only_;
  QCheckBox* separate_;
  QLineEdit* limit_;
  QButtonGroup* corners_;
  QPushButton* apply_;
  bool loading_ = false;
};

}  // namespace pavrino::app
