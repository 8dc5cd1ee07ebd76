#include "raster/dialogs/effect_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/imaging/image_effects.h"
#include "platform/imaging/raster_ops.h"

namespace effects {

namespace {

// A typed amount times its scale as the operations take it: truncated
// toward zero and held within the int range, so that a value typed far
// beyond a slider's end acts as that end and not as a wrapped number.
int Scaled(double value, double scale) {
  const double v = std::trunc(value * scale);
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

void SpecialEffects::Apply(RasterImage& image) const {
  if (!image.IsAllocated()) return;
  if (emboss) imaging::Emboss(image, embossDirection, embossDepth);
  if (soften) imaging::Soften(image, softenSize);
  if (sharpenTouched) imaging::Sharpen(image, Scaled(sharpen, 10));
  if (contrast) imaging::StretchContrast(image);
  if (noise && image.BitsPerPixel() > 8) imaging::ReduceNoise(image, noiseSize);
  if (grey) {
    RasterImage out;
    if (imaging::ToGrey8(image, out)) {
      // The element keeps its storage order and resolution.
      out.ChangeViewPerspective(image.ViewPerspective());
      out.SetResolution(image.XResolution(), image.YResolution());
      image = std::move(out);
    }
  }
}

void ColourAdjustment::Apply(RasterImage& image) const {
  if (!image.IsAllocated()) return;
  if (useSaturation) imaging::ChangeSaturation(image, Scaled(saturation, 10));
  if (useGamma) imaging::GammaCorrect(image, Scaled(gamma, 100));
  if (useContrast) imaging::ChangeContrast(image, Scaled(contrast, 10));
  if (useBrightness) imaging::ChangeBrightness(image, Scaled(brightness, 10));
}

std::array<int, 5> ZoneLabels(int zone, int step) {
  std::array<int, 5> labels{};
  labels[0] = zone;
  int a = zone;
  for (size_t i = 1; i < labels.size(); ++i) {
    a += step;
    if (a > kMaxZone) a -= 27;
    if (a < kMinZone) a = kMaxZone - (a + 3);
    labels[i] = a;
  }
  return labels;
}

int ClampZone(long long typed) {
  if (typed < 0) return kMaxZone;  // read as an unsigned number
  return static_cast<int>(std::clamp<long long>(typed, kMinZone, kMaxZone));
}

int WrapZone(int zone) {
  if (zone < 0) return kMaxZone;
  if (zone > kMaxZone) return zone - 27;
  if (zone < kMinZone) return kMaxZone - (zone + 3);
  return zone;
}

int ZoneOfPreview(int zone, int step, int i) {
  if (i <= 0) return zone;
  return zone + step + (i - 1);
}

bool ApplyPaintEffect(RasterImage& image, int zone) { return imaging::OilPaint(image, zone); }

int ClampNoiseAmount(long long typed) { return static_cast<int>(std::clamp<long long>(typed, 0, kNoiseMax)); }

}  // namespace effects
