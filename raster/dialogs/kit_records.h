// The effect dialogs of the Bitmap menu and of the colour modes of the
// picture tools: each edits a record of 32-bit words (word 0 the record's
// size in bytes, the picture at offset 4) that its processing then reads.
// This file knows each record's size, the values it opens with, the words
// its dialog offers and the pixel operation that reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/raster_image.h"

namespace kit {

enum class Effect {
  Wind,
  Swirl,
  Wave,
  Emboss,
  Mosaic,
  Pixelate,
  Ripple,
  Spherize,
  Cylindrical,
  Impressionist,
  ColourResolution,
  Tint,
  IntensityDetect,
  Posterize,
  ColourReduction,
  Polar,
  ZoomWave,
  RadialWave,
  WaveShear,
  Bending,
  FreeHandWave,
};

// A dialog accepted returns this.
inline constexpr int kAccepted = 100;

struct Record {
  std::vector<std::int32_t> words;
  RasterImage* bitmap = nullptr;  // the picture the record is for (offset 4)
  std::int32_t& at(int offset) { return words.at(static_cast<size_t>(offset / 4)); }
  std::int32_t at(int offset) const { return words.at(static_cast<size_t>(offset / 4)); }
};

// One word the dialog lets the user change.
struct Field {
  int offset;
  unsigned label;  // string id
  int low, high;
  bool centre = false;  // a centre coordinate, in the picture's pixels
};

struct Description {
  Effect effect;
  unsigned command;  // Bitmap-menu command, 0 for the tools' dialogs
  unsigned title;    // string id
  int size;          // bytes
  std::vector<Field> fields;
};

const std::vector<Description>& Descriptions();
const Description* Find(Effect effect);
const Description* FindCommand(unsigned command);

// The default centre of the centred effects: half the region's bounding
// rectangle when the picture has one, else half the picture (w x h pixels
// as stored); width and height exchange places for the rotated view
// perspectives 5 to 8 (pictures read from files in such an order).
CPoint DefaultCentre(int w, int h, int viewPerspective, const CRect* region = nullptr);

// A zeroed record of the effect's size with the size, the picture and the
// opening values written.
Record Open(Effect effect, RasterImage& image, const CRect* region = nullptr);

// Runs the effect's operation on image with the record's words. False when
// the operation refused.
bool Apply(Effect effect, const Record& record, RasterImage& image);

}  // namespace kit
