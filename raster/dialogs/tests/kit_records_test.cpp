#include <gtest/gtest.h>

#include "platform/imaging/kit_distortions.h"
#include "platform/imaging/kit_effects.h"
#include "raster/dialogs/kit_records.h"

namespace {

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
    ASSERT_EQ(static_cast<int>(r.words.size()) * 4, d.size) << d.title;
    EXPECT_EQ(r.at(0), d.size);
    EXPECT_EQ(r.bitmap, &img);
    EXPECT_EQ(r.at(8), 0);
    for (const kit::Field& f : d.fields) EXPECT_LT(f.offset, d.size) << d.title;
  }
}

TEST(KitRecords, CentreFollowsThePictureItsTurnAndItsRegion) {
  const CRect region(10, 20, 110, 70);
  struct Case {
    int view;
    const CRect* region;
    CPoint centre;
  } cases[] = {{VIEW_TOP_LEFT, nullptr, {200, 150}}, {VIEW_BOTTOM_LEFT, nullptr, {200, 150}},
               {6, nullptr, {150, 200}},           {8, nullptr, {150, 200}},
               {VIEW_TOP_LEFT, &region, {50, 25}}};
  for (const Case& c : cases) {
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
  EXPECT_EQ(res.at(12), 24);
  EXPECT_EQ(res.at(16), 0x200);
  EXPECT_EQ(res.at(28), 0x3FFFFFFF);
  const kit::Record in = kit::Open(kit::Effect::IntensityDetect, img);
  EXPECT_EQ(in.at(12), 128);
  EXPECT_EQ(in.at(16), 255);
  EXPECT_EQ(in.at(28), 0xFFFFFF);
  EXPECT_EQ(kit::Open(kit::Effect::ColourReduction, img).at(12), 2);
  EXPECT_EQ(kit::Open(kit::Effect::Posterize, img).at(12), 2);
}

// The effect reads the words the dialog edits: the same operation run
// directly with those words gives the same pixels.
TEST(KitRecords, ApplyReadsTheEditedWords) {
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
    const RasterImage before = viaRecord;
    kit::Record r = kit::Open(c.effect, viaRecord);
    for (auto [offset, value] : c.edits) r.at(offset) = value;
    ASSERT_TRUE(kit::Apply(c.effect, r, viaRecord)) << static_cast<int>(c.effect);
    ASSERT_TRUE(c.direct(direct));
    EXPECT_TRUE(viaRecord == direct) << static_cast<int>(c.effect);
    EXPECT_FALSE(viaRecord == before) << static_cast<int>(c.effect);
  }
}

// The distortions open with their presets, the centre words holding the
// picture's middle (40 x 30: (20, 15)).
TEST(KitRecords, OpeningValuesOfTheDistortions) {
  RasterImage img = Picture(40, 30);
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
  for (unsigned cmd : {33425u, 33426u, 33427u, 33428u, 33429u, 33430u, 33431u, 33432u, 33434u, 33436u, 33437u, 33438u, 33439u,
                       33440u, 33441u, 33442u}) {
    const kit::Description* d = kit::FindCommand(cmd);
    ASSERT_NE(d, nullptr) << cmd;
    EXPECT_EQ(d->title, 100000 + cmd);
  }
  EXPECT_EQ(kit::FindCommand(0), nullptr);
  EXPECT_EQ(kit::FindCommand(33435), nullptr);
}

}  // namespace
