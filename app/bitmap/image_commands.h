// The image commands of a drawing window: insert an image through the
// insert-image dialog, show the selected images on screen at their real
// size, export the selected image as PNG, and image files named in File Open.
#pragma once

#include <filesystem>

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kImageMenu = 91730;
inline constexpr CommandId kInsertImage = 91750;
inline constexpr CommandId kShowImagesOnScreen = 33243;
inline constexpr CommandId kExportImagePng = 91751;
}  // namespace cmd

// Registers the commands on the window's drawing (nothing for other documents).
void InstallImageCommands(CChildFrame* child);

// File Open of a picture: .bmp files open as a new drawing; the other image
// formats go into the active drawing. True when the file was taken.
bool OpensAsDrawing(const std::filesystem::path& path);
bool ImportImageIntoChild(CChildFrame* child, const std::filesystem::path& path);

// Pushes the image preferences and folders into the image code.
void ApplyImageSettings();

}  // namespace pavrino::app
