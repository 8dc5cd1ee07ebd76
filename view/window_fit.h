// Windows taller (or wider) than a small screen leaves them: their controls
// in a scroll area as large as what it holds, the row of buttons below it
// staying in view, and the window fitting itself to its screen's free room
// as it shows.
#pragma once

#include <QScrollArea>
#include <QSize>

class QWidget;

// A scroll area as large as what it holds, up to a limit: the controls take
// their whole room where the screen has it, and scroll where it does not
// (with room for the scroll bar beside them then). Tab goes from control to
// control, never stopping on the area, which scrolls to each one reached.
class FittingScrollArea : public QScrollArea {
 public:
  explicit FittingScrollArea(QWidget* parent);
  void SetLimit(QSize limit);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // What it holds grew or shrank (controls shown or hidden): the window
  // lays itself out again.
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QSize Fit(QSize whole) const;
  QSize limit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// The room a window has on its screen: the screen's free area less the
// window's frame and title (as the system drew them, else a title bar's
// usual height). Empty when the window has no screen.
QSize ScreenRoomOf(const QWidget* window);

// Fits a window laid out as `area` over a row of buttons (or more) within
// `room`: the area is limited to what the rest of the window leaves it (a
// few lines at the least), and a window shown larger already is brought
// down to the room.
void FitWindowInto(QWidget* window, FittingScrollArea* area, QSize room);

// FitWindowInto the room the window's screen has (ScreenRoomOf); nothing
// when it has no screen. For a window about to show.
void FitWindowToScreen(QWidget* window, FittingScrollArea* area);

// Moves a shown window so that its frame's top-right corner meets the
// top-right corner of `area` (a widget of another window): a small floating
// panel opens over the drawing it works on, not at the screen's corner.
void PlaceAtTopRightOf(QWidget* window, const QWidget* area);
