/*
 * Checks the in-memory raster picture from creation through pixel access, depth and layout
 * changes, mirroring, combining and drawing to files on disk. A test typically builds a small
 * picture, often the 5 x 4 colour fixture, changes it and reads it back by colour or palette
 * index, going to the raw rows only where the storage itself matters. Conversions work in place,
 * so tests copy the picture first and compare against the copy. No picture is shared between
 * tests; the file tests share one output folder and keep apart by using different file names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "test_util.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace raster_image_test {

namespace {

// Creating a folder that already exists is no error, so each caller can ask for the path just
// before it writes, in any order. A folder that cannot be made throws and fails the test there.
std::filesystem::path outDir() {
  auto p = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "gfx";
  std::filesystem::create_directories(p);
  return p;
}

// A 5 x 4 24-bit fixture with distinct colours per pixel.
RasterImage colourFixture(int view = VIEW_TOP_LEFT, ColorOrder order = ColorOrder::BGR) {
  RasterImage img;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return a picture.
  EXPECT_TRUE(img.Create(5, 4, 24, order, view));
  // Red names the column and green the row, so a misplaced pixel shows up at once. The values stay
  // within a byte: the last pixel, (4, 3), is RGB(200, 180, 212).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) img.SetPixelColor(x, y, RGB(x * 50, y * 60, 255 - x * 10 - y));
  return img;
}

TEST(RasterImage, CreateRejectsBadSizesAndDepths) {
  RasterImage img;
  // A zero width, a negative height, two depths that are refused, and a size whose 30 billion
  // bytes pass the range of a 32-bit count.
  struct Case { int w, h, bpp; } bad[] = {{0, 5, 24}, {5, -1, 24}, {5, 5, 16}, {5, 5, 2}, {100000, 100000, 24}};
  for (const auto& c : bad) EXPECT_FALSE(img.Create(c.w, c.h, c.bpp)) << c.w << "x" << c.h << "x" << c.bpp;
  EXPECT_FALSE(img.IsAllocated());
  // The same object that refused the bad sizes is created anew for each depth, so a failed or an
  // earlier Create must not stand in the way of the next.
  for (int bpp : {1, 4, 8, 24, 32}) {
    ASSERT_TRUE(img.Create(13, 3, bpp)) << bpp;
    // Rows are padded to four bytes: 13 pixels of 24 bits need 39 bytes and so take at least 40.
    EXPECT_EQ(img.BytesPerLine() % 4, 0);
    EXPECT_GE(img.BytesPerLine() * 8, 13 * bpp);
    EXPECT_EQ(img.GetPixelColor(12, 2), RGB(0, 0, 0)) << "cleared to black / index 0";
    // Column 13 is one past the end. A 1-bit row has padding bits there, which must not be read as
    // a pixel.
    EXPECT_EQ(img.GetPixelColor(13, 0), CLR_INVALID);
  }
}

TEST(RasterImage, PixelsRoundTripInEveryLayout) {
  struct Case { int bpp; ColorOrder order; int view; } cases[] = {
      {24, ColorOrder::BGR, VIEW_TOP_LEFT}, {24, ColorOrder::RGB, VIEW_BOTTOM_LEFT},
      {32, ColorOrder::BGR, VIEW_BOTTOM_LEFT}, {32, ColorOrder::RGB, VIEW_TOP_LEFT}};
  for (const auto& c : cases) {
    RasterImage img;
    ASSERT_TRUE(img.Create(7, 5, c.bpp, c.order, c.view));
    // Two opposite corners, so that swapped rows, swapped columns or a wrong row start would put a
    // colour in the wrong place.
    img.SetPixelColor(6, 0, RGB(1, 2, 3));
    img.SetPixelColor(0, 4, RGB(200, 100, 50));
    EXPECT_EQ(img.GetPixelColor(6, 0), RGB(1, 2, 3));
    EXPECT_EQ(img.GetPixelColor(0, 4), RGB(200, 100, 50));
    // Byte order in memory and row storage order.
    const BYTE* row = img.ScanLine(0) + 6 * (c.bpp / 8);
    if (c.order == ColorOrder::BGR) EXPECT_EQ(row[0], 3);
    else EXPECT_EQ(row[0], 1);
    // ScanLine counts rows from the top of the picture, whatever the storage order. Stored bottom
    // up, the top one of five rows comes after four others: with 32-bit pixels a row is 28 bytes,
    // so it starts at byte 112.
    const std::size_t topRowOffset = c.view == VIEW_TOP_LEFT ? 0 : static_cast<std::size_t>(4 * img.BytesPerLine());
    EXPECT_EQ(img.ScanLine(0), img.Bits().data() + topRowOffset);
  }
}

TEST(RasterImage, OneBitFixtureUsesItsPalette) {
  RasterImage img;
  // RGBQUAD holds blue, green, red and a reserved byte, in that order.
  const std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  ASSERT_TRUE(img.Create(10, 2, 1, ColorOrder::BGR, VIEW_TOP_LEFT, &pal));
  img.SetPixelColor(0, 0, RGB(255, 255, 255));
  img.SetPixelColor(9, 1, RGB(250, 250, 250));  // nearest palette entry is white
  img.SetPixelColor(3, 0, RGB(20, 10, 0));
  EXPECT_EQ(img.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(img.GetPixelIndex(9, 1), 1);
  EXPECT_EQ(img.GetPixelIndex(3, 0), 0);
  EXPECT_EQ(img.ScanLine(0)[0], 0x80) << "most significant bit is the leftmost pixel";
  // Pixel 9 lies in byte 9 / 8 = 1, at bit 7 - (9 & 7) = 6, which is 0x40.
  EXPECT_EQ(img.ScanLine(1)[1], 0x40);
  EXPECT_TRUE(img.Fill(RGB(255, 255, 255)));
  EXPECT_EQ(img.GetPixelIndex(5, 1), 1);
}

TEST(RasterImage, FillSetsEveryPixelToTheColoursEntry) {
  // Odd width: the last byte of a 1 and 4 bit row is only partly used.
  for (int bpp : {1, 4, 8}) {
    RasterImage img;
    ASSERT_TRUE(img.Create(13, 3, bpp, ColorOrder::BGR, VIEW_BOTTOM_LEFT));
    const int white = static_cast<int>(img.Palette().size()) - 1;  // last entry of the default palettes
    // White comes first because a new picture already reads index 0 everywhere; black then has to
    // clear bits that are really set.
    for (const COLORREF c : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
      ASSERT_TRUE(img.Fill(c));
      const int want = c == RGB(0, 0, 0) ? 0 : white;
      // With 13 pixels the second byte of a 1-bit row holds five of them, and the seventh byte of
      // a 4-bit row holds one.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(img.GetPixelIndex(x, y), want) << bpp << " bits at " << x << "," << y;
    }
  }
}

TEST(RasterImage, CopyRectClipsAndKeepsLayout) {
  const RasterImage src = colourFixture(VIEW_BOTTOM_LEFT);
  RasterImage part;
  // The right and bottom sides are exclusive. Columns 3 to 9 are asked for but the source ends at
  // 4, which leaves columns 3 and 4 of rows 1 and 2.
  ASSERT_TRUE(src.CopyRect(part, CRect(3, 1, 10, 3)));
  EXPECT_EQ(part.Width(), 2);
  EXPECT_EQ(part.Height(), 2);
  EXPECT_EQ(part.ViewPerspective(), VIEW_BOTTOM_LEFT);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(part.GetPixelColor(x, y), src.GetPixelColor(x + 3, y + 1));
  RasterImage none;
  // A rectangle with nothing in common with the source is a failure, and the destination is left
  // unallocated rather than made empty.
  EXPECT_FALSE(src.CopyRect(none, CRect(10, 10, 20, 20)));
  EXPECT_FALSE(none.IsAllocated());
}

TEST(RasterImage, ChangeColorResolution) {
  RasterImage img;
  ASSERT_TRUE(img.Create(4, 1, 24));
  const COLORREF in[] = {RGB(250, 250, 250), RGB(10, 10, 10), RGB(255, 0, 0), RGB(100, 160, 100)};
  for (int x = 0; x < 4; ++x) img.SetPixelColor(x, 0, in[x]);
  RasterImage mono = img;
  ASSERT_TRUE(mono.ChangeColorResolution(1));
  EXPECT_EQ(mono.BitsPerPixel(), 1);
  // One bit splits by lightness, not by the nearer of black and white: RGB(100, 160, 100) is
  // nearer to black in plain RGB distance (45,600 against 57,075, squared) yet must turn white.
  // Pure red counts as dark.
  const COLORREF expectMono[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(mono.GetPixelColor(x, 0), expectMono[x]) << x;
  RasterImage pal = img;
  ASSERT_TRUE(pal.ChangeColorResolution(8));
  EXPECT_EQ(pal.Palette().size(), 256u);
  for (int x = 0; x < 4; ++x) {
    const COLORREF c = pal.GetPixelColor(x, 0);
    // The 256 colours cannot hold every input, so red and green may each move by up to 26 levels.
    EXPECT_LE(std::abs(GetRValue(c) - GetRValue(in[x])), 26) << x;
    EXPECT_LE(std::abs(GetGValue(c) - GetGValue(in[x])), 26) << x;
  }
  // Going back to 24 bits only looks up the palette, so red returns exactly because the palette
  // holds it exactly.
  ASSERT_TRUE(pal.ChangeColorResolution(24));
  EXPECT_EQ(pal.GetPixelColor(2, 0), RGB(255, 0, 0));
}

// Palette pictures converted to other palette depths: every pixel keeps its
// colour where the new palette holds it, and a 1-bit result splits at mid
// lightness.  Pixels across a whole row of bytes and a few more, so that
// the packed indices of every position in a byte are read and written.
TEST(RasterImage, ChangeColorResolutionBetweenPaletteDepths) {
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const COLORREF dim = RGB(100, 100, 100), light = RGB(200, 200, 200);
  struct Case {
    const char* name;
    int from, to;
    std::vector<COLORREF> colours;  // the source palette, in index order
    std::vector<COLORREF> expected;  // what each colour reads afterwards
  };
  // The last case has white at index 0: copying indices without looking at their colours would
  // swap the two if the new palette starts with black. Dim and light grey lie on either side of
  // mid lightness, and red falls on the dark side.
  const Case cases[] = {
      {"1 to 8", 1, 8, {black, white}, {black, white}},
      {"1 to 4", 1, 4, {black, white}, {black, white}},
      {"4 to 8", 4, 8, {black, white, red, blue}, {black, white, red, blue}},
      {"8 to 1", 8, 1, {dim, light, red, white}, {black, white, black, white}},
      {"4 to 1", 4, 1, {light, dim}, {white, black}},
      {"1 to 8, white first", 1, 8, {white, black}, {white, black}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RGBQUAD> pal;
    for (COLORREF k : c.colours)
      pal.push_back(RGBQUAD{GetBValue(k), GetGValue(k), GetRValue(k), 0});
    RasterImage img;
    // Nineteen pixels fill two bytes and three bits at 1 bit, and nine and a half bytes at 4 bits.
    ASSERT_TRUE(img.Create(19, 3, c.from, ColorOrder::BGR, VIEW_TOP_LEFT, &pal));
    // Writing and checking use the same choice, which keeps source and expected colours in step.
    // With four colours the first row runs 0, 3, 2, 1, so neighbours always differ and a shifted
    // index shows.
    const auto pick = [&](int x, int y) { return static_cast<std::size_t>(x * 7 + y * 3) % c.colours.size(); };
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 19; ++x) ASSERT_TRUE(img.SetPixelColor(x, y, c.colours[pick(x, y)]));
    ASSERT_TRUE(img.ChangeColorResolution(c.to));
    EXPECT_EQ(img.BitsPerPixel(), c.to);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 19; ++x) EXPECT_EQ(img.GetPixelColor(x, y), c.expected[pick(x, y)]) << x << "," << y;
  }
}

// A change of depth told how far it is row after row: from colour and from
// a palette, it goes to its end while the answer is yes, the same pixels as
// without being told; stopped half way, the image stays as it was.
TEST(RasterImage, ChangeColorResolutionToldRowAfterRowStopsWhenAsked) {
  for (const int from : {24, 4}) {
    SCOPED_TRACE(from);
    RasterImage img;
    ASSERT_TRUE(img.Create(9, 10, from));
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_TRUE(img.SetPixelColor(x, y, colours[(x + 2 * y) % 4]));
    RasterImage told = img, plain = img;
    std::vector<int> percents;
    // The callback returns true to go on. Both a 24-bit and a 4-bit source are run, since each
    // must report and stop in the same way.
    ASSERT_TRUE(told.ChangeColorResolution(1, [&](int percent) {
      percents.push_back(percent);
      return true;
    }));
    ASSERT_TRUE(plain.ChangeColorResolution(1));
    // Raw bytes are compared, so packed indices and row padding must agree too, not just the
    // colours.
    EXPECT_EQ(told.Bits(), plain.Bits());
    // Each of the ten rows reports once, before it counts as done: row 3 says 30, and 100 is never
    // reported.
    EXPECT_EQ(percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));

    RasterImage stopped = img;
    int rows = 0;
    // The first five calls answer yes and the sixth no, so exactly six calls are made. A call
    // after the refusal would raise the count to seven.
    EXPECT_FALSE(stopped.ChangeColorResolution(1, [&](int) { return ++rows <= 5; }));
    EXPECT_EQ(rows, 6) << "stopped at the row it was told to";
    EXPECT_EQ(stopped.BitsPerPixel(), from);
    // The depth and every byte must survive a refusal, so the result may replace the old pixels
    // only once all rows are converted.
    EXPECT_EQ(stopped.Bits(), img.Bits()) << "the image as it was";
  }
}

TEST(RasterImage, CombineSubtractSourceClampsAtZero) {
  RasterImage back, shadow;
  ASSERT_TRUE(back.Create(3, 1, 24));
  ASSERT_TRUE(shadow.Create(3, 1, 24));
  back.Fill(RGB(200, 100, 50));
  shadow.SetPixelColor(0, 0, RGB(55, 55, 55));
  shadow.SetPixelColor(1, 0, RGB(255, 0, 100));
  // Each channel is the background less the source, held at 0: for the first pixel 200 - 55 = 145,
  // 100 - 55 = 45, and 50 - 55 gives 0. The third shadow pixel was never set and is still black
  // from Create.
  ASSERT_TRUE(back.Combine(0, 0, 3, 1, shadow, 0, 0, CombineMode::SubtractSource));
  EXPECT_EQ(back.GetPixelColor(0, 0), RGB(145, 45, 0));
  EXPECT_EQ(back.GetPixelColor(1, 0), RGB(0, 100, 0));
  EXPECT_EQ(back.GetPixelColor(2, 0), RGB(200, 100, 50)) << "black source leaves the background";
  // Copy with clipping at the destination's edge.
  ASSERT_TRUE(back.Combine(2, 0, 5, 1, shadow, 0, 0, CombineMode::Copy));
  // Of the five columns asked for, only column 2 exists in the destination, and it takes the
  // source's column 0. An area wholly outside, as in the next call, is a failure.
  EXPECT_EQ(back.GetPixelColor(2, 0), RGB(55, 55, 55));
  EXPECT_FALSE(back.Combine(5, 0, 1, 1, shadow, 0, 0, CombineMode::Copy));
}

TEST(RasterImage, SmoothAveragesNeighbourhood) {
  RasterImage img;
  ASSERT_TRUE(img.Create(5, 5, 24));
  img.SetPixelColor(2, 2, RGB(90, 180, 9));
  ASSERT_TRUE(img.Smooth(3));
  // One lit pixel spread over nine: 90 / 9, 180 / 9 and 9 / 9. The averages must come from the
  // original pixels; reading neighbours already smoothed would give red (90 + 4 * 10) / 9 = 14
  // here. Pixel (0, 0) reaches only as far as (1, 1) and stays black.
  EXPECT_EQ(img.GetPixelColor(2, 2), RGB(10, 20, 1));
  EXPECT_EQ(img.GetPixelColor(1, 1), RGB(10, 20, 1));
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(0, 0, 0));
  EXPECT_FALSE(img.Smooth(0));
}

TEST(RasterImage, FlipReverseAndPerspectiveChange) {
  RasterImage a = colourFixture();
  const RasterImage orig = a;
  ASSERT_TRUE(a.Flip());
  EXPECT_EQ(a.GetPixelColor(1, 0), orig.GetPixelColor(1, 3));
  ASSERT_TRUE(a.Reverse());
  // Reverse works on the picture already flipped, so the top left pixel now comes from the
  // opposite corner, (4, 3).
  EXPECT_EQ(a.GetPixelColor(0, 0), orig.GetPixelColor(4, 3));
  RasterImage b = orig;
  ASSERT_TRUE(b.ChangeViewPerspective(VIEW_BOTTOM_LEFT));
  EXPECT_TRUE(b == orig) << "same picture, other row order";
  // Equality looks at the picture and not at its storage, so this byte proves that the rows really
  // moved: the bottom row is now first in memory.
  EXPECT_EQ(b.Bits()[0], orig.ScanLine(3)[0]);
  RasterImage c = orig;
  ASSERT_TRUE(c.ChangeColorOrder(ColorOrder::RGB));
  EXPECT_TRUE(c == orig);
  // Byte 3 starts the second pixel. It holds red, 50, where the blue-first order held 245.
  EXPECT_EQ(c.ScanLine(0)[3 * 1], GetRValue(orig.GetPixelColor(1, 0)));
}

TEST(RasterImage, ReverseMovesPaletteIndicesAsTheyAre) {
  // Two entries of one colour, and (for 4 and 8 bits) indices past the end
  // of a short palette: mirroring must neither merge nor look them up.
  const std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  for (int bpp : {1, 4, 8}) {
    RasterImage img;
    ASSERT_TRUE(img.Create(11, 2, bpp, ColorOrder::BGR, VIEW_BOTTOM_LEFT, &pal)) << bpp;
    // The highest index the depth can hold: 1, 15 or 255, against a palette of two entries.
    const int top = (1 << bpp) - 1;
    std::vector<int> before;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 11; ++x) {
        const int i = (x * 7 + y * 3) % (top + 1);
        // Indices are packed straight into the row, because setting by colour could not tell the
        // two black entries apart or reach an index past the palette. The OR relies on Create
        // having cleared the rows.
        BYTE* row = img.ScanLine(y);
        if (bpp == 1) row[x >> 3] |= static_cast<BYTE>(i << (7 - (x & 7)));
        else if (bpp == 4) row[x >> 1] |= static_cast<BYTE>((x & 1) ? i : i << 4);
        else row[x] = static_cast<BYTE>(i);
        before.push_back(i);
      }
    ASSERT_TRUE(img.Reverse());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 11; ++x)
        EXPECT_EQ(img.GetPixelIndex(x, y), before[static_cast<std::size_t>(y * 11 + 10 - x)])
            << bpp << " bits at " << x << "," << y;
    // Mirroring twice must restore every index. Eleven pixels do not end on a byte at 1 or 4 bits,
    // so a mirror of whole bytes alone would be shifted.
    ASSERT_TRUE(img.Reverse());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 11; ++x) EXPECT_EQ(img.GetPixelIndex(x, y), before[static_cast<std::size_t>(y * 11 + x)]);
  }
}

TEST(RasterImage, RowsWiderThanTheIntRangeInBitsAreSized) {
  // 70 million 32-bit pixels make 2.24 billion bits in one row: the row size
  // must be worked out without overflowing.
  const int width = 70'000'000;
  RasterImage img;
  ASSERT_TRUE(img.Create(width, 1, 32));
  // The row's 280,000,000 bytes fit in an int although its bits do not, so only the steps on the
  // way can overflow. The test really allocates that much memory.
  EXPECT_EQ(img.BytesPerLine(), width * 4);
  EXPECT_EQ(img.Bits().size(), static_cast<std::size_t>(width) * 4);
  ASSERT_TRUE(img.SetPixelColor(width - 1, 0, RGB(1, 2, 3)));
  EXPECT_EQ(img.GetPixelColor(width - 1, 0), RGB(1, 2, 3));
  EXPECT_EQ(img.GetPixelColor(width, 0), CLR_INVALID);
}

TEST(RasterImage, DeviceContextOnImageWritesBack) {
  for (int bpp : {24, 1}) {
    RasterImage img;
    ASSERT_TRUE(img.Create(20, 10, bpp, ColorOrder::BGR, bpp == 1 ? VIEW_TOP_LEFT : VIEW_BOTTOM_LEFT));
    img.Fill(RGB(0, 0, 0));
    {
      // The context lives only in this block, so what it drew has to be in the picture by the time
      // the pixels are read below.
      auto dc = img.CreateDC();
      ASSERT_TRUE(dc);
      CBrush white(RGB(255, 255, 255));
      dc->SelectObject(&white);
      dc->SelectStockObject(NULL_PEN);
      dc->Rectangle(2, 2, 9, 7);
    }
    // The points keep clear of the rectangle's sides, so the result does not hang on whether its
    // last row and column are filled without a pen.
    EXPECT_EQ(img.GetPixelColor(3, 3), RGB(255, 255, 255)) << bpp;
    EXPECT_EQ(img.GetPixelColor(12, 3), RGB(0, 0, 0)) << bpp;
    EXPECT_EQ(img.GetPixelColor(3, 8), RGB(0, 0, 0)) << bpp;
  }
  RasterImage empty;
  EXPECT_EQ(empty.CreateDC(), nullptr);
}

TEST(RasterImage, PaintStretchesIntoAContext) {
  const RasterImage src = colourFixture();
  QImage target = makeImage(20, 16, RGB(1, 1, 1));
  auto dc = CreateImageDC(&target);
  // Each source pixel becomes a 2 x 2 block: (5, 4) shows source (2, 2) and (9, 7) shows (4, 3).
  // Pixel (10, 8) is the first one outside and keeps the background.
  ASSERT_TRUE(src.Paint(*dc, CRect(0, 0, 10, 8)));
  EXPECT_EQ(px(target, 0, 0), src.GetPixelColor(0, 0));
  EXPECT_EQ(px(target, 9, 7), src.GetPixelColor(4, 3));
  EXPECT_EQ(px(target, 5, 4), src.GetPixelColor(2, 2));
  EXPECT_EQ(px(target, 10, 8), RGB(1, 1, 1));
  const CRect clip(0, 0, 4, 4);
  QImage clipped = makeImage(20, 16, RGB(1, 1, 1));
  auto cdc = CreateImageDC(&clipped);
  src.Paint(*cdc, CRect(0, 0, 10, 8), nullptr, &clip);
  // Inside the painted rectangle but outside the 4 x 4 clip, so only the clip can have kept it.
  EXPECT_EQ(px(clipped, 5, 5), RGB(1, 1, 1));
  RECT box;
  EXPECT_EQ(cdc->GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(0, 0, 20, 16)) << "the clip is restored";
}

TEST(RasterImage, SaveAndLoadRoundTrips) {
  const RasterImage src = colourFixture();
  // PNG and BMP must return the exact colours; JPEG is lossy and gets 40 levels of room.
  struct Case { const char* ext; int tolerance; } cases[] = {{"png", 0}, {"bmp", 0}, {"jpg", 40}};
  for (const auto& c : cases) {
    const std::string path = (outDir() / (std::string("fixture.") + c.ext)).string();
    std::string err;
    // The path's extension is all that differs between the cases, so Save must take the format
    // from it.
    ASSERT_TRUE(src.Save(path, nullptr, 100, &err)) << c.ext << ": " << err;
    RasterImage back;
    ASSERT_TRUE(back.Load(path, &err)) << c.ext << ": " << err;
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const COLORREF a = src.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
        EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), c.tolerance) << c.ext << " " << x << "," << y;
        EXPECT_LE(std::abs(GetBValue(a) - GetBValue(b)), c.tolerance) << c.ext << " " << x << "," << y;
      }
  }
  // A 1-bit picture keeps its depth through PNG.
  RasterImage mono;
  // Nine pixels run one past a full byte, so the packed rows have a partly used byte to carry
  // through the file.
  ASSERT_TRUE(mono.Create(9, 3, 1));
  mono.SetPixelColor(4, 1, RGB(255, 255, 255));
  const std::string path = (outDir() / "mono.png").string();
  ASSERT_TRUE(mono.Save(path));
  RasterImage back;
  ASSERT_TRUE(back.Load(path));
  EXPECT_EQ(back.BitsPerPixel(), 1);
  EXPECT_TRUE(back == mono);
}

TEST(RasterImage, OptionalFormatsWhenTheirPluginExists) {
  const auto readable = RasterImage::ReadableFormats();
  const auto writable = RasterImage::WritableFormats();
  auto has = [](const std::vector<std::string>& v, const char* f) { return std::find(v.begin(), v.end(), f) != v.end(); };
  ASSERT_TRUE(has(readable, "png"));
  // PNG is required, but TIFF depends on an installed plugin, so its absence skips the test
  // instead of failing it.
  if (!has(writable, "tiff")) GTEST_SKIP() << "no TIFF plugin installed";
  const RasterImage src = colourFixture();
  const std::string path = (outDir() / "fixture.tif").string();
  ASSERT_TRUE(src.Save(path));
  RasterImage back;
  ASSERT_TRUE(back.Load(path));
  EXPECT_TRUE(back == src);
}

TEST(RasterImage, FailedLoadLeavesImageUntouched) {
  RasterImage img = colourFixture();
  const RasterImage before = img;
  std::string err;
  EXPECT_FALSE(img.Load((outDir() / "does-not-exist.png").string(), &err));
  EXPECT_FALSE(err.empty());
  const auto junk = outDir() / "junk.png";
  {
    std::ofstream f(junk, std::ios::binary);
    // The file begins with a real PNG signature, so the failure comes while decoding and not from
    // an unknown or missing file. The block closes the stream, so the bytes are on disk before
    // Load.
    f << "\x89PNG\r\n\x1a\n this is not a picture";
  }
  // Emptied so that the message checked next must come from this second failure.
  err.clear();
  EXPECT_FALSE(img.Load(junk.string(), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(img == before);
  RasterImage none;
  // A picture that was never created has nothing to write, so Save must refuse it.
  EXPECT_FALSE(none.Save((outDir() / "none.png").string(), nullptr, -1, &err));
}

TEST(RasterImage, ConversionToToolkitImageAndBack) {
  const RasterImage src = colourFixture(VIEW_BOTTOM_LEFT, ColorOrder::RGB);
  const QImage q = ToQImage(src);
  ASSERT_EQ(q.width(), 5);
  EXPECT_EQ(px(q, 4, 0), src.GetPixelColor(4, 0));
  // The starting picture is stored bottom up with red first; equality ignores both, so the way
  // back may choose another layout.
  const RasterImage back = FromQImage(q);
  EXPECT_TRUE(back == src);
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateFromImage(src));
  EXPECT_EQ(bmp.GetPixel(2, 3), src.GetPixelColor(2, 3));
  // The bitmap must be registered before LoadBitmap can find it by number, and it is removed at
  // the end so that the number does not stay taken for later tests.
  RegisterBitmapResource(2262, src);
  CBitmap res;
  ASSERT_TRUE(res.LoadBitmap(2262));
  EXPECT_EQ(res.GetSize(), CSize(5, 4));
  UnregisterBitmapResource(2262);
}

}  // namespace

namespace {

TEST(RasterImage, ReadsAHandMadeGif) {
  const auto readable = RasterImage::ReadableFormats();
  if (std::find(readable.begin(), readable.end(), "gif") == readable.end()) GTEST_SKIP() << "no GIF plugin";
  // 2 x 1 picture, two-colour table (black, white), pixels 0 then 1.
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                               0, 0, 0, 255, 255, 255,
                               0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
                               2, 2, 0x44, 0x0A, 0,
                               0x3B};
  const auto path = outDir() / "two.gif";
  {
    // Binary mode matters: the data contains a 0x0A byte, which text mode would write as two bytes
    // on Windows.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(gif), sizeof gif);
  }
  RasterImage img;
  std::string err;
  ASSERT_TRUE(img.Load(path.string(), &err)) << err;
  EXPECT_EQ(img.Width(), 2);
  EXPECT_EQ(img.Height(), 1);
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(img.GetPixelColor(1, 0), RGB(255, 255, 255));
}

}  // namespace

}  // namespace raster_image_test
