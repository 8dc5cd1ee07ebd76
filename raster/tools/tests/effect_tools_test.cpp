// The transformation and colour tools: what the dialogs are handed, and the
// accepted effect on the element's full picture with its undo step.
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_effects_bmp.h"

namespace {

using namespace rastertool;

// Calls the tools' button handler directly and puts lambdas in place of the dialogs, so each test
// decides what the user "answers" and can look at what the dialog was handed.
class EffectTools : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    EnsureEffectToolsRegistered();
    EffectDialogs() = EffectDialogHooks{};
  }
  void TearDown() override {
    // The hooks outlive a test, while the lambdas put in them capture that test's locals by
    // reference. They are dropped here so that no later click calls into a dead stack frame.
    EffectDialogs() = EffectDialogHooks{};
    RasterToolFixture::TearDown();
  }
  // Takes document units and sends only the button press, since the effect runs on the press; no
  // release follows.
  void Click(STool& tool, int docX, int docY) {
    const CPoint p = Dev(docX, docY);
    tool.OnLButtonDown(view.get(), nullptr, MK_LBUTTON, p.x, p.y);
  }
  static int LiveImages(const SDoc& d) {
    int n = 0;
    for (SElem* e : d.m_elements)
      if (!e->m_erased && e->IsBitmap()) ++n;
    return n;
  }
  // The first picture in list order that is not erased, or null. Tests call it after a change or
  // an undo, when the live picture need not be the object they added.
  static EBitmap* LiveImage(const SDoc& d) {
    for (SElem* e : d.m_elements)
      if (!e->m_erased && e->IsBitmap()) return static_cast<EBitmap*>(e);
    return nullptr;
  }
};

constexpr COLORREF kColour = RGB(200, 100, 40);

// Large pictures reach the preview dialogs reduced to 500 pixels (75 for the
// paint effect); smaller ones whole.
TEST_F(EffectTools, PreviewDialogsGetTheReducedCopy) {
  struct Case {
    int w, h;
    int mode;  // 0 special effects, 1 colour adjustment, 2 paint effect
    int pw, ph;
  };
  // The longer side is brought down to the limit and the other follows in proportion, truncated:
  // 1200 x 600 at 75 gives 600 x 75 / 1200 = 37.5, so 37. Pictures already within the limit, 400 x
  // 300 and 60 x 40, keep their size.
  const Case cases[] = {{400, 300, 0, 400, 300}, {1200, 600, 0, 500, 250}, {1200, 600, 1, 500, 250},
                        {1200, 600, 2, 75, 37},  {60, 40, 2, 60, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " mode " << c.mode);
    // Removes the previous case's picture, which would otherwise still lie under the same click
    // point.
    doc.m_elements.clear();
    AddPlain(c.w, c.h, kColour, CRect(0, 0, 6000, 3000));
    // Starts at 0 x 0, which no case expects, so a dialog that is never opened fails the
    // comparison.
    CSize seen(0, 0);
    auto record = [&](const RasterImage& img) { seen = CSize(img.Width(), img.Height()); };
    // All three hooks are armed in every case and each returns false, as Cancel does, so only the
    // size handed over is tested.
    EffectDialogs().specialEffects = [&](SView*, const RasterImage& img, const effects::Outlines&,
                                         effects::SpecialEffects*) { record(img); return false; };
    EffectDialogs().colourAdjustment = [&](SView*, const RasterImage& img, const effects::Outlines&,
                                           effects::ColourAdjustment*) { record(img); return false; };
    EffectDialogs().paintEffect = [&](SView*, const RasterImage& img, const effects::Outlines&, int*) {
      record(img);
      return false;
    };
    if (c.mode == 0) {
      TransBmpTool().m_mode = SToolTransBmp::kModeSpecialEffects;
      Click(TransBmpTool(), 1000, 1000);
    } else {
      ModifColorBmpTool().m_mode =
          c.mode == 1 ? SToolModifColorBmp::kModeColourAdjustment : SToolModifColorBmp::kModePaintEffect;
      Click(ModifColorBmpTool(), 1000, 1000);
    }
    EXPECT_EQ(seen, CSize(c.pw, c.ph));
  }
}

// The region's outlines reach the dialog in the handed picture's pixels with
// rows counted from its lower edge.
TEST_F(EffectTools, RegionOutlinesCountRowsFromTheLowerEdge) {
  EBitmap* image = AddPlain(1000, 500, kColour, CRect(0, 0, 10000, 5000));
  auto* region = new EPicture(0);
  // The square has its lower-left corner at (1000, 500) and sides of 2000 units, so it reaches
  // (3000, 2500). The click at (1500, 1000) falls inside it.
  EPath* square = MakeSquare(1000, 500, 2000);  // the lower-left part
  region->AddElement(square, nullptr);
  delete square;
  region->RecalcBounds(1);
  image->m_pClipMask = region;
  image->m_hasClipMask = 1;
  effects::Outlines seen;
  EffectDialogs().specialEffects = [&](SView*, const RasterImage&, const effects::Outlines& o,
                                       effects::SpecialEffects*) { seen = o; return false; };
  TransBmpTool().m_mode = SToolTransBmp::kModeSpecialEffects;
  Click(TransBmpTool(), 1500, 1000);
  // These two must stop the test on failure, because the lines below index into the outline.
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_GE(seen[0].size(), 4u);
  // Reduced to 500 x 250: 1000 units of 10000 are 50 pixels; 500 of 5000 are 25.
  EXPECT_EQ(seen[0][0], CPoint(50, 25));
  // The opposite corner: 3000 of 10000 units across 500 pixels is 150, and 2500 of 5000 units up
  // 250 pixels is 125.
  EXPECT_EQ(seen[0][2], CPoint(150, 125));
}

// An accepted dialog changes the full picture by exactly its settings, with
// one undo step that brings the picture back; a cancelled one changes and
// records nothing.
TEST_F(EffectTools, AcceptedEffectsChangeTheFullPictureAndUndo) {
  // One row per effect: arm sets the tool's mode and, where there is a dialog, its answer;
  // expected makes the same change on a copy of the picture.
  struct Case {
    const char* name;
    std::function<void()> arm;
    STool* tool;
    std::function<void(RasterImage&)> expected;
  };
  auto& tools = EffectDialogs();
  const Case cases[] = {
      {"grey",
       [&] {
         tools.specialEffects = [](SView*, const RasterImage&, const effects::Outlines&, effects::SpecialEffects* fx) {
           fx->grey = true;
           return true;
         };
         TransBmpTool().m_mode = SToolTransBmp::kModeSpecialEffects;
       },
       &TransBmpTool(),
       [](RasterImage& img) {
         // Grey and the paint effect are computed with the effects code itself, so these rows
         // check that the tool passes the settings on and works on the full picture, not the
         // colour arithmetic.
         effects::SpecialEffects fx;
         fx.grey = true;
         fx.Apply(img);
       }},
      {"brightness",
       [&] {
         tools.colourAdjustment = [](SView*, const RasterImage&, const effects::Outlines&,
                                     effects::ColourAdjustment* adj) {
           adj->useBrightness = true;
           // 20 raises each channel by 51, which is 20 % of 255: (200, 100, 40) becomes (251, 151,
           // 91). No channel reaches 255, so clamping plays no part.
           adj->brightness = 20;
           return true;
         };
         ModifColorBmpTool().m_mode = SToolModifColorBmp::kModeColourAdjustment;
       },
       &ModifColorBmpTool(),
       [](RasterImage& img) { img.Fill(RGB(251, 151, 91)); }},
      {"negative", [&] { ModifColorBmpTool().m_mode = SToolModifColorBmp::kModeNegative; }, &ModifColorBmpTool(),
       [](RasterImage& img) { img.Fill(RGB(55, 155, 215)); }},
      {"paint effect",
       [&] {
         tools.paintEffect = [](SView*, const RasterImage&, const effects::Outlines&, int* zone) {
           *zone = 5;
           return true;
         };
         ModifColorBmpTool().m_mode = SToolModifColorBmp::kModePaintEffect;
       },
       &ModifColorBmpTool(), [](RasterImage& img) { effects::ApplyPaintEffect(img, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.m_elements.clear();
    EBitmap* image = AddImage({{kColour, kColour, RGB(0, 0, 0)}, {kColour, RGB(255, 255, 255), kColour}},
                              CRect(0, 0, 3000, 2000));
    // The expected result of these two is a single colour, so the picture must be plain as well.
    // For the negative each channel is 255 minus itself: (200, 100, 40) gives (55, 155, 215).
    if (std::string(c.name) == "brightness" || std::string(c.name) == "negative")
      image->m_pImage->m_bitmap.Fill(kColour);
    RasterImage expected = image->m_pImage->m_bitmap;
    c.expected(expected);
    const RasterImage before = image->m_pImage->m_bitmap;
    // Cleared so that the flag seen after the click can only come from the click.
    doc.SetModifiedFlag(FALSE);
    const int steps = doc.m_undoStep;
    c.arm();
    Click(*c.tool, 1500, 1000);
    EBitmap* now = LiveImage(doc);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->m_pImage->m_bitmap == expected);
    // Without this an effect that does nothing, in the tool and in expected alike, would pass.
    EXPECT_FALSE(now->m_pImage->m_bitmap == before);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(host.invalidated.empty());
    doc.Undo(view.get());
    // Undo must bring the old picture back and take the changed one away; two live pictures would
    // mean that only half of it happened.
    EXPECT_EQ(LiveImages(doc), 1);
    EXPECT_TRUE(LiveImage(doc)->m_pImage->m_bitmap == before);
  }
  // Cancelled: nothing recorded, nothing marked.
  doc.m_elements.clear();
  EBitmap* image = AddPlain(3, 2, kColour, CRect(0, 0, 3000, 2000));
  const RasterImage before = image->m_pImage->m_bitmap;
  tools.specialEffects = [](SView*, const RasterImage&, const effects::Outlines&, effects::SpecialEffects* fx) {
    // The settings are filled in before false is returned, so a tool that ignored the return value
    // would turn the picture grey and fail below.
    fx->grey = true;
    return false;
  };
  TransBmpTool().m_mode = SToolTransBmp::kModeSpecialEffects;
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  Click(TransBmpTool(), 1500, 1000);
  EXPECT_TRUE(image->m_pImage->m_bitmap == before);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_FALSE(doc.IsModified());
}

// The paint effect refuses pictures under 16 bits with its message and opens
// no dialog.
TEST_F(EffectTools, PaintEffectNeedsSixteenBits) {
  // The last argument asks for an 8-bit picture, below the 16 bits the effect needs.
  EBitmap* image = AddImage({{kColour, RGB(0, 0, 0)}}, CRect(0, 0, 2000, 1000), 8);
  const RasterImage before = image->m_pImage->m_bitmap;
  int opened = 0;
  EffectDialogs().paintEffect = [&](SView*, const RasterImage&, const effects::Outlines&, int*) {
    ++opened;
    // Returns true so that, if the dialog did open, the effect would go ahead and the pixel
    // comparison would fail too.
    return true;
  };
  ModifColorBmpTool().m_mode = SToolModifColorBmp::kModePaintEffect;
  // Must exist before the click to catch the message the tool shows.
  ScopedMessageRecorder messages;
  Click(ModifColorBmpTool(), 500, 500);
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(kStrNeedsSixteenBits));
  EXPECT_TRUE(image->m_pImage->m_bitmap == before);
}

// Noise goes on the channel the dialog names, within its amount.
TEST_F(EffectTools, NoiseTakesTheDialogsAmountAndChannel) {
  // Mid grey leaves room on both sides: 128 give or take 25 stays within 103 to 153, so no value
  // is clipped at 0 or 255.
  EBitmap* image = AddPlain(16, 16, RGB(128, 128, 128), CRect(0, 0, 4000, 4000));
  EffectDialogs().noise = [](SView*, int* amount, int* channel) {
    *amount = 100;  // up to 25 either way
    *channel = 3;   // blue
    return true;
  };
  TransBmpTool().m_mode = SToolTransBmp::kModeNoise;
  const int steps = doc.m_undoStep;
  Click(TransBmpTool(), 2000, 2000);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  const RasterImage& img = LiveImage(doc)->m_pImage->m_bitmap;
  // The range checks alone would also pass on an untouched picture, so at least one of the 256
  // pixels must have a different blue.
  bool changed = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const COLORREF c = img.GetPixelColor(x, y);
      EXPECT_EQ(GetRValue(c), 128);
      EXPECT_EQ(GetGValue(c), 128);
      EXPECT_LE(std::abs(GetBValue(c) - 128), 25);
      changed = changed || GetBValue(c) != 128;
    }
  EXPECT_TRUE(changed);
  (void)image;
}

}  // namespace
