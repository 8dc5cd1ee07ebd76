// The effect dialogs of the Bitmap menu and of the colour modes of the
// picture tools: each edits a record of 32-bit words (word 0 the record's
// size in bytes, the picture at offset 4) that its processing then reads.
// This file knows each record's size, the values it opens with, the words
// its dialog offers and the pixel operation that reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/raster_image.h"
#include "platform/imaging/photo_mosaic.h"
#include "platform/imaging/punch_holes.h"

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
  Punch,
  Picturize,
};

// A dialog accepted returns this.
inline constexpr int kAccepted = 100;

struct Record {
  std::vector<std::int32_t> words;
  RasterImage* bitmap = nullptr;  // the picture the record is for (offset 4)
  std::string folder;             // the mosaic's folder of source pictures
  std::int32_t& at(int offset) { return words.at(static_cast<size_t>(offset / 4)); }
  std::int32_t at(int offset) const { return words.at(static_cast<size_t>(offset / 4)); }
};

// One word the dialog lets the user change.
struct Field {
  int offset;
  unsigned label;  // string id
  int low, high;
  bool centre = false;  // a centre coordinate, in the picture's pixels
  // When not empty, the word is chosen from these texts (string ids), the
  // first giving low.
  std::vector<unsigned> choices = {};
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
// the operation refused. The mosaic reads its pictures from the record's
// folder.
bool Apply(Effect effect, const Record& record, RasterImage& image);

// The punch-hole settings of a punch record: the inner record at offset 12
// (its flags at 16, the counts at 20 and 24, the smallest hole at 28 and 32,
// the largest at 36 and 40, the side at 44), its flags' bits 1 and 2
// cleared so that the holes are removed.
imaging::PunchSettings PunchSettingsOf(const Record& record);

// The mosaic of a picturize record (cells of words 12 x 16, the flags of
// word 20 with bit 0 set) with the pictures already read.
bool ApplyPicturize(const Record& record, const std::vector<imaging::MosaicPicture>& pictures, RasterImage& image);

// The larger side the mosaic's pictures are brought down to when read for
// the record's cells.
int PicturizeReadLimit(const Record& record);

}  // namespace kit
