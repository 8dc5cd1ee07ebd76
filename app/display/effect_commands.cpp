#include "app/display/effect_commands.h"

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "document/doc.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kSortByColour = 33096;

}  // namespace

void DeclareEffectCommands() { Router().Declare(kSortByColour); }

void InstallEffectCommands(CChildFrame* child) {
  // Sorts the drawing in the order its fills are cut, in one undo step.
  child->OnCommand(kSortByColour, [child] {
    SDoc* doc = DrawingOf(child);
    SViewWidget* w = child->DrawingView();
    if (!doc || !w) return;
    w->View().RemoveTracker();
    doc->SortByColor(&w->View());
    w->View().RebuildTracker();
    w->RedrawAll();
  });
  child->OnUpdate(kSortByColour, [child](CmdUI& ui) {
    SDoc* doc = DrawingOf(child);
    ui.Enable(doc && !doc->m_elements.empty());
  });
}

}  // namespace pavrino::app
