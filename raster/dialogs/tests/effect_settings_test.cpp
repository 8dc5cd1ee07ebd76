/*
 * Checks the effect and colour adjustment chains by running the same imaging operations by hand on
 * an identical picture and comparing the results. Patch supplies the picture, so separate calls
 * give equal starting points. The expected sequences also fix the scale between settings and
 * operations, such as a sharpen of 25 reaching imaging::Sharpen as 250. Other cases cover the
 * limits of zones and noise amounts, and typed values far outside the slider ranges.
 */
#include <gtest/gtest.h>

#include "platform/imaging/image_effects.h"
#include "platform/imaging/raster_ops.h"
#include "raster/dialogs/effect_settings.h"

using namespace effects;

namespace {

// The channels vary differently over the picture, so changes of colour, contrast or order show up.
// The largest red is 30 + 35 * 5 = 205 and the largest green 20 + 40 * 4 = 180, so neither wraps.
// EXPECT is used because a fatal ASSERT needs a function returning void.
RasterImage Patch(int bpp = 24) {
  RasterImage img;
  EXPECT_TRUE(img.Create(6, 5, bpp));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) img.SetPixelColor(x, y, RGB(30 + 35 * x, 20 + 40 * y, (x * y * 23) % 256));
  return img;
}

}  // namespace

// The chain runs exactly the effects switched on, in its fixed order.
TEST(SpecialEffectsChain, RunsTheChosenEffectsInOrder) {
  SpecialEffects fx;
  RasterImage img = Patch();
  const RasterImage original = img;
  fx.Apply(img);
  EXPECT_TRUE(img == original);  // nothing on, nothing done

  fx.emboss = true;
  fx.embossDirection = 5;
  fx.sharpenTouched = true;
  fx.sharpen = 25;
  fx.grey = true;
  fx.Apply(img);
  RasterImage expected = original;
  // The depth of 500 is the default, as the Reset check below confirms, while the sharpen amount
  // is multiplied by ten.
  imaging::Emboss(expected, 5, 500);
  imaging::Sharpen(expected, 250);
  RasterImage grey;
  imaging::ToGrey8(expected, grey);
  EXPECT_EQ(img.BitsPerPixel(), 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      ASSERT_EQ(img.GetPixelColor(x, y), grey.GetPixelColor(x, y));
      const COLORREF c = img.GetPixelColor(x, y);
      EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
    }

  // A touched sharpen of 0 runs and changes nothing; contrast stretches.
  SpecialEffects s;
  s.sharpenTouched = true;
  s.contrast = true;
  RasterImage a = Patch();
  s.Apply(a);
  RasterImage b = Patch();
  imaging::StretchContrast(b);
  EXPECT_TRUE(a == b);
  // Reset must clear the touched flag as well as restore the amounts, or a later Apply would still
  // run the sharpen.
  s.Reset();
  EXPECT_FALSE(s.sharpenTouched);
  EXPECT_EQ(s.embossDepth, 500);
  EXPECT_EQ(s.noiseSize, 4);
}

// Noise reduction runs on true colour only.
TEST(SpecialEffectsChain, NoiseReductionSkipsPalettePictures) {
  SpecialEffects fx;
  fx.noise = true;
  RasterImage pal = Patch(8);
  const RasterImage before = pal;
  fx.Apply(pal);
  EXPECT_TRUE(pal == before);
  RasterImage colour = Patch();
  // A white speck among much darker neighbours gives the noise reduction something it must change.
  colour.SetPixelColor(2, 2, RGB(255, 255, 255));
  fx.Apply(colour);
  EXPECT_NE(colour.GetPixelColor(2, 2), RGB(255, 255, 255));
}

// Only flagged adjustments run, in the order saturation, gamma, contrast,
// brightness; the neutral values change nothing.
TEST(ColourAdjustmentChain, RunsTheFlaggedAdjustmentsInOrder) {
  ColourAdjustment adj;
  adj.brightness = 50;  // not flagged
  RasterImage img = Patch();
  const RasterImage original = img;
  adj.Apply(img);
  EXPECT_TRUE(img == original);

  ColourAdjustment neutral;
  // All four adjustments are switched on with their values left at the defaults, so this also
  // proves that the defaults are the neutral values.
  neutral.useSaturation = neutral.useGamma = neutral.useContrast = neutral.useBrightness = true;
  neutral.Apply(img);
  EXPECT_TRUE(img == original);

  ColourAdjustment all;
  all.useSaturation = all.useGamma = all.useContrast = all.useBrightness = true;
  all.saturation = 25;
  all.gamma = 1.5;
  all.contrast = -30;
  all.brightness = 10;
  all.Apply(img);
  RasterImage expected = original;
  // Saturation, contrast and brightness are scaled by ten and gamma by a hundred, so 1.5 becomes
  // 150.
  imaging::ChangeSaturation(expected, 250);
  imaging::GammaCorrect(expected, 150);
  imaging::ChangeContrast(expected, -300);
  imaging::ChangeBrightness(expected, 100);
  EXPECT_TRUE(img == expected);
  // The reversed order must give a different picture; otherwise the comparison above could not
  // tell one order from another.
  RasterImage otherOrder = original;
  imaging::ChangeBrightness(otherOrder, 100);
  imaging::ChangeContrast(otherOrder, -300);
  imaging::GammaCorrect(otherOrder, 150);
  imaging::ChangeSaturation(otherOrder, 250);
  EXPECT_FALSE(img == otherOrder);
}

TEST(PaintEffectZones, LabelsClampsAndWraps) {
  struct Case {
    int zone;
    std::array<int, 5> labels;
  };
  // Labels run up to 30 and then continue from 4, so zone 28 shows 31 as 4 and 32 as 5.
  const Case cases[] = {{3, {3, 4, 5, 6, 7}}, {28, {28, 29, 30, 4, 5}}, {30, {30, 4, 5, 6, 7}}};
  for (const Case& c : cases) EXPECT_EQ(ZoneLabels(c.zone, 1), c.labels) << c.zone;
  // The previews do not wrap: zone 28 accepts 28 .. 32.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ZoneOfPreview(28, 1, i), 28 + i);
  EXPECT_EQ(ClampZone(50), 30);
  EXPECT_EQ(ClampZone(1), 3);
  EXPECT_EQ(ClampZone(17), 17);
  EXPECT_EQ(WrapZone(32), 5);
  EXPECT_EQ(WrapZone(2), 25);
  EXPECT_EQ(WrapZone(12), 12);
  EXPECT_EQ(ClampNoiseAmount(1500), 999);
  EXPECT_EQ(ClampNoiseAmount(-5), 0);
  EXPECT_EQ(ClampNoiseAmount(40), 40);
}

// The colour boxes have no range check: a value typed far beyond the
// slider's end acts as the end it lies beyond, never as the opposite one.
TEST(ColourAdjustmentChain, TypedValuesBeyondTheSlidersActAsTheirEnds) {
  struct Case {
    const char* name;
    // Pointers to members let one loop set the value and its use flag for every adjustment in the
    // table.
    double ColourAdjustment::*value;
    bool ColourAdjustment::*use;
    double typed, end;
  };
  // Scaled by ten, 3e8 becomes 3e9, beyond a 32-bit int, so a limit applied only after conversion
  // would come too late. For gamma the end is 2e7, which times a hundred is 2e9 and still fits.
  const Case cases[] = {
      {"saturation up", &ColourAdjustment::saturation, &ColourAdjustment::useSaturation, 3e8, 100},
      {"saturation down", &ColourAdjustment::saturation, &ColourAdjustment::useSaturation, -1e12, -100},
      {"contrast up", &ColourAdjustment::contrast, &ColourAdjustment::useContrast, 5e9, 100},
      {"contrast down", &ColourAdjustment::contrast, &ColourAdjustment::useContrast, -5e9, -100},
      {"brightness up", &ColourAdjustment::brightness, &ColourAdjustment::useBrightness, 1e300, 100},
      {"brightness down", &ColourAdjustment::brightness, &ColourAdjustment::useBrightness, -4e8, -100},
      {"gamma up", &ColourAdjustment::gamma, &ColourAdjustment::useGamma, 1e9, 2e7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColourAdjustment typed, end;
    typed.*c.use = end.*c.use = true;
    typed.*c.value = c.typed;
    end.*c.value = c.end;
    RasterImage a = Patch(), b = Patch();
    typed.Apply(a);
    end.Apply(b);
    // Without this check, two chains that both did nothing would pass the comparison below.
    EXPECT_FALSE(b == Patch());  // the end itself changes the picture
    EXPECT_TRUE(a == b);
  }
}

// The same for a sharpen amount handed over beyond its range.
TEST(SpecialEffectsChain, SharpenBeyondItsRangeActsAsItsEnd) {
  for (double typed : {3e8, -3e8}) {
    SCOPED_TRACE(typed);
    SpecialEffects far, end;
    // Both need the flag, since an untouched sharpen is not run whatever its amount.
    far.sharpenTouched = end.sharpenTouched = true;
    far.sharpen = typed;
    // The end takes the sign of the typed amount, so a result that flipped to the opposite end
    // would fail.
    end.sharpen = typed > 0 ? 100 : -100;
    RasterImage a = Patch(), b = Patch();
    far.Apply(a);
    end.Apply(b);
    EXPECT_FALSE(b == Patch());
    EXPECT_TRUE(a == b);
  }
}
