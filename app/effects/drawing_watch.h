// What the effect tools of a drawing window need to know of it: the drawing
// window a widget lies in, and its closing.
#pragma once

#include <QObject>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "app/shell/child_frame.h"

namespace pavrino::app {

// The drawing window the widget (a drawing view) lies in, or null.
inline CChildFrame* ChildFrameOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* child = dynamic_cast<CChildFrame*>(p)) return child;
  return nullptr;
}

// Runs `closed` when the drawing window goes away, however the tool that
// asks came to it; a window is watched once for each key.
inline void WhenDrawingCloses(CChildFrame* child, const char* key, std::function<void()> closed) {
  if (!child || child->property(key).toBool()) return;
  child->setProperty(key, true);
  QObject::connect(child, &QObject::destroyed, std::move(closed));
}

}  // namespace pavrino::app
