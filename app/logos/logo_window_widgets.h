// The particular widgets of the logo window: the logo frame in which pages
// are drawn, the group list view with label editing, and the display-time
// spin that wraps.
#pragma once

#include <QListWidget>
#include <QSpinBox>
#include <QWidget>

#include "app/shell/dialogs_kit_qt.h"

namespace pavrino::app {

class CDlgNewLogo;

// Control 3452: the frame in which the page or the zoomed logo is drawn; it
// hands its paint and its mouse presses to the window, in the coordinates of
// the widget that holds it.
class LogoFrameWidget : public QWidget {
 public:
  LogoFrameWidget(CDlgNewLogo* owner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CDlgNewLogo* owner_;
};

// Control 3451: the groups as 48 x 48 pictures with their labels, which can
// be edited in place (F2 or a click on the selected item).
class LogoGroupList : public QListWidget {
 public:
  LogoGroupList(CDlgNewLogo* owner, QWidget* parent);
  using QListWidget::edit;

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  CDlgNewLogo* owner_;
};

// Control 3461: display time in seconds, 1 to 15, the window decides the
// value at each step.
class LogoSpin : public SpinArrowsOnly {
 public:
  LogoSpin(CDlgNewLogo* owner, QWidget* parent);
  void stepBy(int steps) override;

 private:
  CDlgNewLogo* owner_;
};

}  // namespace pavrino::app
