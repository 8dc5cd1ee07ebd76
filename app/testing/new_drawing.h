// A drawing started from the main window's menus, for the window tests of
// files: a menu command chosen as a user does, and File > New with a red
// square drawn in it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/testing/gui_support.h"
#include "app/testing/square_path.h"
#include "document/doc.h"

namespace pavrino::app::testing {

// The menu command, available, chosen.
inline void ChooseIn(CMainFrame* f, CommandId id) {
  f->Commands().UpdateAll();
  QAction* a = FindMenuAction(f->menuBar(), id);
  ASSERT_NE(a, nullptr) << id;
  ASSERT_TRUE(a->isEnabled()) << id;
  a->trigger();
  QApplication::processEvents();
}

inline SDoc& DocOf(CChildFrame* child) { return static_cast<SDocDocument&>(child->Document()).Doc(); }

// File > New, then a red square drawn in it; the drawing's window.
inline CChildFrame* NewDrawingWithASquare(CMainFrame* f) {
  WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
  ChooseIn(f, cmd::kFileNew);
  CChildFrame* child = f->ActiveChild();
  if (child) DocOf(child).AddElement(FilledSquare(10000, 10000, 20000, RGB(200, 0, 0)), true);
  return child;
}

}  // namespace pavrino::app::testing
