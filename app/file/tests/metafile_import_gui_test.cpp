// Drawings of other programs brought in as metafiles through the main
// window, as a sign maker brings them: File > Import of an office program's
// enhanced metafile (its drawing in logical units of a window shown on a
// viewport of screen pixels), Edit > Paste of a metafile another program
// put on the clipboard, and a metafile larger than the program reads. Each
// arrives at the size and place its header and records give, or is told in
// the program's words; its small ellipses keep their shape in its group.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/command_router.h"
#include "app/testing/road_window.h"
#include "formats/format_services.h"
#include "formats/metafile.h"
#include "formats/widgets/format_dialogs.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/picture.h"
#include "text/text_line.h"
#include "view/file_commands.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// An enhanced metafile record by record: the header gives the drawing's
// bounds on its reference device (pixels), its frame (hundredths of a
// millimetre) and the device's size in pixels and millimetres.
class Emf {
 public:
  struct Header {
    int boundsRight, boundsBottom;
    int frameRight, frameBottom;
    int devicePixelsX, devicePixelsY, deviceMmX, deviceMmY;
  };
  explicit Emf(const Header& h) {
    Record(1, {0, 0, h.boundsRight, h.boundsBottom, 0, 0, h.frameRight, h.frameBottom, 0x464D4520, 0x10000, 0, 0, 2,
               0, 0, 0, h.devicePixelsX, h.devicePixelsY, h.deviceMmX, h.deviceMmY});
  }
  Emf& Record(std::uint32_t type, const std::vector<std::int64_t>& words) {
    Put(type);
    Put(8 + 4 * static_cast<std::int64_t>(words.size()));
    for (std::int64_t w : words) Put(w);
    ++records_;
    return *this;
  }
  // EXTCREATEFONTINDIRECTW of the font of that handle (its height in
  // logical units, its face), then SELECTOBJECT of it as a program draws.
  Emf& Font(int height, const std::u16string& face, int handle = 1) {
    std::vector<std::int64_t> w = {handle, height, 0, 0, 0, 400, 0, 0};
    for (std::size_t i = 0; i < 32; i += 2) {
      const std::uint32_t lo = i < face.size() ? face[i] : 0, hi = i + 1 < face.size() ? face[i + 1] : 0;
      w.push_back(lo | hi << 16);
    }
    return Record(82, w).Record(37, {handle});
  }
  // EXTTEXTOUTW at a logical point.
  Emf& Text(int x, int y, const std::u16string& text) {
    std::vector<std::int64_t> w = {0, 0, 0, 0, 1, 0, 0, x, y, static_cast<std::int64_t>(text.size()), 76, 0,
                                   0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < text.size(); i += 2)
      w.push_back(text[i] | (i + 1 < text.size() ? static_cast<std::uint32_t>(text[i + 1]) << 16 : 0u));
    return Record(84, w);
  }
  std::string Finish() {
    Record(14, {0, 16, 20});
    Set(48, static_cast<std::uint32_t>(b_.size()));
    Set(52, records_);
    return std::string(b_.begin(), b_.end());
  }

 private:
  void Put(std::int64_t v) {
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  }
  void Set(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t> b_;
  std::uint32_t records_ = 0;
};

// A reference device of exactly 96 pixels an inch (1920 pixels over 508 mm).
constexpr Emf::Header kScreenDrawing = {191, 95, 5080, 2540, 1920, 960, 508, 254};

// An office program's drawing of 2 by 1 inches: a window of 2000 by 1000
// logical units (a thousandth of an inch each) on a viewport of 192 by 96
// screen pixels, a frame over the whole window, and what `more` adds.
std::string OfficeDrawing(const std::function<void(Emf&)>& more) {
  Emf e(kScreenDrawing);
  e.Record(17, {8})            // SETMAPMODE MM_ANISOTROPIC
      .Record(9, {2000, 1000})  // SETWINDOWEXTEX
      .Record(11, {192, 96});   // SETVIEWPORTEXTEX
  more(e);
  return e.Finish();
}

// The lettering "HHHH" of an office drawing, in DejaVu Sans of 0.2 inch
// (200 logical units), standing on its reference point as SETTEXTALIGN says.
std::string AlignedLettering(int align, int x, int y) {
  return OfficeDrawing([&](Emf& e) {
    e.Record(43, {0, 0, 2000, 1000})  // the frame
        .Font(-200, u"DejaVu Sans")
        .Record(22, {align})  // SETTEXTALIGN
        .Text(x, y, u"HHHH");
  });
}

fs::path WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

// File > Import of a metafile answered "&Vectoriel" (or "&Bitmap").
void ImportMetafile(RoadWindow& w, const fs::path& file, bool vectors = true) {
  w.Import(filecmd::kImportAll, file, [vectors] {
    WhenModal<CDlgWmfToVec>([vectors](CDlgWmfToVec* q) { QTest::keyClick(q, vectors ? Qt::Key_Return : Qt::Key_Escape); });
  });
}

// Edit > Paste of the metafile another program put on the clipboard.
void PasteMetafile(RoadWindow& w, const std::string& bytes) {
  auto* data = new QMimeData;
  data->setData("image/emf", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  QApplication::clipboard()->setMimeData(data);
  QAction* paste = w.MenuAction(cmd::kEditPaste);
  ASSERT_NE(paste, nullptr);
  ASSERT_TRUE(paste->isEnabled());
  paste->trigger();
  QApplication::processEvents();
}

EPicture* LastGroup(RoadWindow& w) {
  return w.Live().empty() ? nullptr : dynamic_cast<EPicture*>(w.Live().back());
}

// Imports the file with File > Import (as vectors) and checks that no
// message was shown: the group it made, or null. The test keeps its
// recorder, which goes on recording while later boxes may show.
EPicture* ImportQuietly(RoadWindow& w, const fs::path& file, const ScopedMessageRecorder& messages) {
  ImportMetafile(w, file);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  return LastGroup(w);
}

// Imports the file and checks that it came in without a message as a
// group of the frame, 20000 units wide (and 10000 high unless height is
// false), and the triangle of corners (505, 105), (1495, 105), (1000, 895)
// of a 2000 x 1000 drawing, each within `near` of its place.
void ExpectTriangleInItsFrame(RoadWindow& w, const fs::path& file, int frameNear, int near, bool height = true) {
  ScopedMessageRecorder messages;
  EPicture* group = ImportQuietly(w, file, messages);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 2);
  const CRect frame = RoadWindow::Box(group->GetAt(0));
  EXPECT_NEAR(frame.Width(), 20000, frameNear);
  if (height) {
    EXPECT_NEAR(frame.Height(), 10000, frameNear);
  }
  auto* triangle = dynamic_cast<EPath*>(group->GetAt(1));
  ASSERT_NE(triangle, nullptr);
  ASSERT_GE(triangle->m_points.size(), 3u);
  // From the frame's top left corner, y downward, in drawing units.
  const CPoint expected[3] = {{5050, 1050}, {14950, 1050}, {10000, 8950}};
  for (int i = 0; i < 3; ++i) {
    const CPoint p = triangle->m_points[static_cast<std::size_t>(i)];
    EXPECT_NEAR(p.x - frame.left, expected[i].x, near) << i;
    EXPECT_NEAR(frame.bottom - p.y, expected[i].y, near) << i;
  }
}

// How far (drawing units) a path strays from the ellipse inscribed in the
// box (left, bottom, right, top), measured along the radius, and the
// farthest the ellipse lies from the path (a curve that leaves out part of
// the ellipse is found that way).
double StrayFromEllipse(SElem* outline, double left, double bottom, double right, double top) {
  std::unique_ptr<EPath> flat(outline->CloneTransformed(0, 100));
  if (!flat || flat->m_points.size() < 2) return 1e9;
  const double cx = (left + right) / 2, cy = (bottom + top) / 2, rx = (right - left) / 2, ry = (top - bottom) / 2;
  double worst = 0;
  for (const CPoint& p : flat->m_points)
    worst = std::max(worst, std::abs(std::hypot((p.x - cx) / rx, (p.y - cy) / ry) - 1.0) * std::min(rx, ry));
  const std::vector<CPoint>& q = flat->m_points;
  for (int k = 0; k < 64; ++k) {
    const double a = k * 2 * 3.14159265358979 / 64;
    const double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
    double nearest = 1e9;
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
      const double dx = q[i + 1].x - q[i].x, dy = q[i + 1].y - q[i].y, len = dx * dx + dy * dy;
      const double t = len > 0 ? std::clamp(((x - q[i].x) * dx + (y - q[i].y) * dy) / len, 0.0, 1.0) : 0.0;
      nearest = std::min(nearest, std::hypot(q[i].x + t * dx - x, q[i].y + t * dy - y));
    }
    worst = std::max(worst, nearest);
  }
  return worst;
}

}  // namespace

// An office drawing's lettering imported with File > Import: the letters
// are as tall as the font the drawing names (0.2 inch), whether the drawing
// made its font before it drew anything or after its frame, never a
// hundred times that.
TEST(MetafileImport, LetteringComesInAtItsSizeWhereverItsFontIsMade) {
  RoadWindow w("metafile_lettering");
  std::vector<int> heights;
  for (bool fontFirst : {true, false}) {
    SCOPED_TRACE(fontFirst ? "font made first" : "font made after the frame");
    const fs::path file = WriteFile(w.box.dir / (fontFirst ? "first.emf" : "after.emf"), OfficeDrawing([fontFirst](Emf& e) {
      if (fontFirst) e.Font(-200, u"DejaVu Sans");
      e.Record(43, {0, 0, 2000, 1000});  // RECTANGLE: the frame
      if (!fontFirst) e.Font(-200, u"DejaVu Sans");
      e.Text(100, 500, u"HHHH");
    }));
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, file, messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    EXPECT_NEAR(frame.Width(), 20000, 20);
    EXPECT_NEAR(frame.Height(), 10000, 20);
    SElem* text = group->GetAt(1);
    ASSERT_TRUE(text->IsTextLine());
    const CRect letters = RoadWindow::Box(text);
    // Capitals of a font of 0.2 inch (2000 units): about three quarters of it.
    EXPECT_GT(letters.Height(), 1000);
    EXPECT_LT(letters.Height(), 2000);
    // Inside the frame, from a tenth of an inch of its left side.
    EXPECT_NEAR(letters.left, frame.left + 1000, 200);
    EXPECT_LT(letters.right, frame.right);
    EXPECT_LT(letters.bottom, frame.bottom);
    EXPECT_GT(letters.top, frame.top);
    heights.push_back(letters.Height());
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(heights[0], heights[1], 10);
}

// The corners of a triangle of an office drawing that fall between two
// screen pixels come in where the drawing puts them (a thousandth of an
// inch each), not moved to the pixel before them.
TEST(MetafileImport, CornersBetweenPixelsKeepTheirPlace) {
  RoadWindow w("metafile_between_pixels");
  const fs::path file = WriteFile(w.box.dir / "triangle.emf", OfficeDrawing([](Emf& e) {
    e.Record(43, {0, 0, 2000, 1000});  // the frame
    // POLYGON: bounds, count, the corners (505, 105), (1495, 105), (1000, 895).
    e.Record(3, {0, 0, 0, 0, 3, 505, 105, 1495, 105, 1000, 895});
  }));
  ExpectTriangleInItsFrame(w, file, 20, 3, false);
}

// A metafile another program put on the clipboard, pasted with Edit >
// Paste, comes in at the size its header gives, as File > Import brings the
// same file in: a drawing made on a printer of 300 dots an inch and an
// office drawing, both 2 by 1 inches.
TEST(MetafileImport, APastedMetafileComesInAtTheSizeItsHeaderGives) {
  const struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"drawn on a printer of 300 dots an inch",
       // MM_TEXT on an A4 printer (2480 by 3508 pixels, 210 by 297 mm): a
       // rectangle of 600 by 300 of its pixels.
       Emf({599, 299, 5080, 2540, 2480, 3508, 210, 297}).Record(43, {0, 0, 600, 300}).Finish()},
      {"an office drawing", OfficeDrawing([](Emf& e) { e.Record(43, {0, 0, 2000, 1000}); })},
  };
  RoadWindow w("metafile_paste_size");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool paste : {true, false}) {
      SCOPED_TRACE(paste ? "Edit > Paste" : "File > Import");
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      if (paste)
        PasteMetafile(w, c.bytes);
      else
        ImportMetafile(w, WriteFile(w.box.dir / "drawing.emf", c.bytes));
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      ASSERT_EQ(w.Live().size(), before + 1);
      EPicture* group = LastGroup(w);
      ASSERT_NE(group, nullptr);
      const CRect b = RoadWindow::Box(group);
      EXPECT_NEAR(b.Width(), 20000, 30);
      EXPECT_NEAR(b.Height(), 10000, 30);
    }
  }
}

// A metafile of more than 256 MB (a sound file: its header and its first
// records are whole) imported as vectors or as a picture is told too large
// for the program, in French and in English, never a bad or damaged file;
// nothing is added to the drawing.
TEST(MetafileImport, AMetafileLargerThanTheProgramReadsIsToldTooLarge) {
  const struct Case {
    const char* language;
    const char* told;
  } cases[] = {
      {"fr", "Ce métafichier dépasse 256 Mo, la plus grande taille que le programme lit : rien n'a été importé."},
      {"en", "This metafile is larger than 256 MB, the largest the program reads: nothing was imported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    RoadWindow w(c.language[0] == 'f' ? "metafile_too_large_fr" : "metafile_too_large_en");
    LanguageForScope inLanguage(c.language);
    const fs::path file = WriteFile(w.box.dir / "huge.emf", OfficeDrawing([](Emf& e) { e.Record(43, {0, 0, 2000, 1000}); }));
    // The rest of the file: records the reader would come to (a file with
    // holes, which takes no room on the disk).
    fs::resize_file(file, kMaxMetafileBytes + 1024 * 1024);
    for (bool vectors : {true, false}) {
      SCOPED_TRACE(vectors ? "vectors" : "picture");
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      ImportMetafile(w, file, vectors);
      EXPECT_EQ(w.Live().size(), before);
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), c.told);
    }
    fs::remove(file);
  }
}

// Ellipses of half a millimetre, one of an office drawing brought in with
// File > Import (its group holds it as a path) and one drawn with the
// ellipse tool and grouped with Ctrl+A and "Grouper": both keep their oval
// shape as paths, never one curve folded on itself.
TEST(MetafileImport, SmallEllipsesKeepTheirShapeInAGroup) {
  {
    SCOPED_TRACE("imported");
    RoadWindow w("metafile_small_ellipse_imported");
    // ELLIPSE over 20 by 16 thousandths of an inch: 0.5 by 0.4 mm.
    const fs::path file = WriteFile(w.box.dir / "dot.emf", OfficeDrawing([](Emf& e) {
      e.Record(43, {0, 0, 2000, 1000}).Record(42, {1000, 400, 1020, 416});
    }));
    ImportMetafile(w, file);
    EPicture* group = LastGroup(w);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    SElem* dot = group->GetAt(1);
    ASSERT_TRUE(dot->IsPath());
    const double left = frame.left + 10000, top = frame.bottom - 4000;
    EXPECT_LE(StrayFromEllipse(dot, left, top - 160, left + 200, top), 8);
  }
  {
    SCOPED_TRACE("drawn and grouped");
    RoadWindow w("metafile_small_ellipse_grouped");
    ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(12000, 12000))), nullptr);
    QAction* zoom = w.BarButton(Bar::kZoom, 33265);  // Zoom sélection
    ASSERT_NE(zoom, nullptr);
    zoom->trigger();
    QApplication::processEvents();
    w.Choose(kEllipseTool);
    w.Drag(w.Dev(CPoint(10400, 10400)), w.Dev(CPoint(10600, 10560)));
    w.ClickOnPaper();
    std::vector<SElem*> drawn = w.Live();
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_TRUE(drawn[1]->IsEllipse());
    const CRect box = RoadWindow::Box(drawn[1]);
    EXPECT_NEAR(box.Width(), 200, 30);
    w.Choose(33090);  // Tout sélectionner
    w.Choose(33146);  // Grouper
    EPicture* group = LastGroup(w);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    SElem* dot = group->GetAt(1);
    ASSERT_TRUE(dot->IsPath());
    EXPECT_LE(StrayFromEllipse(dot, box.left, box.top, box.right, box.bottom), 8);
  }
}

// The lettering of an office drawing stands on its reference point as the
// drawing aligns it: the point is the top of the letters' cell (the
// default), their baseline or the bottom of their cell, and their left end,
// their middle or their right end. Lettering that hangs from the frame's top
// stays inside the frame, which keeps its 2 by 1 inches.
TEST(MetafileImport, LetteringStandsOnItsReferencePointAsTheDrawingAlignsIt) {
  enum : int { kLeft = 0, kRight = 2, kCenter = 6, kTop = 0, kBottom = 8, kBaseline = 24 };
  // The font's em is 2000 drawing units: its cell rises about 0.93 em above
  // the baseline and falls about 0.24 em below it; a capital H is about
  // 0.73 em high and starts about 0.1 em after its reference point.
  const struct Case {
    const char* name;
    int align, x, y;
    // How far the baseline lies below the reference point (drawing units).
    int baselineBelowMin, baselineBelowMax;
    // How far the letters' ink starts after the reference point, and
    // where their middle lies from it.
    int leftMin, leftMax, middleMin, middleMax;
  } cases[] = {
      {"top left (the default)", kTop | kLeft, 1000, 500, 1700, 2000, 0, 300, 2000, 20000},
      {"baseline left", kBaseline | kLeft, 1000, 500, -30, 30, 0, 300, 2000, 20000},
      {"bottom left", kBottom | kLeft, 1000, 500, -600, -300, 0, 300, 2000, 20000},
      {"top centre", kTop | kCenter, 1000, 500, 1700, 2000, -20000, -2000, -40, 40},
      {"baseline right", kBaseline | kRight, 1000, 500, -30, 30, -20000, -2000, -20000, -2000},
      {"top left at the frame's top", kTop | kLeft, 100, 0, 1700, 2000, 0, 300, 2000, 20000},
  };
  RoadWindow w("metafile_text_align");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / "aligned.emf", AlignedLettering(c.align, c.x, c.y)), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    EXPECT_NEAR(frame.Width(), 20000, 20);
    EXPECT_NEAR(frame.Height(), 10000, 20);
    ASSERT_TRUE(group->GetAt(1)->IsTextLine());
    const CRect letters = RoadWindow::Box(group->GetAt(1));
    // The reference point: a thousandth of an inch a logical unit from the
    // frame's top left corner, y downward.
    const int px = frame.left + c.x * 10, py = frame.bottom - c.y * 10;
    // A capital H stands on the baseline.
    EXPECT_GE(py - letters.top, c.baselineBelowMin);
    EXPECT_LE(py - letters.top, c.baselineBelowMax);
    EXPECT_GE(letters.left - px, c.leftMin);
    EXPECT_LE(letters.left - px, c.leftMax);
    const int middle = (letters.left + letters.right) / 2 - px;
    EXPECT_GE(middle, c.middleMin);
    EXPECT_LE(middle, c.middleMax);
    if (c.align == (kBaseline | kRight)) {
      // The letters end a little before the point (the H's side bearing).
      EXPECT_GE(px - letters.right, 0);
      EXPECT_LE(px - letters.right, 300);
    }
    EXPECT_GE(letters.top, frame.top);
    EXPECT_LE(letters.bottom, frame.bottom);
  }
}

// An office drawing whose logical units are taller than they are wide (a
// window of 2000 by 1000 units on 192 by 192 pixels: 2 by 2 inches): its
// lettering of 200 units is as tall as 200 units of the drawing's height,
// as in a drawing of square units, never as 200 units of its width.
TEST(MetafileImport, LetteringTakesItsHeightFromTheDrawingsHeight) {
  const struct Case {
    const char* name;
    Emf::Header header;
    int viewportX, viewportY;
  } cases[] = {
      {"square units", kScreenDrawing, 192, 96},
      {"units twice as tall as wide", {191, 191, 5080, 5080, 1920, 960, 508, 254}, 192, 192},
  };
  RoadWindow w("metafile_tall_units");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e(c.header);
    e.Record(17, {8}).Record(9, {2000, 1000}).Record(11, {c.viewportX, c.viewportY});
    e.Record(43, {0, 0, 2000, 1000}).Font(-200, u"DejaVu Sans").Record(22, {24}).Text(100, 500, u"HHHH");
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / "tall.emf", e.Finish()), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    EXPECT_NEAR(frame.Width(), 20000, 20);
    EXPECT_NEAR(frame.Height(), 10000.0 * c.viewportY / 96, 20);
    ASSERT_TRUE(group->GetAt(1)->IsTextLine());
    const CRect letters = RoadWindow::Box(group->GetAt(1));
    // 200 logical units of the drawing's height, in drawing units.
    const double em = 200.0 * frame.Height() / 1000;
    // Capitals of about three quarters of the em.
    EXPECT_GT(letters.Height(), 0.65 * em);
    EXPECT_LT(letters.Height(), 0.8 * em);
  }
}

// An office drawing that gives its window extent and leaves its viewport
// extent to the device (a logical unit a pixel): its frame and the corners
// of its triangle come in where they are drawn, at the size its header
// gives, whether its y axis runs down or up.
TEST(MetafileImport, ADrawingWithoutAViewportExtentKeepsItsShape) {
  const struct Case {
    const char* name;
    int ySign;  // 1: y downward (a window of positive height), -1: upward
  } cases[] = {{"y downward", 1}, {"y upward", -1}};
  RoadWindow w("metafile_no_viewport");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int s = c.ySign;
    Emf e(kScreenDrawing);
    e.Record(17, {8}).Record(9, {2000, 1000 * s});
    e.Record(43, {0, 0, 2000, 1000 * s});
    e.Record(3, {0, 0, 0, 0, 3, 505, 105 * s, 1495, 105 * s, 1000, 895 * s});  // POLYGON
    ExpectTriangleInItsFrame(w, WriteFile(w.box.dir / "window_only.emf", e.Finish()), 30, 15);
  }
}

// An office drawing whose frame does not start at the window's corner,
// pasted with Edit > Paste, lands where File > Import puts the same file,
// as the program's own drawing copied and pasted lands at the same place.
TEST(MetafileImport, APastedMetafileLandsWhereAPasteAndTheImportPutThings) {
  const std::string bytes = OfficeDrawing([](Emf& e) { e.Record(43, {500, 300, 1500, 800}); });
  RoadWindow w("metafile_paste_place");
  ImportMetafile(w, WriteFile(w.box.dir / "offset.emf", bytes));
  EPicture* imported = LastGroup(w);
  ASSERT_NE(imported, nullptr);
  const CRect byImport = RoadWindow::Box(imported);
  // The program's own copy of the imported group, pasted.
  w.Choose(33090);  // Tout sélectionner
  QAction* copy = w.MenuAction(cmd::kEditCopy);
  ASSERT_NE(copy, nullptr);
  copy->trigger();
  QApplication::processEvents();
  QAction* paste = w.MenuAction(cmd::kEditPaste);
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), 2u);
  const CRect byOwnPaste = RoadWindow::Box(w.Live().back());
  ScopedMessageRecorder messages;
  PasteMetafile(w, bytes);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), 3u);
  const CRect byPaste = RoadWindow::Box(w.Live().back());
  EXPECT_NEAR(byImport.Width(), 20000, 30);  // the size the header gives
  for (const CRect& other : {byImport, byOwnPaste}) {
    EXPECT_NEAR(byPaste.left, other.left, 2);
    EXPECT_NEAR(byPaste.top, other.top, 2);
    EXPECT_NEAR(byPaste.right, other.right, 2);
    EXPECT_NEAR(byPaste.bottom, other.bottom, 2);
  }
}

// A damaged metafile from which nothing can be read (its first record of
// size 0, a record running past the end of the file, a polygon counting
// more corners than its record holds), brought in with File > Import or
// Edit > Paste, is told damaged in the program's words, in French and in
// English, and adds nothing to the drawing.
TEST(MetafileImport, ADamagedMetafileIsToldAndAddsNothing) {
  auto damaged = [](const std::function<void(Emf&)>& records) {
    Emf e(kScreenDrawing);
    records(e);
    return e.Finish();
  };
  std::string sizeZero = damaged([](Emf& e) { e.Record(43, {0, 0, 100, 100}); });
  sizeZero[88 + 4] = sizeZero[88 + 5] = sizeZero[88 + 6] = sizeZero[88 + 7] = 0;  // the rectangle's size
  std::string pastEnd = damaged([](Emf& e) { e.Record(43, {0, 0, 100, 100}); });
  pastEnd[88 + 5] = 0x10;  // 4096 bytes more than the file holds
  const std::string countPastRecord =
      damaged([](Emf& e) { e.Record(3, {0, 0, 0, 0, 1000, 0, 0, 100, 0, 100, 100}); });
  const struct Case {
    const char* name;
    std::string bytes;
  } files[] = {{"a record of size 0", sizeZero},
               {"a record past the end", pastEnd},
               {"a count past its record", countPastRecord}};
  const struct Language {
    const char* code;
    const char* imported;
    const char* pasted;
  } languages[] = {
      {"fr", "Ce métafichier est endommagé : rien n'a pu en être lu, rien n'a été importé.",
       "Ce métafichier est endommagé : rien n'a pu en être lu, rien n'a été collé."},
      {"en", "This metafile is damaged: nothing could be read from it, nothing was imported.",
       "This metafile is damaged: nothing could be read from it, nothing was pasted."},
  };
  for (const Language& l : languages) {
    SCOPED_TRACE(l.code);
    RoadWindow w(l.code[0] == 'f' ? "metafile_damaged_fr" : "metafile_damaged_en");
    LanguageForScope inLanguage(l.code);
    for (const Case& c : files) {
      SCOPED_TRACE(c.name);
      for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way == 0 ? "imported as vectors" : way == 1 ? "imported as a picture" : "pasted");
        ScopedMessageRecorder messages;
        if (way < 2)
          ImportMetafile(w, WriteFile(w.box.dir / "damaged.emf", c.bytes), way == 0);
        else
          PasteMetafile(w, c.bytes);
        EXPECT_TRUE(w.Live().empty());
        EXPECT_FALSE(w.doc->IsModified());
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text.ToUtf8(), way < 2 ? l.imported : l.pasted);
      }
    }
  }
}

// An office drawing damaged after its frame (a polygon counting more
// corners than its record holds), brought in with File > Import, as vectors
// or as a picture, or with Edit > Paste: the frame comes in, and the damage
// is told in the program's words, in French and in English, as imported or
// as pasted.
TEST(MetafileImport, AMetafileDamagedAfterItsFirstShapeBringsThatShapeAndIsTold) {
  const std::string bytes = OfficeDrawing([](Emf& e) {
    e.Record(43, {0, 0, 2000, 1000}).Record(3, {0, 0, 0, 0, 1000, 0, 0, 100, 0, 100, 100});
  });
  const struct Language {
    const char* code;
    const char* imported;
    const char* pasted;
  } languages[] = {
      {"fr", "Ce métafichier est endommagé : seul le dessin qui précède le dommage a été importé.",
       "Ce métafichier est endommagé : seul le dessin qui précède le dommage a été collé."},
      {"en", "This metafile is damaged: only the drawing before the damage was imported.",
       "This metafile is damaged: only the drawing before the damage was pasted."},
  };
  for (const Language& l : languages) {
    SCOPED_TRACE(l.code);
    RoadWindow w(l.code[0] == 'f' ? "metafile_damaged_after_fr" : "metafile_damaged_after_en");
    LanguageForScope inLanguage(l.code);
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way == 0 ? "imported as vectors" : way == 1 ? "imported as a picture" : "pasted");
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      if (way < 2)
        ImportMetafile(w, WriteFile(w.box.dir / "damaged_after.emf", bytes), way == 0);
      else
        PasteMetafile(w, bytes);
      ASSERT_EQ(w.Live().size(), before + 1);
      // The frame of 2 by 1 inches, the drawing's size (a picture holds
      // its outline's width too: a pixel on each side).
      const CRect b = RoadWindow::Box(w.Live().back());
      const int near = way == 1 ? 300 : 30;
      EXPECT_NEAR(b.Width(), 20000, near);
      EXPECT_NEAR(b.Height(), 10000, near);
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), way < 2 ? l.imported : l.pasted);
    }
  }
}

// An office drawing whose y axis runs up (its window or its viewport of
// negative height), the window's extent given before or after the
// viewport's: its triangle comes in the right way up whatever the order,
// its corners where they are drawn from the frame's top left corner.
TEST(MetafileImport, AnUpwardDrawingComesInTheRightWayUpWhicheverExtentComesFirst) {
  const struct Case {
    const char* name;
    bool windowFirst;
    int windowY, viewportY;
  } cases[] = {
      {"window, then viewport of negative height", true, 1000, -96},
      {"viewport of negative height, then window", false, 1000, -96},
      {"window of negative height, then viewport", true, -1000, 96},
      {"viewport, then window of negative height", false, -1000, 96},
  };
  RoadWindow w("metafile_upward");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e(kScreenDrawing);
    e.Record(17, {8});
    if (c.windowFirst)
      e.Record(9, {2000, c.windowY}).Record(11, {192, c.viewportY});
    else
      e.Record(11, {192, c.viewportY}).Record(9, {2000, c.windowY});
    // y upward: the drawing lies below its origin.
    e.Record(43, {0, 0, 2000, -1000});
    e.Record(3, {0, 0, 0, 0, 3, 505, -105, 1495, -105, 1000, -895});  // POLYGON
    ExpectTriangleInItsFrame(w, WriteFile(w.box.dir / "upward.emf", e.Finish()), 30, 15);
  }
}

// An office drawing that makes a font of 0.2 inch and one of 0.4 inch and
// switches between them: each line of lettering comes in at the size of
// the font chosen for it, never all at the size of the font made last.
TEST(MetafileImport, LetteringComesInInTheFontChosenForIt) {
  const struct Line {
    int handle;  // the font chosen before the line
    int x, y;
    double em;  // drawing units
  } lines[] = {{1, 100, 300, 2000}, {2, 100, 800, 4000}, {1, 1200, 300, 2000}};
  RoadWindow w("metafile_font_handles");
  const fs::path file = WriteFile(w.box.dir / "two_fonts.emf", OfficeDrawing([&](Emf& e) {
    e.Record(43, {0, 0, 2000, 1000});  // the frame
    e.Font(-200, u"DejaVu Sans", 1).Font(-400, u"DejaVu Sans", 2);
    e.Record(22, {24});  // SETTEXTALIGN: on the baseline
    for (const Line& l : lines) e.Record(37, {l.handle}).Text(l.x, l.y, u"HHHH");
  }));
  ScopedMessageRecorder messages;
  EPicture* group = ImportQuietly(w, file, messages);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 4);
  EXPECT_NEAR(RoadWindow::Box(group->GetAt(0)).Width(), 20000, 20);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    SElem* text = group->GetAt(i + 1);
    ASSERT_TRUE(text->IsTextLine());
    // Capitals of about three quarters of the em.
    const CRect letters = RoadWindow::Box(text);
    EXPECT_GT(letters.Height(), 0.65 * lines[i].em);
    EXPECT_LT(letters.Height(), 0.8 * lines[i].em);
  }
}

// An office drawing that saves its state twice, enlarging its viewport
// after each save, and comes back to its first state one level at a time
// or two levels at once: the rectangle it
// then draws has the drawing's scale, half its frame's size at its middle.
TEST(MetafileImport, NestedSavedStatesBringBackTheirMapping) {
  const struct Case {
    const char* name;
    std::vector<std::int64_t> restores;  // RESTOREDC's numbers
  } cases[] = {
      {"one level at a time", {-1, -1}},
      {"two levels at once", {-2}},
  };
  RoadWindow w("metafile_saved_states");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = WriteFile(w.box.dir / "saved.emf", OfficeDrawing([&](Emf& e) {
      e.Record(43, {0, 0, 2000, 1000});  // the frame
      e.Record(33, {}).Record(11, {384, 192});  // SAVEDC, twice as large
      e.Record(33, {}).Record(11, {768, 384});  // SAVEDC, twice as large again
      for (std::int64_t r : c.restores) e.Record(34, {r});
      e.Record(43, {500, 250, 1500, 750});
    }));
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, file, messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    const CRect inner = RoadWindow::Box(group->GetAt(1));
    EXPECT_NEAR(inner.Width(), frame.Width() / 2.0, 20);
    EXPECT_NEAR(inner.Height(), frame.Height() / 2.0, 20);
    EXPECT_NEAR(inner.left - frame.left, frame.Width() / 4.0, 20);
    EXPECT_NEAR(frame.bottom - inner.bottom, frame.Height() / 4.0, 20);
  }
}

// Lettering of a font of 200 logical units (0.2 inch): a negative height
// is the font's em, the capitals about three quarters of it; a positive
// height is its cell, from the top of its ascent to the bottom of its
// descent, so that the same letters come in smaller.
TEST(MetafileImport, APositiveFontHeightIsTheHeightOfTheFontsCell) {
  const struct Case {
    const char* name;
    int height;
  } cases[] = {{"negative: the em", -200}, {"positive: the cell", 200}};
  RoadWindow w("metafile_cell_height");
  std::vector<int> capitals;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / "cell.emf", OfficeDrawing([&](Emf& e) {
      e.Record(43, {0, 0, 2000, 1000}).Font(c.height, u"DejaVu Sans").Record(22, {24}).Text(100, 500, u"HHHH");
    })), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    EXPECT_NEAR(RoadWindow::Box(group->GetAt(0)).Width(), 20000, 20);
    SElem* text = group->GetAt(1);
    ASSERT_TRUE(text->IsTextLine());
    double ascent = 0, descent = 0, advance = 0;
    ASSERT_TRUE(GetFormatElementServices().textLine);
    ASSERT_TRUE(GetFormatElementServices().textLine(text, ascent, descent, advance));
    const int letters = RoadWindow::Box(text).Height();
    if (c.height < 0) {
      EXPECT_GT(letters, 0.65 * 2000);
      EXPECT_LT(letters, 0.8 * 2000);
      EXPECT_GT(ascent + descent, 1.05 * 2000);  // the cell is taller than the em
    } else {
      EXPECT_NEAR(ascent + descent, 2000, 40);
    }
    capitals.push_back(letters);
  }
  ASSERT_EQ(capitals.size(), 2u);
  EXPECT_LT(capitals[1], 0.95 * capitals[0]);
}

// What another program put on the clipboard as a metafile but is none
// (plain text, a picture's first bytes, a metafile header without its
// signature), pasted with Edit > Paste: the bad format is told in French
// and in English, and nothing is added to the drawing.
TEST(MetafileImport, PastedBytesThatAreNoMetafileAreToldBadFormat) {
  std::string unsigned_ = Emf(kScreenDrawing).Record(43, {0, 0, 100, 100}).Finish();
  unsigned_[40] = 'X';  // the " EMF" signature
  const struct Case {
    const char* name;
    std::string bytes;
  } clips[] = {{"plain text", "This is no drawing, only a few words."},
               {"a picture's first bytes", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')},
               {"a metafile header without its signature", unsigned_}};
  const struct Language {
    const char* code;
    const char* told;
  } languages[] = {{"fr", "Mauvais format de fichier."}, {"en", "Bad file format"}};
  for (const Language& l : languages) {
    SCOPED_TRACE(l.code);
    RoadWindow w(l.code[0] == 'f' ? "metafile_not_one_fr" : "metafile_not_one_en");
    LanguageForScope inLanguage(l.code);
    for (const Case& c : clips) {
      SCOPED_TRACE(c.name);
      ScopedMessageRecorder messages;
      PasteMetafile(w, c.bytes);
      EXPECT_TRUE(w.Live().empty());
      EXPECT_FALSE(w.doc->IsModified());
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), l.told);
    }
  }
}

namespace {

// A plain Windows metafile record by record (16-bit words, the parameters
// in the order the records keep them), drawn in screen pixels unless it
// sets another mapping.
class Wmf {
 public:
  Wmf& Record(std::uint16_t function, const std::vector<std::int16_t>& params) {
    Put32(static_cast<std::uint32_t>(3 + params.size()));
    Put16(function);
    for (std::int16_t p : params) Put16(static_cast<std::uint16_t>(p));
    largest_ = std::max(largest_, static_cast<std::uint32_t>(3 + params.size()));
    return *this;
  }
  std::string Finish() {
    Record(0x0000, {});
    std::vector<std::uint8_t> head;
    auto put16 = [&head](std::uint32_t v) {
      head.push_back(static_cast<std::uint8_t>(v));
      head.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t words = static_cast<std::uint32_t>(9 + b_.size() / 2);
    put16(1);  // a metafile in memory
    put16(9);  // the header's words
    put16(0x0300);
    put16(words & 0xFFFF);
    put16(words >> 16);
    put16(0);  // objects
    put16(largest_ & 0xFFFF);
    put16(largest_ >> 16);
    put16(0);
    head.insert(head.end(), b_.begin(), b_.end());
    return std::string(head.begin(), head.end());
  }

 private:
  void Put16(std::uint32_t v) {
    b_.push_back(static_cast<std::uint8_t>(v));
    b_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void Put32(std::uint32_t v) {
    Put16(v & 0xFFFF);
    Put16(v >> 16);
  }
  std::vector<std::uint8_t> b_;
  std::uint32_t largest_ = 3;
};

// Where the second shape of a group stands from the first one's top left
// corner (drawing units, y downward), and its size.
struct Placed {
  int dx, dy, width, height;
};
Placed SecondAgainstFirst(EPicture* group) {
  const CRect frame = RoadWindow::Box(group->GetAt(0));
  const CRect inner = RoadWindow::Box(group->GetAt(1));
  return {inner.left - frame.left, frame.bottom - inner.bottom, inner.Width(), inner.Height()};
}

}  // namespace

// An office drawing that outlines a frame with a red pen and fills it with
// green, then chooses the null brush or the null pen of the system's stock
// and draws a rectangle and an ellipse: with the null brush they come in
// outlined and not filled, with the null pen filled and not outlined, as
// every program that plays metafiles shows them; a stock brush of a
// colour fills them again. The brush and the pen of the device context
// are those a device context starts with: white and black.
TEST(MetafileImport, ShapesDrawnWithTheNullBrushOrPenComeInUnfilledOrWithoutOutline) {
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  const struct Case {
    const char* name;
    std::uint32_t stock;
    bool filled, outlined;
    COLORREF fill, pen;  // when filled, when outlined
  } cases[] = {
      {"null brush", 0x80000005u, false, true, 0, red},
      {"null pen", 0x80000008u, true, false, green, 0},
      {"white brush", 0x80000000u, true, true, white, red},
      {"the device context's brush", 0x80000012u, true, true, white, red},
      {"the device context's pen", 0x80000013u, true, true, green, black},
  };
  RoadWindow w("metafile_null_objects");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / "stock.emf", OfficeDrawing([&](Emf& e) {
      e.Record(38, {1, 0, 20, 0, 0x0000FF})  // CREATEPEN 1: solid, red
          .Record(39, {2, 0, 0x00FF00, 0})   // CREATEBRUSHINDIRECT 2: solid, green
          .Record(37, {1})
          .Record(37, {2})
          .Record(43, {0, 0, 2000, 1000})  // the frame
          .Record(37, {c.stock})
          .Record(43, {200, 200, 900, 800})     // RECTANGLE
          .Record(42, {1100, 200, 1800, 800});  // ELLIPSE
    })), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 3);
    EXPECT_FALSE(group->GetAt(0)->HasNoFill());
    EXPECT_FALSE(group->GetAt(0)->HasNoPen());
    for (int i = 1; i < 3; ++i) {
      SCOPED_TRACE(i == 1 ? "rectangle" : "ellipse");
      SElem* shape = group->GetAt(i);
      EXPECT_EQ(!shape->HasNoFill(), c.filled);
      EXPECT_EQ(!shape->HasNoPen(), c.outlined);
      if (c.filled) {
        EXPECT_EQ(shape->GetBrushColor(), c.fill);
      }
      if (c.outlined) {
        EXPECT_EQ(shape->GetPenColor(), c.pen);
      }
    }
  }
}

// A drawing that outlines its frame of 2 by 1 inches in thousandths of an
// inch (MM_HIENGLISH), then turns to MM_ISOTROPIC and draws a square of
// 1000 logical units: the square keeps its shape and takes the smaller of
// the scales its window and viewport give the two axes, whichever extent
// comes first and whichever way its y runs.
TEST(MetafileImport, AnIsotropicDrawingTakesTheScaleOfItsExtentsKeepingItsShape) {
  const struct Case {
    const char* name;
    bool windowFirst;
    int winX, winY, vpX, vpY;
    double squareOverFrameWidth;  // the square's side against the frame's width
  } cases[] = {
      // Half a pixel (96 an inch) for two thousand units one way, a
      // quarter the other: the quarter, half an inch the square.
      {"narrower along y", true, 2000, 2000, 192, 96, 0.25},
      {"narrower along x", true, 2000, 1000, 96, 192, 0.25},
      {"viewport first", false, 2000, 1000, 192, 192, 0.5},
      {"y upward", true, 1000, -1000, 96, 96, 0.5},
  };
  // A reference device of 96 pixels an inch; the header gives the frame
  // and no bounds.
  constexpr Emf::Header kFrameOnly = {0, 0, 5080, 2540, 1920, 960, 508, 254};
  RoadWindow w("metafile_isotropic");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e(kFrameOnly);
    e.Record(17, {5}).Record(43, {0, 0, 2000, 1000});  // MM_HIENGLISH, the frame
    e.Record(17, {7});                                 // MM_ISOTROPIC
    if (c.windowFirst)
      e.Record(9, {c.winX, c.winY}).Record(11, {c.vpX, c.vpY});
    else
      e.Record(11, {c.vpX, c.vpY}).Record(9, {c.winX, c.winY});
    e.Record(43, {0, 0, 1000, c.winY < 0 ? -1000 : 1000});  // the square
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / "isotropic.emf", e.Finish()), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    ASSERT_GT(frame.Width(), 0);
    EXPECT_NEAR(frame.Width(), 2.0 * frame.Height(), 30);
    const Placed square = SecondAgainstFirst(group);
    EXPECT_NEAR(square.width, square.height, 30);
    EXPECT_NEAR(static_cast<double>(square.width) / frame.Width(), c.squareOverFrameWidth, 0.005);
  }
}

// Drawings that outline their frame of 2 by 1 inches at the origin, then
// move the window's or the viewport's origin (set, or moved by as much
// twice) and draw a rectangle of an inch by half an inch: the rectangle
// comes in at the middle of the frame, where the moved origin puts it, not
// on the frame's corner; a state saved before the move and brought back
// puts it on the corner again.
TEST(MetafileImport, ShapesDrawnAfterTheOriginMovesComeInWhereItPutsThem) {
  const struct Case {
    const char* name;
    std::string file;
    const char* extension;
    double across, down;  // from the frame's top left corner, in its width and height
  } cases[] = {
      // An office drawing: a logical unit is a thousandth of an inch, a
      // device unit a pixel of 96 an inch.
      {"window origin", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(10, {-500, -250}).Record(43, {0, 0, 1000, 500});
       }), "emf", 0.25, 0.25},
      {"viewport origin", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(12, {48, 24}).Record(43, {0, 0, 1000, 500});
       }), "emf", 0.25, 0.25},
      {"both origins", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(10, {500, 250}).Record(12, {96, 48}).Record(43, {0, 0, 1000, 500});
       }), "emf", 0.25, 0.25},
      {"origins moved in a saved state", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(33, {}).Record(10, {-500, -250}).Record(12, {48, 24});
         e.Record(34, {-1}).Record(43, {0, 0, 1000, 500});
       }), "emf", 0.0, 0.0},
      // A Windows metafile in screen pixels (parameters y first).
      {"metafile's window origin", Wmf()
           .Record(0x041B, {96, 192, 0, 0})
           .Record(0x020B, {-24, -48})
           .Record(0x041B, {48, 96, 0, 0})
           .Finish(), "wmf", 0.25, 0.25},
      {"metafile's viewport origin", Wmf()
           .Record(0x041B, {96, 192, 0, 0})
           .Record(0x020D, {24, 48})
           .Record(0x041B, {48, 96, 0, 0})
           .Finish(), "wmf", 0.25, 0.25},
      {"metafile's window origin moved twice", Wmf()
           .Record(0x041B, {96, 192, 0, 0})
           .Record(0x020F, {-12, -24})
           .Record(0x020F, {-12, -24})
           .Record(0x041B, {48, 96, 0, 0})
           .Finish(), "wmf", 0.25, 0.25},
      {"metafile's viewport origin moved twice", Wmf()
           .Record(0x041B, {96, 192, 0, 0})
           .Record(0x0211, {12, 24})
           .Record(0x0211, {12, 24})
           .Record(0x041B, {48, 96, 0, 0})
           .Finish(), "wmf", 0.25, 0.25},
  };
  RoadWindow w("metafile_origins");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / (std::string("origin.") + c.extension), c.file), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    ASSERT_GT(frame.Height(), 0);
    EXPECT_NEAR(static_cast<double>(frame.Width()) / frame.Height(), 2.0, 0.005);
    const Placed inner = SecondAgainstFirst(group);
    const double w = frame.Width(), h = frame.Height();
    EXPECT_NEAR(inner.width / w, 0.5, 0.002);
    EXPECT_NEAR(inner.height / h, 0.5, 0.002);
    EXPECT_NEAR(inner.dx / w, c.across, 0.002);
    EXPECT_NEAR(inner.dy / h, c.down, 0.002);
  }
}

// Drawings made for a printer of 300 dots an inch that outline their frame
// of 2 by 1 inches in thousandths of an inch, then draw a rectangle in the
// printer's pixels: in the screen mapping (MM_TEXT), on a viewport whose
// extents and origin count them, or in MM_ANISOTROPIC or MM_ISOTROPIC with
// no extents set (the window as large as the viewport, as the device has
// them). 300 of them are an inch: the rectangle comes in half the frame's
// width, where they put it, as emf2svg draws these files (checked in the
// import's own tests), not in pixels of the screen.
TEST(MetafileImport, ADrawingMadeForAPrinterCountsItsDeviceUnitsInThePrintersPixels) {
  const struct Case {
    const char* name;
    std::function<void(Emf&)> records;  // after the frame
    double across, down;                // the rectangle from the frame's top left corner, in its width and height
  } cases[] = {
      {"screen mapping", [](Emf& e) { e.Record(17, {1}).Record(43, {0, 0, 300, 150}); }, 0.0, 0.0},
      {"viewport extents and origin",
       [](Emf& e) {
         e.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {300, 300});
         e.Record(12, {150, 75}).Record(43, {0, 0, 1000, 500});  // SETVIEWPORTORGEX, then the rectangle
       },
       0.25, 0.25},
      {"anisotropic without extents", [](Emf& e) { e.Record(17, {8}).Record(43, {0, 0, 300, 150}); }, 0.0, 0.0},
      {"isotropic without extents", [](Emf& e) { e.Record(17, {7}).Record(43, {0, 0, 300, 150}); }, 0.0, 0.0},
  };
  // An A4 printer: 2480 by 3508 pixels over 210 by 297 mm; the drawing's
  // bounds are 600 by 300 of its pixels.
  constexpr Emf::Header kPrinterDrawing = {599, 299, 5080, 2540, 2480, 3508, 210, 297};
  RoadWindow w("metafile_printer_pixels");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e(kPrinterDrawing);
    e.Record(17, {5}).Record(43, {0, 0, 2000, -1000});  // MM_HIENGLISH, the frame
    c.records(e);
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / "printer.emf", e.Finish()), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    EXPECT_NEAR(frame.Width(), 20000, 30);
    EXPECT_NEAR(frame.Height(), 10000, 30);
    const Placed inner = SecondAgainstFirst(group);
    const double fw = frame.Width(), fh = frame.Height();
    EXPECT_NEAR(inner.width / fw, 0.5, 0.005);
    EXPECT_NEAR(inner.height / fh, 0.5, 0.005);
    EXPECT_NEAR(inner.dx / fw, c.across, 0.005);
    EXPECT_NEAR(inner.dy / fh, c.down, 0.005);
  }
}

// Drawings of a window of 2000 by 1000 logical units on a viewport of 192
// by 96 screen pixels (2 by 1 inches) that outline their frame, then scale
// their viewport's or their window's extents by a fraction, and draw a
// rectangle of 1000 by 500 units: the rectangle comes in at the scale the
// fraction gives (a viewport halved, half the size; a window tripled, a
// third), enhanced and Windows metafiles alike, as libwmf draws them
// (checked in the import's own tests).
TEST(MetafileImport, ScaledExtentsScaleWhatIsDrawnAfterThem) {
  const struct Case {
    const char* name;
    std::string file;
    const char* extension;
    double scaleX, scaleY;  // of the rectangle, against the frame's half
  } cases[] = {
      {"viewport halved", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(31, {1, 2, 1, 2}).Record(43, {0, 0, 1000, 500});
       }), "emf", 0.5, 0.5},
      {"window tripled", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(32, {3, 1, 3, 1}).Record(43, {0, 0, 1000, 500});
       }), "emf", 1.0 / 3, 1.0 / 3},
      {"viewport a half along x, a quarter along y", OfficeDrawing([](Emf& e) {
         e.Record(43, {0, 0, 2000, 1000}).Record(31, {1, 2, 1, 4}).Record(43, {0, 0, 1000, 500});
       }), "emf", 0.5, 0.25},
      // Parameters y first: the y denominator and numerator, then x's.
      {"metafile's viewport halved", Wmf()
           .Record(0x0103, {8}).Record(0x020C, {1000, 2000}).Record(0x020E, {96, 192})
           .Record(0x041B, {1000, 2000, 0, 0})
           .Record(0x0412, {2, 1, 2, 1})
           .Record(0x041B, {500, 1000, 0, 0})
           .Finish(), "wmf", 0.5, 0.5},
      {"metafile's window tripled", Wmf()
           .Record(0x0103, {8}).Record(0x020C, {1000, 2000}).Record(0x020E, {96, 192})
           .Record(0x041B, {1000, 2000, 0, 0})
           .Record(0x0410, {1, 3, 1, 3})
           .Record(0x041B, {500, 1000, 0, 0})
           .Finish(), "wmf", 1.0 / 3, 1.0 / 3},
  };
  RoadWindow w("metafile_scaled_extents");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageRecorder messages;
    EPicture* group = ImportQuietly(w, WriteFile(w.box.dir / (std::string("scaled.") + c.extension), c.file), messages);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    const CRect frame = RoadWindow::Box(group->GetAt(0));
    ASSERT_GT(frame.Height(), 0);
    EXPECT_NEAR(static_cast<double>(frame.Width()) / frame.Height(), 2.0, 0.005);
    const Placed inner = SecondAgainstFirst(group);
    EXPECT_NEAR(inner.width / (frame.Width() / 2.0), c.scaleX, 0.005);
    EXPECT_NEAR(inner.height / (frame.Height() / 2.0), c.scaleY, 0.005);
    // From the frame's top left corner, where the origins stay.
    EXPECT_NEAR(inner.dx, 0, 15);
    EXPECT_NEAR(inner.dy, 0, 15);
  }
}
