/*
 * Links the shape-library and sponsor commands to a child frame, where they open the Scrapbook
 * picker on a group file. One static table of ids and file names feeds both the declaration to the
 * router and the handlers on the frame. Folders are looked up when a command runs, not when it is
 * installed, so a later change of folder counts.
 */
#include "app/logos/logo_shape_commands.h"

#include "app/shell/app_settings.h"
#include "app/shell/child_frame.h"
#include "app/logos/scrapbook_dialog.h"
#include "logos/logo_library.h"
#include "platform/file.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

const std::vector<ShapeLibraryCommand>& ShapeLibraryCommands() {
  static const std::vector<ShapeLibraryCommand> commands = {
      {cmd::kShapeLibraryCorners, "Corner.pic"},
      {cmd::kShapeLibraryLabels, "etiquettes.pic"},
      {cmd::kShapeLibraryShapes, "Shapes.pic"},
      {cmd::kShapeLibraryRelief, "Shape3d.pic"},
  };
  return commands;
}

std::filesystem::path ShapeLibraryFolder() {
  std::filesystem::path folder = logos::LogoLibraryFolder();
  return folder.empty() ? Folders().pictures : folder;
}

namespace {

// Opens the picker on the file with the null tool current, then gives the
// drawing its tool back.
void OpenPicker(CChildFrame* child, const std::filesystem::path& file) {
  SViewWidget* widget = child ? child->DrawingView() : nullptr;
  if (!widget) return;
  SView& view = widget->View();
  // Read before the switch below, which replaces the current tool.
  const int previous = GetCurrentToolId();
  SetCurrentTool(&view, nullptr, kToolNull, TRUE);
  {
    // The inner block destroys the picker before the previous tool comes back.
    Scrapbook picker(&view, nullptr);
    picker.m_file = file;
    picker.exec();
  }
  SetCurrentTool(&view, nullptr, previous, TRUE);
  widget->update();
}

}  // namespace

void DeclareLogoShapeCommands() {
  for (const ShapeLibraryCommand& c : ShapeLibraryCommands()) Router().Declare(c.id);
  Router().Declare(cmd::kSponsorPicture);
}

void InstallLogoShapeCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  for (const ShapeLibraryCommand& c : ShapeLibraryCommands()) {
    // The copied pointer refers to a string literal, so it outlives the handler.
    child->OnCommand(c.id, [child, file = c.file] {
      OpenPicker(child, ShapeLibraryFolder() / file);
    });
    child->OnUpdate(c.id, [](CmdUI& ui) { ui.Enable(true); });
  }
  child->OnCommand(cmd::kSponsorPicture, [child] {
    std::filesystem::path folder = logos::CurrentLogoFolder();
    // Without a current folder, the sponsor file is sought in the library folder.
    if (folder.empty()) folder = ShapeLibraryFolder();
    OpenPicker(child, folder / kSponsorFile);
  });
}

}  // namespace pavrino::app
