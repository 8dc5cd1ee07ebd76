// The file windows of the window tests: the user's documents folder of the
// desktop, and a file window looked at and answered as a user does.
#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QLineEdit>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/testing/gui_support.h"

namespace pavrino::app::testing {

// The user's documents folder as the desktop names it (XDG user dirs), for
// the time of a test.
class DocumentsFolder {
 public:
  explicit DocumentsFolder(const std::filesystem::path& base)
      : saved_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    folder_ = base / "home" / "Mes documents";
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(base / "config");
    std::ofstream(base / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << folder_.string() << "\"\n";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((base / "config").string()));
  }
  ~DocumentsFolder() {
    if (had_)
      qputenv("XDG_CONFIG_HOME", saved_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  QByteArray saved_;
  bool had_;
};

// What a file window showed when it came up.
struct FileWindowSeen {
  std::filesystem::path folder;
  std::string name;    // the name field
  std::string filter;  // the type chosen
};

inline FileWindowSeen Look(QFileDialog* d) {
  auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
  return {std::filesystem::path(d->directory().absolutePath().toStdString()),
          edit ? edit->text().toStdString() : std::string(),
          d->selectedNameFilter().toStdString()};
}

// A file window answered with `file` (or cancelled when it is empty) as a
// user does: the name put over the one proposed, then Enter.
inline void AnswerFileWindow(QFileDialog* d, const std::filesystem::path& file) {
  if (file.empty()) {
    d->reject();
    return;
  }
  auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  // Written in the name field as a user types there: the field has the
  // focus, so the name proposed is no longer the file chosen.
  d->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(d));
  edit->setFocus();
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
  if (d->isVisible()) {
    ADD_FAILURE() << "the file window stayed open when answered with " << file;
    d->reject();
  }
}

// The next file window: seen, then answered with `file` (or cancelled when
// it is empty) as AnswerFileWindow does; `more` answers the windows that
// come after it.
inline void NextFileWindow(FileWindowSeen& seen, const std::filesystem::path& file, std::function<void()> more = {}) {
  WhenModal<QFileDialog>([&seen, file, more](QFileDialog* d) {
    seen = Look(d);
    if (more) more();
    AnswerFileWindow(d, file);
  });
}

}  // namespace pavrino::app::testing
