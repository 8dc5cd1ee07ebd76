/*
 * Carries pictures out of the program and back in. A web image starts as dialog fields copied into
 * a WebImageRequest, is rendered in memory, and only then goes to the clipboard or to disk, so a
 * failed render writes nothing. A screen capture minimises the main window, waits in local event
 * loops, and leaves its result on the clipboard, where the paste can pick it up. The paste
 * finishes every check and conversion before it touches the document. The commands are bound to a
 * window only when it holds a drawing.
 */
#include "app/bitmap/web_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/error_log.h"
#include "color/format_level.h"
#include "document/doc.h"
#include "formats/web_page.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/file.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/commands/web_image.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kStrFailed = 2715;          // "Opération non-réussie."
constexpr UINT kStrReplaceFile = 93561;    // "Le fichier %1 existe déjà. Le remplacer ?"
constexpr UINT kStrWebSaveFailed = 93562;  // "Erreur d'enregistrement fichier %s. Web code %d"
constexpr int kJpegQuality = 90;

// The log gets the path and the code, while the user sees only the general failure message.
void LogSaveFailure(const std::filesystem::path& file, int code) {
  // The log's text is Windows-1252, as the program's other texts, in the
  // program's language.
  CString text;
  // The temporary strings live until Format returns, so the pointers taken from them stay valid
  // for the call.
  text.Format(LoadStringId(kStrWebSaveFailed).GetString(), CString::FromUtf8(file.string()).GetString(), code);
  ErrorLog::LogError(text.GetString());
  AfxMessageBox(kStrFailed, MB_OK | MB_ICONEXCLAMATION);
}

// Gives true without asking when the file is absent. A path that cannot be examined counts as
// absent too, and is left for the write itself to fail on.
bool MayReplace(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  CString question = LoadStringId(kStrReplaceFile);
  question.Replace("%1", CStringFromPath(file));  // the message's own code page
  return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

WebImageResult DeliverWebImage(SDoc& doc, const WebImageRequest& r) {
  WebImageOptions o;
  o.dpi = r.dpi;
  o.borderX = r.borderX;
  o.borderY = r.borderY;
  RasterImage picture;
  CRect sel;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool drawn = RenderWebImage(doc, o, picture, &sel);
  // Each override cursor needs one restore, and it comes before the message box so that the box
  // does not show the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!drawn) {
    // Borders that leave nothing to draw or make a picture too large, a
    // selection without width or height: the user is told, nothing is written.
    AfxMessageBox(kStrFailed, MB_OK | MB_ICONEXCLAMATION);
    return WebImageResult::NoPicture;
  }

  if (!r.toFile) {
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setImage(ToQImage(picture));
    return WebImageResult::Copied;
  }
  const std::filesystem::path file = WebImageFile(r.folder, r.imagePath);
  // An empty path is the refusal of a picture name, reported like a failed write, with the path as
  // it was asked for.
  if (file.empty()) {
    LogSaveFailure(r.folder / r.imagePath, static_cast<int>(imaging::CodecError::WriteFailed));
    return WebImageResult::Failed;
  }
  if (!MayReplace(file)) return WebImageResult::Declined;
  // Both questions come before the first write, so refusing the page also leaves an existing
  // picture file as it was.
  if (r.writePage && !MayReplace(r.pagePath)) return WebImageResult::Declined;
  std::error_code ec;
  // The result is not looked at: a folder that could not be made shows up as a failed save just
  // below.
  std::filesystem::create_directories(file.parent_path(), ec);
  const imaging::CodecError saved = imaging::SaveImage(file, picture, imaging::ImageFormat::Jpeg, kJpegQuality);
  if (saved != imaging::CodecError::None) {
    LogSaveFailure(file, static_cast<int>(saved));
    return WebImageResult::Failed;
  }
  if (r.writePage) {
    // The page's place of the picture: the selection's lower-left corner.
    const int x = static_cast<int>(std::min(sel.left, sel.right) / 10000.0 * r.dpi);
    // The selection is measured in 10000ths of an inch, so 25000 units at 96 dpi give 240 pixels;
    // the cast drops any fraction.
    const int y = static_cast<int>(std::min(sel.top, sel.bottom) / 10000.0 * r.dpi);
    // The height is passed before the width. The picture is already on disk here, so a page that
    // fails leaves it there.
    if (!WriteWebPage(r.pagePath, r.imagePath, picture.Height(), picture.Width(), x, y, doc.m_pageColor,
                      g_formatLevel, std::time(nullptr))) {
      LogSaveFailure(r.pagePath, static_cast<int>(imaging::CodecError::WriteFailed));
      return WebImageResult::Failed;
    }
  }
  return WebImageResult::Saved;
}

int ScreenCaptureDelay() {
  int delay = static_cast<int>(GetProfileInt("Preference", "TimerCap", 0));
  // A negative setting is replaced as well, so the wait is at least one millisecond.
  if (delay <= 0) {
    delay = 500;
    WriteProfileInt("Preference", "TimerCap", delay);
  }
  return delay;
}

QImage CaptureProgramScreen(QWidget* mainWindow) {
  // The capture covers one screen, the one the main window is on, or the primary screen when there
  // is no window.
  QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  QImage shot;
  // The offscreen platform has no real screen to read, so the image stays null and the windows are
  // drawn instead.
  if (QGuiApplication::platformName() != "offscreen") shot = screen->grabWindow(0).toImage();
  if (!shot.isNull()) return shot;
  // The platform gives no screen pixels: the program's own visible windows,
  // drawn where they stand on a screen-sized picture.
  const QRect area = screen->geometry();
  // Window positions count from the desktop's origin, so the screen's own is taken off: on a
  // screen starting at (1920, 0), a window at (2000, 50) is drawn at (80, 50).
  shot = QImage(area.size(), QImage::Format_RGB32);
  shot.fill(Qt::black);
  QPainter painter(&shot);
  // The main window counts even while it is minimised for the capture.
  if (mainWindow) painter.drawPixmap(mainWindow->geometry().topLeft() - area.topLeft(), mainWindow->grab());
  // These come after the main window so that dialogs and panels lie on top of it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != mainWindow && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Desktop)
      painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
  return shot;
}

bool ClipboardHasImage() {
  const QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  return data && data->hasImage();
}

// Gives null, with the document unchanged, when the clipboard holds no usable picture or the
// conversion to 24 bits fails.
EBitmap* PasteClipboardImage(SDoc& doc, int dpi) {
  if (!ClipboardHasImage()) return nullptr;
  const QImage held = QGuiApplication::clipboard()->image();
  if (held.isNull()) return nullptr;
  // What is transparent lands on white, as in an imported picture (a plain
  // conversion would show the hidden colour, mostly black).
  QImage flat(held.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    // The painter ends with this block, so painting is finished before the pixels are read.
    QPainter painter(&flat);
    // Both rectangles are given in pixels, so a picture carrying a device pixel ratio is not drawn
    // at a smaller size.
    painter.drawImage(QRect(QPoint(0, 0), held.size()), held, held.rect());
  }
  RasterImage pixels = FromQImage(flat);
  if (pixels.Width() <= 0 || pixels.Height() <= 0) return nullptr;
  if (pixels.BitsPerPixel() != 24 && !pixels.ChangeColorResolution(24)) return nullptr;
  // Zero or a negative dpi keeps the resolution the converted picture came with.
  if (dpi > 0) pixels.SetResolution(dpi, dpi);
  auto* image = new EBitmap;
  image->m_pImage->m_bitmap = std::move(pixels);
  image->SetupAfterLoad();
  // The old selection goes first, leaving the pasted picture as the only selected element.
  doc.ClearSelection();
  image->Select(TRUE);
  doc.AddElement(image, true);
  doc.SetModified(TRUE);
  return image;
}

void DeclareWebImageCommands() {
  for (CommandId id : {cmd::kCreateWebImage, cmd::kScreenCapture}) Router().Declare(id);
}

void InstallWebImageCommands(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  child->OnCommand(cmd::kCreateWebImage, [child] {
    // The drawing is looked up again at each run rather than captured when the command is
    // installed.
    SDoc* doc = DrawingOf(child);
    if (!doc) return;
    CDlgWebExport dlg(Folders().program.string());
    if (dlg.exec() != QDialog::Accepted) return;
    WebImageRequest r;
    r.folder = dlg.m_folder;
    r.imagePath = dlg.m_imagePath;
    r.pagePath = dlg.m_pagePath;
    r.writePage = dlg.m_createPage != 0;
    r.toFile = dlg.m_writeToFile != 0;
    r.borderX = dlg.m_borderX;
    r.borderY = dlg.m_borderY;
    SViewWidget* view = child->DrawingView();
    r.dpi = view ? view->logicalDpiX() : 96;
    DeliverWebImage(*doc, r);
  });
  child->OnUpdate(cmd::kCreateWebImage, [child](CmdUI& ui) {
    SDoc* d = DrawingOf(child);
    ui.Enable(d && d->HasSelection());
  });

  child->OnCommand(cmd::kScreenCapture, [child] {
    QWidget* main = child->window();
    // Out of the way while the picture is taken, then back maximised.
    main->showMinimized();
    const int delay = ScreenCaptureDelay();
    QElapsedTimer waited;
    waited.start();
    // The wait is tested again after each inner loop, in case one ends early. User input is held
    // back meanwhile, but other events run, so the minimising can take effect before the capture.
    while (waited.elapsed() < delay) {
      QEventLoop loop;
      // After 120 of 500 ms the timer is set for 380. The floor of 1 covers time passing between
      // the loop test and this line.
      QTimer::singleShot(std::max<qint64>(1, delay - waited.elapsed()), &loop, &QEventLoop::quit);
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QImage shot = CaptureProgramScreen(main);
    if (!shot.isNull())
      if (QClipboard* cb = QGuiApplication::clipboard()) cb->setImage(shot);
    main->showMaximized();
    main->activateWindow();
    // The drawing that asked stays the active one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  });
  child->OnUpdate(cmd::kScreenCapture, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
