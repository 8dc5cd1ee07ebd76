/*
 * Checks what the view draws, which display flags outlast it, and how it offers a saved job at its
 * first update. The drawing tests run one drawing method on a recording device context and count
 * or inspect its calls, so no window is needed. The profile and recovery tests point the program's
 * folders at a directory of their own, named after the process id, and reset them afterwards. The
 * display unit and the grid step are globals, which the drawing fixture sets before each of its
 * tests and puts back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/message.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include "view/tests/view_test_support.h"

namespace {

class ViewDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_displayUnit;
    g_displayUnit = 1;
    GetViewSettings().gridStep = 1.0;
  }
  void TearDown() override {
    g_displayUnit = saved;
    GetViewSettings().gridStep = 1.0;
  }
  int saved = 0;
};

TEST_F(ViewDraw, SuspendedDrawingDrawsNothing) {
  SDoc doc;
  doc.AddElement(MakeSquare(0, 0, 10000), false);
  SView view(&doc);
  SetMapping(view, 100.0, -1000, -1000);
  view.m_drawingSuspended = 1;
  CRecordingDC dc;
  view.OnDraw(&dc);
  EXPECT_TRUE(dc.Calls().empty());
  // The second draw shows that the empty record came from the flag and not from a drawing with
  // nothing to show.
  view.m_drawingSuspended = 0;
  view.OnDraw(&dc);
  EXPECT_FALSE(dc.Calls().empty());
}

// A one inch step at 10000 / 3 units per pixel is 3 pixels and is not drawn; at 2500 it is exactly
// 4 and is. At 20000 it shrinks to half a pixel.
struct GridCase {
  double scale;  // units per pixel; one inch step = 10000 / scale pixels
  bool drawn;
};

class GridDensity : public ViewDraw, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridDensity, DotsCloserThanFourPixelsAreNotDrawn) {
  const GridCase c = GetParam();
  SView view;
  SetMapping(view, c.scale, 0, 0, 200, 100);
  view.m_showGrid = 1;
  CRecordingDC dc;
  view.DrawGridDots(&dc);
  EXPECT_EQ(dc.Count("SetPixel") > 0, c.drawn) << c.scale;
  if (c.drawn) {
    EXPECT_EQ(dc.Count("SetPixel") % 5, 0u);  // five pixels a dot
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GridDensity,
                         ::testing::Values(GridCase{10000.0 / 3, false}, GridCase{2500.0, true},
                                           GridCase{100.0, true}, GridCase{20000.0, false}));

TEST_F(ViewDraw, GridIsOffWithoutTheFlagOrAStep) {
  SView view;
  SetMapping(view, 100.0, 0, 0, 200, 100);
  CRecordingDC dc;
  view.DrawGridDots(&dc);
  EXPECT_EQ(dc.Count("SetPixel"), 0u);
  view.m_showGrid = 1;
  // With a step of 0 a walk from dot to dot would not advance, so it has to count as no grid even
  // with the flag set.
  GetViewSettings().gridStep = 0.0;
  view.DrawGridDots(&dc);
  EXPECT_EQ(dc.Count("SetPixel"), 0u);
}

TEST_F(ViewDraw, PageFarToTheLeftIsClampedAndStaysOffScreen) {
  SDoc doc;
  SView view(&doc);
  // The left edge falls at pixel -200000. Coordinates that far out are limited before they reach
  // the device context, so the shadow lines stay at or left of -32000 and do not come into view.
  SetMapping(view, 1.0, 200000, 0);  // the page's right edge is far left of the window
  CRecordingDC dc;
  view.DrawPage(&dc);
  ASSERT_EQ(dc.Count("Rectangle"), 0u);  // beyond the safe limit: drawn as clipped lines
  for (const auto& c : dc.CallsNamed("LineTo")) EXPECT_GE(c.args[0], 0);
  for (const auto& c : dc.CallsNamed("Polyline")) EXPECT_LE(c.args[0], -32000);
}

TEST_F(ViewDraw, PageIsFilledWithItsColourAndOutlined) {
  SDoc doc;
  doc.m_pageColor = RGB(250, 240, 230);
  SView view(&doc);
  SetMapping(view, 200.0, -1000, -1000);
  CRecordingDC dc;
  view.DrawPage(&dc);
  const auto rects = dc.CallsNamed("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].args[0], view.DocToDevX(0));
  EXPECT_EQ(rects[0].args[2], view.DocToDevX(doc.m_pageWidth));
  // Drawing the page also copies the document's colour into the view's own m_pageColor.
  EXPECT_EQ(view.m_pageColor, RGB(250, 240, 230));
  EXPECT_EQ(dc.Count("Polyline"), 2u);  // the two shadow lines
}

// The first OnDraw uses the marker up, so a later repaint of the same view no longer shows it.
TEST_F(ViewDraw, OneShotMarkerShowsOnce) {
  SDoc doc;
  SView view(&doc);
  SetMapping(view, 100.0, 0, 0);
  view.m_oneShotMarker = CPoint(50, 60);
  CRecordingDC first, second;
  view.OnDraw(&first);
  view.OnDraw(&second);
  EXPECT_EQ(first.Count("Ellipse"), 1u);
  EXPECT_EQ(second.Count("Ellipse"), 0u);
}

TEST_F(ViewDraw, PrinterTilesCoverTheVisibleDrawing) {
  SDoc doc;
  SView view(&doc);
  SetMapping(view, 100.0, 0, 0, 1000, 500);  // 100000 × 50000 units visible
  // In pixels a tile is 400 by 300, so the 1000 by 500 window is no whole multiple of it either
  // way.
  view.m_pageTile = CRect(0, 0, 40000, 30000);
  CRecordingDC dc;
  view.DrawPrinterTiles(&dc);
  // Columns: 100000 / 40000 → 3 (rounded up), rows 50000 / 30000 → 2; both
  // walks are inclusive: 4 × 3 tiles.
  EXPECT_EQ(dc.Count("Rectangle"), 12u);
}

TEST(ViewProfile, DisplayFlagsComeBackFromTheProfileButNotThePrinterPage) {
  const std::filesystem::path dir =
      std::filesystem::path(PAVRINO_TEST_OUTPUT) / ("view-profile-" + std::to_string(::getpid()));
  // A run that was broken off may have left a folder behind, and its stored flags would spoil the
  // check of the defaults.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SetProfileFolder(dir);
  {
    SView view;
    view.LoadDisplayFlags();
    EXPECT_EQ(view.m_showPage, 1);  // defaults
    EXPECT_EQ(view.m_showGrid, 0);
    view.m_showGrid = 1;
    view.m_showPage = 0;
    view.m_showCoords = 0;
    view.m_showPrinterPage = 1;
    view.SaveDisplayFlags();
  }
  // Written after SaveDisplayFlags, so that the save cannot replace it with the first view's
  // colour.
  WriteProfileInt("Preference", "PageC", 0x123456);
  SView again;
  again.LoadDisplayFlags();
  EXPECT_EQ(again.m_showGrid, 1);
  EXPECT_EQ(again.m_showPage, 0);
  EXPECT_EQ(again.m_showCoords, 0);
  // The flag is saved as 1, as the stored ShowPrintPage below shows, but loading leaves it at 0,
  // so the printer page is off in a new view.
  EXPECT_EQ(again.m_showPrinterPage, 0);
  EXPECT_EQ(GetProfileInt("Preference", "ShowPrintPage", 0), 1u);
  EXPECT_EQ(again.m_pageColor, 0x123456u);
  SetProfileFolder({});
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / ("view-recovery-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Recovery looks for its files in the user data folder, so this keeps the tests away from a
    // real saved job.
    SetUserDataDir(dir);
  }
  void TearDown() override {
    SetUserDataDir({});
    std::filesystem::remove_all(dir);
  }
  // Binary mode keeps the stored document byte for byte; an empty vector makes a file of length
  // zero.
  void WriteSaved(const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(dir / "Document.sav", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir;
};

// The recorder answers the question with Yes. Document.sav has to go once it is loaded, or the
// next start would offer the same job again.
TEST_F(Recovery, TheLastJobIsReloadedOnYesAndTheFilesGo) {
  SDoc saved;
  saved.AddElement(MakeSquare(0, 0, 5000), false);
  WriteSaved(saved.StoreToBytes());
  SDoc doc;
  SView view(&doc);
  ScopedMessageRecorder messages({IDYES});
  view.OnInitialUpdate();
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(LiveCount(doc), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "Document.sav"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Document.ovn"));
}

// The question is still asked once. The test makes no demand on Document.sav after a No, just that
// no Document.ovn is left.
TEST_F(Recovery, NoKeepsTheDocumentEmpty) {
  SDoc saved;
  saved.AddElement(MakeSquare(0, 0, 5000), false);
  WriteSaved(saved.StoreToBytes());
  SDoc doc;
  SView view(&doc);
  ScopedMessageRecorder messages({IDNO});
  view.OnInitialUpdate();
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_EQ(LiveCount(doc), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "Document.ovn"));
}

// A file of no bytes holds no job to offer, so it is cleared away with neither a question nor an
// error message.
TEST_F(Recovery, AnEmptyRecoveryFileIsDeletedWithoutAQuestion) {
  WriteSaved({});
  SDoc doc;
  SView view(&doc);
  ScopedMessageRecorder messages;
  view.OnInitialUpdate();
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "Document.sav"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Document.ovn"));
}

TEST_F(Recovery, NothingToRecoverAsksNothing) {
  SDoc doc;
  SView view(&doc);
  ScopedMessageRecorder messages;
  view.OnInitialUpdate();
  EXPECT_EQ(messages.Count(), 0u);
}

}  // namespace
