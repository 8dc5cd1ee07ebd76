// "Espacement": the small floating panel of the visual spacing tool. It shows
// the ink width of the selected lines ("Caractère") and the gap after the
// selected line ("Saut Ligne"), in inches. A typed value is applied after a
// pause (2 s for the width, 1 s for the gap) or at once with Enter; the spin
// arrows apply at once. Each change is one undo step. A width below 0, or
// Enter on a field that is no number, is refused with the program's
// message. Escape or closing the panel leaves the spacing tool.
#pragma once

#include <QDoubleSpinBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/qt_decimal_spin_box.h"

class SView;

namespace pavrino::app {

// A spin box that tells its arrow steps from typing. A comma or a point
// typed is the decimal mark, whatever the system's number format: "2,5"
// is two inches and a half, not 25.
// The arrows stop at a floor; a lower number may still be typed, for the
// panel to refuse it with the program's message. Enter on a text that is
// no number is told to the panel rather than put back without a word.
class SpacingSpin : public DecimalSpinBox {
 public:
  using DecimalSpinBox::DecimalSpinBox;
  void stepBy(int steps) override;
  // Shown with the program's precision; a value typed keeps more decimals.
  QString textFromValue(double value) const override;
  int shownDecimals = 3;
  bool stepping = false;
  double floor = -10000000.0;  // the lowest value the arrows reach
  std::function<void()> onNoNumber;

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
};

class CVisualTextSpacing : public QWidget {
 public:
  // Opened on the view the spacing tool works in.
  CVisualTextSpacing(SView* view, QWidget* parent);
  ~CVisualTextSpacing() override;

  QDoubleSpinBox* WidthEdit() const { return width_; }
  QDoubleSpinBox* GapEdit() const { return gap_; }
  // Shows the tool's values (and whether the gap applies).
  void ShowValues();
  // Applies what waits for its timer now.
  void ApplyPending();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnWidthChanged();
  void OnGapChanged();
  void ApplyWidth();
  void ApplyGap();
  // Says the text and shows the field's value again, for the user to type.
  void Refuse(SpacingSpin* field, const std::string& text);
  void Repaint();

  SView* view_;
  SpacingSpin* width_ = nullptr;
  SpacingSpin* gap_ = nullptr;
  QTimer widthTimer_;
  QTimer gapTimer_;
  double oldWidth_ = 0.0;
  double oldGap_ = 0.0;
  bool showing_ = false;  // values written by the program, not typed
  bool leaving_ = false;
};

// The panel while the spacing tool works on a free text, or null.
CVisualTextSpacing* SpacingPanel();
// Opens the panel over a view widget (one at a time) / closes it.
void OpenSpacingPanel(SView* view, QWidget* parent);
void CloseSpacingPanel();

}  // namespace pavrino::app
