// The Scalora tool: a press on a picture without a scale asks to calibrate
// it; two clicks on the ruler's ends and the chosen ruler give the picture
// its scale (one undo step); a drag on a calibrated picture shows the real
// distance; the ruler command's reset. The ruler list file and the ".DSC"
// files it is filled from.
#include <cmath>
#include <fstream>

#include "elements/display_settings.h"
#include "elements/shapes/template.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "raster/tools/scalora_rulers.h"
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_scalora.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace scalora_tool_test {

namespace {

namespace fs = std::filesystem;

class Scalora : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    ScaloraTool().ResetMeasure();
    GetScaloraHooks() = ScaloraHooks{};
    GetScaloraHooks().chooseRuler = [this](SView*, double* inches, int* unit) {
      ++chooserRuns;
      if (!answer) return false;
      *inches = answer->length;
      *unit = answer->unit;
      return true;
    };
    savedScale = MagicRulerScale;
    SetCurrentTool(view.get(), nullptr, kToolScalora, FALSE);
    image = AddPlain(8, 4, RGB(200, 200, 200), CRect(0, 0, 8000, 4000));
  }
  void TearDown() override {
    GetScaloraHooks() = ScaloraHooks{};
    MagicRulerScale = savedScale;
    RasterToolFixture::TearDown();
  }
  void Press(int x, int y, UINT keys = 0) {
    const CPoint p = Dev(x, y);
    view->OnLButtonDown(MK_LBUTTON | keys, p.x, p.y);
  }
  void Move(int x, int y, UINT keys = 0) {
    const CPoint p = Dev(x, y);
    view->OnMouseMove(MK_LBUTTON | keys, p.x, p.y);
  }
  void Release(int x, int y, UINT keys = 0) {
    const CPoint p = Dev(x, y);
    view->OnLButtonUp(keys, p.x, p.y);
  }
  void ClickDoc(int x, int y, UINT keys = 0) {
    Press(x, y, keys);
    Release(x, y, keys);
  }
  // A press on the uncalibrated picture answered yes, then its two ends.
  void CalibrateOver(CPoint a, CPoint b, UINT keys = 0) {
    ScopedMessageRecorder yes({IDYES});
    ClickDoc(a.x, a.y);
    ASSERT_EQ(yes.Count(), 1u);
    ClickDoc(a.x, a.y);
    ClickDoc(b.x, b.y, keys);
  }

  EBitmap* image = nullptr;
  const SScalora* answer = nullptr;
  int chooserRuns = 0;
  double savedScale = 0;
};

// The scale is the ruler's length over the clicked distance, in the ruler's
// unit; a drag over 500 units of the picture shows that length for real.
TEST_F(Scalora, CalibrationGivesThePictureItsScaleAndMeasuresInItsUnit) {
  struct Case {
    SScalora ruler;
    double scale;
    const char* measured;  // over 500 document units
  };
  const Case cases[] = {
      {{"blue", 24.0, kScaloraInch, 0}, 40.0, "Dist. -> 2.000  \""},
      {{"red", 60.0 / 2.54, kScaloraCm, 0}, (600000.0 / 2.54) / 6000.0, "Dist. -> 5.000  cm"},
      {{"custom", 24.0, kScaloraFoot, 0}, 40.0, "Dist. -> 0.167  '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ruler.name.str());
    image->m_pImage->m_rulerScale = 0;
    ScaloraTool().ResetMeasure();
    answer = &c.ruler;
    const int steps = doc.m_undoStep;
    doc.SetModifiedFlag(FALSE);
    CalibrateOver(CPoint(1000, 2000), CPoint(7000, 2000));
    EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kIdle);
    EXPECT_NEAR(image->m_pImage->m_rulerScale, c.scale, 1e-9);
    EXPECT_EQ(image->m_pImage->m_rulerUnit, c.ruler.unit);
    EXPECT_NEAR(MagicRulerScale, c.scale, 1e-9);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(kStrUndoScalora));
    EXPECT_TRUE(doc.IsModified());

    // Measuring: press, drag 500 units to the right, the text follows.
    ClickDoc(3000, 1000);
    EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kMeasuring);
    Press(3000, 1000);
    Move(3500, 1000);
    EXPECT_EQ(host.coordinates.str(), c.measured);
    Release(3500, 1000);
    EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kIdle);
  }
}

// A picture filled into a template frame is calibrated through the frame;
// one undo gives it back without a scale. In the template design mode the
// frame takes the clicks: nothing is asked.
TEST_F(Scalora, APictureInATemplateIsCalibratedAndUndoneWithItsFrame) {
  image->m_erased = 1;  // the plain picture is out of the way
  auto* frame = new CTemplate(0, 0, 8000, 4000);
  auto* inner = new EBitmap();
  inner->m_pImage->m_bitmap.Create(8, 4, 24);
  inner->SetupAfterLoad();
  inner->SetPlacement(CRect(0, 0, 8000, 4000));
  frame->m_kind = CTemplate::kImage;
  frame->m_content = inner;
  doc.AddElement(frame, false);
  image = inner;
  {
    g_templateMode = true;
    ScopedMessageRecorder none;
    ClickDoc(1000, 2000);
    g_templateMode = false;
    EXPECT_EQ(none.Count(), 0u);
  }
  const SScalora blue{"blue", 24.0, kScaloraInch, 0};
  answer = &blue;
  CalibrateOver(CPoint(1000, 2000), CPoint(7000, 2000));
  EXPECT_NEAR(inner->m_pImage->m_rulerScale, 40.0, 1e-9);
  doc.Undo(view.get());
  ASSERT_TRUE(static_cast<CTemplate*>(doc.m_elements.back())->m_content->IsBitmap());
  EXPECT_EQ(static_cast<EBitmap*>(static_cast<CTemplate*>(doc.m_elements.back())->m_content)->m_pImage->m_rulerScale,
            0.0);
}

// Shift keeps the second end on the first one's row: the distance is the
// horizontal one.
TEST_F(Scalora, ShiftKeepsTheSecondEndOnTheFirstOnesRow) {
  const SScalora blue{"blue", 24.0, kScaloraInch, 0};
  answer = &blue;
  CalibrateOver(CPoint(1000, 2000), CPoint(5000, 2500), MK_SHIFT);
  EXPECT_NEAR(image->m_pImage->m_rulerScale, 240000.0 / 4000.0, 1e-9);
}

// What leaves the picture as it was: a "no" to the question, the chooser
// cancelled, a ruler of length 0 (with its message).
TEST_F(Scalora, RefusalsLeaveThePictureUncalibrated) {
  {
    ScopedMessageRecorder no({IDNO});
    ClickDoc(1000, 2000);
    ASSERT_EQ(no.Count(), 1u);
    EXPECT_EQ(no.Last().text, LoadStringId(kStrAskCalibrate));
    EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kIdle);
    EXPECT_EQ(ScaloraTool().m_bitmap, nullptr);
  }
  const SScalora empty{"empty", 0.0, kScaloraInch, 0};
  for (const SScalora* ruler : {static_cast<const SScalora*>(nullptr), &empty}) {
    answer = ruler;
    const int steps = doc.m_undoStep;
    CalibrateOver(CPoint(1000, 2000), CPoint(7000, 2000));
    EXPECT_EQ(image->m_pImage->m_rulerScale, 0.0);
    EXPECT_EQ(doc.m_undoStep, steps);
    EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kIdle);
  }
  EXPECT_EQ(chooserRuns, 2);
  // The zero-length ruler's message.
  answer = &empty;
  ScopedMessageRecorder recorded({IDYES});
  ClickDoc(1000, 2000);
  ClickDoc(1000, 2000);
  ClickDoc(7000, 2000);
  ASSERT_EQ(recorded.Count(), 2u);
  EXPECT_EQ(recorded.Last().text, LoadStringId(kStrNoScaloraChosen));
}

// The state survives a tool switch; the ruler command's reset starts afresh
// with the 24-inch ruler.
TEST_F(Scalora, ResetStartsAfresh) {
  ScopedMessageRecorder yes({IDYES});
  ClickDoc(1000, 2000);
  ClickDoc(1000, 2000);
  EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kWaitSecond);
  ScaloraTool().m_rulerLength = 5;
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kWaitSecond);
  ScaloraTool().ResetMeasure();
  EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kIdle);
  EXPECT_EQ(ScaloraTool().m_bitmap, nullptr);
  EXPECT_EQ(ScaloraTool().m_rulerLength, 240000.0);
  EXPECT_EQ(ScaloraTool().m_rulerUnit, 0);
}

// ---- the ruler files ----

class RulerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("scalora_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::vector<BYTE> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const fs::path& p, const std::vector<BYTE>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path dir;
};

// The list file byte for byte: a count, then per ruler the tag 0, the name
// with its one-byte length, the length in inches and the unit.
TEST_F(RulerFiles, ListFileLayoutAndRoundTrip) {
  const std::vector<SScalora> rulers = {{"Bleu", 24.0, kScaloraInch, 0}, {"M", 0.5, kScaloraMetre, 0}};
  const fs::path list = dir / kScaloraListFile;
  ASSERT_TRUE(SaveRulerList(list, rulers));
  std::vector<BYTE> want = {2, 0, 0, 0, 0, 0, 0, 0, 4, 'B', 'l', 'e', 'u', 0, 0, 0, 0, 0, 0, 0x38, 0x40, 0, 0, 0, 0,
                            0, 0, 0, 0, 1, 'M', 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 3, 0, 0, 0};
  EXPECT_EQ(Bytes(list), want);
  const auto back = LoadRulerList(list);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].name, "M");
  EXPECT_EQ(back[1].length, 0.5);
  EXPECT_EQ(back[1].unit, kScaloraMetre);

  // Cut in the second record: the first one stays.
  want.resize(want.size() - 6);
  Write(list, want);
  ASSERT_EQ(LoadRulerList(list).size(), 1u);
  EXPECT_TRUE(LoadRulerList(dir / "missing.drv").empty());
}

// Installing a ".DSC" file: a ruler already listed is not added again, a
// record whose tag is not 0 gives nothing usable.
TEST_F(RulerFiles, InstallingTheSameRulerTwiceAddsItOnce) {
  const fs::path dsc = dir / "metre.dsc";
  Write(dsc, {0, 0, 0, 0, 5, 'M', 'e', 't', 'r', 'e', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 3, 0, 0, 0});
  const fs::path list = dir / kScaloraListFile;
  std::vector<SScalora> rulers = LoadRulerList(list);
  for (int i = 0; i < 2; ++i) {
    SScalora r;
    ASSERT_TRUE(ReadRulerFile(dsc, &r));
    if (r.tag == 0 && IsNewRuler(rulers, r)) {
      ASSERT_TRUE(AppendToRulerList(list, rulers, r));
      rulers.push_back(r);
    }
  }
  const auto listed = LoadRulerList(list);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Metre");
  EXPECT_EQ(listed[0].length, 1.0);
  // Name compared with its case: "metre" is another ruler.
  SScalora lower = listed[0];
  lower.name = "metre";
  EXPECT_TRUE(IsNewRuler(listed, lower));

  const fs::path tagged = dir / "tagged.dsc";
  Write(tagged, {1, 0, 0, 0});
  SScalora r;
  ASSERT_TRUE(ReadRulerFile(tagged, &r));
  EXPECT_NE(r.tag, 0);
  EXPECT_FALSE(ReadRulerFile(dir / "short.dsc", &r));
}

TEST_F(RulerFiles, CustomLengthsInInches) {
  struct Case {
    double value;
    int unit;
    double inches;
  };
  const Case cases[] = {{2, kScaloraInch, 2}, {2, kScaloraFoot, 24}, {2.54, kScaloraCm, 1}, {0.0254, kScaloraMetre, 1}};
  for (const Case& c : cases) EXPECT_NEAR(LengthInInches(c.value, c.unit), c.inches, 1e-12) << c.unit;
  const auto defaults = DefaultRulers();
  ASSERT_EQ(defaults.size(), 2u);
  EXPECT_EQ(defaults[0].length, 24.0);
  EXPECT_NEAR(defaults[1].length * 2.54, 60.0, 1e-12);
  EXPECT_EQ(defaults[1].unit, kScaloraCm);
}

}  // namespace

}  // namespace scalora_tool_test
