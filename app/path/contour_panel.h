// The contour panel of "Outils > Contour": thickness, count, sides and
// corners of the contours around the selection. Every change shows the
// contours as construction paths; Apply adds them to the drawing in one
// undoable step. With "Sépare texte" the selected texts get each letter's
// own contours (not welded to their neighbours), kept apart from the text
// as paths of their own.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "app/shell/dialogs_kit_qt.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SViewWidget;
struct ContourSettings;

namespace pavrino::app {

inline constexpr unsigned kMsgContourPanel = 0x440;

// The colour cube of the contour panel: three faces of the RGB cube seen
// corner on (each with one channel at 0), sampled every second level. A
// press picks the colour under the pointer.
class ContourColourCube : public QWidget {
 public:
  explicit ContourColourCube(QWidget* parent = nullptr);
  std::function<void(COLORREF)> picked;
  // The active drawing window: the cube is shown through its colour
  // matching (the colours picked stay the cube's own).
  std::function<SViewWidget*()> activeView;
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QImage picture_;
};

// The steps of a preview of the contour panel (contour_panel.cpp).
class ContourPreviewSteps;

class CContourPanel : public FramedDialog {
 public:
  using ViewSource = std::function<SViewWidget*()>;
  CContourPanel(ViewSource activeView, QWidget* parent = nullptr);

  // The settings shown, in document units.
  ContourSettings Settings() const;
  // Builds the contours of the active view's selection: a preview, or the
  // final build (Apply).
  void ApplyContour(bool final);
  // The display unit changed from `before`: the thickness and the corner
  // limit shown read the same lengths in the new unit.
  void ShowLengthsInUnitAfter(int before);

  QLineEdit* ThicknessEdit() const { return thickness_; }
  QSpinBox* CountBox() const { return count_; }
  QCheckBox* OutsideBox() const { return outside_; }
  QCheckBox* InsideBox() const { return inside_; }
  QCheckBox* ContourOnlyBox() const { return only_; }
  QCheckBox* SeparateTextBox() const { return separate_; }
  QCheckBox* GradientBox() const { return gradient_; }
  QCheckBox* SortBox() const { return sort_; }
  QButtonGroup* Corners() const { return corners_; }
  QPushButton* ApplyButton() const { return apply_; }
  QSpinBox* ThicknessSpin() const { return thicknessSpin_; }
  QLineEdit* LimitEdit() const { return limit_; }
  QPushButton* Swatch() const { return swatch_; }
  ContourColourCube* Cube() const { return cube_; }
  COLORREF Colour() const { return colour_; }
  // Asks for the contours' colour (a colour dialog unless replaced); false
  // when the user cancels.
  using ColourPrompt = std::function<bool(COLORREF&)>;
  void SetColourPrompt(ColourPrompt prompt) { colourPrompt_ = std::move(prompt); }
  // Typed thickness is previewed this long after the last change.
  static constexpr int kTypingPreviewMs = 2000;
  bool TypingPreviewPending() const;
  // A preview is being built: the window takes its events meanwhile, and a
  // key or a click of the user stops it.
  bool PreviewBeingBuilt() const { return preview_ != nullptr; }
  // Entries of the thickness refused with a beep (more than one decimal
  // mark), since the panel was made.
  int RefusedEntries() const { return refused_; }

 protected:
  void reject() override;

 private:
  void LoadFromProfile();
  // The three side boxes keep at least one side, and "Contour" alone.
  void SideClicked(QCheckBox* box);
  // One step of the thickness spin: a tenth of the display unit, never
  // under 0.001.
  void StepThickness(int delta);
  // Reads the typed thickness; a text with more than one decimal mark (point
  // or comma) is refused (beep) and the last thickness shown again.
  bool ReadThickness();
  // The thickness field, or the corner limit's when it is read, if it holds
  // no number; null when both do.
  QLineEdit* FieldWithoutANumber() const;
  void ChooseColour();
  void ShowColour();
  // The preview being built gave way (to a key, a click, or another
  // request): what comes next.
  void PreviewGivenUp(ContourPreviewSteps& steps);
  double thicknessValue_ = 0.2;
  COLORREF colour_ = 0x0000FF;  // red
  ColourPrompt colourPrompt_;
  QPushButton* swatch_;
  ContourColourCube* cube_;
  class QTimer* typingTimer_;
  int refused_ = 0;
  QSpinBox* thicknessSpin_;
  void SaveToProfile(const ContourSettings& s) const;
  ViewSource activeView_;
  QLineEdit* thickness_;
  QSpinBox* count_;
  QCheckBox* outside_;
  QCheckBox* inside_;
  QCheckBox* only_;
  QCheckBox* separate_;
  QCheckBox* gradient_;
  // Ticked, the final contours are put in cut order (no preview of its own).
  QCheckBox* sort_;
  QLineEdit* limit_;
  QButtonGroup* corners_;
  QPushButton* apply_;
  bool loading_ = false;
  // The preview being built, and what was asked of the panel meanwhile.
  ContourPreviewSteps* preview_ = nullptr;
  bool askedAgain_ = false, askedFinal_ = false;
  int builds_ = 0;
};

}  // namespace pavrino::app
