// What a new user meets on the first start, through the main window: the
// Tools palette beside the drawing (not over it), the start-up screen's
// named buttons and their tips, the page-size window's units and picture,
// the rulers' labels and the pen width box.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QToolTip>
#include <QtTest/QTest>
#include <cmath>
#include <fstream>

#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/colour/color_commands.h"
#include "app/help/help_commands.h"
#include "app/help/start_screen.h"
#include "app/shell/texts.h"
#include "app/colour/palette_window.h"
#include "app/testing/drawing_window.h"
#include "app/testing/new_drawing.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "app/testing/text_in_language.h"
#include "fonts/font_maker.h"
#include "fonts/shipped_fonts.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "view/view.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kZoomWindow = 33110, kZoomAllWithPage = 33113;

QRect Global(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// A button of the Tools palette clicked.
void Press(CMainFrame* f, CommandId id) {
  f->Commands().UpdateAll();
  auto* palette = static_cast<FixToolBar*>(f->BarWidget(Bar::kToolsPalette));
  for (QToolBar* column : palette->Columns())
    for (QAction* a : column->actions())
      if (a->data().toUInt() == id) {
        QWidget* button = column->widgetForAction(a);
        ASSERT_TRUE(button && button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        return;
      }
  ADD_FAILURE() << id << " is not on the Tools palette";
}

// File > Nouveau answered with a size in a unit.
void NewDrawing(CMainFrame* f, PageUnit unit, const char* width, const char* height) {
  WhenModal<CNouvelleJob>([=](CNouvelleJob* d) {
    d->UnitButton(unit)->click();
    d->WidthEdit()->setText(width);
    d->HeightEdit()->setText(height);
    d->accept();
  });
  ChooseIn(f, cmd::kFileNew);
}

// The page of the active drawing as the view shows it, in screen pixels.
QRect PageOnScreen(CChildFrame* child) {
  SViewWidget* view = child->DrawingView();
  SView& v = view->View();
  const CRect page = v.GetPageRect();
  CRect dev = v.DocToDevRect(page.left, page.bottom, page.right, page.top);
  dev.NormalizeRect();
  return QRect(view->mapToGlobal(QPoint(dev.left, dev.top)), QSize(dev.Width(), dev.Height()));
}

}  // namespace

// A first start on screens of several sizes: the palette lies beside the
// bars, rulers and page, all its buttons in view and its title whole. (A
// window on a laptop's 768-pixel screen is some 700 pixels high once the
// desktop's panel and the title take their share; a netbook's 600.)
TEST(FirstStart, TheToolsPaletteLeavesTheBarsRulersAndPageInView) {
  for (const QSize size : {QSize(1600, 1000), QSize(1280, 800), QSize(1024, 768), QSize(1366, 700), QSize(1280, 650),
                           QSize(1024, 560)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    Sandbox box("first_start_palette");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    f->resize(size);
    f->show();
    NewDrawing(f, PageUnit::kInch, "11", "8.5");
    Press(f, kZoomAllWithPage);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    QWidget* palette = f->BarWidget(Bar::kToolsPalette);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isVisible());
    const QRect tools = palette->isWindow() ? palette->frameGeometry() : Global(palette);
    QToolBar* standard = f->ToolBar(Bar::kStandard);
    const QRect firstButton = Global(standard->widgetForAction(standard->actions().front()));
    EXPECT_FALSE(tools.intersects(firstButton));
    EXPECT_FALSE(tools.intersects(Global(standard)));
    EXPECT_FALSE(tools.intersects(Global(child->VerticalRuler())));
    EXPECT_FALSE(tools.intersects(Global(child->HorizontalRuler())));
    const QRect page = PageOnScreen(child);
    EXPECT_FALSE(tools.intersects(page));
    EXPECT_TRUE(Global(child->DrawingView()).contains(page));
    // Every tool's button shows whole inside the palette (in as many
    // columns as the height needs), once each and in the bar's order, and
    // the title reads whole along the side it runs on (beside the float and
    // close buttons).
    auto* columns = static_cast<FixToolBar*>(palette);
    std::vector<unsigned> shown;
    for (QToolBar* column : columns->Columns())
      for (QAction* a : column->actions()) {
        if (a->isSeparator()) continue;
        QWidget* button = column->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->data().toUInt();
        EXPECT_TRUE(Global(palette).contains(Global(button))) << a->data().toUInt();
        shown.push_back(a->data().toUInt());
      }
    std::vector<unsigned> expected;
    for (const BarInfo& info : BarTable())
      if (info.bar == Bar::kToolsPalette)
        for (unsigned id : info.buttons)
          if (id != 0 && f->Commands().Has(id)) expected.push_back(id);
    EXPECT_EQ(shown, expected);
    if (size.height() >= 1000) {
      EXPECT_EQ(columns->Columns().size(), 1u) << "one column where the side is tall enough";
    }
    auto* dock = qobject_cast<QDockWidget*>(palette);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QString::fromStdString(AppText(2334)));
    const bool vertical = dock->features() & QDockWidget::DockWidgetVerticalTitleBar;
    const int room = (vertical ? dock->height() : dock->width()) - 2 * dock->style()->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin) - 40;
    EXPECT_GT(room, QFontMetrics(dock->font()).horizontalAdvance(dock->windowTitle()));
    // A tool of the palette still works from there: the text tool, and the
    // last tool, in the last column on a short screen.
    Press(f, 33077);
    f->Commands().UpdateAll();
    EXPECT_TRUE(f->Commands().Action(33077)->isChecked());
    Press(f, expected.back());
    // Floating, the tools stand in one column; docked again, they fold
    // again.
    const std::size_t folded = columns->Columns().size();
    dock->setFloating(true);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(columns->Columns().size(), 1u);
    EXPECT_TRUE(columns->Columns().front()->widgetForAction(columns->Columns().front()->actions().back())->isVisible());
    dock->setFloating(false);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(columns->Columns().size(), folded);
    // The window made taller and short again: the palette follows.
    f->resize(1600, 1000);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(columns->Columns().size(), 1u);
    f->resize(size);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(columns->Columns().size(), folded);
    child->Document().SetModified(false);
    f->close();
  }
}

// The start-up screen's three buttons carry their names and tips in the
// program's language; the help button says so when the help cannot show.
TEST(FirstStart, TheStartScreensButtonsSayWhatTheyDoInBothLanguages) {
  Sandbox box("first_start_screen");
  struct Row {
    OuvertureLogiciel::Zone zone;
    const char* label;
    const char* tip;
  };
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    SetStringLanguage(lang);
    const std::vector<Row> rows = lang == std::string("fr")
        ? std::vector<Row>{{OuvertureLogiciel::kZoneNew, "Nouveau", "Crée un nouveau document"},
                           {OuvertureLogiciel::kZoneOpen, "Ouvrir", "Ouvre un document existant"},
                           {OuvertureLogiciel::kZoneHelp, "Aide", "Ouvre l'aide de Pavrino dans le navigateur Web"}}
        : std::vector<Row>{{OuvertureLogiciel::kZoneNew, "New", "Create a new document"},
                           {OuvertureLogiciel::kZoneOpen, "Open", "Open an existing document"},
                           {OuvertureLogiciel::kZoneHelp, "Help", "Opens Pavrino's help in the web browser"}};
    OuvertureLogiciel screen(nullptr, 96);
    screen.show();
    QApplication::processEvents();
    const QImage picture = screen.grab().toImage();
    for (const Row& r : rows) {
      EXPECT_EQ(OuvertureLogiciel::ZoneLabel(r.zone).toStdString(), r.label);
      // The name is written on the button: dark letters right of its picture.
      const QRect where = OuvertureLogiciel::LabelRect(r.zone);
      EXPECT_TRUE(OuvertureLogiciel::ZoneRect(r.zone).contains(where));
      int ink = 0;
      for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x) ink += qGray(picture.pixel(x, y)) < 110;
      EXPECT_GT(ink, 25) << r.label;
      // The whole name: none of it cut.
      EXPECT_GE(where.width(), QFontMetrics(OuvertureLogiciel::LabelFont()).horizontalAdvance(r.label)) << r.label;
      // The pointer resting on it shows the tip.
      const QPoint at = OuvertureLogiciel::ZoneRect(r.zone).center();
      QHelpEvent help(QEvent::ToolTip, at, screen.mapToGlobal(at));
      QApplication::sendEvent(&screen, &help);
      EXPECT_EQ(QToolTip::text().toStdString(), r.tip);
    }
    // Between the buttons, no tip.
    QHelpEvent between(QEvent::ToolTip, QPoint(185, 195), screen.mapToGlobal(QPoint(185, 195)));
    QApplication::sendEvent(&screen, &between);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
    screen.close();
  }
  SetStringLanguage("fr");

  // The help button: the page opens; when no browser starts, or there is no
  // page, a message says why and the screen stays.
  std::vector<QUrl> opened;
  bool browserStarts = true;
  auto savedOpener = DesktopOpener();
  DesktopOpener() = [&](const QUrl& url) {
    if (browserStarts) opened.push_back(url);
    return browserStarts;
  };
  OuvertureLogiciel screen(nullptr, 96);
  screen.show();
  QApplication::processEvents();
  const QPoint help = OuvertureLogiciel::ZoneRect(OuvertureLogiciel::kZoneHelp).center();
  {
    ScopedMessageRecorder messages;
    QTest::mouseClick(&screen, Qt::LeftButton, {}, help);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(QFile::exists(opened[0].toLocalFile()));
    EXPECT_EQ(messages.Count(), 0u);
  }
  {
    browserStarts = false;
    ScopedMessageRecorder messages;
    QTest::mouseClick(&screen, Qt::LeftButton, {}, help);
    ASSERT_EQ(messages.Count(), 1u);
    const std::string text = messages.Last().text.ToUtf8();
    EXPECT_NE(text.find("aucun navigateur Web n'a pu démarrer"), std::string::npos) << text;
    EXPECT_NE(text.find("Pavrino.htm"), std::string::npos) << text;
    EXPECT_TRUE(screen.isVisible());
  }
  {
    // A data folder without the help page.
    browserStarts = true;
    const fs::path empty = box.dir / "no_help";
    fs::create_directories(empty / "help");
    const QByteArray saved = qgetenv("PAVRINO_DATA_DIR");
    qputenv("PAVRINO_DATA_DIR", QByteArray::fromStdString(empty.string()));
    ScopedMessageRecorder messages;
    QTest::mouseClick(&screen, Qt::LeftButton, {}, help);
    if (saved.isEmpty())
      qunsetenv("PAVRINO_DATA_DIR");
    else
      qputenv("PAVRINO_DATA_DIR", saved);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.ToUtf8().find("est introuvable"), std::string::npos) << messages.Last().text.ToUtf8();
    EXPECT_EQ(opened.size(), 1u);
  }
  DesktopOpener() = savedOpener;
  screen.close();
}

// The page-size window of File > Nouveau: switching units converts the size
// typed, the picture takes the size's shape, and the next start follows the
// unit the page was given in.
// The standard vector font in the user's font folder, named in whatever
// letters the disk it came from gave it: on the first start new lettering is
// in that font, not in a TrueType face; the text tool's letters read it.
TEST(FirstStart, NewLetteringIsInTheStandardVectorFontWhateverTheCaseOfItsFiles) {
  struct Names {
    const char* font;
    const char* index;
  };
  // Nothing in the folder: a first start on a new computer, where the
  // program's own standard font comes into the user's font folder.
  const Names names[] = {
      {nullptr, nullptr}, {"Helve.vlm", "Helveind.vlm"}, {"HELVE.VLM", "HELVEIND.VLM"}, {"helve.vlm", "HELVEind.vlm"}};
  const fs::path shipped = fonts::ShippedFontFolder();
  const auto font = fonts::FindFileAnyCase(shipped, "Helve.vlm");
  const auto index = fonts::FindFileAnyCase(shipped, "Helveind.vlm");
  ASSERT_TRUE(font && index);
  for (const Names& n : names) {
    SCOPED_TRACE(n.font ? n.font : "an empty font folder");
    fs::path vlm;
    DrawingWindow w("first_start_font", false, [&](Sandbox& box) {
      vlm = box.dir / "data" / "VLM";
      if (!n.font) return;
      fs::create_directories(vlm);
      fs::copy_file(*font, vlm / n.font);
      fs::copy_file(*index, vlm / n.index);
    });
    EXPECT_EQ(TextSettings().fontKind, 0);
    EXPECT_EQ(fs::path(TextSettings().fontName.ToUtf8()).filename(), fs::path(n.font ? n.font : "Helve.vlm"));
    if (!n.font) {
      EXPECT_TRUE(fs::exists(vlm / "Helveind.vlm"));
      EXPECT_EQ(GetPrivateProfileString("FILE", "Helve.vlm", "", vlm / "WinFile.NAM"), CString("Helve"));
    }
    CommandEntry(w.frame, 33077)->trigger();
    QTest::mouseClick(w.view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 120));
    QTest::keyClicks(w.view, "AB");
    QApplication::processEvents();
    ETextLine* text = nullptr;
    for (SElem* e : w.Live())
      if (e->GetTextLine()) text = e->GetTextLine();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetString(), "AB");
    EXPECT_FALSE(text->IsTrueTypeChar(0));
    CRect b;
    text->GetBounds(&b, FALSE);
    EXPECT_GT(std::abs(b.right - b.left), 1000) << "the letters are drawn";
    CommandEntry(w.frame, 33089)->trigger();
  }
}

TEST(PageSizeWindow, UnitsConvertTheSizeAndThePictureFollowsIt) {
  Sandbox box("page_size_window");
  struct Seen {
    QString width, height;
    PageUnit unit;
    double shape;  // width / height of the page in the picture
  };
  std::vector<Seen> seen;
  auto look = [&seen](CNouvelleJob* d) {
    PageUnit unit = PageUnit::kNone;
    for (PageUnit u : {PageUnit::kCm, PageUnit::kMm, PageUnit::kInch})
      if (d->UnitButton(u)->isChecked()) unit = u;
    const QRect page = d->PicturePage();
    seen.push_back({d->WidthEdit()->text(), d->HeightEdit()->text(), unit, double(page.width()) / page.height()});
  };
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      look(d);  // a first start: the letter page in inches
      QTest::mouseClick(d->UnitButton(PageUnit::kCm), Qt::LeftButton);
      look(d);
      QTest::mouseClick(d->UnitButton(PageUnit::kMm), Qt::LeftButton);
      look(d);
      QTest::mouseClick(d->UnitButton(PageUnit::kInch), Qt::LeftButton);
      look(d);
      // A page typed upright.
      for (auto [edit, text] : {std::pair{d->WidthEdit(), "40"}, std::pair{d->HeightEdit(), "120"}}) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
      }
      look(d);
      // A size of the list, then centimetres.
      QListWidget* list = d->List();
      ASSERT_GE(list->count(), 1);
      const QRect first = list->visualItemRect(list->item(0));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
      look(d);
      QTest::mouseClick(d->UnitButton(PageUnit::kCm), Qt::LeftButton);
      look(d);
      d->accept();
    });
    ChooseIn(f, cmd::kFileNew);
    ASSERT_NE(f->ActiveChild(), nullptr);
    // The page is the letter size chosen, whatever the unit it was given in.
    EXPECT_NEAR(f->ActiveChild()->Document().PageWidth(), 110000, 5);
    EXPECT_NEAR(f->ActiveChild()->Document().PageHeight(), 85000, 5);
    f->ActiveChild()->Document().SetModified(false);
    f->close();
  }
  const double letter = 11 / 8.5;
  // Written with the decimal comma of the French window.
  const std::vector<Seen> expected = {{"11", "8,5", PageUnit::kInch, letter},   {"27,94", "21,59", PageUnit::kCm, letter},
                                      {"279,4", "215,9", PageUnit::kMm, letter}, {"11", "8,5", PageUnit::kInch, letter},
                                      {"40", "120", PageUnit::kInch, 1 / 3.0},   {"11", "8,5", PageUnit::kInch, letter},
                                      {"27,94", "21,59", PageUnit::kCm, letter}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].width, expected[i].width);
    EXPECT_EQ(seen[i].height, expected[i].height);
    EXPECT_EQ(seen[i].unit, expected[i].unit);
    EXPECT_NEAR(seen[i].shape, expected[i].shape, 0.05);
  }

  // The next start (the first one ended): the window asks in centimetres,
  // the unit of the program, with the last page's size in them.
  box.profile.WriteInt("Settings", "FirstTime", 0);
  seen.clear();
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      look(d);
      d->reject();
    });
    ChooseIn(app.MainFrame(), cmd::kFileNew);
    app.MainFrame()->close();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].unit, PageUnit::kCm);
  // Kept to a tenth of the unit.
  EXPECT_NEAR(seen[0].width.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 27.94, 0.1);
  EXPECT_NEAR(seen[0].height.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 21.59, 0.1);
}

// The rulers read at one step whatever the zoom, in every unit: 0, 5, 10,
// 15 or 0, 20, 40, never 0, 3, 6, 9, 13.
// A French user writes the page's size with the decimal comma: the page is
// made at that size, not refused as no number.
TEST(PageSizeWindow, TheDecimalCommaIsThePoint) {
  Sandbox box("page_size_comma");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  NewDrawing(f, PageUnit::kCm, "60,5", "40,25");
  CChildFrame* child = f->ActiveChild();
  ASSERT_NE(child, nullptr);
  CRect page = child->DrawingView()->View().GetPageRect();
  page.NormalizeRect();
  EXPECT_NEAR(page.Width(), 60.5 / 2.54 * 10000, 2);
  EXPECT_NEAR(page.Height(), 40.25 / 2.54 * 10000, 2);
  child->Document().SetModified(false);
  f->close();
}

// A page too big for a drawing (a million inches: zeros typed once too
// often) is refused in the window with the range in its unit; the window
// stays, and the size mended there makes the page (the drawing used to be
// made with a page of an inch, without a word).
TEST(PageSizeWindow, APageTooBigForADrawingIsRefusedWithItsRange) {
  struct Row {
    PageUnit unit;
    const char* tooBig;
    const char* range;
  };
  const Row rows[] = {{PageUnit::kInch, "1000000", "100000"},
                      {PageUnit::kCm, "300000", "254000"},
                      {PageUnit::kMm, "9000000", "2540000"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tooBig);
    Sandbox box("page_size_too_big");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    ScopedMessageRecorder messages;
    std::vector<bool> stayed;
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      d->UnitButton(row.unit)->click();
      d->WidthEdit()->setText(row.tooBig);
      d->HeightEdit()->setText("40");
      d->accept();
      stayed.push_back(d->isVisible() && d->result() != QDialog::Accepted);
      d->WidthEdit()->setText("60");
      d->accept();
    });
    ChooseIn(f, cmd::kFileNew);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), EnterNumberBetween("0", row.range));
    EXPECT_EQ(stayed, std::vector<bool>{true});
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    CRect page = child->DrawingView()->View().GetPageRect();
    page.NormalizeRect();
    const double perUnit = row.unit == PageUnit::kInch ? 10000 : row.unit == PageUnit::kCm ? 10000 / 2.54 : 1000 / 2.54;
    EXPECT_NEAR(page.Width(), 60 * perUnit, 2);
    child->Document().SetModified(false);
    f->close();
  }
}

TEST(Rulers, LabelsComeAtOneStepOfTheDisplayUnitAtEveryZoom) {
  struct Row {
    PageUnit unit;
    const char* width;
    const char* height;
  };
  for (const Row& row : {Row{PageUnit::kMm, "200", "100"}, Row{PageUnit::kCm, "120", "60"}, Row{PageUnit::kInch, "11", "8.5"}}) {
    SCOPED_TRACE(NewPageModel::UnitSuffix(row.unit));
    Sandbox box("rulers_steps");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    f->resize(1200, 800);
    f->show();
    NewDrawing(f, row.unit, row.width, row.height);
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    SViewWidget* view = child->DrawingView();
    int checked = 0;
    // The whole page, then closer and closer with the zoom window's frames.
    for (int frame : {0, 400, 200, 90, 40, 15}) {
      SCOPED_TRACE(frame);
      Press(f, kZoomAllWithPage);
      if (frame > 0) {
        Press(f, kZoomWindow);
        const QPoint from(view->width() / 3, view->height() / 3);
        const QPoint to = from + QPoint(frame, frame * 2 / 3);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k) QTest::mouseMove(view, from + (to - from) * k / 4);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
      }
      for (CMyCDialogBar* ruler : {child->HorizontalRuler(), child->VerticalRuler()}) {
        ruler->repaint();
        const auto& labels = ruler->Labels();
        ASSERT_GE(labels.size(), 3u);
        std::vector<double> values;
        for (const auto& [pos, text] : labels) {
          bool ok = false;
          values.push_back(text.toDouble(&ok));
          EXPECT_TRUE(ok) << text.toStdString();
        }
        // Labels from the left or the bottom: values grow, at one step,
        // and the step is 1, 2 or 5 times a power of ten of the unit.
        const double step = values[1] - values[0];
        ASSERT_GT(step, 0);
        const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double m = step / decade;
        EXPECT_TRUE(std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6) << step;
        for (std::size_t i = 1; i < values.size(); ++i) {
          EXPECT_NEAR(values[i] - values[i - 1], step, step * 1e-6) << labels[i].second.toStdString();
          // Each label on its own, clear of the one before.
          const int apart = ruler->IsVertical() ? labels[i - 1].first - labels[i].first : labels[i].first - labels[i - 1].first;
          EXPECT_GT(apart, ruler->IsVertical() ? 12 : QFontMetrics(ruler->font()).horizontalAdvance(labels[i].second));
        }
        ++checked;
      }
    }
    EXPECT_EQ(checked, 12);
    child->Document().SetModified(false);
    f->close();
  }
}

// The pen width box of the colour palette shows the width in the unit of
// the program as people write it (with the decimal comma in the French
// program), and wide enough to be read whole.
TEST(PenWidthBox, ShowsTheWidthInTheDisplayUnitWhole) {
  struct Row {
    PageUnit unit;
    const char* shown;  // the default pen, 30 ten-thousandths of an inch
  };
  for (const Row& row : {Row{PageUnit::kCm, "0,00762"}, Row{PageUnit::kMm, "0,0762"}, Row{PageUnit::kInch, "0,003"}}) {
    SCOPED_TRACE(row.shown);
    Sandbox box("pen_width_box");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    NewDrawing(f, row.unit, "20", "10");
    CDlgColorSetting* palette = ShowPaletteWindow(f);
    ASSERT_NE(palette, nullptr);
    palette->show();
    QApplication::processEvents();
    auto* edit = palette->findChild<QLineEdit*>("ctl4889");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), row.shown);
    EXPECT_EQ(edit->cursorPosition(), 0);
    // The text fits the box's inside (its frame and Qt's 2-pixel margins
    // aside), so none of it is scrolled out of view.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect inside = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    EXPECT_GE(inside.width() - 4, QFontMetrics(edit->font()).horizontalAdvance(edit->text()));
    // Inside the window, clear of its other controls.
    EXPECT_TRUE(palette->rect().contains(edit->geometry()));
    for (QWidget* other : palette->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == edit || !other->isVisible()) continue;
      EXPECT_FALSE(other->geometry().intersects(edit->geometry())) << other->objectName().toStdString();
    }
    // A width typed is the pen's width in that unit, with the point or
    // with the decimal comma.
    edit->selectAll();
    QTest::keyClicks(edit, "0.5");
    EXPECT_NEAR(palette->PenWidthShown(), 0.5, 1e-9);
    edit->selectAll();
    QTest::keyClicks(edit, "0,25");
    EXPECT_NEAR(palette->PenWidthShown(), 0.25, 1e-9);
    f->ActiveChild()->Document().SetModified(false);
    f->close();
  }
}
