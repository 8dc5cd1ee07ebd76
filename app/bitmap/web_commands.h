// Bitmap > Internet > "Création" (the selection as a JPEG picture for a web
// page, with the page if asked, or on the clipboard) and File > "Capture
// d'écran" (Alt+C: the program's windows as a picture on the clipboard).
#pragma once

#include <QImage>
#include <filesystem>
#include <string>

#include "app/shell/command_router.h"

class EBitmap;
class QWidget;
class SDoc;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kCreateWebImage = 33261;
inline constexpr CommandId kScreenCapture = 33251;
}  // namespace cmd

void DeclareWebImageCommands();
void InstallWebImageCommands(CChildFrame* child);

// What the web-image dialog asked for.
struct WebImageRequest {
  std::filesystem::path folder;  // the web folder (the page's)
  std::string imagePath = "Images/Web.jpg";  // relative to the folder
  std::string pagePath;          // the page file, when writePage
  bool writePage = false;
  bool toFile = true;            // false: the clipboard
  int borderX = 0, borderY = 0;
  int dpi = 96;
};

enum class WebImageResult { NoPicture, Saved, Copied, Declined, Failed };

// Draws the selection for the web and delivers it: the JPEG file under the
// folder's "Images" subfolder (asking before replacing a file; a name leaving
// that folder is refused), then the page naming it relatively; or the
// clipboard. A picture that cannot be drawn is reported by message 2715, a
// write that fails is logged and reported by it too. The document is not
// changed.
WebImageResult DeliverWebImage(SDoc& doc, const WebImageRequest& request);

// The capture delay in milliseconds ("Preference" "TimerCap"; 0 or missing
// stores and gives 500).
int ScreenCaptureDelay();

// A picture of what the program shows: the screen where the platform lets
// us read it, else the program's visible windows drawn in their places.
QImage CaptureProgramScreen(QWidget* mainWindow);

// A picture on the clipboard (a capture, another program's image) and its
// paste: a new image element of that picture, selected, one undo step; its
// resolution is the screen's (dpi) so that it keeps its size on screen.
bool ClipboardHasImage();
EBitmap* PasteClipboardImage(SDoc& doc, int dpi);

}  // namespace pavrino::app
