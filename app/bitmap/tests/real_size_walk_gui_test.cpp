// A sign maker's pictures of every kind through the main window, in French
// and in English: PNG (with an alpha channel or a transparent colour), JPEG,
// BMP of 1, 8 and 24 bits and TIFF made here, metafiles taken as pictures,
// screen captures and other programs' pictures pasted, imported by File >
// Import, looked at with Bitmap > "Voir à l'écran" (Alt+E) one after the
// other with Tab, made into a web picture, and kept in the saved drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/bitmap/image_commands.h"
#include "app/bitmap/web_commands.h"
#include "app/shell/app_settings.h"
#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/tests/readable_window.h"
#include "raster/bitmap.h"
#include "raster/widgets/image_preview.h"
#include "tools/tool.h"
#include "view/file_commands.h"
#include "view/sel_tracker.h"
#include "view/view.h"

namespace real_size_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kDotsPerMetreAt100 = 3937;  // 100 pixels an inch

bool Near(QColor c, QColor want, int tolerance = 24) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

std::string Text(QColor c) {
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

QColor Of(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A picture of w by h pixels at 100 pixels an inch: its left half `left`,
// its right half `right`, in the Qt format asked for, written by Qt's
// writer of the file's type.
bool WritePicture(const fs::path& file, QImage::Format format, int w, int h, QColor left, QColor right) {
  QImage argb(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) argb.setPixelColor(x, y, x < w / 2 ? left : right);
  // An indexed picture of its two colours exactly (not of Qt's own palette).
  QImage out = format == QImage::Format_ARGB32   ? argb
               : format == QImage::Format_Indexed8 ? argb.convertToFormat(format, {left.rgba(), right.rgba()})
                                                   : argb.convertToFormat(format);
  out.setDotsPerMeterX(kDotsPerMetreAt100);
  out.setDotsPerMeterY(kDotsPerMetreAt100);
  return out.save(QString::fromStdString(file.string()));
}

std::vector<EBitmap*> Pictures(RoadWindow& w) {
  std::vector<EBitmap*> out;
  for (SElem* e : w.Live())
    if (e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

// A key typed where the keyboard is: the focused widget of the window.
void Type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* to = QApplication::focusWidget();
  if (!to || to->window() != window) to = window;
  QTest::keyClick(to, key, mods);
  QApplication::processEvents();
}

struct Shown {
  QSize size;
  QColor left, right;
};

// What the preview shows of its current picture: its size on screen and
// the colours a quarter in from each side, halfway down.
Shown Look(CPreviewImage* d) {
  QApplication::processEvents();
  QWidget* canvas = d->Viewer()->Canvas();
  const QImage shot = canvas->grab().toImage();
  const int y = shot.height() / 2;
  return {canvas->size(), shot.pixelColor(shot.width() / 4, y), shot.pixelColor(shot.width() * 3 / 4, y)};
}

struct Kind {
  const char* name;
  QImage::Format format;
  QColor left, right;        // written
  QColor leftIn, rightIn;    // expected in the drawing
  int tolerance;
};

}  // namespace

TEST(RealSizeWalk, PicturesOfEveryKindImportedShownAtTheirSizeAndKept) {
  const QColor red(220, 30, 30), blue(30, 30, 220), black(0, 0, 0), white(255, 255, 255);
  const Kind kinds[] = {
      {"alpha.png", QImage::Format_ARGB32, red, QColor(0, 0, 0, 0), red, white, 0},
      {"logo8.png", QImage::Format_Indexed8, red, QColor(0, 0, 0, 0), red, white, 0},
      {"photo.jpg", QImage::Format_RGB32, red, blue, red, blue, 24},
      {"mono.bmp", QImage::Format_Mono, black, white, black, white, 0},
      {"indexed.bmp", QImage::Format_Indexed8, red, blue, red, blue, 0},
      {"rgb.bmp", QImage::Format_RGB888, red, blue, red, blue, 0},
      {"scan.tif", QImage::Format_RGB32, red, blue, red, blue, 0},
      {"alpha.tif", QImage::Format_ARGB32, red, QColor(0, 0, 0, 0), red, white, 0},
      {"grey.tif", QImage::Format_Grayscale8, black, white, black, white, 0},
      {"mono.tif", QImage::Format_Mono, black, white, black, white, 0},
      {"grey.jpg", QImage::Format_Grayscale8, black, white, black, white, 24},
  };
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "real_size_fr" : "real_size_en");
    LanguageForScope inLanguage(language);
    ScopedMessageRecorder messages;
    int width = 40;
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.name);
      const fs::path file = w.box.dir / k.name;
      width += 8;  // each picture of its own size
      ASSERT_TRUE(WritePicture(file, k.format, width, 20, k.left, k.right));
      const std::size_t before = Pictures(w).size();
      w.Import(filecmd::kImportImage, file);
      ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
      ASSERT_EQ(Pictures(w).size(), before + 1);
      EBitmap* picture = Pictures(w).back();
      const RasterImage& pixels = picture->m_pImage->m_bitmap;
      EXPECT_EQ(pixels.Width(), width);
      EXPECT_EQ(pixels.Height(), 20);
      EXPECT_EQ(pixels.XResolution(), 100);
      EXPECT_EQ(pixels.YResolution(), 100);
      const CRect box = w.Box(picture);
      EXPECT_EQ(box.Width(), width * 100) << "a pixel is a hundredth of an inch";
      EXPECT_EQ(std::abs(box.Height()), 2000);
      const QColor inLeft = Of(pixels.GetPixelColor(width / 4, 10)), inRight = Of(pixels.GetPixelColor(width * 3 / 4, 10));
      EXPECT_TRUE(Near(inLeft, k.leftIn, k.tolerance)) << Text(inLeft);
      EXPECT_TRUE(Near(inRight, k.rightIn, k.tolerance)) << Text(inRight);

      // Alt+E: the picture alone (the import selects it), as large as it is.
      w.Focus();
      bool shown = false;
      WhenModal<CPreviewImage>([&](CPreviewImage* d) {
        shown = true;
        const Shown s = Look(d);
        EXPECT_EQ(s.size, QSize(width, 20));
        EXPECT_TRUE(Near(s.left, k.leftIn, k.tolerance)) << Text(s.left);
        EXPECT_TRUE(Near(s.right, k.rightIn, k.tolerance)) << Text(s.right);
        Type(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << "Escape closes the preview";
        if (d->isVisible()) d->reject();
      });
      w.Key(Qt::Key_E, Qt::AltModifier);
      EXPECT_TRUE(shown) << "Alt+E showed nothing";
    }
    EXPECT_EQ(messages.Count(), 0u);

    // Every picture selected: the topmost first, Tab to the next, round to
    // the first again.
    w.Focus();
    w.Key(Qt::Key_A, Qt::ControlModifier);
    std::vector<QSize> sizes;
    WhenModal<CPreviewImage>([&](CPreviewImage* d) {
      for (std::size_t i = 0; i <= std::size(kinds); ++i) {
        sizes.push_back(Look(d).size);
        // Shift held or not, Tab goes on to the next picture.
        if (i % 2)
          Type(d, Qt::Key_Backtab, Qt::ShiftModifier);  // what the keyboard gives for Shift+Tab
        else
          Type(d, Qt::Key_Tab);
        EXPECT_TRUE(d->isVisible()) << "Tab closed the preview";
      }
      d->reject();
    });
    w.Choose(cmd::kShowImagesOnScreen);
    ASSERT_EQ(sizes.size(), std::size(kinds) + 1);
    for (std::size_t i = 0; i < std::size(kinds); ++i)
      EXPECT_EQ(sizes[i].width(), 40 + 8 * static_cast<int>(std::size(kinds) - i)) << i;
    EXPECT_EQ(sizes.back(), sizes.front());

    w.ExpectTheSameAfterReopening(language[0] == 'f' ? "images.ovn" : "pictures.ovn");
    ASSERT_EQ(Pictures(w).size(), std::size(kinds));
    // Looking changes nothing: the drawing just opened stays unchanged.
    {
      const auto bytes = w.Bytes();
      const int steps = w.doc->m_undoStep;
      w.Focus();
      w.Key(Qt::Key_A, Qt::ControlModifier);
      int seen = 0;
      WhenModal<CPreviewImage>([&](CPreviewImage* d) {
        seen = d->Count();
        Type(d, Qt::Key_Tab);
        Type(d, Qt::Key_Escape);
        if (d->isVisible()) d->reject();
      });
      w.Key(Qt::Key_E, Qt::AltModifier);
      EXPECT_EQ(seen, static_cast<int>(std::size(kinds)));
      EXPECT_EQ(w.doc->m_undoStep, steps);
      EXPECT_EQ(w.Bytes(), bytes);
      EXPECT_FALSE(w.child->Document().IsModified()) << "the preview marked the drawing changed";
    }
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
      SCOPED_TRACE(kinds[i].name);
      const RasterImage& pixels = Pictures(w)[i]->m_pImage->m_bitmap;
      const int width = 48 + 8 * static_cast<int>(i);
      EXPECT_EQ(pixels.Width(), width);
      EXPECT_EQ(pixels.XResolution(), 100);
      EXPECT_TRUE(Near(Of(pixels.GetPixelColor(width / 4, 10)), kinds[i].leftIn, kinds[i].tolerance));
      EXPECT_TRUE(Near(Of(pixels.GetPixelColor(width * 3 / 4, 10)), kinds[i].rightIn, kinds[i].tolerance));
    }
  }
}


namespace {

constexpr CommandId kRegionOval = 33140 + 1;

// The client point at a fraction of a picture's width and height (from its
// lower-left corner).
QPoint On(RoadWindow& w, SElem* e, double fx, double fy) {
  const CRect b = w.Box(e);
  const CPoint p = w.view->View().DocToDev(b.left + static_cast<int>((b.right - b.left) * fx),
                                           ElemBottom(b) + static_cast<int>((ElemTop(b) - ElemBottom(b)) * fy));
  return QPoint(p.x, p.y);
}

// Alt+E on the drawing: what the preview shows of its first picture (its
// size, and its colour at the centre and at the four corners), then Escape.
struct Cut {
  QSize size;
  QColor centre;
  std::vector<QColor> corners;
};

Cut LookAtCut(RoadWindow& w) {
  Cut cut;
  w.Focus();
  WhenModal<CPreviewImage>([&](CPreviewImage* d) {
    QApplication::processEvents();
    QWidget* canvas = d->Viewer()->Canvas();
    const QImage shot = canvas->grab().toImage();
    cut.size = canvas->size();
    const int W = shot.width(), H = shot.height();
    cut.centre = shot.pixelColor(W / 2, H / 2);
    for (QPoint p : {QPoint(2, 2), QPoint(W - 3, 2), QPoint(2, H - 3), QPoint(W - 3, H - 3)})
      cut.corners.push_back(shot.pixelColor(p));
    Type(d, Qt::Key_Escape);
    if (d->isVisible()) d->reject();
  });
  w.Key(Qt::Key_E, Qt::AltModifier);
  return cut;
}

}  // namespace

// An oval piece cut out of a photo with Bitmap > Région > Ovale shows cut
// out in the preview (the photo inside, black at its corners), and stays
// so once the piece is moved, stretched by its corner and turned over by
// dragging its side past the other one: always at its size in the drawing.
TEST(RealSizeWalk, AnOvalPieceShowsCutOutWhereverItIsMovedStretchedOrTurned) {
  const QColor sky(90, 160, 220), black(0, 0, 0);
  RoadWindow w("real_size_oval");
  ScopedMessageRecorder messages;
  const fs::path file = w.box.dir / "sky.png";
  ASSERT_TRUE(WritePicture(file, QImage::Format_RGB32, 160, 80, sky, sky));
  w.Import(filecmd::kImportImage, file);
  ASSERT_EQ(Pictures(w).size(), 1u);
  EBitmap* photo = Pictures(w).front();
  w.Choose(kRegionOval);
  w.Drag(On(w, photo, 0.1, 0.1), On(w, photo, 0.9, 0.9));
  ASSERT_EQ(Pictures(w).size(), 2u);
  EBitmap* piece = Pictures(w).back();
  ASSERT_TRUE(piece->m_hasClipMask);
  ASSERT_EQ(w.Selected(), std::vector<SElem*>{piece});
  SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);

  auto expectCut = [&](const char* after) {
    SCOPED_TRACE(after);
    const CRect b = w.Box(piece);
    const QSize real(std::abs(b.Width()) / 100, std::abs(b.Height()) / 100);
    const Cut cut = LookAtCut(w);
    EXPECT_NEAR(cut.size.width(), real.width(), 1);
    EXPECT_NEAR(cut.size.height(), real.height(), 1);
    EXPECT_TRUE(Near(cut.centre, sky, 8)) << Text(cut.centre);
    for (const QColor& c : cut.corners) EXPECT_EQ(c, black) << Text(c);
  };
  expectCut("cut");
  // Moved by the mouse.
  {
    const QPoint c = w.Dev(w.Box(piece).CenterPoint());
    w.Drag(c, c + QPoint(60, 30));
  }
  expectCut("moved");
  // Stretched by its bottom right corner.
  {
    SSelTracker* tracker = w.view->View().GetTracker();
    ASSERT_NE(tracker, nullptr);
    const CRect h = tracker->GetHandleRect(kHitBottomRight);
    const QPoint corner((h.left + h.right) / 2, (h.top + h.bottom) / 2);
    const int before = w.Box(piece).Width();
    w.Drag(corner, corner + QPoint(40, 20));
    EXPECT_GT(w.Box(piece).Width(), before);
  }
  expectCut("stretched");
  // Turned over: its right side dragged past its left one.
  {
    SSelTracker* tracker = w.view->View().GetTracker();
    ASSERT_NE(tracker, nullptr);
    const CRect h = tracker->GetHandleRect(kHitRight);
    const QPoint side((h.left + h.right) / 2, (h.top + h.bottom) / 2);
    const CRect b = w.DeviceBox(piece);
    const CRect was = w.Box(piece);
    w.Drag(side, side - QPoint(2 * b.Width(), 0), 8);
    EXPECT_LT(w.Box(piece).left, was.left) << "the piece lies now left of where it was";
  }
  expectCut("turned over");
  EXPECT_EQ(messages.Count(), 0u);
}

// A picture larger than the screen scrolls in the preview: at the end of
// both bars its bottom right corner meets the window's.
TEST(RealSizeWalk, APictureLargerThanTheScreenScrollsToItsCorner) {
  const QColor grey(128, 128, 128), orange(240, 140, 20);
  RoadWindow w("real_size_large");
  ScopedMessageRecorder messages;
  const fs::path file = w.box.dir / "banner.png";
  // 30 by 20 inches; its right half orange.
  ASSERT_TRUE(WritePicture(file, QImage::Format_RGB32, 3000, 2000, grey, orange));
  w.Import(filecmd::kImportImage, file);
  ASSERT_EQ(Pictures(w).size(), 1u);
  bool shown = false;
  w.Focus();
  WhenModal<CPreviewImage>([&](CPreviewImage* d) {
    shown = true;
    QApplication::processEvents();
    QScrollArea* area = d->Viewer()->Scroller();
    QWidget* port = area->viewport();
    EXPECT_EQ(d->Viewer()->Canvas()->size(), QSize(3000, 2000));
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 3000 - port->width());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 2000 - port->height());
    // The End keys of the keyboard, or the bars dragged to their ends.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QImage shot = port->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), orange);
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(port->grab().toImage().pixelColor(1, 1), grey);
    Type(d, Qt::Key_Escape);
    if (d->isVisible()) d->reject();
  });
  w.Key(Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(shown);
  EXPECT_EQ(messages.Count(), 0u);
}

// A photograph of 6000 by 4000 pixels looked at in the preview and scrolled
// down it page by page with the keyboard, then across with the bar: the
// view follows each key at once, where each step used to make the whole
// picture over again for the screen and took a tenth of a second.
TEST(RealSizeWalk, ALargePhotographScrollsWithoutWaiting) {
  const QColor grey(128, 128, 128), orange(240, 140, 20);
  RoadWindow w("real_size_photo");
  ScopedMessageRecorder messages;
  const fs::path file = w.box.dir / "photo.png";
  ASSERT_TRUE(WritePicture(file, QImage::Format_RGB32, 6000, 4000, grey, orange));
  w.Import(filecmd::kImportImage, file);
  ASSERT_EQ(Pictures(w).size(), 1u);
  bool shown = false;
  w.Focus();
  WhenModal<CPreviewImage>([&](CPreviewImage* d) {
    shown = true;
    QApplication::processEvents();
    QScrollArea* area = d->Viewer()->Scroller();
    QWidget* port = area->viewport();
    ASSERT_EQ(d->Viewer()->Canvas()->size(), QSize(6000, 4000));
    area->setFocus();
    // Each step that moves the view is timed alone, and so is the making of
    // the whole picture for the screen, which each of them used to pay. A
    // loaded machine only makes times longer: the quickest of each is the
    // fairest, and the quickest step must stay well under the quickest
    // making.
    const RasterImage& pixels = Pictures(w).front()->m_pImage->m_bitmap;
    qint64 making = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
      QElapsedTimer clock;
      clock.start();
      const QImage made = ToQImage(pixels);
      making = std::min(making, clock.nsecsElapsed());
      ASSERT_EQ(made.size(), QSize(6000, 4000));
    }
    qint64 quickest = std::numeric_limits<qint64>::max();
    int moves = 0;
    const auto step = [&](const std::function<void()>& move) {
      const QPoint from(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
      QElapsedTimer clock;
      clock.start();
      move();
      port->repaint();
      const qint64 took = clock.nsecsElapsed();
      if (QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()) == from) return;
      ++moves;
      quickest = std::min(quickest, took);
    };
    for (int page = 0; page < 10; ++page) step([&] { QTest::keyClick(area, Qt::Key_PageDown); });
    for (int x = 0; x <= 6000; x += 600) step([&] { area->horizontalScrollBar()->setValue(x); });
    EXPECT_GE(moves, 10);
    EXPECT_LT(quickest * 4, making) << "quickest step " << quickest / 1000 << " us, picture made in "
                                    << making / 1000 << " us";
    EXPECT_EQ(area->horizontalScrollBar()->value(), area->horizontalScrollBar()->maximum());
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    const QImage shot = port->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() / 2), orange);
    Type(d, Qt::Key_Escape);
    if (d->isVisible()) d->reject();
  });
  w.Key(Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(shown);
  EXPECT_EQ(messages.Count(), 0u);
}

// File > "Capture d'écran" (Alt+C), then Edit > Paste: the capture arrives
// as a picture of the screen's resolution, the preview shows it pixel for
// pixel, and it is kept in the saved drawing.
TEST(RealSizeWalk, AScreenCapturePastedShowsPixelForPixelAndIsKept) {
  RoadWindow w("real_size_capture");
  ScopedMessageRecorder messages;
  WriteProfileInt("Preference", "TimerCap", 20);
  const std::size_t before = Pictures(w).size();
  w.Key(Qt::Key_C, Qt::AltModifier);
  QApplication::processEvents();
  w.Focus();
  const auto bytes = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Pictures(w).size(), before + 1);
  EBitmap* capture = Pictures(w).back();
  const RasterImage& pixels = capture->m_pImage->m_bitmap;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(pixels.Width(), screen.width());
  EXPECT_EQ(pixels.Height(), screen.height());
  EXPECT_TRUE(w.doc->IsModified());
  w.OneStep(bytes, steps, "paste of the capture");
  const Cut cut = LookAtCut(w);
  EXPECT_NEAR(cut.size.width(), screen.width(), 1);
  EXPECT_NEAR(cut.size.height(), screen.height(), 1);
  w.ExpectTheSameAfterReopening("capture.ovn");
  EXPECT_EQ(messages.Count(), 0u);
}


namespace {

// A placeable metafile of a rectangle's outline of 2880 by 1440 units: 2 by
// 1 inch at 1440 units an inch.
std::string RectangleMetafile(int unitsAnInch = 1440) {
  std::vector<std::uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x40, 0x0B, 0xA0, 0x05,
                                   static_cast<std::uint8_t>(unitsAnInch), static_cast<std::uint8_t>(unitsAnInch >> 8),
                                   0, 0, 0, 0};
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(wmf[i] | (wmf[i + 1] << 8));
  auto word = [&wmf](int v) {
    wmf.push_back(static_cast<std::uint8_t>(v));
    wmf.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  word(sum);
  for (int v : {1, 9, 0x0300, 0, 0, 1, 0, 0, 0}) word(v);
  wmf.resize(22 + 18);
  for (int v : {14, 0, 0x0325, 5, 0, 0, 2880, 0, 2880, 1440, 0, 1440, 0, 0}) word(v);
  for (int v : {3, 0, 0}) word(v);
  return std::string(wmf.begin(), wmf.end());
}

}  // namespace

// File > Import of a metafile answered "&Bitmap" gives a picture of the
// size the "&Vectoriel" answer gives the drawing.
TEST(RealSizeWalk, AMetafileAsAPictureHasTheSizeOfItsVectors) {
  RoadWindow w("real_size_metafile");
  ScopedMessageRecorder messages;
  const fs::path file = w.box.dir / "frame.wmf";
  std::ofstream(file, std::ios::binary) << RectangleMetafile();
  std::vector<CRect> boxes;
  for (bool vectors : {true, false}) {
    w.Import(filecmd::kImportAll, file, [vectors] {
      WhenModal<CDlgWmfToVec>([vectors](CDlgWmfToVec* q) { QTest::keyClick(q, vectors ? Qt::Key_Return : Qt::Key_Escape); });
    });
    ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    ASSERT_FALSE(w.Live().empty());
    EXPECT_EQ(w.Live().back()->IsBitmap() != 0, !vectors);
    boxes.push_back(w.Box(w.Live().back()));
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NEAR(boxes[0].Width(), 20000, 200);
  EXPECT_NEAR(std::abs(boxes[0].Height()), 10000, 200);
  // The picture holds the line's thickness too.
  EXPECT_NEAR(boxes[1].Width(), boxes[0].Width(), 300);
  EXPECT_NEAR(std::abs(boxes[1].Height()), std::abs(boxes[0].Height()), 300);
}


// Bitmap > Internet > "Création" of each kind of picture alone: the web
// picture shows it with its colours, at the screen's resolution.
TEST(RealSizeWalk, TheWebPictureOfEachKindShowsItsColours) {
  const QColor red(220, 30, 30), blue(30, 30, 220), black(0, 0, 0), white(255, 255, 255);
  const Kind kinds[] = {
      {"alpha.png", QImage::Format_ARGB32, red, QColor(0, 0, 0, 0), red, white, 30},
      {"mono.bmp", QImage::Format_Mono, black, white, black, white, 30},
      {"indexed.bmp", QImage::Format_Indexed8, red, blue, red, blue, 30},
      {"rgb.bmp", QImage::Format_RGB888, red, blue, red, blue, 30},
  };
  RoadWindow w("real_size_web");
  ScopedMessageRecorder messages;
  const fs::path site = Folders().program;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const fs::path file = w.box.dir / k.name;
    ASSERT_TRUE(WritePicture(file, k.format, 100, 50, k.left, k.right));
    w.Import(filecmd::kImportImage, file);
    ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    std::filesystem::remove_all(site / "Images");
    bool asked = false;
    WhenModal<CDlgWebExport>([&](CDlgWebExport* dlg) {
      asked = true;
      dlg->accept();
    });
    w.Choose(cmd::kCreateWebImage);
    ASSERT_TRUE(asked);
    RasterImage web;
    ASSERT_EQ(imaging::LoadImage(site / "Images" / "Web.jpg", web), imaging::CodecError::None);
    const int dpi = w.view->logicalDpiX();
    EXPECT_NEAR(web.Width(), dpi, 1);
    EXPECT_NEAR(web.Height(), dpi / 2, 1);
    const QColor left = Of(web.GetPixelColor(web.Width() / 4, web.Height() / 2));
    const QColor right = Of(web.GetPixelColor(web.Width() * 3 / 4, web.Height() / 2));
    EXPECT_TRUE(Near(left, k.leftIn, k.tolerance)) << Text(left);
    EXPECT_TRUE(Near(right, k.rightIn, k.tolerance)) << Text(right);
  }
}


namespace {

// A PNG of 40 by 20 pixels whose right half is the one colour its tRNS
// chunk makes transparent: grey (colour type 0) 40 on the left and 200 on
// the right, or colour (type 2) red on the left and green on the right.
// Written byte by byte: Qt's writer makes no such file.
bool KeyedPng(const fs::path& file, bool grey) {
  const char* script =
      "import sys, zlib, struct\n"
      "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)\n"
      "grey = sys.argv[2] == 'grey'\n"
      "w, h = 40, 20\n"
      "left, right = (b'\\x28', b'\\xc8') if grey else (b'\\xdc\\x1e\\x1e', b'\\x00\\xff\\x00')\n"
      "row = b'\\0' + left * (w // 2) + right * (w // 2)\n"
      "key = struct.pack('>H', 200) if grey else struct.pack('>HHH', 0, 255, 0)\n"
      "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'"
      " + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0 if grey else 2, 0, 0, 0))"
      " + chunk(b'tRNS', key) + chunk(b'IDAT', zlib.compress(row * h)) + chunk(b'IEND', b''))\n";
  QProcess p;
  p.start("/usr/bin/python3", {"-c", script, QString::fromStdString(file.string()), grey ? "grey" : "colour"});
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// PNG files whose transparency is one grey or one colour named in their
// tRNS chunk: the transparent half lands on white in the drawing and in the
// preview, the other half keeps its colour.
TEST(RealSizeWalk, TheTransparentGreyOrColourOfAPngLandsOnWhite) {
  const QColor white(255, 255, 255);
  const struct Case {
    const char* name;
    bool grey;
    QColor kept;
  } cases[] = {{"grey.png", true, QColor(40, 40, 40)}, {"colour.png", false, QColor(220, 30, 30)}};
  RoadWindow w("real_size_keyed");
  ScopedMessageRecorder messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = w.box.dir / c.name;
    ASSERT_TRUE(KeyedPng(file, c.grey));
    w.Import(filecmd::kImportImage, file);
    ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    const RasterImage& pixels = Pictures(w).back()->m_pImage->m_bitmap;
    ASSERT_EQ(pixels.Width(), 40);
    EXPECT_EQ(Of(pixels.GetPixelColor(10, 10)), c.kept) << Text(Of(pixels.GetPixelColor(10, 10)));
    EXPECT_EQ(Of(pixels.GetPixelColor(30, 10)), white) << Text(Of(pixels.GetPixelColor(30, 10)));
    bool shown = false;
    w.Focus();
    WhenModal<CPreviewImage>([&](CPreviewImage* d) {
      shown = true;
      const Shown s = Look(d);
      EXPECT_EQ(s.left, c.kept) << Text(s.left);
      EXPECT_EQ(s.right, white) << Text(s.right);
      Type(d, Qt::Key_Escape);
      if (d->isVisible()) d->reject();
    });
    w.Key(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(shown);
  }
}


// A logo with a transparent background that another program put on the
// clipboard, pasted with Edit > Paste: its background lands on white, as
// it does when the logo's file is imported; the real-size view shows it so.
TEST(RealSizeWalk, APastedPictureWithTransparencyLandsOnWhite) {
  const QColor red(220, 30, 30), white(255, 255, 255);
  RoadWindow w("real_size_paste_alpha");
  ScopedMessageRecorder messages;
  QImage logo(40, 20, QImage::Format_ARGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) logo.setPixelColor(x, y, x < 20 ? red : QColor(0, 0, 0, 0));
  QGuiApplication::clipboard()->setImage(logo);
  w.Focus();
  const auto bytes = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Pictures(w).size(), 1u);
  const RasterImage& pixels = Pictures(w).back()->m_pImage->m_bitmap;
  ASSERT_EQ(pixels.Width(), 40);
  EXPECT_EQ(Of(pixels.GetPixelColor(10, 10)), red) << Text(Of(pixels.GetPixelColor(10, 10)));
  EXPECT_EQ(Of(pixels.GetPixelColor(30, 10)), white) << Text(Of(pixels.GetPixelColor(30, 10)));
  w.OneStep(bytes, steps, "paste of the logo");
  bool shown = false;
  w.Focus();
  WhenModal<CPreviewImage>([&](CPreviewImage* d) {
    shown = true;
    const Shown s = Look(d);
    EXPECT_EQ(s.left, red) << Text(s.left);
    EXPECT_EQ(s.right, white) << Text(s.right);
    Type(d, Qt::Key_Escape);
    if (d->isVisible()) d->reject();
  });
  w.Key(Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(shown);
  EXPECT_EQ(messages.Count(), 0u);
}


// A picture turned and mirrored with the Bitmap menu's tools, a click on
// it each: the real-size view shows it as the drawing now holds it, its
// pixels at its resolution.
TEST(RealSizeWalk, ATurnedOrMirroredPictureShowsAsTheDrawingHoldsIt) {
  const QColor red(220, 30, 30), blue(30, 30, 220);
  const struct Step {
    CommandId id;
    bool dialog;
  } steps[] = {{33134, false}, {33135, false}, {33121, false}, {33122, false}, {33137, true}};
  RoadWindow w("real_size_turned");
  ScopedMessageRecorder messages;
  const fs::path file = w.box.dir / "plate.png";
  ASSERT_TRUE(WritePicture(file, QImage::Format_RGB32, 120, 40, red, blue));
  w.Import(filecmd::kImportImage, file);
  ASSERT_EQ(Pictures(w).size(), 1u);
  EBitmap* picture = Pictures(w).front();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    w.Choose(s.id);
    if (s.dialog) WhenModal<QDialog>([](QDialog* d) { d->accept(); });
    w.Click(w.Dev(w.Box(picture).CenterPoint()));
    ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
    ASSERT_EQ(Pictures(w).size(), 1u);
    picture = Pictures(w).front();
    picture->Select(TRUE);
    w.doc->AddSelectionKind(picture);
    const RasterImage& pixels = picture->m_pImage->m_bitmap;
    const CRect b = w.Box(picture);
    const QSize held(static_cast<int>(std::abs(b.Width()) / 10000.0 * pixels.XResolution()),
                     static_cast<int>(std::abs(b.Height()) / 10000.0 * pixels.YResolution()));
    EXPECT_NEAR(held.width(), pixels.Width(), 1) << "the box and the pixels agree";
    EXPECT_NEAR(held.height(), pixels.Height(), 1) << "the box and the pixels agree";
    const Cut cut = LookAtCut(w);
    EXPECT_EQ(cut.size, held);
  }
}


// A picture given a hole by Bitmap > Région > Personnalisée (a rectangle
// drawn over its lower left part), then turned and mirrored by the Bitmap
// menu's tools: the real-size view shows the hole where the drawing shows
// it, each time, and so does the web picture made of it.
TEST(RealSizeWalk, AHoleInAPictureShowsWhereTheDrawingShowsIt) {
  constexpr CommandId kRegionCustom = 33143;
  const QColor sky(90, 160, 220);
  RoadWindow w("real_size_hole");
  ScopedMessageRecorder messages({IDYES});
  const fs::path file = w.box.dir / "sky.png";
  ASSERT_TRUE(WritePicture(file, QImage::Format_RGB32, 100, 50, sky, sky));
  w.Import(filecmd::kImportImage, file);
  ASSERT_EQ(Pictures(w).size(), 1u);
  EBitmap* picture = Pictures(w).front();
  EPath* frame = w.DrawRectangle(On(w, picture, 0.2, 0.2), On(w, picture, 0.6, 0.5));
  ASSERT_NE(frame, nullptr);
  w.Choose(kRegionCustom);
  w.Click(On(w, picture, 0.9, 0.9));
  ASSERT_TRUE(picture->m_hasClipMask);
  // The rectangle drawn is taken away to see the hole.
  SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
  w.Click(w.Dev(CPoint(w.Box(frame).left, w.Box(frame).CenterPoint().y)));
  ASSERT_EQ(w.Selected(), std::vector<SElem*>{frame});
  w.Key(Qt::Key_Delete);
  ASSERT_EQ(Pictures(w).size(), 1u);

  const struct Step {
    const char* what;
    CommandId id;
  } steps[] = {{"as cut", 0}, {"turned 90 degrees", 33134}, {"mirrored left to right", 33122},
               {"mirrored top to bottom", 33121}, {"turned 180 degrees", 33135}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.id) {
      w.Choose(s.id);
      w.Click(On(w, picture, 0.9, 0.9));
      SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
      picture = Pictures(w).front();
    }
    // What the drawing shows: the picture, or the paper through the hole.
    w.doc->ClearSelection();
    w.view->View().RemoveTracker();
    const QImage drawn = w.Picture();
    picture->Select(TRUE);
    w.doc->AddSelectionKind(picture);
    QImage previewed;
    w.Focus();
    WhenModal<CPreviewImage>([&](CPreviewImage* d) {
      QApplication::processEvents();
      previewed = d->Viewer()->Canvas()->grab().toImage();
      Type(d, Qt::Key_Escape);
      if (d->isVisible()) d->reject();
    });
    w.Key(Qt::Key_E, Qt::AltModifier);
    ASSERT_FALSE(previewed.isNull());
    int holes = 0;
    std::string map;
    for (double fy = 0.95; fy > 0.0; fy -= 0.1, map += "\n")
      for (double fx = 0.05; fx < 1.0; fx += 0.1) {
        const QPoint on = On(w, picture, fx, fy);
        if (!drawn.rect().contains(on)) {
          map += ' ';  // beyond the drawing's window
          continue;
        }
        const bool holeDrawn = !Near(drawn.pixelColor(on), sky, 4);
        const QPoint at(static_cast<int>(fx * previewed.width()), static_cast<int>((1.0 - fy) * previewed.height()));
        const bool holeShown = !Near(previewed.pixelColor(at), sky, 4);
        map += holeDrawn ? (holeShown ? 'H' : 'd') : (holeShown ? 's' : '.');
        holes += holeDrawn ? 1 : 0;
      }
    EXPECT_EQ(map.find_first_of("ds"), std::string::npos) << "hole drawn (d) or shown (s) alone:\n" << map;
    EXPECT_GT(holes, 5);
    EXPECT_LT(holes, 50);
  }
  // The web picture of it shows the page through the hole too.
  std::filesystem::remove_all(Folders().program / "Images");
  WhenModal<CDlgWebExport>([](CDlgWebExport* dlg) { dlg->accept(); });
  w.Choose(cmd::kCreateWebImage);
  RasterImage web;
  ASSERT_EQ(imaging::LoadImage(Folders().program / "Images" / "Web.jpg", web), imaging::CodecError::None);
  const QImage drawn = [&] {
    w.doc->ClearSelection();
    w.view->View().RemoveTracker();
    return w.Picture();
  }();
  for (double fy = 0.15; fy < 0.9; fy += 0.1)
    for (double fx = 0.15; fx < 0.9; fx += 0.1) {
      const QPoint on = On(w, picture, fx, fy);
      if (!drawn.rect().contains(on)) continue;
      const bool holeDrawn = !Near(drawn.pixelColor(on), sky, 4);
      const QColor c = Of(web.GetPixelColor(static_cast<int>(fx * web.Width()), static_cast<int>((1.0 - fy) * web.Height())));
      EXPECT_EQ(!Near(c, sky, 30), holeDrawn) << fx << ", " << fy << ": " << Text(c);
    }
}


// Damaged and whole metafiles imported as pictures ("&Bitmap", or Escape,
// in the question): a metafile that stops before its end is told so as
// when it is imported as vectors, with the picture of what was read; a
// whole one is taken without a word, at the size its vectors have.
TEST(RealSizeWalk, AMetafileTakenAsAPictureIsToldDamagedAsItsVectorsAre) {
  const struct Case {
    const char* file;
    bool told;
  } cases[] = {{"cut_at_record.emf", true}, {"no_end_record.wmf", true}, {"end_record_cut.wmf", true},
               {"whole.emf", false},        {"whole.wmf", false}};
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "real_size_hostile_fr" : "real_size_hostile_en");
    LanguageForScope inLanguage(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      const fs::path file = fs::path(PAVRINO_SOURCE_DIR) / "formats/tests/data/hostile" / c.file;
      std::vector<std::string> said;
      std::vector<CRect> boxes;
      for (bool vectors : {true, false}) {
        ScopedMessageRecorder messages;
        const std::size_t before = w.Live().size();
        w.Import(filecmd::kImportAll, file, [vectors] {
          WhenModal<CDlgWmfToVec>(
              [vectors](CDlgWmfToVec* q) { QTest::keyClick(q, vectors ? Qt::Key_Return : Qt::Key_Escape); });
        });
        ASSERT_EQ(w.Live().size(), before + 1);
        EXPECT_EQ(w.Live().back()->IsBitmap() != 0, !vectors);
        boxes.push_back(w.Box(w.Live().back()));
        said.push_back(messages.Count() ? messages.Last().text.ToUtf8() : "");
        EXPECT_EQ(messages.Count(), c.told ? 1u : 0u) << (vectors ? "vectors" : "picture");
      }
      EXPECT_EQ(said[1], said[0]) << "the picture is told as the vectors are";
      EXPECT_NEAR(boxes[1].Width(), boxes[0].Width(), std::max(200, boxes[0].Width() / 50));
      EXPECT_NEAR(std::abs(boxes[1].Height()), std::abs(boxes[0].Height()), std::max(200, std::abs(boxes[0].Height()) / 50));
    }
  }
}


// The question File > Import asks of a metafile, in French and in English:
// its title, its question centred over the two buttons, every text whole,
// no close box; Enter answers "&Vectoriel", the default.
TEST(RealSizeWalk, TheVectorOrBitmapQuestionReadsWholeInBothLanguages) {
  const struct Case {
    const char* language;
    const char* title;
    const char* question;
    const char* vectors;
    const char* bitmap;
  } cases[] = {
      {"fr", "Vecteur ou Bitmap ?", "Voulez-vous ouvrir ce fichier en mode vectoriel ?", "&Vectoriel", "&Bitmap"},
      {"en", "Vector or Bitmap?", "Do you want to open this file as vectors?", "&Vectors", "&Bitmap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    RoadWindow w(c.language[0] == 'f' ? "real_size_question_fr" : "real_size_question_en");
    LanguageForScope inLanguage(c.language);
    const fs::path file = w.box.dir / "frame.wmf";
    std::ofstream(file, std::ios::binary) << RectangleMetafile();
    bool asked = false;
    w.Import(filecmd::kImportAll, file, [&] {
      WhenModal<CDlgWmfToVec>([&](CDlgWmfToVec* q) {
        asked = true;
        QApplication::processEvents();
        EXPECT_EQ(q->windowTitle().toStdString(), c.title);
        EXPECT_FALSE(q->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(q->VectorButton()->text().toStdString(), c.vectors);
        EXPECT_TRUE(q->VectorButton()->isDefault());
        EXPECT_EQ(q->BitmapButton()->text().toStdString(), c.bitmap);
        QLabel* question = nullptr;
        for (QLabel* l : q->findChildren<QLabel*>())
          if (l->text() == QString::fromUtf8(c.question)) question = l;
        ASSERT_NE(question, nullptr) << "the question is not shown";
        EXPECT_TRUE(question->alignment().testFlag(Qt::AlignHCenter)) << "the question stands centred";
        EXPECT_EQ(readable::UnreadableText(q), "");
        QTest::keyClick(q, Qt::Key_Return);
      });
    });
    EXPECT_TRUE(asked);
    ASSERT_FALSE(w.Live().empty());
    EXPECT_FALSE(w.Live().back()->IsBitmap());
  }
}


// A metafile of a banner of 7 by 3.5 metres taken as a picture: the
// picture would be too large, and the user is told so by the file's name,
// not that the file is bad; as vectors it comes in.
TEST(RealSizeWalk, ABannerMetafileTooLargeForAPictureIsToldSo) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "real_size_banner_fr" : "real_size_banner_en");
    LanguageForScope inLanguage(language);
    const fs::path file = w.box.dir / "banner.wmf";
    std::ofstream(file, std::ios::binary) << RectangleMetafile(10);  // 288 by 144 inches
    for (bool vectors : {false, true}) {
      SCOPED_TRACE(vectors ? "vectors" : "picture");
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      w.Import(filecmd::kImportAll, file, [vectors] {
        WhenModal<CDlgWmfToVec>([vectors](CDlgWmfToVec* q) { QTest::keyClick(q, vectors ? Qt::Key_Return : Qt::Key_Escape); });
      });
      if (vectors) {
        EXPECT_EQ(messages.Count(), 0u);
        ASSERT_EQ(w.Live().size(), before + 1);
        EXPECT_NEAR(w.Box(w.Live().back()).Width(), 2880000, 30000);
        continue;
      }
      EXPECT_EQ(w.Live().size(), before);
      ASSERT_EQ(messages.Count(), 1u);
      const std::string told = messages.Last().text.ToUtf8();
      EXPECT_EQ(told, language[0] == 'f' ? "L'image < " + file.string() + " > est trop grande."
                                         : "The image < " + file.string() + " > is too large.");
    }
  }
}


// Two metafiles chosen together in File > Import: the question is asked
// once, and its answer ("&Bitmap", Escape) holds for both.
TEST(RealSizeWalk, TwoMetafilesChosenTogetherAreAskedAboutOnce) {
  RoadWindow w("real_size_two_metafiles");
  ScopedMessageRecorder messages;
  for (const char* name : {"one.wmf", "two.wmf"})
    std::ofstream(w.box.dir / name, std::ios::binary) << RectangleMetafile();
  // Every question that comes is answered "&Bitmap" and counted.
  int asked = 0;
  QTimer answering;
  QObject::connect(&answering, &QTimer::timeout, [&asked] {
    if (auto* q = dynamic_cast<CDlgWmfToVec*>(QApplication::activeModalWidget())) {
      ++asked;
      QTest::keyClick(q, Qt::Key_Escape);
    }
  });
  answering.start(20);
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    d->setDirectory(QString::fromStdString(w.box.dir.string()));
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText("\"one.wmf\" \"two.wmf\"");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  w.Choose(filecmd::kImportAll);
  answering.stop();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(Pictures(w).size(), 2u);
  EXPECT_EQ(messages.Count(), 0u);
}

}  // namespace real_size_walk_gui_test
