#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "app/testing/gui_support.h"
#include "platform/message.h"
#include "platform/qt_text.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace dialogs_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

TEST(ProgressDialog, LabelsCancelPollingOwnerAndPosition) {
  Sandbox box("progress");
  QMainWindow owner;
  owner.show();
  {
    CProgressDlg dlg(0);
    ASSERT_TRUE(dlg.Create(&owner));
    EXPECT_EQ(dlg.windowTitle().toStdString(), AppText(2026));
    EXPECT_FALSE(owner.isEnabled());  // no input to the owner while the work runs
    dlg.SetRange(0, 10);
    std::vector<QString> labels;
    for (int i = 0; i < 10; ++i) {
      dlg.StepIt();
      labels.push_back(dlg.PercentLabel());
    }
    EXPECT_EQ(labels.front(), "10%");
    EXPECT_EQ(labels[4], "50%");
    EXPECT_EQ(labels.back(), "100%");
    const int updates = dlg.LabelUpdates();
    dlg.SetPos(10);  // same text: the label is not rewritten
    EXPECT_EQ(dlg.LabelUpdates(), updates);

    EXPECT_FALSE(dlg.PollCancel());
    dlg.CancelButton()->click();
    dlg.CancelButton()->click();
    EXPECT_TRUE(dlg.isVisible());  // Cancel only asks; the operation decides
    EXPECT_TRUE(dlg.PollCancel());
    EXPECT_FALSE(dlg.PollCancel());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.PollCancel());

    dlg.SetCaption("");
    EXPECT_EQ(dlg.windowTitle().toStdString(), AppText(2026));
    dlg.SetCaptionFromResource(2527);
    EXPECT_EQ(dlg.windowTitle().toStdString(), AppText(2527));
    dlg.move(123, 77);
    dlg.DestroyWindow();
    EXPECT_TRUE(owner.isEnabled());
  }
  EXPECT_EQ(box.profile.GetInt("Settings", "CProgressDlgX", -1), 123);
  EXPECT_EQ(box.profile.GetInt("Settings", "CProgressDlgY", -1), 77);
  CProgressDlg next(2526);
  ASSERT_TRUE(next.Create(&owner));
  EXPECT_EQ(next.pos(), QPoint(123, 77));  // opens where the last one closed
  next.DestroyWindow();
}

TEST(ProgressDialog, OwnerThatWasDisabledStaysDisabled) {
  Sandbox box("progress2");
  QMainWindow owner;
  owner.show();
  owner.setEnabled(false);
  {
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
  }
  EXPECT_FALSE(owner.isEnabled());
}

TEST(TipDialog, NextTipCyclesAndCloseStoresTheChoice) {
  Sandbox box("tipdlg");
  std::ofstream(box.dir / "tips.txt") << "; header\nTip one\nTip two\n";
  {
    CTipDlg dlg(box.dir, box.profile);
    EXPECT_EQ(dlg.TipText(), "Tip one");
    EXPECT_TRUE(dlg.NextButton()->isEnabled());
    dlg.NextButton()->click();
    EXPECT_EQ(dlg.TipText(), "Tip two");
    dlg.NextButton()->click();
    EXPECT_EQ(dlg.TipText(), "Tip one");
    EXPECT_TRUE(dlg.StartupCheck()->isChecked());
    dlg.StartupCheck()->setChecked(false);
    dlg.accept();
  }
  EXPECT_EQ(box.profile.GetInt("Tip", "StartUp", -1), 1);
  CTipDlg again(box.dir, box.profile);
  EXPECT_FALSE(again.ShowAtStartup());
  EXPECT_EQ(again.TipText(), "Tip two");
  fs::remove(box.dir / "tips.txt");
  CTipDlg missing(box.dir, box.profile);
  EXPECT_FALSE(missing.NextButton()->isEnabled());
  EXPECT_EQ(missing.TipText().toStdString(), AppText(2022));
}

TEST(DialogKit, FramePainterDrawsTheRampOnLeftRightAndBottom) {
  QImage img(100, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    CDialog3d::PaintFrame(p, QRect(0, 0, 100, 60), 8, 3);
  }
  struct Case {
    int x, y, level;
  };
  // Left column i has ramp entry of line i; the right lines start at x = 100
  // (one past the client area), so x = 99 holds line 1; the bottom likewise.
  const Case cases[] = {{0, 10, 80}, {1, 10, 90}, {2, 10, 111}, {7, 10, 185}, {99, 10, 90},
                        {50, 59, 90}, {50, 53, 185}, {8, 10, 255}, {50, 10, 255}, {50, 0, 255}};
  for (const auto& c : cases) EXPECT_EQ(qRed(img.pixel(c.x, c.y)), c.level) << c.x << "," << c.y;
  QImage img2(100, 60, QImage::Format_RGB32);
  img2.fill(Qt::white);
  {
    QPainter p(&img2);
    CDialog3d::PaintFrame(p, QRect(0, 0, 100, 60), 8, 2);
  }
  EXPECT_EQ(qRed(img2.pixel(50, 59)), 255);  // no bottom edge with style 2
}

// The field filters the keys and writes its numbers with the decimal mark of
// the program's language ("1,000" in French, "1.000" in English).
TEST(DialogKit, EditFloatFiltersKeysAndReformatsOnLeaving) {
  App();
  struct Case {
    const char* language;
    const char* first;
    const char* typed;
    const char* left;
    const char* checked;  // a text given with the other mark
    const char* copy;
  };
  for (const Case& c : {Case{"fr", "1,000", "-12,53", "-12,530", "4.5", "7,250"},
                        Case{"en", "1.000", "-12.53", "-12.530", "4,5", "7.250"}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    QWidget host;
    auto* e = new CEditFloat(1.0, &host);
    EXPECT_EQ(e->text(), c.first);
    host.show();
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, "-1a2.5.3e-");
    EXPECT_EQ(e->text(), c.typed);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
    EXPECT_EQ(e->text(), c.left);
    EXPECT_DOUBLE_EQ(e->GetValue(), -12.53);
    e->SetTextChecked("123456789012345");
    EXPECT_DOUBLE_EQ(e->GetValue(), -12.53);
    e->SetTextChecked(c.checked);
    EXPECT_DOUBLE_EQ(e->GetValue(), 4.5);
    CEditFloat copy(7.25);
    *e = copy;
    EXPECT_EQ(e->text(), c.copy);
  }
}

// A text that is no number reaches the number field only pasted (its keys
// keep one mark and no letter): two marks ("1,2,3", "1.2,3"), letters, or a
// field emptied. Leaving the field keeps the value it had and the text as
// pasted, for the window to refuse (it read "1,2,3" as 1). A number pasted
// with either mark is taken and shown in the language's.
TEST(DialogKit, EditFloatRefusesAPastedTextThatIsNoNumber) {
  App();
  struct Case {
    const char* language;
    const char* number;  // pasted
    const char* shown;   // once taken
  };
  for (const Case& c : {Case{"fr", "2.5", "2,500"}, Case{"fr", "2,5", "2,500"}, Case{"en", "2,5", "2.500"},
                        Case{"en", "2.5", "2.500"}}) {
    SCOPED_TRACE(std::string(c.language) + " " + c.number);
    LanguageForScope language(c.language);
    QWidget host;
    auto* e = new CEditFloat(7.25, &host);
    auto* other = new QLineEdit(&host);
    host.show();
    const auto paste = [&](const char* text) {
      e->setFocus();
      e->selectAll();
      QApplication::clipboard()->setText(QString::fromUtf8(text));
      if (*text)
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
      else
        QTest::keyClick(e, Qt::Key_Backspace);
      EXPECT_EQ(e->text(), QString::fromUtf8(text));
    };
    for (const char* bad : {"1,2,3", "1.2,3", "12abc", ""}) {
      SCOPED_TRACE(bad);
      paste(bad);
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(e, &out);
      EXPECT_EQ(e->text(), QString::fromUtf8(bad));
      EXPECT_DOUBLE_EQ(e->GetValue(), 7.25);
      EXPECT_FALSE(e->TakeTypedText());
      EXPECT_DOUBLE_EQ(e->GetValue(), 7.25);
    }
    paste(c.number);
    EXPECT_TRUE(e->TakeTypedText());
    EXPECT_DOUBLE_EQ(e->GetValue(), 2.5);
    EXPECT_EQ(e->text(), c.shown);
    other->setFocus();
  }
}

// Every window writes a field's number one way, with the decimal mark of
// the program's language, and reads back what is typed with either mark;
// a text with two marks, or no finite number, is no number.
TEST(DialogKit, NumbersAreWrittenInTheLanguagesMarkAndReadWithEither) {
  struct Written {
    const char* language;
    double value;
    int digits;
    const char* shown;
  };
  for (const Written& w : {Written{"fr", 2.5, 12, "2,5"}, Written{"en", 2.5, 12, "2.5"},
                           Written{"fr", 0.123456789, 6, "0,123457"}, Written{"en", 0.123456789, 12, "0.123456789"},
                           Written{"fr", -0.25, 6, "-0,25"}, Written{"en", 1234567.0, 12, "1234567"},
                           Written{"fr", 12.0, 6, "12"}}) {
    SCOPED_TRACE(std::string(w.language) + " " + w.shown);
    LanguageForScope language(w.language);
    EXPECT_EQ(LanguageNumber(w.value, w.digits).toStdString(), w.shown);
    EXPECT_DOUBLE_EQ(*TypedNumber(LanguageNumber(w.value, w.digits)), std::stod(QString(w.shown).replace(',', '.').toStdString()));
  }
  struct Typed {
    const char* text;
    std::optional<double> value;
  };
  for (const Typed& t : {Typed{"2,5", 2.5}, Typed{" 2.5 ", 2.5}, Typed{"-1,25", -1.25}, Typed{"1e3", 1000.0},
                         Typed{"7", 7.0}, Typed{",5", 0.5}, Typed{"1,2,3", std::nullopt}, Typed{"1.2,3", std::nullopt},
                         Typed{"1,,2", std::nullopt}, Typed{"", std::nullopt}, Typed{"abc", std::nullopt},
                         Typed{"inf", std::nullopt}, Typed{"nan", std::nullopt}, Typed{"1e999", std::nullopt}}) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(TypedNumber(QString(t.text)), t.value);
  }
}

TEST(DialogKit, EditSaAutoRemembersTheLastKey) {
  App();
  CEditSaAuto e;
  EXPECT_EQ(e.LastKey(), 0);
  QTest::keyClick(&e, Qt::Key_A);
  EXPECT_EQ(e.LastKey(), Qt::Key_A);
  QTest::keyClick(&e, Qt::Key_Delete);
  EXPECT_EQ(e.LastKey(), Qt::Key_Delete);
}

TEST(DialogKit, OneNumberPromptValidates) {
  Sandbox box("getreal");
  SDlgGetReal dlg("Rayon", 2.5);
  EXPECT_EQ(dlg.windowTitle(), "Rayon");
  EXPECT_EQ(dlg.Edit()->text(), "2,5");
  ScopedMessageRecorder rec;
  dlg.Edit()->setText("deux");
  dlg.accept();
  EXPECT_EQ(rec.Count(), 1u);
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_DOUBLE_EQ(dlg.GetValue(), 2.5);
  dlg.Edit()->setText("4.75");
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dlg.GetValue(), 4.75);
}

TEST(DialogKit, OneTextPromptRemembersTheAddToPaletteChoice) {
  Sandbox box("getstring");
  {
    CDlgGetString dlg("Rouge");
    EXPECT_TRUE(dlg.Check()->isChecked());  // default 1
    dlg.Edit()->setText("Rouge vif");
    dlg.Check()->setChecked(false);
    dlg.accept();
    EXPECT_EQ(dlg.Text(), "Rouge vif");
    EXPECT_FALSE(dlg.AddToPalette());
  }
  EXPECT_EQ(box.profile.GetInt("Preference", "AddToColorPalette", -1), 0);
  CDlgGetString next("Bleu");
  EXPECT_FALSE(next.Check()->isChecked());
  next.Check()->setChecked(true);
  next.reject();  // Cancel writes nothing
  EXPECT_EQ(box.profile.GetInt("Preference", "AddToColorPalette", -1), 0);
}

}  // namespace dialogs_test
