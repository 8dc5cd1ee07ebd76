/*
 * Binds the Bitmap menu's merge, convert, ruler and sound-comment commands to a drawing window.
 * DeclareMergeCommands makes the ids known to the router, and InstallMergeCommands then gives each
 * child window that has a drawing a run handler and an update handler per id. The handlers hold
 * only the child pointer and look up its document and view each time they run, so a check of those
 * pointers belongs in the handler and not at installation. The real work is done by the raster
 * tools and the selection functions; the code here decides when they may run and when the window
 * is redrawn.
 */
#include "app/bitmap/merge_commands.h"

#include <QApplication>
#include <QFileDialog>
#include <QToolBar>

#include "app/shell/bars.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/settings/scalora_dialog.h"
#include "app/bitmap/selection_picture.h"
#include "document/doc.h"
#include "document/draw_pass.h"
#include "elements/display_settings.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/file.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/commands/image_notes.h"
#include "raster/commands/merge_tool.h"
#include "raster/commands/selection_image.h"
#include "raster/raster_settings.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_scalora.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Text id of the title of the sound file dialog in AttachComment.
constexpr UINT kStrFileImport = 2489;

// Redraws the whole drawing and does nothing for a child without a drawing view, so callers need
// not check first.
void Repaint(CChildFrame* child) {
  if (SViewWidget* w = child->DrawingView()) w->RedrawAll();
}

// Draws the selection into an image with the options picked in CExportImage. A selection whose
// bounds have no width or no height ends the command before the dialog opens, and a cancelled
// dialog leaves the drawing as it was. The view may be null here, but a document is required.
void ConvertToImage(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  SView* view = ViewOf(child);
  if (!doc) return;
  CRect sel = doc->GetSelectionBounds(true, 0, false);
  sel.NormalizeRect();
  if (sel.Width() == 0 || sel.Height() == 0) return;
  // The tracker goes before the dialog opens, so it is gone even when the user then cancels.
  if (view) view->DiscardTracker();
  CExportImage dlg(0, child);
  if (dlg.exec() != QDialog::Accepted) return;
  const SelectionImageOptions o = ImageOptionsOf(dlg);
  {
    // The inner scope ends the wait cursor and closes the progress window before the repaint that
    // follows.
    rastertool::WaitCursor wait;
    RenderProgressWindow progress(child);
    ConvertSelectionToBitmap(doc, view, true, o, false, &progress);
  }
  Repaint(child);
}

// Asks for a wave file, starting in the raster media folder, and attaches it to the drawing as a
// sound comment. The window is redrawn only when AttachSoundComment reports success.
void AttachComment(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  if (!doc) return;
  // With an error code the call does not throw, so a folder that cannot be made still lets the
  // file dialog open.
  std::error_code ec;
  std::filesystem::create_directories(RasterMediaFolder(), ec);
  const QString name = QFileDialog::getOpenFileName(
      child, StringIdText(kStrFileImport),
      QString::fromStdString(RasterMediaFolder().string()), "Wave (*.wav)");
  // An empty name means the file dialog was cancelled.
  if (name.isEmpty()) return;
  if (AttachSoundComment(doc, ViewOf(child), CStringFromPath(std::filesystem::path(name.toStdString()))))
    Repaint(child);
}

}  // namespace

// Declares the eight ids of this group with the router and installs the Scalora chooser. No window
// is involved yet; the handlers come with InstallMergeCommands.
void DeclareMergeCommands() {
  MergeTool();
  for (CommandId id : {cmd::kConvertToImage, cmd::kJoinSelectionTool, cmd::kJoinSelectionNow, cmd::kMagicRulerTool,
                       cmd::kRemoveMagicRuler, cmd::kDimensionLineMode, cmd::kRemoveComments, cmd::kAttachComment})
    Router().Declare(id);
  InstallScaloraChooser();
}

void InstallMergeCommands(CChildFrame* child) {
  // A child without a drawing gets none of these handlers.
  if (!DrawingOf(child)) return;
  child->OnCommand(cmd::kConvertToImage, [child] { ConvertToImage(child); });
  child->OnUpdate(cmd::kConvertToImage, [child](CmdUI& ui) {
    SDoc* d = DrawingOf(child);
    ui.Enable(d && d->HasSelection());
  });

  // The first choice makes the merge tool current and stops there. A later choice, with the tool
  // already current, only sees to it that the Bitmap bar is visible.
  child->OnCommand(cmd::kJoinSelectionTool, [child] {
    SView* view = ViewOf(child);
    if (!view) return;
    if (GetCurrentToolId() != kToolMerge) {
      SetCurrentTool(view, nullptr, kToolMerge, TRUE);
      return;
    }
    // Chosen again: bring back the Bitmap bar when it was closed.
    if (CMainFrame* main = child->MainFrame()) {
      QToolBar* bar = main->ToolBar(Bar::kBitmapTools);
      if (bar && !bar->isVisible()) main->ShowControlBar(Bar::kBitmapTools, true);
    }
  });
  // Any element in the drawing is enough to enable the tool, since the selection can still be made
  // afterwards; the immediate join below asks for a selection.
  child->OnUpdate(cmd::kJoinSelectionTool, [child](CmdUI& ui) {
    SDoc* d = DrawingOf(child);
    ui.Enable(d && !d->m_elements.empty());
    ui.SetCheck(GetCurrentToolId() == kToolMerge);
  });

  // Joins the present selection at once, without making the merge tool the current one.
  child->OnCommand(cmd::kJoinSelectionNow, [child] {
    if (SView* view = ViewOf(child)) {
      MergeTool().MergeSelection(view);
      Repaint(child);
    }
  });
  child->OnUpdate(cmd::kJoinSelectionNow, [child](CmdUI& ui) {
    SDoc* d = DrawingOf(child);
    ui.Enable(d && d->HasSelection());
  });

  // The Scalora tool, started afresh: no bar or menu of the main window
  // carries it; the command runs when its id is sent.
  child->OnCommand(cmd::kMagicRulerTool, [child] {
    SView* view = ViewOf(child);
    if (!view) return;
    SetCurrentTool(view, nullptr, kToolScalora, TRUE);
    // Runs even when the Scalora tool was current already, so choosing the command again also
    // starts a new measure.
    ScaloraTool().ResetMeasure();
  });
  child->OnUpdate(cmd::kMagicRulerTool, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetCurrentToolId() == kToolScalora);
  });

  child->OnCommand(cmd::kRemoveMagicRuler, [child] { RemoveMagicRulers(DrawingOf(child), ViewOf(child)); });
  child->OnUpdate(cmd::kRemoveMagicRuler, [](CmdUI& ui) { ui.Enable(true); });

  child->OnCommand(cmd::kDimensionLineMode, [child] { TakeRulerOfSelectedImage(DrawingOf(child)); });
  // The check mark follows MagicRulerScale, which does not belong to the child window, so the
  // command shows the same state in each drawing window.
  child->OnUpdate(cmd::kDimensionLineMode, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(MagicRulerScale > 0);
  });

  child->OnCommand(cmd::kAttachComment, [child] { AttachComment(child); });
  child->OnUpdate(cmd::kAttachComment, [](CmdUI& ui) { ui.Enable(true); });

  child->OnCommand(cmd::kRemoveComments, [child] {
    RemoveSoundComments(DrawingOf(child), ViewOf(child));
    Repaint(child);
  });
  // This command depends on what is selected, whereas attaching a comment is enabled at all times.
  child->OnUpdate(cmd::kRemoveComments, [child](CmdUI& ui) { ui.Enable(ImageOrImageTemplateSelected(DrawingOf(child))); });
}

}  // namespace pavrino::app
