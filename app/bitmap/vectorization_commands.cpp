#include "app/bitmap/vectorization_commands.h"

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/bitmap/image_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/bitmap/vectorization_panel.h"
#include "document/doc.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

void AutoVectorize(CChildFrame* child)
{
  SViewWidget* widget = child->DrawingView();
  SDoc* doc = DrawingOf(child);
  if (!widget || !doc) return;
  // Nothing to trace yet: the picture is asked for first, and whatever the
  // user does there, the tool and its panel come up.
  if (!doc->HasBitmap()) child->Document().Execute(cmd::kInsertImage);
  SView& view = widget->View();
  SetCurrentTool(&view, nullptr, kToolColBmp, TRUE);
  SToolTakeColBmp& tool = TakeColBmpTool();
  tool.m_wholeImage = 1;
  tool.m_mode = SToolTakeColBmp::kAutomatic;
  CVectorization* panel = g_pVectorizationPanel;
  if (!panel) {
    ProgramProfile().WriteInt("Preference", "ShowColorPalette", 1);
    // Owned by the main window, which destroys it when it closes.
    QWidget* owner = child->MainFrame() ? static_cast<QWidget*>(child->MainFrame()) : nullptr;
    panel = new CVectorization(owner);
    g_pVectorizationPanel = panel;
    panel->show();
    widget->activateWindow();
    panel->setFocus();
  } else {
    panel->show();
  }
  panel->m_tool = &tool;
  panel->SetViewWidget(widget);
  panel->m_cornerMode = tool.m_cornerDetection;
  panel->InitCurveMode();
  // Nothing is traced yet: the next click on a picture does it.
  tool.ShowPrompt();
}

// The menu's two ways in: the panel's fitting chosen beforehand.
void VectorizeWith(CChildFrame* child, int cornerMode)
{
  TakeColBmpTool().m_cornerDetection = 0;
  AutoVectorize(child);
  if (CVectorization* panel = g_pVectorizationPanel) {
    panel->m_cornerMode = cornerMode;
    panel->InitCurveMode();
  }
}

}  // namespace

void DeclareVectorizationCommands()
{
  for (CommandId id : {cmd::kAutoVectorize, cmd::kVectorizeCorners, cmd::kVectorizeBezier}) Router().Declare(id);
}

void InstallVectorizationCommands(CChildFrame* child)
{
  if (!child->DrawingView()) return;
  EnsureToolsRegistered();
  TakeColBmpTool();
  child->OnCommand(cmd::kAutoVectorize, [child] { AutoVectorize(child); });
  child->OnUpdate(cmd::kAutoVectorize, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetCurrentToolId() == kToolColBmp && TakeColBmpTool().m_wholeImage != 0);
  });
  child->OnCommand(cmd::kVectorizeBezier, [child] { VectorizeWith(child, 0); });
  child->OnCommand(cmd::kVectorizeCorners, [child] { VectorizeWith(child, 1); });
}

}  // namespace pavrino::app
