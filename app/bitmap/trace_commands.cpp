/*
 * Puts three tracing commands on one vectorising tool shared by all windows. A handler finds its
 * window's view, makes the tool current there and then sets the mode that tells the commands
 * apart; Contour Cut also brings up a panel, created on first use and afterwards pointed at
 * whichever view asked for it. Because tool and panel are shared, each command must set again the
 * state that another may have left behind.
 */
#include "app/bitmap/trace_commands.h"

#include "app/shell/child_frame.h"
#include "app/bitmap/edition_panel.h"
#include "app/text/font_identification.h"
#include "app/shell/main_frame.h"
#include "app/bitmap/magic_contour_panel.h"
#include "app/shell/profile_port.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// The vectorising tool's settings kept in the profile, read once.
void LoadToolSettings()
{
  // Later windows come through here too; reading again would overwrite settings changed since the
  // first one opened.
  static bool done = false;
  if (done) return;
  done = true;
  SToolTakeColBmp& tool = TakeColBmpTool();
  ProfileStore& profile = ProgramProfile();
  tool.m_cleanTolerance = profile.GetInt("Preference", "Clean Tol", 3);
  tool.m_useClean = profile.GetInt("Preference", "Use Clean", 0);
  tool.m_placeOnImage = profile.GetInt("Preference", "VecOn", 0);
  SToolTakeColBmp::s_fontIdentificationOpen = [] { return RecherchePolice::Instance() != nullptr; };
}

void OpenContourCut(CChildFrame* child)
{
  SViewWidget* widget = child->DrawingView();
  if (!widget) return;
  SView& view = widget->View();
  HideEditionPanel();
  auto* panel = ContourCutPanelWindow();
  if (!panel) {
    // The main window is preferred as parent, so that closing one drawing window does not destroy
    // the shared panel.
    panel = new MagicContour(child->MainFrame() ? static_cast<QWidget*>(child->MainFrame()) : child);
    g_pContourCutPanel = panel;
    ProgramProfile().WriteInt("Preference", "ShowColorPalette", 1);
  }
  panel->SetViewWidget(widget);
  panel->m_lastPosition = 0;
  panel->SetOffsetPosition(200);
  if (SDoc* doc = view.GetDocument()) doc->DeselectAll(&view);
  SetCurrentTool(&view, nullptr, kToolColBmp, TRUE);
  // The medium mode by its name in the program's language (string 2414,
  // "Moyenne" or "Average"): the French name alone would leave an English
  // user in the first mode.
  TakeColBmpTool().SetModeByName(LoadStringId(2414), 35.0);
  TakeColBmpTool().ShowPrompt();
  // After the tool switch: leaving the vectorising tool hides the panel.
  panel->show();
  panel->raise();
  widget->RedrawAll();
}

void InstallToolMode(CChildFrame* child, CommandId id, int mode)
{
  child->OnCommand(id, [child, mode] {
    SViewWidget* widget = child->DrawingView();
    if (!widget) return;
    SetCurrentTool(&widget->View(), nullptr, kToolColBmp, TRUE);
    SToolTakeColBmp& tool = TakeColBmpTool();
    tool.m_mode = mode;
    // The automatic vectorising command sets this to 1 on the same tool, and its check mark would
    // stay on if it were not cleared.
    tool.m_wholeImage = 0;
    tool.ShowPrompt();
  });
  child->OnUpdate(id, [mode](CmdUI& ui) {
    ui.Enable(true);
    // Both tests are needed, as the tool keeps its mode after another tool becomes current.
    ui.SetCheck(GetCurrentToolId() == kToolColBmp && TakeColBmpTool().m_mode == mode);
  });
}

}  // namespace

// Null also when the pointer holds a panel of another type.
MagicContour* ContourCutPanelWindow() { return dynamic_cast<MagicContour*>(g_pContourCutPanel); }

void DeclareTraceCommands()
{
  for (CommandId id : {cmd::kContourCut, cmd::kPhotoCut, cmd::kCentreLine}) Router().Declare(id);
}

void InstallTraceCommands(CChildFrame* child)
{
  if (!child->DrawingView()) return;
  EnsureToolsRegistered();
  TakeColBmpTool();
  LoadToolSettings();
  child->OnCommand(cmd::kContourCut, [child] { OpenContourCut(child); });
  child->OnUpdate(cmd::kContourCut, [](CmdUI& ui) { ui.Enable(true); });
  InstallToolMode(child, cmd::kPhotoCut, SToolTakeColBmp::kCut);
  InstallToolMode(child, cmd::kCentreLine, SToolTakeColBmp::kCentreLine);
}

}  // namespace pavrino::app
