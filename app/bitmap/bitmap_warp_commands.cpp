/*
 * Connects two bitmap commands of a drawing window to their dialogs. Install binds both to a child
 * window, with an update handler that enables them while an image is selected; each run looks the
 * document up again from the child. The perspective dialog does its own warping and undo, whereas
 * the separation dialog only returns choices that are applied here.
 */
#include "app/bitmap/bitmap_warp_commands.h"

#include "app/bitmap/bitmap_perspective_dialog.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/bitmap/color_separation_dialog.h"
#include "app/shell/command_router.h"
#include "document/doc.h"
#include "document/services.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kPerspective = 33275;
constexpr CommandId kColorSeparation = 33295;
constexpr unsigned kUndoSeparation = 2808;

// The topmost selected live image.
EBitmap* TopSelectedImage(SDoc& doc) { return static_cast<EBitmap*>(doc.GetSelectedBitmap()); }

void Redraw(CChildFrame* child) {
  if (SViewWidget* v = child->DrawingView()) v->RedrawAll();
}

void RunPerspective(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  if (!doc) return;
  EBitmap* image = TopSelectedImage(*doc);
  // The warp works on 8 and 24 bits deep pictures only.
  if (image && image->m_pImage) {
    const int bpp = image->m_pImage->m_bitmap.BitsPerPixel();
    // Other depths, such as 1 or 32 bits, become 24 first. This has to precede SetBitmap, which
    // takes the preview from the bitmap as it then stands.
    if (bpp != 8 && bpp != 24) image->SetColorResolution(24, 4);
  }
  CDlgBmpPerspective dlg(doc, child);
  dlg.SetBitmap(image);
  if (dlg.exec() == QDialog::Accepted) Redraw(child);
}

void RunColorSeparation(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  if (!doc) return;
  CDlgColorSepare dlg(child);
  if (dlg.exec() != QDialog::Accepted) return;
  // Gathered from the end of the element list before any work starts, so the loop below does not
  // walk m_elements while SeparateColors holds the document.
  std::vector<EBitmap*> images;
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it)
    if (IsLiveSelectedImage(*it)) images.push_back(static_cast<EBitmap*>(*it));
  // With nothing to separate, the document is neither marked modified nor redrawn.
  if (images.empty()) return;
  {
    rastertool::WaitCursor wait;
    bool first = true;
    for (EBitmap* image : images) {
      if (first && g_nbImageUndo > 0) doc->SaveElementForUndo(image, false, kUndoSeparation, true);
      first = false;
      image->SeparateColors(static_cast<unsigned>(dlg.ColorSpaceCode()), doc, dlg.KeepColor());
    }
  }
  doc->SetModified(TRUE);
  Redraw(child);
}

}  // namespace

void DeclareBitmapWarpCommands() {
  Router().Declare(kPerspective);
  Router().Declare(kColorSeparation);
}

void InstallBitmapWarpCommands(CChildFrame* child) {
  // A child without a drawing gets no handlers at all.
  if (!DrawingOf(child)) return;
  child->OnCommand(kPerspective, [child] { RunPerspective(child); });
  child->OnCommand(kColorSeparation, [child] { RunColorSeparation(child); });
  for (CommandId id : {kPerspective, kColorSeparation})
    child->OnUpdate(id, [child](CmdUI& ui) {
      SDoc* d = DrawingOf(child);
      // Asked at each update, so the entries follow the selection.
      ui.Enable(d && TopSelectedImage(*d));
    });
}

}  // namespace pavrino::app
