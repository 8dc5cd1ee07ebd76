// What the picture tools share: finding the picture under the pointer, the
// undo step of a change, the row-order guard, repainting and the offset
// routine of the tracing tools.
#include "raster/tools/tests/raster_tool_fixture.h"

#include <string>

#include "elements/shapes/template.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace raster_tool_test {

namespace {

using namespace rastertool;

class RasterFamily : public RasterToolFixture {};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TEST_F(RasterFamily, TheUpperOfTwoOverlappingPicturesIsTaken) {
  EBitmap* lower = AddPlain(4, 4, kRed, CRect(0, 0, 4000, 4000));
  EBitmap* upper = AddPlain(4, 4, kBlue, CRect(2000, 2000, 6000, 6000));
  const CPoint both = Dev(3000, 3000), onlyLower = Dev(1000, 1000);
  ScopedMessageRecorder messages;
  EXPECT_EQ(FindTopmostImage(view.get(), both.x, both.y), upper);
  EXPECT_EQ(FindFirstImageFromTop(view.get(), both.x, both.y, false), upper);
  EXPECT_EQ(FindTopmostImage(view.get(), onlyLower.x, onlyLower.y), lower);
  const CPoint none = Dev(8000, 1000);
  EXPECT_EQ(FindTopmostImage(view.get(), none.x, none.y), nullptr);
  EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(RasterFamily, AGroupUnderThePointerRefusesTheClick) {
  struct Case {
    bool groupAbove;     // the group is added after the picture
    bool stopAtGroup;    // the top-down form that stops at groups
    bool topDownFinds;   // what the top-down form answers
    size_t topDownMessages;
  };
  const Case cases[] = {
      {true, true, false, 1},   // a group above the picture stops the region tool
      {false, true, true, 0},   // a group below does not
      {true, false, true, 0},   // the black-and-white tool passes over groups
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.groupAbove << c.stopAtGroup);
    doc.m_elements.clear();
    EBitmap* image = nullptr;
    if (!c.groupAbove) AddGroup(1000, 1000, 2000);
    image = AddPlain(4, 4, kRed, CRect(0, 0, 4000, 4000));
    if (c.groupAbove) AddGroup(1000, 1000, 2000);
    const CPoint p = Dev(2000, 2000);
    {
      ScopedMessageRecorder messages;
      EXPECT_EQ(FindTopmostImage(view.get(), p.x, p.y), nullptr);
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text, LoadStringId(kStrGroupRefused));
    }
    {
      ScopedMessageRecorder messages;
      int visited = 0;
      EXPECT_FALSE(ForEachImageUnder(view.get(), p.x, p.y, [&](EBitmap*) { ++visited; }));
      EXPECT_EQ(visited, c.groupAbove ? 1 : 0);  // pictures met before the group are handled
      EXPECT_EQ(messages.Count(), 1u);
    }
    {
      ScopedMessageRecorder messages;
      EXPECT_EQ(FindFirstImageFromTop(view.get(), p.x, p.y, c.stopAtGroup), c.topDownFinds ? image : nullptr);
      EXPECT_EQ(messages.Count(), c.topDownMessages);
    }
    // Beside the group the picture is found.
    const CPoint beside = Dev(3500, 500);
    ScopedMessageRecorder quiet;
    EXPECT_EQ(FindTopmostImage(view.get(), beside.x, beside.y), image);
    EXPECT_EQ(quiet.Count(), 0u);
  }
}

// The finder of the tools that act on the top element only: a shape over
// the picture hides it, where the top-down walk passes over the shape; a
// template on top gives its picture only when asked to look inside.
TEST_F(RasterFamily, OnlyThePictureOnTopIsTakenByTheTopElementFinder) {
  struct Case {
    const char* above;  // what lies over the picture: nothing, a box, a template holding it
    bool openTemplates;
    bool found;
  };
  const Case cases[] = {
      {"nothing", false, true},  {"box", false, false},     {"box", true, false},
      {"template", true, true},  {"template", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.above << " " << c.openTemplates);
    doc.m_elements.clear();
    EBitmap* image = AddPlain(4, 4, kRed, CRect(0, 0, 4000, 4000));
    const std::string above = c.above;
    if (above == "box") AddSelectedBlackBox(1000, 1000, 2000, 2000);
    if (above == "template") {
      doc.m_elements.pop_back();
      auto* frame = new CTemplate(0, 0, 4000, 4000);
      frame->m_kind = CTemplate::kImage;
      frame->m_content = image;
      doc.AddElement(frame, false);
    }
    const CPoint p = Dev(2000, 2000);
    ScopedMessageRecorder messages;
    EXPECT_EQ(ImageOnTop(view.get(), p.x, p.y, c.openTemplates), c.found ? image : nullptr);
    if (above == "box") {
      EXPECT_EQ(FindFirstImageFromTop(view.get(), p.x, p.y, false), image);
    }
    EXPECT_EQ(messages.Count(), 0u);
  }
}

TEST_F(RasterFamily, ErasedElementsAreIgnored) {
  EBitmap* lower = AddPlain(4, 4, kRed, CRect(0, 0, 4000, 4000));
  EBitmap* upper = AddPlain(4, 4, kBlue, CRect(0, 0, 4000, 4000));
  EPicture* group = AddGroup(1000, 1000, 2000);
  upper->m_erased = 1;
  group->m_erased = 1;
  const CPoint p = Dev(2000, 2000);
  ScopedMessageRecorder messages;
  EXPECT_EQ(FindTopmostImage(view.get(), p.x, p.y), lower);
  EXPECT_EQ(FindFirstImageFromTop(view.get(), p.x, p.y, true), lower);
  std::vector<EBitmap*> seen;
  EXPECT_TRUE(ForEachImageUnder(view.get(), p.x, p.y, [&](EBitmap* b) { seen.push_back(b); }));
  EXPECT_EQ(seen, std::vector<EBitmap*>{lower});
  EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(RasterFamily, TheUndoStepFollowsTheImageUndoSetting) {
  struct Case {
    int imageUndo;
    bool always;
    bool recorded;
  };
  const Case cases[] = {{1, false, true}, {0, false, false}, {0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.imageUndo << c.always);
    doc.m_elements.clear();
    EBitmap* image = AddPlain(2, 2, kRed, CRect(0, 0, 2000, 2000));
    doc.SetModifiedFlag(FALSE);
    g_nbImageUndo = c.imageUndo;
    const int steps = doc.m_undoStep;
    RecordImageChange(&doc, image, kStrUndoImageChange, c.always);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(g_nbImageUndo, c.imageUndo);  // the setting is left as it was
    image->m_pImage->m_bitmap.SetPixelColor(0, 0, kBlue);
    EXPECT_EQ(doc.m_undoStep, steps + (c.recorded ? 1 : 0));
    g_nbImageUndo = 1;
    if (c.recorded) {
      doc.Undo(view.get());
      EBitmap* back = nullptr;
      for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsBitmap()) back = static_cast<EBitmap*>(e);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->m_pImage->m_bitmap.GetPixelColor(0, 0), kRed);
    }
  }
}

TEST_F(RasterFamily, TheOrientationGuardPutsTheRowsBack) {
  EBitmap* image = AddImage({{kRed, kRed}, {kBlue, kBlue}}, CRect(0, 0, 2000, 2000));
  RasterImage& img = image->m_pImage->m_bitmap;
  const auto before = Pixels(image);
  const std::vector<BYTE> stored = img.Bits();
  {
    OrientationGuard guard(image);
    // An operation that hands the rows back bottom first.
    ASSERT_TRUE(img.ChangeViewPerspective(VIEW_BOTTOM_LEFT));
    EXPECT_NE(img.Bits(), stored);
    EXPECT_TRUE(guard.Restore());
    EXPECT_FALSE(guard.Restore());  // once
  }
  EXPECT_EQ(img.ViewPerspective(), VIEW_TOP_LEFT);
  EXPECT_EQ(img.Bits(), stored);
  EXPECT_EQ(Pixels(image), before);
  {
    OrientationGuard guard(image);
    img.ChangeViewPerspective(VIEW_BOTTOM_LEFT);
  }  // the destructor restores too
  EXPECT_EQ(img.ViewPerspective(), VIEW_TOP_LEFT);
}

TEST_F(RasterFamily, RepaintCoversTheElementOnScreen) {
  EBitmap* image = AddPlain(2, 2, kRed, CRect(1000, 1000, 3000, 2000));
  host.invalidated.clear();
  RepaintElement(view.get(), image);
  ASSERT_EQ(host.invalidated.size(), 1u);
  const CPoint a = Dev(1000, 1000), b = Dev(3000, 2000);
  CRect expected(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  EXPECT_EQ(host.invalidated[0], expected);
  host.invalidated.clear();
  InvalidateElement(&doc, view.get(), image);
  ASSERT_FALSE(host.invalidated.empty());
  EXPECT_TRUE(host.invalidated.back().PtInRect(CPoint((a.x + b.x) / 2, (a.y + b.y) / 2)));
}

TEST_F(RasterFamily, ClientPointsNameThePixelUnderThem) {
  // 4 x 2 pixels over 4000 x 2000 units: a pixel is 1000 units, 100 client pixels.
  EBitmap* image = AddPlain(4, 2, kRed, CRect(0, 0, 4000, 2000));
  struct Case {
    CPoint doc, pixel;
  };
  const Case cases[] = {{{500, 1500}, {0, 0}},
                        {{3500, 1500}, {3, 0}},
                        {{3500, 500}, {3, 1}},
                        {{1500, 10}, {1, 1}}};
  for (const Case& c : cases) {
    const CPoint p = Dev(c.doc.x, c.doc.y);
    EXPECT_EQ(ClientToPixel(view.get(), image, p.x, p.y), c.pixel) << c.doc.x << "," << c.doc.y;
  }
}

TEST_F(RasterFamily, PixelOffsetsOfTheTracingTools) {
  struct Case {
    int px, py, r0, r1, r2, r3, w, h;
    CPoint expected;
  };
  const Case cases[] = {
      // 100 x 50 pixels on (1000, 2000)-(3000, 4000): 20 units a column, 40 a row.
      {0, 0, 1000, 2000, 3000, 4000, 100, 50, {3000, 2000}},
      {10, 5, 1000, 2000, 3000, 4000, 100, 50, {3200, 1800}},
      // the divisions floor: 1 x 2000 / 3 = 666.67 -> 666; 1 x 1000 / 3 -> 333
      {1, 1, 0, 0, 2000, 1000, 3, 3, {2666, 667}},
      // a reversed rectangle floors toward minus infinity: -666.67 -> -667
      {1, 0, 2000, 0, 0, 1000, 3, 3, {-667, 1000}},
      {5, 5, 0, 0, 1000, 1000, 1, 10, {0, 0}},
      {5, 5, 0, 0, 1000, 1000, 10, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    CPoint out(-1, -1);
    PixelToDocPoint(&out, c.px, c.py, c.r0, c.r1, c.r2, c.r3, c.w, c.h);
    EXPECT_EQ(out, c.expected) << c.px << "," << c.py << " " << c.w << "x" << c.h;
  }
}

}  // namespace

}  // namespace raster_tool_test
