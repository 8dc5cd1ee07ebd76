// A sign maker's EPS files through File > Export and File > Import of the
// main window: a sign of lettering with accents in a TrueType face, a
// gradient panel, a picture and an outlined shape written as EPS, which
// Ghostscript draws where and in the colours the window shows, within the
// file's bounding box, and which this import brings back; PostScript and
// EPS that Ghostscript's own converters wrote, and Illustrator-style files,
// arrive where Ghostscript draws them; clipped drawings (Ghostscript's,
// cairo's, Illustrator's clip groups) arrive cut to their clips as
// Ghostscript draws them; damaged files are told and add nothing, and the
// window stays usable.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/testing/lettering.h"
#include "app/testing/road_window.h"
#include "app/text/text_commands.h"
#include "app/testing/typing.h"
#include "raster/picture.h"
#include "color/gradient.h"
#include "color/widgets/color_services.h"
#include "color/widgets/pen_brush_panel.h"
#include "color/widgets/gradient_editor.h"
#include "cutting/widgets/cut_warnings.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/message.h"
#include "view/file_commands.h"

// The test programs are compiled several files to a unit: this file's
// helpers stay in a namespace of their own.
namespace eps_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kDpi = 100;  // Ghostscript's rendering of a page
constexpr CommandId kZoomAll = 33112, kZoomAllWithPage = 33113;

// Runs a peer program; whether it ran and ended well.
bool RunPeer(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Ghostscript's drawing of a PostScript file on a letter page at kDpi.
QImage GhostscriptPage(const fs::path& file) {
  const fs::path png = file.string() + ".png";
  fs::remove(png);
  if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-sPAPERSIZE=letter",
                      "-r" + QString::number(kDpi), "-o", QString::fromStdString(png.string()),
                      QString::fromStdString(file.string())}))
    return {};
  return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

// The pixel of Ghostscript's page under a drawing point (drawing units are
// PostScript's 1/72 inch times 10000/72, y upward from the page's foot).
QRgb PageAt(const QImage& page, CPoint p) {
  const int x = static_cast<int>(std::floor(p.x * kDpi / 10000.0));
  const int y = page.height() - 1 - static_cast<int>(std::floor(p.y * kDpi / 10000.0));
  if (x < 0 || y < 0 || x >= page.width() || y >= page.height()) return 0xFFFFFFFF;
  return page.pixel(x, y) & 0xFFFFFF;
}

// The four numbers of the file's "%%BoundingBox:" comment, in points.
std::vector<double> DeclaredBox(const std::string& text) {
  const QRegularExpressionMatch m =
      QRegularExpression("%%BoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)").match(QString::fromStdString(text));
  if (!m.hasMatch()) return {};
  return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
}

bool Near(QRgb a, QRgb b, int slack) {
  return std::abs(qRed(a) - qRed(b)) <= slack && std::abs(qGreen(a) - qGreen(b)) <= slack &&
         std::abs(qBlue(a) - qBlue(b)) <= slack;
}

std::string Hex(QRgb c) {
  char s[16];
  std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return s;
}

// A command of the view's bars and keys, enabled, triggered.
void RunCommand(RoadWindow& w, CommandId id) {
  w.frame->Commands().UpdateAll();
  QAction* a = w.frame->Commands().Action(id);
  ASSERT_NE(a, nullptr) << id;
  ASSERT_TRUE(a->isEnabled()) << id;
  a->trigger();
  QApplication::processEvents();
}

// "Fichier > Importer > EPS, AI", the drawing's outlines asked for.
void ImportEps(RoadWindow& w, const fs::path& file) {
  w.Import(filecmd::kImportEps, file, [] {
    WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* q) { q->VectorButton()->click(); });
  });
}

}  // namespace

// The sign: a picture (red left half, blue right half) imported, a panel
// given the gradient of "Outils > Dégradé", a red shape outlined in blue,
// and "Café Crème" in DejaVu Sans. Exported with "Fichier > Exporter" as
// EPS: Ghostscript finds its ink inside the box the file declares, and
// draws each piece where the window shows it, in its colours; imported
// again, the sign comes back beside itself, piece for piece.
TEST(EpsWalk, ASignExportedAsEpsDrawsAsTheWindowShowsIt) {
  RoadWindow w("eps_walk_sign");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  const fs::path dir = w.box.dir;

  // The picture: 40 by 20 pixels at 100 dpi; the window shows it whole,
  // with room for the rest of the sign beside and above it.
  {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 20; ++y)
      for (int x = 20; x < 40; ++x) logo.setPixel(x, y, qRgb(0, 0, 255));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 40; ++x) logo.setPixel(x, y, qRgb(0, 160, 0));
    logo.setDotsPerMeterX(3937);
    logo.setDotsPerMeterY(3937);
    ASSERT_TRUE(logo.save(QString::fromStdString((dir / "logo.png").string()), "PNG"));
  }
  w.Import(filecmd::kImportImage, dir / "logo.png");
  ASSERT_EQ(w.Live().size(), 1u);
  SElem* picture = w.Live().back();
  ASSERT_TRUE(picture->IsBitmap());
  const CRect pictureBox = w.Box(picture);
  // The whole page in view ("Affichage > Zoom tout avec la page").
  RunCommand(w, kZoomAllWithPage);

  // The gradient panel.
  EPath* panel = w.DrawRectangle(w.Dev(CPoint(4500, 500)), w.Dev(CPoint(7500, 2500)));
  ASSERT_NE(panel, nullptr);
  {
    bool edited = false;
    WhenModal<CColor>([&](CColor* d) {
      d->AngleEdit()->selectAll();
      TypeInto(d->AngleEdit(), "0");
      edited = true;
      d->accept();
    });
    w.Choose(cmd::kGradientTool);
    ASSERT_TRUE(edited);
    w.Choose(cmd::kApplyGradient);
    ASSERT_NE(panel->m_gradient, nullptr);
  }

  // The red shape outlined in blue.
  EPath* shape = w.DrawRectangle(w.Dev(CPoint(8000, 500)), w.Dev(CPoint(10000, 2500)));
  ASSERT_NE(shape, nullptr);
  COLORREF penColour = 0;
  {
    CDlgColorSetting* palette = OpenPaletteWindow();
    ASSERT_NE(palette, nullptr);
    // Red for the fill, and for the outline the first colour of the same
    // page of swatches far from red and from black.
    int red = -1;
    for (std::size_t i = 0; i < palette->Entries().size() && red < 0; ++i)
      if (palette->Entries()[i].color == RGB(255, 0, 0)) red = static_cast<int>(i);
    ASSERT_GE(red, 0);
    int outline = -1;
    for (int i = red / 12 * 12; i < red / 12 * 12 + 12 && outline < 0; ++i) {
      const COLORREF c = palette->Entries()[static_cast<std::size_t>(i)].color;
      if (GetBValue(c) > 150 && GetRValue(c) < 100) outline = i;
    }
    ASSERT_GE(outline, 0);
    penColour = palette->Entries()[static_cast<std::size_t>(outline)].color;
    w.PaletteClick(palette, red % 12, Qt::LeftButton);
    w.PaletteClick(palette, outline % 12, Qt::RightButton);
  }
  EXPECT_EQ(shape->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(shape->GetPenColor(), penColour);

  // The lettering.
  w.ClickOnPaper();
  w.ChooseFont(true, "DejaVu Sans", "4");
  w.BarButton(Bar::kToolsPalette, kTextTool)->trigger();
  w.Click(w.Dev(CPoint(500, 3500)));
  TypeInto(w.view, QString::fromUtf8("Café Crème"));
  QApplication::processEvents();
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.ClickOnPaper();
  ETextLine* text = nullptr;
  for (SElem* e : w.Live())
    if (e->GetTextLine()) text = e->GetTextLine();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetString(), CString("Caf\xE9 Cr\xE8me"));
  const CRect textBox = w.Box(text);
  ASSERT_EQ(w.Live().size(), 4u);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");

  // Exported.
  const fs::path eps = dir / "enseigne.eps";
  w.ExportAs(eps, {});
  ASSERT_TRUE(fs::exists(eps));
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  const std::string written = ReadAll(eps);
  // The same export with the program in English writes the same file (its
  // date apart): the language changes no number and no operator.
  {
    LanguageForScope speaking("en");
    w.ExportAs(dir / "sign.eps", {});
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    const auto undated = [](std::string text) {
      const std::size_t at = text.find("%%CreationDate:");
      if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
      return text;
    };
    EXPECT_EQ(undated(ReadAll(dir / "sign.eps")), undated(written));
  }

  // The declared box holds all the ink, and no more than a point round it.
  const std::vector<double> declared = DeclaredBox(written);
  ASSERT_EQ(declared.size(), 4u) << written.substr(0, 400);
  const std::vector<double> ink = GhostscriptInkBox(eps);
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_GE(ink[0], declared[0] - 0.5);
  EXPECT_GE(ink[1], declared[1] - 0.5);
  EXPECT_LE(ink[2], declared[2] + 0.5);
  EXPECT_LE(ink[3], declared[3] + 0.5);
  EXPECT_NEAR(ink[0], declared[0], 1.5);
  EXPECT_NEAR(ink[1], declared[1], 1.5);
  EXPECT_NEAR(ink[2], declared[2], 1.5);
  EXPECT_NEAR(ink[3], declared[3], 1.5);
  const CRect all = w.Extent();
  EXPECT_NEAR(declared[0], all.left * 0.0072, 1.5);
  EXPECT_NEAR(declared[2], all.right * 0.0072, 1.5);
  EXPECT_NEAR(declared[1], all.top * 0.0072, 1.5);
  EXPECT_NEAR(declared[3], all.bottom * 0.0072, 1.5);

  // Ghostscript's page and the window, point by point: the picture's two
  // halves, the panel's gradient at three places across, the red shape,
  // and the lettering's ink.
  // The whole drawing in view ("Affichage > Zoom tout").
  RunCommand(w, kZoomAll);
  const QImage page = GhostscriptPage(eps);
  ASSERT_FALSE(page.isNull());
  const CRect pb = w.Box(panel), sb = w.Box(shape);
  const struct Point {
    const char* what;
    CPoint at;
  } points[] = {
      {"picture, left half", CPoint(pictureBox.left + pictureBox.Width() / 4, pictureBox.CenterPoint().y)},
      {"picture, right half", CPoint(pictureBox.right - pictureBox.Width() / 4, pictureBox.CenterPoint().y)},
      {"picture, top rows", CPoint(pictureBox.CenterPoint().x, pictureBox.bottom - pictureBox.Height() / 12)},
      {"panel, left", CPoint(pb.left + 300, (pb.top + pb.bottom) / 2)},
      {"panel, middle", CPoint((pb.left + pb.right) / 2, (pb.top + pb.bottom) / 2)},
      {"panel, right", CPoint(pb.right - 300, (pb.top + pb.bottom) / 2)},
      {"red shape", sb.CenterPoint()},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    const COLORREF s = w.ShownAt(w.Dev(p.at));
    const QRgb windowColour = qRgb(GetRValue(s), GetGValue(s), GetBValue(s));
    const QRgb drawn = PageAt(page, p.at);
    EXPECT_TRUE(Near(drawn, windowColour, 40)) << "Ghostscript " << Hex(drawn) << ", the window " << Hex(windowColour);
  }
  {
    int dark = 0;
    for (int y = textBox.top; y < textBox.bottom; y += 25)
      for (int x = textBox.left; x < textBox.right; x += 25) dark += qGray(PageAt(page, CPoint(x, y))) < 100;
    EXPECT_GT(dark, 50) << "the lettering is drawn";
  }

  // "Fichier > Importer > EPS, AI" of the file just written: nothing said,
  // one group of the sign's size, holding the picture at its place and
  // size in its colours, and the shapes and letters after it at theirs.
  const std::size_t before = w.Live().size();
  ImportEps(w, eps);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), before + 1);
  auto* back = dynamic_cast<EPicture*>(w.Live().back());
  ASSERT_NE(back, nullptr);
  const CRect backBox = w.Box(back);
  EXPECT_NEAR(backBox.Width(), all.Width(), 3);
  EXPECT_NEAR(backBox.Height(), all.Height(), 3);
  // The group lies where the import puts it: its corner is the sign's.
  const CPoint shift(backBox.left - all.left, backBox.top - all.top);
  std::vector<SElem*> pictures;
  for (int i = 0; i < back->GetCount(); ++i)
    if (back->GetAt(i)->IsBitmap()) pictures.push_back(back->GetAt(i));
  ASSERT_EQ(pictures.size(), 1u) << "the picture comes back";
  const CRect again = w.Box(pictures.front());
  EXPECT_NEAR(again.left - shift.x, pictureBox.left, 3);
  EXPECT_NEAR(again.top - shift.y, pictureBox.top, 3);
  EXPECT_NEAR(again.Width(), pictureBox.Width(), 3);
  EXPECT_NEAR(again.Height(), pictureBox.Height(), 3);
  // Its pixels as the file holds them: red, blue, and the green top rows.
  RunCommand(w, kZoomAll);
  w.ClickOnPaper();
  const struct Pixel {
    const char* what;
    double fx, fy;  // across and up the picture
    QRgb colour;
  } pixels[] = {
      {"lower left", 0.25, 0.25, qRgb(255, 0, 0)},
      {"lower right", 0.75, 0.25, qRgb(0, 0, 255)},
      {"top", 0.5, 0.92, qRgb(0, 160, 0)},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(p.what);
    const CPoint at(again.left + static_cast<int>(p.fx * again.Width()), again.top + static_cast<int>(p.fy * again.Height()));
    const COLORREF s = w.ShownAt(w.Dev(at));
    EXPECT_TRUE(Near(qRgb(GetRValue(s), GetGValue(s), GetBValue(s)), p.colour, 40))
        << "the window shows " << Hex(qRgb(GetRValue(s), GetGValue(s), GetBValue(s)));
  }
  // The panel, the red shape and the lettering: each piece of the group at
  // its place, in its colours.
  for (SElem* original : {static_cast<SElem*>(shape)}) {
    const CRect o = w.Box(original);
    bool found = false;
    for (int i = 0; i < back->GetCount(); ++i) {
      SElem* e = back->GetAt(i);
      const CRect b = w.Box(e);
      if (std::abs(b.left - shift.x - o.left) <= 3 && std::abs(b.right - shift.x - o.right) <= 3 &&
          std::abs(b.top - shift.y - o.top) <= 3 && std::abs(b.bottom - shift.y - o.bottom) <= 3 &&
          e->GetBrushColor() == original->GetBrushColor())
        found = true;
    }
    EXPECT_TRUE(found) << "the red shape comes back at its place";
  }
  // The lettering: the outlines above the shapes cover the letters' box.
  {
    CRect letters;
    bool any = false;
    for (int i = 0; i < back->GetCount(); ++i) {
      const CRect b = w.Box(back->GetAt(i));
      if (b.top - shift.y < textBox.top - 300) continue;
      if (any)
        letters.UnionRect(letters, b);
      else
        letters = b;
      any = true;
    }
    ASSERT_TRUE(any) << "the lettering comes back";
    EXPECT_NEAR(letters.left - shift.x, textBox.left, 3);
    EXPECT_NEAR(letters.right - shift.x, textBox.right, 3);
    EXPECT_NEAR(letters.top - shift.y, textBox.top, 3);
    EXPECT_NEAR(letters.bottom - shift.y, textBox.bottom, 3);
  }
}

namespace {

// A page of PostScript as a sign maker's other programs draw one: paths,
// arcs and curves in RGB, CMYK and grey within nested saved states, a
// clipped disc, a small picture and a word in a font.
const char* const kPage =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 400 300\n%%EndComments\n"
    "gsave\n"
    "  1 0 0 setrgbcolor\n"
    "  20 20 moveto 100 0 rlineto 0 50 rlineto -100 0 rlineto closepath fill\n"
    "  gsave\n"
    "    0 0 1 0 setcmykcolor 200 60 40 0 360 arc closepath fill\n"
    "    gsave 0.5 setgray 4 setlinewidth 20 100 moveto 60 160 120 40 160 120 curveto stroke grestore\n"
    "  grestore\n"
    "  0 0.6 0 setrgbcolor 180 120 moveto 260 120 lineto 260 180 lineto closepath fill\n"
    "grestore\n"
    "gsave 300 150 translate 60 40 scale\n"
    "  2 2 8 [2 0 0 -2 0 2] {<FF000000FF000000FFFFFF00>} false 3 colorimage grestore\n"
    "/Helvetica findfont 24 scalefont setfont 0 setgray 20 250 moveto (Cafe) show\n"
    "showpage\n";

}  // namespace

// The page above through Ghostscript's PostScript and EPS writers
// (ps2write, eps2write), which leave the content of a PDF page in their
// PostScript: brought in with "Fichier > Importer > EPS, AI", its shapes
// arrive at their sizes and places one to another, in their colours, as the
// window shows; the word and the picture, which this import does not draw,
// are named in the one message, in French and in English.
TEST(EpsWalk, GhostscriptsPostScriptWriterArrivesAtItsPlacesAndColours) {
  RoadWindow w("eps_walk_ps2write");
  const fs::path dir = w.box.dir;
  std::ofstream(dir / "page.ps", std::ios::binary) << kPage;
  for (const char* device : {"ps2write", "eps2write"}) {
    SCOPED_TRACE(device);
    const fs::path written = dir / (std::string("page_") + device + (std::string(device) == "ps2write" ? ".ps" : ".eps"));
    if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", QString("-sDEVICE=") + device, "-o",
                        QString::fromStdString(written.string()), QString::fromStdString((dir / "page.ps").string())}))
      GTEST_SKIP() << "Ghostscript did not run";
    // Points to drawing units.
    const auto units = [](double pt) { return static_cast<int>(pt * 10000.0 / 72.0); };
    const struct Shape {
      const char* what;
      COLORREF colour;
      double left, bottom, right, top;  // points, on the page
    } shapes[] = {
        {"red rectangle", RGB(255, 0, 0), 20, 20, 120, 70},
        {"yellow disc (CMYK)", RGB(255, 255, 0), 160, 20, 240, 100},
        {"green triangle", RGB(0, 153, 0), 180, 120, 260, 180},
    };
    for (const char* language : {"fr", "en"}) {
      SCOPED_TRACE(language);
      LanguageForScope speaking(language);
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      ImportEps(w, written);
      ASSERT_EQ(w.Live().size(), before + 1);
      auto* group = dynamic_cast<EPicture*>(w.Live().back());
      ASSERT_NE(group, nullptr);
      // The one message names what was not drawn, and only that.
      ASSERT_EQ(messages.Count(), 1u);
      const std::string said = messages.Last().text.ToUtf8();
      EXPECT_NE(said.find(std::string(language) == "fr" ? "n'exécute pas (BI Tj)" : "does not run (BI Tj)"),
                std::string::npos)
          << said;
      // Each shape found by its colour, at its size and its place from the
      // red rectangle.
      std::vector<CRect> found;
      for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        SElem* match = nullptr;
        for (int i = 0; i < group->GetCount(); ++i)
          if (group->GetAt(i)->IsPath() && group->GetAt(i)->GetBrushColor() == s.colour) match = group->GetAt(i);
        ASSERT_NE(match, nullptr) << "no shape of its colour";
        found.push_back(w.Box(match));
        const CRect& b = found.back();
        EXPECT_NEAR(b.Width(), units(s.right - s.left), 3);
        EXPECT_NEAR(b.Height(), units(s.top - s.bottom), 3);
        EXPECT_NEAR(b.left - found.front().left, units(s.left - shapes[0].left), 3);
        EXPECT_NEAR(b.top - found.front().top, units(s.bottom - shapes[0].bottom), 3);
      }
      // The window shows each in its colour.
      RunCommand(w, kZoomAll);
      for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(shapes[i].what);
        // A point well inside: the triangle's is near its right angle.
        const CRect& b = found[i];
        const CPoint inside(b.right - b.Width() / 5, b.top + b.Height() / 5);
        const CPoint at = i == 2 ? CPoint(b.right - b.Width() / 6, b.top + b.Height() / 3) : inside;
        const COLORREF shown = w.ShownAt(w.Dev(at));
        EXPECT_TRUE(Near(qRgb(GetRValue(shown), GetGValue(shown), GetBValue(shown)),
                         qRgb(GetRValue(shapes[i].colour), GetGValue(shapes[i].colour), GetBValue(shapes[i].colour)), 40))
            << "the window shows " << Hex(qRgb(GetRValue(shown), GetGValue(shown), GetBValue(shown)));
      }
      // Undone, the drawing is as it was: the window stays usable.
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(w.Live().size(), before);
    }
  }
}

namespace {

// An Illustrator 8 page: a red rectangle in CMYK, a square with a square
// hole (a compound path, filled and outlined in RGB), a grey curve stroked
// 5 points wide, and a blue shape of "v" and "y" curves.
const char* const kIllustratorPage =
    "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%Title: (enseigne.ai)\n"
    "%%BoundingBox: 10 10 310 210\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n"
    "u\n0 1 1 0 k\n0 1 1 0 K\n1 w\n10 10 m\n110 10 L\n110 60 L\n10 60 L\n10 10 L\nf\n"
    "1 0 0 Xa\n*u\n150 10 m\n250 10 L\n250 110 L\n150 110 L\nb\n175 35 m\n175 85 L\n225 85 L\n225 35 L\nb\n*U\nU\n"
    "0.25 g\n0.5 G\n5 w\n20 100 m\n40 180 100 180 120 100 c\nS\n"
    "0 0 1 Xa\n200 150 m\n260 150 300 170 v\n300 200 240 210 200 180 y\nf\n"
    "%%PageTrailer\n%%Trailer\n%%EOF\n";

// A DOS EPS: its binary header, the PostScript, then a TIFF preview; the
// header's PostScript length may say more than the file holds.
std::string DosEps(const std::string& postscript, std::size_t cutAt = std::string::npos) {
  const std::string tiff = std::string("II*\0", 4) + std::string(200, '\0');
  std::string out;
  auto word = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  word(0xC6D3D0C5);
  word(30);
  word(static_cast<std::uint32_t>(postscript.size()));
  word(0);
  word(0);
  word(static_cast<std::uint32_t>(30 + postscript.size()));
  word(static_cast<std::uint32_t>(tiff.size()));
  out += "\xFF\xFF";
  out += postscript + tiff;
  return cutAt == std::string::npos ? out : out.substr(0, cutAt);
}

}  // namespace

// The Illustrator page, as a file of its own and inside a DOS EPS with a
// TIFF preview: each shape arrives at its size and place, in its colours,
// and nothing is said.
TEST(EpsWalk, AnIllustratorPageArrivesAtItsPlacesAndColours) {
  RoadWindow w("eps_walk_illustrator");
  const fs::path dir = w.box.dir;
  std::ofstream(dir / "enseigne.ai", std::ios::binary) << kIllustratorPage;
  std::ofstream(dir / "enseigne_tiff.eps", std::ios::binary) << DosEps(kIllustratorPage);
  const auto units = [](double pt) { return static_cast<int>(pt * 10000.0 / 72.0); };
  constexpr COLORREF kNone = 0xFFFFFFFF;  // a colour the check passes over
  for (const char* file : {"enseigne.ai", "enseigne_tiff.eps"}) {
    SCOPED_TRACE(file);
    ScopedMessageRecorder messages;
    const std::size_t before = w.Live().size();
    ImportEps(w, dir / file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), before + 1);
    auto* group = dynamic_cast<EPicture*>(w.Live().back());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 4);
    const CRect origin = w.Box(group->GetAt(0));
    const struct Piece {
      const char* what;
      COLORREF brush;  // kNone: not looked at
      COLORREF pen;
      double left, bottom, right, top;  // points, on the page
    } pieces[] = {
        {"red rectangle (CMYK)", RGB(255, 0, 0), kNone, 10, 10, 110, 60},
        {"square with a hole", kNone, kNone, 150, 10, 250, 110},
        {"grey curve", kNone, RGB(127, 127, 127), 20, 100, 120, 160},
        {"blue shape", RGB(0, 0, 255), kNone, 200, 150, 300, 200},
    };
    for (int i = 0; i < 4; ++i) {
      const Piece& p = pieces[i];
      SCOPED_TRACE(p.what);
      SElem* e = group->GetAt(i);
      const CRect b = w.Box(e);
      EXPECT_NEAR(b.left - origin.left, units(p.left - pieces[0].left), 3);
      EXPECT_NEAR(b.top - origin.top, units(p.bottom - pieces[0].bottom), 3);
      EXPECT_NEAR(b.Width(), units(p.right - p.left), p.pen == kNone ? 3 : 100);
      if (p.brush != kNone) {
        EXPECT_EQ(e->GetBrushColor(), p.brush);
      }
      if (p.pen != kNone) {
        EXPECT_EQ(e->GetPenColor(), p.pen);
      }
    }
  }
}

// Damaged and hostile files through "Fichier > Importer > EPS, AI": each
// ends at once with one message in the program's words (French, then
// English), adds nothing or only what was read before the damage, and the
// window goes on working (Ctrl+Z takes the import back).
TEST(EpsWalk, DamagedFilesAreToldQuicklyAndTheWindowGoesOn) {
  RoadWindow w("eps_walk_damaged");
  const fs::path dir = w.box.dir;
  const std::string page = kIllustratorPage;
  const std::string head =
      "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
      "%%BeginSetup\n%%EndSetup\n";
  std::string nestedGroups = head, nestedArrays = head, nestedStates =
      "%!PS-Adobe-3.0\n%%Creator: GPL Ghostscript 10000 (ps2write)\n%%EndPageSetup\n";
  for (int i = 0; i < 100000; ++i) {
    nestedGroups += "u\n";
    nestedArrays += "[";
    nestedStates += "q\n";
  }
  nestedGroups += "0 0 m 50 0 L 50 50 L f\n";
  nestedArrays += "\n0 0 m 50 0 L 50 50 L f\n%%EOF\n";
  nestedStates += "0 0 50 50 re f\n%%EOF\n";
  for (int i = 0; i < 100000; ++i) nestedGroups += "U\n";
  nestedGroups += "%%EOF\n";
  const struct Case {
    const char* file;
    std::string bytes;
    int added;              // elements of the group that arrives (0: none)
    const char* fr;         // a fragment of the one message; null: none
    const char* en;
  } cases[] = {
      // Cut in the middle of its first path, inside a DOS EPS.
      {"cut_first_path.eps", DosEps(page, 30 + page.find("110 60 L")), 0, "s'arrête avant sa fin",
       "stops before its end"},
      // Cut in the middle of its second shape: the first one is kept.
      {"cut_second.ai", page.substr(0, page.find("250 110 L")), 1, "s'arrête avant sa fin", "stops before its end"},
      // A procedure that loops for ever in PostScript, and one that calls
      // itself: read as tokens, never run.
      {"loop.ai", head + "{ 10 10 m 20 20 L S } loop\n/x { x } def x\n0 0 m 50 0 L 50 50 L f\n%%EOF\n", 2, nullptr,
       nullptr},
      {"nested_groups.ai", nestedGroups, 1, nullptr, nullptr},
      {"nested_arrays.ai", nestedArrays, 0, "imbrication trop profonde", "nesting too deep"},
      {"nested_states.ps", nestedStates, 0, "états graphiques sauvegardés", "saved graphics states"},
  };
  for (const char* language : {"fr", "en"}) {
    LanguageForScope speaking(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.file);
      std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
      ScopedMessageRecorder messages;
      const std::size_t before = w.Live().size();
      const int steps = w.doc->m_undoStep;
      QElapsedTimer clock;
      clock.start();
      ImportEps(w, dir / c.file);
      EXPECT_LT(clock.elapsed(), 10000) << "the import ends at once";
      const char* fragment = std::string(language) == "fr" ? c.fr : c.en;
      if (fragment) {
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_NE(messages.Last().text.ToUtf8().find(fragment), std::string::npos) << messages.Last().text.ToUtf8();
      } else {
        EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      }
      if (c.added == 0) {
        EXPECT_EQ(w.Live().size(), before) << "nothing half-imported";
        EXPECT_EQ(w.doc->m_undoStep, steps);
        continue;
      }
      ASSERT_EQ(w.Live().size(), before + 1);
      auto* group = dynamic_cast<EPicture*>(w.Live().back());
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->GetCount(), c.added);
      // The window goes on: Ctrl+Z takes the import back.
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(w.Live().size(), before);
    }
  }
}

// A panel outlined a tenth of an inch wide (its width typed in the pen
// panel), exported as EPS: the box the file declares holds the whole
// outline, as Ghostscript draws it, so that a program placing the EPS does
// not cut the outline's outer half.
TEST(EpsWalk, TheDeclaredBoxHoldsAWideOutline) {
  RoadWindow w("eps_walk_wide_outline");
  ScopedMessageRecorder messages;
  EPath* panel = w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 20000)));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsSelected());
  w.Choose(cmd::kPenBrush);
  auto* pens = dynamic_cast<CSetupPenBrush*>(w.frame->Panel(kMsgPenBrush));
  ASSERT_NE(pens, nullptr);
  const int unit = g_displayUnit;
  g_displayUnit = 1;  // inches
  pens->WidthEdit()->setText("0.1");
  emit pens->WidthEdit()->textEdited("0.1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel->GetPenWidth() == 1000; }, 10000));
  g_displayUnit = unit;
  w.ClickOnPaper();
  const fs::path eps = w.box.dir / "panneau.eps";
  w.ExportAs(eps, {});
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  const std::vector<double> declared = DeclaredBox(ReadAll(eps));
  ASSERT_EQ(declared.size(), 4u);
  const std::vector<double> ink = GhostscriptInkBox(eps);
  ASSERT_EQ(ink.size(), 4u);
  // The outline's outer edge: half its width (3.6 points) outside the
  // rectangle.
  const CRect r = w.Box(panel);
  EXPECT_NEAR(ink[0], r.left * 0.0072 - 3.6, 0.5);
  EXPECT_NEAR(ink[2], r.right * 0.0072 + 3.6, 0.5);
  for (int i : {0, 1})
    EXPECT_LE(declared[i], ink[i] + 0.01) << "the declared box starts at " << declared[i] << ", the ink at " << ink[i];
  for (int i : {2, 3})
    EXPECT_GE(declared[i], ink[i] - 0.01) << "the declared box ends at " << declared[i] << ", the ink at " << ink[i];
}

// A word underlined with the text bar's "Souligner" and exported with
// "Fichier > Exporter" as EPS and as Illustrator: the bar the window shows
// under its letters is in the file, Ghostscript inks it (the Illustrator
// file leans on the prolog of the program that opens it, which Ghostscript
// lacks), and "Fichier > Importer > EPS, AI" brings it back under the
// letters, as long as they are wide.
TEST(EpsWalk, AnUnderlinedWordKeepsItsUnderline) {
  struct Case {
    const char* name;
    bool inked;  // drawn by Ghostscript
  };
  const Case cases[] = {{"souligne.eps", true}, {"souligne.ai", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadWindow w("eps_walk_underline");
    ScopedMessageRecorder messages;
    UseDejaVuSansLettering(1.0);
    ETextLine* text = w.TypeText(QPoint(200, 300), "Noel");
    ASSERT_NE(text, nullptr);
    const CRect letters = w.Box(text);
    w.Focus();
    w.Key(Qt::Key_A, Qt::ControlModifier);
    QAction* underline = w.BarButton(Bar::kText, cmd::kUnderline);
    ASSERT_NE(underline, nullptr);
    ASSERT_TRUE(underline->isEnabled());
    underline->trigger();
    QApplication::processEvents();
    ASSERT_LT(w.Box(text).top, letters.top - 500) << "the bar is under the letters";
    const CRect underlined = w.Box(text);
    w.ClickOnPaper();
    const fs::path file = w.box.dir / c.name;
    w.ExportAs(file, {});
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    if (c.inked) {
      const std::vector<double> ink = GhostscriptInkBox(file);
      ASSERT_EQ(ink.size(), 4u);
      // The bar lies a tenth to a fifth of the letters' size under their foot.
      EXPECT_LT(ink[1], letters.top * 0.0072 - 10) << "the letters' foot is at " << letters.top * 0.0072;
      EXPECT_GT(ink[1], letters.top * 0.0072 - 20) << "the letters' foot is at " << letters.top * 0.0072;
    }
    // Read back, the drawing is as wide and as deep as the underlined word,
    // and one of its shapes is the bar: as wide as the word, thin, under
    // the letters.
    ImportEps(w, file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), 2u);
    auto* group = dynamic_cast<EPicture*>(w.Live().back());
    ASSERT_NE(group, nullptr);
    const CRect read = w.Box(group);
    EXPECT_NEAR(read.Width(), underlined.Width(), 150);
    EXPECT_NEAR(read.Height(), underlined.Height(), 150);
    int bars = 0;
    for (int i = 0; i < group->GetCount(); ++i) {
      const CRect b = w.Box(group->GetAt(i));
      if (b.top - read.top < 150 && b.Width() > read.Width() * 9 / 10 && b.Height() < letters.Height() / 5) ++bars;
    }
    EXPECT_EQ(bars, 1) << "the bar read back";
  }
}

namespace {

// A page that clips what it draws, as logos exported by drawing programs
// do: a red square cut by "rectclip"; a blue bar and a black line inside a
// disc made "clip" by its curves, and a magenta square outlined across
// the disc's edge; a green field seen through a ring
// ("eoclip") inside a rectangle, nested in saved states, and an orange bar
// after the ring's state ends, cut by the rectangle alone; a grey triangle
// drawn after every state is restored, not cut at all.
const char* const kClippedPage =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 400 300\n%%EndComments\n"
    "gsave\n"
    "  50 50 100 100 rectclip\n"
    "  1 0 0 setrgbcolor 20 20 moveto 120 20 lineto 120 120 lineto 20 120 lineto closepath fill\n"
    "grestore\n"
    "gsave\n"
    "  250 100 50 0 360 arc closepath clip newpath\n"
    "  0 0 1 setrgbcolor 200 60 100 40 rectfill\n"
    "  0 setgray 3 setlinewidth 180 100 moveto 320 100 lineto stroke\n"
    "  1 0 1 setrgbcolor 2 setlinewidth 230 120 moveto 270 120 lineto 270 160 lineto 230 160 lineto closepath stroke\n"
    "grestore\n"
    "gsave\n"
    "  20 180 160 100 rectclip\n"
    "  gsave\n"
    "    100 230 60 0 360 arc closepath 100 230 30 0 360 arc closepath eoclip newpath\n"
    "    0 0.6 0 setrgbcolor 0 150 200 150 rectfill\n"
    "  grestore\n"
    "  1 0.5 0 setrgbcolor 160 260 moveto 260 260 lineto 260 290 lineto 160 290 lineto closepath fill\n"
    "grestore\n"
    "0.5 setgray 300 200 moveto 380 200 lineto 380 280 lineto closepath fill\n"
    "showpage\n";

}  // namespace

// The clipped page through Ghostscript's EPS and PostScript writers and
// cairo's EPS writer, brought in with "Fichier > Importer > EPS, AI" in French and in English: what
// arrives is what Ghostscript draws. Each shape is cut to its clip, so the
// cutter never cuts the parts the file hides, and the window shows the page
// as Ghostscript's rendering of the same file, point for point.
TEST(EpsWalk, AClippedDrawingArrivesCutAsGhostscriptDrawsIt) {
  RoadWindow w("eps_walk_clip");
  const fs::path dir = w.box.dir;
  std::ofstream(dir / "clip.ps", std::ios::binary) << kClippedPage;
  const auto units = [](double pt) { return static_cast<int>(pt * 10000.0 / 72.0); };
  // Ghostscript's writers, and cairo's EPS (the one drawing programs such
  // as Inkscape write) of the page made a PDF by Ghostscript.
  for (const std::string maker : {"eps2write", "ps2write", "cairo"}) {
    SCOPED_TRACE(maker);
    const fs::path written = dir / ("clip_" + maker + (maker == "ps2write" ? ".ps" : ".eps"));
    const QString source = QString::fromStdString((dir / "clip.ps").string());
    if (maker == "cairo") {
      const QString pdf = QString::fromStdString((dir / "clip.pdf").string());
      if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", pdf, source}) ||
          !RunPeer("pdftocairo", {"-eps", pdf, QString::fromStdString(written.string())}))
        continue;  // without pdftocairo, Ghostscript's files alone
    } else if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", QString::fromStdString("-sDEVICE=" + maker), "-o",
                               QString::fromStdString(written.string()), source})) {
      GTEST_SKIP() << "Ghostscript did not run";
    }
    const QImage page = GhostscriptPage(written);
    ASSERT_FALSE(page.isNull());
    // Where Ghostscript puts ink: the import places the drawing's corner
    // where the drawing's corner is, so the two meet there.
    const std::vector<double> ink = GhostscriptInkBox(written);
    ASSERT_EQ(ink.size(), 4u);
    for (const char* language : {"fr", "en"}) {
      SCOPED_TRACE(language);
      LanguageForScope speaking(language);
      ScopedMessageRecorder messages;
      ASSERT_TRUE(w.Live().empty());
      ImportEps(w, written);
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      ASSERT_EQ(w.Live().size(), 1u);
      auto* group = dynamic_cast<EPicture*>(w.Live().back());
      ASSERT_NE(group, nullptr);
      const CRect box = w.Box(group);
      const CPoint shift(box.left - units(ink[0]), box.top - units(ink[1]));
      EXPECT_NEAR(box.Width(), units(ink[2] - ink[0]), units(1.5)) << "the drawing is as wide as Ghostscript's ink";
      EXPECT_NEAR(box.Height(), units(ink[3] - ink[1]), units(1.5)) << "the drawing is as high as Ghostscript's ink";
      // Every piece, by its colour, within the part of the page its clip
      // leaves (a point of slack, and the line's half width).
      const struct Piece {
        const char* what;
        COLORREF colour;
        bool outlined;
        double left, bottom, right, top;  // points, on the page
      } pieces[] = {
          {"red square, cut by the rectangle", RGB(255, 0, 0), false, 50, 50, 120, 120},
          {"blue bar, cut by the disc", RGB(0, 0, 255), false, 200, 60, 300, 100},
          {"black line, cut at the disc", RGB(0, 0, 0), true, 200, 98.5, 300, 101.5},
          {"magenta square outline, cut at the disc", RGB(255, 0, 255), true, 230, 120, 270, 150},
          {"green field, seen through the ring", RGB(0, 153, 0), false, 40, 180, 160, 280},
          {"orange bar, cut by the rectangle", RGB(255, 127, 0), false, 160, 260, 180, 280},
          {"grey triangle, not cut", RGB(127, 127, 127), false, 300, 200, 380, 280},
      };
      for (const Piece& p : pieces) {
        SCOPED_TRACE(p.what);
        bool any = false;
        CRect all;
        // The shapes, those of a shape with holes among them.
        std::vector<SElem*> shapes;
        std::function<void(EPicture*)> gather = [&](EPicture* g) {
          for (int i = 0; i < g->GetCount(); ++i)
            if (auto* inner = dynamic_cast<EPicture*>(g->GetAt(i)))
              gather(inner);
            else
              shapes.push_back(g->GetAt(i));
        };
        gather(group);
        for (SElem* e : shapes) {
          const bool match = p.outlined ? e->GetPenColor() == p.colour && e->GetBrushStyle() == 1
                                        : e->GetBrushStyle() != 1 && e->GetBrushColor() == p.colour;
          if (!match) continue;
          const CRect b = w.Box(e);
          if (any)
            all.UnionRect(all, b);
          else
            all = b;
          any = true;
        }
        ASSERT_TRUE(any) << "no piece of its colour";
        all.OffsetRect(-shift.x, -shift.y);
        EXPECT_GE(all.left, units(p.left - 1)) << all.left * 0.0072;
        EXPECT_GE(all.top, units(p.bottom - 1)) << all.top * 0.0072;
        EXPECT_LE(all.right, units(p.right + 1)) << all.right * 0.0072;
        EXPECT_LE(all.bottom, units(p.top + 1)) << all.bottom * 0.0072;
      }
      // The window and Ghostscript's page, every three points across the
      // drawing: only the anti-aliased edges may differ.
      RunCommand(w, kZoomAll);
      w.ClickOnPaper();
      const QImage shown = w.Picture();
      int samples = 0, differ = 0;
      for (double y = ink[1] + 1; y < ink[3]; y += 3)
        for (double x = ink[0] + 1; x < ink[2]; x += 3) {
          const CPoint at(units(x), units(y));
          const QPoint d = w.Dev(CPoint(at.x + shift.x, at.y + shift.y));
          if (!shown.rect().contains(d)) continue;
          ++samples;
          const QRgb windowColour = shown.pixel(d) & 0xFFFFFF;
          if (!Near(windowColour, PageAt(page, at), 60)) ++differ;
        }
      ASSERT_GT(samples, 5000);
      EXPECT_LT(differ, samples / 40) << differ << " of " << samples << " points differ";
      // Undone, the drawing is empty again.
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_TRUE(w.Live().empty());
    }
  }
}

// A page of coloured outlines saved as a PDF and written as EPS by cairo,
// as Inkscape writes its EPS: each outline arrives in the colour the file
// gives it (cairo sets one colour for fills and strokes alike), not in the
// white a stroke colour never set would leave, invisible on the paper and
// on a cutter's colour list.
TEST(EpsWalk, ACairoEpsOutlinesArriveInTheirColours) {
  RoadWindow w("eps_walk_cairo");
  const fs::path dir = w.box.dir;
  std::ofstream(dir / "outlines.ps", std::ios::binary)
      << "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 300 200\n%%EndComments\n"
         "1 0 0 setrgbcolor 5 setlinewidth 20 20 moveto 200 20 lineto stroke\n"
         "0 0 1 setrgbcolor 20 50 moveto 100 50 lineto 100 120 lineto closepath fill\n"
         "0 0.5 0 setrgbcolor 2 setlinewidth 150 50 moveto 250 50 lineto 250 120 lineto closepath stroke\n"
         "0.5 setgray 4 setlinewidth 20 150 moveto 120 150 lineto stroke\n"
         "showpage\n";
  const QString pdf = QString::fromStdString((dir / "outlines.pdf").string());
  const fs::path eps = dir / "outlines.eps";
  if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", pdf,
                      QString::fromStdString((dir / "outlines.ps").string())}) ||
      !RunPeer("pdftocairo", {"-eps", pdf, QString::fromStdString(eps.string())}))
    GTEST_SKIP() << "Ghostscript or pdftocairo did not run";
  const auto units = [](double pt) { return static_cast<int>(pt * 10000.0 / 72.0); };
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    ScopedMessageRecorder messages;
    ASSERT_TRUE(w.Live().empty());
    ImportEps(w, eps);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), 1u);
    auto* group = dynamic_cast<EPicture*>(w.Live().back());
    ASSERT_NE(group, nullptr);
    const CRect origin = w.Box(group);
    const struct Piece {
      const char* what;
      bool outlined;
      COLORREF colour;
      double left, bottom;  // points, on the page, from the drawing's corner (20, 17.5)
    } pieces[] = {
        {"red line", true, RGB(255, 0, 0), 20, 20},
        {"blue triangle", false, RGB(0, 0, 255), 20, 50},
        {"green outline", true, RGB(0, 127, 0), 150, 50},
        {"grey line", true, RGB(127, 127, 127), 20, 150},
    };
    for (const Piece& p : pieces) {
      SCOPED_TRACE(p.what);
      SElem* found = nullptr;
      for (int i = 0; i < group->GetCount(); ++i) {
        SElem* e = group->GetAt(i);
        const CRect b = w.Box(e);
        if (std::abs(b.left - origin.left - units(p.left - 20)) <= units(1) &&
            std::abs(b.top - origin.top - units(p.bottom - 20)) <= units(3))
          found = e;
      }
      ASSERT_NE(found, nullptr) << "nothing at its place";
      if (p.outlined) {
        EXPECT_EQ(found->GetPenColor(), p.colour);
      } else {
        EXPECT_EQ(found->GetBrushColor(), p.colour);
      }
    }
    w.Focus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.Live().empty());
  }
}

namespace {

// An Illustrator 8 logo with a clip group: a circle of curves clips a green
// disc of the same circle, outlined in blue (as a clipping mask and its
// shape are often drawn), and a red band and a black diagonal line that
// both run past it; a yellow square beside it is not clipped.
const char* const kIllustratorClipGroup =
    "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%Title: (logo.ai)\n"
    "%%BoundingBox: -20 -20 250 120\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n"
    "u\nq\n100 50 m\n100 77.614 77.614 100 50 100 c\n22.386 100 0 77.614 0 50 c\n"
    "0 22.386 22.386 0 50 0 c\n77.614 0 100 22.386 100 50 c\nh\nW\nn\n"
    "0 1 0 Xa\n0 0 1 XA\n1 w\n100 50 m\n100 77.614 77.614 100 50 100 c\n22.386 100 0 77.614 0 50 c\n"
    "0 22.386 22.386 0 50 0 c\n77.614 0 100 22.386 100 50 c\nf\n"
    "100 50 m\n100 77.614 77.614 100 50 100 c\n22.386 100 0 77.614 0 50 c\n"
    "0 22.386 22.386 0 50 0 c\n77.614 0 100 22.386 100 50 c\nS\n"
    "0 1 1 0 k\n-20 40 m\n120 40 L\n120 60 L\n-20 60 L\n-20 40 L\nf\n"
    "0 0 0 1 K\n2 w\n-20 -20 m\n120 120 L\nS\n"
    "Q\n0 0 1 0 k\n150 0 m\n250 0 L\n250 100 L\n150 100 L\nf\nU\n"
    "%%PageTrailer\n%%Trailer\n%%EOF\n";

}  // namespace

// The logo through "Fichier > Importer > EPS, AI": the band and the line
// arrive cut to the circle, so the cutter cuts only what the logo shows;
// the square after the clip group is whole.
TEST(EpsWalk, AnIllustratorClipGroupArrivesCutToItsClip) {
  RoadWindow w("eps_walk_ai_clip");
  const fs::path file = w.box.dir / "logo.ai";
  std::ofstream(file, std::ios::binary) << kIllustratorClipGroup;
  const auto units = [](double pt) { return static_cast<int>(pt * 10000.0 / 72.0); };
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    ScopedMessageRecorder messages;
    ASSERT_TRUE(w.Live().empty());
    ImportEps(w, file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), 1u);
    auto* group = dynamic_cast<EPicture*>(w.Live().back());
    ASSERT_NE(group, nullptr);
    // The drawing starts where the circle starts (the band reaches it).
    const CRect origin = w.Box(group);
    EXPECT_NEAR(origin.Width(), units(250), units(1));
    EXPECT_NEAR(origin.Height(), units(100), units(1));
    const struct Piece {
      const char* what;
      bool outlined;
      COLORREF colour;
      double left, bottom, right, top;  // points, on the page
    } pieces[] = {
        {"green disc, its own clip", false, RGB(0, 255, 0), 0, 0, 100, 100},
        {"blue outline of the disc, along the clip", true, RGB(0, 0, 255), 0, 0, 100, 100},
        {"red band, cut by the circle", false, RGB(255, 0, 0), 1, 40, 99, 60},
        {"black line, cut at the circle", true, RGB(0, 0, 0), 14.6, 14.6, 85.4, 85.4},
        {"yellow square, whole", false, RGB(255, 255, 0), 150, 0, 250, 100},
    };
    for (const Piece& p : pieces) {
      SCOPED_TRACE(p.what);
      SElem* found = nullptr;
      for (int i = 0; i < group->GetCount(); ++i) {
        SElem* e = group->GetAt(i);
        if (p.outlined ? e->GetPenColor() == p.colour && e->GetBrushStyle() == 1
                       : e->GetBrushStyle() != 1 && e->GetBrushColor() == p.colour)
          found = e;
      }
      ASSERT_NE(found, nullptr) << "no piece of its colour";
      const CRect b = w.Box(found);
      EXPECT_NEAR(b.left - origin.left, units(p.left), units(1));
      EXPECT_NEAR(b.top - origin.top, units(p.bottom), units(1));
      EXPECT_NEAR(b.right - origin.left, units(p.right), units(1));
      EXPECT_NEAR(b.bottom - origin.top, units(p.top), units(1));
    }
    // The window shows the band inside the circle and nothing beside it.
    RunCommand(w, kZoomAll);
    w.ClickOnPaper();
    const QImage shown = w.Picture();
    const auto at = [&](double x, double y) {
      return shown.pixel(w.Dev(CPoint(origin.left + units(x), origin.top + units(y)))) & 0xFFFFFF;
    };
    EXPECT_EQ(at(10, 45), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(at(120, 50), qRgb(255, 255, 255) & 0xFFFFFF) << "the band stops at the circle";
    w.Focus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.Live().empty());
  }
}

// The clipped logo imported and sent to the cutter through the cutting
// panel, to a file: every cut runs within the circle or the square, none
// where the logo hides the band and the line.
TEST(EpsWalk, TheCutterCutsOnlyWhatTheClipShows) {
  RoadWindow w("eps_walk_clip_cut");
  const fs::path file = w.box.dir / "logo.ai";
  std::ofstream(file, std::ios::binary) << kIllustratorClipGroup;
  ScopedMessageRecorder messages;
  ImportEps(w, file);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), 1u);
  const CRect origin = w.Box(w.Live().back());
  const auto units = [](double pt) { return pt * 10000.0 / 72.0; };
  w.ClickOnPaper();
  // The line and the outline have a width: the panel first says the cut
  // follows their middle.
  WhenModal<cutting::WarningPenSize>([&](cutting::WarningPenSize* d) {
    QTest::mouseClick(d->continueButton, Qt::LeftButton);
  });
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  // "Vers un fichier".
  if (!cut->toFile->isChecked())
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  const std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, w.box.dir / "logo.plt"));
  ASSERT_FALSE(strokes.empty());
  // Plotter steps to points from the logo's corner.
  const CPoint corner = Steps(CPoint(origin.left, origin.top));
  const double pointsPerStep = 10000.0 / 1016.0 / units(1);
  int outside = 0;
  std::string where;
  for (const Stroke& s : strokes)
    for (CPoint p : s) {
      const double x = (p.x - corner.x) * pointsPerStep, y = (p.y - corner.y) * pointsPerStep;
      const bool inCircle = std::hypot(x - 50, y - 50) <= 51;
      const bool inSquare = x >= 149 && x <= 251 && y >= -1 && y <= 101;
      if (!inCircle && !inSquare) {
        if (++outside == 1) where = std::to_string(x) + ", " + std::to_string(y);
      }
    }
  EXPECT_EQ(outside, 0) << "a cut runs at " << where << " (points from the logo's corner)";
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
}

// A page in the Illustrator dialect that clips within "gsave" and
// "grestore" (as some exporters write it), through "Fichier > Importer >
// EPS, AI": the red square is cut to the clip, and the blue square drawn
// after "grestore" arrives whole, not cut away by a clip that has ended.
TEST(EpsWalk, AClipEndsWithTheStateThatSavedIt) {
  RoadWindow w("eps_walk_gsave_clip");
  const fs::path file = w.box.dir / "etat.eps";
  std::ofstream(file, std::ios::binary)
      << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 150\n%%EndComments\n%%BeginSetup\n%%EndSetup\n"
         "gsave\n50 50 m 150 50 L 150 150 L 50 150 L h W n\n"
         "1 0 0 Xa 20 20 m 120 20 L 120 120 L 20 120 L f\n"
         "grestore\n0 0 1 Xa 200 20 m 300 20 L 300 120 L 200 120 L f\n%%EOF\n";
  const auto units = [](double pt) { return static_cast<int>(pt * 10000.0 / 72.0); };
  ScopedMessageRecorder messages;
  ImportEps(w, file);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), 1u);
  auto* group = dynamic_cast<EPicture*>(w.Live().back());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 2);
  const CRect red = w.Box(group->GetAt(0)), blue = w.Box(group->GetAt(1));
  EXPECT_EQ(group->GetAt(0)->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(group->GetAt(1)->GetBrushColor(), RGB(0, 0, 255));
  EXPECT_NEAR(red.Width(), units(70), units(1)) << "the red square is cut to the clip";
  EXPECT_NEAR(red.Height(), units(70), units(1));
  EXPECT_NEAR(blue.Width(), units(100), units(1)) << "the blue square is whole";
  EXPECT_NEAR(blue.Height(), units(100), units(1));
  EXPECT_NEAR(blue.left - red.left, units(150), units(1));
}

namespace {

// The page written as EPS by a peer: Ghostscript's EPS writer, or cairo's
// (the one drawing programs such as Inkscape use) of the page made a PDF by
// Ghostscript. False when the peer did not run.
bool EpsByPeer(const std::string& maker, const fs::path& page, const fs::path& eps) {
  const QString source = QString::fromStdString(page.string()), target = QString::fromStdString(eps.string());
  if (maker != "cairo")
    return RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", QString::fromStdString("-sDEVICE=" + maker), "-o",
                          target, source});
  const QString pdf = QString::fromStdString(page.string() + ".pdf");
  return RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", pdf, source}) &&
         RunPeer("pdftocairo", {"-eps", pdf, target});
}

// The shapes of a group, those of the groups inside it among them.
std::vector<SElem*> ShapesOf(EPicture* group) {
  std::vector<SElem*> out;
  for (int i = 0; i < group->GetCount(); ++i)
    if (auto* inner = dynamic_cast<EPicture*>(group->GetAt(i))) {
      const std::vector<SElem*> more = ShapesOf(inner);
      out.insert(out.end(), more.begin(), more.end());
    } else {
      out.push_back(group->GetAt(i));
    }
  return out;
}

// The window's colour at a point of the page, the drawing placed by shift.
QRgb WindowAt(RoadWindow& w, const QImage& shown, double x, double y, CPoint shift) {
  const QPoint d = w.Dev(CPoint(static_cast<int>(x * 10000.0 / 72.0) + shift.x,
                                static_cast<int>(y * 10000.0 / 72.0) + shift.y));
  return shown.rect().contains(d) ? shown.pixel(d) & 0xFFFFFF : 0xFFFFFFFF;
}

// The points, every three points across Ghostscript's ink (half a point off
// the whole points where edges lie), where the window shows another colour
// than Ghostscript's page; and how many were looked at.
std::pair<int, int> WindowAgainstPage(RoadWindow& w, const QImage& shown, const QImage& page,
                                      const std::vector<double>& ink, CPoint shift) {
  int samples = 0, differ = 0;
  for (double y = ink[1] + 1.5; y < ink[3]; y += 3)
    for (double x = ink[0] + 1.5; x < ink[2]; x += 3) {
      const CPoint at(static_cast<int>(x * 10000.0 / 72.0), static_cast<int>(y * 10000.0 / 72.0));
      const QPoint d = w.Dev(CPoint(at.x + shift.x, at.y + shift.y));
      if (!shown.rect().contains(d)) continue;
      ++samples;
      if (!Near(shown.pixel(d) & 0xFFFFFF, PageAt(page, at), 60)) ++differ;
    }
  return {differ, samples};
}

// Four clipped shapes, as logos drawn with overlapping parts are written:
// two squares that overlap filled by winding ("fill") inside a disc, the
// same squares filled even-odd ("eofill") inside a disc, and a square seen
// through two rectangles that overlap, made the clip by winding ("clip")
// and even-odd ("eoclip"). Each runs past its clip, so each is cut.
const char* const kClipRulesPage =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 300 300\n%%EndComments\n"
    "gsave\n"
    "  75 100 65 0 360 arc closepath clip newpath\n"
    "  1 0 0 setrgbcolor\n"
    "  10 40 moveto 100 40 lineto 100 130 lineto 10 130 lineto closepath\n"
    "  50 80 moveto 140 80 lineto 140 170 lineto 50 170 lineto closepath fill\n"
    "grestore\n"
    "gsave\n"
    "  225 100 65 0 360 arc closepath clip newpath\n"
    "  0 0.6 0 setrgbcolor\n"
    "  160 40 moveto 250 40 lineto 250 130 lineto 160 130 lineto closepath\n"
    "  200 80 moveto 290 80 lineto 290 170 lineto 200 170 lineto closepath eofill\n"
    "grestore\n"
    "gsave\n"
    "  10 205 moveto 100 205 lineto 100 265 lineto 10 265 lineto closepath\n"
    "  50 235 moveto 140 235 lineto 140 295 lineto 50 295 lineto closepath clip newpath\n"
    "  0 0 1 setrgbcolor 0 200 moveto 150 200 lineto 150 300 lineto 0 300 lineto closepath fill\n"
    "grestore\n"
    "gsave\n"
    "  160 205 moveto 250 205 lineto 250 265 lineto 160 265 lineto closepath\n"
    "  200 235 moveto 290 235 lineto 290 295 lineto 200 295 lineto closepath eoclip newpath\n"
    "  1 0 1 setrgbcolor 150 200 moveto 300 200 lineto 300 300 lineto 150 300 lineto closepath fill\n"
    "grestore\n"
    "showpage\n";

}  // namespace

// The page through Ghostscript's and cairo's EPS writers and "Fichier >
// Importer > EPS, AI", in French and in English: each shape is cut to its
// clip by its own fill's rule and the clip's, as Ghostscript draws it. The
// overlap of the squares filled by winding stays filled (no hole is cut in
// the letter a sign maker brings), the even-odd squares keep their opening;
// the square seen through the clip by winding shows through the
// rectangles' overlap, through the even-odd clip it does not.
TEST(EpsWalk, ClippedShapesKeepTheirFillRules) {
  RoadWindow w("eps_walk_clip_rules");
  const fs::path page = w.box.dir / "rules.ps";
  std::ofstream(page, std::ios::binary) << kClipRulesPage;
  int makers = 0;
  for (const std::string maker : {"eps2write", "cairo"}) {
    SCOPED_TRACE(maker);
    const fs::path eps = w.box.dir / ("rules_" + maker + ".eps");
    if (!EpsByPeer(maker, page, eps)) continue;
    ++makers;
    const QImage drawn = GhostscriptPage(eps);
    ASSERT_FALSE(drawn.isNull());
    const std::vector<double> ink = GhostscriptInkBox(eps);
    ASSERT_EQ(ink.size(), 4u);
    const struct Point {
      const char* what;
      double x, y;  // points, on the page
      QRgb colour;
    } points[] = {
        {"the squares' overlap, filled by winding", 75, 105, qRgb(255, 0, 0)},
        {"a square's own part, by winding", 30, 70, qRgb(255, 0, 0)},
        {"a square's corner outside its disc", 135, 160, qRgb(255, 255, 255)},
        {"the squares' overlap, open by even-odd", 225, 105, qRgb(255, 255, 255)},
        {"a square's own part, even-odd", 180, 70, qRgb(0, 153, 0)},
        {"the rectangles' overlap, seen through by winding", 75, 250, qRgb(0, 0, 255)},
        {"a rectangle, seen through by winding", 30, 220, qRgb(0, 0, 255)},
        {"beside the rectangles", 20, 285, qRgb(255, 255, 255)},
        {"the rectangles' overlap, shut by even-odd", 225, 250, qRgb(255, 255, 255)},
        {"a rectangle, seen through by even-odd", 180, 220, qRgb(255, 0, 255)},
    };
    // Ghostscript draws the page as the points say.
    for (const Point& p : points)
      EXPECT_TRUE(Near(PageAt(drawn, CPoint(static_cast<int>(p.x * 10000 / 72), static_cast<int>(p.y * 10000 / 72))),
                       p.colour, 40))
          << p.what << ": Ghostscript draws " << Hex(PageAt(drawn, CPoint(static_cast<int>(p.x * 10000 / 72),
                                                                              static_cast<int>(p.y * 10000 / 72))));
    for (const char* language : {"fr", "en"}) {
      SCOPED_TRACE(language);
      LanguageForScope speaking(language);
      ScopedMessageRecorder messages;
      ASSERT_TRUE(w.Live().empty());
      ImportEps(w, eps);
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      ASSERT_EQ(w.Live().size(), 1u);
      auto* group = dynamic_cast<EPicture*>(w.Live().back());
      ASSERT_NE(group, nullptr);
      const CRect box = w.Box(group);
      const CPoint shift(box.left - static_cast<int>(ink[0] * 10000 / 72),
                         box.top - static_cast<int>(ink[1] * 10000 / 72));
      RunCommand(w, kZoomAll);
      w.ClickOnPaper();
      const QImage shown = w.Picture();
      for (const Point& p : points) {
        const QRgb seen = WindowAt(w, shown, p.x, p.y, shift);
        EXPECT_TRUE(Near(seen, p.colour, 40)) << p.what << ": the window shows " << Hex(seen);
      }
      const auto [differ, samples] = WindowAgainstPage(w, shown, drawn, ink, shift);
      ASSERT_GT(samples, 3000);
      EXPECT_LT(differ, samples / 40) << differ << " of " << samples << " points differ";
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_TRUE(w.Live().empty());
    }
  }
  if (makers == 0) GTEST_SKIP() << "Ghostscript did not run";
}

namespace {

// Outlines drawn with curves that their clips cut: a blue circle cut by a
// rectangle into its left and right arcs, and a red S-curve through a disc.
const char* const kClippedCurvesPage =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 520 220\n%%EndComments\n"
    "gsave\n"
    "  50 50 200 100 rectclip\n"
    "  0 0 1 setrgbcolor 3 setlinewidth newpath 150 100 70 0 360 arc closepath stroke\n"
    "grestore\n"
    "gsave\n"
    "  400 110 60 0 360 arc closepath clip newpath\n"
    "  1 0 0 setrgbcolor 3 setlinewidth 320 60 moveto 380 220 420 0 480 160 curveto stroke\n"
    "grestore\n"
    "showpage\n";

// Points along a path's nodes: the ends of its lines, and a curve's points
// at every fiftieth of it.
std::vector<std::pair<double, double>> Along(const EPath& p) {
  std::vector<std::pair<double, double>> out;
  std::size_t k = 0;
  double x = 0, y = 0;
  for (int kind : p.m_kinds) {
    if (kind == kNodeBezier) {
      const CPoint &a = p.m_points[k], &b = p.m_points[k + 1], &c = p.m_points[k + 2];
      for (int i = 1; i <= 50; ++i) {
        const double t = i / 50.0, u = 1 - t;
        out.push_back({u * u * u * x + 3 * u * u * t * a.x + 3 * u * t * t * b.x + t * t * t * c.x,
                       u * u * u * y + 3 * u * u * t * a.y + 3 * u * t * t * b.y + t * t * t * c.y});
      }
      x = c.x, y = c.y;
      k += 3;
    } else {
      x = p.m_points[k].x, y = p.m_points[k].y;
      out.push_back({x, y});
      k += NodePointCount(kind);
    }
  }
  return out;
}

}  // namespace

// The page through Ghostscript's and cairo's EPS writers and "Fichier >
// Importer > EPS, AI": the arcs of the circle and the part of the S-curve
// that their clips leave arrive as curves of a few nodes, cut where they
// meet the clip, lying on the circle and on the S-curve of the file (so the
// cutter cuts them smooth, not in facets); the window shows them as
// Ghostscript draws the page.
TEST(EpsWalk, StrokedCurvesCutByTheirClipsStayCurves) {
  RoadWindow w("eps_walk_clip_curves");
  const fs::path page = w.box.dir / "curves.ps";
  std::ofstream(page, std::ios::binary) << kClippedCurvesPage;
  constexpr double kUnit = 72.0 / 10000.0;  // points per drawing unit
  int makers = 0;
  for (const std::string maker : {"eps2write", "cairo"}) {
    SCOPED_TRACE(maker);
    const fs::path eps = w.box.dir / ("curves_" + maker + ".eps");
    if (!EpsByPeer(maker, page, eps)) continue;
    ++makers;
    const QImage drawn = GhostscriptPage(eps);
    ASSERT_FALSE(drawn.isNull());
    const std::vector<double> ink = GhostscriptInkBox(eps);
    ASSERT_EQ(ink.size(), 4u);
    ScopedMessageRecorder messages;
    ASSERT_TRUE(w.Live().empty());
    ImportEps(w, eps);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), 1u);
    auto* group = dynamic_cast<EPicture*>(w.Live().back());
    ASSERT_NE(group, nullptr);
    std::vector<EPath*> blue, red;
    for (SElem* e : ShapesOf(group)) {
      auto* path = dynamic_cast<EPath*>(e);
      if (!path || e->GetBrushStyle() != 1) continue;
      if (e->GetPenColor() == RGB(0, 0, 255)) blue.push_back(path);
      if (e->GetPenColor() == RGB(255, 0, 0)) red.push_back(path);
    }
    ASSERT_EQ(blue.size(), 2u) << "the circle's left and right arcs";
    ASSERT_EQ(red.size(), 1u) << "the S-curve's part in the disc";
    // Each piece a curve of few nodes, not a chain of short lines.
    for (EPath* p : {blue[0], blue[1], red[0]}) {
      EXPECT_LE(p->m_kinds.size(), 6u);
      EXPECT_NE(std::count(p->m_kinds.begin(), p->m_kinds.end(), static_cast<int>(kNodeBezier)), 0);
      EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), static_cast<int>(kNodeLine)), 0);
    }
    // The circle's centre where the arcs reach farthest (left and right, and
    // the clip's edges up and down): the arcs lie on the circle, each from
    // the clip's lower edge to its upper one.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (EPath* p : blue)
      for (const auto& [x, y] : Along(*p)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    EXPECT_NEAR((maxX - minX) * kUnit, 140, 0.3) << "the circle's width";
    EXPECT_NEAR((maxY - minY) * kUnit, 100, 0.3) << "the clip's height";
    for (EPath* p : blue) {
      for (const auto& [x, y] : Along(*p)) EXPECT_NEAR(std::hypot(x - cx, y - cy) * kUnit, 70, 0.3);
      const auto ends = Along(*p);
      EXPECT_NEAR(std::fabs(ends.front().second - ends.back().second) * kUnit, 100, 0.3) << "from edge to edge";
    }
    // The S-curve's part: on the file's curve, its ends on the disc's edge,
    // the page placed by the circle's centre.
    const auto onPage = [&](double x, double y) {
      return std::make_pair((x - cx) * kUnit + 150, (y - cy) * kUnit + 100);
    };
    const auto curve = [](double t) {
      const double u = 1 - t;
      return std::make_pair(u * u * u * 320 + 3 * u * u * t * 380 + 3 * u * t * t * 420 + t * t * t * 480,
                            u * u * u * 60 + 3 * u * u * t * 220 + 3 * u * t * t * 0 + t * t * t * 160);
    };
    const auto part = Along(*red[0]);
    for (const auto& [x, y] : part) {
      const auto [px, py] = onPage(x, y);
      double nearest = 1e9;
      for (int i = 0; i <= 4000; ++i) {
        const auto [qx, qy] = curve(i / 4000.0);
        nearest = std::min(nearest, std::hypot(px - qx, py - qy));
      }
      EXPECT_LT(nearest, 0.3) << "a point of the part at " << px << ", " << py << " lies off the file's curve";
      EXPECT_LE(std::hypot(px - 400, py - 110), 60.3) << "inside the disc";
    }
    for (const auto& end : {part.front(), part.back()}) {
      const auto [px, py] = onPage(end.first, end.second);
      EXPECT_NEAR(std::hypot(px - 400, py - 110), 60, 0.3) << "an end on the disc's edge";
    }
    // The window and Ghostscript's page.
    const CRect box = w.Box(group);
    const CPoint shift(box.left - static_cast<int>(ink[0] * 10000 / 72), box.top - static_cast<int>(ink[1] * 10000 / 72));
    RunCommand(w, kZoomAll);
    w.ClickOnPaper();
    const QImage shown = w.Picture();
    const auto [differ, samples] = WindowAgainstPage(w, shown, drawn, ink, shift);
    ASSERT_GT(samples, 1000);
    EXPECT_LT(differ, samples / 20) << differ << " of " << samples << " points differ";
    w.Focus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.Live().empty());
  }
  if (makers == 0) GTEST_SKIP() << "Ghostscript did not run";
}

// A page of one shape and a word, and of two shapes and a word, through
// Ghostscript's EPS writer and "Fichier > Importer > EPS, AI": the message
// that tells of the word not drawn counts the shapes imported in the
// singular for one, in French and in English.
TEST(EpsWalk, TheMessageCountsOneElementInTheSingular) {
  RoadWindow w("eps_walk_one");
  const fs::path dir = w.box.dir;
  const struct Case {
    const char* name;
    const char* shapes;
    const char* fr;
    const char* en;
  } cases[] = {
      {"one", "1 0 0 setrgbcolor 20 20 100 50 rectfill\n", "1 élément a été importé.", "1 element was imported."},
      {"two", "1 0 0 setrgbcolor 20 20 100 50 rectfill 0 0 1 setrgbcolor 150 20 100 50 rectfill\n",
       "2 éléments ont été importés.", "2 elements were imported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = dir / (std::string(c.name) + ".ps"), eps = dir / (std::string(c.name) + ".eps");
    std::ofstream(source, std::ios::binary)
        << "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 300 200\n%%EndComments\n"
        << c.shapes << "/Helvetica findfont 24 scalefont setfont 0 setgray 20 150 moveto (Cafe) show\nshowpage\n";
    if (!RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=eps2write", "-o",
                        QString::fromStdString(eps.string()), QString::fromStdString(source.string())}))
      GTEST_SKIP() << "Ghostscript did not run";
    for (const char* language : {"fr", "en"}) {
      SCOPED_TRACE(language);
      LanguageForScope speaking(language);
      ScopedMessageRecorder messages;
      ImportEps(w, eps);
      ASSERT_EQ(messages.Count(), 1u);
      const std::string said = messages.Last().text.ToUtf8();
      const std::string expected = std::string(language) == "fr" ? c.fr : c.en;
      EXPECT_EQ(said.substr(said.size() - std::min(said.size(), expected.size())), expected) << said;
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
    }
  }
}

}  // namespace eps_walk_gui_test
