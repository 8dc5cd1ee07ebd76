// The dimension lines reached from the main window: the "Outils >
// Lignes-cotes" entries and the Dimension lines bar, dimensions placed with
// the view's own mouse events, shown, saved and opened again, and the
// settings and font dialogs with the profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QtTest/QTest>

#include "app/shell/app_settings.h"
#include "app/draw/dimension_commands.h"
#include "app/text/font_chooser.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "elements/shapes/dimension.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "tools/effects/tool_marker_dim.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kHorizontal = 33237;
constexpr CommandId kVertical = 33238;
constexpr CommandId kSettings = 33239;
constexpr CommandId kDiagonal = 33240;
constexpr CommandId kAngular = 33241;
constexpr CommandId kFont = 33242;

struct DimensionWindow : DrawingWindow {
  explicit DimensionWindow(const char* name) : DrawingWindow(name) {
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
  }
  ~DimensionWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  QPoint Pixel(CPoint p) {
    const CPoint d = view->View().DocToDev(p.x, p.y);
    return QPoint(d.x, d.y);
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  // The pointer goes to the point and clicks there.
  void Click(CPoint doc) {
    const QPoint at = Pixel(doc);
    Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  // An open path through the points: its nodes catch the clicks near them.
  void AddPath(std::vector<CPoint> points) {
    std::vector<int> kinds(points.size(), kNodeLine);
    kinds[0] = kNodeMove;
    auto* p = new EPath();
    p->SetGeometry(kinds, points);
    p->m_closed = 0;
    p->RecalcBounds(1);
    doc->AddElement(p, true);
  }
  std::vector<CLignesCotes*> Dimensions() {
    std::vector<CLignesCotes*> out;
    for (SElem* e : Live())
      if (e->IsDimensionLines()) out.push_back(static_cast<CLignesCotes*>(e));
    return out;
  }
  // Pixels of the dimension lines' navy and of the arcs' maroon on the
  // screen.
  int NavyPixels() {
    const QImage image = Picture();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == qRgb(0, 0, 128) || image.pixel(x, y) == qRgb(128, 0, 0)) ++n;
    return n;
  }
};

std::string ShownText(CLignesCotes* d) {
  ETextLine* label = d->GetTextLine();
  return label ? label->GetString().ToUtf8() : std::string("(no label)");
}

CRect Bounds(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

}  // namespace

TEST(DimensionWindow, EntriesAndButtonsHavePicturesAndTextsInBothLanguages) {
  DimensionWindow w("dimension_buttons");
  struct Case {
    CommandId id;
    const char* menuFr;
    const char* tipEn;
  };
  const Case cases[] = {
      {kHorizontal, "Horizontale", "Horizontal dimension between two points\nHorizontal dimension"},
      {kVertical, "Verticale", "Vertical dimension between two points\nVertical dimension"},
      {kDiagonal, "Diagonale", "Dimension aligned with two points\nDiagonal dimension"},
      {kAngular, "Angulaire", "Measures the angle between two sides\nAngular dimension"},
      {kSettings, "Configuration", "Unit, precision and dynamic distance of dimension lines\nDimension line settings"},
      {kFont, "Police", "Font for writing the measures\nDimension line font"},
  };
  QToolBar* bar = w.frame->ToolBar(Bar::kDimensionLines);
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QAction* action = w.Action(c.id);
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_TRUE(bar->actions().contains(action));
    QAction* entry = FindMenuAction(w.frame->menuBar(), c.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->text().startsWith(QString::fromUtf8(c.menuFr)));
    SetStringLanguage("en");
    EXPECT_EQ(AppText(c.id), c.tipEn);
    SetStringLanguage("fr");
    EXPECT_FALSE(AppText(c.id).empty());
  }
  EXPECT_EQ(AppText(kFont), "Configuration de la police pour l'\xC3\xA9" "criture des mesures\nPolice des lignes-cotes");
}

// Nothing stored yet: the label font the program starts with is the one
// the dimension tool places its labels in (a TrueType face, "Arial").
TEST(DimensionWindow, StartUpAndToolAgreeOnTheLabelFontWhenNoneIsStored) {
  DimensionWindow w("dimension_font_default");
  ASSERT_TRUE(GetProfileString("LineCote", "Name", "").IsEmpty());
  w.Choose(kHorizontal);
  EXPECT_EQ(GetCurrentToolId(), kToolMarkerDim);
  EXPECT_EQ(Prefs().dimTrueType, MarkerDimTool().m_trueType != 0);
  EXPECT_EQ(Prefs().dimFontName, "Arial");
}

TEST(DimensionWindow, EachModePlacesItsDimensionByMouseShownSavedAndReopened) {
  DimensionWindow w("dimension_modes");
  struct Case {
    CommandId id;
    std::vector<CPoint> nodes;   // the path the measured points snap to
    std::vector<CPoint> clicks;
    int kind;
    double measure;
    const char* label;
  };
  const Case cases[] = {
      {kHorizontal, {{10000, 10000}, {40000, 20000}}, {{10000, 10000}, {40000, 20000}, {15000, 30000}}, 0, 30000,
       "3.000  \""},
      {kVertical, {{10000, 5000}, {20000, 25000}}, {{10000, 5000}, {20000, 25000}, {50000, 8000}}, 1, 20000,
       "2.000  \""},
      {kDiagonal, {{20000, 10000}, {26000, 18000}}, {{20000, 10000}, {26000, 18000}, {16000, 13000}}, 2, 10000,
       "1.000  \""},
      {kAngular,
       {{70000, 10000}, {60000, 10000}, {60000, 20000}},
       {{60000, 10000}, {70000, 10000}, {60000, 20000}, {66000, 18000}},
       3,
       90,
       "90.000  \xC2\xB0"},
  };
  for (const Case& c : cases) w.AddPath(c.nodes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    w.Choose(c.id);
    EXPECT_EQ(GetCurrentToolId(), kToolMarkerDim);
    w.frame->Commands().UpdateAll();
    EXPECT_TRUE(w.Action(c.id)->isChecked());
    const int quiet = w.NavyPixels();
    const size_t before = w.Dimensions().size();
    for (size_t i = 0; i + 1 < c.clicks.size(); ++i) w.Click(c.clicks[i]);
    EXPECT_EQ(w.Dimensions().size(), before);
    // The preview follows the pointer to the last click's place.
    w.Send(QEvent::MouseMove, w.Pixel(c.clicks.back()), Qt::NoButton, Qt::NoButton);
    EXPECT_GT(w.NavyPixels(), quiet + 20);
    w.Click(c.clicks.back());
    const auto dims = w.Dimensions();
    ASSERT_EQ(dims.size(), before + 1);
    CLignesCotes* d = dims.back();
    EXPECT_EQ(d->m_kind, c.kind);
    EXPECT_NEAR(d->m_measure, c.measure, 1e-6);
    EXPECT_EQ(ShownText(d), c.label);
    // The label's characters stand side by side.
    const CRect label = Bounds(d->GetTextLine());
    EXPECT_GT(label.Width(), 2 * label.Height());
    // Its lines are on the screen.
    EXPECT_GT(w.NavyPixels(), quiet + 40);
  }
  // Each dimension is its own undo step.
  w.frame->Commands().UpdateAll();
  w.Action(cmd::kEditUndo)->trigger();
  EXPECT_EQ(w.Dimensions().size(), std::size(cases) - 1);
  w.frame->Commands().UpdateAll();
  w.Action(cmd::kEditRedo)->trigger();
  EXPECT_EQ(w.Dimensions().size(), std::size(cases));
  w.Choose(kHorizontal);  // no gesture left over on the new window
  w.SaveAndReopen("dimensions.ovn");
  const auto dims = w.Dimensions();
  ASSERT_EQ(dims.size(), std::size(cases));
  for (size_t i = 0; i < dims.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(dims[i]->m_kind, cases[i].kind);
    EXPECT_NEAR(dims[i]->m_measure, cases[i].measure, 1e-6);
    EXPECT_EQ(ShownText(dims[i]), cases[i].label);
    const CRect label = Bounds(dims[i]->GetTextLine());
    EXPECT_GT(label.Width(), 2 * label.Height());
  }
  EXPECT_GT(w.NavyPixels(), 160);
}

// A precision below zero in the settings file (a hand-edited or damaged
// one): the dimension is placed and shows its measure with no decimals, and
// no message box comes up with it, in French as in English.
TEST(DimensionWindow, ANegativePrecisionShowsNoDecimalsAndNoMessage) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    DimensionWindow w((std::string("dimension_negative_precision_") + language).c_str());
    WriteProfileInt("LineCote", "Precision", -2);  // as a hand-edited settings file holds it
    w.AddPath({{10000, 10000}, {40000, 20000}});
    ScopedMessageRecorder messages;
    w.Choose(kHorizontal);
    for (CPoint p : {CPoint(10000, 10000), CPoint(40000, 20000), CPoint(15000, 30000)}) w.Click(p);
    w.Picture();
    const auto dims = w.Dimensions();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(ShownText(dims[0]), "3  \"");
    std::vector<std::string> said;
    for (const auto& m : messages.Messages()) said.push_back(m.text.ToUtf8());
    EXPECT_TRUE(said.empty()) << said.front();
  }
}

// A precision outside what the settings window offers, in a hand-edited or
// damaged settings file: the tool takes the nearest the window can give
// (none below no decimals, eight at most), the dimension placed keeps it
// and the window shows it. A dimension kept 12 decimals and -2.
TEST(DimensionWindow, AStoredPrecisionIsBroughtWithinTheWindowsChoices) {
  struct Case {
    const char* language;
    int stored;
    const char* label;
    int decimals;
    const char* chosen;  // the window's precision, "" for none
  };
  const Case cases[] = {
      {"fr", 12, "3.00000000  \"", 8, "0,00000000"},
      {"en", 12, "3.00000000  \"", 8, "0.00000000"},
      {"fr", -2, "3  \"", 0, ""},
      {"en", -7, "3  \"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.stored));
    LanguageForScope speaking(c.language);
    DimensionWindow w("dimension_stored_precision");
    WriteProfileInt("LineCote", "Precision", c.stored);
    w.AddPath({{10000, 10000}, {40000, 20000}});
    w.Choose(kHorizontal);
    for (CPoint p : {CPoint(10000, 10000), CPoint(40000, 20000), CPoint(15000, 30000)}) w.Click(p);
    auto dims = w.Dimensions();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(ShownText(dims[0]), c.label);
    EXPECT_EQ(dims[0]->m_decimals, c.decimals);
    bool shown = false;
    WhenModal<CDlgSetupLignesCotes>([&](CDlgSetupLignesCotes* dlg) {
      shown = true;
      EXPECT_EQ(dlg->PrecisionList()->currentText().toStdString(), c.chosen);
      dlg->reject();
    });
    w.Choose(kSettings);
    EXPECT_TRUE(shown);
    w.Choose(kHorizontal);
    w.SaveAndReopen("precision.ovn");
    dims = w.Dimensions();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->m_decimals, c.decimals);
    EXPECT_EQ(ShownText(dims[0]), c.label);
  }
}

// The settings window's sample and precisions in the language's decimals: a
// French window showed "83.000"; the precision chosen is taken alike.
TEST(DimensionWindow, SettingsSampleShowsTheLanguagesDecimals) {
  struct Case {
    const char* language;
    const char* precision;
    const char* sample;
    const char* twoDecimals;
  };
  for (const Case& c : {Case{"fr", "0,000", "83,000  \"", "83,00  cm"}, Case{"en", "0.000", "83.000  \"", "83.00  cm"}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    DimensionWindow w("dimension_settings_decimals");
    bool shown = false;
    WhenModal<CDlgSetupLignesCotes>([&](CDlgSetupLignesCotes* dlg) {
      shown = true;
      EXPECT_EQ(dlg->PrecisionList()->currentText().toStdString(), c.precision);
      EXPECT_EQ(dlg->SampleText().toStdString(), c.sample);
      dlg->PrecisionList()->setCurrentIndex(1);
      dlg->UnitList()->setCurrentIndex(0);
      EXPECT_EQ(dlg->SampleText().toStdString(), c.twoDecimals);
      dlg->findChild<QDialogButtonBox*>()->buttons().first()->click();
    });
    w.Choose(kSettings);
    ASSERT_TRUE(shown);
    EXPECT_EQ(GetProfileInt("LineCote", "Precision", -1), 2u);
  }
}

TEST(DimensionWindow, SettingsAndFontDialogsChangeTheSelectedDimensionAndStayInTheProfile) {
  DimensionWindow w("dimension_settings");
  w.AddPath({{10000, 10000}, {40000, 10000}});
  w.Choose(kHorizontal);
  for (CPoint p : {CPoint(10000, 10000), CPoint(40000, 10000), CPoint(20000, 20000)}) w.Click(p);
  ASSERT_EQ(w.Dimensions().size(), 1u);
  CLignesCotes* d = w.Dimensions()[0];
  ASSERT_TRUE(d->IsSelected());
  EXPECT_EQ(ShownText(d), "3.000  \"");

  bool shown = false;
  WhenModal<CDlgSetupLignesCotes>([&](CDlgSetupLignesCotes* dlg) {
    shown = true;
    EXPECT_EQ(dlg->PrecisionList()->currentText(), "0,000");
    EXPECT_EQ(dlg->UnitList()->currentText(), "Pouce");
    EXPECT_TRUE(dlg->DynamicBox()->isChecked());
    EXPECT_EQ(dlg->SampleText(), "83,000  \"");
    dlg->PrecisionList()->setCurrentIndex(1);
    dlg->UnitList()->setCurrentIndex(0);
    EXPECT_EQ(dlg->SampleText(), "83,00  cm");
    dlg->IncludeUnitBox()->click();
    EXPECT_EQ(dlg->SampleText(), "83,00 ");
    dlg->findChild<QDialogButtonBox*>()->buttons().first()->click();
  });
  w.Choose(kSettings);
  ASSERT_TRUE(shown);
  EXPECT_EQ(ShownText(d), "7.62 ");
  EXPECT_EQ(GetProfileInt("LineCote", "Precision", -1), 2u);
  EXPECT_EQ(GetProfileInt("LineCote", "Unit", -1), 0u);
  EXPECT_EQ(GetProfileInt("LineCote", "Add", -1), 0u);
  EXPECT_EQ(GetProfileInt("LineCote", "Dynamic", -1), 1u);

  const int labelHeight = Bounds(d->GetTextLine()).Height();
  shown = false;
  WhenModal<CDlgPolice>([&](CDlgPolice* dlg) {
    shown = true;
    EXPECT_TRUE(dlg->TrueTypeButton()->isChecked());
    const auto faces = dlg->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
    ASSERT_EQ(faces.size(), 1);
    dlg->FaceList()->setCurrentItem(faces.front());
    // The height is shown in the unit of the measures, centimetres now.
    EXPECT_EQ(dlg->SizeEdit()->text(), "0,762");
    dlg->SizeEdit()->setText("1,524");
    dlg->accept();
  });
  w.Choose(kFont);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(d->m_textHeight, 0.6, 1e-9);
  // The label's characters are set in the face chosen.
  EXPECT_STREQ(d->GetTextLine()->Char(0).lf.lfFaceName, "DejaVu Serif");
  EXPECT_GT(Bounds(d->GetTextLine()).Height(), labelHeight * 3 / 2);
  EXPECT_EQ(GetProfileInt("LineCote", "Dimension", -1), 6000u);
  EXPECT_EQ(GetProfileInt("LineCote", "TTpasSM", -1), 1u);
  EXPECT_TRUE(GetProfileString("LineCote", "Name", "").Find("DejaVu Serif") == 0)
      << GetProfileString("LineCote", "Name", "").GetString();

  // The next dimension is made with the settings kept.
  w.Choose(kVertical);
  for (CPoint p : {CPoint(10000, 10000), CPoint(20000, 30000), CPoint(50000, 20000)}) w.Click(p);
  ASSERT_EQ(w.Dimensions().size(), 2u);
  CLignesCotes* next = w.Dimensions()[1];
  EXPECT_EQ(next->m_decimals, 2);
  EXPECT_EQ(next->m_unit, 0);
  EXPECT_NEAR(next->m_textHeight, 0.6, 1e-9);
  EXPECT_TRUE(next->m_fontName.Find("DejaVu Serif") == 0) << next->m_fontName.GetString();
}
