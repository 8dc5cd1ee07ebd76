// Small floating frames above the drawing windows that hold a property sheet
// (the effect sheet, the special-pen sheet): made on first use, kept by the
// main frame, shown at the top-right corner of the active drawing and hidden
// (never destroyed) when closed, so that the next Show finds them again.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace pavrino::app {

class CMainFrame;

class CPropertyFrame : public QWidget {
 public:
  // The frame wraps the sheet; with clientWidth its client area spans from
  // the sheet's left edge to that width, or to the sheet's right edge when
  // the sheet needs more room than that.
  explicit CPropertyFrame(QWidget* owner, int clientWidth = 0);
  // Takes the sheet made for this frame; false without one.
  bool Wrap(QWidget* sheet);
  QWidget* Sheet() const { return sheet_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QPointer<QWidget> sheet_;
  int clientWidth_;
};

// Builds a sheet inside the frame given as parent (null when it cannot).
using SheetFactory = std::function<QWidget*(QWidget* parent)>;
// The effect sheet's maker (the effect tools put theirs).
SheetFactory& EffectSheetFactory();

// The effect frame: made on first use, shown at the top-right corner of the
// active drawing (of the main window's client area without one) when hidden.
CPropertyFrame* ShowPropertyFrame(CMainFrame* main);
void HidePropertyFrame(CMainFrame* main);
CPropertyFrame* PropertyFrame(CMainFrame* main);
// The special-pen frame, 220 pixels wide inside (wider when its sheet is).
CPropertyFrame* ShowPenSpecial(CMainFrame* main, const SheetFactory& sheet);
CPropertyFrame* PenSpecialFrame(CMainFrame* main);

}  // namespace pavrino::app
