#include "app/bitmap/web_compression_command.h"

#include <memory>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/bitmap/selection_picture.h"
#include "app/bitmap/web_compression_dialog.h"
#include "document/doc.h"
#include "document/draw_pass.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/commands/selection_image.h"
#include "raster/tools/raster_tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kWebCompression = 33423;
constexpr UINT kStrSelectImage = 2557;

bool HasPixels(EBitmap* image) {
  return image && image->m_pImage && image->m_pImage->m_bitmap.IsAllocated();
}

// A picture of the selection made with the options the user picks; null
// when the selection is empty, the options are cancelled (*cancelled then
// set) or the render fails.
// The picture is kept out of the drawing: the drawing, its history and its
// modified state stay as they were.
std::unique_ptr<EBitmap> PictureOfSelection(CChildFrame* child, SDoc* doc, SView* view, bool* cancelled) {
  CRect sel = doc->GetSelectionBounds(true, 0, false);
  sel.NormalizeRect();
  if (sel.Width() == 0 || sel.Height() == 0) return nullptr;
  view->DiscardTracker();
  CExportImage dlg(0, child);
  if (dlg.exec() != QDialog::Accepted) {
    *cancelled = true;
    return nullptr;
  }
  const SelectionImageOptions o = ImageOptionsOf(dlg);
  std::unique_ptr<SElem> made;
  {
    rastertool::WaitCursor wait;
    RenderProgressWindow progress(child);
    made.reset(ConvertSelectionToBitmap(doc, view, false, o, false, &progress));
  }
  if (!made || !made->IsBitmap()) return nullptr;
  return std::unique_ptr<EBitmap>(static_cast<EBitmap*>(made.release()));
}

void CompressForWeb(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  if (!w) return;
  SView* view = &w->View();
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  auto* image = static_cast<EBitmap*>(doc->GetSelectedBitmap());
  std::unique_ptr<EBitmap> temporary;
  if (!image) {
    bool cancelled = false;
    temporary = PictureOfSelection(child, doc, view, &cancelled);
    if (cancelled) return;  // the user stopped: nothing to tell
    image = temporary.get();
  }
  if (!HasPixels(image)) {
    AfxMessageBox(kStrSelectImage, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  kit::Record record = kit::web::Open(image->m_pImage->m_bitmap);
  RunWebCompressionDialog(child, &record);  // whatever was saved, the drawing is left alone
  if (!temporary) rastertool::InvalidateElement(doc, view, image);
  temporary.reset();
  w->RedrawAll();
}

}  // namespace

void DeclareWebCompressionCommand() { Router().Declare(kWebCompression); }

void InstallWebCompressionCommand(CChildFrame* child) {
  child->OnCommand(kWebCompression, [child] { CompressForWeb(child); });
  child->OnUpdate(kWebCompression, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
