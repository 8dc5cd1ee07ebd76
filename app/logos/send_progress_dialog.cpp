/*
 * Holds the state of two progress bars in plain Bar values and copies it to the widgets through
 * Show when a range or position changes. Create has to come before ResetBars, which works out the
 * window's height from the sizes remembered there. Everything runs on one thread: the window
 * reacts while PumpMessages runs, and a confirmed stop waits in a flag until PollStop collects it.
 */
#include "app/logos/send_progress_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>

#include "app/shell/qtext.h"
#include "platform/message.h"

namespace pavrino::app {

namespace {

// The window's layout in pixels: two text lines, two bars, the button.
constexpr int kWidth = 300, kMargin = 8, kLine = 18, kBar = 16, kGap = 6, kButtonW = 80, kButtonH = 24;

}  // namespace

CDlgMessage::CDlgMessage(QWidget* parent) : FramedDialog(parent) {
  setObjectName("CDlgMessage");
  setWindowTitle(QText(send_progress_text::kCaption));
  setModal(false);
  first_ = new QLabel(QText(send_progress_text::kConnecting), this);
  first_->setObjectName("4221");
  second_ = new QLabel(this);
  second_->setObjectName("1033");
  upper_ = new QProgressBar(this);
  upper_->setObjectName("1041");
  lower_ = new QProgressBar(this);
  lower_->setObjectName("1040");
  for (QProgressBar* b : {upper_, lower_}) b->setTextVisible(false);
  stop_ = new QPushButton(QText(send_progress_text::kStop), this);
  stop_->setObjectName("4729");
  stop_->setAutoDefault(false);
  connect(stop_, &QPushButton::clicked, this, [this] { AskStop(); });
  // Fixed places: the lines with "Stop" beside them, then the bars; the
  // lower bar ends the window, so that the short window leaves it out.
  const int inner = kWidth - 2 * kMargin;
  const int text = inner - kButtonW - kGap;
  int y = kMargin;
  first_->setGeometry(kMargin, y, text, kLine);
  // Centred beside the two text lines: (36 - 24) / 2 = 6 pixels below the margin.
  stop_->setGeometry(kWidth - kMargin - kButtonW, y + (2 * kLine - kButtonH) / 2, kButtonW, kButtonH);
  y += kLine;
  second_->setGeometry(kMargin, y, text, kLine);
  y += kLine + kGap;
  upper_->setGeometry(kMargin, y, inner, kBar);
  y += kBar + kGap;
  lower_->setGeometry(kMargin, y, inner, kBar);
  y += kBar + 1;
  resize(kWidth, y);
  Show(upper_, upperBar_);
  Show(lower_, lowerBar_);
}

void CDlgMessage::Create() {
  show();
  full_ = QRect(pos(), size()).normalized();
  lowerRect_ = lower_->geometry().normalized();
}

void CDlgMessage::Show(QProgressBar* widget, const Bar& bar) {
  // A bar without range stays empty whatever its position.
  if (bar.upper <= 0) {
    // Qt shows a moving busy bar for the range 0 to 0, so an empty bar gets 0 to 1 instead.
    widget->setRange(0, 1);
    widget->setValue(0);
    return;
  }
  widget->setRange(0, bar.upper);
  widget->setValue(std::clamp(bar.pos, 0, bar.upper));
}

void CDlgMessage::ResetBars(bool full, int upper) {
  PumpMessages();
  // The short height ends where the lower bar begins: 89 - 16 - 1 = 72.
  const int height = full ? full_.height() : full_.height() - lowerRect_.height() - 1;
  resize(full_.width(), height);
  upperBar_.pos = lowerBar_.pos = 0;
  // Only the upper range changes here; the lower bar keeps its range until SetRange.
  upperBar_.upper = upper;
  Show(upper_, upperBar_);
  Show(lower_, lowerBar_);
}

void CDlgMessage::SetRange(int upper) {
  PumpMessages();
  lowerBar_.upper = upper;
  Show(lower_, lowerBar_);
}

void CDlgMessage::SetStep(int step) { upperBar_.step = lowerBar_.step = step; }

void CDlgMessage::SetPos(int pos) {
  lowerBar_.pos = pos;
  Show(lower_, lowerBar_);
}

void CDlgMessage::StepBoth() {
  PumpMessages();
  for (Bar* b : {&upperBar_, &lowerBar_}) {
    b->pos += b->step;
    // With upper 100 and step 30, 90 goes to 120 and then 20; exactly 100 stays, so a full bar is
    // seen.
    if (b->pos > b->upper) b->pos = b->pos - b->upper;  // past the end: starts over
  }
  Show(upper_, upperBar_);
  Show(lower_, lowerBar_);
}

void CDlgMessage::DeltaPos(int delta) {
  // The inner max keeps the clamp's bounds in order when a bar has a negative range.
  for (Bar* b : {&upperBar_, &lowerBar_}) b->pos = std::clamp(b->pos + delta, 0, std::max(0, b->upper));
  Show(upper_, upperBar_);
  Show(lower_, lowerBar_);
}

void CDlgMessage::SetCaption(const CString& text) {
  PumpMessages();
  setWindowTitle(QString::fromStdString(text.ToUtf8()));
}

void CDlgMessage::SetFirstLine(const CString& text) { first_->setText(QString::fromStdString(text.ToUtf8())); }

void CDlgMessage::SetSecondLine(const CString& text) { second_->setText(QString::fromStdString(text.ToUtf8())); }

void CDlgMessage::PumpMessages() { QApplication::processEvents(); }

bool CDlgMessage::PollStop() {
  // Pumped first, so that a click still waiting in the queue counts in this very call.
  PumpMessages();
  const bool stop = stopRequested_;
  stopRequested_ = false;
  return stop;
}

void CDlgMessage::AskStop() {
  // The transfer stands still until the question is answered; a No leaves an earlier unread Yes in
  // place.
  if (AfxMessageBox(CString::FromUtf8(QText(send_progress_text::kAskStop).toStdString()), MB_YESNO) == IDYES)
    stopRequested_ = true;
}

// The base reject is not called, as it would hide the window while the transfer goes on.
void CDlgMessage::reject() { AskStop(); }

void CDlgMessage::closeEvent(QCloseEvent* e) {
  // An ignored close event makes Qt keep the window open, whatever the answer.
  e->ignore();
  AskStop();
}

}  // namespace pavrino::app
