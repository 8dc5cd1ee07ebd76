// Dialogs of the shell: the new page size, the tip of the day and the bar list.
#pragma once

#include <memory>

#include "app/shell/dialogs_kit_qt.h"
#include "app/file/new_page_model.h"
#include "app/help/tips.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QCheckBox;
class QPushButton;

namespace pavrino::app {

class CMainFrame;

// Page size of a new drawing.
class CNouvelleJob : public FramedDialog {
 public:
  CNouvelleJob(ProfileStore& profile, bool firstRun, QWidget* parent = nullptr);

  // Valid after the dialog was accepted, in the unit that was checked.
  double Height() const { return model_.Height(); }
  double Width() const { return model_.Width(); }

  QListWidget* List() const { return list_; }
  QLineEdit* WidthEdit() const { return width_; }
  QLineEdit* HeightEdit() const { return height_; }
  QRadioButton* UnitButton(PageUnit u) const;
  const NewPageModel& Model() const { return model_; }
  // The page the picture shows, in the dialog's pixels.
  QRect PicturePage() const;

  void accept() override;

 private:
  void ShowModel();
  void ShowLines();
  void ShowPicture();
  void OnUnit(PageUnit u);
  NewPageModel model_;
  QListWidget* list_;
  QLineEdit* width_;
  QLineEdit* height_;
  QRadioButton* cm_;
  QRadioButton* mm_;
  QRadioButton* inch_;
  class QFrame* picture_;
};

// The tip of the day.
class CTipDlg : public FramedDialog {
 public:
  CTipDlg(const std::filesystem::path& folder, ProfileStore& profile, QWidget* parent = nullptr);
  bool ShowAtStartup() const { return tips_->ShowAtStartup(); }
  QString TipText() const;
  QPushButton* NextButton() const { return next_; }
  QCheckBox* StartupCheck() const { return startup_; }
  void accept() override;

 private:
  void ShowTip();
  std::unique_ptr<TipOfTheDay> tips_;
  QLabel* text_;
  QCheckBox* startup_;
  QPushButton* next_;
};

// Shows and hides the bars of the main window.
class ToolBarManagement : public FramedDialog {
 public:
  explicit ToolBarManagement(CMainFrame& frame);
  QListWidget* List() const { return list_; }

 private:
  void OnSelChange(int row);
  CMainFrame& frame_;
  QListWidget* list_;
};

}  // namespace pavrino::app
