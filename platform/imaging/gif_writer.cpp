/*
 * Turns a picture into GIF bytes in memory. SaveGif takes the palette picture itself or a reduced
 * copy, renumbers its pixels to a compact palette, then hands the colour map and rows to giflib.
 * giflib sends its output through AppendBytes into the caller's vector, and GifFile owns the open
 * handle until it is closed.
 */
#include "platform/imaging/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>

#include "platform/imaging/kit_effects.h"

namespace imaging {

namespace {

// giflib passes back the vector given to EGifOpen as UserData; returning a count other than the
// one requested would signal a write error.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// The file, closed however the writing ends.
struct GifFile {
  GifFileType* gif = nullptr;
  ~GifFile() {
    if (gif) EGifCloseFile(gif, nullptr);
  }
  bool Close() {
    int error = 0;
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    // Cleared even when closing failed, so the destructor does not close the handle again.
    gif = nullptr;
    return closed;
  }
};

}  // namespace

CodecError SaveGif(const RasterImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!image.IsAllocated() || image.Width() <= 0 || image.Height() <= 0) return CodecError::WriteFailed;
  if (image.Width() > 65535 || image.Height() > 65535) return CodecError::TooLarge;

  RasterImage reduced;
  const RasterImage* source = &image;
  // The reduction works on a copy because the caller's picture is const.
  if (image.BitsPerPixel() > 8 || image.Palette().empty()) {
    reduced = image;
    if (!ChangeBitsPerPixel(reduced, 8, 256)) return CodecError::WriteFailed;
    source = &reduced;
  }
  const std::vector<RGBQUAD>& full = source->Palette();
  if (full.empty() || full.size() > 256) return CodecError::WriteFailed;
  const int w = source->Width(), h = source->Height();
  // Only the entries the pixels use, in their order: a smaller colour map
  // and shorter codes.
  std::vector<int> slot(full.size(), -1);
  std::vector<RGBQUAD> palette;
  std::vector<GifPixelType> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Clamping keeps a pixel index beyond the palette from reading outside slot; such a pixel
      // takes the last colour.
      const int index = std::clamp(source->GetPixelIndex(x, y), 0, static_cast<int>(full.size()) - 1);
      // Slots are given in scan order: indices 7, 7, 3 become 0, 0, 1.
      if (slot[index] < 0) {
        slot[index] = static_cast<int>(palette.size());
        palette.push_back(full[index]);
      }
      pixels[static_cast<std::size_t>(y) * w + x] = static_cast<GifPixelType>(slot[index]);
    }

  // A colour map holds a power of two entries, two at least.
  int entries = 2, depth = 1;
  // Five colours give 8 entries and depth 3; the spare entries are filled with black below.
  while (entries < static_cast<int>(palette.size())) {
    entries *= 2;
    ++depth;
  }
  ColorMapObject* map = GifMakeMapObject(entries, nullptr);
  if (!map) return CodecError::WriteFailed;
  for (int i = 0; i < entries; ++i) {
    const RGBQUAD q = i < static_cast<int>(palette.size()) ? palette[i] : RGBQUAD{0, 0, 0, 0};
    map->Colors[i] = GifColorType{q.rgbRed, q.rgbGreen, q.rgbBlue};
  }

  GifFile file;
  int error = 0;
  file.gif = EGifOpen(&out, AppendBytes, &error);
  if (!file.gif) {
    GifFreeMapObject(map);
    return CodecError::WriteFailed;
  }
  EGifSetGifVersion(file.gif, true);
  bool ok = EGifPutScreenDesc(file.gif, w, h, depth, 0, map) == GIF_OK &&
            EGifPutImageDesc(file.gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  GifFreeMapObject(map);  // the file keeps its own copy
  for (int y = 0; ok && y < h; ++y)
    ok = EGifPutLine(file.gif, pixels.data() + static_cast<std::size_t>(y) * w, w) == GIF_OK;
  // Close stands first so that it runs even after a failed row, and its own failure also counts.
  ok = file.Close() && ok;
  if (!ok) {
    out.clear();
    return CodecError::WriteFailed;
  }
  return CodecError::None;
}

}  // namespace imaging
