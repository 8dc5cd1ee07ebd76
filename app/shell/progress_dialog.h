// The progress window of long operations: modeless, keeps the program
// responsive at each report, blocks input to the other windows while it is
// up, and lets the operation poll whether Cancel was pressed.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <limits>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/progress_state.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pavrino::app {

class CProgressDlg : public FramedDialog {
 public:
  explicit CProgressDlg(unsigned captionId = 0);
  ~CProgressDlg() override;

  // Shows the window over parent (or the main window); false when it could not be shown.
  bool Create(QWidget* parent = nullptr);
  void SetRange(int lower, int upper);
  void SetStep(int step);
  int SetPos(int pos);
  int OffsetPos(int delta);
  int StepIt();
  bool PollCancel();
  // The same answer, without taking the events in: a Cancel pressed while
  // they were last taken in.
  bool PollCancelWithoutEvents();
  void SetCaption(const QString& text);
  void SetCaptionFromResource(unsigned id);
  // Takes the waiting events in when they are due: at most every 20 ms,
  // however often the work reports (see EventRation).
  void PumpMessages();
  // Closes the window: the owner gets its input back and the position is kept.
  void DestroyWindow();

  QString PercentLabel() const;
  QPushButton* CancelButton() const { return cancel_; }
  int LabelUpdates() const { return labelUpdates_; }

  void reject() override;  // Cancel and Escape only request cancellation

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void UpdatePercent(int pos);
  void TakeEvents();
  void ReenableOwner();
  QPoint OnScreen(QPoint at) const;

  ProgressState state_;
  EventRation ration_;
  unsigned captionId_;
  QProgressBar* bar_;
  QLabel* label_;
  QPushButton* cancel_;
  QWidget* owner_ = nullptr;
  QPointer<QWidget> ownerFocus_;  // where the keyboard was before the window came
  bool ownerWasActive_ = false;
  bool ownerDisabled_ = false;
  bool created_ = false;
  int labelUpdates_ = 0;
  // None yet: the label holds " 0 %".
  std::int64_t shownPercent_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace pavrino::app
