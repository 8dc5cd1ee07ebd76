#include "app/logos/logo_window_widgets.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/logos/logo_window.h"
#include "app/shell/texts.h"

namespace pavrino::app {

namespace {

// The label editor of the group list: the window decides what the new label
// does (it rebuilds the list itself), so the model is never written here.
class LabelDelegate : public QStyledItemDelegate {
 public:
  LabelDelegate(CDlgNewLogo* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) return;
    const CString text(ToWindows1252(e->text().toStdString()));
    const int row = index.row();
    // The list is rebuilt by the handler: leave the editor's own call first.
    QMetaObject::invokeMethod(
        owner_, [owner = owner_, row, text] { owner->OnEndlabeleditGroupList(row, &text); }, Qt::QueuedConnection);
  }

 private:
  CDlgNewLogo* owner_;
};

}  // namespace

LogoFrameWidget::LogoFrameWidget(CDlgNewLogo* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void LogoFrameWidget::paintEvent(QPaintEvent*) {
  // The page is drawn in the coordinates of the widget holding the frame
  // (the window's page, or the window itself over the whole screen), then
  // the part of the frame is copied onto this widget.
  QImage client(parentWidget()->size(), QImage::Format_RGB32);
  client.fill(Qt::white);
  owner_->PaintLogoFrame(&client);
  QPainter p(this);
  p.drawImage(QPoint(0, 0), client, geometry());
}

void LogoFrameWidget::mousePressEvent(QMouseEvent* e) {
  const QPoint client = mapToParent(e->position().toPoint());
  if (e->button() == Qt::LeftButton)
    owner_->OnLButtonDown(client);
  else if (e->button() == Qt::RightButton)
    owner_->OnRButtonDown(client);
}

LogoGroupList::LogoGroupList(CDlgNewLogo* owner, QWidget* parent) : QListWidget(parent), owner_(owner) {
  setViewMode(QListView::IconMode);
  setIconSize(QSize(48, 48));
  setGridSize(QSize(120, 84));
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setWordWrap(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new LabelDelegate(owner, this));
}

bool LogoGroupList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (trigger == QAbstractItemView::EditKeyPressed || trigger == QAbstractItemView::SelectedClicked ||
      trigger == QAbstractItemView::AllEditTriggers) {
    if (owner_->OnBeginlabeleditGroupList(index.row()) != 0) return false;
  }
  return QListWidget::edit(index, trigger, event);
}

LogoSpin::LogoSpin(CDlgNewLogo* owner, QWidget* parent) : SpinArrowsOnly(parent), owner_(owner) {
  setRange(1, 15);
  setWrapping(true);
  setValue(4);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

void LogoSpin::stepBy(int steps) {
  const int position = value();
  if (owner_->OnDisplayTimeSpin(position, steps) != 0) return;
  int n = position + steps;
  if (n > 15) n = 1;
  if (n < 1) n = 15;
  QSignalBlocker block(this);
  setValue(n);
}

}  // namespace pavrino::app
