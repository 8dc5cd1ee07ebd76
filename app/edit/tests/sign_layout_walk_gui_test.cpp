// A sign maker lays out a shop sign from the main window: two lines of
// lettering and a logo lined up by the justification bar, then the logo
// repeated by "Copies multiples" with gaps typed as the French write them,
// moved to a point typed in centimetres, kept on save and cut where shown.
// Every change is one step that Ctrl+Z takes back whole; bad values get the
// program's own refusal, Escape and Cancel change nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <cmath>

#include "app/edit/align_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_dialogs.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/testing/lettering.h"
#include "app/testing/road_window.h"
#include "app/testing/typing.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace sign_layout_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090, kJustificationBar = 33291;

// Document units in a millimetre.
constexpr double kPerMm = 10000.0 / 25.4;

struct LayoutWindow : RoadWindow {
  explicit LayoutWindow(const char* name) : RoadWindow(name) {}
  QAction* JustificationButton(CommandId id) {
    if (!BarButton(Bar::kJustification, id)) {
      if (QAction* open = BarButton(Bar::kToolsPalette, kJustificationBar)) open->trigger();
      QApplication::processEvents();
    }
    return BarButton(Bar::kJustification, id);
  }
  void Press(CommandId id) {
    QAction* button = JustificationButton(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->trigger();
    QApplication::processEvents();
  }
  // Two lines typed with the text tool after a click; the selection tool
  // again.
  ETextLine* TypeTwoLines(QPoint at, const char* first, const char* second) {
    BarButton(Bar::kToolsPalette, kTextTool)->trigger();
    Click(at);
    QTest::keyClicks(view, first);
    Key(Qt::Key_Return);
    QTest::keyClicks(view, second);
    QApplication::processEvents();
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
    for (SElem* e : Live())
      if (e->GetTextLine()) return e->GetTextLine();
    return nullptr;
  }
  // A click with the selection tool in the middle of an element.
  void ClickOn(SElem* e) {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    const CRect b = Box(e);
    Click(Dev(CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2)));
  }
  // "Configuration > Unité" with the button of the unit clicked.
  void UseUnit(const char* radio) {
    WhenModal<CPreferenceSheet>([radio](CPreferenceSheet* sheet) {
      sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>(radio)->click();
      sheet->OkButton()->click();
    });
    Choose(cmd::kConfigUnit);
    Focus();
  }
};

// Line n (from 1) of a text: its left and right edges.
std::pair<int, int> LineEdges(ETextLine* t, int n) {
  const CRect r = t->GetLineRect(n);
  return {r.left, r.right};
}

// A field emptied and typed into as a user does.
void Type(QLineEdit* field, const char* text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, QString::fromUtf8(text));
}

}  // namespace

// One text of two lines selected alone: its lines move inside it (the text
// stays where it is); with the logo the elements move as wholes, and on the
// page to the page's edges. One step each.
TEST(SignLayoutWindow, LinesOfOneTextAndTheWholeSignLineUpInOneStepEach) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    LayoutWindow w(language[0] == 'f' ? "layout_lines_fr" : "layout_lines_en");
    UseDejaVuSansLettering(0.4);
    ETextLine* text = w.TypeTwoLines(QPoint(120, 120), "BOULANGERIE", "Pain");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetLineCount(), 2);
    EPath* logo = w.DrawRectangle(QPoint(300, 220), QPoint(380, 270));
    ASSERT_NE(logo, nullptr);
    w.ClickOn(text);
    ASSERT_TRUE(text->IsSelected());
    ASSERT_FALSE(logo->IsSelected());
    const CRect box = EditingWindow::Box(text);

    struct Step {
      CommandId id;
      const char* what;
    };
    for (const Step& s : {Step{cmd::kAlignRight, "right"}, Step{cmd::kAlignCentre, "centre"},
                          Step{cmd::kAlignLeft, "left"}}) {
      SCOPED_TRACE(s.what);
      const auto before = w.Bytes();
      const int steps = w.doc->m_undoStep;
      w.Press(s.id);
      const auto [l0, r0] = LineEdges(text, 1);
      const auto [l1, r1] = LineEdges(text, 2);
      if (s.id == cmd::kAlignRight) {
        EXPECT_NEAR(r1, r0, 2);
      } else if (s.id == cmd::kAlignLeft) {
        EXPECT_NEAR(l1, l0, 2);
      } else {
        EXPECT_NEAR(l1 + r1, l0 + r0, 4);
      }
      EXPECT_LT(r1 - l1, r0 - l0) << "the short line is the second";
      // The long line gives the text its width: the text stays in place.
      const CRect now = EditingWindow::Box(text);
      EXPECT_NEAR(now.left, box.left, 2);
      EXPECT_NEAR(now.right, box.right, 2);
      w.OneStep(before, steps, s.what);
    }

    // The whole sign: Ctrl+A, the top edges on the highest, then both on the
    // page's right edge (200 mm).
    w.Choose(kSelectAll);
    const CRect logoBox = EditingWindow::Box(logo);
    const int highest = std::max(EditingWindow::Box(text).bottom, logoBox.bottom);
    auto before = w.Bytes();
    int steps = w.doc->m_undoStep;
    w.Press(cmd::kAlignTop);
    EXPECT_EQ(EditingWindow::Box(logo).bottom, highest);
    EXPECT_EQ(EditingWindow::Box(text).bottom, highest);
    EXPECT_EQ(EditingWindow::Box(logo).left, logoBox.left);
    w.OneStep(before, steps, "top");

    before = w.Bytes();
    steps = w.doc->m_undoStep;
    w.Press(cmd::kAlignPageRight);
    const int pageRight = w.doc->m_pageWidth;
    EXPECT_NEAR(pageRight, 200 * kPerMm, 1);
    for (SElem* e : {static_cast<SElem*>(text), static_cast<SElem*>(logo)})
      EXPECT_NEAR(EditingWindow::Box(e).right, pageRight, 2);
    // Seen where the numbers say: the logo's right side is drawn at the
    // page's right edge.
    const CRect moved = EditingWindow::Box(logo);
    const QPoint side = w.Dev(CPoint(moved.right, (moved.top + moved.bottom) / 2));
    EXPECT_GT(w.Ink(CRect(side.x() - 2, side.y() - 2, side.x() + 1, side.y() + 3)), 0);
    w.OneStep(before, steps, "page right");
    w.ExpectTheSameAfterReopening(language[0] == 'f' ? "enseigne.ovn" : "sign.ovn");
  }
}

// "Copies multiples" of the logo: gaps typed with a decimal comma in mm, the
// dialog accepted with Return, 3 across and then the row 4 high; one step
// each; the twelve logos kept on save and cut where they are drawn.
TEST(SignLayoutWindow, CopiesWithACommaGapInMillimetresMakeAGridKeptAndCut) {
  LayoutWindow w("layout_grid");
  EPath* logo = w.DrawRectangle(QPoint(60, 300), QPoint(100, 330));
  ASSERT_NE(logo, nullptr);
  w.ClickOn(logo);
  ASSERT_TRUE(logo->IsSelected());
  const CRect b = EditingWindow::Box(logo);
  const int gap = static_cast<int>(2.5 * kPerMm);

  std::vector<std::pair<std::string, std::string>> shown;
  auto copies = [&](const char* count, int orientation, const char* across, const char* up) {
    WhenModal<CMultiplyDlg>([=, &shown](CMultiplyDlg* dlg) {
      shown.emplace_back(dlg->HorizontalEdit()->text().toStdString(), dlg->VerticalEdit()->text().toStdString());
      Type(dlg->CountEdit(), count);
      Type(dlg->HorizontalEdit(), across);
      Type(dlg->VerticalEdit(), up);
      // The arrangement clicked last, then Return: the dialog is accepted
      // (an arrangement button is no button the key presses).
      QTest::mouseClick(dlg->OrientationButton(orientation), Qt::LeftButton);
      ReturnAfterClickOn(dlg->OrientationButton(orientation));
      if (dlg->isVisible()) {
        ADD_FAILURE() << "Return left the copies window open";
        dlg->reject();
      }
    });
    w.Choose(cmd::kMultipleCopies);
    w.Focus();
  };
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  copies("2", CMultiplyDlg::kRight, "2,5", "1,5");
  ASSERT_EQ(w.Live().size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const CRect c = EditingWindow::Box(w.Live()[k]);
    EXPECT_NEAR(c.left, b.left + k * (b.Width() + gap), 1) << k;
    EXPECT_EQ(c.top, b.top) << k;
  }
  w.OneStep(before, steps, "three across");
  // Kept for the next time in document units: "SVCp" the gap across,
  // "SHCp" the gap up.
  EXPECT_EQ(w.box.profile.GetInt("Preference", "NBCp", 0), 2);
  EXPECT_EQ(w.box.profile.GetInt("Preference", "SVCp", 0), gap);
  EXPECT_EQ(w.box.profile.GetInt("Preference", "SHCp", 0), static_cast<int>(1.5 * kPerMm));

  w.Choose(kSelectAll);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  copies("3", CMultiplyDlg::kUp, "2,5", "1,5");
  ASSERT_EQ(w.Live().size(), 12u);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].first, "2,499") << "the gap across, as kept (984 units)";
  EXPECT_EQ(shown[1].second, "1,499") << "the gap up, as kept (590 units)";
  const int gapUp = static_cast<int>(1.5 * kPerMm);
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k) {
      const CRect c = EditingWindow::Box(w.Live()[row * 3 + k]);
      EXPECT_NEAR(c.left, b.left + k * (b.Width() + gap), 1) << row << " " << k;
      EXPECT_NEAR(c.top, b.top + row * (b.Height() + gapUp), 1) << row << " " << k;
    }
  w.OneStep(before, steps, "four high");

  w.ExpectTheSameAfterReopening("grille.ovn");
  cutting::CColorCutDialog* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  if (!cut->toFile->isChecked())
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  const auto strokes = ParseHpgl(CutToFile(cut, w.box.dir / "grille.plt"));
  EXPECT_EQ(strokes.size(), 12u);
  for (SElem* e : w.Live()) EXPECT_TRUE(ClosedStrokeRound(strokes, EditingWindow::Box(e)));
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
}

// Refused values keep the copies dialog open with the program's own
// message, in French and in English; Escape then closes it, and nothing is
// copied nor stored.
TEST(SignLayoutWindow, CopiesRefuseBadCountsAndGapsAndEscapeChangesNothing) {
  struct Bad {
    const char* count;
    const char* across;
    const char* fr;
    const char* en;
  };
  const std::vector<Bad> bad = {
      {"0", "2,5", "Entrez un nombre entre 1 et 9999.", "Please enter a number between 1 and 9999."},
      {"-3", "2,5", "Entrez un nombre entre 1 et 9999.", "Please enter a number between 1 and 9999."},
      {"trois", "2,5", "Entrez un entier.", "Please enter an integer."},
      {"3", "deux", "Entrez un nombre.", "Please enter a number."},
  };
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    LayoutWindow w(language[0] == 'f' ? "layout_bad_fr" : "layout_bad_en");
    EPath* logo = w.DrawRectangle(QPoint(60, 300), QPoint(100, 330));
    ASSERT_NE(logo, nullptr);
    w.ClickOn(logo);
    const auto before = w.Bytes();
    ScopedMessageRecorder messages;
    std::vector<std::string> said;
    bool stayedOpen = true;
    WhenModal<CMultiplyDlg>([&](CMultiplyDlg* dlg) {
      for (const Bad& b : bad) {
        Type(dlg->CountEdit(), b.count);
        Type(dlg->HorizontalEdit(), b.across);
        messages.Clear();
        QTest::keyClick(dlg->HorizontalEdit(), Qt::Key_Return);
        said.push_back(messages.Count() == 1 ? messages.Last().text.ToUtf8() : std::string("(none)"));
        stayedOpen = stayedOpen && dlg->isVisible();
      }
      QTest::keyClick(dlg->CountEdit(), Qt::Key_Escape);
    });
    w.Choose(cmd::kMultipleCopies);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(said.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i)
      EXPECT_EQ(said[i], language[0] == 'f' ? bad[i].fr : bad[i].en) << bad[i].count << " " << bad[i].across;
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(w.Live().size(), 1u);
    EXPECT_EQ(w.box.profile.GetInt("Preference", "NBCp", -1), -1);
  }
}

// Eight logos round a circle: "C", 45 degrees, a radius of 5 cm typed with
// the centimetre as the unit; the eighth copy lies on the logo.
TEST(SignLayoutWindow, EightCopiesRoundACircleInCentimetres) {
  LayoutWindow w("layout_circle");
  w.UseUnit("radio3393");  // cm
  EPath* logo = w.DrawRectangle(QPoint(300, 200), QPoint(340, 230));
  ASSERT_NE(logo, nullptr);
  w.ClickOn(logo);
  const CRect b = EditingWindow::Box(logo);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  WhenModal<CMultiplyDlg>([](CMultiplyDlg* dlg) {
    Type(dlg->CountEdit(), "8");
    QTest::mouseClick(dlg->OrientationButton(CMultiplyDlg::kCircle), Qt::LeftButton);
    Type(dlg->AngleEdit(), "45");
    Type(dlg->RadiusEdit(), "5");
    QTest::keyClick(dlg->RadiusEdit(), Qt::Key_Enter);
  });
  w.Choose(cmd::kMultipleCopies);
  ASSERT_EQ(w.Live().size(), 9u);
  const double r = 50 * kPerMm;
  const double cx = (b.left + b.right) / 2 - r, cy = (b.top + b.bottom) / 2;
  for (int k = 1; k <= 8; ++k) {
    const CRect c = EditingWindow::Box(w.Live()[k]);
    const double a = k * M_PI / 4;
    EXPECT_NEAR((c.left + c.right) / 2.0, cx + r * std::cos(a), 3) << k;
    EXPECT_NEAR((c.top + c.bottom) / 2.0, cy + r * std::sin(a), 3) << k;
  }
  EXPECT_EQ(w.box.profile.GetInt("Preference", "RCp", 0), static_cast<int>(r));
  EXPECT_EQ(w.box.profile.GetInt("Preference", "ACp", 0), 45);
  w.OneStep(before, steps, "circle of eight");
}

// "Déplacer au point" in centimetres and in inches, the point typed with a
// decimal comma and Return; Escape leaves the logo where it was.
TEST(SignLayoutWindow, MoveToAPointTypedWithACommaInCentimetresAndInches) {
  LayoutWindow w("layout_move");
  EPath* logo = w.DrawRectangle(QPoint(300, 200), QPoint(340, 230));
  ASSERT_NE(logo, nullptr);
  w.ClickOn(logo);
  struct Case {
    const char* unit;
    const char* x;
    const char* y;
    int left, bottom;
  };
  const std::vector<Case> cases = {{"radio3393", "1,5", "2,25", 5905, 8858},
                                   {"radio3836", "0,5", "1,25", 5000, 12500},
                                   {"radio3785", "12,7", "25,4", 5000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    w.UseUnit(c.unit);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    WhenModal<CMoveAbsolu>([&](CMoveAbsolu* dlg) {
      Type(dlg->XEdit(), c.x);
      Type(dlg->YEdit(), c.y);
      QTest::keyClick(dlg->YEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(Router().Execute(cmd::kMoveToPoint));
    const CRect now = EditingWindow::Box(logo);
    EXPECT_NEAR(now.left, c.left, 1);
    EXPECT_NEAR(now.top, c.bottom, 1);
    w.OneStep(before, steps, c.unit);
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    const auto back = w.Bytes();
    WhenModal<CMoveAbsolu>([&](CMoveAbsolu* dlg) {
      Type(dlg->XEdit(), c.x);
      QTest::keyClick(dlg->XEdit(), Qt::Key_Escape);
    });
    ASSERT_TRUE(Router().Execute(cmd::kMoveCentreToPoint));
    EXPECT_EQ(w.Bytes(), back);
  }
}

// "Justification des espacements" on a text of two lines: the spaces of the
// shorter line widen until it is as wide as the longer, in one step kept on
// save; on a text of one line it changes nothing.
TEST(SignLayoutWindow, JustifiedSpacingWidensTheShortLinesSpacesInOneStep) {
  LayoutWindow w("layout_spacing");
  UseDejaVuSansLettering(0.4);
  ETextLine* text = w.TypeTwoLines(QPoint(80, 120), "BOULANGERIE PATISSERIE", "Pain et gateaux");
  ASSERT_NE(text, nullptr);
  w.ClickOn(text);
  ASSERT_TRUE(text->IsSelected());
  const auto [l1, r1] = LineEdges(text, 1);
  const auto [l2, r2] = LineEdges(text, 2);
  ASSERT_LT(r2 - l2, (r1 - l1) * 3 / 4);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.Press(cmd::kJustifySpacing);
  const auto [m1, s1] = LineEdges(text, 1);
  const auto [m2, s2] = LineEdges(text, 2);
  EXPECT_NEAR(m1, l1, 2) << "the long line stays";
  EXPECT_NEAR(s1, r1, 2) << "the long line stays";
  EXPECT_NEAR(m2, l2, 2) << "the short line starts where it did";
  // The letters' boxes differ a little from their advances: within a
  // hundredth of the line's width.
  EXPECT_NEAR(s2, s1, (r1 - l1) / 100) << "the short line reaches the long one's end";
  EXPECT_TRUE(w.doc->GetUndoMenuText().ToUtf8().find("Alignement") != std::string::npos);
  w.OneStep(before, steps, "justified spacing");
  w.ExpectTheSameAfterReopening("espaces.ovn");
}

// "Copier" of the selection's context menu opens the copies window; in its
// opening arrangement the copies go up and start a new column at the
// logo's height when the next would pass the top of the page.
TEST(SignLayoutWindow, CopiesInColumnsWrapAtThePageTopFromTheContextMenu) {
  LayoutWindow w("layout_columns");
  EPath* logo = w.DrawRectangle(QPoint(60, 300), QPoint(120, 340));
  ASSERT_NE(logo, nullptr);
  w.ClickOn(logo);
  const CRect b = EditingWindow::Box(logo);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  WhenModal<CMultiplyDlg>([](CMultiplyDlg* dlg) {
    EXPECT_TRUE(dlg->OrientationButton(CMultiplyDlg::kColumns)->isChecked());
    Type(dlg->CountEdit(), "9");
    Type(dlg->HorizontalEdit(), "5");
    Type(dlg->VerticalEdit(), "2,5");
    QTest::keyClick(dlg->VerticalEdit(), Qt::Key_Return);
  });
  w.ChooseInContext(2179, cmd::kMultipleCopies);
  w.Focus();
  const auto live = w.Live();
  ASSERT_EQ(live.size(), 10u);
  const int stepX = b.Width() + static_cast<int>(5 * kPerMm);
  const int stepY = b.Height() + static_cast<int>(2.5 * kPerMm);
  int column = 0, bottom = b.top;
  for (std::size_t k = 1; k < live.size(); ++k) {
    bottom += stepY;
    if (bottom + b.Height() > w.doc->m_pageHeight) {
      ++column;
      bottom = b.top;
    }
    const CRect c = EditingWindow::Box(live[k]);
    EXPECT_NEAR(c.left, b.left + column * stepX, 1) << k;
    EXPECT_NEAR(c.top, bottom, 1) << k;
    EXPECT_LE(c.bottom, w.doc->m_pageHeight) << k;
  }
  EXPECT_GT(column, 0) << "the copies reach the top of the page";
  w.OneStep(before, steps, "columns");
}

// Lettering and its logo copied four times round a circle, a quarter turn
// apart: the lettering turns with the logo, in one step, kept on save; the
// fourth copy lies on the originals.
TEST(SignLayoutWindow, LetteringAndLogoRoundACircleTurnTogetherAndAreKept) {
  LayoutWindow w("layout_circle_text");
  UseDejaVuSansLettering(0.3);
  ETextLine* text = w.TypeTwoLines(QPoint(300, 150), "PIZZA", "Roma");
  ASSERT_NE(text, nullptr);
  EPath* logo = w.DrawRectangle(QPoint(300, 230), QPoint(360, 260));
  ASSERT_NE(logo, nullptr);
  w.Choose(kSelectAll);
  const CRect t = EditingWindow::Box(text), l = EditingWindow::Box(logo);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  WhenModal<CMultiplyDlg>([](CMultiplyDlg* dlg) {
    Type(dlg->CountEdit(), "4");
    QTest::mouseClick(dlg->OrientationButton(CMultiplyDlg::kCircle), Qt::LeftButton);
    Type(dlg->AngleEdit(), "90");
    Type(dlg->RadiusEdit(), "40");
    QTest::keyClick(dlg->RadiusEdit(), Qt::Key_Return);
  });
  w.Choose(cmd::kMultipleCopies);
  ASSERT_EQ(w.Live().size(), 10u);
  int texts = 0;
  for (SElem* e : w.Live()) texts += e->GetTextLine() ? 1 : 0;
  EXPECT_EQ(texts, 5);
  // The last two are the fourth copies: a whole turn puts them back.
  const auto live = w.Live();
  const CRect t4 = EditingWindow::Box(live[live.size() - 2]), l4 = EditingWindow::Box(live.back());
  for (const auto& [copy, original] : {std::pair{t4, t}, std::pair{l4, l}}) {
    EXPECT_NEAR(copy.left, original.left, 3);
    EXPECT_NEAR(copy.top, original.top, 3);
    EXPECT_NEAR(copy.right, original.right, 3);
    EXPECT_NEAR(copy.bottom, original.bottom, 3);
  }
  w.OneStep(before, steps, "circle of lettering");
  w.ExpectTheSameAfterReopening("pizza.ovn");
}

}  // namespace sign_layout_walk_gui_test
