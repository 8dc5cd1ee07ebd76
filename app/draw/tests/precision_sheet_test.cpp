// The precision sheet through Outils > Outils de précision: each page's add
// button makes its elements from typed values (millimetres here), one undo
// step each, and a selected node makes the segment page edit its segment.
// The diamond page fills a grid and remembers its values; Outils > Points de
// perçage opens the sheet on its drill-point page. The six tabs' titles
// show whole in both languages.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>
#include <functional>
#include <tuple>

#include "app/draw/precision_sheet.h"
#include "app/testing/drawing_window.h"
#include "app/shell/profile_port.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/drill_point.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "platform/tests/readable_window.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr double kMm = 10000.0 / 25.4;

void Set(CPrecisionPage* page, const char* name, const QString& value) {
  auto* e = page->findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  e->setText(value);
}

// Runs the sheet from the menu; body gets it once it is up.
void WithSheet(DrawingWindow& d, const std::function<void(CPrecisionSheet*)>& body) {
  WhenModal<CPrecisionSheet>([body](CPrecisionSheet* sheet) {
    body(sheet);
    sheet->accept();
  });
  d.Choose(kPrecisionToolsCommand);
}

EPath* PathAt(DrawingWindow& d, std::size_t i) {
  auto live = d.Live();
  return i < live.size() ? dynamic_cast<EPath*>(live[i]) : nullptr;
}

}  // namespace

// The six tabs side by side, each title whole (no scroll arrows hiding the
// last ones), in French and in English, on every page.
TEST(PrecisionSheet, EveryTabTitleShowsWholeInBothLanguages) {
  struct Case {
    const char* language;
    const char* arc;
  };
  for (const Case& c : {Case{"fr", "Construction d'un arc avec trois points"}, Case{"en", "Arc through three points"}}) {
    SetStringLanguage(c.language);
    DrawingWindow d("precision_tabs");
    bool shown = false;
    WithSheet(d, [&](CPrecisionSheet* sheet) {
      shown = true;
      QTabBar* tabs = sheet->Tabs()->tabBar();
      ASSERT_EQ(tabs->count(), 6);
      EXPECT_EQ(tabs->tabText(2), QString::fromUtf8(c.arc));
      for (int page = 0; page < tabs->count(); ++page) {
        sheet->Tabs()->setCurrentIndex(page);
        QApplication::processEvents();
        QString titles;
        int needed = 0;
        EXPECT_FALSE(readable::CutsItsText(tabs, &titles, &needed))
            << c.language << ": " << titles.toStdString() << " need " << needed << ", have " << tabs->width();
        for (int i = 0; i < tabs->count(); ++i)
          EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << c.language << " page " << page << " tab " << i;
      }
    });
    EXPECT_TRUE(shown) << c.language;
  }
  SetStringLanguage("fr");
}

// The pages name their coordinates as their language writes them: the
// rectangle's lower-left corner "X :" and "Y :" in French, the segment's,
// arc's and circle's points "X:" and "Y:"; every page "X:" and "Y:" in
// English.
TEST(PrecisionSheet, EachPageNamesItsCoordinatesAsItsLanguageWrites) {
  struct Case {
    const char* language;
    const char* page;
    const char* x;
    const char* y;
  };
  const Case cases[] = {
      {"fr", "CRectPrecision", "X :", "Y :"}, {"fr", "CSegmentPrecision", "X:", "Y:"},
      {"fr", "CArcPrecision", "X:", "Y:"},    {"fr", "CCerclePrecision", "X:", "Y:"},
      {"en", "CRectPrecision", "X:", "Y:"},   {"en", "CSegmentPrecision", "X:", "Y:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.page);
    LanguageForScope lang(c.language);
    DrawingWindow d("precision_labels");
    QStringList labels;
    WithSheet(d, [&](CPrecisionSheet* sheet) {
      auto* page = sheet->findChild<QWidget*>(c.page);
      ASSERT_NE(page, nullptr);
      for (QLabel* l : page->findChildren<QLabel*>())
        if (l->text().startsWith('X') || l->text().startsWith('Y')) labels << l->text();
    });
    ASSERT_GE(labels.size(), 2);
    for (const QString& l : labels)
      EXPECT_EQ(l.toStdString(), l.startsWith('X') ? c.x : c.y);
  }
}

TEST(PrecisionSheet, SegmentRectangleAndArcPagesAddFromTypedValuesOneUndoStepEach) {
  DrawingWindow d("precision_pages");
  const std::vector<std::uint8_t> empty = d.doc->StoreToBytes();
  std::size_t counts[6] = {};
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    CPrecisionPage* seg = sheet->Page(0);
    // Four equal pieces of four inches: one path, five nodes.
    Set(seg, "edit3232", "101.6");
    Set(seg, "edit3378", "4");
    seg->AddButton()->click();
    counts[0] = d.Live().size();
    // Three dashes of a 10 mm line with 1 mm gaps.
    Set(seg, "edit3375", "0");
    Set(seg, "edit3376", "20");
    Set(seg, "edit3232", "10");
    Set(seg, "edit3237", "20");
    Set(seg, "edit3378", "3");
    Set(seg, "edit3609", "1");
    seg->AddButton()->click();
    counts[1] = d.Live().size();
    // Two pieces of 2 mm with 1 mm gaps do not fit: nothing.
    Set(seg, "edit3232", "2");
    Set(seg, "edit3378", "2");
    seg->AddButton()->click();
    counts[2] = d.Live().size();
    // A bad count is refused by the page.
    ScopedMessageRecorder messages;
    Set(seg, "edit3378", "0");
    seg->AddButton()->click();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(d.Live().size(), counts[2]);

    sheet->Tabs()->setCurrentIndex(1);
    CPrecisionPage* rect = sheet->Page(1);
    Set(rect, "edit3379", "10");
    Set(rect, "edit3380", "30");
    rect->AddButton()->click();  // no height: nothing
    counts[3] = d.Live().size();
    Set(rect, "edit3321", "20");
    Set(rect, "edit3322", "40");
    rect->AddButton()->click();
    counts[4] = d.Live().size();

    sheet->Tabs()->setCurrentIndex(2);
    CPrecisionPage* arc = sheet->Page(2);
    // Three points on one line: no circle through them, nothing.
    Set(arc, "edit3383", "0"), Set(arc, "edit3382", "60"), Set(arc, "edit3226", "10"), Set(arc, "edit3233", "60");
    Set(arc, "edit3238", "20"), Set(arc, "edit3241", "60");
    arc->AddButton()->click();
    EXPECT_EQ(d.Live().size(), counts[4]);
    // A half circle of radius 10 mm over the top, in two pieces.
    Set(arc, "edit3383", "110"), Set(arc, "edit3382", "50"), Set(arc, "edit3226", "100"), Set(arc, "edit3233", "60");
    Set(arc, "edit3238", "90"), Set(arc, "edit3241", "50"), Set(arc, "edit3244", "2");
    arc->AddButton()->click();
    counts[5] = d.Live().size();
  });
  EXPECT_EQ(counts[0], 1u);
  EPath* pieces = PathAt(d, 0);
  ASSERT_NE(pieces, nullptr);
  EXPECT_EQ(pieces->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}));
  for (int i = 0; i <= 4; ++i) EXPECT_NEAR(pieces->m_points[i].x, i * 10000, 1) << i;
  EXPECT_EQ(counts[1], 4u);
  for (std::size_t i = 1; i <= 3; ++i) {
    EPath* dash = PathAt(d, i);
    ASSERT_NE(dash, nullptr);
    EXPECT_NEAR(dash->m_points[1].x - dash->m_points[0].x, 8.0 / 3 * kMm, 2) << i;
    EXPECT_NEAR(dash->m_points[0].x, (i - 1) * (8.0 / 3 + 1) * kMm, 2) << i;
  }
  EXPECT_EQ(counts[2], 4u);
  EXPECT_EQ(counts[3], 4u);
  EXPECT_EQ(counts[4], 5u);
  EPath* box = PathAt(d, 4);
  ASSERT_NE(box, nullptr);
  const int x0 = static_cast<int>(10 * kMm), y0 = static_cast<int>(30 * kMm);
  EXPECT_EQ(box->m_points[0], CPoint(x0, y0));
  EXPECT_EQ(box->m_points[2], CPoint(static_cast<int>(x0 + 40 * kMm), static_cast<int>(y0 + 20 * kMm)));
  EXPECT_TRUE(box->m_closed);
  EXPECT_EQ(counts[5], 6u);
  EPath* arc = PathAt(d, 5);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->m_kinds, (std::vector<int>{kNodeMove, kNodeArc, kNodeArc}));
  // The middle of the half circle is its top, 10 mm above the centre.
  const CPoint top = arc->m_points[arc->m_points.size() / 2];
  EXPECT_NEAR(top.x, 100 * kMm, 3);
  EXPECT_NEAR(top.y, 60 * kMm, 3);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  // One undo step per add, back to the empty drawing.
  EXPECT_EQ(d.doc->m_undoStep, 4);
  for (int i = 0; i < 4; ++i) d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.doc->StoreToBytes(), empty);
}

// The rectangle page reads its sizes typed with the decimal comma or the
// point in either language; a text with two marks ("1,2,3", "1.2,3") is no
// number: "Entrez un nombre." ("Please enter a number." in English) and
// nothing is added.
TEST(PrecisionSheet, TheRectanglePageReadsEitherMarkAndRefusesTwoMarksInBothLanguages) {
  struct Case {
    const char* language;
    const char* height;
    bool added;
  };
  const Case cases[] = {{"fr", "20,5", true},   {"fr", "20.5", true},   {"en", "20.5", true},   {"en", "20,5", true},
                        {"fr", "1,2,3", false}, {"fr", "1.2,3", false}, {"en", "1,2,3", false}, {"en", "1.2,3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.height);
    LanguageForScope lang(c.language);
    DrawingWindow d("precision_marks");
    ScopedMessageRecorder messages;
    QString kept;
    WithSheet(d, [&](CPrecisionSheet* sheet) {
      sheet->Tabs()->setCurrentIndex(1);
      CPrecisionPage* rect = sheet->Page(1);
      Set(rect, "edit3379", "10");
      Set(rect, "edit3380", "30");
      Set(rect, "edit3321", c.height);
      Set(rect, "edit3322", "40");
      rect->AddButton()->click();
      kept = rect->findChild<QLineEdit*>("edit3321")->text();
    });
    EXPECT_EQ(kept, QString(c.height));
    if (c.added) {
      EXPECT_EQ(messages.Count(), 0u);
      ASSERT_EQ(d.Live().size(), 1u);
      EPath* box = PathAt(d, 0);
      ASSERT_NE(box, nullptr);
      EXPECT_NEAR(box->m_points[2].y - box->m_points[0].y, 20.5 * kMm, 1);
    } else {
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), c.language[0] == 'f' ? "Entrez un nombre." : "Please enter a number.");
      EXPECT_TRUE(d.Live().empty());
    }
  }
}

TEST(PrecisionSheet, CircleSectionsAreOneUndoStepAndTooWideGapsGiveTheWholeCircle) {
  DrawingWindow d("precision_circle");
  const std::vector<std::uint8_t> empty = d.doc->StoreToBytes();
  std::size_t sections = 0;
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    sheet->Tabs()->setCurrentIndex(3);
    CPrecisionPage* page = sheet->Page(3);
    Set(page, "edit3383", "50"), Set(page, "edit3382", "50"), Set(page, "edit3384", "20");
    Set(page, "edit3839", "3"), Set(page, "edit3220", "5");
    page->AddButton()->click();
    sections = d.Live().size();
    Set(page, "edit3220", "40");  // 4 x 40 mm is more than the 125.7 mm around
    page->AddButton()->click();
  });
  EXPECT_EQ(sections, 3u);
  auto live = d.Live();
  ASSERT_EQ(live.size(), 4u);
  EXPECT_TRUE(live[3]->IsCircle());
  EXPECT_TRUE(live[3]->IsSelected());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(live[i]->IsSelected()) << i;
  EXPECT_EQ(d.doc->m_undoStep, 2);
  d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.Live().size(), 3u);
  d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.doc->StoreToBytes(), empty);
}

TEST(PrecisionSheet, ASelectedNodeMakesTheSegmentPageCutItsSegmentIntoDashesOnce) {
  DrawingWindow d("precision_edit");
  // P0 - P1 - P2, the last node selected: the page edits P1 - P2.
  const CPoint P0(0, 0), P1(0, 100000), P2(100000, 100000);
  auto* path = new EPath();
  path->m_kinds = {kNodeMove, kNodeLine, kNodeLine};
  path->m_points = {P0, P1, P2};
  path->m_closed = 0;
  path->RecalcBounds(1);
  d.doc->AddElement(path, false);
  path->m_selNodes = {2};
  path->m_selPoints = {2};
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  QString shownStart, shownEnd;
  bool editing = false;
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    auto* seg = static_cast<CSegmentPrecision*>(sheet->Page(0));
    editing = seg->EditTarget() == path;
    shownStart = seg->findChild<QLineEdit*>("edit3375")->text();
    shownEnd = seg->findChild<QLineEdit*>("edit3232")->text();
    Set(seg, "edit3378", "2");
    Set(seg, "edit3609", "50.8");  // two inches of gap in a line of ten
    seg->AddButton()->click();
    // The page has left edit mode: a second add makes a new segment.
    EXPECT_EQ(seg->EditTarget(), nullptr);
  });
  EXPECT_TRUE(editing);
  EXPECT_EQ(shownStart, "254");
  EXPECT_EQ(shownEnd, "0");
  auto live = d.Live();
  ASSERT_EQ(live.size(), 2u);  // the head and the last dash
  EPath* head = dynamic_cast<EPath*>(live[0]);
  EPath* tail = dynamic_cast<EPath*>(live[1]);
  ASSERT_TRUE(head && tail);
  // Dashes of 4 inches from P1 towards P2, with 2 inches between them.
  EXPECT_EQ(head->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine}));
  EXPECT_EQ(head->m_points[0], P0);
  EXPECT_EQ(head->m_points[1], P1);
  EXPECT_NEAR(head->m_points[2].x, 40000, 1);
  EXPECT_EQ(tail->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_NEAR(tail->m_points[0].x, 60000, 1);
  EXPECT_EQ(tail->m_points[1], P2);
  // One undo step gives the path back whole.
  d.doc->Undo(&d.view->View());
  path->m_selNodes = {2};
  path->m_selPoints = {2};
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

namespace {

// Values typed in inches for the time of a test.
struct Inches {
  Inches() : saved(g_displayUnit) { g_displayUnit = 1; }
  ~Inches() { g_displayUnit = saved; }
  int saved;
};

QString Text(CPrecisionPage* page, const char* name) { return page->findChild<QLineEdit*>(name)->text(); }

std::vector<CPoint> Apexes(DrawingWindow& d) {
  std::vector<CPoint> out;
  for (SElem* e : d.Live())
    if (auto* p = dynamic_cast<EPath*>(e)) out.push_back(p->m_points[0]);
  return out;
}

}  // namespace

TEST(PrecisionSheet, TheDiamondPageFillsAStaggeredGridAndRemembersItsValues) {
  DrawingWindow d("precision_diamond");
  Inches inches;
  auto* other = new EPath(CRect(-50000, -50000, -40000, -40000));
  other->Select(TRUE);
  d.doc->AddElement(other, true);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  ProfileStore& profile = ProgramProfile();
  QStringList firstShown, shownAgain;
  const char* fields[] = {"edit3321", "edit4644", "edit4348", "edit4347", "edit4349"};
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    ASSERT_EQ(sheet->Tabs()->count(), 6);
    sheet->Tabs()->setCurrentIndex(CPrecisionSheet::kDiamondPage);
    CPrecisionPage* page = sheet->Page(CPrecisionSheet::kDiamondPage);
    for (const char* f : fields) firstShown << Text(page, f);
    // Diamonds 0.2 in wide and 0.1 in high, three across, two rows, 0.02 in apart.
    Set(page, "edit3321", "0.1"), Set(page, "edit4644", "0.2");
    Set(page, "edit4348", "3"), Set(page, "edit4347", "2"), Set(page, "edit4349", "0.02");
    page->AddButton()->click();
    // A count beyond a thousand is refused and adds nothing.
    ScopedMessageRecorder messages;
    Set(page, "edit4348", "1001");
    page->AddButton()->click();
    EXPECT_EQ(messages.Count(), 1u);
    Set(page, "edit4348", "3");
  });
  // An empty profile shows one of everything, spacing included.
  EXPECT_EQ(firstShown, (QStringList{"1", "1", "1", "1", "1"}));
  const std::vector<CPoint> expected = {{0, 0},      {2200, 0},    {4400, 0},   {1100, 550},
                                        {3300, 550}, {0, 1100},    {2200, 1100}, {4400, 1100}};
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 9u);
  EXPECT_FALSE(live[0]->IsSelected());  // what was selected before is not any more
  const std::vector<CPoint> apexes = Apexes(d);
  EXPECT_EQ(std::vector<CPoint>(apexes.begin() + 1, apexes.end()), expected);
  for (std::size_t i = 1; i < live.size(); ++i) {
    EXPECT_TRUE(live[i]->IsSelected());
    EXPECT_EQ(static_cast<EPath*>(live[i])->m_points[2].y, expected[i - 1].y - 1000);  // 0.1 in high
    EXPECT_EQ(static_cast<EPath*>(live[i])->m_points[1].x, expected[i - 1].x + 1000);  // 0.2 in wide
  }
  EXPECT_EQ(profile.GetInt("Preference", "DiamandHauteur", 0), 1000);
  EXPECT_EQ(profile.GetInt("Preference", "DiamandLargeur", 0), 2000);
  EXPECT_EQ(profile.GetInt("Preference", "DiamandNbHori", 0), 3);
  EXPECT_EQ(profile.GetInt("Preference", "DiamandNbCopiVert", 0), 2);
  EXPECT_EQ(profile.GetInt("Preference", "DiamandDX", 0), 200);
  // The grid shows in the drawing; one undo step takes it away.
  const QImage shown = d.Picture();
  d.doc->Undo(&d.view->View());
  EXPECT_NE(shown, d.Picture());
  other->Select(TRUE);
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // The sheet opens again with the values of the last add; a diamond taller
  // than wide comes out so.
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    CPrecisionPage* page = sheet->Page(CPrecisionSheet::kDiamondPage);
    for (const char* f : fields) shownAgain << Text(page, f);
    Set(page, "edit3321", "0.3"), Set(page, "edit4644", "0.1");
    Set(page, "edit4348", "2"), Set(page, "edit4347", "1"), Set(page, "edit4349", "0");
    page->AddButton()->click();
  });
  EXPECT_EQ(shownAgain, (QStringList{"0,1", "0,2", "3", "2", "0,02"}));  // French decimals
  ASSERT_EQ(d.Live().size(), 3u);
  for (SElem* e : d.Live()) {
    if (e == other) continue;
    CRect b;
    e->GetBounds(&b, FALSE);
    EXPECT_NEAR(std::abs(b.Width()), 1000, 2);
    EXPECT_NEAR(std::abs(b.Height()), 3000, 2);
  }
}

TEST(PrecisionSheet, TheDrillPointCommandPlacesListsChangesAndRemovesDrillPoints) {
  DrawingWindow d("precision_drill");
  Inches inches;
  // The command wants a path selected, as the other engraving commands.
  auto* path = new EPath(CRect(0, 0, 10000, 10000));
  path->Select(TRUE);
  d.doc->AddElement(path, true);
  auto drills = [&d] {
    std::vector<CPointDrille*> out;
    for (SElem* e : d.Live())
      if (e->IsPointDrille()) out.push_back(static_cast<CPointDrille*>(e));
    return out;
  };
  QStringList lines;
  auto listed = [](CPrecisionSheet* sheet) {
    QStringList out;
    auto* page = static_cast<CPointPresicion*>(sheet->Page(CPrecisionSheet::kDrillPointPage));
    for (int i = 0; i < page->List()->count(); ++i) out << page->List()->item(i)->text();
    return out;
  };
  int activePage = -1;
  WhenModal<CPrecisionSheet>([&](CPrecisionSheet* sheet) {
    activePage = sheet->Tabs()->currentIndex();
    auto* page = static_cast<CPointPresicion*>(sheet->Page(CPrecisionSheet::kDrillPointPage));
    for (const auto& [x, y, depth] : {std::tuple{"1", "2.5", "0.1"}, std::tuple{"2", "1", "0.25"},
                                      std::tuple{"3", "0.5", "0.05"}}) {
      Set(page, "edit4622", x), Set(page, "edit4621", y), Set(page, "edit3291", depth);
      page->AddButton()->click();
    }
    lines = listed(sheet);
    // Modify the second: it leaves, its values come back, and an add with
    // them puts an identical point at the end.
    page->List()->setCurrentRow(1);
    page->findChild<QPushButton*>("button4665")->click();
    EXPECT_EQ(Text(page, "edit4622"), "2");
    EXPECT_EQ(Text(page, "edit4621"), "1");
    EXPECT_EQ(Text(page, "edit3291"), "0,25");
    page->AddButton()->click();
    EXPECT_EQ(listed(sheet), (QStringList{"1,00x2,50x0,10", "3,00x0,50x0,05", "2,00x1,00x0,25"}));
    // Deleting line 0 twice removes the first two of the list.
    page->List()->setCurrentRow(0);
    page->findChild<QPushButton*>("button4664")->click();
    page->List()->setCurrentRow(0);
    page->findChild<QPushButton*>("button4664")->click();
    EXPECT_EQ(listed(sheet), QStringList{"2,00x1,00x0,25"});
    sheet->accept();
  });
  d.Choose(kDrillPointsCommand);
  EXPECT_EQ(activePage, CPrecisionSheet::kDrillPointPage);
  EXPECT_EQ(lines, (QStringList{"1,00x2,50x0,10", "2,00x1,00x0,25", "3,00x0,50x0,05"}));
  auto left = drills();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->m_drillX, 20000);
  EXPECT_EQ(left[0]->m_drillY, 10000);
  EXPECT_DOUBLE_EQ(left[0]->m_engraveDepth, 0.25);
  EXPECT_EQ(left[0]->m_engravePasses, 1);
  // Each removal was a step of its own: Undo brings the last removed back.
  d.doc->Undo(&d.view->View());
  EXPECT_EQ(drills().size(), 2u);

  // In millimetres the page lists the drawing's points with their depth in mm.
  g_displayUnit = 5;
  d.doc->DeselectAll(&d.view->View());
  path->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  QStringList shownInMm;
  WhenModal<CPrecisionSheet>([&](CPrecisionSheet* sheet) {
    sheet->Tabs()->setCurrentIndex(CPrecisionSheet::kDrillPointPage);
    shownInMm = listed(sheet);
    // "Changer toute les profondeurs" sets the typed depth on every listed point.
    auto* page = sheet->Page(CPrecisionSheet::kDrillPointPage);
    Set(page, "edit3291", "2.54");
    page->findChild<QPushButton*>("button4666")->click();
    for (CPointDrille* p : drills()) EXPECT_NEAR(p->m_engraveDepth, 0.1, 1e-9);
    // "Efface Tout" removes every listed point, as one undo step.
    page->findChild<QPushButton*>("button4668")->click();
    EXPECT_EQ(static_cast<CPointPresicion*>(page)->List()->count(), 0);
    sheet->accept();
  });
  d.Choose(kDrillPointsCommand);
  ASSERT_EQ(shownInMm.size(), 2);
  shownInMm.sort();
  EXPECT_EQ(shownInMm, (QStringList{"50,80x25,40x6,35", "76,20x12,70x1,27"}));
  EXPECT_TRUE(drills().empty());
  d.doc->Undo(&d.view->View());
  ASSERT_EQ(drills().size(), 2u);
  for (CPointDrille* p : drills()) EXPECT_NEAR(p->m_engraveDepth, 0.1, 1e-9);
}

TEST(PrecisionSheet, TypedDrillPointsLandOnTheNearestUnit) {
  DrawingWindow d("precision_drill_nearest");
  Inches inches;
  auto* path = new EPath(CRect(0, 0, 10000, 10000));
  path->Select(TRUE);
  d.doc->AddElement(path, true);
  struct Row {
    int unit;  // 1 inches, 5 millimetres
    const char *x, *y;
    CPoint expected;
  } rows[] = {
      {1, "4.4834", "2.0007", {44834, 20007}},  // 4.4834 x 10000 is just under 44834 in binary
      {5, "1", "10", {394, 3937}},              // 393.70 and 3937.01 units
      {1, "-0.00006", "0.00004", {-1, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.x << " " << r.y << " in unit " << r.unit);
    g_displayUnit = r.unit;
    d.doc->DeselectAll(&d.view->View());
    path->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    WhenModal<CPrecisionSheet>([&](CPrecisionSheet* sheet) {
      auto* page = static_cast<CPointPresicion*>(sheet->Page(CPrecisionSheet::kDrillPointPage));
      Set(page, "edit4622", r.x), Set(page, "edit4621", r.y), Set(page, "edit3291", "0.1");
      page->AddButton()->click();
      sheet->accept();
    });
    d.Choose(kDrillPointsCommand);
    CPointDrille* added = nullptr;
    for (SElem* e : d.Live())
      if (e->IsPointDrille()) added = static_cast<CPointDrille*>(e);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(CPoint(added->m_drillX, added->m_drillY), r.expected);
  }
}

// 4.4834 in is 44833.99999... units in binary: every page lands on 44834.
TEST(PrecisionSheet, EveryPageLandsTypedValuesOnTheNearestUnit) {
  using Fields = std::vector<std::pair<const char*, const char*>>;
  struct Row {
    int page;
    Fields fields;
    std::vector<CPoint> expected;  // a path's nodes, or a circle's left-bottom and right-top
  } rows[] = {
      {CPrecisionSheet::kSegmentPage,
       {{"edit3375", "4.4834"}, {"edit3376", "2.0007"}, {"edit3232", "6.4834"}, {"edit3237", "4.4834"},
        {"edit3378", "1"}, {"edit3609", "0"}},
       {{44834, 20007}, {64834, 44834}}},
      {CPrecisionSheet::kRectanglePage,
       {{"edit3379", "4.4834"}, {"edit3380", "2.0007"}, {"edit3321", "4.4834"}, {"edit3322", "1"}},
       {{44834, 20007}, {44834, 64841}, {54834, 64841}, {54834, 20007}, {44834, 20007}}},
      {CPrecisionSheet::kArcPage,
       {{"edit3383", "4.4834"}, {"edit3382", "2"}, {"edit3226", "5.4834"}, {"edit3233", "3"},
        {"edit3238", "6.4834"}, {"edit3241", "2"}, {"edit3244", "1"}, {"edit3243", "0"}},
       {{44834, 20000}, {64834, 20000}}},
      {CPrecisionSheet::kCirclePage,
       {{"edit3383", "10"}, {"edit3382", "10"}, {"edit3384", "4.4834"}, {"edit3839", "1"}, {"edit3220", "0"}},
       {{55166, 55166}, {144834, 144834}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "page " << r.page);
    DrawingWindow d("precision_nearest");
    Inches inches;
    WithSheet(d, [&](CPrecisionSheet* sheet) {
      sheet->Tabs()->setCurrentIndex(r.page);
      CPrecisionPage* page = sheet->Page(r.page);
      for (const auto& [name, value] : r.fields) Set(page, name, value);
      page->AddButton()->click();
    });
    const auto live = d.Live();
    ASSERT_EQ(live.size(), 1u);
    std::vector<CPoint> got;
    if (auto* path = dynamic_cast<EPath*>(live[0])) {
      got = path->m_points;
      // An arc's middle node is worked out from the three points; its ends are typed.
      if (r.page == CPrecisionSheet::kArcPage) got = {got.front(), got.back()};
    } else {
      ASSERT_TRUE(live[0]->IsCircle());
      const CRect b = live[0]->m_bounds;
      got = {CPoint(b.left, b.top), CPoint(b.right, b.bottom)};
    }
    EXPECT_EQ(got, r.expected);
  }
  // The diamond page remembers its sizes in ten-thousandths the same way.
  DrawingWindow d("precision_nearest_diamond");
  Inches inches;
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    sheet->Tabs()->setCurrentIndex(CPrecisionSheet::kDiamondPage);
    CPrecisionPage* page = sheet->Page(CPrecisionSheet::kDiamondPage);
    Set(page, "edit3321", "6.4834"), Set(page, "edit4644", "4.4834");
    Set(page, "edit4348", "1"), Set(page, "edit4347", "1"), Set(page, "edit4349", "5.4834");
    page->AddButton()->click();
  });
  ProfileStore& profile = ProgramProfile();
  EXPECT_EQ(profile.GetInt("Preference", "DiamandHauteur", 0), 64834);
  EXPECT_EQ(profile.GetInt("Preference", "DiamandLargeur", 0), 44834);
  EXPECT_EQ(profile.GetInt("Preference", "DiamandDX", 0), 54834);
}

// The arc page works out the division points itself; they land on the
// nearest unit like typed values, so an arc symmetric about its middle gives
// symmetric arcs (a semicircle of 2 in in three: nodes at 0.5 in and
// 1.5 in, not 0.4999 in and 1.5 in).
TEST(PrecisionSheet, TheArcPagesOwnPointsLandOnTheNearestUnit) {
  struct Row {
    const char* cut;
    std::size_t paths;
  } rows[] = {{"0", 1}, {"0.1", 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "cut " << r.cut);
    DrawingWindow d("precision_arc_points");
    Inches inches;
    WithSheet(d, [&](CPrecisionSheet* sheet) {
      sheet->Tabs()->setCurrentIndex(CPrecisionSheet::kArcPage);
      CPrecisionPage* page = sheet->Page(CPrecisionSheet::kArcPage);
      for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
               {"edit3383", "0"}, {"edit3382", "0"}, {"edit3226", "1"}, {"edit3233", "1"},
               {"edit3238", "2"}, {"edit3241", "0"}, {"edit3244", "3"}, {"edit3243", r.cut}})
        Set(page, name, value);
      page->AddButton()->click();
    });
    ASSERT_EQ(d.Live().size(), r.paths);
    // The points on the arc: each path's start and the end of each of its
    // arc nodes (an arc node holds its centre, its turn and its end).
    std::vector<CPoint> points;
    for (std::size_t i = 0; i < r.paths; ++i) {
      EPath* path = PathAt(d, i);
      ASSERT_NE(path, nullptr);
      std::size_t at = 0;
      for (int kind : path->m_kinds) {
        at += static_cast<std::size_t>(NodePointCount(kind));
        ASSERT_LE(at, path->m_points.size());
        points.push_back(path->m_points[at - 1]);
      }
    }
    // No cut: the start and three ends; with a cut, a start and an end an arc.
    ASSERT_EQ(points.size(), r.paths == 1 ? 4u : 6u);
    EXPECT_EQ(points.front(), CPoint(0, 0));
    EXPECT_EQ(points.back(), CPoint(20000, 0));
    if (r.paths == 1) {
      EXPECT_EQ(points[1], CPoint(5000, 8660));
      EXPECT_EQ(points[2], CPoint(15000, 8660));
    }
    // The arcs mirror each other about the middle.
    for (std::size_t k = 0; k < points.size(); ++k) {
      const CPoint mirror = points[points.size() - 1 - k];
      EXPECT_EQ(points[k].x + mirror.x, 20000) << "point " << k;
      EXPECT_EQ(points[k].y, mirror.y) << "point " << k;
    }
  }
}

// The drill points' list and fields write decimals as the program's language
// does: the comma in a French window, the point in English.
TEST(PrecisionSheet, DrillPointDecimalsShowTheMarkOfTheProgramsLanguage) {
  struct Case {
    const char* language;
    const char* typedY;  // as its user types it
    const char* line;
    const char* y;       // the field given back by "Modifier"
  };
  for (const Case& c : {Case{"fr", "2,5", "1,00x2,50x0,10", "2,5"}, Case{"en", "2.5", "1.00x2.50x0.10", "2.5"}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope lang(c.language);
    DrawingWindow d(c.language[0] == 'f' ? "precision_decimals_fr" : "precision_decimals_en");
    Inches inches;
    auto* path = new EPath(CRect(0, 0, 10000, 10000));
    path->Select(TRUE);
    d.doc->AddElement(path, true);
    QString line, y;
    WhenModal<CPrecisionSheet>([&](CPrecisionSheet* sheet) {
      auto* page = static_cast<CPointPresicion*>(sheet->Page(CPrecisionSheet::kDrillPointPage));
      Set(page, "edit4622", "1"), Set(page, "edit4621", c.typedY), Set(page, "edit3291", "0.1");
      page->AddButton()->click();
      if (page->List()->count() == 1) line = page->List()->item(0)->text();
      page->List()->setCurrentRow(0);
      page->findChild<QPushButton*>("button4665")->click();
      y = Text(page, "edit4621");
      sheet->reject();
    });
    d.Choose(kDrillPointsCommand);
    EXPECT_EQ(line.toStdString(), c.line);
    EXPECT_EQ(y.toStdString(), c.y);
  }
}
