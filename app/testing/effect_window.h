// A shown main window with a drawing, measured in inches, for the window
// tests of the effect tools: commands run through their actions, a filled
// square to work on, the pixels of one colour, mouse events on any widget,
// and the drawing saved and opened again.
#pragma once

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <filesystem>
#include <optional>

#include "app/testing/drawing_window.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "tools/tool.h"

namespace pavrino::app::testing {

struct EffectWindow : DrawingWindow {
  explicit EffectWindow(const char* name, bool withClipArtBar = false) : DrawingWindow(name, withClipArtBar) {
    savedUnit = g_displayUnit;
    g_displayUnit = 1;  // inches
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
  }
  ~EffectWindow() {
    SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE);
    g_displayUnit = savedUnit;
  }
  // The command's action, enabled, triggered.
  void Run(CommandId id) {
    frame->Commands().UpdateAll();
    QAction* a = frame->Commands().Action(id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
    QApplication::processEvents();
  }
  // A closed square filled blue, selected, with the orientation flag given.
  EPath* AddSquare(int x, int y, int side, int orientation = 0) {
    auto* p = new EPath();
    p->m_points = {CPoint(x, y), CPoint(x + side, y), CPoint(x + side, y + side), CPoint(x, y + side), CPoint(x, y)};
    p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    p->m_closed = 1;
    p->m_orientation = orientation;
    p->SetBrushColor(RGB(0, 0, 200), 0);
    p->RecalcBounds(1);
    p->Select(TRUE);
    doc->AddElement(p, false);
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->RedrawAll();
    return p;
  }
  // How many pixels of the view show the colour.
  int PixelsOf(QRgb rgb) {
    const QImage image = Picture();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
    return n;
  }
  void MouseOn(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  int savedUnit = 0;
};

// The element's bounds, normalised.
inline CRect Bounds(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  b.NormalizeRect();
  return b;
}

}  // namespace pavrino::app::testing
