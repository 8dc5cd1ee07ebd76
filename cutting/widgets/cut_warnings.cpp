/*
 * Builds two modal warning dialogs from one shared layout and runs them in turn before a cut.
 * WarnBeforeCutting shows a warning when its condition holds and its flag in the "Cut" profile
 * section is still 0. Each dialog's result then decides whether its box is read, and a confirmed
 * tick stores 1 in that flag, which silences the warning on later calls.
 */
#include "cutting/widgets/cut_warnings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "cutting/engine/cut_env.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace cutting {

namespace {

QString Text(unsigned id) { return StringIdText(id); }

enum : unsigned {
  kPenCaption = 3065,
  kPenText = 3066,
  kPenCheck = 3067,
  kPenContinue = 3068,
  kPenCancel = 3069,
  kBitmapCaption = 3075,
  kBitmapText = 3076,
  kBitmapCheck = 3077,
  kBitmapContinue = 3078,
  kBitmapCancel = 3079,
};

// Icon, text, the do-not-show box, and the two buttons.
void Build(QDialog* d, unsigned caption, unsigned text, unsigned check, unsigned ok, unsigned cancel,
           QCheckBox** box, QPushButton** okButton, QPushButton** cancelButton) {
  d->setWindowTitle(Text(caption));
  auto* layout = new QVBoxLayout(d);
  auto* row = new QHBoxLayout();
  auto* icon = new QLabel(d);
  icon->setPixmap(d->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  row->addWidget(icon);
  auto* label = new QLabel(Text(text), d);
  label->setWordWrap(true);
  row->addWidget(label, 1);
  // Adding the row here gives it a parent, so the dialog's layout owns it; the widgets belong to
  // the dialog and go with it.
  layout->addLayout(row);
  *box = new QCheckBox(Text(check), d);
  (*box)->setObjectName("doNotShow");
  layout->addWidget(*box);
  auto* buttons = new QHBoxLayout();
  *okButton = new QPushButton(Text(ok), d);
  *cancelButton = new QPushButton(Text(cancel), d);
  buttons->addWidget(*okButton);
  buttons->addWidget(*cancelButton);
  layout->addLayout(buttons);
  // These set the result that exec() returns and DoNotShow() reads; Esc and the close box also end
  // in a rejection.
  QObject::connect(*okButton, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(*cancelButton, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

WarningPenSize::WarningPenSize(QWidget* parent) : QDialog(parent) {
  setObjectName("warningPenSize");
  Build(this, kPenCaption, kPenText, kPenCheck, kPenContinue, kPenCancel, &doNotShow, &continueButton, &cancelButton);
}

// The box counts only when the warning is confirmed.
bool WarningPenSize::DoNotShow() const { return result() == QDialog::Accepted && doNotShow->isChecked(); }

WANINGVECTORIZATION::WANINGVECTORIZATION(QWidget* parent) : QDialog(parent) {
  setObjectName("warningPictures");
  Build(this, kBitmapCaption, kBitmapText, kBitmapCheck, kBitmapContinue, kBitmapCancel, &doNotShow,
        &continueButton, &cancelButton);
}

// Before exec() the result is 0, the same as Rejected, so this is false whatever the box holds.
bool WANINGVECTORIZATION::DoNotShow() const { return result() == QDialog::Accepted && doNotShow->isChecked(); }

bool WarnBeforeCutting(QWidget* parent, int maxPenWidth, bool hasBitmap) {
  CutEnvironment& env = CutEnv();
  // The limit is exclusive: a width of 700 passes silently, 701 warns.
  if (env.ProfileInt("Cut", "PenWARNING", 0) == 0 && maxPenWidth > 700) {
    WarningPenSize warning(parent);
    // Refusing here ends the whole check: the picture warning is not shown and no flag is written.
    if (warning.exec() != QDialog::Accepted) return false;
    if (warning.DoNotShow()) env.WriteProfileInt("Cut", "PenWARNING", 1);
  }
  if (env.ProfileInt("Cut", "BitmapWARNING", 0) == 0 && hasBitmap) {
    // Pictures are left out of the cut; the panel opens either way.
    WANINGVECTORIZATION warning(parent);
    warning.exec();
    // The result of exec() is ignored above, but it still counts here: a ticked box followed by
    // Cancel stores nothing.
    if (warning.DoNotShow()) env.WriteProfileInt("Cut", "BitmapWARNING", 1);
  }
  return true;
}

}  // namespace cutting
