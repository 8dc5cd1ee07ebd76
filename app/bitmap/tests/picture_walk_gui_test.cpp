// A sign maker's first pictures through the main window, in French and in
// English: a photo and a logo Ghostscript drew, imported by File > Import,
// moved and stretched with the mouse, turned, mirrored and toned through the
// Bitmap menu, each step undone and redone byte for byte, exported as PNG
// and kept in the saved drawing; a picture too large for the program and
// damaged pictures are told so in the program's words, quickly, and the
// drawing keeps what it held.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "tools/tool.h"
#include "view/file_commands.h"
#include "view/sel_tracker.h"
#include "view/view.h"

// The test programs are compiled several files to a unit: this file's
// helpers stay in a namespace of their own.
namespace picture_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Runs a peer program; whether it ran and ended well, and what it printed.
bool RunPeer(const QString& program, const QStringList& args, QString* said = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  const bool ended = p.waitForFinished(60000);
  if (said) *said = QString::fromUtf8(p.readAll());
  return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A picture Ghostscript draws from a small page, 2 by 1 inch at 100 pixels
// an inch: a red block on white, a blue square in the top left corner.
bool GhostscriptPicture(const fs::path& dir, const char* device, const char* name) {
  {
    std::ofstream ps(dir / "photo.ps", std::ios::binary);
    ps << "%!PS\n<< /PageSize [144 72] >> setpagedevice\n1 0 0 setrgbcolor\n"
          "36 18 moveto 72 0 rlineto 0 36 rlineto -72 0 rlineto closepath fill\n"
          "0 0 1 setrgbcolor 0 54 moveto 18 0 rlineto 0 18 rlineto -18 0 rlineto closepath fill\nshowpage\n";
  }
  return RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", QString("-sDEVICE=") + device, "-r100", "-o",
                        QString::fromStdString((dir / name).string()),
                        QString::fromStdString((dir / "photo.ps").string())});
}

// A grey PNG of w by h pixels written by Python's zlib, rows compressed as
// they come (a huge one is a few megabytes on disk).
bool GreyPng(const fs::path& file, int w, int h) {
  const char* script =
      "import sys, zlib, struct\n"
      "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)\n"
      "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
      "c = zlib.compressobj(1); row = b'\\0' + b'\\x80' * w\n"
      "data = b''.join([c.compress(row) for _ in range(h)] + [c.flush()])\n"
      "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'"
      " + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0))"
      " + chunk(b'IDAT', data) + chunk(b'IEND', b''))\n";
  return RunPeer("/usr/bin/python3",
                 {"-c", script, QString::fromStdString(file.string()), QString::number(w), QString::number(h)});
}

std::vector<EBitmap*> Pictures(RoadWindow& w) {
  std::vector<EBitmap*> out;
  for (SElem* e : w.Live())
    if (e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

// The centre of a handle of the selection's frame.
QPoint HandleCentre(RoadWindow& w, int handle) {
  SSelTracker* tracker = w.view->View().GetTracker();
  EXPECT_NE(tracker, nullptr) << "the selection has no frame";
  if (!tracker) return {};
  const CRect h = tracker->GetHandleRect(handle);
  return QPoint((h.left + h.right) / 2, (h.top + h.bottom) / 2);
}

}  // namespace

// A photo (PNG) and a logo (JPEG) from Ghostscript imported: the photo moved
// and stretched by its corner handle (its proportions kept) and by its side
// handle, then turned, mirrored and toned by the Bitmap menu's tools and a
// click on it; every step one step of history, undone and redone byte for
// byte. File > Export as PNG gives a picture libpng and Qt read; the drawing
// saved, closed and opened again holds both pictures at their places and
// sizes with their pixels.
TEST(PictureWalk, APhotoAndALogoMovedTurnedTonedExportedAndKept) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "picture_walk_fr" : "picture_walk_en");
    LanguageForScope inLanguage(language);
    ScopedMessageRecorder messages;
    const fs::path dir = w.box.dir;
    if (!GhostscriptPicture(dir, "png16m", "photo.png") || !GhostscriptPicture(dir, "jpeg", "logo.jpg"))
      GTEST_SKIP() << "Ghostscript did not run";
    w.Import(filecmd::kImportImage, dir / "logo.jpg");
    w.Import(filecmd::kImportImage, dir / "photo.png");
    ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    ASSERT_EQ(Pictures(w).size(), 2u);
    EBitmap* photo = Pictures(w).back();
    EXPECT_EQ(w.Selected(), std::vector<SElem*>{photo});
    EXPECT_EQ(w.Box(photo), CRect(0, 0, 20000, 10000));
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
    w.Picture();

    // Moved by the mouse: 40 by 20 pixels of the screen.
    {
      const auto before = w.Bytes();
      const int steps = w.doc->m_undoStep;
      const CRect was = w.Box(photo);
      const QPoint c = w.Dev(was.CenterPoint());
      w.Drag(c, c + QPoint(40, 20));
      const CRect now = w.Box(photo);
      EXPECT_EQ(now.Size(), was.Size());
      const QPoint moved = w.Dev(now.CenterPoint()) - c;
      EXPECT_NEAR(moved.x(), 40, 1);
      EXPECT_NEAR(moved.y(), 20, 1);
      w.OneStep(before, steps, "move");
    }
    // Stretched by its bottom right corner: twice as wide as high still;
    // then narrower by its right side alone.
    {
      const auto before = w.Bytes();
      const int steps = w.doc->m_undoStep;
      const QPoint corner = HandleCentre(w, kHitBottomRight);
      w.Drag(corner, corner + QPoint(60, 10));
      const CRect now = w.Box(photo);
      EXPECT_GT(now.Width(), 20000);
      EXPECT_NEAR(now.Width(), 2 * now.Height(), 4);
      w.OneStep(before, steps, "corner stretch");
    }
    {
      const auto before = w.Bytes();
      const int steps = w.doc->m_undoStep;
      const CRect was = w.Box(photo);
      const QPoint side = HandleCentre(w, kHitRight);
      w.Drag(side, side + QPoint(-30, 0));
      const CRect now = w.Box(photo);
      EXPECT_LT(now.Width(), was.Width());
      EXPECT_EQ(now.Height(), was.Height());
      EXPECT_EQ(now.left, was.left);
      w.OneStep(before, steps, "side stretch");
    }
    // The Bitmap menu's tools, each applied by a click on the photo.
    const struct Step {
      CommandId id;
      bool dialog;  // the click opens a dialog first; accepted as it opens
    } steps[] = {{33121, false}, {33122, false}, {33134, false}, {33135, false},
                 {33131, false}, {33130, true},  {33132, true}};
    for (const Step& s : steps) {
      SCOPED_TRACE(s.id);
      QAction* a = w.MenuAction(s.id);
      ASSERT_NE(a, nullptr);
      ASSERT_TRUE(a->isEnabled());
      const auto before = w.Bytes();
      const int history = w.doc->m_undoStep;
      int dialogs = 0;
      auto accept = [&dialogs](QDialog* d) {
        ++dialogs;
        d->accept();
      };
      w.Choose(s.id);
      if (s.dialog) WhenModal<QDialog>(accept);
      w.Click(w.Dev(w.Box(photo).CenterPoint()));
      EXPECT_EQ(dialogs, s.dialog ? 1 : 0);
      EXPECT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
      w.OneStep(before, history, std::to_string(s.id).c_str());
    }
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);

    // File > Export as PNG: the image properties accepted as they come.
    const fs::path png = dir / "sign.png";
    w.ExportAs(png, [] { WhenModal<CExportImage>([](CExportImage* options) { options->accept(); }); });
    EXPECT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    const QImage back(QString::fromStdString(png.string()));
    EXPECT_FALSE(back.isNull()) << fs::exists(png) << " " << (fs::exists(png) ? fs::file_size(png) : 0);
    QString said;
    if (RunPeer("pngcheck", {QString::fromStdString(png.string())}, &said)) {
      EXPECT_TRUE(said.startsWith("OK:")) << said.toStdString();
    }

    // Saved, closed and opened again: both pictures, their places, sizes
    // and pixels.
    std::vector<CRect> boxes;
    std::vector<RasterImage> pixels;
    for (EBitmap* p : Pictures(w)) {
      boxes.push_back(w.Box(p));
      pixels.push_back(p->m_pImage->m_bitmap);
    }
    w.ExpectTheSameAfterReopening("pictures.ovn");
    ASSERT_EQ(Pictures(w).size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(w.Box(Pictures(w)[i]), boxes[i]) << i;
      EXPECT_TRUE(Pictures(w)[i]->m_pImage->m_bitmap == pixels[i]) << i;
    }
  }
}

// File > Import of a picture of 20000 by 20000 pixels, beyond what the
// program holds, says so by the picture's name, in a moment; a PNG cut in
// its middle and a file that is no picture at all are a bad file format.
// Each time the drawing keeps its picture and its history.
TEST(PictureWalk, AHugePictureIsToldTooLargeAndDamagedOnesABadFormat) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "picture_walk_huge_fr" : "picture_walk_huge_en");
    LanguageForScope inLanguage(language);
    ScopedMessageRecorder messages;
    const fs::path dir = w.box.dir;
    if (!GhostscriptPicture(dir, "bmp16m", "logo.bmp")) GTEST_SKIP() << "Ghostscript did not run";
    ASSERT_TRUE(GreyPng(dir / "huge.png", 20000, 20000));
    ASSERT_TRUE(GreyPng(dir / "whole.png", 300, 200));
    {
      const std::string whole = ReadAll(dir / "whole.png");
      std::ofstream(dir / "cut.png", std::ios::binary) << whole.substr(0, whole.size() / 2);
      std::ofstream(dir / "junk.jpg", std::ios::binary) << "not a picture at all";
    }
    w.Import(filecmd::kImportImage, dir / "logo.bmp");
    ASSERT_EQ(Pictures(w).size(), 1u);
    const bool french = language[0] == 'f';
    const std::string bad = french ? "Mauvais format de fichier." : "Bad file format";
    const struct Case {
      const char* file;
      std::string told;
    } cases[] = {
        {"huge.png", french ? "L'image < " + (dir / "huge.png").string() + " > est trop grande."
                            : "The image < " + (dir / "huge.png").string() + " > is too large."},
        {"cut.png", bad},
        {"junk.jpg", bad},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      const auto before = w.Bytes();
      const int steps = w.doc->m_undoStep;
      const std::size_t told = messages.Count();
      QElapsedTimer clock;
      clock.start();
      w.Import(filecmd::kImportImage, dir / c.file);
      EXPECT_LT(clock.elapsed(), 5000);
      ASSERT_EQ(messages.Count(), told + 1);
      EXPECT_EQ(messages.Last().text.ToUtf8(), c.told);
      EXPECT_EQ(w.Bytes(), before);
      EXPECT_EQ(w.doc->m_undoStep, steps);
    }
  }
}

}  // namespace picture_walk_gui_test
