// The two tools that run a picture effect on the image clicked: the
// transformation tool (added noise, special effects) and the colour tool
// (colour adjustment, negative, paint effect). The command that picks the
// tool sets its mode. The dialogs are reached through hooks that the
// application installs; without a hook the mode does nothing.
#pragma once

#include <functional>

#include "platform/gfx/raster_image.h"
#include "raster/dialogs/effect_preview.h"
#include "raster/dialogs/effect_settings.h"
#include "raster/dialogs/kit_records.h"
#include "raster/tools/raster_tool.h"
#include "tools/tool.h"

class EBitmap;

// Strings of these tools.
enum : UINT {
  kStrNeedsSixteenBits = 2560,  // the paint effect needs 16 bits a pixel or more
};

class SToolTransBmp : public STool {
 public:
  // Modes: 0 colour resolution, 1 added noise, 2 special effects,
  // 3 posterise.
  enum : int { kModeColourResolution = 0, kModeNoise = 1, kModeSpecialEffects = 2, kModePosterise = 3 };
  SToolTransBmp() : STool(kToolTransBmp) {}
  const char* GetName() const override { return "SToolTransBmp"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  int m_mode = 0;
};

class SToolModifColorBmp : public STool {
 public:
  // Modes: 0 colour adjustment, 1 tint, 2 intensity detection, 3 negative,
  // 4 paint effect.
  enum : int {
    kModeColourAdjustment = 0,
    kModeTint = 1,
    kModeIntensityDetect = 2,
    kModeNegative = 3,
    kModePaintEffect = 4
  };
  SToolModifColorBmp() : STool(kToolModifColorBmp) {}
  const char* GetName() const override { return "SToolModifColorBmp"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  int m_mode = 0;
};

namespace rastertool {

// The dialogs of these tools. Each gets the picture to preview (reduced when
// large) and the region outlines in its pixels, rows from its lower edge;
// true when the user accepted, with the chosen settings.
struct EffectDialogHooks {
  std::function<bool(SView*, const RasterImage&, const effects::Outlines&, effects::SpecialEffects*)> specialEffects;
  std::function<bool(SView*, const RasterImage&, const effects::Outlines&, effects::ColourAdjustment*)> colourAdjustment;
  std::function<bool(SView*, const RasterImage&, const effects::Outlines&, int* zone)> paintEffect;
  std::function<bool(SView*, int* amount, int* channel)> noise;
  // The word dialogs (colour resolution, posterise, tint, intensity): edits
  // the record opened for the picture; true when accepted.
  std::function<bool(SView*, kit::Effect, kit::Record*)> words;
};
EffectDialogHooks& EffectDialogs();

// The picture a preview dialog is handed: a copy reduced so that its larger
// side is the limit, or the image's own picture when it is not larger; and
// the region outlines mapped onto it (x' = (x - left) / (right - left) x W,
// y' = (y - lower) / (upper - lower) x H, truncated, W and H the exact
// reduced size). *reduced holds the copy when one was made.
const RasterImage& PreviewPicture(EBitmap* image, int limit, RasterImage* reduced, effects::Outlines* outlines);

}  // namespace rastertool

// Creates the two tools once and registers them under their ids.
void EnsureEffectToolsRegistered();
SToolTransBmp& TransBmpTool();
SToolModifColorBmp& ModifColorBmpTool();
