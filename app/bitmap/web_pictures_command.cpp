/*
 * Registers the web pictures command and gives a drawing window a handler that writes the images,
 * then repaints its view.
 */
#include "app/bitmap/web_pictures_command.h"

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "document/doc.h"
#include "raster/commands/selection_image.h"
#include "raster/tools/raster_tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

void DeclareWebPicturesCommand() { Router().Declare(cmd::kWebPictures); }

void InstallWebPicturesCommand(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  child->OnCommand(cmd::kWebPictures, [child] {
    SDoc* doc = DrawingOf(child);
    if (!doc) return;
    {
      // The inner block ends the wait cursor's life once the images are written, before the
      // redraw.
      rastertool::WaitCursor wait;
      WriteWebImages(*doc);
    }
    if (SViewWidget* w = child->DrawingView()) w->RedrawAll();
  });
  child->OnUpdate(cmd::kWebPictures, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
