/*
 * Binds two kinds of picture command to a child window. A region command makes the shared region
 * tool current and sets its mode, leaving the rest to the tool; a resampling command asks for a
 * factor, works on the document at once and repaints the drawing. The update handlers search the
 * document afresh for pictures, regions or a selection, so no enabled state is stored here.
 */
#include "app/bitmap/region_commands.h"

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "document/doc.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/commands/resample_commands.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_bmp_region.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kRegionRectangle = 33140, kRegionOval = 33141, kRegionCircle = 33142, kRegionCustom = 33143,
                    kRegionErase = 33225;
constexpr CommandId kInterpolateStandard = 33125, kInterpolateAverage = 33218, kReduceResolution = 33219;

struct RegionCommand {
  CommandId id;
  int mode;
};
const RegionCommand kRegionCommands[] = {{kRegionRectangle, SToolBmpRegion::kRectangle},
                                         {kRegionOval, SToolBmpRegion::kOval},
                                         {kRegionCircle, SToolBmpRegion::kCircle},
                                         {kRegionCustom, SToolBmpRegion::kCustom},
                                         {kRegionErase, SToolBmpRegion::kErase}};

// A live picture anywhere in the drawing (with a region when asked).
bool AnyLiveImage(const SDoc* doc, bool withRegion) {
  if (!doc) return false;
  // Erased elements can still be in the list, so the flag is tested as well as the pointer. The
  // cast to EBitmap is valid because IsBitmap() has already held by then.
  for (SElem* e : doc->m_elements)
    if (e && !e->m_erased && e->IsBitmap() && (!withRegion || static_cast<EBitmap*>(e)->m_hasClipMask)) return true;
  return false;
}

// Rectangle, oval and circle take the default branch. With one live picture, no region and nothing
// selected, those three are enabled while custom and erase are not.
bool Enabled(const SDoc* doc, CommandId id) {
  switch (id) {
    case kRegionCustom:
      return doc && doc->HasSelection() && AnyLiveImage(doc, false);
    case kRegionErase:
      return AnyLiveImage(doc, true);
    default:
      return AnyLiveImage(doc, false);
  }
}

void Repaint(CChildFrame* child) {
  if (SViewWidget* w = child->DrawingView()) w->RedrawAll();
}

}  // namespace

void DeclareRegionCommands() {
  for (const RegionCommand& c : kRegionCommands) Router().Declare(c.id);
  for (CommandId id : {kInterpolateStandard, kInterpolateAverage, kReduceResolution}) Router().Declare(id);
  // The region tool reaches the user (wait cursor, prompts) through the
  // picture tool hooks DeclareRasterToolCommands connects.
  EnsureRasterToolsRegistered();
  // The preferences are read when the tool calls this function, not when it is registered, so a
  // later change to them is picked up without registering again.
  BmpRegionTool().SetCopySettingsSource([] {
    return SToolBmpRegion::CopySettings{Prefs().copyRuler, Prefs().copyComment};
  });
}

void InstallRegionCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  for (const RegionCommand& c : kRegionCommands) {
    child->OnCommand(c.id, [child, mode = c.mode] {
      SView* view = ViewOf(child);
      if (!view) return;
      // The outgoing tool is put away before the mode changes.
      SetCurrentTool(view, nullptr, kToolBmpRegion, TRUE);
      BmpRegionTool().SetMode(mode);
    });
    child->OnUpdate(c.id, [child, c](CmdUI& ui) {
      ui.Enable(Enabled(DocumentOf(child), c.id));
      ui.SetCheck(GetCurrentToolId() == kToolBmpRegion && BmpRegionTool().GetMode() == c.mode);
    });
  }
  // Stricter than the region commands: a picture must be selected, not just present in the
  // drawing. The three resampling commands share this handler.
  const auto imageSelected = [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->IsBitmapSelected());
  };
  child->OnCommand(kInterpolateStandard, [child] {
    SView* view = ViewOf(child);
    double factor = 1;
    // The view is tested before GetDocument() is called on it. When AskFactor returns false the
    // handler leaves with the document unchanged and nothing repainted; the other two resampling
    // handlers follow the same pattern.
    if (!view || !resample::AskFactor(view, view->GetDocument(), &factor)) return;
    resample::InterpolateInPlace(view->GetDocument(), view, factor);
    Repaint(child);
  });
  child->OnCommand(kInterpolateAverage, [child] {
    SView* view = ViewOf(child);
    double factor = 1;
    if (!view || !resample::AskFactor(view, view->GetDocument(), &factor)) return;
    resample::AddEnlargedCopies(view->GetDocument(), view, factor);
    Repaint(child);
  });
  child->OnCommand(kReduceResolution, [child] {
    SView* view = ViewOf(child);
    double factor = 1;
    if (!view || !resample::AskFactor(view, view->GetDocument(), &factor)) return;
    resample::ReduceImageResolution(view->GetDocument(), view, factor, false);
    Repaint(child);
  });
  for (CommandId id : {kInterpolateStandard, kInterpolateAverage, kReduceResolution}) child->OnUpdate(id, imageSelected);
}

}  // namespace pavrino::app
