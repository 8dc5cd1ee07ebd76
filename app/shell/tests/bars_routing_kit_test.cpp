/*
 * Pins down shell logic by value: the table of bars and the mask of visible ones, docking beside
 * the standard bar, the choice between opening and importing a path, printer page geometry, and
 * the dialog kit's frame lines and number field. The tests share no fixture; each builds its own
 * inputs and compares against written-out results. Functions and plain objects are called
 * directly, except in the typed decimal mark test, which sends key clicks to a CEditFloat widget.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <set>

#include "app/shell/bars.h"
#include "app/shell/dialog_kit.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/file/file_routing.h"
#include "app/testing/gui_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bars_routing_kit_test {

using namespace pavrino::app;

TEST(Bars, TableHasEveryBarOnceWithItsWindowId) {
  ASSERT_EQ(BarTable().size(), static_cast<std::size_t>(kBarCount));
  // Sets drop duplicates, so a size equal to the table's shows that no two bars share a name or a
  // window id.
  std::set<std::string> names;
  std::set<unsigned> ids;
  for (const auto& b : BarTable()) {
    names.insert(b.name);
    ids.insert(b.windowId);
  }
  EXPECT_EQ(names.size(), BarTable().size());
  EXPECT_EQ(ids.size(), BarTable().size());
  EXPECT_EQ(Info(Bar::kErase).windowId, 59392u);  // not its resource id 2947
  EXPECT_EQ(FindBarByWindowId(2947), nullptr);
  EXPECT_EQ(FindBarByWindowId(1)->bar, Bar::kStandard);
  std::set<Bar> shown;
  for (const auto& b : BarTable())
    if (b.shownAtStart) shown.insert(b.bar);
  EXPECT_EQ(shown, (std::set<Bar>{Bar::kStandard, Bar::kToolsPalette, Bar::kClipArt, Bar::kStatusBar}));
  EXPECT_EQ(Info(Bar::kStandard).buttons.size(), 13u);
  EXPECT_TRUE(Info(Bar::kLogoDatabase).topOnly);
}

TEST(Bars, VisibleMaskAndPrintingIndexes) {
  const std::set<Bar> visible = {Bar::kStatusBar, Bar::kWeb, Bar::kClipArt, Bar::kLogoDatabase,
                                 Bar::kDimensionLines, Bar::kRegister, Bar::kTouchUp};
  // Seven visible bars yield only five bits, so the mask does not hold one bit of its own for each
  // bar.
  const std::uint32_t mask = VisibleBarsMask([&](Bar b) { return visible.count(b) != 0; });
  EXPECT_EQ(mask, (1u << 0) | (1u << 20) | (1u << 30) | (1u << 23) | (1u << 16));
  struct Case {
    unsigned n;
    bool visible;
  };
  // Index and bit number part ways: index 19 is true though bit 19 is clear, and index 20 is false
  // though bit 20 is set. Testing the mask with a plain shift by n would fail here.
  const Case cases[] = {{0, true}, {1, false}, {16, true}, {17, false}, {18, false}, {19, true},
                        {20, false}, {21, true}, {22, false}, {1000, false}};
  for (const auto& c : cases) EXPECT_EQ(WasBarVisible(mask, c.n), c.visible) << c.n;
  // With every bit set, only the range limit can answer false: 21 is the last index that counts.
  EXPECT_FALSE(WasBarVisible(0xFFFFFFFFu, 22));
  EXPECT_TRUE(WasBarVisible(0xFFFFFFFFu, 20));  // reads bit 21, which no bar sets
  Bar b;
  ASSERT_TRUE(BarOfVisibleIndex(19, b));
  EXPECT_EQ(b, Bar::kWeb);
  ASSERT_TRUE(BarOfVisibleIndex(21, b));
  EXPECT_EQ(b, Bar::kClipArt);
  EXPECT_FALSE(BarOfVisibleIndex(17, b));
}

TEST(Bars, SavedLayoutNamingUnknownBarsIsRejected) {
  EXPECT_TRUE(VerifyBarNames({"Standard", "Erase", "LogoDatabase"}));
  // An empty list is refused as well, and one unknown name rejects the whole list even beside a
  // known one.
  EXPECT_FALSE(VerifyBarNames({}));
  EXPECT_FALSE(VerifyBarNames({"Standard", "OldBarOfAnotherBuild"}));
}

TEST(Bars, StandardRowRule) {
  const CRect standard(0, 0, 300, 40);
  EXPECT_TRUE(SitsInStandardRow(Bar::kSegment, CRect(305, 0, 400, 40), standard));
  EXPECT_FALSE(SitsInStandardRow(Bar::kSegment, CRect(305, 41, 400, 70), standard));
  // Justification: overlap once moved to x = 0.
  EXPECT_TRUE(SitsInStandardRow(Bar::kJustification, CRect(500, 20, 600, 60), standard));
  // Moved to x = 0 this spans y 40 to 80 and merely touches the standard bar's bottom edge at 40,
  // which is no overlap. The rectangle before it, y 20 to 60, shares 20 to 40.
  EXPECT_FALSE(SitsInStandardRow(Bar::kJustification, CRect(500, 40, 600, 80), standard));
  // The freehand tool's bar gives way to the next option bar like the others.
  EXPECT_EQ(std::count(TopRowOptionBars().begin(), TopRowOptionBars().end(), Bar::kCurve), 1);

  CRect out;
  // The bar keeps its 300 by 40 size, starts 5 to the right of the standard bar (300 + 5 = 305)
  // and takes that bar's top, 0 instead of its own 2.
  ASSERT_TRUE(OptionBarDockRect(CRect(0, 0, 1000, 700), standard, CRect(0, 2, 300, 42), out));
  EXPECT_EQ(out, CRect(305, 0, 605, 40));
  // A frame area 300 wide ends before x = 305, so there is no room and the call reports false.
  EXPECT_FALSE(OptionBarDockRect(CRect(0, 0, 300, 700), standard, standard, out));
}

TEST(FileRouting, OnlyTheExtensionMakesADrawing) {
  struct Case {
    const char* path;
    OpenRoute route;
  };
  // What follows the last dot decides, in either case. "ovn" in a folder name, at the start of a
  // file name or before ".bak" does not count.
  const Case cases[] = {
      {"/home/a/sign.ovn", OpenRoute::kDocument},   {"/home/a/SIGN.OVN", OpenRoute::kDocument},
      {"/home/a/old.Rvx", OpenRoute::kDocument},    {"/home/ovn/logo.dxf", OpenRoute::kImport},
      {"/home/a/ovnlogo.eps", OpenRoute::kImport},  {"/home/a/noext", OpenRoute::kImport},
      {"/home/a/sign.ovn.bak", OpenRoute::kImport},
  };
  for (const auto& c : cases) EXPECT_EQ(RouteForPath(c.path), c.route) << c.path;
}

TEST(FileRouting, PrinterPageInDocumentUnits) {
  PrinterMetrics m;
  m.logPixelsX = m.logPixelsY = 600;
  m.physicalWidth = 5100;   // 8.5 in
  m.physicalHeight = 6600;  // 11 in
  m.offsetX = m.offsetY = 150;  // 0.25 in
  m.horzSizeMm = 203;
  m.vertSizeMm = 266;
  const PrinterPage p = ComputePrinterPage(m);
  // Document units are 10000 to the inch: 5100 / 600 * 10000 = 85000.
  EXPECT_DOUBLE_EQ(p.physicalWidth, 85000);
  EXPECT_DOUBLE_EQ(p.physicalHeight, 110000);
  EXPECT_DOUBLE_EQ(p.offsetX, 2500);
  const CRect r = PrintableArea(p);
  EXPECT_EQ(r.left, 2500);
  // The printable width comes from millimetres, not pixels: 203 / 25.4 * 10000 = 79921.26, cut to
  // 79921, which puts the right edge at 82421.
  EXPECT_EQ(r.right, 2500 + static_cast<int>(203 / 25.4 * 10000));
  EXPECT_EQ(r.bottom, 110000 - 2500);  // top edge, y upward
  // The fraction is cut after the subtraction: 110000 - 107224.41 gives 2775. Cutting the height
  // first would give 2776.
  EXPECT_EQ(r.top, static_cast<int>(110000 - (2500 + 266 / 25.4 * 10000)));
  EXPECT_LT(r.top, r.bottom);

  PrinterMetrics zero = m;
  // Without a resolution the page size becomes 1 by 1 instead of a division by zero, while the
  // offset is computed at 72 dots per inch.
  zero.logPixelsX = zero.logPixelsY = 0;
  const PrinterPage z = ComputePrinterPage(zero);
  EXPECT_DOUBLE_EQ(z.physicalWidth, 1);
  EXPECT_DOUBLE_EQ(z.physicalHeight, 1);
  EXPECT_DOUBLE_EQ(z.offsetX, 150 / 72.0 * 10000);
}

TEST(DialogKit, FrameRampEntriesPerLineCount) {
  auto rampLevels = [](int n) {
    std::vector<int> levels;
    const auto lines = FrameLines(200, 100, n, 3);
    // Side lines come in pairs, so index 2 * i reads one line per ramp step; only the red part is
    // compared.
    for (int i = 0; i < n; ++i) levels.push_back(GetRValue(lines[2 * i].colour));
    return levels;
  };
  EXPECT_EQ(rampLevels(12), (std::vector<int>{80, 90, 100, 111, 121, 132, 143, 153, 163, 174, 185, 195}));
  // The levels match entry i * 12 / n of the twelve-step ramp, rounded down: with n = 8, i = 3
  // gives entry 4, level 121.
  EXPECT_EQ(rampLevels(8), (std::vector<int>{80, 90, 111, 121, 143, 153, 174, 185}));  // 0 1 3 4 6 7 9 10
  EXPECT_EQ(rampLevels(6), (std::vector<int>{80, 100, 121, 143, 163, 185}));
  EXPECT_TRUE(FrameLines(200, 100, 0, 3).empty());
  EXPECT_EQ(FrameLines(200, 100, 8, 3).size(), 24u);
  EXPECT_EQ(FrameLines(200, 100, 8, 2).size(), 16u);  // no bottom edge
  EXPECT_EQ(FrameLines(200, 100, 8, 4).size(), 16u);
  const auto l = FrameLines(200, 100, 8, 3);
  EXPECT_EQ(l[1].x1, 200);       // right edge, outermost
  // The 8 pairs of side lines fill entries 0 to 15, so bottom lines start at 16. The next one is a
  // step further in: 1 to 199 at y = 99.
  EXPECT_EQ(l[16].y1, 100);      // bottom edge, outermost
  EXPECT_EQ(l[17].x1, 1);
  EXPECT_EQ(l[17].x2, 199);
  EXPECT_EQ(l[17].y1, 99);
}

TEST(DialogKit, EditFloatCharacterFilter) {
  struct Case {
    char c;
    const char* text;
    int selStart;
    bool accepted;
  };
  // A minus is taken only at the start of a text that has none, and a point only once. Backspace
  // passes although it is no digit.
  const Case cases[] = {{'5', "", 0, true},      {'\b', "1", 1, true},   {'-', "12", 0, true},
                        {'-', "12", 1, false},   {'-', "-12", 0, false}, {'.', "1.2", 3, false},
                        {'.', "12", 2, true},    {'a', "", 0, false},    {'e', "1", 1, false},
                        {'+', "", 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(EditFloatLogic::AcceptsChar(c.c, c.text, c.selStart), c.accepted) << c.c << " " << c.text;
}

// Either decimal mark typed is the language's (a French user types the
// comma, the keypad gives the point; the comma was refused and "2,5" read
// as 25), one mark at most, and the number is read back the same.
TEST(DialogKit, EditFloatTakesEitherTypedDecimalMark) {
  struct Case {
    const char* language;
    const char* typed;
    const char* shown;
    const char* left;  // after leaving the field
  };
  const Case cases[] = {{"fr", "2,5", "2,5", "2,500"}, {"fr", "2.5", "2,5", "2,500"}, {"fr", "2,5.,", "2,5", "2,500"},
                        {"en", "2,5", "2.5", "2.500"}, {"en", "2.5", "2.5", "2.500"}, {"en", "2.5,.", "2.5", "2.500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.typed);
    pavrino::app::testing::LanguageForScope language(c.language);
    CEditFloat e(0.0);
    // Emptied first, so that the typed characters are the whole text.
    e.clear();
    QTest::keyClicks(&e, c.typed);
    EXPECT_EQ(e.text().toStdString(), c.shown);
    e.TakeTypedText();
    EXPECT_EQ(e.text().toStdString(), c.left);
    EXPECT_DOUBLE_EQ(e.GetValue(), 2.5);
  }
}

TEST(DialogKit, EditFloatFormatAndTextTaking) {
  EditFloatLogic e(1.0);
  EXPECT_EQ(e.OnKillFocus("1.5"), "1.500");
  e.SetPrecision(7);
  // A precision of 7 does not take effect; three decimals remain.
  EXPECT_EQ(e.Format(), "%0.3f");
  e.SetPrecision(0);
  e.SetValue(2.6);
  // Rounding affects the shown text only: the value is still 2.6 when three decimals return below.
  EXPECT_EQ(e.FormatValue(e.Value()), "3");
  e.SetPrecision(3);
  EXPECT_EQ(e.SetTextChecked("123456789012345"), "2.600");
  EXPECT_DOUBLE_EQ(e.Value(), 2.6);  // fifteen characters: value unchanged
  EXPECT_EQ(e.SetTextChecked("2e3"), "2.600");
  EXPECT_DOUBLE_EQ(e.Value(), 2.6);
  EXPECT_EQ(e.OnKillFocus("1e3"), "1000.000");  // leaving the field reads the exponent
  // Text without a number gives zero, not the previous value; trailing letters after a number are
  // ignored.
  EXPECT_EQ(e.OnKillFocus("abc"), "0.000");
  EXPECT_EQ(e.OnKillFocus("12.5xyz"), "12.500");
}

}  // namespace bars_routing_kit_test
