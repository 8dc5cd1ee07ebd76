// "Dessiner > Flèches" and the registration-mark tool (tools bar of the
// reference points, "Outils > Point de registre"), with the dialog that
// chooses the shape of the marks.
#pragma once

#include <QDialog>

class QRadioButton;

namespace pavrino::app {

class CChildFrame;

void DeclareEffectToolCommands();
void InstallEffectToolCommands(CChildFrame* child);

// The five mark shapes as picture buttons and "Accepter". MarkKind is the
// shape, 1 to 5, or 0 when none is chosen.
class CDlgRegistre : public QDialog {
 public:
  explicit CDlgRegistre(int markKind, QWidget* parent = nullptr);
  int MarkKind() const;
  QRadioButton* Shape(int kind) const { return shapes_[kind - 1]; }

 private:
  QRadioButton* shapes_[5] = {};
};

}  // namespace pavrino::app
