// The gradient editor walked from the main window as a sign maker uses it:
// stops added, dragged, deleted and recoloured on the stop bar, the kinds
// (rectangular, circular, an image texture taken from a folder whose name
// has accents), an angle typed with a decimal comma, Cancel that changes
// nothing and OK that does; the gradient seen on screen, saved, reopened.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "app/testing/file_dialog_answer.h"
#include "app/testing/road_window.h"
#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "color/widgets/gradient_editor.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "tools/tool.h"
#include "tools/tool_color.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace gradient_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// The pen rescale default as the program starts it, for the time of a test
// (an element stores it, and reading a drawing sets it again in every
// element).
struct RescaleAsAtStart {
  int kept = PenRescaleSetting;
  RescaleAsAtStart() { PenRescaleSetting = 1; }
  ~RescaleAsAtStart() { PenRescaleSetting = kept; }
};

void Mouse(CColor* d, QEvent::Type type, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {}) {
  const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent ev(type, QPointF(p), QPointF(d->mapToGlobal(p)), b, held, mods);
  QApplication::sendEvent(d, &ev);
}

// The point of the stop bar at a position (0 to 100).
QPoint BarPoint(CColor* d, double position) {
  const QRect bar = d->StopBarRect();
  return QPoint(d->Stops().StopX(position), bar.top() + bar.height() - 2);
}

void Drag(CColor* d, QPoint a, QPoint b) {
  Mouse(d, QEvent::MouseButtonPress, a, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) Mouse(d, QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
  Mouse(d, QEvent::MouseButtonRelease, b, Qt::NoButton);
}

QPushButton* Button(CColor* d, const char* text) {
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == QString::fromUtf8(text)) return b;
  ADD_FAILURE() << text << " is not a button of the editor";
  return nullptr;
}

// A picture of four bands, red, green, blue and yellow from the left.
void WriteBands(const std::filesystem::path& file) {
  QImage image(40, 40, QImage::Format_RGB32);
  const QRgb bands[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, bands[x / 10]);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
}

// A rectangle drawn with its bar tool, then chosen alone with the selection
// tool by a click on its left side.
EPath* DrawSelectedRectangle(RoadWindow& w) {
  EPath* shape = w.DrawRectangle(QPoint(100, 180), QPoint(500, 420));
  if (shape == nullptr) return nullptr;
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.ClickOnPaper();
  w.Click(w.Dev(CPoint(w.Box(shape).left, (w.Box(shape).top + w.Box(shape).bottom) / 2)));
  return shape;
}

std::vector<COLORREF> StopColours(const SGradient& g) {
  std::vector<COLORREF> out;
  for (const auto& s : g.m_colors) out.push_back(s.m_color);
  return out;
}

}  // namespace

// Stops edited with the mouse, a kind chosen in the list, an angle typed
// with a comma: OK puts exactly that on the rectangle, seen on screen, and
// kept on saving. Cancel afterwards leaves the rectangle and the tool's
// gradient alone.
TEST(GradientWalk, StopsKindsAndAngleReachTheShapeOnOkAndNotOnCancel) {
  RescaleAsAtStart rescale;
  RoadWindow w("gradient_walk_stops");
  EPath* shape = DrawSelectedRectangle(w);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->IsSelected());
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

  bool edited = false;
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    ASSERT_EQ(d->Stops().m_stops.size(), 3u);
    // The middle stop recoloured red, a new stop added at a quarter and
    // recoloured blue, dragged to three quarters; a copy of it left at 75
    // with Shift and dragged off the bar: deleted.
    pavrino::app::testing::WhenModal<QColorDialog>([](QColorDialog* c) {
      c->setCurrentColor(QColor(255, 0, 0));
      c->accept();
    });
    {
      const QPoint p = BarPoint(d, 50);
      QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), QPointF(d->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(d, &dbl);
    }
    Mouse(d, QEvent::MouseButtonPress, BarPoint(d, 25), Qt::LeftButton);
    Mouse(d, QEvent::MouseButtonRelease, BarPoint(d, 25), Qt::NoButton);
    EXPECT_EQ(d->Stops().m_stops.size(), 4u);
    EXPECT_EQ(d->CountEdit()->text(), QString("4"));
    pavrino::app::testing::WhenModal<QColorDialog>([](QColorDialog* c) {
      c->setCurrentColor(QColor(0, 0, 255));
      c->accept();
    });
    {
      const QPoint p = BarPoint(d, 25);
      QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), QPointF(d->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(d, &dbl);
    }
    Drag(d, BarPoint(d, 25), BarPoint(d, 75));
    Mouse(d, QEvent::MouseButtonPress, BarPoint(d, 75), Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 1; i <= 4; ++i)
      Mouse(d, QEvent::MouseMove, BarPoint(d, 75) + QPoint(0, 12 * i), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(d, QEvent::MouseButtonRelease, BarPoint(d, 75) + QPoint(0, 48), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(d->Stops().m_stops.size(), 4u) << "the copy dragged off the bar is gone";
    // Rectangular, and an angle of 30 degrees typed as "30,0".
    auto* kinds = d->findChild<QComboBox*>();
    ASSERT_NE(kinds, nullptr);
    kinds->setCurrentIndex(1);
    d->AngleEdit()->setFocus();
    d->AngleEdit()->selectAll();
    QTest::keyClicks(d->AngleEdit(), "30,0");
    EXPECT_EQ(d->Angle(), 30);
    // Pasted whole, as the user copied it from elsewhere: the degrees
    // before the comma count, the rest is dropped.
    d->AngleEdit()->selectAll();
    d->AngleEdit()->insert("45,5");
    EXPECT_EQ(d->Angle(), 45);
    d->AngleEdit()->selectAll();
    d->AngleEdit()->insert(" 30,0");
    EXPECT_EQ(d->Angle(), 30);
    d->repaint();
    edited = true;
    QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(edited);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.Choose(cmd::kApplyGradient);
  w.OneStep(before, steps, "gradient");
  ASSERT_NE(shape->m_gradient, nullptr);
  ASSERT_EQ(shape->m_fillMode, 1);
  EXPECT_EQ(shape->m_gradient->m_kind, 4);
  EXPECT_EQ(shape->m_gradient->m_angle, 30);
  const std::vector<COLORREF> stops = StopColours(*shape->m_gradient);
  EXPECT_EQ(stops, (std::vector<COLORREF>{RGB(0, 0, 0), kRed, kBlue, RGB(255, 255, 255)}));
  ASSERT_EQ(shape->m_gradient->m_colors.size(), 4u);
  EXPECT_NEAR(shape->m_gradient->m_colors[2].m_position, 75, 1.0);
  // On screen: not a flat fill.
  w.ClickOnPaper();
  const CRect box = w.DeviceBox(shape);
  const COLORREF centre = w.ShownAt(QPoint(box.CenterPoint().x, box.CenterPoint().y));
  const COLORREF corner = w.ShownAt(QPoint(box.left + 6, box.top + 6));
  EXPECT_NE(centre, corner);

  // Cancel after changing everything: nothing changes, and the editor comes
  // back with the rectangle's gradient.
  w.Click(w.Dev(CPoint(w.Box(shape).left + 2000, w.Box(shape).top + 2000)));
  ASSERT_TRUE(shape->IsSelected());
  const auto applied = w.Bytes();
  bool cancelled = false;
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    EXPECT_EQ(d->Stops().m_stops.size(), 4u);
    EXPECT_EQ(d->KindIndex(), 1);
    EXPECT_EQ(d->AngleEdit()->text(), QString("30"));
    QTest::mouseClick(Button(d, "Réinitialiser"), Qt::LeftButton);
    d->findChild<QComboBox*>()->setCurrentIndex(2);
    Mouse(d, QEvent::MouseButtonPress, BarPoint(d, 60), Qt::LeftButton);
    Mouse(d, QEvent::MouseButtonRelease, BarPoint(d, 60), Qt::NoButton);
    cancelled = true;
    QTest::mouseClick(Button(d, "Annuler"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(w.Bytes(), applied);
  bool seen = false;
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    EXPECT_EQ(d->Stops().m_stops.size(), 4u);
    EXPECT_EQ(d->KindIndex(), 1);
    seen = true;
    QTest::mouseClick(Button(d, "Annuler"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientSetup);
  EXPECT_TRUE(seen);
  EXPECT_EQ(w.Bytes(), applied);
  w.Choose(cmd::kApplyGradient);
  EXPECT_EQ(StopColours(*shape->m_gradient), stops) << "the tool kept the gradient of before the cancelled edit";

  // Saved and opened again.
  w.ExpectTheSameAfterReopening("gradient_stops.ovn");
  EPath* back = w.LivePaths().front();
  ASSERT_NE(back->m_gradient, nullptr);
  EXPECT_EQ(back->m_gradient->m_kind, 4);
  EXPECT_EQ(back->m_gradient->m_angle, 30);
  EXPECT_EQ(StopColours(*back->m_gradient), stops);
  EXPECT_EQ(w.ShownAt(QPoint(box.CenterPoint().x, box.CenterPoint().y)), centre);
}

// The number of colours typed in the editor's box, one digit after the
// other as a user types it: the bar holds that many stops (a first digit too
// small for a count waits for the next), and OK puts them on the shape.
TEST(GradientWalk, ATypedNumberOfColoursGivesThatManyStops) {
  RescaleAsAtStart rescale;
  RoadWindow w("gradient_walk_count");
  EPath* shape = DrawSelectedRectangle(w);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->IsSelected());
  const struct {
    const char* typed;
    std::size_t stops;
  } rows[] = {{"6", 6}, {"12", 12}, {"4", 4}, {"3", 3}};
  bool typed = false;
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.typed);
      d->CountEdit()->setFocus();
      d->CountEdit()->selectAll();
      QTest::keyClicks(d->CountEdit(), row.typed);
      EXPECT_EQ(d->Stops().m_stops.size(), row.stops);
    }
    // "3" put right: 8.
    QTest::keyClick(d->CountEdit(), Qt::Key_Backspace);
    QTest::keyClicks(d->CountEdit(), "8");
    EXPECT_EQ(d->Stops().m_stops.size(), 8u);
    typed = true;
    QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(typed);
  w.Choose(cmd::kApplyGradient);
  ASSERT_NE(shape->m_gradient, nullptr);
  EXPECT_EQ(shape->m_gradient->m_colors.size(), 8u);
}

// "Image": the texture chosen in a folder named with accents, tiled on the
// rectangle; shown, saved and opened again with its picture; the editor
// opens in that folder the next time.
TEST(GradientWalk, AnImageTextureFromAFolderWithAccents) {
  RescaleAsAtStart rescale;
  RoadWindow w("gradient_walk_image");
  const std::filesystem::path folder = w.box.dir / std::filesystem::path(u8"Images été");
  std::filesystem::create_directories(folder);
  const std::filesystem::path picture = folder / std::filesystem::path(u8"bandes été.png");
  WriteBands(picture);
  EPath* shape = DrawSelectedRectangle(w);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->IsSelected());

  bool loaded = false;
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    pavrino::app::testing::WhenModal<QFileDialog>([picture](QFileDialog* f) { AnswerFileDialog(f, picture); });
    d->findChild<QComboBox*>()->setCurrentIndex(3);  // "Image": the import opens
    d->repaint();
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->ImageLoaded(); }, 5000));
    loaded = d->ImageLoaded();
    QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(loaded);
  w.Choose(cmd::kApplyGradient);
  ASSERT_NE(shape->m_gradient, nullptr);
  EXPECT_EQ(shape->m_gradient->m_kind, 5);
  // The picture's colours on screen.
  w.ClickOnPaper();
  const CRect box = w.DeviceBox(shape);
  const auto seen = [&](COLORREF c) { return w.Shown(c, box) > 0; };
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)}) EXPECT_TRUE(seen(c)) << std::hex << c;

  // The next import starts in that folder.
  std::filesystem::path offered;
  bool again = false;
  w.Click(w.Dev(CPoint(w.Box(shape).left + 2000, w.Box(shape).top + 2000)));
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    EXPECT_EQ(d->KindIndex(), 3);
    EXPECT_TRUE(d->ImageLoaded());
    pavrino::app::testing::WhenModal<QFileDialog>([&offered](QFileDialog* f) {
      offered = PathFromQString(f->directory().absolutePath());
      f->reject();
    });
    QTest::mouseClick(d->ImportButton(), Qt::LeftButton);
    again = true;
    QTest::mouseClick(Button(d, "Annuler"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(again);
  EXPECT_EQ(offered, folder);

  w.ExpectTheSameAfterReopening("gradient_image.ovn");
  EPath* back = w.LivePaths().front();
  ASSERT_NE(back->m_gradient, nullptr);
  EXPECT_EQ(back->m_gradient->m_kind, 5);
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)}) EXPECT_TRUE(seen(c)) << std::hex << c;

  // Printed to a PDF: the page shows the picture's four colours.
  if (QProcess::execute("gs", {"-v"}) != 0) GTEST_SKIP() << "Ghostscript is not installed";
  const std::filesystem::path pdf = w.box.dir / "texture.pdf", png = w.box.dir / "texture.png";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r50",
                  QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
  ASSERT_TRUE(gs.waitForFinished(60000));
  const QImage page(QString::fromStdString(png.string()));
  ASSERT_FALSE(page.isNull());
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)}) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        n += std::abs(qRed(p) - GetRValue(c)) + std::abs(qGreen(p) - GetGValue(c)) + std::abs(qBlue(p) - GetBValue(c)) <= 12;
      }
    EXPECT_GT(n, 20) << std::hex << c << " printed";
  }
}

// "Importer" pressed again over a loaded texture and its file window closed
// without a file: the texture stays. "Réinitialiser" afterwards gives the
// linear gradient its controls back, the level slider with them.
TEST(GradientWalk, AClosedFileWindowKeepsTheTextureAndResetGivesTheLevelBack) {
  RescaleAsAtStart rescale;
  RoadWindow w("gradient_walk_no_texture");
  // The gradient tool as the program starts it, without a texture.
  static_cast<SToolColGradient*>(FindTool(kToolColGradient))->SetGradient(std::make_unique<SGradient>());
  const std::filesystem::path picture = w.box.dir / "bands.png";
  WriteBands(picture);
  EPath* shape = DrawSelectedRectangle(w);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->IsSelected());
  bool walked = false;
  pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
    pavrino::app::testing::WhenModal<QFileDialog>([picture](QFileDialog* f) { AnswerFileDialog(f, picture); });
    d->findChild<QComboBox*>()->setCurrentIndex(3);
    d->repaint();
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->ImageLoaded(); }, 5000));
    EXPECT_FALSE(d->LevelSlider()->isEnabled());
    bool asked = false;
    pavrino::app::testing::WhenModal<QFileDialog>([&asked](QFileDialog* f) {
      asked = true;
      f->reject();
    });
    QTest::mouseClick(d->ImportButton(), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(d->KindIndex(), 3);
    EXPECT_TRUE(d->ImageLoaded());
    QTest::mouseClick(Button(d, "Réinitialiser"), Qt::LeftButton);
    EXPECT_EQ(d->KindIndex(), 0);
    EXPECT_TRUE(d->AngleEdit()->isEnabled());
    EXPECT_TRUE(d->LevelSlider()->isEnabled());
    EXPECT_FALSE(d->ImportButton()->isEnabled());
    walked = true;
    QTest::mouseClick(Button(d, "Annuler"), Qt::LeftButton);
  });
  w.Choose(cmd::kGradientTool);
  EXPECT_TRUE(walked);
}

// A damaged picture chosen as the texture: a .png file holding text, a .jpg
// cut short in its header. The editor tells that the picture cannot be read, in French
// and in English, and keeps the gradient it had: the texture loaded before,
// or else the linear gradient; the shape takes that gradient on OK.
TEST(GradientWalk, ADamagedPictureIsToldAndTheGradientStays) {
  const char* const unsupported[2] = {
      "Le fichier < %s > est dans un format que ce programme ne sait pas lire (format non supporté).",
      "The file < %s > is in a format this program cannot read (format not supported)."};
  const char* const damaged[2] = {"Le fichier image < %s > est endommagé.", "The image file < %s > is damaged."};
  const struct {
    const char* file;
    const char* language;
    const char* words;
    bool textureBefore;
  } rows[] = {
      {"notes.png", "fr", unsupported[0], false},
      {"notes.png", "en", unsupported[1], true},
      {"cut.jpg", "en", damaged[1], false},
      {"cut.jpg", "fr", damaged[0], true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + (row.textureBefore ? " over a texture" : ""));
    RescaleAsAtStart rescale;
    LanguageForScope language(row.language);
    RoadWindow w("gradient_walk_damaged");
    const std::filesystem::path bands = w.box.dir / "bands.png";
    WriteBands(bands);
    const std::filesystem::path file = w.box.dir / row.file;
    if (file.extension() == ".png") {
      std::ofstream(file) << "Not a picture, only a line of text.\n";
    } else {
      QImage photo(200, 200, QImage::Format_RGB32);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) photo.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
      ASSERT_TRUE(photo.save(QString::fromStdString(file.string()), "JPG"));
      std::filesystem::resize_file(file, 100);  // cut before its pixels begin
    }
    std::string told = row.words;
    told.replace(told.find("%s"), 2, file.string());
    // The gradient tool as the program starts it, without a texture.
    static_cast<SToolColGradient*>(FindTool(kToolColGradient))->SetGradient(std::make_unique<SGradient>());
    EPath* shape = DrawSelectedRectangle(w);
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->IsSelected());
    bool walked = false;
    pavrino::app::testing::WhenModal<CColor>([&](CColor* d) {
      if (row.textureBefore) {
        pavrino::app::testing::WhenModal<QFileDialog>([&](QFileDialog* f) { AnswerFileDialog(f, bands); });
        d->findChild<QComboBox*>()->setCurrentIndex(3);
        d->repaint();
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->ImageLoaded(); }, 5000));
      }
      const QImage before = d->RenderPreview();
      ScopedMessageRecorder messages;
      pavrino::app::testing::WhenModal<QFileDialog>([&](QFileDialog* f) { AnswerFileDialog(f, file); });
      if (row.textureBefore) {
        QTest::mouseClick(d->ImportButton(), Qt::LeftButton);
      } else {
        d->findChild<QComboBox*>()->setCurrentIndex(3);  // "Image": the import opens
        d->repaint();
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->KindIndex() == 0; }, 5000));
      }
      QApplication::processEvents();
      EXPECT_EQ(messages.Count(), 1u);
      if (messages.Count() > 0) {
        EXPECT_EQ(messages.Last().text.ToUtf8(), told);
      }
      EXPECT_EQ(d->KindIndex(), row.textureBefore ? 3 : 0);
      EXPECT_EQ(d->ImageLoaded(), row.textureBefore);
      EXPECT_TRUE(d->RenderPreview() == before) << "the preview as before the damaged file";
      walked = true;
      QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
    });
    w.Choose(cmd::kGradientTool);
    ASSERT_TRUE(walked);
    w.Choose(cmd::kApplyGradient);
    ASSERT_NE(shape->m_gradient, nullptr);
    EXPECT_EQ(shape->m_gradient->m_kind, row.textureBefore ? 5 : 0);
  }
}

}  // namespace gradient_walk_gui_test
