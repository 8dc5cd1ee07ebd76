// The settings of the image-effect dialogs and the chains of picture
// operations they run, apart from any window: the special effects, the
// colour adjustment, the paint effect's zones and the noise amount.
#pragma once

#include <array>

#include "platform/gfx/raster_image.h"

namespace effects {

// The special effects, run in the order emboss, softening, sharpening,
// contrast stretch, noise reduction, grey; each only when switched on.
struct SpecialEffects {
  int embossDepth = 500;    // 0 to 1000
  bool emboss = false;
  bool soften = false;
  int softenSize = 4;
  double sharpen = 0.0;     // per cent, -100 to 100
  bool sharpenTouched = false;  // sharpen runs (even with 0) once set
  bool contrast = false;
  bool noise = false;
  bool grey = false;
  int noiseSize = 4;        // at least 1
  int embossDirection = 0;  // 0 north ... 7 north-west

  void Reset() { *this = SpecialEffects{}; }
  // Runs the chain on the picture. Noise reduction is skipped for a
  // picture of 8 bits per pixel or fewer.
  void Apply(RasterImage& image) const;
};

// The colour adjustment, run in the order saturation, gamma, contrast,
// brightness; each only when its flag is set.
struct ColourAdjustment {
  bool useSaturation = false, useContrast = false, useGamma = false, useBrightness = false;
  double contrast = 0.0;    // per cent
  double gamma = 1.0;
  double saturation = 0.0;  // per cent
  double brightness = 0.0;  // per cent

  void Reset() { *this = ColourAdjustment{}; }
  void Apply(RasterImage& image) const;
};

// The paint effect's zones: 3 to 30, previews at zone + i x step.
inline constexpr int kMinZone = 3;
inline constexpr int kMaxZone = 30;
// The five labels under the previews: the zone, then each next one a step
// further, continuing at 4 past 30.
std::array<int, 5> ZoneLabels(int zone, int step);
// A typed zone held in [3, 30] (a negative number counts as a large one).
int ClampZone(long long typed);
// The zone the up-down steps from, brought back into [3, 30] by wrapping.
int WrapZone(int zone);
// The zone accepted by a press on preview i (0 to 4).
int ZoneOfPreview(int zone, int step, int i);
// Runs the paint effect with the zone.
bool ApplyPaintEffect(RasterImage& image, int zone);

// The noise amount held between 0 and 999.
inline constexpr int kNoiseMax = 999;
int ClampNoiseAmount(long long typed);

}  // namespace effects
