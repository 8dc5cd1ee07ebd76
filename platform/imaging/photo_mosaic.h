// A photo mosaic: the picture cut into cells, each replaced by the source
// picture whose mean colour is nearest to the cell's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/raster_image.h"

namespace imaging {

struct MosaicPicture {
  std::string name;     // file name within the folder
  COLORREF mean = 0;    // mean colour of the whole picture (truncated)
  RasterImage picture;  // 24-bit, its larger side brought down to the limit
};

enum class MosaicFolder {
  Ready,          // at least one picture was read
  Unreadable,     // no such folder, or it cannot be listed
  Empty,          // the folder holds no file
  NoPicture,      // no file of it reads as a picture
};

// Reads the pictures of folder in name order (not its sub-folders); files
// that do not read as pictures are skipped and counted in *skipped. Each
// picture larger than limit pixels (limit > 0) is brought down to it on its
// larger side, its mean taken before.
MosaicFolder LoadMosaicPictures(const std::filesystem::path& folder, int limit, std::vector<MosaicPicture>& out,
                                int* skipped = nullptr);

// Bit 0 of the flags: each picture keeps its proportions, its middle part
// cut to the cell's shape; clear, it is stretched to the cell.
inline constexpr int kMosaicKeepProportions = 1;

// Cells of cellWidth x cellHeight pixels from the top-left corner (those of
// the right and bottom edges cut short): each takes the picture whose mean
// colour is nearest to the cell's mean (squared distance in red, green and
// blue; the first in name order on a tie), resampled to the cell. The
// picture keeps its size and becomes true-colour. False without pictures
// or with a cell under one pixel.
bool Picturize(RasterImage& image, const std::vector<MosaicPicture>& pictures, int cellWidth, int cellHeight,
               int flags);

}  // namespace imaging
