#include "app/cutting_commands.h"

#include "app/app_settings.h"
#include "app/child_frame.h"
#include "app/main_frame.h"
#include "cutting/engine/cut_env.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/doc.h"
#include "platform/strings.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr int kSelectionTool = 1;
constexpr int kDistortionTool = 33;

void OpenCuttingPanel(CChildFrame* child) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* w = child->DrawingView();
  SDoc* doc = w ? w->View().GetDocument() : nullptr;
  if (frame == nullptr || doc == nullptr) return;
  // A panel still open gives its drawing back before the new one opens.
  CloseCuttingPanel(frame);
  {
    auto dc = w->View().CreateClientDC();
    SetCurrentTool(&w->View(), dc.get(), kSelectionTool, TRUE);
  }
  cutting::CutEnvironment& env = cutting::CutEnv();
  env.programFolder = Folders().program.string();
  env.language = GetStringLanguage() == "fr" ? "fr" : "en";
  QPointer<SViewWidget> view(w);
  frame->OpenPanel(kMsgCuttingPanel, [doc, view](QWidget* parent) {
    auto* panel = new cutting::CColorCutDialog(doc, [view] {
      if (view) view->RedrawAll();
    }, parent);
    // Closing by its own buttons deletes the window, which frees the slot.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The drawing's window closed under the panel: its document is gone.
    if (view) {
      QObject::connect(view.data(), &QObject::destroyed, panel, [panel] {
        panel->Panel().Detach();
        panel->close();
      });
      // The weeding frame and the panel grid over the drawing while open.
      SViewWidget* w = view.data();
      w->SetOverlay([panel, w](CDC* dc) { panel->DrawOverlay(dc, w->View()); });
      QObject::connect(panel, &QObject::destroyed, w, [view] {
        if (!view) return;
        view->SetOverlay(nullptr);
        view->RedrawAll();
      });
    }
    return panel;
  });
  w->RedrawAll();
}

}  // namespace

void DeclareCuttingCommands() { Router().Declare(cmd::kCutPanel); }

void InstallCuttingCommands(CChildFrame* child) {
  if (child->DrawingView() == nullptr) return;
  child->OnCommand(cmd::kCutPanel, [child] { OpenCuttingPanel(child); });
  child->OnUpdate(cmd::kCutPanel, [child](CmdUI& ui) {
    CMainFrame* frame = child->MainFrame();
    const bool open = frame && frame->Panel(kMsgCuttingPanel);
    ui.SetCheck(open);
    if (!open) return;
    // A tool that does not belong to cutting closes the panel: the drawing
    // comes back and the selection tool stays current.
    const int tool = GetCurrentToolId();
    if (tool == kSelectionTool || tool == kDistortionTool) return;
    CloseCuttingPanel(frame);
    ui.SetCheck(false);
    if (SViewWidget* w = child->DrawingView()) {
      auto dc = w->View().CreateClientDC();
      SetCurrentTool(&w->View(), dc.get(), kSelectionTool, TRUE);
      w->RedrawAll();
    }
  });
}

void CloseCuttingPanel(CMainFrame* frame) {
  if (frame == nullptr || frame->Panel(kMsgCuttingPanel) == nullptr) return;
  frame->ClosePanel(kMsgCuttingPanel);
}

}  // namespace pavrino::app
