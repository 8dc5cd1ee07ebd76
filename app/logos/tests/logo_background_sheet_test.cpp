// The background sheet of the logo window on its own: what its pages show
// for the values given, what the user's choices change, what OK hands back,
// and the preview beside the pages.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/logos/logo_background_sheet.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "color/widgets/background_preview.h"
#include "logos/logo_background.h"
#include "platform/gfx/qt_surface.h"
#include "app/testing/gui_support.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// Valid only while a test is running: GoogleTest has no current test info outside one, so the
// pointer would be null.
std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The fifteen values a sheet is filled with and read back as.
struct Values {
  // These defaults are a style 1002 background in white and black with effect 1000. Each test
  // overrides just the values it is about.
  int style = 1002;
  COLORREF base = 0xFFFFFF, second = 0;
  int styleValue = 256, effect = 1000, grain = 150, effectA = 10, sheetA = 1, sheetB = 1, effectB = 0;
  int effectC = 0xFFFFFF, wandWidth = 1;
  COLORREF wandColor = 128;
  int rop = 0xCC0020, count = 1;
  // Fill does not pass this on, so it has meaning only in a Values that came from Read.
  int flag = -1;  // what GetBackground returned
};

// The arguments go by position and nearly all are plain integers, so the compiler would not notice
// two swapped. The order here must stay the same as in Read.
void Fill(CBkgSheet& s, const Values& v) {
  s.SetBackground(v.style, v.base, v.second, v.styleValue, v.effect, v.grain, v.effectA, v.sheetA, v.sheetB, v.effectB,
                  v.effectC, v.wandWidth, v.wandColor, v.rop, v.count);
}

Values Read(const CBkgSheet& s) {
  Values v;
  // v starts with the defaults above, so an output GetBackground left unwritten would read back as
  // its default. A test that must notice this has to give the sheet other values.
  v.flag = s.GetBackground(&v.style, &v.base, &v.second, &v.styleValue, &v.effect, &v.grain, &v.effectA, &v.sheetA,
                           &v.sheetB, &v.effectB, &v.effectC, &v.wandWidth, &v.wandColor, &v.rop, &v.count);
  return v;
}

// A sheet shown (not modal) so its first page is initialised.
struct Shown {
  // The sheet gets its values before it is shown, because showing it initialises the first page
  // from them.
  explicit Shown(const Values& v) : box(TestName()) {
    Fill(sheet, v);
    sheet.show();
  }
  // Declared before the sheet, so it is built first and destroyed after it.
  Sandbox box;
  CBkgSheet sheet;
  QComboBox* Type() const { return sheet.findChild<QComboBox*>("combo3582"); }
  // The effect page is initialised only when visited, so tests switch to tab 1 before they rely on
  // this combo.
  QComboBox* Effect() const { return sheet.findChild<QComboBox*>("combo3591"); }
  QWidget* Named(const char* n) const { return sheet.findChild<QWidget*>(n); }
  // The sheet is a member and outlives the click, so Read can be called after it.
  void Ok() { sheet.findChild<QPushButton*>("ok")->click(); }
};

struct Opening {
  int style;
  unsigned caption;  // the entry shown
  int flag;          // returned at OK
};

}  // namespace

TEST(BackgroundSheet, OpensOnTheStyleCaptionOrAucunAndOkGivesTheFlag) {
  // A code outside the table, such as 7 or -1, opens on the same entry as kNoBackgroundStyle and
  // gives flag 0, while the code itself still comes back as it was.
  const Opening cases[] = {
      {kNoBackgroundStyle, 2582, 0}, {7, 2582, 0},    {-1, 2582, 0},   {1002, 2592, 1},
      {0, 2583, 1},                  {6, 2589, 1},    {1010, 2594, 1}, {4001, 2605, 1},
  };
  for (const Opening& c : cases) {
    Values in;
    in.style = c.style;
    Shown s(in);
    EXPECT_EQ(s.Type()->currentText(), QText(c.caption)) << c.style;
    s.Ok();
    const Values out = Read(s.sheet);
    EXPECT_EQ(out.flag, c.flag) << c.style;
    EXPECT_EQ(out.style, c.style) << "the code is handed back unchanged when nothing is chosen";
  }
}

TEST(BackgroundSheet, ComboListsAucunAndEveryStyleSortedAndEveryEffect) {
  Values in;
  Shown s(in);
  QStringList shown;
  for (int i = 0; i < s.Type()->count(); ++i) shown << s.Type()->itemText(i);
  // The 21 style codes plus "Aucun".
  EXPECT_EQ(shown.size(), 22);
  EXPECT_TRUE(shown.contains("Aucun"));
  EXPECT_TRUE(shown.contains("Dégradé centre à ellipse"));
  QStringList sorted = shown;
  // Both sides are lowered before the locale comparison, so capitals do not affect the expected
  // order while accented letters sort as the locale has them.
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
  });
  EXPECT_EQ(shown, sorted);
  s.sheet.SetActivePage(1);
  EXPECT_EQ(s.Effect()->count(), 17);
}

TEST(BackgroundSheet, ChoosingAGradientThenAucunKeepsTheCodeButClearsTheFlag) {
  Values in;
  in.style = 0;
  Shown s(in);
  s.Type()->setCurrentText("Dégradé dessus à dessous");
  EXPECT_EQ(s.sheet.StylePage()->m_styleChosen, 1);
  EXPECT_EQ(s.sheet.StylePage()->m_style, 1002);
  // "Aucun" clears only the flag. The last style chosen stays, so 1002 comes back and not the 0
  // the sheet was opened with.
  s.Type()->setCurrentText("Aucun");
  s.Ok();
  const Values out = Read(s.sheet);
  EXPECT_EQ(out.flag, 0);
  EXPECT_EQ(out.style, 1002);
}

TEST(BackgroundSheet, SecondColourOnlyForTheCrossedDiagonalAndTheGradients) {
  Values in;
  Shown s(in);
  QWidget* label = s.Named("static3587");
  QWidget* edit = s.Named("edit3588");
  ASSERT_TRUE(label && edit);
  // Every style code and whether it uses the second colour.
  const std::pair<int, bool> codes[] = {
      {0, false},   {1, false},   {2, false},   {3, false},   {4, false},   {5, false},   {6, true},
      {1000, true}, {1001, true}, {1002, true}, {1003, true}, {1009, true}, {1010, true}, {1014, true},
      {1015, true}, {2001, true}, {2002, true}, {2003, true}, {2004, true}, {4000, true}, {4001, true},
  };
  for (auto [code, second] : codes) {
    // The caption is taken from the page's own table, so the list above needs only the codes.
    s.Type()->setCurrentText(s.sheet.StylePage()->m_styles.at(code));
    EXPECT_EQ(s.sheet.StylePage()->m_style, code);
    EXPECT_EQ(label->isEnabled(), second) << code;
    EXPECT_EQ(edit->isEnabled(), second) << code;
  }
  // The loop ends on 4001, which leaves the second colour enabled, so it is this choice that
  // disables it.
  s.Type()->setCurrentText("Aucun");
  EXPECT_FALSE(label->isEnabled());
}

TEST(BackgroundSheet, CountSpinRunsFromOneToTheLimit) {
  // Each tuple is limit, key presses and expected value: ten steps up from 1 stop at 7, a limit of
  // 1 allows no movement, and two steps under a limit of 5 reach 3.
  for (auto [limit, presses, expected] : {std::tuple{7, 10, 7}, {1, 3, 1}, {5, 2, 3}}) {
    Values in;
    // The count means different things each way. Going in it is the highest number allowed, and
    // the field still starts at 1; coming out it is the number chosen.
    in.count = limit;
    Shown s(in);
    auto* spin = s.sheet.findChild<QSpinBox*>("spin3605");
    auto* edit = s.sheet.findChild<QLineEdit*>("edit3604");
    ASSERT_TRUE(spin && edit);
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), limit);
    for (int i = 0; i < presses; ++i) QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QString::number(expected)) << limit;
    // Two presses more than went up, so the value is pushed against the lower end and must stop at
    // 1.
    for (int i = 0; i < presses + 2; ++i) QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "1") << limit;
    // Goes up again so that OK has something other than 1 to return, except where the limit is 1.
    for (int i = 0; i < presses; ++i) QTest::keyClick(spin, Qt::Key_Up);
    s.Ok();
    EXPECT_EQ(Read(s.sheet).count, expected) << limit;
  }
}

TEST(BackgroundSheet, EffectPageCapsTheWandAndReplacesUnknownEffects) {
  struct Case {
    int effect, wandWidth, grain;
    unsigned caption;
    int effectOut, widthOut, grainOut;
  };
  // The width is held to 1 to 50 (80 becomes 50, 0 becomes 1) and the grain to 1 to 256 (400
  // becomes 256, 0 becomes 1). Effect 8003 is not in the table and becomes 1000, with its width
  // and grain kept.
  const Case cases[] = {
      {2002, 80, 150, 2609, 2002, 50, 150},
      {8003, 1, 2, 2606, 1000, 1, 2},
      {7250, 50, 400, 2660, 7250, 50, 256},
      {2000, 0, 0, 2607, 2000, 1, 1},
  };
  for (const Case& c : cases) {
    Values in;
    in.effect = c.effect;
    in.wandWidth = c.wandWidth;
    in.grain = c.grain;
    Shown s(in);
    // Visiting the page is what corrects the values; without this step they would be handed back
    // as given.
    s.sheet.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(s.Effect()->currentText(), QText(c.caption)) << c.effect;
    EXPECT_EQ(s.sheet.findChild<QLineEdit*>("edit3600")->text(), QString::number(c.widthOut)) << c.effect;
    EXPECT_EQ(s.sheet.findChild<QLineEdit*>("edit3597")->text(), QString::number(c.grainOut)) << c.effect;
    s.Ok();
    const Values out = Read(s.sheet);
    EXPECT_EQ(out.effect, c.effectOut);
    EXPECT_EQ(out.wandWidth, c.widthOut);
    EXPECT_EQ(out.grain, c.grainOut);
  }
}

TEST(BackgroundSheet, WandControlsOnlyForTheThreeWandEffects) {
  Values in;
  Shown s(in);
  s.sheet.Tabs()->setCurrentIndex(1);
  const char* wand[] = {"static3599", "static3593", "spin3601", "edit3600"};
  const CEffectBkg* page = s.sheet.EffectPage();
  // Goes through the page's own table, so an effect added there is checked too and must have its
  // wand controls disabled unless its code is put in the condition below.
  for (const auto& [code, caption] : page->m_effects) {
    s.Effect()->setCurrentText(caption);
    EXPECT_EQ(page->m_effect, code);
    const bool isWand = code == 2000 || code == 2001 || code == 2002;
    for (const char* name : wand) EXPECT_EQ(s.Named(name)->isEnabled(), isWand) << code << " " << name;
  }
  // The two captions are opposite directions, yet only the first uses the wand, so the controls
  // must go from enabled to disabled.
  s.Effect()->setCurrentText("Haut vers bas");
  EXPECT_TRUE(s.Named("static3599")->isEnabled());
  s.Effect()->setCurrentText("Bas vers haut");
  EXPECT_FALSE(s.Named("static3593")->isEnabled());
}

TEST(BackgroundSheet, OkWithoutVisitingEffectsGivesTheEffectValuesBack) {
  Values in;
  in.effect = 8003;  // in no table: only a visit would replace it
  // 300 and 80 are both beyond what the effect page accepts, so a visit would turn them into 256
  // and 50. The remaining effect values differ from the defaults in Values, so an output left
  // unwritten would show.
  in.grain = 300;
  in.wandWidth = 80;
  in.wandColor = RGB(1, 2, 3);
  in.effectA = 17;
  in.effectB = 4;
  in.effectC = RGB(9, 8, 7);
  in.sheetA = 3;
  in.sheetB = 5;
  in.rop = 0x00EE0086;
  Shown s(in);
  s.Type()->setCurrentText("Solide");
  s.Ok();
  const Values out = Read(s.sheet);
  EXPECT_EQ(out.flag, 1);
  EXPECT_EQ(out.style, 0);
  for (auto [got, want] : {std::pair{out.effect, in.effect}, {out.grain, in.grain}, {out.wandWidth, in.wandWidth},
                           {out.effectA, in.effectA}, {out.effectB, in.effectB}, {out.effectC, in.effectC},
                           {out.sheetA, in.sheetA}, {out.sheetB, in.sheetB}, {out.rop, in.rop}})
    EXPECT_EQ(got, want);
  // Compared on its own because it is a COLORREF, while the pairs above hold ints.
  EXPECT_EQ(out.wandColor, in.wandColor);
  EXPECT_FALSE(s.sheet.EffectPage()->Initialised());
}

TEST(BackgroundSheet, IsAHundredPixelsWiderWithThePreviewBesideThePages) {
  Values in;
  Shown s(in);
  const int pages = s.sheet.PagesWidth();
  EXPECT_EQ(s.sheet.width(), pages + 100);
  EXPECT_GE(pages, s.sheet.Tabs()->geometry().right());
  CPreviewBkg* preview = s.sheet.Preview();
  EXPECT_TRUE(preview->isVisible());
  // The extra hundred pixels are a 25 pixel margin, the 50 pixel preview and another 25 pixel
  // margin.
  EXPECT_EQ(preview->geometry(), QRect(pages + 25, 25, 50, 50));
  EXPECT_EQ(s.sheet.findChild<QWidget*>("preview4096"), preview);
  EXPECT_EQ(s.sheet.windowTitle(), "Configuration de la présentation.");
  EXPECT_EQ(s.sheet.Tabs()->tabText(0), "Fonds");
  EXPECT_EQ(s.sheet.Tabs()->tabText(1), "Effets");
}

TEST(BackgroundSheet, SwatchClicksChooseColoursAndApplyRepaintsThePreview) {
  Values in;
  in.style = 0;  // "Solide": no second colour
  in.base = RGB(255, 255, 255);
  in.second = RGB(0, 0, 0);
  Shown s(in);
  CBkgStyle* page = s.sheet.StylePage();
  auto* apply = s.sheet.findChild<QPushButton*>("apply");
  EXPECT_FALSE(apply->isEnabled()) << "nothing changed yet";
  // The preview starts with the values given: solid white.
  EXPECT_EQ(s.sheet.Preview()->Render().pixel(25, 45), qRgb(255, 255, 255));

  // The handler is set up before the click because the dialog opens and closes during it: the
  // colour is checked straight after the click returns.
  WhenModal<QColorDialog>([](QColorDialog* c) {
    c->setCurrentColor(QColor(200, 0, 0));
    c->accept();
  });
  // The swatch is a rectangle in the page's own coordinates, so its centre serves both for the
  // click and for reading the pixel from the grabbed image.
  QTest::mouseClick(page, Qt::LeftButton, {}, page->m_baseSwatch.center());
  EXPECT_EQ(page->m_baseColor, RGB(200, 0, 0));
  EXPECT_TRUE(apply->isEnabled()) << "a colour chosen is a change to apply";
  // The swatch shows it.
  const QImage shown = page->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(page->m_baseSwatch.center())), QColor(200, 0, 0));

  // Style 0 has no second colour and its swatch would not answer, so a gradient has to be chosen
  // before the next click.
  s.Type()->setCurrentText("Dégradé dessus à dessous");
  WhenModal<QColorDialog>([](QColorDialog* c) {
    c->setCurrentColor(QColor(0, 0, 250));
    c->accept();
  });
  QTest::mouseClick(page, Qt::LeftButton, {}, page->m_secondSwatch.center());
  EXPECT_EQ(page->m_secondColor, RGB(0, 0, 250));

  // Until Apply the preview still paints what it was given.
  EXPECT_EQ(s.sheet.Preview()->Render().pixel(25, 45), qRgb(255, 255, 255));
  ASSERT_TRUE(apply->isEnabled());
  apply->click();
  EXPECT_FALSE(apply->isEnabled());
  const QImage preview = s.sheet.Preview()->Render();
  // The preview is 50 pixels high, so rows 0 and 49 are its ends, and there the gradient must have
  // exactly the base and the second colour.
  EXPECT_EQ(preview.pixel(25, 0), qRgb(200, 0, 0));
  EXPECT_EQ(preview.pixel(25, 49), qRgb(0, 0, 250));
  EXPECT_EQ(preview.pixel(0, 25), preview.pixel(49, 25)) << "a top-to-bottom gradient is even across";

  // Cancelling the colour dialog keeps the colour.
  WhenModal<QColorDialog>([](QColorDialog* c) { c->reject(); });
  QTest::mouseClick(page, Qt::LeftButton, {}, page->m_baseSwatch.center());
  EXPECT_EQ(page->m_baseColor, RGB(200, 0, 0));

  // The wand colour swatch answers only while the wand is in use.
  s.sheet.Tabs()->setCurrentIndex(1);
  CEffectBkg* effects = s.sheet.EffectPage();
  // This is effect 2001, one of the three that use the wand. The sheet opened with effect 1000,
  // which does not.
  s.Effect()->setCurrentText("Droite à gauche");
  WhenModal<QColorDialog>([](QColorDialog* c) {
    c->setCurrentColor(QColor(0, 160, 0));
    c->accept();
  });
  QTest::mouseClick(effects, Qt::LeftButton, {}, effects->m_swatch.center());
  EXPECT_EQ(effects->m_wandColor, RGB(0, 160, 0));

  // The effect and the wand colour were chosen after the last Apply, so OK must collect the pages'
  // current values and not the applied ones.
  s.Ok();
  const Values out = Read(s.sheet);
  EXPECT_EQ(out.flag, 1);
  EXPECT_EQ(out.style, 1002);
  EXPECT_EQ(out.base, RGB(200, 0, 0));
  EXPECT_EQ(out.second, RGB(0, 0, 250));
  EXPECT_EQ(out.effect, 2001);
  EXPECT_EQ(out.wandColor, RGB(0, 160, 0));
}

TEST(BackgroundSheet, SwatchesOfUnusedColoursOpenNoDialog) {
  Values in;
  in.style = 3;  // "Diagonale bas": no second colour
  in.effect = 2004;  // no wand
  Shown s(in);
  bool opened = false;
  // The watch is kept in a variable because no dialog is expected to use it up, and it has to be
  // stopped after the wait. Should a dialog open, it is rejected so that the test fails and does
  // not hang.
  ModalWatch colours = WhenModal<QColorDialog>([&opened](QColorDialog* c) {
    opened = true;
    c->reject();
  });
  QTest::mouseClick(s.sheet.StylePage(), Qt::LeftButton, {}, s.sheet.StylePage()->m_secondSwatch.center());
  s.sheet.Tabs()->setCurrentIndex(1);
  QTest::mouseClick(s.sheet.EffectPage(), Qt::LeftButton, {}, s.sheet.EffectPage()->m_swatch.center());
  QTest::qWait(700);  // time for a dialog to come, were it to
  colours.Stop();
  EXPECT_FALSE(opened);
  EXPECT_EQ(s.sheet.StylePage()->m_secondColor, in.second);
  EXPECT_EQ(s.sheet.EffectPage()->m_wandColor, in.wandColor);
}

// ---------------------------------------------------------------- a logo's definition painted

namespace {

// Only the first four values vary; the other eleven repeat the defaults of Values in the same
// order. The colours are cast because braces do not allow a narrowing conversion from COLORREF to
// int.
logos::Def_BackGround Definition(int flag, int style, COLORREF base, COLORREF second) {
  logos::Def_BackGround d{{flag, style, static_cast<int>(base), static_cast<int>(second), 256, 1000, 150, 10, 1, 1, 0,
                           0xFFFFFF, 1, 128, 0xCC0020}};
  return d;
}

}  // namespace

TEST(LogoBackground, DefinitionValuesTwoToFifteenAreThePaintersParametersInOrder) {
  logos::Def_BackGround d;
  // Every slot gets a different number, so two parameters exchanged would show. Slot 0 is the flag
  // and not a painter's parameter, so parameter i comes from slot i + 1: pattern is 101 and rop is
  // 114.
  for (int i = 0; i < 15; ++i) d.v[i] = 100 + i;
  const BackgroundParams p = logos::BackgroundParamsOf(d);
  const long long got[] = {p.pattern, p.baseColor, p.secondColor, p.steps,  p.effect,    p.grain,     p.effectParam,
                           p.pass,    p.passes,    p.keyFlag,     p.keyColor, p.wandWidth, p.wandColor, p.rop};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(got[i], 101 + i) << "parameter " << i;
}

TEST(LogoBackground, PaintsOnlyWhenTheDefinitionHasABackground) {
  App();
  struct Case {
    logos::Def_BackGround d;
    bool painted;
    // Zero means the edge is not checked. It cannot be mistaken for a colour, since qRgb sets the
    // alpha to 255 and even black is not zero.
    QRgb top, bottom, left, right;
  };
  const QRgb grey = qRgb(90, 90, 90), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  // Without the flag nothing is painted and the grey stays. With the flag set, kNoBackgroundStyle
  // still paints, filling the rectangle with the base colour. Style 1003 is 1002 turned upside
  // down, and 1000 runs from left to right.
  const Case cases[] = {
      {Definition(0, 1002, RGB(255, 0, 0), RGB(0, 0, 255)), false, grey, grey, grey, grey},
      {Definition(1, 1002, RGB(255, 0, 0), RGB(0, 0, 255)), true, red, blue, 0, 0},
      {Definition(1, 1003, RGB(255, 0, 0), RGB(0, 0, 255)), true, blue, red, 0, 0},
      {Definition(1, 1000, RGB(255, 0, 0), RGB(0, 0, 255)), true, 0, 0, red, blue},
      {Definition(1, 0, RGB(255, 0, 0), RGB(0, 0, 255)), true, red, red, red, red},
      {Definition(1, kNoBackgroundStyle, RGB(0, 0, 255), RGB(255, 0, 0)), true, blue, blue, blue, blue},
  };
  for (const Case& c : cases) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(grey);
    {
      // The inner block destroys the device context before the pixels are read, so painting on the
      // image has ended by then.
      std::unique_ptr<CDC> dc = CreateImageDC(&image);
      // The right and bottom edges of a CRect are exclusive, so columns 10 to 49 and rows 5 to 34
      // are painted. The pixels read below are the outermost ones, where a gradient has its pure
      // end colours.
      EXPECT_EQ(logos::PaintLogoBackground(dc.get(), CRect(10, 5, 50, 35), c.d), c.painted);
    }
    EXPECT_EQ(image.pixel(5, 20), grey) << "outside the rectangle";
    if (c.top) {
      EXPECT_EQ(image.pixel(30, 5), c.top) << c.d.v[1];
    }
    if (c.bottom) {
      EXPECT_EQ(image.pixel(30, 34), c.bottom) << c.d.v[1];
    }
    if (c.left) {
      EXPECT_EQ(image.pixel(10, 20), c.left) << c.d.v[1];
    }
    if (c.right) {
      EXPECT_EQ(image.pixel(49, 20), c.right) << c.d.v[1];
    }
  }
}
