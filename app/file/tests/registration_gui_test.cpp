// File > Point de registre through the menu: the three corner marks drawn on
// the printer's page, sized for the configured cutter, kept in the file and
// taken back by Undo; and Display > Effacer les ligne guides.
#include <gtest/gtest.h>

#include <QImage>

#include "app/file/print_commands.h"
#include "app/file/registration_commands.h"
#include "app/testing/drawing_window.h"
#include "elements/shapes/registre.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// The printer queries of the program, given back after the test.
struct PrinterGuard {
  std::function<CRect()> page = PrinterPageQuery();
  std::function<bool()> landscape = PrinterLandscapeQuery();
  ~PrinterGuard() {
    PrinterPageQuery() = page;
    PrinterLandscapeQuery() = landscape;
  }
};

void InstallCutter(const char* family) {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "plotters.cfg", std::ios::binary)
      << "[" << family << " cutter]\n1=" << family << " cutter\n16=" << family << "\n25=COM1\n";
}

std::vector<CRegistre*> LiveMarks(const DrawingWindow& d) {
  std::vector<CRegistre*> out;
  for (SElem* e : d.Live())
    if (e->IsRegistre()) out.push_back(dynamic_cast<CRegistre*>(e));
  return out;
}

// Pixels of the marks' own ink inside a document rectangle of the view.
int MarkInk(DrawingWindow& d, const CRect& area) {
  const QImage image = d.Picture();
  SView& view = d.view->View();
  CRect r = view.DocToDevRect(area.left, area.top, area.right, area.bottom);
  r.NormalizeRect();
  int ink = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y <= std::min(image.height() - 1, static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x <= std::min(image.width() - 1, static_cast<int>(r.right)); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0x070000) ++ink;
  return ink;
}

struct CutterCase {
  const char* family;
  bool printerLandscape;
  int size;
  CPoint references[3];
};

}  // namespace

TEST(RegistrationMarksWindow, TheFileMenuPlacesTheSetForTheCutterShowsSavesAndUndoes) {
  const CutterCase cases[] = {
      // Portrait letter paper: the width limit holds the third mark in.
      {"HPGL", false, 8000, {{5000, 2000}, {5000, 109000}, {78700, 2000}}},
      // A cutter that reads marks sideways: smaller marks, a landscape page
      // of at most 74,000 high, no width limit.
      {"REFINE", false, 6000, {{5000, 5000}, {5000, 75000}, {80000, 5000}}},
      // A landscape printer with another cutter.
      {"HPGL", true, 8000, {{5000, 5000}, {5000, 75000}, {82000, 5000}}},
  };
  for (const CutterCase& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.printerLandscape ? " landscape" : " portrait"));
    PrinterGuard guard;
    PrinterPageQuery() = [] { return CRect(0, 0, 85000, 110000); };
    PrinterLandscapeQuery() = [&c] { return c.printerLandscape; };
    DrawingWindow d("registration_marks");
    InstallCutter(c.family);
    ASSERT_EQ(FirstCutterFamily(), c.family);
    d.view->View().OnZoomAllWithPage();
    const CRect firstMark = ElemRect(c.references[0].x, c.references[0].y, c.references[0].x + c.size,
                                     c.references[0].y + c.size);
    EXPECT_EQ(MarkInk(d, firstMark), 0);
    const int base = d.doc->m_undoStep;
    const auto empty = d.doc->StoreToBytes();

    d.Choose(cmd::kRegistrationMarks);
    std::vector<CRegistre*> marks = LiveMarks(d);
    ASSERT_EQ(marks.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(CPoint(marks[k]->m_anchorX, marks[k]->m_anchorY), c.references[k]) << k + 1;
      EXPECT_EQ(marks[k]->m_markSize, c.size);
    }
    EXPECT_GT(MarkInk(d, firstMark), 20) << "the origin corner is drawn";
    EXPECT_EQ(d.doc->m_undoStep, base + 3);
    const auto placed = d.doc->StoreToBytes();

    // Again: still one set, three steps more.
    d.Choose(cmd::kRegistrationMarks);
    EXPECT_EQ(LiveMarks(d).size(), 3u);
    EXPECT_EQ(d.doc->m_undoStep, base + 6);
    for (int i = 0; i < 6; ++i) d.Choose(cmd::kEditUndo);
    EXPECT_EQ(d.doc->StoreToBytes(), empty);
    EXPECT_EQ(MarkInk(d, firstMark), 0);
    for (int i = 0; i < 3; ++i) d.Choose(cmd::kEditRedo);
    EXPECT_EQ(d.doc->StoreToBytes(), placed);

    d.SaveAndReopen("marks.ovn");
    marks = LiveMarks(d);
    ASSERT_EQ(marks.size(), 3u);
    float vertical = 0, horizontal = 0;
    ASSERT_TRUE(d.doc->GetRegistrationMarkSize(vertical, horizontal));
    EXPECT_FLOAT_EQ(vertical, (c.references[1].y - c.references[0].y) / 10000.0f);
    EXPECT_FLOAT_EQ(horizontal, (c.references[2].x - c.references[1].x) / 10000.0f);
    EXPECT_EQ(marks[0]->m_originFlag, 1);
    d.view->View().OnZoomAllWithPage();
    EXPECT_GT(MarkInk(d, firstMark), 20) << "drawn after reopening";
  }
}

TEST(GuideLinesWindow, RemovingGuidesClearsThemFromTheDrawingAndThenIsDisabled) {
  DrawingWindow d("remove_guides");
  const COLORREF green = RGB(0, 200, 0);
  auto greenPixels = [&] {
    const QImage image = d.Picture();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == 0x00C800) ++n;
    return n;
  };
  auto enabled = [&] {
    d.frame->Commands().UpdateAll();
    QAction* a = FindMenuAction(d.frame->menuBar(), cmd::kRemoveGuideLines);
    return a && a->isEnabled();
  };
  ASSERT_NE(FindMenuAction(d.frame->menuBar(), cmd::kRemoveGuideLines), nullptr);
  EXPECT_FALSE(enabled()) << "nothing to remove";
  EXPECT_EQ(greenPixels(), 0);
  struct Step {
    bool vertical;
    double position;
  };
  // One list alone is enough to enable the command; both are emptied.
  for (const std::vector<Step>& guides : {std::vector<Step>{{true, 20000}}, std::vector<Step>{{false, 15000}},
                                          std::vector<Step>{{true, 30000}, {false, 20000}, {true, 40000}}}) {
    for (const Step& s : guides) d.child->AddGuide(s.vertical, green, s.position);
    EXPECT_TRUE(enabled());
    EXPECT_GT(greenPixels(), 0);
    d.Choose(cmd::kRemoveGuideLines);
    EXPECT_TRUE(d.child->Guides().Vertical().empty());
    EXPECT_TRUE(d.child->Guides().Horizontal().empty());
    EXPECT_EQ(greenPixels(), 0);
    EXPECT_FALSE(enabled());
  }
}
