#include "app/shell/progress_dialog.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/shell/profile_port.h"
#include "app/shell/texts.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace {

// A window title from a text that may be a command's prompt ("what it does
// \nits name"): the name alone, a title holding no line break.
QString OneLineTitle(const QString& text) {
  if (!text.contains('\n')) return text;
  const QString name = text.section('\n', 1).trimmed();
  return name.isEmpty() ? text.section('\n', 0, 0).trimmed() : name;
}

}  // namespace

CProgressDlg::CProgressDlg(unsigned captionId) : FramedDialog(nullptr, 8, 3), captionId_(captionId ? captionId : 2026) {
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->setMinimumWidth(140);
  label_ = new QLabel(" 0 %", this);
  label_->setMinimumWidth(40);
  cancel_ = new QPushButton(QText(90205), this);
  cancel_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { state_.RequestCancel(); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 8, 14, 14);
  row->addWidget(bar_);
  row->addWidget(label_);
  row->addWidget(cancel_);
}

CProgressDlg::~CProgressDlg() {
  if (created_) DestroyWindow();
}

// The place kept in the settings, unless it would put the window out of
// sight (kept from a larger screen, or from a second one no longer there):
// then the nearest place on the owner's screen.
QPoint CProgressDlg::OnScreen(QPoint at) const {
  const QRect window(at, frameGeometry().size());
  for (const QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().contains(window)) return at;
  const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return at;
  const QRect room = screen->availableGeometry();
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - window.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - window.height())));
  return at;
}

bool CProgressDlg::Create(QWidget* parent) {
  owner_ = parent ? parent->window() : QApplication::activeWindow();
  ownerFocus_ = QApplication::focusWidget();
  ownerWasActive_ = owner_ && owner_->isActiveWindow();
  if (owner_ && owner_->isEnabled()) {
    owner_->setEnabled(false);
    ownerDisabled_ = true;
  }
  setWindowModality(Qt::ApplicationModal);
  bar_->setRange(state_.lower(), state_.upper());
  bar_->setValue(state_.lower());
  setWindowTitle(OneLineTitle(QText(captionId_)));
  adjustSize();
  ProfileStore& p = ProgramProfile();
  const QPoint def = owner_ ? owner_->geometry().center() - rect().center() : pos();
  move(OnScreen(QPoint(p.GetInt("Settings", "CProgressDlgX", def.x()), p.GetInt("Settings", "CProgressDlgY", def.y()))));
  show();
  if (!isVisible()) {
    ReenableOwner();
    return false;
  }
  created_ = true;
  TakeEvents();  // the window shows at once
  return true;
}

void CProgressDlg::SetRange(int lower, int upper) {
  state_.SetRange(lower, upper);
  bar_->setRange(lower, upper);
}

void CProgressDlg::SetStep(int step) { state_.SetStep(step); }

void CProgressDlg::UpdatePercent(int pos) {
  // Reports come by the thousand: the text is made only when its number
  // changes.
  const std::int64_t percent = ProgressState::Percent(pos, state_.lower(), state_.upper());
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  const QString text = QString::fromStdString(ProgressState::PercentText(pos, state_.lower(), state_.upper()));
  if (text != label_->text()) {
    label_->setText(text);
    ++labelUpdates_;
  }
}

int CProgressDlg::SetPos(int pos) {
  PumpMessages();
  const int prev = state_.SetPos(pos);
  bar_->setValue(std::clamp(pos, bar_->minimum(), bar_->maximum()));
  UpdatePercent(pos);
  return prev;
}

int CProgressDlg::OffsetPos(int delta) {
  PumpMessages();
  const int prev = state_.OffsetPos(delta);
  bar_->setValue(std::clamp(state_.pos(), bar_->minimum(), bar_->maximum()));
  UpdatePercent(prev + delta);
  return prev;
}

int CProgressDlg::StepIt() {
  PumpMessages();
  const int prev = state_.StepIt();
  bar_->setValue(std::clamp(state_.pos(), bar_->minimum(), bar_->maximum()));
  UpdatePercent(prev + state_.step());
  return prev;
}

bool CProgressDlg::PollCancel() {
  PumpMessages();
  return state_.PollCancel();
}

bool CProgressDlg::PollCancelWithoutEvents() { return state_.PollCancel(); }

void CProgressDlg::SetCaption(const QString& text) {
  if (text.isEmpty()) return;
  setWindowTitle(OneLineTitle(text));
  TakeEvents();  // a new status line shows at once
}

void CProgressDlg::SetCaptionFromResource(unsigned id) {
  const std::string t = AppText(id);
  if (!t.empty()) SetCaption(QString::fromStdString(t));
}

// Between two takes the position still reaches the bar and a Cancel or
// Escape waits in the queue: it is taken in at the next take and answered
// at the next poll.
void CProgressDlg::PumpMessages() {
  if (ration_.Due()) TakeEvents();
}

void CProgressDlg::TakeEvents() {
  // The window is application-modal: only it gets input while the work runs.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  ration_.Taken();
}

QString CProgressDlg::PercentLabel() const { return label_->text(); }

void CProgressDlg::ReenableOwner() {
  if (ownerDisabled_ && owner_) owner_->setEnabled(true);
  ownerDisabled_ = false;
}

void CProgressDlg::DestroyWindow() {
  ReenableOwner();
  if (created_) {
    ProfileStore& p = ProgramProfile();
    p.WriteInt("Settings", "CProgressDlgX", pos().x());
    p.WriteInt("Settings", "CProgressDlgY", pos().y());
  }
  created_ = false;
  hide();
  // The window that was at work gets the keyboard back.
  if (owner_ && ownerWasActive_) owner_->activateWindow();
  if (ownerFocus_ && ownerFocus_->isEnabled()) ownerFocus_->setFocus();
  ownerWasActive_ = false;
}

void CProgressDlg::reject() { state_.RequestCancel(); }

void CProgressDlg::closeEvent(QCloseEvent* e) {
  state_.RequestCancel();
  e->ignore();
}

}  // namespace pavrino::app
