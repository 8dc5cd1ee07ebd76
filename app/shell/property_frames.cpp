#include "app/shell/property_frames.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/texts.h"
#include "view/view_widget.h"
#include "view/window_fit.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrTitle = 2036;
// The main frame keeps the frames among its panels, so that they go (and
// their sheets end their work) while it is still whole.
constexpr unsigned kMsgEffectFrame = 0x44F;
constexpr unsigned kMsgPenFrame = 0x450;

struct Frames {
  QPointer<CPropertyFrame> effect, pen;
};
std::map<CMainFrame*, Frames>& AllFrames() {
  static std::map<CMainFrame*, Frames> frames;
  return frames;
}

// Shows a hidden frame at the top-right corner of the active drawing.
void ShowAtCorner(CMainFrame* main, CPropertyFrame* frame) {
  if (frame->isVisible()) return;
  frame->show();
  // The keyboard stays with the drawing, as with the other floating panels.
  main->activateWindow();
  PlaceAtTopRightOf(frame, main->DrawingArea());
}

CPropertyFrame* Make(CMainFrame* main, unsigned message, const SheetFactory& factory, int clientWidth) {
  auto* frame = new CPropertyFrame(main, clientWidth);
  if (!frame->Wrap(factory ? factory(frame) : nullptr)) {
    delete frame;  // the next Show tries again
    return nullptr;
  }
  main->SetPanel(message, frame);
  return frame;
}

}  // namespace

CPropertyFrame::CPropertyFrame(QWidget* owner, int clientWidth)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), clientWidth_(clientWidth) {
  setObjectName("CPropertyFrame");
  setWindowTitle(QText(kStrTitle));
}

bool CPropertyFrame::Wrap(QWidget* sheet) {
  if (!sheet || sheet_) return false;
  sheet_ = sheet;
  sheet_->setParent(this);
  // A dialog made with the frame as parent is still a window of its own.
  if (sheet_->isWindow()) sheet_->setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sheet_, 0, Qt::AlignLeft | Qt::AlignTop);
  sheet_->adjustSize();
  const QSize size = sheet_->size();
  // A sheet that cannot be as narrow as the client width asked for (its
  // texts need more room in the program's font) widens the frame to what it
  // needs rather than being cut off.
  const int width = clientWidth_ > 0 ? std::max(clientWidth_, sheet_->minimumSizeHint().width()) : size.width();
  setFixedSize(width, size.height());
  return true;
}

void CPropertyFrame::closeEvent(QCloseEvent* e) {
  // The close box hides: the main frame keeps the frame for the next Show.
  e->ignore();
  hide();
  // A sheet that is a dialog ends what it was doing, as its Cancel does.
  if (auto* dialog = qobject_cast<QDialog*>(sheet_.data())) dialog->reject();
}

void CPropertyFrame::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The sheet and its pages see their frame being activated or deactivated.
  if (e->type() == QEvent::ActivationChange && sheet_) {
    QEvent forward(isActiveWindow() ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(sheet_, &forward);
  }
}

SheetFactory& EffectSheetFactory() {
  static SheetFactory factory;
  return factory;
}

CPropertyFrame* PropertyFrame(CMainFrame* main) { return AllFrames()[main].effect; }
CPropertyFrame* PenSpecialFrame(CMainFrame* main) { return AllFrames()[main].pen; }

CPropertyFrame* ShowPropertyFrame(CMainFrame* main) {
  if (!main) return nullptr;
  Frames& f = AllFrames()[main];
  if (!f.effect) {
    f.effect = Make(main, kMsgEffectFrame, EffectSheetFactory(), 0);
    if (!f.effect) return nullptr;
    f.effect->adjustSize();
  }
  ShowAtCorner(main, f.effect);
  return f.effect;
}

void HidePropertyFrame(CMainFrame* main) {
  if (CPropertyFrame* f = PropertyFrame(main)) f->hide();
}

CPropertyFrame* ShowPenSpecial(CMainFrame* main, const SheetFactory& sheet) {
  if (!main) return nullptr;
  Frames& f = AllFrames()[main];
  if (!f.pen) {
    f.pen = Make(main, kMsgPenFrame, sheet, 220);
    if (!f.pen) return nullptr;
  }
  ShowAtCorner(main, f.pen);
  return f.pen;
}

}  // namespace pavrino::app
