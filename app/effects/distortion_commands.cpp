#include "app/effects/distortion_commands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <set>

#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/effects/distortion_panel.h"
#include "app/shell/main_frame.h"
#include "app/effects/property_sheet.h"
#include "document/doc.h"
#include "platform/message.h"
#include "tools/effects/tool_distortion.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kDistortion = 33097;
constexpr unsigned kNotForGroups = 2581;

// The command ids of a menu and of the menus it opens.
void CollectCommands(QMenu* menu, std::set<CommandId>& ids) {
  if (menu == nullptr) return;
  for (QAction* a : menu->actions()) {
    if (a->menu()) {
      CollectCommands(a->menu(), ids);
      continue;
    }
    bool ok = false;
    const CommandId id = a->data().toUInt(&ok);
    if (ok && id) ids.insert(id);
  }
}

// Greys (or enables) the menus of the menu bar that must wait for the end of
// the edit: every title but the first and the three before the last. Their
// commands are held back as well, so that their keys (Ctrl+X, Ctrl+Z...)
// do not reach the drawing in the middle of the edit; a command that an
// enabled menu offers too stays free, and so do the tools' own: taking
// another tool ends the edit and gives the elements back.
void EnableMenus(CMainFrame* frame, bool enable) {
  const QList<QAction*> titles = frame->menuBar()->actions();
  const int n = static_cast<int>(titles.size());
  std::set<CommandId> greyed, free;
  for (int i = 0; i < n; ++i) {
    const bool waits = i >= 1 && (i <= n - 4 || i == n - 1);
    if (waits) titles[i]->setEnabled(enable);
    CollectCommands(titles[i]->menu(), waits ? greyed : free);
  }
  if (QToolBar* tools = frame->ToolBar(Bar::kToolsPalette))
    for (QAction* a : tools->actions()) {
      bool ok = false;
      if (const CommandId id = a->data().toUInt(&ok); ok && id) free.insert(id);
      CollectCommands(a->menu(), free);
    }
  std::set<CommandId> held;
  if (!enable)
    for (CommandId id : greyed)
      if (free.count(id) == 0) held.insert(id);
  // Held while the drawing of the edit is open: closed in the middle of
  // the edit, it leaves no command held for the next one.
  QPointer<CChildFrame> child = frame->ActiveChild();
  Router().Hold(std::move(held), [child] { return !child.isNull(); });
  frame->Commands().UpdateAll();
}

void InstallFrame(CMainFrame* frame) {
  QPointer<CMainFrame> guard(frame);
  DistortionFrame hooks;
  hooks.openPanel = [guard](SView* view) -> DistortionPanelPort* {
    if (!guard) return nullptr;
    CChildFrame* child = guard->ActiveChild();
    SViewWidget* widget = child ? child->DrawingView() : nullptr;
    QWidget* panel = guard->OpenPanel(kMsgDistortionPanel, [widget](QWidget* parent) {
      return new CDistortionDlg(widget, parent);
    });
    auto* dlg = dynamic_cast<CDistortionDlg*>(panel);
    if (dlg) dlg->SetView(view);
    return dlg;
  };
  hooks.closePanel = [guard](bool now) {
    if (!guard) return;
    if (!now) {
      guard->PostClosePanel(kMsgDistortionPanel);
      return;
    }
    // Gone from the screen at once; deleted once the button that applied
    // has finished its click.
    if (QWidget* panel = guard->Panel(kMsgDistortionPanel)) {
      panel->hide();
      guard->SetPanel(kMsgDistortionPanel, nullptr);
      panel->deleteLater();
    }
  };
  hooks.enableFrame = [guard](bool enable) {
    if (enable) Router().Hold({});  // even with the window gone
    if (!guard) return;
    EnableMenus(guard, enable);
    guard->EnableBars(enable);
  };
  SetDistortionFrame(std::move(hooks));
}

void StartDistortion(CChildFrame* child) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* widget = child->DrawingView();
  if (frame == nullptr || widget == nullptr) return;
  // The effect sheet's frame makes way for the distortion.
  HidePropertySheet(frame);
  SView& view = widget->View();
  SDoc* doc = view.GetDocument();
  if (doc == nullptr) return;
  if (GetCurrentToolId() == kToolDistortion || frame->Panel(kMsgDistortionPanel)) return;
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsSelected() &&
        (e->IsBitmap() || e->IsTemplate() || e->IsDimensionLines() || e->IsShadow()))
      e->Select(FALSE);
  doc->RecomputeSelectionKinds(doc->m_elements);
  const CRect bounds = doc->GetSelectionBounds(false, 0, false);
  if (bounds.IsRectEmpty() && bounds.left == 0 && bounds.top == 0 && bounds.right == 0 && bounds.bottom == 0) {
    AfxMessageBox(kNotForGroups, MB_OK);
    return;
  }
  InstallFrame(frame);
  view.RemoveTracker();
  EnableMenus(frame, false);
  frame->EnableBars(false);
  SetCurrentTool(&view, nullptr, kToolDistortion, TRUE);
  DistortionTool().StartFromSelection(&view);
  if (DistortionTool().m_suspended) {
    // Nothing of the selection bends (registration marks alone): no edit,
    // and the window back as it was, its menus and bars at hand.
    SetCurrentTool(&view, nullptr, kToolSel, TRUE);
    view.RebuildTracker();
    widget->RedrawAll();
    return;
  }
  // The panel takes the keyboard, so that Escape cancels at once, as its
  // "Annuler" does.
  if (QWidget* panel = frame->Panel(kMsgDistortionPanel)) {
    panel->activateWindow();
    panel->setFocus();
  }
  widget->RedrawAll();
}

}  // namespace

void DeclareDistortionCommands() {
  DistortionTool();
  Router().Declare(kDistortion);
}

void InstallDistortionCommands(CChildFrame* child) {
  child->OnCommand(kDistortion, [child] { StartDistortion(child); });
  child->OnUpdate(kDistortion, [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    SDoc* doc = w ? w->View().GetDocument() : nullptr;
    ui.Enable(doc && doc->HasSelection() && GetCurrentToolId() != kToolDistortion);
  });
}

}  // namespace pavrino::app
