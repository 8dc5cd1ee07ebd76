/*
 * Runs picture effects from records, arrays of four-byte words addressed by byte offset. Two
 * tables drive this: Descriptions gives an effect's command, record size and editable words with
 * their ranges, Openings the values that words start with. Open finds the description, sizes a
 * zeroed record by it and fills in the opening values; Apply later picks the words an effect needs
 * and hands them to the imaging function. An offset therefore has to mean the same in both tables
 * and in Apply's switch.
 */
#include "raster/dialogs/kit_records.h"

#include "platform/imaging/image_effects.h"
#include "platform/imaging/kit_distortions.h"
#include "platform/imaging/kit_effects.h"

#include <algorithm>

namespace kit {

namespace {

// Labels of the words (string ids of the dialogs' own table).
enum : unsigned {
  kLabelAngle = 2164001,
  kLabelAmplitude = 2164002,
  kLabelWavelength = 2164003,
  kLabelDirection = 2164004,
  kLabelCentreX = 2164005,
  kLabelCentreY = 2164006,
  kLabelDepth = 2164007,
  kLabelSize = 2164008,
  kLabelBits = 2164009,
  kLabelColours = 2164010,
  kLabelHue = 2164011,
  kLabelLow = 2164012,
  kLabelHigh = 2164013,
  kLabelChannel = 2164014,
  kLabelStrength = 2164015,
  kLabelLevels = 2164016,
  kTitleColourCount = 2164017,
  kLabelCellWidth = 2164018,
  kLabelCellHeight = 2164019,
  kLabelStrength100 = 2164020,
  kLabelScatterX = 2164021,
  kLabelScatterY = 2164022,
  kLabelAmplitudePercent = 2164023,
  kLabelPhase = 2164024,
  kLabelQuarter = 2164025,
  kLabelThreeQuarters = 2164026,
  kLabelScale = 2164027,
  // The ids from here on serve Punch alone.
  kLabelFewestHoles = 2164050,
  kLabelMostHoles = 2164051,
  kLabelHoleMinWidth = 2164052,
  kLabelHoleMinHeight = 2164053,
  kLabelHoleMaxWidth = 2164054,
  kLabelHoleMaxHeight = 2164055,
  kLabelPageSide = 2164056,
  kSideLeft = 2164057,
  kSideRight = 2164058,
  kSideTop = 2164059,
  kSideBottom = 2164060,
};

// Open swaps these marks for values taken from the picture or region. They are negative while the
// literal presets are zero or more, so a mark cannot be mistaken for a value; a new preset must
// keep clear of them.
constexpr int kMarkCentreX = -1000001;  // opening value: the default centre
constexpr int kMarkCentreY = -1000002;
constexpr int kMarkBits = -1000003;     // opening value: the picture's depth
constexpr int kMarkWidth = -1000004;    // opening value: the picture's width
constexpr int kMarkHeight = -1000005;   // opening value: the picture's height

// offset counts bytes from the start of the record, so it is a multiple of 4; value is a literal
// or one of the marks above.
struct Preset {
  int offset, value;
};

// A word without a preset opens at 0, because Open zeroes the record first; WaveShear's amplitude
// at 12 is such a word.
struct Opening {
  Effect effect;
  std::vector<Preset> presets;
};

// Built on the first call and shared after that. Rows are found by effect, so their order is free,
// but an offset has to lie below the record size in Descriptions, which is all the room Open
// makes. Some preset words, such as Wave's 24 and 28, are not read by Apply.
const std::vector<Opening>& Openings() {
  static const std::vector<Opening> o = {
      {Effect::Wind, {{12, 1}, {24, 12}}},
      {Effect::Swirl, {{16, kMarkCentreX}, {20, kMarkCentreY}, {24, 12}}},
      {Effect::Wave, {{12, 1}, {16, 100}, {20, 0}, {24, 100}, {28, 100}, {36, 0}, {40, 12}}},
      {Effect::Emboss, {{12, 0}, {16, 0}, {20, 12}}},
      {Effect::Mosaic, {{12, 3}, {16, 12}}},
      {Effect::Pixelate, {{12, 1}, {16, 1}, {20, 100}, {24, kMarkCentreX}, {28, kMarkCentreY}, {32, 2578}, {36, 12}}},
      {Effect::Ripple, {{12, 0}, {16, 1}, {20, 0}, {24, 0}, {28, kMarkCentreX}, {32, kMarkCentreY}, {40, 0}, {44, 12}}},
      {Effect::Spherize, {{12, 0}, {16, kMarkCentreX}, {20, kMarkCentreY}, {28, 16}, {32, 12}}},
      {Effect::Impressionist, {{12, 1}, {16, 1}, {20, 12}}},
      {Effect::Cylindrical, {{12, 0}, {16, 0}, {20, 12}}},
      {Effect::ColourResolution, {{12, kMarkBits}, {16, 0x200}, {24, 60}, {28, 0x3FFFFFFF}}},
      {Effect::Tint, {{12, 0}, {16, 12}}},
      {Effect::IntensityDetect, {{12, 128}, {16, 255}, {20, 0}, {24, 0}, {28, 0xFFFFFF}, {32, 12}}},
      {Effect::Posterize, {{12, 2}, {16, 12}}},
      {Effect::ColourReduction, {{12, 2}, {16, 12}}},
      {Effect::Polar, {{12, 0}, {16, 0}, {20, 12}}},
      {Effect::ZoomWave, {{12, 1}, {16, 1}, {28, kMarkCentreX}, {32, kMarkCentreY}, {40, 0}, {44, 12}}},
      {Effect::RadialWave, {{12, 1}, {16, 100}, {20, 0}, {24, kMarkCentreX}, {28, kMarkCentreY}, {36, 1}, {40, 12}}},
      {Effect::WaveShear, {{20, 50}, {28, 16}, {32, 12}}},
      {Effect::Bending, {{12, 0}, {16, kMarkCentreX}, {20, kMarkCentreY}, {24, 0}, {28, 16}, {32, 12}}},
      {Effect::FreeHandWave, {{20, 100}, {24, 100}, {36, 1}, {40, 12}}},
      // The hole finder's own record of 48 bytes at offset 12; word 48
      // would hold the address of a region buffer of 164 bytes, which is
      // not used here (the command asks for the holes to be removed).
      {Effect::Punch,
       {{12, 48}, {16, 193}, {20, 2}, {24, 4}, {28, 1}, {32, 1}, {36, 2}, {40, 2}, {44, 1}, {48, 0}, {52, 164}, {68, 12}}},
      {Effect::Picturize, {{12, 10}, {16, 10}, {20, 2}, {24, kMarkWidth}, {28, kMarkHeight}, {32, 0}}},
  };
  return o;
}

}  // namespace

// A row holds the effect, its command, its title, the record size in bytes and the editable words,
// each with offset, label and range. Effects whose command is 0 cannot be reached through
// FindCommand, only through Find. A word left out here can still have an opening value, as
// Bending's word 20 does.
const std::vector<Description>& Descriptions() {
  static const std::vector<Description> d = {
      {Effect::Wind, 33426, 133426, 36, {{12, kLabelStrength, 1, 100}, {16, kLabelDirection, 0, 1}}},
      {Effect::Swirl,
       33430,
       133430,
       36,
       {{12, kLabelAngle, -720, 720}, {16, kLabelCentreX, 0, 100000, true}, {20, kLabelCentreY, 0, 100000, true}}},
      {Effect::Wave,
       33431,
       133431,
       52,
       {{12, kLabelAmplitude, 0, 1000}, {16, kLabelWavelength, 1, 10000}, {20, kLabelDirection, 0, 1}}},
      {Effect::Emboss, 33434, 133434, 32, {{12, kLabelDepth, 0, 1000}, {16, kLabelDirection, 0, 7}}},
      {Effect::Mosaic, 33442, 133442, 28, {{12, kLabelSize, 1, 500}}},
      {Effect::Pixelate, 33441, 133441, 48, {{12, kLabelCellWidth, 1, 500}, {16, kLabelCellHeight, 1, 500}}},
      {Effect::Ripple,
       33436,
       133436,
       56,
       {{12, kLabelAmplitude, 0, 1000},
        {16, kLabelWavelength, 1, 10000},
        {28, kLabelCentreX, 0, 100000, true},
        {32, kLabelCentreY, 0, 100000, true}}},
      {Effect::Spherize,
       33439,
       133439,
       44,
       {{12, kLabelStrength100, -100, 100}, {16, kLabelCentreX, 0, 100000, true}, {20, kLabelCentreY, 0, 100000, true}}},
      {Effect::Cylindrical, 33438, 133438, 32, {{12, kLabelStrength100, -100, 100}, {16, kLabelDirection, 0, 1}}},
      {Effect::Impressionist, 33440, 133440, 32, {{12, kLabelScatterX, 0, 100}, {16, kLabelScatterY, 0, 100}}},
      {Effect::ColourResolution, 0, 133120, 40, {{12, kLabelBits, 1, 32}, {20, kLabelColours, 0, 256}}},
      {Effect::Tint, 0, 133130, 28, {{12, kLabelHue, 0, 359}}},
      {Effect::IntensityDetect,
       0,
       133132,
       44,
       {{12, kLabelLow, 0, 255}, {16, kLabelHigh, 0, 255}, {20, kLabelChannel, 0, 3}}},
      {Effect::Posterize, 0, 133129, 28, {{12, kLabelLevels, 2, 256}}},
      {Effect::ColourReduction, 0, kTitleColourCount, 28, {{12, kLabelColours, 2, 256}}},
      {Effect::Polar, 33427, 133427, 32, {{12, kLabelDirection, 0, 1}}},
      {Effect::ZoomWave,
       33428,
       133428,
       56,
       {{12, kLabelAmplitudePercent, -100, 100},
        {16, kLabelWavelength, 1, 10000},
        {28, kLabelCentreX, 0, 100000, true},
        {32, kLabelCentreY, 0, 100000, true}}},
      {Effect::RadialWave,
       33429,
       133429,
       52,
       {{12, kLabelAmplitude, -1000, 1000},
        {16, kLabelWavelength, 1, 10000},
        {20, kLabelPhase, 0, 359},
        {24, kLabelCentreX, 0, 100000, true},
        {28, kLabelCentreY, 0, 100000, true}}},
      {Effect::WaveShear, 33432, 133432, 44, {{12, kLabelAmplitude, -1000, 1000}, {16, kLabelDirection, 0, 1}}},
      {Effect::Bending,
       33437,
       133437,
       44,
       {{12, kLabelStrength100, -100, 100}, {16, kLabelCentreX, 0, 100000, true}}},
      {Effect::FreeHandWave,
       33425,
       133425,
       52,
       {{12, kLabelQuarter, -1000, 1000},
        {16, kLabelThreeQuarters, -1000, 1000},
        {20, kLabelScale, 0, 1000},
        {24, kLabelWavelength, 1, 10000},
        {28, kLabelDirection, 0, 1}}},
      {Effect::Punch,
       33435,
       133435,
       80,
       {{20, kLabelFewestHoles, 0, 100},
        {24, kLabelMostHoles, 0, 100},
        {28, kLabelHoleMinWidth, 0, 10000},
        {32, kLabelHoleMinHeight, 0, 10000},
        {36, kLabelHoleMaxWidth, 0, 10000},
        {40, kLabelHoleMaxHeight, 0, 10000},
        {44, kLabelPageSide, 1, 4, false, {kSideLeft, kSideRight, kSideTop, kSideBottom}}}},
      {Effect::Picturize,
       33443,
       133443,
       44,
       {{12, kLabelCellWidth, 1, 500}, {16, kLabelCellHeight, 1, 500}}},
  };
  return d;
}

// The pointer leads into the static table, so the caller does not own it; null means the effect
// has no row.
const Description* Find(Effect effect) {
  for (const Description& d : Descriptions())
    if (d.effect == effect) return &d;
  return nullptr;
}

// Several rows carry command 0, so without the test for 0 a caller passing 0 would get
// ColourResolution, the first of them.
const Description* FindCommand(unsigned command) {
  for (const Description& d : Descriptions())
    if (command != 0 && d.command == command) return &d;
  return nullptr;
}

// A region gives half its own width and height, measured from its corner and not from the
// picture's: left 100 and right 300 give x = 100. Without a region, views 5 to 8 trade width and
// height first, so 300 x 200 gives (100, 150).
CPoint DefaultCentre(int w, int h, int view, const CRect* region) {
  if (region) return CPoint((region->right - region->left) / 2, (region->bottom - region->top) / 2);
  if (view >= 5 && view <= 8) std::swap(w, h);
  return CPoint(w / 2, h / 2);
}

// An effect missing from Descriptions yields the default Record. Otherwise the record keeps the
// picture's address, so the picture has to outlive the use of that pointer.
Record Open(Effect effect, RasterImage& image, const CRect* region) {
  Record r;
  const Description* d = Find(effect);
  if (!d) return r;
  // Size 36 gives 9 words, the last at offset 32.
  r.words.assign(static_cast<size_t>(d->size / 4), 0);
  r.bitmap = &image;
  r.at(0) = d->size;
  const CPoint centre = DefaultCentre(image.Width(), image.Height(), image.ViewPerspective(), region);
  for (const Opening& o : Openings()) {
    if (o.effect != effect) continue;
    // Swirl on an unturned 200 x 100 picture without a region gets 100 at 16, 50 at 20 and the
    // literal 12 at 24.
    for (const Preset& p : o.presets)
      r.at(p.offset) = p.value == kMarkCentreX ? centre.x
                       : p.value == kMarkCentreY ? centre.y
                       : p.value == kMarkBits    ? image.BitsPerPixel()
                       : p.value == kMarkWidth   ? image.Width()
                       : p.value == kMarkHeight  ? image.Height()
                                                 : p.value;
  }
  return r;
}

// Words pass to the imaging functions as they stand; the ranges in Descriptions are not applied
// here. An effect with no case leaves the switch and gives false.
bool Apply(Effect effect, const Record& r, RasterImage& image) {
  switch (effect) {
    case Effect::Wind:
      return imaging::Wind(image, r.at(12), r.at(16));
    case Effect::Swirl:
      return imaging::Swirl(image, r.at(12), r.at(16), r.at(20));
    case Effect::Wave:
      return imaging::Wave(image, r.at(12), r.at(16), r.at(20));
    case Effect::Emboss:
      // The record keeps depth before direction, while the function takes the direction first.
      return imaging::Emboss(image, r.at(16), r.at(12));
    case Effect::Mosaic:
      return imaging::Mosaic(image, r.at(12));
    case Effect::ColourResolution:
      // The flags word (dithering choices) is not read: the median cut
      // needs none.
      return imaging::ChangeBitsPerPixel(image, r.at(12), r.at(20));
    case Effect::Pixelate:
      return imaging::Pixelate(image, r.at(12), r.at(16));
    case Effect::Ripple:
      // Words 20 and 24 are skipped; they open at 0 and are not among the editable words.
      return imaging::Ripple(image, r.at(12), r.at(16), r.at(28), r.at(32));
    case Effect::Spherize:
      return imaging::Spherize(image, r.at(12), r.at(16), r.at(20));
    case Effect::Cylindrical:
      return imaging::Cylindrical(image, r.at(12), r.at(16));
    case Effect::Impressionist:
      return imaging::Impressionist(image, r.at(12), r.at(16));
    case Effect::Tint:
      return imaging::Tint(image, r.at(12));
    case Effect::IntensityDetect:
      // The colours from words 24 and 28 go before the channel from word 20, so the arguments do
      // not follow the record's order.
      return imaging::IntensityDetect(image, r.at(12), r.at(16), static_cast<COLORREF>(r.at(24)),
                                      static_cast<COLORREF>(r.at(28)), r.at(20));
    case Effect::Posterize:
      return imaging::Posterize(image, r.at(12));
    case Effect::ColourReduction:
      return imaging::ReduceColours(image, r.at(12));
    // Polar reads the direction only (word 16, the dialog's flags, is not
    // needed); wave shear its amplitude and direction; bending bends the
    // columns, so its row of the centre (word 20) is not read.
    case Effect::Polar:
      return imaging::Polar(image, r.at(12));
    case Effect::ZoomWave:
      return imaging::ZoomWave(image, r.at(12), r.at(16), r.at(28), r.at(32));
    case Effect::RadialWave:
      return imaging::RadialWave(image, r.at(12), r.at(16), r.at(20), r.at(24), r.at(28));
    case Effect::WaveShear:
      return imaging::WaveShear(image, r.at(12), r.at(16));
    case Effect::Bending:
      return imaging::Bending(image, r.at(12), r.at(16));
    case Effect::FreeHandWave:
      return imaging::FreeHandWave(image, r.at(12), r.at(16), r.at(20), r.at(24), r.at(28));
    case Effect::Punch:
      return imaging::RemovePunchHoles(image, PunchSettingsOf(r)).removed;
    case Effect::Picturize: {
      // The pictures are read from the folder anew on each call and dropped at the end; a caller
      // that already holds them can go straight to ApplyPicturize. A folder that is not Ready
      // gives false before the image is touched.
      std::vector<imaging::MosaicPicture> pictures;
      if (imaging::LoadMosaicPictures(r.folder, PicturizeReadLimit(r), pictures) != imaging::MosaicFolder::Ready)
        return false;
      return ApplyPicturize(r, pictures, image);
    }
  }
  return false;
}

imaging::PunchSettings PunchSettingsOf(const Record& r) {
  imaging::PunchSettings s;
  // Bits 2 and 4 are cleared whatever the record says: 199 becomes 193, while the opening value
  // 193 has neither and passes unchanged.
  s.flags = r.at(16) & ~(2 | 4);
  s.minCount = r.at(20), s.maxCount = r.at(24);
  s.minWidth = r.at(28), s.minHeight = r.at(32);
  s.maxWidth = r.at(36), s.maxHeight = r.at(40);
  s.side = r.at(44);
  return s;
}

bool ApplyPicturize(const Record& r, const std::vector<imaging::MosaicPicture>& pictures, RasterImage& image) {
  // Bit 1 is forced on, so the opening value 2 goes out as 3; the other bits pass unchanged.
  return imaging::Picturize(image, pictures, r.at(12), r.at(16), r.at(20) | 1);
}

// The longer cell side decides: a 30 x 12 cell gives 60, and a 4 x 3 cell gives 16 because of the
// lower bound.
int PicturizeReadLimit(const Record& r) {
  // Twice the cell, so that the middle part cut to the cell's shape is
  // still brought down, not blown up.
  return std::max(16, 2 * std::max(r.at(12), r.at(16)));
}

}  // namespace kit
