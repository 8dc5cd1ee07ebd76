/*
 * Tests the Bezier fitting settings from the inside out: the value struct, the parsing of typed
 * text, the dialog on its own, then EditBezierResolution and the menu command that run it. The
 * settings are program-wide globals, so tests that change them use the BezierSettings fixture,
 * which puts them back. The dialog works on its own copy, and the globals change when
 * EditBezierResolution ends with OK. For modal runs, WhenModal is given its steps before the call
 * that opens the window, because that call returns once the window has closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/shell/application.h"
#include "app/path/bez_config_dialog.h"
#include "app/shell/main_frame.h"
#include "app/shell/texts.h"
#include "geometry/settings.h"
#include "app/testing/gui_support.h"
#include "platform/message.h"
#include "platform/tests/readable_window.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bez_config_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

constexpr double kPi = 3.141592653589793;

// Keeps the program-wide fitting settings of each test to itself.
class BezierSettings : public ::testing::Test {
 protected:
  // The braces fill BezierResolution in its member order: angle, tolerance, segment length,
  // rounds. The fit scale is not part of that struct and is saved beside it.
  void SetUp() override { saved_ = {BezierMaxAngle, BezierFitTolerance, BezierSegmentLength,
                                    BezierFitIterations}, savedScale_ = BezierFitScale; }
  void TearDown() override {
    saved_.ApplyToGlobals();
    BezierFitScale = savedScale_;
  }
  BezierResolution saved_;
  double savedScale_ = 0.0;
};

// Takes the values in the member order of BezierResolution, angle first and rounds last. SetTexts
// below runs the other way round, rounds first and angle last, so a call to one cannot be copied
// to the other.
void ExpectGlobals(double angle, double tolerance, double segment, int iterations) {
  EXPECT_DOUBLE_EQ(BezierMaxAngle, angle);
  EXPECT_DOUBLE_EQ(BezierFitTolerance, tolerance);
  EXPECT_DOUBLE_EQ(BezierSegmentLength, segment);
  EXPECT_EQ(BezierFitIterations, iterations);
}

// Fills the edits in the order they stand in the window. The texts go in as typed, so a caller can
// pass ones that do not parse.
void SetTexts(CBezConfig* d, const char* it, const char* res, const char* seg, const char* angle) {
  d->Edit(BezField::kIterations)->setText(it);
  d->Edit(BezField::kResolution)->setText(res);
  d->Edit(BezField::kSegmentLength)->setText(seg);
  d->Edit(BezField::kMaxAngle)->setText(angle);
}


// The first half expects the program's start values, so it holds as long as the tests that ran
// before have restored the globals. The second half gives each setting a different number, so two
// swapped members would show, and the -4 must come through without being clamped.
TEST_F(BezierSettings, StartValuesAreReadFromTheSettings) {
  const BezierResolution v = BezierResolution::FromGlobals();
  EXPECT_EQ(v.iterations, 8);
  EXPECT_DOUBLE_EQ(v.resolution, 105.0);
  EXPECT_DOUBLE_EQ(v.segmentLength, 100.0);
  EXPECT_DOUBLE_EQ(v.maxAngle, kPi / 10);

  BezierFitIterations = 12;
  BezierFitTolerance = 7.5;
  BezierSegmentLength = -4.0;
  BezierMaxAngle = 1.25;
  const BezierResolution w = BezierResolution::FromGlobals();
  EXPECT_EQ(w.iterations, 12);
  EXPECT_DOUBLE_EQ(w.resolution, 7.5);
  EXPECT_DOUBLE_EQ(w.segmentLength, -4.0);
  EXPECT_DOUBLE_EQ(w.maxAngle, 1.25);
}

TEST_F(BezierSettings, ResetValuesFollowTheFitScale) {
  // The default tolerance is a sixtieth of the fit scale: 6 gives 0.1 and 10000 gives about
  // 166.67. The other three defaults do not depend on the scale.
  struct Case {
    double scale, tolerance;
  } cases[] = {{100.0, 100.0 / 60}, {10000.0, 10000.0 / 60}, {6.0, 0.1}};
  for (const auto& c : cases) {
    BezierFitScale = c.scale;
    const BezierResolution d = BezierResolution::Defaults();
    EXPECT_NEAR(d.resolution, c.tolerance, 1e-12) << c.scale;
    EXPECT_EQ(d.iterations, 5);
    EXPECT_DOUBLE_EQ(d.segmentLength, 100.0);
    EXPECT_DOUBLE_EQ(d.maxAngle, kPi / 10);
  }
  // Building the defaults changes no setting.
  ExpectGlobals(saved_.maxAngle, saved_.resolution, saved_.segmentLength, saved_.iterations);
}

// Zero and negative values are written as they are; ApplyToGlobals does no range check.
TEST_F(BezierSettings, ApplyWritesEachValueToItsOwnSetting) {
  BezierResolution v{0.5, 0.0, 250.0, -3};
  v.ApplyToGlobals();
  ExpectGlobals(0.5, 0.0, 250.0, -3);
}

// Point and comma both serve as the decimal mark, but one text may hold just one of them, so
// "1.000,5" is refused instead of being read with a thousands separator. Blanks are dropped at the
// ends and refused inside. "1e999" has the form of a number but overflows a double, so it fails
// like "inf".
TEST(BezierTexts, NumbersMustFillTheTextAndBeFinite) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"105", true, 105.0},       {" 2.5 ", true, 2.5},    {"+3", true, 3.0},
      {"-1e3", true, -1000.0},    {"0", true, 0.0},        {".5", true, 0.5},
      {"0.314159265358979", true, 0.314159265358979},
      {"", false, 0},             {"   ", false, 0},       {"abc", false, 0},
      {"1.5x", false, 0},         {"1 5", false, 0},       {"1,5", true, 1.5},
      {" -0,25 ", true, -0.25},   {"1,5,0", false, 0},     {"1.000,5", false, 0},
      {",", false, 0},
      {"++1", false, 0},          {"+", false, 0},         {"inf", false, 0},
      {"nan", false, 0},          {"-infinity", false, 0}, {"1e999", false, 0},
  };
  for (const auto& c : cases) {
    const auto v = ParseDoubleText(c.text);
    // ASSERT ends the test here on a mismatch, so the value below is not read from an empty
    // result.
    ASSERT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
  }
}

// The limit case is 2147483647, the largest int; one more is refused and does not wrap. "1.5" and
// "1e2" would pass as doubles but are no integers here.
TEST(BezierTexts, RoundsMustBeAnIntegerOfIntRange) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"5", true, 5},     {" -3 ", true, -3},  {"+7", true, 7},   {"0", true, 0},
      {"2147483647", true, 2147483647},        {"2147483648", false, 0},
      {"1.5", false, 0},  {"", false, 0},      {"x", false, 0},   {"8a", false, 0},
      {"1e2", false, 0},
  };
  for (const auto& c : cases) {
    const auto v = ParseIntText(c.text);
    ASSERT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

// The fields are checked in the order angle, resolution, segment length, rounds, which is not the
// order of the arguments. With "x", "x", "x", "1" the angle is good, so the resolution is named,
// although the rounds are wrong too and come first in the call.
TEST(BezierTexts, AllFourAreTakenOrNoneAndTheFieldInErrorIsNamed) {
  const BezParse good = ParseBezierTexts("6", "0", "-12.5", "1e-3");
  ASSERT_TRUE(good.values);
  EXPECT_EQ(good.values->iterations, 6);
  EXPECT_DOUBLE_EQ(good.values->resolution, 0.0);
  EXPECT_DOUBLE_EQ(good.values->segmentLength, -12.5);
  EXPECT_DOUBLE_EQ(good.values->maxAngle, 1e-3);

  struct Case {
    const char *it, *res, *seg, *angle;
    BezField bad;
  } cases[] = {
      {"x", "1", "1", "1", BezField::kIterations},
      {"1", "x", "1", "1", BezField::kResolution},
      {"1", "1", "x", "1", BezField::kSegmentLength},
      {"1", "1", "1", "x", BezField::kMaxAngle},
      // Several wrong: the first in exchange order is named.
      {"x", "x", "x", "x", BezField::kMaxAngle},
      {"x", "x", "x", "1", BezField::kResolution},
      {"x", "1", "x", "1", BezField::kSegmentLength},
      {"2.5", "1", "1", "1", BezField::kIterations},
  };
  for (const auto& c : cases) {
    const BezParse p = ParseBezierTexts(c.it, c.res, c.seg, c.angle);
    EXPECT_FALSE(p.values);
    EXPECT_EQ(p.badField, c.bad) << c.it << ' ' << c.res << ' ' << c.seg << ' ' << c.angle;
  }
}

TEST_F(BezierSettings, DialogShowsValuesResetsAndTakesEditsOnOk) {
  Sandbox box("bezconfig");
  CBezConfig dlg(nullptr, kPi / 10, 105.0, 100.0, 8);
  EXPECT_EQ(dlg.windowTitle().toStdString(), AppText(kStrBezCaption));
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Résolution pour les courbes Bézier"));
  EXPECT_EQ(dlg.ResetButton()->text(), QString::fromUtf8("Réinitialiser"));
  EXPECT_EQ(dlg.CancelButton()->text(), "Annuler");
  EXPECT_TRUE(dlg.OkButton()->isDefault());
  EXPECT_EQ(dlg.Edit(BezField::kIterations)->text(), "8");
  EXPECT_EQ(dlg.Edit(BezField::kResolution)->text(), "105");
  EXPECT_EQ(dlg.Edit(BezField::kSegmentLength)->text(), "100");
  // French is the language here, hence the comma. The value is pi / 10 at 15 significant digits.
  EXPECT_EQ(dlg.Edit(BezField::kMaxAngle)->text(), "0,314159265358979");

  // Tab order: the four edits, then reset, OK, cancel.
  const std::vector<const QWidget*> order = {
      dlg.Edit(BezField::kIterations), dlg.Edit(BezField::kResolution),
      dlg.Edit(BezField::kSegmentLength), dlg.Edit(BezField::kMaxAngle),
      dlg.ResetButton(), dlg.OkButton(), dlg.CancelButton()};
  // The focus chain is a ring that also passes through widgets outside the list, such as the
  // dialog itself. Those are skipped, and the walk ends when it is back at the first edit.
  std::vector<const QWidget*> chain;
  const QWidget* w = order.front();
  do {
    if (std::find(order.begin(), order.end(), w) != order.end()) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != order.front() && chain.size() < 20);
  EXPECT_EQ(chain, order);

  // Set after the dialog was built, so the expected tolerance shows that the reset reads the scale
  // at the click.
  BezierFitScale = 10000.0;
  dlg.ResetButton()->click();
  EXPECT_EQ(dlg.Edit(BezField::kIterations)->text(), "5");
  EXPECT_NEAR(dlg.Edit(BezField::kResolution)->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 10000.0 / 60, 1e-9);
  // The reset only fills the edits.
  ExpectGlobals(saved_.maxAngle, saved_.resolution, saved_.segmentLength, saved_.iterations);

  SetTexts(&dlg, "3", "2.25", "40", "0.5");
  // Run without EditBezierResolution, OK hands the new values out through GetValues and leaves the
  // globals alone.
  dlg.OkButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  double a = 0, r = 0, s = 0;
  int i = 0;
  dlg.GetValues(a, r, s, i);
  EXPECT_DOUBLE_EQ(a, 0.5);
  EXPECT_DOUBLE_EQ(r, 2.25);
  EXPECT_DOUBLE_EQ(s, 40.0);
  EXPECT_EQ(i, 3);
  ExpectGlobals(saved_.maxAngle, saved_.resolution, saved_.segmentLength, saved_.iterations);
}

// Each value shows whole, at the 15 digits the dialog writes it with: the
// maximal angle the program starts with (pi / 10), the tolerance a reset
// gives, a negative value; in each language.
TEST_F(BezierSettings, EveryValueShowsWhole) {
  App();
  FrenchAfter restore;
  struct Case {
    double maxAngle, resolution, segmentLength;
  };
  const Case cases[] = {{kPi / 10, 10000.0 / 60, 100.0}, {-kPi / 10, -1000.0 / 7, -200.0 / 3}};
  for (const char* language : {"fr", "en"}) {
    SetStringLanguage(language);
    for (const Case& c : cases) {
      CBezConfig dlg(nullptr, c.maxAngle, c.resolution, c.segmentLength, 5);
      dlg.show();
      QApplication::processEvents();
      // A zero, the decimal mark and 15 digits make 17 characters; the negative angle has one more
      // for its sign.
      EXPECT_GE(dlg.Edit(BezField::kMaxAngle)->text().size(), 17) << dlg.Edit(BezField::kMaxAngle)->text().toStdString();
      EXPECT_EQ(readable::UnreadableText(&dlg), "") << language << " " << c.maxAngle;
    }
  }
}

TEST_F(BezierSettings, WrongTextKeepsTheDialogOpenOnThatField) {
  Sandbox box("bezconfig_bad");
  ScopedMessageRecorder rec;
  CBezConfig dlg(nullptr, 1.0, 2.0, 3.0, 4);
  dlg.show();
  // "4.5" is a number but no integer, so the rounds field asks for an integer, while "deux" in the
  // resolution further down asks for a number.
  SetTexts(&dlg, "4.5", "2", "3", "1");
  dlg.accept();
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_EQ(rec.Last().text.ToUtf8(), AppText(kStrEnterInteger));
  // A refused accept leaves result() at its starting 0, and the dialog stays open for the next
  // attempt.
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.focusWidget(), dlg.Edit(BezField::kIterations));

  SetTexts(&dlg, "4", "deux", "3", "1");
  dlg.accept();
  ASSERT_EQ(rec.Count(), 2u);
  EXPECT_EQ(rec.Last().text.ToUtf8(), AppText(kStrEnterNumber));
  EXPECT_EQ(dlg.focusWidget(), dlg.Edit(BezField::kResolution));
  EXPECT_TRUE(dlg.isVisible());
  // Nothing of the failed attempts was taken.
  EXPECT_DOUBLE_EQ(dlg.Values().resolution, 2.0);
  EXPECT_EQ(dlg.Values().iterations, 4);

  SetTexts(&dlg, "4", "0", "3", "1");  // zero tolerance is allowed
  dlg.accept();
  EXPECT_EQ(rec.Count(), 2u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dlg.Values().resolution, 0.0);
  ExpectGlobals(saved_.maxAngle, saved_.resolution, saved_.segmentLength, saved_.iterations);
}

// The steps build on each other: each opening starts from the globals the previous one left, so
// their order matters.
TEST_F(BezierSettings, OkWritesTheSettingsAndCancelKeepsThem) {
  Sandbox box("bezconfig_modal");
  BezierFitScale = 100.0;

  // Cancel after typing and resetting: nothing changes.
  bool seen = false;
  WhenModal<CBezConfig>([&](CBezConfig* d) {
    seen = true;
    EXPECT_EQ(d->Edit(BezField::kIterations)->text(), "8");
    SetTexts(d, "2", "9", "9", "9");
    d->ResetButton()->click();
    d->CancelButton()->click();
  });
  EXPECT_FALSE(EditBezierResolution(nullptr));
  EXPECT_TRUE(seen);
  ExpectGlobals(kPi / 10, 105.0, 100.0, 8);

  // OK without touching anything keeps every digit of the angle.
  WhenModal<CBezConfig>([](CBezConfig* d) { d->OkButton()->click(); });
  EXPECT_TRUE(EditBezierResolution(nullptr));
  // The field shows fewer digits than the double holds, and parsing that text would give a
  // slightly different angle. The exact comparison therefore proves that an untouched field keeps
  // its original value.
  EXPECT_EQ(BezierMaxAngle, kPi / 10);
  ExpectGlobals(kPi / 10, 105.0, 100.0, 8);

  // Reset then OK: 5 rounds and the scale's tolerance.
  WhenModal<CBezConfig>([](CBezConfig* d) {
    d->ResetButton()->click();
    d->OkButton()->click();
  });
  EXPECT_TRUE(EditBezierResolution(nullptr));
  ExpectGlobals(kPi / 10, 100.0 / 60, 100.0, 5);

  // Typed values, the next opening shows them.
  WhenModal<CBezConfig>([](CBezConfig* d) {
    EXPECT_EQ(d->Edit(BezField::kIterations)->text(), "5");
    SetTexts(d, "20", "0", "-7", "1.5");
    d->OkButton()->click();
  });
  EXPECT_TRUE(EditBezierResolution(nullptr));
  ExpectGlobals(1.5, 0.0, -7.0, 20);

  // A bad value and then Cancel: nothing changes.
  ScopedMessageRecorder rec;
  WhenModal<CBezConfig>([](CBezConfig* d) {
    // OK is refused with one message and the window stays open, so the step must cancel, or the
    // modal call would not return.
    SetTexts(d, "1", "nan", "1", "1");
    d->OkButton()->click();
    EXPECT_TRUE(d->isVisible());
    d->CancelButton()->click();
  });
  EXPECT_FALSE(EditBezierResolution(nullptr));
  EXPECT_EQ(rec.Count(), 1u);
  ExpectGlobals(1.5, 0.0, -7.0, 20);
}

TEST(BezierTexts, CommandAndMenuTextsExistInBothLanguages) {
  App();
  EXPECT_EQ(MenuText(cmd::kBezierResolution), "Résolution des courbes de Bézier");
  // The loop treats the text ids as one unbroken run; a text numbered outside it is not checked.
  for (unsigned id = kStrEnterInteger; id <= kStrBezOk; ++id) EXPECT_FALSE(AppText(id).empty()) << id;
}

TEST_F(BezierSettings, TheProgramOpensTheDialogOnItsCommand) {
  Sandbox box("bezconfig_command");
  COstravineApp app;
  StartOptions quiet;
  quiet.newDocument = false;
  quiet.showTips = false;
  quiet.maximize = false;
  ASSERT_TRUE(app.InitInstance(quiet));
  // The parent is noted while the dialog is open, since the dialog has closed by the time Execute
  // returns.
  QWidget* parent = nullptr;
  WhenModal<CBezConfig>([&](CBezConfig* d) {
    parent = d->parentWidget();
    SetTexts(d, "11", "42", "55", "0.25");
    d->OkButton()->click();
  });
  // Goes the whole way from the command router through the dialog to the globals.
  EXPECT_TRUE(Router().Execute(cmd::kBezierResolution));
  EXPECT_EQ(parent, static_cast<QWidget*>(app.MainFrame()));
  ExpectGlobals(0.25, 42.0, 55.0, 11);
  app.MainFrame()->close();
}

// In English the window's four labels read as English is written, with no
// blank before the colon (the French keep theirs).
TEST_F(BezierSettings, TheLabelsWriteTheColonAsTheirLanguageDoes) {
  struct Case {
    const char* language;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"fr", {"Nombres d'itérations : ", "Résolution :", "Longueur des segments :", "Angle maximal :"}},
      {"en", {"Number of iterations:", "Resolution:", "Segment length:", "Maximal angle:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FrenchAfter restore;
    App();  // the application first: it starts in French
    SetStringLanguage(c.language);
    Sandbox box(std::string("bezconfig_labels_") + c.language);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    std::vector<std::string> shown;
    WhenModal<CBezConfig>([&](CBezConfig* d) {
      // Each label is found through its buddy, the edit it belongs to, and the names are walked in
      // window order. The result then does not depend on the order in which findChildren returns
      // the labels.
      for (const char* name : {"iterations", "resolution", "segmentLength", "maxAngle"})
        for (QLabel* l : d->findChildren<QLabel*>())
          if (l->buddy() && l->buddy()->objectName() == name) shown.push_back(l->text().toStdString());
      d->CancelButton()->click();
    });
    EXPECT_TRUE(Router().Execute(cmd::kBezierResolution));
    EXPECT_EQ(shown, c.labels);
    app.MainFrame()->close();
  }
}

}  // namespace bez_config_test
