/*
 * Edits one character and a font name, and derives a code from the character while the user types.
 * exec() copies the three public members, fills the fields from them and runs the dialog. Each
 * change of the character field then goes through the members: fields are read, the code is
 * computed, and all three fields are written back. Accepting reads the fields a last time;
 * cancelling puts the copies back. The caller therefore sets the members before exec() and reads
 * them after it.
 */
#include "app/text/font_modification.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "fonts/font_maker.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrAccept = 92407;  // "Accepter"
constexpr unsigned kStrCancel = 92408;  // "Annuler"

QString ToQ(const CString& s) { return ToQString(s); }
CString FromQ(const QString& s) { return FromQString(s); }

}  // namespace

CFontModification::CFontModification(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrModificationCaption));
  auto* layout = new QVBoxLayout(this);
  auto* charBox = new QGroupBox(QText(kStrModificationChar), this);
  auto* charRow = new QHBoxLayout(charBox);
  character_ = new QLineEdit(charBox);
  character_->setObjectName("character");
  character_->setMaxLength(1);
  code_ = new QLineEdit(charBox);
  code_->setObjectName("code");
  code_->setEnabled(false);
  charRow->addWidget(character_);
  charRow->addWidget(code_);
  auto* nameBox = new QGroupBox(QText(kStrModificationName), this);
  auto* nameRow = new QHBoxLayout(nameBox);
  name_ = new QLineEdit(nameBox);
  name_->setObjectName("fontName");
  name_->setMaxLength(15);
  nameRow->addWidget(name_);
  layout->addWidget(charBox);
  layout->addWidget(nameBox);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QText(kStrAccept), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QText(kStrCancel), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(character_, &QLineEdit::textChanged, this, [this] {
    if (!writing_) OnCharChange();
  });
}

// The copies are taken here and not in the constructor, because the caller fills the members
// between the two.
int CFontModification::exec() {
  givenCharacter_ = m_character;
  givenFontName_ = m_fontName;
  givenCode_ = m_code;
  WriteControls();
  return FramedDialog::exec();
}

// setText on character_ emits textChanged. Without writing_ that would run OnCharChange in the
// middle of the fill, and ReadControls would replace m_fontName with the old text of name_, which
// is not written yet.
void CFontModification::WriteControls() {
  writing_ = true;
  character_->setText(ToQ(m_character.Left(1)));
  name_->setText(ToQ(m_fontName.Left(15)));
  code_->setText(ToQ(m_code));
  writing_ = false;
}

// m_code is not read back: its field is disabled, and the code is always computed from the
// character.
void CFontModification::ReadControls() {
  m_character = FromQ(character_->text()).Left(1);
  m_fontName = FromQ(name_->text()).Left(15);
}

// Reading both fields first keeps a name typed so far; WriteControls would otherwise put the older
// m_fontName over it.
void CFontModification::OnCharChange() {
  ReadControls();
  m_code = fonts::CharacterCode(m_character);
  WriteControls();
}

// A name typed after the last change of the character reaches m_fontName only through this read.
void CFontModification::accept() {
  ReadControls();
  FramedDialog::accept();
}

void CFontModification::reject() {
  // Typing shows the code as it goes, which passes through the members.
  m_character = givenCharacter_;
  m_fontName = givenFontName_;
  m_code = givenCode_;
  FramedDialog::reject();
}

void CFontModification::mousePressEvent(QMouseEvent* e) {
  // A right click on the dialog's background accepts it.
  if (e->button() == Qt::RightButton && childAt(e->position().toPoint()) == nullptr) {
    accept();
    return;
  }
  FramedDialog::mousePressEvent(e);
}

}  // namespace pavrino::app
