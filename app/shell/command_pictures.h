// The pictures of the commands: one SVG file per command in the data
// folder's icons/ (data/icons/<command id>.svg; its style is described in
// data/icons/README.md), drawn at the sizes the bars ask for.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <filesystem>
#include <vector>

#include "app/shell/command_router.h"

namespace pavrino::app {

std::filesystem::path CommandPicturePath(CommandId id);
// Whether the command has a picture that draws.
bool HasCommandPicture(CommandId id);
// The picture drawn into an image of that size (centred, square, transparent
// around); a null image when the command has none.
QImage RenderCommandPicture(CommandId id, QSize size);
// The icon with the picture at 16, 24 and 32 pixels and at each extra size,
// drawn when first painted at a size; a null icon when the command has no
// picture file.
QIcon CommandPicture(CommandId id, const std::vector<QSize>& extraSizes = {});
// How many pictures such icons have drawn so far in the process (one per
// command, size and mode painted).
int CommandPicturesDrawnByIcons();

}  // namespace pavrino::app
