// The logo picker: one group file of the logo library shown as pages of four
// logos; a click on a logo (or its key A to D) adds it to the view's drawing,
// selected, with its lower left corner at the origin, and closes the picker.
#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class CLogo;
class QLabel;
class QPushButton;
class SView;

namespace pavrino::app {

class ScrapbookPage;

class Scrapbook : public FramedDialog {
 public:
  explicit Scrapbook(SView* view, QWidget* parent = nullptr);
  ~Scrapbook() override;

  // The group file to show (full path); set before exec().
  std::filesystem::path m_file;

  // Loads m_file; when it is missing or unreadable, says so and returns
  // Rejected without showing the picker.
  int exec() override;

  int Page() const { return page_; }
  int PageCount() const { return pages_; }
  void SetPage(int page);
  // Logo number chosen (from 1), -1 while none.
  int ChosenLogo() const { return chosen_; }
  CLogo* Group() const { return group_.get(); }
  // Adds logo `position` (1..4) of the current page to the drawing and closes.
  bool Choose(int position);

  ScrapbookPage* PageWidget() const { return pageWidget_; }
  QPushButton* PreviousButton() const { return previous_; }
  QPushButton* NextButton() const { return next_; }
  QLabel* PageLabel() const { return pageLabel_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool Load();
  void UpdatePageControls();

  SView* view_;
  std::unique_ptr<CLogo> group_;
  int page_ = 1;
  int pages_ = 0;
  int chosen_ = -1;
  ScrapbookPage* pageWidget_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* pageLabel_ = nullptr;
};

// The page of four logos, drawn by the group's page drawing.
class ScrapbookPage : public QWidget {
 public:
  explicit ScrapbookPage(Scrapbook* owner);
  // The picture last painted (for the tests and the screen).
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  Scrapbook* owner_;
  QImage picture_;
};

}  // namespace pavrino::app
