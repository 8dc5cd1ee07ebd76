// Turning the selection into an image: its pixel size, borders and depth,
// where it lands, what is remembered and how it is undone.
#include "raster/commands/selection_image.h"

#include <filesystem>
#include <functional>

#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/profile.h"
#include "raster/tools/tests/raster_tool_fixture.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace selection_image_test {

namespace {

// A pure black shape on a pure white page leaves two exact colours, so a pixel is told to be ink
// or border by plain equality.
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

class SelectionImage : public RasterToolFixture {
 protected:
  // Goes through the whole list without stopping, so the last bitmap that is not erased wins. Null
  // means that no live image is left, which is how the undo test sees the image gone.
  EBitmap* LastImage() {
    EBitmap* found = nullptr;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsBitmap()) found = static_cast<EBitmap*>(e);
    return found;
  }
};

TEST_F(SelectionImage, SizeBordersAndPlaceFollowResolutionAndBorders) {
  struct Case {
    SelectionImageOptions o;
    int width, height;  // pixels: inches x resolution + 2 borders
    int growX, growY;   // units the borders add on each side (0 ppi counts 100)
  };
  // First case: 2 inches x 150 + 2 x 10 = 320 pixels, and a border of 10 pixels at 150 per inch is
  // 10 / 150 x 10000 = 666 units, cut. With a resolution of 0 the drawing adds no pixels, so only
  // the borders remain, 20 x 20, and their growth is 10 / 100 x 10000 = 1000.
  const Case cases[] = {
      {{150, 150, 10, 10, 24}, 320, 170, 666, 666},
      {{0, 0, 10, 10, 24}, 20, 20, 1000, 1000},
      {{100, 50, 0, 5, 24}, 200, 60, 0, 1000},
      {{75, 75, 3, 3, 24}, 156, 81, 400, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.o.xResolution << "x" << c.o.yResolution << " +" << c.o.borderX);
    doc.m_elements.clear();
    AddSelectedBlackBox(0, 0, 20000, 10000);  // 2 inches by 1
    const size_t before = doc.m_elements.size();
    // Asked to insert the image, the call returns null even on success. The proof that it worked
    // is the one extra element in the document.
    EXPECT_EQ(ConvertSelectionToBitmap(&doc, view.get(), true, c.o, false), nullptr);
    ASSERT_EQ(doc.m_elements.size(), before + 1);
    EBitmap* image = LastImage();
    ASSERT_NE(image, nullptr);
    int w = 0, h = 0;
    // The size function is checked apart from the conversion, so the announced size and the bitmap
    // really made must both match the table.
    SelectionImageSize(20000, 10000, c.o, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(image->m_pImage->m_bitmap.Width(), c.width);
    EXPECT_EQ(image->m_pImage->m_bitmap.Height(), c.height);
    EXPECT_EQ(image->m_pImage->m_pixelSize, CSize(c.width, c.height));
    EXPECT_EQ(image->m_pImage->m_bitmap.XResolution(), c.o.xResolution);
    EXPECT_EQ(image->m_pImage->m_title, CString("Rip"));
    EXPECT_TRUE(image->IsSelected());
    EXPECT_TRUE(doc.m_elements.front()->IsSelected());  // the source stays selected
    CRect b;
    image->GetBounds(&b, FALSE);
    b.NormalizeRect();
    // The gap to the selection is a tenth of an inch, 1000 units, after the room taken by the
    // border. At 150 per inch the image starts at 20000 + 666 + 1000 = 21666.
    EXPECT_EQ(b.left, 20000 + c.growX + 1000);
    EXPECT_EQ(b.Width(), 20000 + 2 * c.growX);
    EXPECT_EQ(b.bottom, 10000 + c.growY);  // upper edges level
    EXPECT_EQ(b.Height(), 10000 + 2 * c.growY);
    // The default of -1 tells a value that was never written from a remembered 0, which the second
    // and third cases do store.
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportResolutionX", -1)), c.o.xResolution);
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportResolutionY", -1)), c.o.yResolution);
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportBordureX", -1)), c.o.borderX);
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportBordureY", -1)), c.o.borderY);
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportBitPerPixel", -1)), c.o.bitsPerPixel);
  }
}

TEST_F(SelectionImage, TheSelectionIsDrawnInsideTheBordersOnThePageColour) {
  AddSelectedBlackBox(0, 0, 10000, 10000);
  doc.m_pageColor = kWhite;
  // One inch at 20 per inch with borders of 5 gives 20 + 10 = 30 pixels a side. The square fills
  // pixels 5 to 24, so 2 and 27 fall in the borders and 15 near the middle.
  ConvertSelectionToBitmap(&doc, view.get(), true, {20, 20, 5, 5, 24}, false);
  EBitmap* image = LastImage();
  ASSERT_NE(image, nullptr);
  const RasterImage& px = image->m_pImage->m_bitmap;
  ASSERT_EQ(px.Width(), 30);
  EXPECT_EQ(px.GetPixelColor(15, 15), kBlack);  // inside
  EXPECT_EQ(px.GetPixelColor(2, 15), kWhite);   // left border
  EXPECT_EQ(px.GetPixelColor(15, 2), kWhite);   // top border
  EXPECT_EQ(px.GetPixelColor(27, 27), kWhite);  // corner border
}

TEST_F(SelectionImage, TheDepthBelowSixteenBitsIsKept) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    doc.m_elements.clear();
    AddSelectedBlackBox(0, 0, 10000, 10000);
    ConvertSelectionToBitmap(&doc, view.get(), true, {30, 30, 2, 2, bits}, false);
    EBitmap* image = LastImage();
    ASSERT_NE(image, nullptr);
    // Depths of 1, 4 and 8 come back unchanged, while 16, 24 and 32 all give a 24-bit image.
    EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), bits < 16 ? bits : 24);
    EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(17, 17), kBlack);
  }
}

TEST_F(SelectionImage, ACopyLeavesTheDocumentAloneAndNoSelectionMakesNothing) {
  AddSelectedBlackBox(0, 0, 10000, 10000);
  // A value no conversion here would store: reading 4 afterwards shows that the copy remembers its
  // settings too.
  WriteProfileInt("Preference", "LastExportBordureX", -7);
  const size_t before = doc.m_elements.size();
  // Without insertion the new element is handed to the caller, who owns it; the unique_ptr frees
  // it at the end of the test.
  std::unique_ptr<SElem> copy(ConvertSelectionToBitmap(&doc, view.get(), false, {40, 40, 4, 4, 24}, true));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->IsBitmap());
  EXPECT_EQ(doc.m_elements.size(), before);
  // 1 inch x 40 + 2 x 4 = 48 pixels.
  EXPECT_EQ(static_cast<EBitmap*>(copy.get())->m_pImage->m_bitmap.Width(), 48);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportBordureX", 0)), 4);
  EXPECT_FALSE(doc.m_elements.front()->IsSelected());  // deselect was asked

  // Nothing selected: an empty rectangle converts nothing.
  for (SElem* e : doc.m_elements) e->Select(FALSE);
  // The flags were changed on the elements directly, so the document's own view of what is
  // selected is brought up to date before converting.
  doc.RecomputeSelectionKinds(doc.m_elements);
  // The marker is set again because the copy above replaced it with 4. It must survive this time:
  // a conversion that makes nothing remembers nothing.
  WriteProfileInt("Preference", "LastExportBordureX", -7);
  EXPECT_EQ(ConvertSelectionToBitmap(&doc, view.get(), true, {40, 40, 4, 4, 24}, false), nullptr);
  EXPECT_EQ(doc.m_elements.size(), 1u);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportBordureX", 0)), -7);
}

TEST_F(SelectionImage, UndoTakesTheImageBackOnlyWhenImagesAreUndone) {
  for (int undo : {1, 0}) {
    SCOPED_TRACE(undo);
    doc.m_elements.clear();
    AddSelectedBlackBox(0, 0, 10000, 10000);
    // With 1 the conversion adds one undo step, with 0 none, which is why the expected count is
    // steps + undo.
    g_nbImageUndo = undo;
    const int steps = doc.m_undoStep;
    ConvertSelectionToBitmap(&doc, view.get(), true, {30, 30, 0, 0, 24}, false);
    ASSERT_NE(LastImage(), nullptr);
    EXPECT_EQ(doc.m_undoStep, steps + undo);
    if (undo) {
      doc.Undo(view.get());
      EXPECT_EQ(LastImage(), nullptr);
    }
  }
}

}  // namespace

TEST_F(SelectionImage, ExportWithNothingSelectedWritesTheWholeDrawingWithTheRememberedOrChosenSettings) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "selection_export";
  // Files of an earlier run must go first, or the check that a cancelled export wrote nothing
  // could fail on an old file.
  fs::remove_all(dir);
  fs::create_directories(dir);
  AddSelectedBlackBox(0, 0, 20000, 10000);
  AddSelectedBlackBox(30000, 0, 5000, 5000);
  // Starts the first export with nothing selected, so it has to take both boxes: from 0 to 35000
  // across, 3.5 inches, and 10000 high.
  doc.DeselectAll(view.get());
  WriteProfileInt("Preference", "LastExportResolutionX", 75);
  WriteProfileInt("Preference", "LastExportResolutionY", 75);
  WriteProfileInt("Preference", "LastExportBordureX", 3);
  WriteProfileInt("Preference", "LastExportBordureY", 3);
  WriteProfileInt("Preference", "LastExportBitPerPixel", 24);
  struct Case {
    const char* name;
    bool ask, accept;
    int width, height;  // inches x resolution + 2 borders, cut to whole pixels
  };
  // The order matters. The first case needs the settings stored above, and the cancelled one comes
  // last so that the name checked at the end shows it was not remembered. Chosen: 3.5 x 50 + 2 x 2
  // = 179 by 50 + 2 x 5 = 60.
  const Case cases[] = {
      {"remembered.bmp", false, false, 268, 81},  // 3.5 x 1 inch at 75 dpi: 268.5 cut
      {"chosen.bmp", true, true, 179, 60},        // at 50 dpi with borders of 2 and 5
      {"cancelled.bmp", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString file = CStringFromPath(dir / c.name);
    // Left empty when the case does not ask; the export then goes ahead with the remembered
    // settings.
    std::function<bool(SelectionExportSettings&)> ask;
    if (c.ask) ask = [&](SelectionExportSettings& s) {
      s.xResolution = s.yResolution = 50;
      s.borderX = 2;
      s.borderY = 5;
      return c.accept;
    };
    // A width of 0 in the table marks the cancelled export, which must return false.
    EXPECT_EQ(ExportSelectionImage(doc, file, 2, ask), c.width > 0);
    for (SElem* e : doc.m_elements) EXPECT_TRUE(e->IsSelected());  // the whole drawing, selected for it
    if (c.width == 0) {
      EXPECT_FALSE(fs::exists(dir / c.name));
      continue;
    }
    imaging::ImageFileInfo info;
    ASSERT_EQ(imaging::ReadImageInfo(dir / c.name, info), imaging::CodecError::None);
    EXPECT_EQ(info.format, imaging::ImageFormat::Bmp);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
  }
  // The chosen settings are remembered with the file name.
  EXPECT_EQ(GetProfileString("Preference", "LastExportName", ""), CStringFromPath(dir / "chosen.bmp"));
  // 75 and 3 were stored before the loop, so 50 and 5 can only come from the settings filled in by
  // the callback.
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportResolutionX", -1)), 50);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "LastExportBordureY", -1)), 5);
  doc.DeselectAll(view.get());
}

TEST_F(SelectionImage, WebPicturesDrawSmallSelectionsLargerByAWholeFactorOnACopy) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "web_pictures";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The remembered export name gives both the folder and the stem: w.jpg leads to w_Big.bmp and
  // w_Small.bmp.
  WriteProfileString("Preference", "LastExportName", CStringFromPath(dir / "w.jpg").GetString());
  struct Case {
    int side;       // units; 10000 an inch
    int drawnSide;  // after the whole factor 80000 / side (none when 0)
  };
  // The factor is a whole division: 80000 / 5000 = 16 gives 80000, 80000 / 30000 = 2 gives 60000,
  // and 80000 / 90000 = 0 leaves 90000 as it is.
  const Case cases[] = {{5000, 80000}, {30000, 60000}, {90000, 90000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    doc.m_elements.clear();
    AddSelectedBlackBox(0, 0, c.side, c.side / 2);
    // The stored bytes are compared as a whole, so enlarging the drawing itself and shrinking it
    // back with a rounding error would show.
    const std::vector<std::uint8_t> before = doc.StoreToBytes();
    const WebImageNames names = WriteWebImages(doc);
    EXPECT_EQ(names.big, CStringFromPath(dir / "w_Big.bmp"));
    EXPECT_EQ(names.small, CStringFromPath(dir / "w_Small.bmp"));
    imaging::ImageFileInfo big, small;
    ASSERT_EQ(imaging::ReadImageInfo(dir / "w_Big.bmp", big), imaging::CodecError::None);
    ASSERT_EQ(imaging::ReadImageInfo(dir / "w_Small.bmp", small), imaging::CodecError::None);
    // The 100 dpi picture (with its 10-pixel borders) at half its size, then
    // a quarter of that, each written with 10 more pixels on each side.
    const double picture = c.drawnSide / 100.0 + 20;
    // For a side of 5000 the picture is 800 + 20 = 820 pixels, so the big file is 410 + 20 = 430
    // wide and the small one 102.5 + 20 = 122.5. The tolerance of 2 takes up the roundings.
    EXPECT_NEAR(big.width, picture / 2 + 20, 2);
    EXPECT_NEAR(small.width, picture / 8 + 20, 2);
    EXPECT_EQ(doc.StoreToBytes(), before);  // the drawing itself is not touched
  }
}

}  // namespace selection_image_test
