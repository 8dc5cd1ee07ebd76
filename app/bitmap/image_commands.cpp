/*
 * Connects the insert, show and PNG-export commands to the raster code, copies the preferences
 * into that code's globals, and sorts picture files by extension. Each handler keeps the window
 * pointer and asks DrawingOf for the drawing again when it runs, so a window without one is simply
 * passed over. Handlers that change the drawing repaint it only after the raster call reports
 * success.
 */
#include "app/bitmap/image_commands.h"

#include <QFileDialog>
#include <algorithm>
#include <string>

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "document/doc.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/raster_settings.h"
#include "raster/raster_strings.h"
#include "raster/widgets/image_place.h"
#include "raster/widgets/image_preview.h"
#include "raster/widgets/insert_image_dialog.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

void Repaint(CChildFrame* child)
{
    if (SViewWidget* v = child->DrawingView()) v->RedrawAll();
}

}  // namespace

void ApplyImageSettings()
{
    const Preferences& p = Prefs();
    g_rasterFastPrint = p.printF;
    g_rasterShowMaskOutline = p.enableRegionB;
    g_rasterUseCompression = p.compressBitmaps ? 1 : 0;
    g_rasterCompressionLevel = p.compressionLevel;
    // Without a program folder both paths stay as they were; with one, each call also resets the
    // last image folder to the configured one.
    if (!Folders().program.empty()) {
        SetRasterMediaFolder(Folders().program / "Media");
        LastImageFolder() = Folders().images;
    }
}

void InstallImageCommands(CChildFrame* child)
{
    // A window whose document is not a drawing gets none of the handlers below.
    if (!DrawingOf(child)) return;
    ShellDocument& doc = child->Document();
    doc.OnCommand(cmd::kInsertImage, [child] {
        SDoc* d = DrawingOf(child);
        if (d && InsertImageIntoDocument(*d, child)) Repaint(child);
    });
    doc.OnCommand(cmd::kShowImagesOnScreen, [child] {
        if (SDoc* d = DrawingOf(child)) ShowSelectedImages(*d, child);
    });
    doc.OnUpdate(cmd::kShowImagesOnScreen, [child](CmdUI& ui) {
        SDoc* d = DrawingOf(child);
        ui.Enable(d && FirstSelectedImage(*d));
    });
    doc.OnCommand(cmd::kExportImagePng, [child] {
        SDoc* d = DrawingOf(child);
        EBitmap* image = d ? FirstSelectedImage(*d) : nullptr;
        // The update handler disables the item without a selected image, but the command checks
        // again before the pointer is dereferenced.
        if (!image) {
            AfxMessageBox(IDS_NO_IMAGE_SELECTED, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        const QString name = QFileDialog::getSaveFileName(child, QString(), QString::fromStdString(Folders().images.string()),
                                                          "PNG (*.png)");
        // An empty name means the user cancelled.
        if (name.isEmpty()) return;
        std::filesystem::path path(name.toStdString());
        // Only a name without any extension gains one: "logo" becomes "logo.png", while "logo.v2"
        // stays as typed.
        if (path.extension().empty()) path += ".png";
        CString error;
        if (!ExportImagePng(*image, path, &error)) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    });
    doc.OnUpdate(cmd::kExportImagePng, [child](CmdUI& ui) {
        SDoc* d = DrawingOf(child);
        ui.Enable(d && FirstSelectedImage(*d));
    });
}

bool OpensAsDrawing(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // The cast to unsigned char matters because std::tolower is undefined for negative char
    // values; "Scan.BMP" gives ".bmp".
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bmp";
}

bool ImportImageIntoChild(CChildFrame* child, const std::filesystem::path& path)
{
    static const char* const kImages[] = {".png", ".jpg", ".jpeg", ".jff", ".jtf", ".tif", ".tiff", ".gif", ".tga",
                                          ".pcx", ".cal", ".cmp", ".dpf", ".img", ".mac", ".pct", ".msp", ".ras",
                                          ".wpg", ".bmp"};
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // False tells the caller the file was not taken, before the drawing is touched or a message
    // shown.
    if (std::find(std::begin(kImages), std::end(kImages), ext) == std::end(kImages)) return false;
    SDoc* d = DrawingOf(child);
    if (!d) return false;
    CString error;
    if (!ImportImageFile(*d, path, &error)) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return true;  // taken: the reason was shown
    }
    Repaint(child);
    return true;
}

}  // namespace pavrino::app
