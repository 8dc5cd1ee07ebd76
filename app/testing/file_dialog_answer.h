// Answering a file window in the window tests.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>

#include <gtest/gtest.h>

namespace pavrino::app::testing {

// The file window answered with `file` as a user does: the name typed into
// its name field, then OK. QFileDialog::selectFile() leaves that field as it
// is while it holds the keyboard focus (which it gets once the window is
// shown, sooner or later), and OK on an empty field only opens the folder:
// the window would then wait for an answer that never comes. A window still
// open after OK is closed, so the test fails instead of hanging.
inline void AnswerFileDialog(QFileDialog* dlg, const std::filesystem::path& file) {
  const QString name = QString::fromStdString(file.string());
  if (auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit"))
    edit->setText(name);
  else
    dlg->selectFile(name);
  static_cast<QDialog*>(dlg)->accept();
  if (dlg->isVisible()) {
    ADD_FAILURE() << "the file window stayed open when answered with " << file;
    static_cast<QDialog*>(dlg)->reject();
  }
}

}  // namespace pavrino::app::testing
