// The copy tools of drawing windows: circular copy (Edit menu, Alt+R), copy
// properties (Edit menu, with its choice dialog) and the alignment of the
// selection on a guide line (justification bar).
#pragma once

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"

class QCheckBox;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kCircularCopy = 33236;
inline constexpr CommandId kJustifyOnGuide = 33247;
inline constexpr CommandId kCopyProperties = 33253;
}  // namespace cmd

namespace copy_text {
inline constexpr unsigned kCaption = 93101;  // "Copie des propriétés"
inline constexpr unsigned kFill = 93102;     // "Remplissage"
inline constexpr unsigned kPenColor = 93103; // "Couleur de la plume"
inline constexpr unsigned kText = 93104;     // "Texte"
inline constexpr unsigned kPen = 93105;      // "Plume"
inline constexpr unsigned kHint = 93106;     // what to do after "Accepter"
inline constexpr unsigned kAccept = 93107;   // "Accepter"
inline constexpr unsigned kCancel = 93108;   // "Annuler"
}  // namespace copy_text

// "Copie des propriétés": which attributes the copy-properties tool copies.
// The four choices are kept in the profile ("Preference": "CPF", "CPP",
// "CPT", "CPS") and preset the dialog the next time.
class CDlgCpPropriete : public FramedDialog {
 public:
  explicit CDlgCpPropriete(QWidget* parent = nullptr);
  void accept() override;

  int m_fill = 0;
  int m_penColor = 0;
  int m_text = 0;
  int m_pen = 0;

  QCheckBox* FillBox() const { return fill_; }
  QCheckBox* PenColorBox() const { return penColor_; }
  QCheckBox* TextBox() const { return text_; }
  QCheckBox* PenBox() const { return pen_; }

 private:
  QCheckBox* fill_;
  QCheckBox* penColor_;
  QCheckBox* text_;
  QCheckBox* pen_;
};

// Known from start-up (menu entries and bar buttons exist before a drawing).
void DeclareCopyToolCommands();
// The handlers of one drawing window.
void InstallCopyToolCommands(CChildFrame* child);

}  // namespace pavrino::app
