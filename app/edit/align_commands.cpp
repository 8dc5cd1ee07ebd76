#include "app/edit/align_commands.h"

#include <QApplication>
#include <functional>
#include <memory>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "document/doc.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool HasSelection(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  return doc && doc->HasSelection();
}

// Runs one alignment on a client device context of the drawing's view. The
// caret of a text being typed is taken away first and shown again after,
// except around top and bottom, which leave the caret alone.
void Align(CChildFrame* child, bool aroundCaret, bool wait,
           const std::function<void(SDoc&, SView&, CDC*)>& operation) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  std::unique_ptr<WaitCursor> cursor;
  if (wait) cursor = std::make_unique<WaitCursor>();
  SView& view = w->View();
  auto dc = view.CreateClientDC();
  if (dc) view.OnPrepareDC(dc.get());
  const bool typing = GetCurrentToolId() == kToolTex;
  if (aroundCaret) {
    if (typing)
      DeleteTextCursor(&view, dc.get());
    else
      DiscardTextCursor();
  }
  operation(*doc, view, dc.get());
  if (aroundCaret && typing) ShowTextCursor(*doc, &view, nullptr, true, false);
  if (GetCurrentToolId() == kToolSel) view.RebuildTracker();
}

}  // namespace

const std::vector<CommandId>& AlignCommands() {
  static const std::vector<CommandId> ids = {
      cmd::kAlignLeft,     cmd::kAlignCentre,    cmd::kAlignRight,      cmd::kCentreVertically,
      cmd::kCentreBothWays, cmd::kAlignTop,      cmd::kAlignBottom,     cmd::kCentreOnPage,
      cmd::kAlignPageLeft, cmd::kAlignPageCentre, cmd::kAlignPageRight, cmd::kJustifySpacing};
  return ids;
}

void DeclareAlignCommands() {
  for (CommandId id : AlignCommands()) Router().Declare(id);
  // The printer page the page variants may align on is the view's.
  SDoc::s_printerPageOf = [](DocView* v) {
    auto* view = dynamic_cast<SView*>(v);
    return view ? view->m_pageTile : CRect();
  };
}

void InstallAlignCommands(CChildFrame* child) {
  using Op = std::function<void(SDoc&, SView&, CDC*)>;
  auto on = [child](CommandId id, bool aroundCaret, bool wait, Op op) {
    child->OnCommand(id, [child, aroundCaret, wait, op] { Align(child, aroundCaret, wait, op); });
  };
  on(cmd::kAlignLeft, true, true, [](SDoc& d, SView& v, CDC* dc) { d.AlignSelectionLeft(&v, dc, false); });
  on(cmd::kAlignRight, true, true, [](SDoc& d, SView& v, CDC* dc) { d.AlignSelectionRight(&v, dc, false); });
  on(cmd::kAlignCentre, true, true, [](SDoc& d, SView& v, CDC* dc) { d.CenterSelection(&v, false, dc, true); });
  on(cmd::kCentreVertically, true, false,
     [](SDoc& d, SView& v, CDC* dc) { d.CenterSelectionVertically(&v, false, dc); });
  // Both ways is one step: the horizontal centring joins the vertical one's.
  on(cmd::kCentreBothWays, true, false, [](SDoc& d, SView& v, CDC* dc) {
    d.CenterSelectionVertically(&v, false, dc);
    d.CenterSelection(&v, false, dc, false);
  });
  on(cmd::kAlignTop, false, false, [](SDoc& d, SView& v, CDC* dc) { d.AlignSelectionTop(&v, dc); });
  on(cmd::kAlignBottom, false, false, [](SDoc& d, SView& v, CDC* dc) { d.AlignSelectionBottom(&v, dc); });
  // On the page: two steps, vertical then horizontal.
  on(cmd::kCentreOnPage, true, false, [](SDoc& d, SView& v, CDC* dc) {
    d.CenterSelectionVertically(&v, true, dc);
    d.CenterSelection(&v, true, dc, true);
  });
  on(cmd::kAlignPageLeft, true, true, [](SDoc& d, SView& v, CDC* dc) { d.AlignSelectionLeft(&v, dc, true); });
  on(cmd::kAlignPageRight, true, true, [](SDoc& d, SView& v, CDC* dc) { d.AlignSelectionRight(&v, dc, true); });
  on(cmd::kAlignPageCentre, true, false, [](SDoc& d, SView& v, CDC* dc) { d.CenterSelection(&v, true, dc, true); });
  on(cmd::kJustifySpacing, false, false, [](SDoc& d, SView& v, CDC*) { d.JustifyTextSpacing(&v); });

  // Greyed without a selection; the menu's three also while the spacing
  // tool is current, the page's three stay available to the text tool.
  for (CommandId id : {cmd::kAlignLeft, cmd::kAlignRight, cmd::kAlignCentre})
    child->OnUpdate(id, [child](CmdUI& ui) { ui.Enable(GetCurrentToolId() != kToolEspacement && HasSelection(child)); });
  for (CommandId id : {cmd::kCentreVertically, cmd::kCentreBothWays, cmd::kAlignTop, cmd::kAlignBottom,
                       cmd::kCentreOnPage})
    child->OnUpdate(id, [child](CmdUI& ui) { ui.Enable(HasSelection(child)); });
  for (CommandId id : {cmd::kAlignPageLeft, cmd::kAlignPageRight, cmd::kAlignPageCentre})
    child->OnUpdate(id, [child](CmdUI& ui) { ui.Enable(HasSelection(child) || GetCurrentToolId() == kToolTex); });
  child->OnUpdate(cmd::kJustifySpacing, [child](CmdUI& ui) { ui.Enable(HasSelection(child)); });
}

}  // namespace pavrino::app
