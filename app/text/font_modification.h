// The small dialog of the font maker: the character to store and the name of
// the font it goes into. The character's code is shown as the user types.
#pragma once

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QLineEdit;
class QPushButton;

namespace pavrino::app {

inline constexpr unsigned int kStrModificationCaption = 92422;  // "Modification de la police"
inline constexpr unsigned int kStrModificationChar = 92423;     // "Caractère"
inline constexpr unsigned int kStrModificationName = 92424;     // "Nom de la police"

class CFontModification : public FramedDialog {
 public:
  explicit CFontModification(QWidget* parent = nullptr);

  // Windows-1252 texts; the caller presets them and reads them after OK.
  CString m_character;  // at most 1 character
  CString m_fontName;   // at most 15 characters
  CString m_code;       // shown only

  int exec() override;
  void OnCharChange();
  void accept() override;
  // Cancelled: the caller's values as they were given.
  void reject() override;

  QLineEdit* CharacterEdit() const { return character_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* CodeEdit() const { return code_; }
  QPushButton* AcceptButton() const { return ok_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void WriteControls();
  void ReadControls();
  CString givenCharacter_, givenFontName_, givenCode_;

  QLineEdit* character_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* code_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool writing_ = false;
};

}  // namespace pavrino::app
