// The guide-line dialog through Configuration > Ligne guide: values typed in
// the display unit (mm here) become guides on the drawing at once, rounded to
// the display decimals; a move and the colours are taken at OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest/QTest>
#include <QPushButton>

#include "app/shell/app_settings.h"
#include "app/settings/guide_dialog.h"
#include "app/testing/drawing_window.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

void Click(CDlgBaseLine* dlg, const char* name) {
  auto* b = dlg->findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

int Units(double mm) { return static_cast<int>(mm * 10000.0 / 25.4); }

}  // namespace

TEST(GuideDialog, AddsShowAtOnceRoundedMovesAndColoursAtOkAndCancelRestores) {
  DrawingWindow d("guide_dialog");
  ASSERT_EQ(Prefs().displayUnit, 5);
  ASSERT_EQ(Prefs().precision, 3);
  GuideLines& guides = d.child->Guides();
  std::vector<QString> texts;
  std::size_t liveVertical = 0, afterDuplicate = 0, afterRemove = 0;
  int positionBeforeOk = 0;
  WhenModal<CDlgBaseLine>([&](CDlgBaseLine* dlg) {
    dlg->ValueEdit(true)->setText("12.34567");
    Click(dlg, "button4020");
    liveVertical = guides.Vertical().size();
    dlg->ValueEdit(true)->setText("12.3456");  // the same after rounding
    Click(dlg, "button4020");
    afterDuplicate = guides.Vertical().size();
    dlg->ValueEdit(true)->setText("40");
    Click(dlg, "button4020");
    dlg->ValueEdit(false)->setText("25.4");
    Click(dlg, "button4547");
    for (int i = 0; i < dlg->List(true)->count(); ++i) texts.push_back(dlg->List(true)->item(i)->text());
    // Remove the 40 mm guide: gone from the drawing at once.
    dlg->List(true)->setCurrentRow(1);
    Click(dlg, "button4019");
    afterRemove = guides.Vertical().size();
    // Move the first one to 50 mm: taken at OK only.
    dlg->List(true)->setCurrentRow(0);
    dlg->ValueEdit(true)->setText("50");
    Click(dlg, "button4031");
    positionBeforeOk = guides.Vertical()[0].position;
    // The selected guides of both lists take a colour.
    dlg->List(false)->setCurrentRow(0);
    WhenModal<QColorDialog>([](QColorDialog* c) {
      c->setCurrentColor(QColor(0, 128, 0));
      c->accept();
    });
    Click(dlg, "button4026");
    dlg->findChild<QCheckBox*>("check3799")->setChecked(false);
    Click(dlg, "ok");
  });
  d.Choose(cmd::kGuideLines);
  EXPECT_EQ(liveVertical, 1u);
  EXPECT_EQ(afterDuplicate, 1u);
  EXPECT_EQ(texts, (std::vector<QString>{"12,346 ", "40,000 "}));  // French decimals
  EXPECT_EQ(afterRemove, 1u);
  EXPECT_EQ(positionBeforeOk, Units(12.346));
  ASSERT_EQ(guides.Vertical().size(), 1u);
  EXPECT_EQ(guides.Vertical()[0].position, Units(50));
  EXPECT_EQ(guides.Vertical()[0].colour, RGB(0, 128, 0));
  ASSERT_EQ(guides.Horizontal().size(), 1u);
  EXPECT_EQ(guides.Horizontal()[0].position, 10000);
  EXPECT_EQ(guides.Horizontal()[0].colour, RGB(0, 128, 0));
  EXPECT_FALSE(Prefs().lineMagnetism);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "LineMag", -1), 0);

  // Reset shows an empty drawing at once; Cancel gives the guides back.
  std::size_t duringReset = 99;
  QString shown;
  WhenModal<CDlgBaseLine>([&](CDlgBaseLine* dlg) {
    shown = dlg->List(true)->item(0)->text();
    Click(dlg, "button3207");
    duringReset = guides.Vertical().size() + guides.Horizontal().size();
    Click(dlg, "cancel");
  });
  d.Choose(cmd::kGuideLines);
  EXPECT_EQ(shown, "50,000 ");
  EXPECT_EQ(duringReset, 0u);
  EXPECT_EQ(guides.Vertical().size(), 1u);
  EXPECT_EQ(guides.Horizontal().size(), 1u);
}

// A guide's place typed with the decimal comma or the point is taken in
// either language and listed with the language's mark; a text with two
// marks ("1,2,3", "1.2,3") is no number and adds nothing, as any text that
// is no number. A guide picked in the list shows its place in the field.
TEST(GuideDialog, ReadsEitherDecimalMarkAndAddsNothingForTwoMarksInBothLanguages) {
  struct Case {
    const char* language;
    std::vector<QString> listed;
    QString picked;
  };
  const Case cases[] = {{"fr", {"12,500 ", "20,500 "}, "20,5"}, {"en", {"12.500 ", "20.500 "}, "20.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope lang(c.language);
    DrawingWindow d("guide_marks");
    GuideLines& guides = d.child->Guides();
    std::vector<QString> texts;
    QString picked;
    ScopedMessageRecorder messages;
    WhenModal<CDlgBaseLine>([&](CDlgBaseLine* dlg) {
      for (const char* typed : {"12,5", "20.5", "1,2,3", "1.2,3"}) {
        dlg->ValueEdit(true)->setText(typed);
        Click(dlg, "button4020");
      }
      for (int i = 0; i < dlg->List(true)->count(); ++i) texts.push_back(dlg->List(true)->item(i)->text());
      QListWidget* list = dlg->List(true);
      if (list->count() > 1)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
      picked = dlg->ValueEdit(true)->text();
      Click(dlg, "ok");
    });
    d.Choose(cmd::kGuideLines);
    EXPECT_EQ(texts, c.listed);
    EXPECT_EQ(picked, c.picked);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(guides.Vertical().size(), 2u);
    EXPECT_EQ(guides.Vertical()[0].position, Units(12.5));
    EXPECT_EQ(guides.Vertical()[1].position, Units(20.5));
  }
}
