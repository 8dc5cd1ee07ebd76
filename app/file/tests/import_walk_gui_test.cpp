// A new sign maker's first imports through File > Import of the main window:
// pictures Ghostscript made and DXF drawings ezdxf wrote in inches,
// millimetres and centimetres arrive at their size, on the page's origin,
// selected, and come back the same from the saved drawing; the LUN command
// opens where LUN files are kept and shows them; an export to a type of
// outlines says so when the drawing holds pictures alone; a DXF export says
// it is in inches, for ezdxf and for this import alike.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/testing/picture_window.h"
#include "app/testing/road_window.h"
#include "formats/format_services.h"
#include "formats/widgets/format_dialogs.h"
#include "path/path.h"
#include "platform/imaging/image_codec.h"
#include "raster/bitmap.h"
#include "text/text_line.h"
#include "platform/message.h"
#include "view/file_commands.h"
#include "platform/imaging/tests/exif_orientation.h"

// The test programs are compiled several files to a unit: this file's
// helpers stay in a namespace of their own.
namespace import_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Millimetres in drawing units.
int Mm(double mm) { return static_cast<int>(std::lround(mm * 10000.0 / 25.4)); }

// Runs a peer program; whether it ran and ended well.
bool RunPeer(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct ImportWindow : RoadWindow {
  explicit ImportWindow(const char* name, const std::function<void(Sandbox&)>& beforeStart = {})
      : RoadWindow(name, beforeStart) {}
};

// Runs a peer program; whether it ran and ended well, and what it printed.
bool RunPeer(const QString& program, const QStringList& args, QString& said) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  const bool ended = p.waitForFinished(60000);
  said = QString::fromUtf8(p.readAll());
  return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The names the file window lists in the folder it shows, with the type
// chosen in it.
std::vector<std::string> Listed(QFileDialog* d) {
  std::vector<std::string> names;
  for (QAbstractItemView* view : d->findChildren<QAbstractItemView*>()) {
    if (view->objectName() != "listView") continue;
    QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->rowCount(view->rootIndex()); ++i)
      names.push_back(model->index(i, 0, view->rootIndex()).data().toString().toStdString());
  }
  return names;
}

using pavrino::imaging::testing::ShownAt;

// A JPEG as a phone held `orientation`-wise writes it: the pixels as the
// sensor read them, the resolutions with them, and an EXIF block (APP1,
// right after the start marker) that says how to turn them to show
// `upright`.
std::vector<std::uint8_t> PhonePhoto(const RasterImage& upright, int orientation) {
  const bool across = orientation >= 5;
  const int w = across ? upright.Height() : upright.Width(), h = across ? upright.Width() : upright.Height();
  RasterImage stored;
  stored.SetResolution(across ? upright.YResolution() : upright.XResolution(),
                       across ? upright.XResolution() : upright.YResolution());
  EXPECT_TRUE(stored.Create(w, h, 24));
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) {
      const auto [x, y] = ShownAt(orientation, sx, sy, w, h);
      stored.SetPixelColor(sx, sy, upright.GetPixelColor(x, y));
    }
  std::vector<std::uint8_t> jpeg;
  EXPECT_EQ(imaging::SaveImage(stored, imaging::ImageFormat::Jpeg, 95, jpeg), imaging::CodecError::None);
  const std::uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                               'M', 'M', 0, 42, 0, 0, 0, 8,     // big-endian TIFF header, directory at 8
                               0, 1,                            // one entry:
                               0x01, 0x12, 0, 3, 0, 0, 0, 1,    // Orientation, SHORT, one value
                               0, static_cast<std::uint8_t>(orientation), 0, 0,
                               0, 0, 0, 0};                     // no next directory
  jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
  return jpeg;
}

// Six blocks of 16 pixels, two across and three down, each of its colour:
// a phone photo held upright, 32 by 48 pixels at 100 by 200 dots an inch,
// so 0.32 by 0.24 inch: wider than high in the drawing only when upright.
const COLORREF kBlocks[6] = {RGB(220, 30, 30), RGB(30, 200, 40),   RGB(30, 40, 220),
                             RGB(230, 220, 30), RGB(210, 40, 200), RGB(40, 210, 220)};
RasterImage UprightPhoto() {
  RasterImage img;
  img.SetResolution(100, 200);
  EXPECT_TRUE(img.Create(32, 48, 24));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 32; ++x) img.SetPixelColor(x, y, kBlocks[(y / 16) * 2 + x / 16]);
  return img;
}

// Whether each block of `picture`, scaled to it, has its colour where the
// upright photo has it.
void ExpectUprightBlocks(const RasterImage& picture) {
  for (int by = 0; by < 3; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      const COLORREF want = kBlocks[by * 2 + bx];
      const COLORREF got = picture.GetPixelColor((2 * bx + 1) * picture.Width() / 4, (2 * by + 1) * picture.Height() / 6);
      EXPECT_NEAR(GetRValue(got), GetRValue(want), 32) << "block " << bx << "," << by;
      EXPECT_NEAR(GetGValue(got), GetGValue(want), 32) << "block " << bx << "," << by;
      EXPECT_NEAR(GetBValue(got), GetBValue(want), 32) << "block " << bx << "," << by;
    }
}

}  // namespace

// Pictures Ghostscript drew at 100 pixels an inch (a 2 by 1 inch page) as
// PNG, JPEG and BMP, and one drawing ezdxf wrote in inches, millimetres and
// centimetres (a 2 by 1 unit rectangle and a disc, 4.5 by 1 units in all):
// each arrives alone in one step, at its size, on the page's origin and
// selected; the drawing saved and opened again holds them all at their
// places.
TEST(ImportWalk, PeerFilesArriveAtTheirSizeSelectedAndKept) {
  ImportWindow w("import_walk_peers");
  ScopedMessageRecorder messages;
  const fs::path dir = w.box.dir;
  {
    std::ofstream ps(dir / "page.ps", std::ios::binary);
    ps << "%!PS\n<< /PageSize [144 72] >> setpagedevice\n1 0 0 setrgbcolor\n"
          "36 18 moveto 72 0 rlineto 0 36 rlineto -72 0 rlineto closepath fill\nshowpage\n";
  }
  for (const char* device : {"png16m:page.png", "jpeg:page.jpg", "bmp16m:page.bmp"}) {
    const QStringList parts = QString(device).split(':');
    if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=" + parts[0], "-r100",
                        "-o", QString::fromStdString((dir / parts[1].toStdString()).string()),
                        QString::fromStdString((dir / "page.ps").string())}))
      GTEST_SKIP() << "Ghostscript did not run";
  }
  const char* script =
      "import sys, ezdxf\n"
      "for units, name in ((1, 'inch'), (4, 'mm'), (5, 'cm')):\n"
      "    doc = ezdxf.new('R2010'); doc.units = units\n"
      "    msp = doc.modelspace()\n"
      "    msp.add_lwpolyline([(1, 1), (3, 1), (3, 2), (1, 2)], close=True)\n"
      "    msp.add_circle((5, 1.5), 0.5)\n"
      "    doc.saveas(sys.argv[1] + '/plan_' + name + '.dxf')\n";
  if (!RunPeer("/usr/bin/python3", {"-c", script, QString::fromStdString(dir.string())}))
    GTEST_SKIP() << "ezdxf did not run";

  const struct Case {
    const char* file;
    CommandId command;
    int width, height;  // drawing units
    int slack;
  } cases[] = {
      {"page.png", filecmd::kImportImage, 20000, 10000, 0},
      {"page.jpg", filecmd::kImportImage, 20000, 10000, 0},
      {"page.bmp", filecmd::kImportImage, 20000, 10000, 0},
      {"page.png", filecmd::kImportAll, 20000, 10000, 0},
      {"plan_inch.dxf", filecmd::kImportDxf, 45000, 10000, 10},
      {"plan_mm.dxf", filecmd::kImportDxf, Mm(4.5), Mm(1), 10},
      {"plan_cm.dxf", filecmd::kImportDxf, Mm(45), Mm(10), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::size_t before = w.Live().size();
    const int steps = w.doc->m_undoStep;
    w.Import(c.command, dir / c.file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), before + 1);
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    SElem* added = w.Live().back();
    EXPECT_EQ(w.Selected(), std::vector<SElem*>{added});
    const CRect box = w.Box(added);
    EXPECT_NEAR(box.left, 0, c.slack);
    EXPECT_NEAR(box.top, 0, c.slack);
    EXPECT_NEAR(box.Width(), c.width, c.slack);
    EXPECT_NEAR(box.Height(), c.height, c.slack);
    // Shown where it lies: the view paints over its middle.
    const CRect shown = w.DeviceBox(added);
    EXPECT_GT(w.Ink(shown), 0);
  }
  // Saved and opened again: each piece back, of its kind and at its place
  // (a curve's box may come back a unit apart, its bounds computed again
  // from its stored nodes).
  std::vector<std::pair<bool, CRect>> kept;
  for (SElem* e : w.Live()) kept.emplace_back(e->IsPicture() != 0, w.Box(e));
  w.SaveAndReopen("imports.ovn");
  ASSERT_EQ(w.Live().size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    SElem* back = w.Live()[i];
    EXPECT_EQ(back->IsPicture() != 0, kept[i].first);
    const CRect box = w.Box(back);
    EXPECT_NEAR(box.left, kept[i].second.left, 1);
    EXPECT_NEAR(box.top, kept[i].second.top, 1);
    EXPECT_NEAR(box.right, kept[i].second.right, 1);
    EXPECT_NEAR(box.bottom, kept[i].second.bottom, 1);
  }
}

// A drawing from a CAD program, as ezdxf writes one in millimetres and in
// inches: open and closed polylines with bulges, an arc drawn from below,
// a disc on a layer of its own colour, an ellipse, a curve through fit
// points and one with weights, blocks placed inside blocks, mirrored,
// turned and scaled. Brought in with "Fichier > Importer > DXF" in French,
// then in English: one group, selected, on the page's origin, as large as
// ezdxf measures the drawing, with as many closed outlines as the drawing
// closes (a curve that ends where it starts among them), and nothing said.
TEST(ImportWalk, ACadDrawingArrivesAtItsSizeWithItsOutlinesClosedAsDrawn) {
  ImportWindow w("import_walk_cad");
  const char* script =
      "import sys, ezdxf\n"
      "from ezdxf import bbox\n"
      "for units, name in ((4, 'mm'), (1, 'inch')):\n"
      "    u = 25.4 if units == 4 else 1.0\n"
      "    doc = ezdxf.new('R2010'); doc.units = units\n"
      "    doc.layers.add('CUT', color=1); doc.layers.add('PRINT', color=5)\n"
      "    msp = doc.modelspace()\n"
      "    msp.add_lwpolyline([(0, 0, 0.3), (2 * u, 0, 0), (2 * u, u, -0.5), (0, u, 0)], format='xyb',\n"
      "                       dxfattribs={'layer': 'CUT'})\n"
      "    msp.add_lwpolyline([(3 * u, 0, 1), (4 * u, 0, 1)], format='xyb', close=True)\n"
      "    msp.add_arc((6 * u, 0.5 * u), radius=0.5 * u, start_angle=0, end_angle=120,\n"
      "                dxfattribs={'extrusion': (0, 0, -1)})\n"
      "    msp.add_circle((8 * u, 0.5 * u), 0.4 * u, dxfattribs={'layer': 'PRINT'})\n"
      "    msp.add_ellipse((10 * u, 0.5 * u), major_axis=(0, u), ratio=0.3)\n"
      "    msp.add_spline([(0, 3 * u), (u, 4 * u), (2 * u, 3 * u), (3 * u, 4.5 * u), (4 * u, 3 * u)])\n"
      "    msp.add_rational_spline([(6 * u, 3 * u), (7 * u, 4 * u), (8 * u, 3 * u), (7 * u, 2 * u), (6 * u, 3 * u)],\n"
      "                            weights=[1, 2, 1, 2, 1])\n"
      "    inner = doc.blocks.new('INNER', base_point=(0, 0))\n"
      "    inner.add_lwpolyline([(0, 0), (u, 0), (u, 0.5 * u)], close=True)\n"
      "    inner.add_arc((0.5 * u, u), radius=0.3 * u, start_angle=30, end_angle=200)\n"
      "    outer = doc.blocks.new('OUTER', base_point=(u, u))\n"
      "    outer.add_blockref('INNER', (u, u))\n"
      "    outer.add_blockref('INNER', (3 * u, u), dxfattribs={'rotation': 45, 'xscale': 0.5, 'yscale': 0.5})\n"
      "    outer.add_circle((2 * u, 3 * u), 0.25 * u)\n"
      "    msp.add_blockref('OUTER', (0, 6 * u))\n"
      "    msp.add_blockref('OUTER', (8 * u, 6 * u), dxfattribs={'xscale': -1})\n"
      "    msp.add_blockref('OUTER', (10 * u, 6 * u), dxfattribs={'yscale': -1, 'rotation': 20})\n"
      "    msp.add_blockref('INNER', (0, 10 * u), dxfattribs={'xscale': -2, 'yscale': 2})\n"
      "    doc.saveas(sys.argv[1] + '/cad_' + name + '.dxf')\n"
      "    b = bbox.extents(msp, flatten=0.0001)\n"
      "    closed = 0\n"
      "    def count(e):\n"
      "        global closed\n"
      "        if e.dxftype() == 'INSERT':\n"
      "            for v in e.virtual_entities(): count(v)\n"
      "        elif e.dxftype() == 'CIRCLE' or (e.dxftype() == 'LWPOLYLINE' and e.closed):\n"
      "            closed += 1\n"
      "        elif e.dxftype() == 'ELLIPSE' and abs(e.dxf.end_param - e.dxf.start_param) >= 6.28318:\n"
      "            closed += 1\n"
      "        elif e.dxftype() == 'SPLINE' and e.control_point_count() and e.control_points[0] == e.control_points[-1]:\n"
      "            closed += 1\n"
      "    for e in msp: count(e)\n"
      "    print(name, b.size.x / u, b.size.y / u, closed)\n";
  QString said;
  if (!RunPeer("/usr/bin/python3", {"-c", script, QString::fromStdString(w.box.dir.string())}, said))
    GTEST_SKIP() << "ezdxf did not run: " << said.toStdString();
  const QStringList lines = said.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << said.toStdString();
  for (const char* language : {"fr", "en"}) {
    LanguageForScope speaking(language);
    for (const QString& line : lines) {
      const QStringList read = line.simplified().split(' ');
      ASSERT_EQ(read.size(), 4) << said.toStdString();
      SCOPED_TRACE(std::string(language) + ", " + read[0].toStdString());
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      w.Import(filecmd::kImportDxf, w.box.dir / ("cad_" + read[0].toStdString() + ".dxf"));
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      ASSERT_EQ(w.Live().size(), before + 1);
      SElem* added = w.Live().back();
      EXPECT_EQ(w.Selected(), std::vector<SElem*>{added});
      // Inches to drawing units; a thousandth of an inch of slack.
      const CRect box = w.Box(added);
      EXPECT_NEAR(box.left, 0, 10);
      EXPECT_NEAR(box.top, 0, 10);
      EXPECT_NEAR(box.Width(), read[1].toDouble() * 10000, 10);
      EXPECT_NEAR(box.Height(), read[2].toDouble() * 10000, 10);
      std::vector<SElem*> leaves;
      ASSERT_TRUE(GroupLeaves(added, false, leaves));
      int closed = 0;
      for (SElem* e : leaves)
        if (auto* p = dynamic_cast<EPath*>(e); p && p->m_closed) ++closed;
      EXPECT_EQ(closed, read[3].toInt());
    }
  }
}

// The words of a sign typed in Notepad and saved as "Unicode" (UTF-16 with
// its mark) or as UTF-8 with its mark, brought in with "Fichier > Importer
// > Texte" in French, then in English: the two lines arrive as texts with
// their accents and nothing before their first letter, and nothing is said.
TEST(ImportWalk, ATextFileSavedByNotepadArrivesWithItsAccents) {
  ImportWindow w("import_walk_notepad");
  const struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"unicode.txt", std::string("\xFF\xFE\x45\x00\x6E\x00\x73\x00\x65\x00\x69\x00\x67\x00\x6E\x00\x65\x00\x20\x00\xE9\x00\x74\x00\xE9\x00\x0D\x00\x0A\x00\x43\x00\x61\x00\x66\x00\xE9\x00\x20\x00\x35\x00\x20\x00\xAC\x20\x0D\x00\x0A\x00", 50)},
      {"utf8.txt", "\xEF\xBB\xBF" "Enseigne \xC3\xA9t\xC3\xA9\r\nCaf\xC3\xA9 5 \xE2\x82\xAC\r\n"},
  };
  for (const char* language : {"fr", "en"}) {
    LanguageForScope speaking(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ", " + c.file);
      std::ofstream(w.box.dir / c.file, std::ios::binary) << c.bytes;
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      w.Import(filecmd::kImportTxt, w.box.dir / c.file);
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      ASSERT_EQ(w.Live().size(), before + 1);
      std::vector<SElem*> leaves;
      ASSERT_TRUE(GroupLeaves(w.Live().back(), false, leaves));
      std::vector<std::string> lines;
      for (SElem* e : leaves)
        if (auto* t = dynamic_cast<ETextLine*>(e)) lines.push_back(t->GetString().ToUtf8());
      EXPECT_EQ(lines, (std::vector<std::string>{"Enseigne \xC3\xA9t\xC3\xA9", "Caf\xC3\xA9 5 \xE2\x82\xAC"}));
    }
  }
}

// "Fichier > Importer > LUN (Dadiriv)" opens in the folder where LUN files
// are kept (with the DXF drawings), with the LUN type chosen, so the LUN
// file there is listed; chosen, it arrives as one group.
TEST(ImportWalk, TheLunCommandShowsTheLunFilesWhereTheyAreKept) {
  ImportWindow w("import_walk_lun");
  ScopedMessageRecorder messages;
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 20000))), nullptr);
  const fs::path kept = filecmd::FileFolders().dxf;
  ASSERT_FALSE(kept.empty());
  fs::create_directories(kept);
  w.ExportAs(kept / "lettre.lun", {});
  ASSERT_TRUE(fs::exists(kept / "lettre.lun"));
  std::ofstream(kept / "notes.doc") << "not a drawing";
  const std::size_t before = w.Live().size();
  fs::path folder;
  std::string type;
  std::vector<std::string> listed;
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    folder = d->directory().absolutePath().toStdString();
    type = d->selectedNameFilter().toStdString();
    // The folder is read a moment after the window opens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Listed(d).empty(); }, 10000));
    listed = Listed(d);
    // Not listed, the user does not find it: the window is closed.
    if (std::find(listed.begin(), listed.end(), "lettre.lun") == listed.end()) {
      d->reject();
      return;
    }
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText("lettre.lun");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  w.Choose(filecmd::kImportLun);
  EXPECT_EQ(fs::weakly_canonical(folder), fs::weakly_canonical(kept));
  EXPECT_EQ(type.rfind("LUN", 0), 0u) << type;
  EXPECT_EQ(listed, std::vector<std::string>{"lettre.lun"});
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), before + 1);
  EXPECT_TRUE(w.Live().back()->IsPicture());
  EXPECT_TRUE(w.Live().back()->IsSelected());
}

// Photos from a phone, held each of the eight ways a camera tags (EXIF
// Orientation 1 to 8), brought in with "Fichier > Importer", and the one
// held a quarter turn clockwise dragged onto the window as well: each
// arrives upright, as every photo program shows it, at its size (0.32 by
// 0.24 inch, the resolutions following the turn); the drawing saved and
// opened again keeps them upright, not turned a second time; File > Export
// as JPG (in English) writes the sign upright, with no EXIF block that
// would turn it again, and "Bitmap > Exporter l'image" writes the photo
// upright.
TEST(ImportWalk, PhonePhotosArriveUprightWhicheverWayThePhoneWasHeld) {
  ImportWindow w("import_walk_phone_photos");
  ScopedMessageRecorder messages;
  const RasterImage upright = UprightPhoto();
  auto pictureOf = [](SElem* e) -> const RasterImage& { return static_cast<EBitmap*>(e)->m_pImage->m_bitmap; };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
    const fs::path file = w.box.dir / ("IMG_000" + std::to_string(orientation) + ".jpg");
    const std::vector<std::uint8_t> bytes = PhonePhoto(upright, orientation);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const std::size_t before = w.Live().size();
    w.Import(filecmd::kImportImage, file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), before + 1);
    SElem* added = w.Live().back();
    ASSERT_TRUE(added->IsBitmap());
    const CRect box = w.Box(added);
    EXPECT_EQ(box.Width(), 3200);
    EXPECT_EQ(box.Height(), 2400);
    const RasterImage& picture = pictureOf(added);
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Height(), 48);
    ExpectUprightBlocks(picture);
  }
  EXPECT_TRUE(w.doc->IsModified());

  // The photo held a quarter turn clockwise, dragged from the file manager
  // onto the window: upright as well.
  {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((w.box.dir / "IMG_0006.jpg").string()))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.frame, &drop);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), 9u);
    EXPECT_EQ(pictureOf(w.Live().back()).Width(), 32);
    EXPECT_EQ(pictureOf(w.Live().back()).Height(), 48);
    ExpectUprightBlocks(pictureOf(w.Live().back()));
    w.Focus();
  }

  w.SaveAndReopen("phone.ovn");
  ASSERT_EQ(w.Live().size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(::testing::Message() << "opened again, element " << i);
    SElem* e = w.Live()[i];
    ASSERT_TRUE(e->IsBitmap());
    EXPECT_EQ(w.Box(e).Width(), 3200);
    EXPECT_EQ(w.Box(e).Height(), 2400);
    EXPECT_EQ(pictureOf(e).Width(), 32);
    EXPECT_EQ(pictureOf(e).Height(), 48);
    ExpectUprightBlocks(pictureOf(e));
  }

  // "Bitmap > Exporter l'image" of the photo on top, picked with a click:
  // a PNG of its pixels, upright and with no orientation of its own.
  {
    w.ClickOnPaper();
    w.Click(w.Dev(w.Box(w.Live().back()).CenterPoint()));
    ASSERT_TRUE(w.Live().back()->IsSelected());
    const fs::path picture = w.box.dir / "photo.png";
    WhenModal<QFileDialog>([picture](QFileDialog* d) {
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(picture.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    w.Choose(cmd::kExportImagePng);
    w.Focus();
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    EXPECT_EQ(ReadAll(picture).find("eXIf"), std::string::npos);
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(picture, back), imaging::CodecError::None);
    EXPECT_EQ(back.Width(), 32);
    EXPECT_EQ(back.Height(), 48);
    ExpectUprightBlocks(back);
  }

  LanguageForScope english("en");
  const fs::path exported = w.box.dir / "sign.jpg";
  w.ExportAs(exported, [] { WhenModal<CExportImage>([](CExportImage* options) { options->accept(); }); });
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  const std::string written = ReadAll(exported);
  EXPECT_EQ(written.find(std::string("Exif\0\0", 6)), std::string::npos);
  RasterImage back;
  ASSERT_EQ(imaging::LoadImage(exported, back), imaging::CodecError::None);
  // The eight photos lie on one another, on the page's white inside the
  // export's borders: one upright photo, 4 wide for 3 high, 2 blocks by 3.
  CRect inked(back.Width(), back.Height(), -1, -1);
  for (int y = 0; y < back.Height(); ++y)
    for (int x = 0; x < back.Width(); ++x) {
      const COLORREF c = back.GetPixelColor(x, y);
      if (std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) > 200) continue;
      inked.left = std::min<int>(inked.left, x);
      inked.top = std::min<int>(inked.top, y);
      inked.right = std::max<int>(inked.right, x + 1);
      inked.bottom = std::max<int>(inked.bottom, y + 1);
    }
  ASSERT_GT(inked.Width(), 0);
  ASSERT_GT(inked.Height(), 0);
  EXPECT_NEAR(inked.Width() * 3.0 / inked.Height(), 4.0, 0.25) << inked.Width() << " by " << inked.Height();
  RasterImage squeezed;
  ASSERT_TRUE(squeezed.Create(32, 48, 24));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 32; ++x)
      squeezed.SetPixelColor(x, y, back.GetPixelColor(inked.left + x * inked.Width() / 32,
                                                      inked.top + y * inked.Height() / 48));
  ExpectUprightBlocks(squeezed);
}

// The same photos chosen in "Bitmap > Insérer une image..." with the
// window's open button and accepted as shown: the picture put in the
// drawing stands upright too.
TEST(ImportWalk, APhonePhotoChosenInTheInsertImageWindowStandsUpright) {
  ImportWindow w("import_walk_phone_insert");
  ScopedMessageRecorder messages;
  const RasterImage upright = UprightPhoto();
  for (const int orientation : {1, 3, 6, 8, 5}) {
    SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
    const fs::path file = w.box.dir / ("IMG_010" + std::to_string(orientation) + ".jpg");
    const std::vector<std::uint8_t> bytes = PhonePhoto(upright, orientation);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const std::size_t before = w.Live().size();
    EBitmap* inserted = InsertPictureFromMenu(w, file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), before + 1);
    ASSERT_NE(inserted, nullptr);
    const RasterImage& picture = inserted->m_pImage->m_bitmap;
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Height(), 48);
    ExpectUprightBlocks(picture);
  }
}

// A picture scanned at 100 by 200 dots an inch (0.32 by 0.24 inch) turned
// with the insert-image window's "90°" button and accepted: it comes in
// turned, 0.24 wide by 0.32 high, its resolutions following its sides; not
// stretched to 0.48 by 0.16 inch.
TEST(ImportWalk, APictureTurnedInTheInsertImageWindowKeepsItsProportions) {
  ImportWindow w("import_walk_insert_quarter");
  ScopedMessageRecorder messages;
  const fs::path file = w.box.dir / "scan.jpg";
  const std::vector<std::uint8_t> bytes = PhonePhoto(UprightPhoto(), 1);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  WhenModal<CDlgInsertImage>([file](CDlgInsertImage* d) {
    d->SetFileChooser([file](QWidget*) { return std::optional<std::filesystem::path>(file); });
    d->Button(CDlgInsertImage::kOpen)->click();
    d->Button(CDlgInsertImage::kQuarter)->click();
    d->Button(CDlgInsertImage::kOk)->click();
  });
  w.Choose(cmd::kInsertImage);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live()[0]->IsBitmap());
  const RasterImage& picture = static_cast<EBitmap*>(w.Live()[0])->m_pImage->m_bitmap;
  EXPECT_EQ(picture.Width(), 48);
  EXPECT_EQ(picture.Height(), 32);
  EXPECT_EQ(picture.XResolution(), 200);
  EXPECT_EQ(picture.YResolution(), 100);
  EXPECT_EQ(w.Box(w.Live()[0]).Width(), 2400);
  EXPECT_EQ(w.Box(w.Live()[0]).Height(), 3200);
}

// A picture alone in the drawing (a customer's logo brought in as PNG),
// exported as DXF, PLT, LUN or AI, types that hold outlines only: a message
// in the program's language says the file holds no outline and what to do;
// as EPS (which holds pictures) nothing is said. With a rectangle beside
// the picture, the DXF says nothing either.
TEST(ImportWalk, AnOutlineExportOfPicturesAloneSaysItHoldsNoOutline) {
  ImportWindow w("import_walk_pictures_only");
  QImage logo(120, 60, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  ASSERT_TRUE(logo.save(QString::fromStdString((w.box.dir / "logo.png").string()), "PNG"));
  w.Import(filecmd::kImportImage, w.box.dir / "logo.png");
  ASSERT_EQ(w.Live().size(), 1u);
  const struct Case {
    const char* language;
    const char* file;
    const char* said;  // a fragment of the one message; null: none
  } cases[] = {
      {"fr", "logo.dxf", "aucun tracé"}, {"fr", "logo.plt", "aucun tracé"}, {"fr", "logo.lun", "aucun tracé"},
      {"fr", "logo.ai", "aucun tracé"},  {"fr", "logo.eps", nullptr},       {"en", "logo-en.dxf", "no outline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LanguageForScope speaking(c.language);
    ScopedMessageRecorder messages;
    w.ExportAs(w.box.dir / c.file, {});
    EXPECT_TRUE(fs::exists(w.box.dir / c.file));
    if (c.said) {
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_NE(messages.Last().text.ToUtf8().find(c.said), std::string::npos) << messages.Last().text.ToUtf8();
    } else {
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    }
  }
  ScopedMessageRecorder messages;
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(30000, 10000)), w.Dev(CPoint(40000, 20000))), nullptr);
  w.ClickOnPaper();
  w.ExportAs(w.box.dir / "sign.dxf", {});
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  EXPECT_NE(ReadAll(w.box.dir / "sign.dxf").find("LINE"), std::string::npos);
}

// A sign of 4.5 by 1 inches (two rectangles drawn with the rectangle tool)
// exported with "Fichier > Exporter" as DXF for the shop's laser or router
// program: the file says its unit, inches, so that ezdxf reads it without a
// fault as 4.5 by 1 inches (114.3 mm wide, not 4.5 metres), and this
// program's own DXF import brings it back at its size. The lines a user
// keeps in EnDxf.lst in the program folder still open the file, and the
// start leaves that file as the user wrote it.
TEST(ImportWalk, AnExportedDxfSaysItIsInInches) {
  // A user's own opening lines: an AutoCAD R12 header in inches.
  const std::string ownList =
      "0\nSECTION\n   2\nHEADER\n   9\n$ACADVER\n   1\nAC1009\n   9\n$INSUNITS\n   70\n1\n"
      "   9\n$MEASUREMENT\n   70\n0\n   0\nENDSEC\n   0\nSECTION\n   2\nENTITIES\n   0\n";
  const struct Case {
    const char* name;
    const std::string* list;  // the user's EnDxf.lst; null: none
  } cases[] = {
      {"dxf_export_units", nullptr},
      {"dxf_export_own_list", &ownList},
  };
  const char* peer =
      "import sys, ezdxf\n"
      "from ezdxf import bbox, units\n"
      "d = ezdxf.readfile(sys.argv[1])\n"
      "a = d.audit()\n"
      "b = bbox.extents(d.modelspace())\n"
      "mm = units.conversion_factor(d.units, units.MM) if d.units else 0\n"
      "print(d.units, d.header.get('$MEASUREMENT', -1), len(a.errors), len(a.fixes), b.size.x, b.size.y,\n"
      "      b.size.x * mm)\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWindow w(c.name, [&c](Sandbox& box) {
      if (c.list) std::ofstream(box.dir / "data" / "EnDxf.lst", std::ios::binary) << *c.list;
    });
    ScopedMessageRecorder messages;
    ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 20000))), nullptr);
    ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(45000, 10000)), w.Dev(CPoint(55000, 20000))), nullptr);
    w.ClickOnPaper();
    ASSERT_EQ(w.Live().size(), 2u);
    ASSERT_TRUE(w.Selected().empty());
    const CRect drawn = w.Extent();
    EXPECT_NEAR(drawn.Width(), 45000, 300);
    EXPECT_NEAR(drawn.Height(), 10000, 300);

    const fs::path dxf = w.box.dir / "sign.dxf";
    w.ExportAs(dxf, {});
    ASSERT_TRUE(fs::exists(dxf));
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    const std::string written = ReadAll(dxf);
    if (c.list) {
      std::string opening;
      for (char ch : *c.list) opening += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      EXPECT_EQ(written.substr(0, opening.size()), opening);
      EXPECT_EQ(ReadAll(w.box.dir / "data" / "EnDxf.lst"), *c.list);
    }

    // ezdxf: inches, imperial, a clean audit, the drawing's size.
    QString said;
    ASSERT_TRUE(RunPeer("/usr/bin/python3", {"-c", peer, QString::fromStdString(dxf.string())}, said))
        << said.toStdString();
    const QStringList read = said.simplified().split(' ');
    ASSERT_EQ(read.size(), 7) << said.toStdString();
    EXPECT_EQ(read[0].toInt(), 1) << "units: " << said.toStdString();
    EXPECT_EQ(read[1].toInt(), 0) << "measurement: " << said.toStdString();
    EXPECT_EQ(read[2].toInt(), 0) << "audit errors: " << said.toStdString();
    EXPECT_EQ(read[3].toInt(), 0) << "audit fixes: " << said.toStdString();
    EXPECT_NEAR(read[4].toDouble() * 10000, drawn.Width(), 1);
    EXPECT_NEAR(read[5].toDouble() * 10000, drawn.Height(), 1);
    EXPECT_NEAR(read[6].toDouble(), drawn.Width() * 25.4 / 10000, 0.01);

    // "Fichier > Importer > DXF": the same sign again, at its size.
    w.Import(filecmd::kImportDxf, dxf);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), 3u);
    const CRect back = w.Box(w.Live().back());
    EXPECT_NEAR(back.Width(), drawn.Width(), 1);
    EXPECT_NEAR(back.Height(), drawn.Height(), 1);
  }
}

// An EPS that potrace traced (a modern program's EPS, without the
// Illustrator or CorelDRAW setup this import reads), brought in with
// File > Import > EPS, AI: nothing is added, and the one message says, in
// the program's language, why and what to do instead.
TEST(ImportWalk, AnEpsThisImportCannotReadSaysWhatToDoInstead) {
  ImportWindow w("import_walk_traced_eps");
  {
    std::ofstream pbm(w.box.dir / "letter.pbm", std::ios::binary);
    pbm << "P1\n8 8\n";
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pbm << ((x > 1 && x < 6 && y > 1 && y < 6) ? "1 " : "0 ") << (x == 7 ? "\n" : "");
  }
  const fs::path eps = w.box.dir / "letter.eps";
  if (!RunPeer("potrace", {"-b", "eps", "-c", "-o", QString::fromStdString(eps.string()),
                           QString::fromStdString((w.box.dir / "letter.pbm").string())}))
    GTEST_SKIP() << "potrace did not run";
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    ScopedMessageRecorder messages;
    const std::size_t before = w.Live().size();
    WhenModal<QFileDialog>([&eps](QFileDialog* d) {
      WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* q) { q->VectorButton()->click(); });
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(eps.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    w.Choose(filecmd::kImportEps);
    EXPECT_EQ(w.Live().size(), before);
    ASSERT_EQ(messages.Count(), 1u);
    const std::string said = messages.Last().text.ToUtf8();
    EXPECT_NE(said.find(std::string(language) == "fr" ? "rien n'a été importé" : "nothing was imported"), std::string::npos)
        << said;
    EXPECT_NE(said.find("%%EndSetup"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(language) == "fr" ? "Enregistrez le dessin en DXF" : "Save the drawing as DXF"),
              std::string::npos)
        << said;
  }
}

}  // namespace import_walk_gui_test
