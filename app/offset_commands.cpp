/*
 * Connects the weld, contour, double line, cut and path operation commands to the drawing windows.
 * DeclareOffsetCommands makes the ids known to the router, and InstallOffsetCommands gives one
 * child frame its handlers. A handler looks up the view and document when it runs, not when it is
 * installed. The path operations window is kept as a panel of the main frame, and the two view
 * functions at the end find it there by its id to pass on clicks and changes of focus.
 */
#include "app/offset_commands.h"

#include "app/child_frame.h"
#include "app/contour_panel.h"
#include "app/main_frame.h"
#include "app/offset_dialogs.h"
#include "app/path_ops_dialog.h"
#include "app/profile_port.h"
#include "document/doc.h"
#include "offset/booleans.h"
#include "offset/weld_doc.h"
#include "platform/message.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Null for a null child or a child without a drawing view, so callers need only test the result.
SDoc* DocumentOf(CChildFrame* child) {
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  return w ? w->View().GetDocument() : nullptr;
}

void Weld(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  // The tracker belongs to the selection as it was before the weld, so it is taken down first and
  // rebuilt from the result before the redraw.
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  QtOperationProgress progress(w);
  WeldSelectedElements(*doc, &view, dc.get(), &progress);
  view.RebuildTracker();
  w->RedrawAll();
}

void OpenPathOperations(CChildFrame* child, int operation) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* w = child->DrawingView();
  if (frame == nullptr || w == nullptr) return;
  // Opening it again, for any operation, leaves the open window as it is.
  frame->OpenPanel(kMsgPathOperations, [w, operation](QWidget* parent) {
    // This runs only when a new window is built. Open ties it to the view the command came from,
    // and OffsetViewFocused moves it to another view later.
    auto* dlg = new CSoudureDlg(parent);
    dlg->Open(w, operation);
    return dlg;
  });
}

void OpenContour(CChildFrame* child) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* w = child->DrawingView();
  if (frame == nullptr || w == nullptr) return;
  auto dc = w->View().CreateClientDC();
  SetCurrentTool(&w->View(), dc.get(), 1, TRUE);
  frame->OpenPanel(kMsgContourPanel, [frame](QWidget* parent) {
    // The panel gets a function instead of a fixed view, so each call answers with the drawing
    // active at that moment, or null when there is none.
    return new CContourPanel(
        [frame]() -> SViewWidget* {
          CChildFrame* active = frame->ActiveChild();
          return active ? active->DrawingView() : nullptr;
        },
        parent);
  });
}

void CreateDoubleLine(CChildFrame* child) {
  ProfileStore& p = ProgramProfile();
  CResolution dlg(child);
  // 100 is offered until a resolution has been stored. Cancel returns before the write, so only a
  // confirmed value becomes the next proposal.
  dlg.resolution = p.GetInt("Preference", "CenterLineResolution", 100);
  if (dlg.exec() != QDialog::Accepted) return;
  p.WriteInt("Preference", "CenterLineResolution", dlg.resolution);
  // Rendering the selection and tracing it back needs the bitmap tracing,
  // which this program does not have yet.
  AfxMessageBox(offset_text::kNoVectorisation, MB_OK | MB_ICONINFORMATION);
}

void PrepareForCut(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  // Tested before the dialog opens, so nobody fills it in without a selection to work on.
  if (doc == nullptr || !doc->HasSelection()) {
    AfxMessageBox(offset_text::kNothingSelected, MB_OK);
    return;
  }
  ProfileStore& p = ProgramProfile();
  SetQualite dlg(child);
  dlg.overlapGlue = p.GetInt("Preference", "UseSuperposition", 0);
  if (dlg.exec() != QDialog::Accepted) return;
  if (dlg.overlapGlue) p.WriteInt("Preference", "UseSuperposition", 1);
  AfxMessageBox(offset_text::kNoVectorisation, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void DeclareOffsetCommands() {
  // Installed here as well as in InstallOffsetCommands, so the engine is in place whichever of the
  // two runs first.
  InstallOffsetEngine();
  for (CommandId id : {cmd::kWeld, cmd::kContour, cmd::kCreateDoubleLine, cmd::kPrepareForCut, cmd::kPathIntersection,
                       cmd::kPathDifference, cmd::kPathUnion, cmd::kPathShadow})
    Router().Declare(id);
}

// The handlers keep the bare child pointer, so they must not be called once the child is gone.
void InstallOffsetCommands(CChildFrame* child) {
  InstallOffsetEngine();
  child->OnCommand(cmd::kWeld, [child] { Weld(child); });
  // Weld is enabled only while something is selected; the other commands get no update handler
  // here.
  child->OnUpdate(cmd::kWeld, [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->HasSelection());
  });
  child->OnCommand(cmd::kPathIntersection, [child] { OpenPathOperations(child, CSoudureDlg::kIntersection); });
  child->OnCommand(cmd::kPathUnion, [child] { OpenPathOperations(child, CSoudureDlg::kUnion); });
  child->OnCommand(cmd::kPathShadow, [child] { OpenPathOperations(child, CSoudureDlg::kShadow); });
  child->OnCommand(cmd::kPathDifference, [child] { OpenPathOperations(child, CSoudureDlg::kDifference); });
  child->OnCommand(cmd::kContour, [child] { OpenContour(child); });
  child->OnCommand(cmd::kCreateDoubleLine, [child] { CreateDoubleLine(child); });
  child->OnCommand(cmd::kPrepareForCut, [child] { PrepareForCut(child); });
}

void OffsetViewReleased(CChildFrame& child, QPoint point) {
  CMainFrame* frame = child.MainFrame();
  if (frame == nullptr) return;
  // The cast gives null when the panel is not open, and the click is then ignored.
  if (auto* dlg = dynamic_cast<CSoudureDlg*>(frame->Panel(kMsgPathOperations))) dlg->PickAt(point.x(), point.y());
}

void OffsetViewFocused(CChildFrame& child) {
  CMainFrame* frame = child.MainFrame();
  if (frame == nullptr) return;
  // Without this the open window would go on working on the drawing it was opened from after the
  // user has moved to another.
  if (auto* dlg = dynamic_cast<CSoudureDlg*>(frame->Panel(kMsgPathOperations))) dlg->AttachView(child.DrawingView());
}

}  // namespace pavrino::app
