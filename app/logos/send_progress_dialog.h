// The window that shows a transfer of files to or from the server: two text
// lines, a bar for the whole transfer and one for the current file, and a
// "Stop" button. The transferring code drives it, lets it pump the window
// messages between its steps and asks it whether the user wants to stop.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

namespace pavrino::app {

namespace send_progress_text {
inline constexpr unsigned kAskStop = 98621;
inline constexpr unsigned kCaption = 98622;
inline constexpr unsigned kStop = 98623;
inline constexpr unsigned kConnecting = 98624;
inline constexpr unsigned kSendingPatterns = 98625;
}  // namespace send_progress_text

class CDlgMessage : public FramedDialog {
 public:
  explicit CDlgMessage(QWidget* parent = nullptr);

  // Shows the window modeless and remembers its opening size and the lower
  // bar's place.
  void Create();

  // Full: the window at its opening size; otherwise shortened so that the
  // lower bar is hidden. Both bars go back to 0; the upper one counts to
  // upper. The window keeps its place.
  void ResetBars(bool full, int upper);
  // The lower bar counts to upper.
  void SetRange(int upper);
  // The step of both bars.
  void SetStep(int step);
  // The lower bar's position.
  void SetPos(int pos);
  // Both bars advance by their step (starting over past their end).
  void StepBoth();
  // Both bars advance by delta (held within their range).
  void DeltaPos(int delta);
  void SetCaption(const CString& text);
  void SetFirstLine(const CString& text);
  void SetSecondLine(const CString& text);
  // Lets the waiting events of the program run, so that the window stays
  // alive and its "Stop" can be pressed.
  void PumpMessages();
  // Whether the user asked to stop since the last call (then cleared).
  bool PollStop();

  QProgressBar* UpperBar() const { return upper_; }
  QProgressBar* LowerBar() const { return lower_; }
  QPushButton* StopButton() const { return stop_; }
  QLabel* FirstLine() const { return first_; }
  QLabel* SecondLine() const { return second_; }
  QSize FullSize() const { return full_.size(); }

  // "Stop", Esc and the close box ask whether to stop; the window stays.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Bar {
    int upper = 100, pos = 0, step = 10;
  };
  void AskStop();
  void Show(QProgressBar* widget, const Bar& bar);

  QLabel* first_;
  QLabel* second_;
  QProgressBar* upper_;
  QProgressBar* lower_;
  QPushButton* stop_;
  Bar upperBar_, lowerBar_;
  QRect full_, lowerRect_;
  bool stopRequested_ = false;
};

}  // namespace pavrino::app
