/*
 * Ties the menu commands of a drawing window to the offset engine. DeclareOffsetCommands makes the
 * command ids known, and InstallOffsetCommands gives one window its handlers. The handlers that
 * change the drawing check what they need, run the engine, then rebuild the tracker and redraw.
 * The path operations and the contours open a panel or a sheet instead, and the two view hooks at
 * the end pass releases and focus on to the path operations panel. The two prompt classes let the
 * engine ask its questions through dialogs without knowing them.
 */
#include "app/path/offset_commands.h"

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/path/contour_panel.h"
#include "app/shell/main_frame.h"
#include "app/effects/property_sheet.h"
#include "app/shell/qtext.h"
#include "app/path/offset_dialogs.h"
#include "app/path/path_ops_dialog.h"
#include "app/path/path_tools_commands.h"
#include "app/shell/profile_port.h"
#include "app/bitmap/selection_picture.h"
#include "document/doc.h"
#include "offset/booleans.h"
#include "offset/pen_doc.h"
#include "offset/shadow_doc.h"
#include "offset/trap_doc.h"
#include "offset/weld_doc.h"
#include "color/widgets/color_list_widgets.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "raster/commands/selection_trace.h"
#include "raster/tools/raster_tool.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

void Weld(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  // The tracker is taken down before the elements change and built again afterwards from the new
  // selection. Nothing returns between the two, so it is not left missing.
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  QtOperationProgress progress(w);
  // The welded outlines take the place of what they replace, their openings
  // cut into them; the rest of the drawing keeps its order.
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
    auto* dlg = new CSoudureDlg(parent);
    // The panel starts on this view; OffsetViewFocused attaches it to another drawing's view when
    // that one gets the focus.
    dlg->Open(w, operation);
    return dlg;
  });
}

// Builds no contours itself: it sets the current tool, then shows the contour page of the property
// sheet.
void OpenContour(CChildFrame* child) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* w = child->DrawingView();
  if (frame == nullptr || w == nullptr) return;
  auto dc = w->View().CreateClientDC();
  SetCurrentTool(&w->View(), dc.get(), 1, TRUE);
  ShowPropertySheet(frame, CMyPropertySheet::kContourPage);
}

void CreateDoubleLine(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  ProfileStore& p = ProgramProfile();
  CResolution dlg(child);
  // The stored value is not checked here, but it goes through the dialog's field, and OK accepts
  // only 50 to 600.
  dlg.resolution = p.GetInt("Preference", "CenterLineResolution", 100);
  if (dlg.exec() != QDialog::Accepted) return;
  // Kept as soon as OK is pressed, whatever comes of the work below.
  p.WriteInt("Preference", "CenterLineResolution", dlg.resolution);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  {
    // The inner block ends the wait cursor and closes the progress window before the tracker is
    // rebuilt and the view redrawn.
    rastertool::WaitCursor wait;
    RenderProgressWindow progress(w);
    MakeDoubleLine(*doc, &view, dlg.resolution, &progress);
  }
  view.RebuildTracker();
  w->RedrawAll();
}

// The cut conversion: the selection is marked, the quality chosen, then the
// selection is drawn and traced into plain outlines beside it.
void ConvertForCut(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  // A window without a document gets the same message as an empty selection.
  if (doc == nullptr || doc->CountSelected() < 1) {
    AfxMessageBox(offset_text::kNothingSelected, MB_OK);
    return;
  }
  // Old tags are cleared first, so that only the elements selected now are marked.
  doc->ResetAllTags();
  doc->TagSelection();
  ProfileStore& p = ProgramProfile();
  SetQualite dlg(child);
  dlg.overlapGlue = p.GetInt("Preference", "UseSuperposition", 0);
  if (dlg.exec() != QDialog::Accepted) return;
  SViewWidget* w = child->DrawingView();
  // The conversion may run without a view: it is then given null, and the rebuild and redraw
  // further down are skipped.
  SView* view = w ? &w->View() : nullptr;
  {
    rastertool::WaitCursor wait;
    RenderProgressWindow progress(child);
    // When the conversion reports false, neither the preference is written nor the view redrawn;
    // the cursor and the progress window still go with the block.
    if (!ConvertSelectionForCut(*doc, view, dlg.quality, dlg.overlapGlue != 0, &progress)) return;
  }
  if (dlg.overlapGlue) p.WriteInt("Preference", "UseSuperposition", 1);
  if (w == nullptr) return;
  w->View().RebuildTracker();
  w->RedrawAll();
}

void PensToDoubleLines(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  ConvertPensToDoubleLines(*doc, &view, dc.get());
  view.RebuildTracker();
  w->RedrawAll();
}

// The shadow dialog as the shadow of the selection asks it.
class DialogShadowPrompt : public ShadowPrompt {
 public:
  explicit DialogShadowPrompt(SView& view) : view_(view) {}
  // The three results are written only after OK; on cancel the caller's values stay as they were.
  bool Ask(CPoint& offset, COLORREF& colour, int& inside) override {
    CShadowDlg dlg(nullptr);
    if (dlg.exec() != QDialog::Accepted) return false;
    // The typed distances are in the display unit and must be converted before the direction gives
    // them their signs, since the offset is rounded to whole drawing units.
    offset = ShadowOffset(dlg.direction, dlg.inside != 0, view_.FromDisplayUnit(dlg.distanceX),
                          view_.FromDisplayUnit(dlg.distanceY));
    colour = dlg.GetColor();
    inside = dlg.GetInside();
    return true;
  }

 private:
  SView& view_;
};

// The colour order and the overlap width of colour trapping.
class DialogTrapPrompts : public TrapPrompts {
 public:
  DialogTrapPrompts(SView& view, QWidget* owner) : view_(view), owner_(owner) {}
  // The list is both the proposal and the answer. Cancel empties it, and an empty list after OK
  // also counts as a refusal, so true comes with at least one colour.
  bool OrderColours(std::vector<COLORREF>& colours) override {
    CColorListDlg dlg(owner_);
    dlg.SetColors(colours);
    const bool ok = dlg.exec() == QDialog::Accepted;
    colours = ok ? dlg.Colors() : std::vector<COLORREF>();
    return ok && !colours.empty();
  }
  bool AskWidth(double& width) override {
    // Half an inch to start with, in the display unit.
    SDlgGetReal dlg(QText(offset_text::kTrapWidthCaption), SCalcul::DeviceToUnit(0.5, 1.0, g_displayUnit), owner_);
    if (dlg.exec() != QDialog::Accepted) return false;
    // The answer is typed in the display unit and handed back in the drawing's; on cancel the
    // width is left alone.
    width = view_.FromDisplayUnit(dlg.GetValue());
    return true;
  }

 private:
  SView& view_;
  QWidget* owner_;
};

void ShadowOfSelection(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  // The prompt keeps a reference to the view, so it must not outlive this call.
  DialogShadowPrompt prompt(view);
  // No window shows yet: one appears when the engine opens a stage, and the destructor closes
  // whatever is still open.
  QtOperationProgress progress(w);
  ShadowSelection(*doc, &view, dc.get(), prompt, &progress);
  view.RebuildTracker();
  w->RedrawAll();
}

void TrapColours(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  DialogTrapPrompts prompts(view, child);
  QtOperationProgress progress(w);
  TrapColors(*doc, &view, dc.get(), prompts, &progress);
  view.RebuildTracker();
  w->RedrawAll();
}

}  // namespace

// Both this and InstallOffsetCommands install the engine, the latter once for each drawing window,
// so InstallOffsetEngine has to bear repeated calls.
void DeclareOffsetCommands() {
  InstallOffsetEngine();
  // Each command given a handler in InstallOffsetCommands is listed here; a new one needs both
  // entries. The path tools declare their own.
  for (CommandId id : {cmd::kWeld, cmd::kContour, cmd::kCreateDoubleLine, cmd::kPrepareForCut, cmd::kPathIntersection,
                       cmd::kPathDifference, cmd::kPathUnion, cmd::kPathShadow, cmd::kColourTrapping,
                       cmd::kShadowSelection, cmd::kPensToDoubleLines})
    Router().Declare(id);
  DeclarePathToolCommands();
}

void InstallOffsetCommands(CChildFrame* child) {
  InstallOffsetEngine();
  // The handlers hold the bare window pointer, so they must not be called after the window is
  // gone.
  child->OnCommand(cmd::kWeld, [child] { Weld(child); });
  child->OnUpdate(cmd::kWeld, [child](CmdUI& ui) {
    // The document is looked up at each update and not kept, and a window without one greys the
    // entry.
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->HasSelection());
  });
  // Four commands share one panel and differ only in the operation it starts with.
  child->OnCommand(cmd::kPathIntersection, [child] { OpenPathOperations(child, CSoudureDlg::kIntersection); });
  child->OnCommand(cmd::kPathUnion, [child] { OpenPathOperations(child, CSoudureDlg::kUnion); });
  child->OnCommand(cmd::kPathShadow, [child] { OpenPathOperations(child, CSoudureDlg::kShadow); });
  child->OnCommand(cmd::kPathDifference, [child] { OpenPathOperations(child, CSoudureDlg::kDifference); });
  child->OnCommand(cmd::kContour, [child] { OpenContour(child); });
  child->OnCommand(cmd::kCreateDoubleLine, [child] { CreateDoubleLine(child); });
  child->OnCommand(cmd::kPrepareForCut, [child] { ConvertForCut(child); });
  // Shared by the three entries below that need a selection; the lambda is copied into each.
  auto hasSelection = [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->HasSelection());
  };
  child->OnCommand(cmd::kColourTrapping, [child] { TrapColours(child); });
  child->OnUpdate(cmd::kColourTrapping, hasSelection);
  child->OnCommand(cmd::kShadowSelection, [child] { ShadowOfSelection(child); });
  child->OnUpdate(cmd::kShadowSelection, hasSelection);
  child->OnCommand(cmd::kPensToDoubleLines, [child] { PensToDoubleLines(child); });
  child->OnUpdate(cmd::kPensToDoubleLines, hasSelection);
  InstallPathToolCommands(child);
}

void OffsetViewReleased(CChildFrame& child, QPoint point) {
  CMainFrame* frame = child.MainFrame();
  if (frame == nullptr) return;
  // The cast gives null for a panel of another type, and the release is then ignored here.
  if (auto* dlg = dynamic_cast<CSoudureDlg*>(frame->Panel(kMsgPathOperations))) dlg->PickAt(point.x(), point.y());
}

void OffsetViewFocused(CChildFrame& child) {
  CMainFrame* frame = child.MainFrame();
  if (frame == nullptr) return;
  // Keeps an open panel on the drawing the user has just turned to, so that its work goes there
  // and not to the view it was opened from.
  if (auto* dlg = dynamic_cast<CSoudureDlg*>(frame->Panel(kMsgPathOperations))) dlg->AttachView(child.DrawingView());
}

}  // namespace pavrino::app
