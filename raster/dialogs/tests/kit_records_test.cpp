/*
 * Exercises the records behind the effect dialogs: four-byte words addressed by byte offset, with
 * the record's own size at offset 0. kit::Open fills a record for one effect and one picture, a
 * test overwrites words as a dialog would, and kit::Apply runs the effect from them on the picture
 * in place. Results are compared with a direct call of the imaging function or with a picture
 * built by hand. The remaining tests pin the opening values, the default centre and the lookup
 * from menu command to effect.
 */
#include <gtest/gtest.h>

#include "platform/imaging/kit_distortions.h"
#include "platform/imaging/kit_effects.h"
#include "raster/dialogs/kit_records.h"

#include <filesystem>
#include <unistd.h>

#include "platform/imaging/image_codec.h"

namespace {

// The factors 37 and 53 make neighbouring columns and rows differ, so an effect that moves or
// mixes pixels has something to change. Pixel (7, 5) gets red 259 % 256 = 3, green 265 % 256 = 9
// and blue 12.
RasterImage Picture(int w, int h, int view = VIEW_TOP_LEFT) {
  RasterImage img;
  img.Create(w, h, 24, ColorOrder::BGR, view);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, RGB((x * 37) % 256, (y * 53) % 256, (x + y) % 256));
  return img;
}

TEST(KitRecords, EveryRecordOpensWithItsSizeAndPicture) {
  RasterImage img = Picture(8, 6);
  for (const kit::Description& d : kit::Descriptions()) {
    const kit::Record r = kit::Open(d.effect, img);
    // Has to stop the test on failure, because the at() calls below read words that a shorter
    // record would not have.
    ASSERT_EQ(static_cast<int>(r.words.size()) * 4, d.size) << d.title;
    EXPECT_EQ(r.at(0), d.size);
    // The record holds the address of the caller's picture, so the picture has to outlive the
    // record.
    EXPECT_EQ(r.bitmap, &img);
    EXPECT_EQ(r.at(8), 0);
    // Offsets count bytes from the start of the record, so a field at d.size would already lie
    // past its last word.
    for (const kit::Field& f : d.fields) EXPECT_LT(f.offset, d.size) << d.title;
  }
}

TEST(KitRecords, CentreFollowsThePictureItsTurnAndItsRegion) {
  // The region is 100 wide and 50 high. Its expected centre is (50, 25), measured from the
  // region's own corner; in picture coordinates it would be (60, 45).
  const CRect region(10, 20, 110, 70);
  struct Case {
    int view;
    const CRect* region;
    CPoint centre;
  } cases[] = {{VIEW_TOP_LEFT, nullptr, {200, 150}}, {VIEW_BOTTOM_LEFT, nullptr, {200, 150}},
               {6, nullptr, {150, 200}},           {8, nullptr, {150, 200}},
               {VIEW_TOP_LEFT, &region, {50, 25}}};
  for (const Case& c : cases) {
    // Views 6 and 8 swap the sides: 400 x 300 is taken as 300 x 400, which gives (150, 200)
    // instead of (200, 150).
    const CPoint p = kit::DefaultCentre(400, 300, c.view, c.region);
    EXPECT_EQ(p, c.centre) << c.view;
  }
  // The swirl opens with it.
  RasterImage img = Picture(40, 30);
  const kit::Record r = kit::Open(kit::Effect::Swirl, img);
  EXPECT_EQ(r.at(16), 20);
  EXPECT_EQ(r.at(20), 15);
}

TEST(KitRecords, OpeningValuesOfTheColourDialogs) {
  RasterImage img = Picture(4, 4);
  const kit::Record res = kit::Open(kit::Effect::ColourResolution, img);
  // Word 12 is the bit depth: the table of the next test pairs it with the first argument of
  // ChangeBitsPerPixel.
  EXPECT_EQ(res.at(12), 24);
  EXPECT_EQ(res.at(16), 0x200);
  EXPECT_EQ(res.at(28), 0x3FFFFFFF);
  const kit::Record in = kit::Open(kit::Effect::IntensityDetect, img);
  EXPECT_EQ(in.at(12), 128);
  EXPECT_EQ(in.at(16), 255);
  // The next test leaves this word alone and passes the same 0xFFFFFF to its direct call, so a new
  // opening value here would also break that comparison.
  EXPECT_EQ(in.at(28), 0xFFFFFF);
  EXPECT_EQ(kit::Open(kit::Effect::ColourReduction, img).at(12), 2);
  EXPECT_EQ(kit::Open(kit::Effect::Posterize, img).at(12), 2);
}

// The effect reads the words the dialog edits: the same operation run
// directly with those words gives the same pixels.
TEST(KitRecords, ApplyReadsTheEditedWords) {
  // Each edit is a byte offset and the value to store there. Offsets left out keep what Open
  // wrote, as with Ripple, which goes from 16 straight to 28. The lambdas capture nothing, which
  // lets them convert to the plain function pointer.
  struct Case {
    kit::Effect effect;
    std::vector<std::pair<int, int>> edits;
    bool (*direct)(RasterImage&);
  } cases[] = {
      {kit::Effect::Swirl, {{12, 120}, {16, 5}, {20, 6}}, [](RasterImage& i) { return imaging::Swirl(i, 120, 5, 6); }},
      {kit::Effect::Wave, {{12, 3}, {16, 7}, {20, 1}}, [](RasterImage& i) { return imaging::Wave(i, 3, 7, 1); }},
      {kit::Effect::Wind, {{12, 4}, {16, 1}}, [](RasterImage& i) { return imaging::Wind(i, 4, 1); }},
      {kit::Effect::Mosaic, {{12, 4}}, [](RasterImage& i) { return imaging::Mosaic(i, 4); }},
      {kit::Effect::Pixelate, {{12, 3}, {16, 2}}, [](RasterImage& i) { return imaging::Pixelate(i, 3, 2); }},
      {kit::Effect::Ripple,
       {{12, 2}, {16, 5}, {28, 4}, {32, 3}},
       [](RasterImage& i) { return imaging::Ripple(i, 2, 5, 4, 3); }},
      {kit::Effect::Spherize, {{12, 60}, {16, 6}, {20, 5}}, [](RasterImage& i) { return imaging::Spherize(i, 60, 6, 5); }},
      {kit::Effect::Cylindrical, {{12, -70}, {16, 1}}, [](RasterImage& i) { return imaging::Cylindrical(i, -70, 1); }},
      {kit::Effect::Impressionist, {{12, 2}, {16, 3}}, [](RasterImage& i) { return imaging::Impressionist(i, 2, 3); }},
      {kit::Effect::Tint, {{12, 200}}, [](RasterImage& i) { return imaging::Tint(i, 200); }},
      {kit::Effect::Posterize, {{12, 3}}, [](RasterImage& i) { return imaging::Posterize(i, 3); }},
      {kit::Effect::ColourReduction, {{12, 5}}, [](RasterImage& i) { return imaging::ReduceColours(i, 5); }},
      {kit::Effect::ColourResolution,
       {{12, 4}, {20, 6}},
       [](RasterImage& i) { return imaging::ChangeBitsPerPixel(i, 4, 6); }},
      {kit::Effect::IntensityDetect,
       {{12, 50}, {16, 90}, {20, 2}},
       [](RasterImage& i) { return imaging::IntensityDetect(i, 50, 90, 0, 0xFFFFFF, 2); }},
      {kit::Effect::Polar, {{12, 1}}, [](RasterImage& i) { return imaging::Polar(i, 1); }},
      {kit::Effect::ZoomWave,
       {{12, 40}, {16, 6}, {28, 5}, {32, 4}},
       [](RasterImage& i) { return imaging::ZoomWave(i, 40, 6, 5, 4); }},
      {kit::Effect::RadialWave,
       {{12, 3}, {16, 9}, {20, 45}, {24, 7}, {28, 3}},
       [](RasterImage& i) { return imaging::RadialWave(i, 3, 9, 45, 7, 3); }},
      {kit::Effect::WaveShear, {{12, -3}, {16, 1}}, [](RasterImage& i) { return imaging::WaveShear(i, -3, 1); }},
      {kit::Effect::Bending, {{12, 80}, {16, 4}}, [](RasterImage& i) { return imaging::Bending(i, 80, 4); }},
      {kit::Effect::FreeHandWave,
       {{12, 3}, {16, -5}, {20, 60}, {24, 7}, {28, 1}},
       [](RasterImage& i) { return imaging::FreeHandWave(i, 3, -5, 60, 7, 1); }},
  };
  for (const Case& c : cases) {
    RasterImage viaRecord = Picture(12, 10), direct = Picture(12, 10);
    // Copied before Apply, which works on the picture in place.
    const RasterImage before = viaRecord;
    kit::Record r = kit::Open(c.effect, viaRecord);
    for (auto [offset, value] : c.edits) r.at(offset) = value;
    ASSERT_TRUE(kit::Apply(c.effect, r, viaRecord)) << static_cast<int>(c.effect);
    ASSERT_TRUE(c.direct(direct));
    EXPECT_TRUE(viaRecord == direct) << static_cast<int>(c.effect);
    // Guards against an empty success: if both routes left the picture alone they would agree, and
    // the check above would pass.
    EXPECT_FALSE(viaRecord == before) << static_cast<int>(c.effect);
  }
}

// The distortions open with their presets, the centre words holding the
// picture's middle (40 x 30: (20, 15)).
TEST(KitRecords, OpeningValuesOfTheDistortions) {
  RasterImage img = Picture(40, 30);
  // The centre sits at a different place in each record that lists one here: offsets 28 and 32 for
  // ZoomWave, 24 and 28 for RadialWave, 16 and 20 for Bending.
  struct Case {
    kit::Effect effect;
    std::vector<std::pair<int, int>> words;
  } cases[] = {
      {kit::Effect::Polar, {{12, 0}, {16, 0}, {20, 12}}},
      {kit::Effect::ZoomWave, {{12, 1}, {16, 1}, {20, 0}, {28, 20}, {32, 15}, {40, 0}, {44, 12}}},
      {kit::Effect::RadialWave, {{12, 1}, {16, 100}, {20, 0}, {24, 20}, {28, 15}, {36, 1}, {40, 12}}},
      {kit::Effect::WaveShear, {{12, 0}, {20, 50}, {28, 16}, {32, 12}}},
      {kit::Effect::Bending, {{12, 0}, {16, 20}, {20, 15}, {24, 0}, {28, 16}, {32, 12}}},
      {kit::Effect::FreeHandWave, {{12, 0}, {16, 0}, {20, 100}, {24, 100}, {28, 0}, {36, 1}, {40, 12}}},
  };
  for (const Case& c : cases) {
    const kit::Record r = kit::Open(c.effect, img);
    for (auto [offset, value] : c.words) EXPECT_EQ(r.at(offset), value) << static_cast<int>(c.effect) << " @" << offset;
  }
}

TEST(KitRecords, MenuCommandsFindTheirEffects) {
  // The run leaves out 33433, which has no effect, and 33435, which the Punch test looks up.
  for (unsigned cmd : {33425u, 33426u, 33427u, 33428u, 33429u, 33430u, 33431u, 33432u, 33434u, 33436u, 33437u, 33438u, 33439u,
                       33440u, 33441u, 33442u}) {
    const kit::Description* d = kit::FindCommand(cmd);
    ASSERT_NE(d, nullptr) << cmd;
    // Titles follow from the command number: 33425 has title 133425.
    EXPECT_EQ(d->title, 100000 + cmd);
  }
  EXPECT_EQ(kit::FindCommand(0), nullptr);
  EXPECT_EQ(kit::FindCommand(33433), nullptr);
}

TEST(KitRecords, PunchAndPicturizeOpenWithTheirRecords) {
  RasterImage img = Picture(40, 30);
  // The word at offset 0 is the record's size in bytes, so Punch has 20 words and Picturize 11.
  // Words 24 and 28 of Picturize equal the sides of the 40 x 30 picture.
  struct Case {
    kit::Effect effect;
    unsigned command;
    std::vector<std::pair<int, int>> words;
  } cases[] = {
      {kit::Effect::Punch,
       33435,
       {{0, 80}, {12, 48}, {16, 193}, {20, 2}, {24, 4}, {28, 1}, {32, 1}, {36, 2}, {40, 2}, {44, 1}, {48, 0},
        {52, 164}, {56, 0}, {64, 0}, {68, 12}, {76, 0}}},
      {kit::Effect::Picturize, 33443, {{0, 44}, {12, 10}, {16, 10}, {20, 2}, {24, 40}, {28, 30}, {32, 0}, {40, 0}}},
  };
  for (const Case& c : cases) {
    const kit::Description* d = kit::FindCommand(c.command);
    ASSERT_NE(d, nullptr) << c.command;
    EXPECT_EQ(d->effect, c.effect);
    EXPECT_EQ(d->title, 100000 + c.command);
    const kit::Record r = kit::Open(c.effect, img);
    for (auto [offset, value] : c.words) EXPECT_EQ(r.at(offset), value) << c.command << " @" << offset;
    EXPECT_TRUE(r.folder.empty());
  }
}

// A white page at 100 dpi with three black squares of 15 pixels (0.15 inch)
// down its left margin.
RasterImage PunchedPage() {
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(200, 300, 24);
  img.Fill(RGB(255, 255, 255));
  // The squares cover rows 60 to 74, 140 to 154 and 220 to 234, in columns 20 to 34.
  for (int k = 0; k < 3; ++k)
    for (int y = 60 + 80 * k; y < 75 + 80 * k; ++y)
      for (int x = 20; x < 35; ++x) img.SetPixelColor(x, y, 0);
  return img;
}

TEST(KitRecords, PunchRemovesTheHolesWhateverTheFindingBits) {
  RasterImage white;
  white.SetResolution(100, 100);
  white.Create(200, 300, 24);
  white.Fill(RGB(255, 255, 255));
  // Bit 1 of word 16 decides how the sizes in words 28 to 40 are read. With the opening 193 the
  // sizes 1 and 2 fit the 0.15 inch squares; with 192 they are pixels, and a square of 15 pixels
  // is found only once 14 and 16 are written.
  struct Case {
    std::vector<std::pair<int, int>> edits;
    bool removed;
  } cases[] = {
      {{}, true},
      {{{16, 193 | 2 | 4}}, true},  // finding only is not what the command asks
      {{{24, 2}}, false},            // at most two holes: three found
      {{{44, 2}}, false},            // holes looked for on the right
      {{{16, 192}, {28, 14}, {32, 14}, {36, 16}, {40, 16}}, true},  // in pixels
      {{{16, 192}}, false},          // 1 to 2 pixels: nothing that size
  };
  for (const Case& c : cases) {
    RasterImage img = PunchedPage();
    kit::Record r = kit::Open(kit::Effect::Punch, img);
    for (auto [offset, value] : c.edits) r.at(offset) = value;
    const int flags = r.at(16);
    EXPECT_EQ(kit::Apply(kit::Effect::Punch, r, img), c.removed);
    // When nothing is removed the page must come back untouched, not partly cleaned.
    EXPECT_TRUE(img == (c.removed ? white : PunchedPage()));
    EXPECT_EQ(r.at(16), flags);  // the record itself is not changed
    // The mask 6 is the two finding bits 2 and 4. They are dropped in the settings only: 199 in
    // the record becomes 193 here.
    EXPECT_EQ(kit::PunchSettingsOf(r).flags, flags & ~6);
  }
}

TEST(KitRecords, PicturizeReadsThePicturesOfTheRecordsFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("pavrino-kit-mosaic-" + std::to_string(getpid()));
  // Clears what an earlier process with the same id may have left, since any extra picture would
  // join the mosaic.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A wide picture: left third red, the rest blue (mean nearer blue).
  RasterImage wide;
  wide.Create(30, 10, 24);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) wide.SetPixelColor(x, y, x < 10 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  ASSERT_EQ(imaging::SaveImage(dir / "wide.png", wide, imaging::ImageFormat::Png), imaging::CodecError::None);

  RasterImage img = Picture(12, 10), direct = img;
  kit::Record r = kit::Open(kit::Effect::Picturize, img);
  // Cells of 6 x 5 divide the 12 x 10 picture into two by two.
  r.at(12) = 6, r.at(16) = 5;
  // No folder: the picture stays.
  EXPECT_FALSE(kit::Apply(kit::Effect::Picturize, r, img));
  EXPECT_TRUE(img == direct);
  r.folder = dir.string();
  ASSERT_TRUE(kit::Apply(kit::Effect::Picturize, r, img));
  std::vector<imaging::MosaicPicture> pictures;
  // The limit is taken from the edited record, so the direct run loads its pictures under the same
  // limit the record asks for.
  ASSERT_EQ(imaging::LoadMosaicPictures(dir, kit::PicturizeReadLimit(r), pictures), imaging::MosaicFolder::Ready);
  ASSERT_TRUE(imaging::Picturize(direct, pictures, 6, 5, imaging::kMosaicKeepProportions));
  EXPECT_TRUE(img == direct);
  // Kept proportions: a 6 x 5 cell shows the middle of the wide picture, so
  // its second column is blue (stretched, the whole first third is red).
  EXPECT_EQ(img.GetPixelColor(1, 2), RGB(0, 0, 255));
  fs::remove_all(dir);
}

}  // namespace
