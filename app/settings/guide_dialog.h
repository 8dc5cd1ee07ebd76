// "Configuration des lignes guides.": the vertical (X) and horizontal (Y)
// guides of a drawing in the display unit, each with its colour, and the
// magnetic-guide option. Adding, removing, choosing and resetting show on the
// drawing at once; a moved guide and colours are taken at OK.
#pragma once

#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/guides.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pavrino::app {

class CChildFrame;

class CDlgBaseLine : public FramedDialog {
 public:
  struct Record {
    COLORREF colour = 0;
    double position = 0;  // display unit
  };

  CDlgBaseLine(CChildFrame* frame, QWidget* parent = nullptr);

  void AddGuide(bool xList, double position, COLORREF colour);
  bool GetGuide(bool xList, int index, double& position, COLORREF& colour) const;
  void ClearGuides();
  int Count(bool xList) const { return static_cast<int>((xList ? x_ : y_).size()); }
  bool m_magnetic = false;

  // Fills the lists (rounded to the display decimals); call before exec.
  void Load();
  void accept() override;
  void reject() override;

  QLineEdit* ValueEdit(bool xList) const { return xList ? xValue_ : yValue_; }
  QListWidget* List(bool xList) const { return xList ? xList_ : yList_; }

 private:
  std::vector<Record>& Records(bool xList) { return xList ? x_ : y_; }
  void Add(bool xList);
  void Remove(bool xList);
  void Move(bool xList);
  void Selected(bool xList);
  void Colour();
  void Reset();
  // The lists onto the drawing.
  void Push();

  CChildFrame* frame_;
  std::vector<Record> x_, y_;
  QLineEdit *xValue_, *yValue_;
  QListWidget *xList_, *yList_;
  QCheckBox* magnetic_;
};

// Puts the dialog behind the child frames' "Ligne guide" command.
void InstallGuideDialog();

}  // namespace pavrino::app
