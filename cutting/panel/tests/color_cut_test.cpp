// The cutting panel without its window: set-up by cutter family, the drawing
// held aside and given back, the colour layers and the swatch row, the cut
// settings and the cut run to a file.
#include "cutting/panel/color_cut.h"

#include <algorithm>

#include "cutting/engine/element_cut.h"
#include "cutting/tests/pen_square.h"
#include "cutting/tests/test_support.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace cutting::test {
namespace {

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

Record Hpgl() {
  return {{1, "HP-GL Plotter"}, {10, "40"}, {11, "40"}, {16, "HPGL"}, {24, "10"},
          {40, "PU%x,%y;"},     {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}};
}

class ColorCutTest : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    WriteModels({Hpgl()});
    // A drawing of three colours with a history of two steps.
    doc.m_elements.push_back(PenSquare(10000, 10000, 10000, kRed));
    doc.m_elements.push_back(PenSquare(30000, 10000, 10000, kGreen));
    doc.m_elements.push_back(PenSquare(50000, 10000, 5000, kBlue));
    doc.m_elements.push_back(PenSquare(50000, 30000, 5000, kBlue));
    doc.m_undoLabels = {2474, 2406};
    doc.m_undoStep = 3;
    doc.m_redoSteps = 1;
    doc.SetModifiedFlag(TRUE);
  }
  void TearDown() override {
    SetElemCutService(nullptr);
    CutTest::TearDown();
  }
  std::vector<COLORREF> PenColours() {
    std::vector<COLORREF> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased) out.push_back(e->GetPenColor());
    return out;
  }
  SDoc doc;
};

TEST_F(ColorCutTest, FamiliesSetTheSliderRangesAndFlags) {
  struct Row {
    const char* family;
    const char* model;
    int pMin, pMax, pPos, sMax, sPos, speed;
    bool graphtec, minicut, mighty, landscape;
  } rows[] = {
      {"DROVAST", "X", 1, 7, 1, 7, 2, 2, false, false, false, false},
      {"REDSAIL", "X", 1, 600, 100, 500, 100, 5, false, false, false, false},
      {"SORVIC240", "X", 1, 600, 100, 500, 100, 5, false, false, false, false},
      {"CREATIVEPRO", "X", 31, 500, 100, 80, 30, 30, false, false, false, false},
      {"MINICUT", "THE MIGHTY ONE", 1, 250, 100, 7, 3, 5, false, true, true, false},
      {"MINICUT", "MIGHTY", 1, 250, 100, 7, 3, 5, false, true, false, false},
      {"GLGRAPHTECPRO", "X", 1, 33, 5, 40, 5, 5, true, false, false, true},
      {"HPGL", "X", 1, 33, 5, 10, 5, 5, true, false, false, true},
  };
  for (const Row& r : rows) {
    PInformation record;
    record[16] = r.family;
    record[1] = r.model;
    const FamilySetup f = SetupForFamily(record);
    SCOPED_TRACE(std::string(r.family) + " " + r.model);
    EXPECT_EQ(f.pressureMin, r.pMin);
    EXPECT_EQ(f.pressureMax, r.pMax);
    EXPECT_EQ(f.pressurePos, r.pPos);
    EXPECT_EQ(f.speedMax, r.sMax);
    EXPECT_EQ(f.speedPos, r.sPos);
    EXPECT_EQ(f.speed, r.speed);
    EXPECT_EQ(f.isGraphtec, r.graphtec);
    EXPECT_EQ(f.isMinicut, r.minicut);
    EXPECT_EQ(f.isMighty, r.mighty);
    EXPECT_EQ(f.showLandscape, r.landscape);
  }
}

TEST_F(ColorCutTest, SetUpListsTheInstalledCuttersAndSeedsTheModelFileWhenThereIsNone) {
  WriteModels({Hpgl(), Record{{1, "MINI"}, {16, "MINICUT"}, {10, "20"}, {23, "60"}}});
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  ASSERT_EQ(panel.PlotterCount(), 2);
  EXPECT_EQ(panel.Plotter(1)[1], "MINI");
  EXPECT_EQ(panel.SelectedPlotter(), 0);
  panel.SelectPlotter(1);
  EXPECT_TRUE(panel.Family().isMinicut);
  EXPECT_DOUBLE_EQ(panel.m_stepsPerMm, 20.0);
  EXPECT_DOUBLE_EQ(panel.m_materialWidth, 12.0);  // 60 is out of 1..48

  // No model file: it is seeded with the models installed with the program.
  std::filesystem::remove(folder / "cutting" / "plotters.cfg");
  CColorCut seeded(&doc);
  ASSERT_TRUE(seeded.OnInitDialog());
  EXPECT_EQ(seeded.PlotterCount(), GetNbPlotter(ProgramDataDir().string()));
  EXPECT_GT(seeded.PlotterCount(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "cutting" / "plotters.cfg"));
}

TEST_F(ColorCutTest, OpeningPutsCopiesInTheDrawingAndClosingGivesTheDrawingBackOnce) {
  const std::vector<std::uint8_t> before = doc.StoreToBytes();
  std::vector<SElem*> originals(doc.m_elements.begin(), doc.m_elements.end());
  {
    CColorCut panel(&doc);
    ASSERT_TRUE(panel.OnInitDialog());
    panel.OpenPanel();
    EXPECT_EQ(panel.LayerColors(), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
    EXPECT_EQ(doc.m_holdList.size(), 4u);
    ASSERT_EQ(doc.m_elements.size(), 4u);
    for (SElem* e : doc.m_elements)
      EXPECT_EQ(std::count(originals.begin(), originals.end(), e), 0) << "a copy, not the drawing";
    // Something the copies go through must not reach the drawing.
    doc.m_undoLabels.push_back(2432);
    doc.m_undoStep = 9;
    ASSERT_TRUE(panel.OnCancel());
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(std::vector<SElem*>(doc.m_elements.begin(), doc.m_elements.end()), originals);
    EXPECT_EQ(doc.m_undoLabels, (std::vector<UINT>{2474, 2406}));
    EXPECT_EQ(doc.m_undoStep, 3);
    EXPECT_EQ(doc.m_redoSteps, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(panel.OnCancel());  // a second road changes nothing
    EXPECT_EQ(doc.m_elements.size(), 4u);
  }
  EXPECT_EQ(doc.StoreToBytes(), before);

  // The panel destroyed while open (the window closed by any road) gives it back too.
  doc.SetModifiedFlag(FALSE);
  {
    CColorCut panel(&doc);
    ASSERT_TRUE(panel.OnInitDialog());
    panel.OpenPanel();
  }
  EXPECT_EQ(std::vector<SElem*>(doc.m_elements.begin(), doc.m_elements.end()), originals);
  EXPECT_TRUE(doc.m_holdList.empty());
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(ColorCutTest, SwatchClicksChooseTheLayersInTheElementList) {
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  panel.SetSwatchGeometry(10, 5, 20);
  // Swatch k sits one step right of the origin: left = 10 + (k + 1) * 23.
  EXPECT_EQ(panel.SwatchRect(0).left, 33);
  EXPECT_EQ(panel.SwatchRect(2).left, 79);
  EXPECT_EQ(panel.SwatchIndexAt(34, 6), 0);
  EXPECT_EQ(panel.SwatchIndexAt(54, 6), -1);  // the gap between two swatches
  EXPECT_EQ(panel.SwatchIndexAt(80, 24), 2);
  EXPECT_EQ(panel.SwatchIndexAt(80, 25), -1);
  EXPECT_EQ(panel.SwatchIndexAt(103, 6), -1);  // no fourth layer

  struct Step {
    int x;
    bool shift;
    std::vector<COLORREF> selected;
    std::vector<COLORREF> elements;
  } steps[] = {
      {80, false, {kBlue}, {kBlue, kBlue}},
      {34, true, {kBlue, kRed}, {kBlue, kBlue, kRed}},
      {34, true, {kBlue, kRed}, {kBlue, kBlue, kRed}},  // already there: unchanged
      {57, false, {kGreen}, {kGreen}},
      {200, false, {}, {kGreen}},  // outside: nothing chosen, nothing rebuilt
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    panel.ClickSwatch(s.x, 10, s.shift);
    EXPECT_EQ(panel.SelectedColors(), s.selected);
    EXPECT_EQ(PenColours(), s.elements);
  }
  EXPECT_EQ(doc.m_holdList.size(), 4u);
  panel.OnAllColors();
  EXPECT_EQ(PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
  EXPECT_EQ(panel.CurrentLayer(), -1);
}

TEST_F(ColorCutTest, SevenLayersShowSixSwatchesAndTheSeventhIsReachedByScrolling) {
  for (COLORREF c : {0x111111u, 0x222222u, 0x333333u, 0x444444u})
    doc.m_elements.push_back(PenSquare(0, 0, 100, c));
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  panel.SetSwatchGeometry(0, 0, 10);
  ASSERT_EQ(panel.LayerColors().size(), 7u);
  EXPECT_EQ(panel.SwatchEnd(), 6);
  EXPECT_EQ(panel.SwatchIndexAt(6 * 13 + 1, 1), 5);
  EXPECT_EQ(panel.SwatchIndexAt(7 * 13 + 1, 1), -1);  // no seventh square
  panel.ScrollSwatches(1);
  EXPECT_EQ(panel.SwatchIndexAt(6 * 13 + 1, 1), 6);
  EXPECT_EQ(panel.SwatchIndexAt(7 * 13 + 1, 1), -1);
  panel.ScrollSwatches(5);
  EXPECT_EQ(panel.SwatchFirst(), 1);
}

TEST_F(ColorCutTest, CutSettingsComeFromTheControls) {
  WriteModels({Record{{1, "MINI"}, {16, "MINICUT"}, {10, "40"}}});
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  struct Row {
    int speed, pressure, wantSpeed, wantPressure;
  } rows[] = {{3, 80, 5, 80}, {7, 6000, 1, 100}, {1, -2, 7, 100}};
  for (const Row& r : rows) {
    panel.m_speedPos = r.speed;
    panel.m_pressurePos = r.pressure;
    CCutInfo info;
    panel.FillCutInfo(info);
    EXPECT_EQ(info.m_speed, r.wantSpeed);
    EXPECT_EQ(info.m_pressure, r.wantPressure);
    EXPECT_EQ(info.m_panel, -1);
  }
}

TEST_F(ColorCutTest, OptionsComeFromTheProfileAndAreStoredInItsUnits) {
  WriteModels({Hpgl(), Record{{1, "B"}, {16, "BRONTEL"}, {10, "40"}}, Record{{1, "R"}, {16, "RAVEN"}, {10, "40"}}});
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  // The start orientation defaults on for the families that orient the blade.
  for (auto [index, oriented] : {std::pair{0, 0}, {1, 1}, {2, 1}}) {
    panel.SelectPlotter(index);
    EXPECT_EQ(panel.LoadOptions().startOrientation, oriented) << index;
  }
  panel.SelectPlotter(0);
  ExtraOptions o = panel.LoadOptions();
  EXPECT_DOUBLE_EQ(o.weedDistance, 0.15);
  EXPECT_EQ(o.zStep, 100);
  EXPECT_EQ(o.curveResolution, 3);
  panel.OpenPanel();
  panel.SetSwatchGeometry(0, 0, 10);
  panel.ClickSwatch(14, 1, false);
  ASSERT_EQ(PenColours().size(), 1u);
  o.panelOverlap = 0.5;
  o.weedDistance = 0.2;
  o.knifeOffset = 30;
  o.routerDepth = 0.125;
  o.passes = 0;
  panel.ApplyOptions(o);
  const CutEnvironment& env = CutEnv();
  EXPECT_EQ(env.ProfileInt("Overlap", "Overlap", -1), 500);
  EXPECT_EQ(env.ProfileInt("Cut", "Weed", -1), 2000);
  EXPECT_EQ(env.ProfileInt("ROUTER", "ZD", -1), 125);
  EXPECT_EQ(env.ProfileInt("ROUTER", "NbPasse", -1), 1);  // at least one pass
  EXPECT_EQ(env.ProfileInt("Cut", "Offset", -1), 30);
  EXPECT_EQ(panel.m_knifeOffset, 30);
  EXPECT_DOUBLE_EQ(env.routerDepth, 0.125);
  EXPECT_EQ(PenColours().size(), 4u);  // the copies made again, every layer
  CCutInfo info;
  panel.FillCutInfo(info);
  EXPECT_DOUBLE_EQ(info.m_weedSpacing, 0.2);
  EXPECT_DOUBLE_EQ(info.m_depth, 0.125);
}

// The knife orientation stroke at the start of a job: the drag-knife
// families that need it start with it, the others (a router, an engraver,
// a G-code machine, a plotter) do not, unless the user saved the option;
// the panel and its options dialog agree.
TEST_F(ColorCutTest, TheOrientationStrokeFollowsTheFamilyUnlessTheUserSavedOne) {
  WriteModels({Hpgl(), Record{{1, "ROUTER"}, {16, "GRAVURE"}, {10, "40"}},
               Record{{1, "R"}, {16, "RAVEN"}, {10, "40"}}, Record{{1, "APD ROUTER"}, {16, "ROUTER"}, {10, "40"}},
               Record{{1, "GCODE"}, {16, "GCODE"}, {10, "40"}}, Record{{1, "M"}, {16, "MINICUT"}, {10, "40"}}});
  struct Row {
    int saved;  // -1: nothing saved
    int plotter;
    bool oriented;
  } rows[] = {
      {-1, 0, false}, {-1, 1, false}, {-1, 2, true},  // the families' own
      {-1, 3, false}, {-1, 4, false}, {-1, 5, true},
      {0, 0, false},  {1, 1, true},   {0, 2, false},  // what the user saved
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "saved " << r.saved << ", plotter " << r.plotter);
    SetProfileFolder(folder / ("profile" + std::to_string(r.saved + 1) + std::to_string(r.plotter)));
    if (r.saved >= 0) CutEnv().WriteProfileInt("Cut", "StartOrientationCouteau", r.saved);
    CColorCut panel(&doc);
    ASSERT_TRUE(panel.OnInitDialog());
    panel.SelectPlotter(r.plotter);
    EXPECT_EQ(panel.m_startOrientation, r.oriented);
    EXPECT_EQ(panel.LoadOptions().startOrientation, r.oriented ? 1 : 0);
  }
}

// The file job of one layer is the engine's own stream for that layer's
// elements sent alone.
TEST_F(ColorCutTest, OneLayerCutToAFileIsTheEnginesStreamOfThatLayer) {
  InstallElementCut();
  const auto path = folder / "layer.cut";
  CColorCut panel(&doc, {nullptr, [&] { return path.string(); }, nullptr, nullptr});
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  panel.SetSwatchGeometry(0, 0, 10);
  panel.ClickSwatch(3 * 13 + 1, 1, false);  // blue, the third square
  panel.m_toFile = 1;
  panel.m_knifeOffset = 0;
  panel.m_startOrientation = false;
  ASSERT_EQ(panel.OnOK(), CColorCut::RunResult::sent);
  const std::string sent = ReadFile(path);

  CCutInfo info;
  panel.FillCutInfo(info);
  SDoc other;
  other.m_elements.push_back(PenSquare(50000, 10000, 5000, kBlue));
  other.m_elements.push_back(PenSquare(50000, 30000, 5000, kBlue));
  other.PrepareColorCut();
  const std::string expected = FileJob(Hpgl(), [&](NDecoupe& job) {
    for (SElem* e : other.m_elements) job.CutPath(static_cast<EPath*>(e));
  }, info);
  EXPECT_EQ(sent, expected);
  // 50000 units are 5080 steps: the blue squares and nothing of the others.
  EXPECT_NE(sent.find("5080,1016"), std::string::npos) << Visible(sent);
  EXPECT_EQ(sent.find("1016,1016"), std::string::npos) << Visible(sent);
  EXPECT_EQ(doc.m_elements.size(), 2u);  // the cut list is gone

  // A cancelled file choice writes nothing.
  CColorCut cancelled(&other, {nullptr, [] { return std::string(); }, nullptr, nullptr});
  ASSERT_TRUE(cancelled.OnInitDialog());
  cancelled.m_toFile = 1;
  EXPECT_EQ(cancelled.OnOK(), CColorCut::RunResult::cancelled);
}

// A service that records the paths and, on the first one, tries what a
// sign maker could do while the job is written.
struct ReentrantCut : ElemCutService {
  CColorCut* panel = nullptr;
  std::vector<CColorCut::RunResult> nested;
  std::vector<bool> closed;
  int paths = 0;
  ElemCutLayer Layer(CCutInfo*) const override { return {}; }
  void CutEllipse(NDecoupe*, SElem*, int, int, int, int) override {}
  void CutCircle(NDecoupe*, SElem*, int, int, int, int) override {}
  void DrillPoint(NDecoupe*, int, int, SEngraveDepth) override {}
  void CutPath(NDecoupe* job, EPath*) override {
    ++paths;
    if (paths == 1) {
      EXPECT_EQ(panel->RunningJob(), job);
      nested.push_back(panel->OnOK());
      nested.push_back(panel->SendDirect("PU;"));
      nested.push_back(panel->OnChar());
      nested.push_back(panel->OnTestCut());
      EXPECT_EQ(panel->RunningJob(), job);
      closed.push_back(panel->OnCancel());
      panel->Abort();
    }
  }
};

TEST_F(ColorCutTest, WhileAJobIsWrittenANewRunAndClosingAreRefusedAndAbortStopsIt) {
  ReentrantCut service;
  SetElemCutService(&service);
  const auto path = folder / "busy.cut";
  CColorCut panel(&doc, {nullptr, [&] { return path.string(); }, nullptr, nullptr});
  service.panel = &panel;
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  panel.m_toFile = 1;
  EXPECT_EQ(panel.OnOK(), CColorCut::RunResult::aborted);
  // The run, a direct send, a key and the alignment check all leave the
  // running job alone.
  EXPECT_EQ(service.nested, std::vector<CColorCut::RunResult>(4, CColorCut::RunResult::busy));
  EXPECT_EQ(service.closed, (std::vector<bool>{false}));
  EXPECT_EQ(service.paths, 1);  // nothing after the abort
  EXPECT_TRUE(panel.IsOpen());
  EXPECT_EQ(panel.RunningJob(), nullptr);
  // The next run works.
  service.panel = nullptr;
  service.paths = 10;
  EXPECT_EQ(panel.OnOK(), CColorCut::RunResult::sent);
  EXPECT_EQ(service.paths, 14);
}

TEST_F(ColorCutTest, SelectionOnlyCutsTheSelectedCopiesAndUntickingBringsEveryLayerBack) {
  InstallElementCut();
  const auto path = folder / "selection.cut";
  CColorCut panel(&doc, {nullptr, [&] { return path.string(); }, nullptr, nullptr});
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  messages.Clear();
  EXPECT_FALSE(panel.OnSelectionOnly(true));  // nothing selected
  EXPECT_EQ(panel.m_selectionOnly, 0);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));

  (*std::next(doc.m_elements.begin()))->Select(TRUE);  // the green copy
  ASSERT_TRUE(panel.OnSelectionOnly(true));
  EXPECT_EQ(PenColours(), (std::vector<COLORREF>{kGreen}));
  EXPECT_EQ(panel.LayerColors(), (std::vector<COLORREF>{kGreen}));
  panel.m_toFile = 1;
  ASSERT_EQ(panel.OnOK(), CColorCut::RunResult::sent);
  const std::string sent = ReadFile(path);
  // One square of an inch (1016 steps), none of the half-inch blue ones.
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = sent.find(what); at != std::string::npos; at = sent.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("PD-1016,0;"), 1u) << Visible(sent);
  EXPECT_EQ(count("PD0,-1016;"), 1u) << Visible(sent);
  EXPECT_EQ(count("508"), 0u) << Visible(sent);

  ASSERT_TRUE(panel.OnSelectionOnly(false));
  EXPECT_EQ(PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
  EXPECT_EQ(panel.LayerColors().size(), 3u);
  EXPECT_TRUE(panel.OnCancel());
  EXPECT_EQ(doc.m_elements.size(), 4u);
}

EPath* Box(int left, int bottom, int right, int top, COLORREF colour) {
  auto* p = new EPath();
  p->m_points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetPenColor(colour, 0);
  p->RecalcBounds(1);
  return p;
}

// Panels on a material 10 inches wide and 10 inches long.
TEST_F(ColorCutTest, PanelsFollowTheJobsExtentOnTheMaterial) {
  struct Case {
    int right, top;
    double width;
    std::vector<int> codes;
    double widthAfter;
  } cases[] = {
      {50000, 50000, 10, {}, 10},                           // fits: no panel list
      {50000, 100000, 10, {101, 201}, 10},                  // far side on the width
      {150000, 120000, 10, {101, 102, 201, 202}, 10},       // 1.5 lengths, 1.2 widths
      {50000, 130000, 1, {101, 201}, 12},                   // below 2: 12
      {250000, 250000, 10, {101, 102, 103, 201, 202, 203, 301, 302, 303}, 10},
  };
  for (const Case& c : cases) {
    SDoc d;
    d.m_elements.push_back(Box(0, 0, c.right, c.top, kRed));
    CColorCut panel(&d);
    ASSERT_TRUE(panel.OnInitDialog());
    panel.m_materialWidth = c.width;
    int rows = -1, columns = -1;
    panel.ComputePanels(rows, columns);
    SCOPED_TRACE(std::to_string(c.right) + " x " + std::to_string(c.top));
    EXPECT_EQ(panel.PanelCodes(), c.codes);
    EXPECT_DOUBLE_EQ(panel.m_materialWidth, c.widthAfter);
    const auto cells = panel.PanelCells();
    ASSERT_EQ(cells.size(), c.codes.size());
    const CRect media = panel.MediaRect();
    EXPECT_EQ(media.Width(), 100000);
    EXPECT_EQ(media.Height(), static_cast<int>(c.widthAfter * 10000));
    for (const auto& cell : cells) {
      const int r = cell.code / 100 - 1, col = cell.code % 100 - 1;
      EXPECT_EQ(cell.rect, CRect(col * media.Width(), r * media.Height(), (col + 1) * media.Width(),
                                 (r + 1) * media.Height()));
    }
  }
}

TEST_F(ColorCutTest, PanelNeighboursGiveTheCutLinesOfEachPanel) {
  SDoc d;
  d.m_elements.push_back(Box(0, 0, 150000, 120000, kRed));
  CColorCut panel(&d);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.m_materialWidth = 10;
  int rows, columns;
  panel.ComputePanels(rows, columns);
  const std::pair<int, int> cases[] = {{101, 1}, {102, 1}, {201, 2}, {202, 2}, {301, 2}, {1, 1}};
  for (const auto& [code, lines] : cases) EXPECT_EQ(panel.PanelNeighbours(code), lines) << code;
}

TEST_F(ColorCutTest, SizeTextGivesTheExtentInTheDisplayUnit) {
  const std::pair<int, const char*> cases[] = {
      {1, "5.50    x   3.50 "}, {5, "139.70    x   88.90 "}, {0, "13.97    x   8.89 "}, {2, "396.00    x   252.00 "}};
  for (const auto& [unit, text] : cases) {
    CutEnv().unitMode = unit;
    CColorCut panel(&doc);
    ASSERT_TRUE(panel.OnInitDialog());
    panel.UpdateJobSizeText();
    EXPECT_EQ(panel.SizeText(), text) << unit;
  }
}

// Rotation ticked, then Miroir, then Rotation unticked: the copies end
// mirrored and not rotated, at the material origin when it is asked for.
TEST_F(ColorCutTest, OrientationUndoesWhatWasAppliedAndMovesTheJobToTheOrigin) {
  SDoc d;
  d.m_elements.push_back(Box(10000, 10000, 30000, 20000, kRed));   // wide, on the left
  d.m_elements.push_back(Box(40000, 10000, 45000, 40000, kBlue));  // tall, on the right
  CColorCut panel(&d);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.m_moveToOrigin = 1;
  panel.OpenPanel();
  auto bounds = [&](size_t i) {
    CRect r;
    (*std::next(d.m_elements.begin(), static_cast<long>(i)))->GetBounds(&r, FALSE);
    r.NormalizeRect();
    return r;
  };
  // Opening with "Save Materiel": the weeding distance (0.15 inch) and 200
  // units of margin left of and below the job.
  constexpr int c = 1700;
  auto near = [](const CRect& got, const CRect& want) {
    EXPECT_NEAR(got.left, want.left, 3);
    EXPECT_NEAR(got.top, want.top, 3);
    EXPECT_NEAR(got.right, want.right, 3);
    EXPECT_NEAR(got.bottom, want.bottom, 3);
  };
  near(d.GetDocumentBounds(false, false), CRect(c, c, c + 35000, c + 30000));

  panel.m_rotate = 1;
  panel.ApplyOrientation();
  CRect all = d.GetDocumentBounds(false, false);
  near(all, CRect(c, c, c + 30000, c + 35000));  // turned a quarter
  EXPECT_EQ(all.left, c);
  EXPECT_EQ(all.top, c);

  panel.m_mirror = 1;
  panel.ApplyOrientation();
  panel.m_rotate = 0;
  panel.ApplyOrientation();
  near(d.GetDocumentBounds(false, false), CRect(c, c, c + 35000, c + 30000));
  // Mirrored: the tall box is now on the left, the wide one on the right.
  near(bounds(1), CRect(c, c, c + 5000, c + 30000));
  near(bounds(0), CRect(c + 15000, c, c + 35000, c + 10000));
  EXPECT_EQ(panel.m_mirrored, 1);
  EXPECT_EQ(panel.m_rotated, 0);

  // A wider weeding distance moves the job further in.
  panel.m_weedSpacing = 0.25;
  panel.m_mirror = 0;
  panel.ApplyOrientation();
  EXPECT_EQ(d.GetDocumentBounds(false, false).left, 2700);
  EXPECT_EQ(panel.WeedFrame().left, 200);
  near(bounds(0), CRect(2700, 2700, 22700, 12700));  // back to the drawing's own sides
}

TEST_F(ColorCutTest, SortingOrdersTheCopiesByTheirLeftSide) {
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  // Reverse the copies, then sort them back.
  doc.m_elements.reverse();
  panel.SortCutPaths();
  std::vector<int> lefts;
  for (SElem* e : doc.m_elements) {
    CRect r;
    e->GetBounds(&r, FALSE);
    lefts.push_back(std::min(r.left, r.right));
  }
  EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
  EXPECT_EQ(lefts.size(), 4u);
  // Equal left sides keep their order: the two blue squares (30000 above 10000
  // after the reverse).
  CRect third, fourth;
  (*std::next(doc.m_elements.begin(), 2))->GetBounds(&third, FALSE);
  (*std::next(doc.m_elements.begin(), 3))->GetBounds(&fourth, FALSE);
  EXPECT_GT(std::max(third.top, third.bottom), std::max(fourth.top, fourth.bottom));

  // A cutting station keeps only the selected copies, in the same order, and
  // its job size is the selection's.
  CutEnv().cutStationMode = true;
  std::vector<SElem*> chosen;
  int n = 0;
  for (SElem* e : doc.m_elements)
    if (n++ % 2 == 1) {
      e->Select(TRUE);
      chosen.push_back(e);
    }
  doc.m_elements.reverse();
  panel.SortCutPaths();
  EXPECT_EQ(std::vector<SElem*>(doc.m_elements.begin(), doc.m_elements.end()), chosen);
  panel.UpdateJobSizeText();
  CRect selection = doc.GetSelectionBounds(false, 0, false);
  selection.NormalizeRect();
  EXPECT_DOUBLE_EQ(panel.m_jobWidth, selection.right / 10000.0 * UnitsPerInch(CutEnv().unitMode));
  CutEnv().cutStationMode = false;
}

// Every chosen panel is cut, each its own job and file, in list order, with
// the panel lines toward its listed neighbours.
TEST_F(ColorCutTest, EveryChosenPanelIsCutInItsOwnJob) {
  InstallElementCut();
  SDoc d;
  d.m_elements.push_back(Box(0, 0, 350000, 250000, kRed));  // 3 rows, 4 columns
  int asked = 0;
  CColorCut panel(&d, {nullptr, [&] { return (folder / ("p" + std::to_string(++asked) + ".cut")).string(); },
                       nullptr, nullptr});
  ASSERT_TRUE(panel.OnInitDialog());
  panel.m_materialWidth = 10;
  panel.OpenPanel();
  int rows, columns;
  panel.ComputePanels(rows, columns);
  ASSERT_EQ(panel.PanelCodes().size(), 12u);
  panel.m_selectedPanels = panel.PanelCodes();
  panel.m_toFile = 1;
  panel.m_cutLinePanel = 1;
  ASSERT_EQ(panel.OnOK(), CColorCut::RunResult::sent) << panel.LastError();
  EXPECT_EQ(asked, 12);  // not only the first ten
  for (int i = 1; i <= 12; ++i) EXPECT_FALSE(ReadFile(folder / ("p" + std::to_string(i) + ".cut")).empty()) << i;
  // The corner panel holds two sides of the box, the panel above it one.
  EXPECT_NE(ReadFile(folder / "p1.cut"), ReadFile(folder / "p5.cut"));
}

// A job larger than the material asks which panel to cut before the run:
// the panel chosen joins those already chosen in the panel list, and with
// none chosen nothing is cut and message 2710 says so.
TEST_F(ColorCutTest, AJobNeedingPanelsAsksForThePanelAndCutsNothingWithoutOne) {
  InstallElementCut();
  struct Case {
    const char* what;
    double width;              // material width, inches
    int answer;                // the panel choice's answer
    std::vector<int> listed;   // chosen in the panel list before the run
    CColorCut::RunResult result;
    int asked;                 // times the choice was shown
    std::vector<int> files;    // panel codes cut, one file each
    bool station = false;      // the program runs as a cutting station
  } cases[] = {
      {"the job fits: no question", 10, 201, {}, CColorCut::RunResult::sent, 0, {-1}},
      {"chosen in the dialog", 2, 201, {}, CColorCut::RunResult::sent, 1, {201}},
      {"none chosen", 2, -1, {}, CColorCut::RunResult::noPanel, 1, {}},
      {"none in the dialog, one in the list", 2, -1, {101}, CColorCut::RunResult::sent, 1, {101}},
      {"both, cut in list order", 2, 101, {201}, CColorCut::RunResult::sent, 1, {101, 201}},
      {"a code the list does not hold", 2, 301, {}, CColorCut::RunResult::noPanel, 1, {}},
      {"a cutting station lists no panel", 2, 201, {}, CColorCut::RunResult::sent, 0, {-1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    CutEnv().cutStationMode = c.station;
    SDoc d;
    d.m_elements.push_back(Box(10000, 10000, 40000, 30000, kRed));
    int asked = 0, files = 0;
    RECT given{};
    CColorCut panel(&d, {nullptr, [&] { return (folder / ("p" + std::to_string(++files) + ".cut")).string(); },
                         nullptr, [&](const RECT& job) {
                           ++asked;
                           given = job;
                           return c.answer;
                         }});
    ASSERT_TRUE(panel.OnInitDialog());
    panel.OpenPanel();
    panel.m_materialWidth = c.width;
    int rows, columns;
    panel.ComputePanels(rows, columns);
    panel.m_selectedPanels = c.listed;
    panel.m_toFile = 1;
    for (int i = 1; i <= 3; ++i) std::filesystem::remove(folder / ("p" + std::to_string(i) + ".cut"));
    EXPECT_EQ(panel.OnOK(), c.result) << panel.LastError();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(files, static_cast<int>(c.files.size()));
    if (asked) {
      const CRect job = d.GetDocumentBounds(false, false);
      EXPECT_EQ(CRect(given.left, given.top, given.right, given.bottom),
                CRect(std::min(job.left, job.right), std::min(job.top, job.bottom), std::max(job.left, job.right),
                      std::max(job.top, job.bottom)));
    }
    if (c.result == CColorCut::RunResult::noPanel) {
      EXPECT_EQ(Shown(), std::vector<std::string>{LoadStringId(2710).GetString()});
      EXPECT_FALSE(std::filesystem::exists(folder / "p1.cut"));
    } else {
      EXPECT_TRUE(Shown().empty());
      if (c.files != std::vector<int>{-1}) {
        EXPECT_EQ(panel.m_selectedPanels.size(), c.files.size());
      }
    }
    // Each file holds its own panel: the job of panel 201 is not that of 101.
    if (c.files.size() == 2) {
      EXPECT_NE(ReadFile(folder / "p1.cut"), ReadFile(folder / "p2.cut"));
    }
    EXPECT_FALSE(LoadStringId(2710).IsEmpty());
    // The counts of the view's grid are kept all the same.
    EXPECT_EQ(rows, c.width < 10 ? 1 : 0);
  }
  CutEnv().cutStationMode = false;
}

}  // namespace
}  // namespace cutting::test
