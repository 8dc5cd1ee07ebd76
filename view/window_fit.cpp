/*
 * Keeps a window within its screen by limiting a scroll area inside it. The area derives its size
 * hints from the widget it holds and cuts them at the limit; FitWindowInto measures the rest of
 * the window, sets that limit and shrinks the window if needed. The limit must be lifted before
 * measuring, or an earlier one would distort the result.
 */
#include "view/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  // Having this as context ends the connection with the area. The new focus widget is null when
  // focus leaves the application.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now);
  });
}

void FittingScrollArea::SetLimit(QSize limit) {
  limit_ = limit;
  updateGeometry();
}

// What the area holds asks for its size hint, or for the size it is held at
// when it has no layout of its own.
QSize FittingScrollArea::sizeHint() const {
  return Fit(widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) : QSize(0, 0));
}

QSize FittingScrollArea::minimumSizeHint() const {
  return Fit(widget() ? widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) : QSize(0, 0));
}

bool FittingScrollArea::eventFilter(QObject* o, QEvent* e) {
  // QScrollArea installs itself as event filter on its widget, so the layout requests of the
  // contents arrive here.
  if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(o, e);
}

QSize FittingScrollArea::Fit(QSize whole) const {
  QSize s = whole;
  // Contents too tall need a vertical bar, which costs width, and the reverse. The sum is still
  // cut at the limit.
  if (whole.height() > limit_.height()) s.rwidth() += verticalScrollBar()->sizeHint().width();
  if (whole.width() > limit_.width()) s.rheight() += horizontalScrollBar()->sizeHint().height();
  return s.boundedTo(limit_);
}

QSize ScreenRoomOf(const QWidget* window) {
  const QScreen* s = window->screen();
  if (!s) return {};
  const QSize frame = window->frameGeometry().size() - window->size();
  // A window not yet shown has no frame to measure, so 32 pixels of height stand in.
  return s->availableGeometry().size() - (frame.height() > 0 ? frame : QSize(0, 32));
}

void FitWindowInto(QWidget* window, FittingScrollArea* area, QSize room) {
  QLayout* layout = window->layout();
  if (!layout) return;
  area->SetLimit(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  // What the margins and the rest of the window take; the area has what is
  // left (a few lines at the least).
  const QMargins m = layout->contentsMargins();
  // With a minimum height of 700, of which the area takes 600, the others need 100; a room of 650
  // then leaves the area 550.
  const int others = layout->totalMinimumSize().height() - area->minimumSizeHint().height();
  const int least = 4 * window->fontMetrics().height();
  area->SetLimit(QSize(std::max(least, room.width() - m.left() - m.right()), std::max(least, room.height() - others)));
  // Applies the new limit at once, so that the resize below meets an up-to-date minimum size.
  layout->activate();
  // Shown larger already: down to the room.
  if (window->width() > room.width() || window->height() > room.height())
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
}

void FitWindowToScreen(QWidget* window, FittingScrollArea* area) {
  const QSize room = ScreenRoomOf(window);
  if (!room.isEmpty()) FitWindowInto(window, area, room);
}

void PlaceAtTopRightOf(QWidget* window, const QWidget* area) {
  if (!window || !area) return;
  const QRect client(area->mapToGlobal(QPoint(0, 0)), area->size());
  const QRect outer = window->frameGeometry();
  // QRect::right() is left + width - 1, hence the + 1: an area from 100, 800 wide, ends at 900,
  // and a frame 300 wide starts at 600.
  window->move(client.right() + 1 - outer.width() + (window->x() - outer.x()),
               client.top() + (window->y() - outer.y()));
}
