#include "app/bitmap/kit_effect_commands.h"

#include <QApplication>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/bitmap/kit_effect_dialog.h"
#include "app/bitmap/kit_picture_dialogs.h"
#include "document/doc.h"
#include "platform/imaging/kit_effects.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_effects_bmp.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kStrSelectImage = 2557;
constexpr UINT kStrUndoTransformation = 61449;

// A menu effect once its dialog is accepted: worked on a copy, so that
// values the operation refuses, a page whose holes do not fit the settings,
// or a folder without pictures (said in a message), leave no undo step and
// the drawing unchanged. The picture is repainted in any case.
void RunCheckedEffect(SView* view, SViewWidget* w, EBitmap* image, kit::Effect effect, const kit::Record& record) {
  SDoc* doc = view->GetDocument();
  RasterImage changed;
  bool done = false;
  imaging::MosaicFolder state = imaging::MosaicFolder::Ready;
  {
    rastertool::WaitCursor wait;
    rastertool::OrientationGuard guard(image);
    changed = image->m_pImage->m_bitmap;
    if (effect == kit::Effect::Picturize) {
      std::vector<imaging::MosaicPicture> pictures;
      state = imaging::LoadMosaicPictures(record.folder, kit::PicturizeReadLimit(record), pictures);
      done = state == imaging::MosaicFolder::Ready && kit::ApplyPicturize(record, pictures, changed);
    } else {
      done = kit::Apply(effect, record, changed);
    }
    if (done) {
      rastertool::RecordImageChange(doc, image, kStrUndoTransformation, true);
      image->m_pImage->m_bitmap = std::move(changed);
    }
  }
  rastertool::InvalidateElement(doc, view, image);
  w->RedrawAll();
  if (state != imaging::MosaicFolder::Ready)
    AfxMessageBox(CString::FromUtf8(MosaicFolderMessage(state, record.folder)), MB_OK | MB_ICONEXCLAMATION);
}

// A menu effect on the topmost selected image: its dialog, then the
// operation as one undo step (the image is kept whatever the image-undo
// setting, since nothing else would bring it back).
void RunMenuEffect(CChildFrame* child, const kit::Description& d) {
  SViewWidget* w = child->DrawingView();
  if (!w) return;
  SView* view = &w->View();
  SDoc* doc = view->GetDocument();
  auto* image = doc ? static_cast<EBitmap*>(doc->GetSelectedBitmap()) : nullptr;
  if (!image || !image->m_pImage || !image->m_pImage->m_bitmap.IsAllocated()) {
    AfxMessageBox(kStrSelectImage, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  kit::Record record = kit::Open(d.effect, image->m_pImage->m_bitmap);
  if (RunKitDialog(child, d.effect, &record) != kit::kAccepted) return;
  RunCheckedEffect(view, w, image, d.effect, record);
}

}  // namespace

void DeclareKitEffectCommands() {
  EnsureEffectToolsRegistered();
  rastertool::EffectDialogs().words = [](SView*, kit::Effect effect, kit::Record* record) {
    return RunKitDialog(QApplication::activeWindow(), effect, record) == kit::kAccepted;
  };
  // A colour picture is traced after its colours are brought down to the
  // count the user picks.
  SToolTakeColBmp::s_reduceColours = [](SView*, RasterImage& img) {
    kit::Record record = kit::Open(kit::Effect::ColourReduction, img);
    if (RunKitDialog(QApplication::activeWindow(), kit::Effect::ColourReduction, &record) != kit::kAccepted)
      return false;
    return imaging::ReduceColours(img, record.at(12));
  };
  for (const kit::Description& d : kit::Descriptions())
    if (d.command) Router().Declare(d.command);
}

void InstallKitEffectCommands(CChildFrame* child) {
  for (const kit::Description& d : kit::Descriptions()) {
    if (!d.command) continue;
    child->OnCommand(d.command, [child, &d] { RunMenuEffect(child, d); });
    child->OnUpdate(d.command, [](CmdUI& ui) { ui.Enable(true); });
  }
}

}  // namespace pavrino::app
