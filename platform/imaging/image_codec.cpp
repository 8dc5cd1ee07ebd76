/*
 * Decodes PNG, JPEG, TIFF and BMP bytes into a RasterImage and encodes one back, with Qt's image
 * reader taking the remaining formats. The format is picked from the leading bytes; the file name
 * only adds a hint or an early refusal when those bytes are not recognised. Loading runs from the
 * whole file in memory through loadBytes to one decoder, then finishLoad applies the depth and
 * colour order asked for. Saving encodes into memory first and then writes the file atomically.
 * Pictures are built in a local image and handed over only on success, so a failed load leaves the
 * caller's image as it was.
 */
#include "platform/imaging/image_codec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include "platform/imaging/tiff_on_demand.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/raster_ops.h"

namespace imaging {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The sides are tested before the area, so the product is formed only from sides already within
// kMaxSide. The long long parameters take unsigned 32-bit sizes from file headers without
// wrapping. Zero and negative sides are refused.
bool sizeAccepted(long long w, long long h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxResultPixels;
}

// Dots per inch of a stated number of pixels per metre (0 stays 0).
int dpiFromPerMetre(double ppm) { return ppm > 0 ? static_cast<int>(std::lround(ppm * 0.0254)) : 0; }

std::vector<RGBQUAD> greyPalette(int entries) {
  std::vector<RGBQUAD> p(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    // Spreads the levels evenly from 0 to 255: 4 entries give 0, 85, 170, 255 and 16 entries go up
    // in steps of 17. A single entry would divide by zero, so it becomes black.
    const BYTE v = static_cast<BYTE>(entries == 1 ? 0 : i * 255 / (entries - 1));
    p[static_cast<std::size_t>(i)] = RGBQUAD{v, v, v, 0};
  }
  return p;
}

// The bytes are widened to unsigned before the shift; a plain byte promotes to int, and a first
// byte of 0x80 or more shifted by 24 would run into the sign bit.
std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void putLe16(Bytes& b, unsigned v) {
  // Low byte first, and bits above the sixteenth are dropped.
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void putLe32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Swaps the first and third byte of every pixel of a 24 or 32-bit row.
void swapRedBlue(BYTE* row, int width, int step) {
  for (int x = 0; x < width; ++x) std::swap(row[x * step], row[x * step + 2]);
}

// Blends a colour channel over white.
BYTE overWhite(int c, int a) { return static_cast<BYTE>((c * a + 255 * (255 - a) + 127) / 255); }

// Final touches shared by the decoders: depth and colour order asked for.
CodecError finishLoad(RasterImage& built, RasterImage& image, int bitsPerPixel, ColorOrder order) {
  // A depth of 0 or less keeps the depth the decoder chose. The depth is changed before the colour
  // order, because a paletted image has no byte order to swap until it has become 24 or 32 bits.
  if (bitsPerPixel > 0 && bitsPerPixel != built.BitsPerPixel()) {
    if (!built.ChangeColorResolution(bitsPerPixel)) return CodecError::Unsupported;
  }
  if (built.BitsPerPixel() >= 24 && built.Order() != order) built.ChangeColorOrder(order);
  // The caller's image is replaced only here, after the depth change has succeeded.
  image = std::move(built);
  return CodecError::None;
}

// ---------------------------------------------------------------------------
// Orientation: cameras and phones store a picture as the sensor read it and
// say in a tag (EXIF and TIFF Orientation, 1 to 8) how to turn it to show
// it. 1 is upright; 2 mirrored; 3 turned half round; 4 upside down; 5 to 8
// have rows and columns exchanged: 5 as in a mirror on the diagonal, 6 to
// be turned a quarter clockwise, 7 as 5 on the other diagonal, 8 to be
// turned a quarter anticlockwise.

bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Turns a decoded picture upright as its orientation tag asks; the
// resolutions follow the sides. Unknown values leave it as stored.
bool turnUpright(RasterImage& image, int orientation) {
  // 1 needs no work, and a value outside 1 to 8 is treated like 1, so this counts as success.
  if (orientation < 2 || orientation > 8) return true;
  if (orientationSwapsSides(orientation)) {
    // 6 and 5 (6 mirrored) a quarter clockwise, 8 and 7 (8 mirrored) a
    // quarter anticlockwise; quarter turns move the pixels exactly and
    // exchange the resolutions with the sides.
    const int hundredths = orientation == 5 || orientation == 6 ? 9000 : 27000;
    // The angle is in hundredths of a degree, so 27000 is three quarters clockwise, the same as
    // one quarter anticlockwise.
    if (!Rotate(image, hundredths, true, RGB(255, 255, 255))) return false;
    // The mirroring must follow the turn. For orientation 5 a pixel at column x, row y goes by the
    // clockwise turn to column H-1-y, row x, and the mirroring then puts it at column y, row x,
    // which is the exchange on the main diagonal.
    if (orientation == 5 || orientation == 7) image.Reverse();
    return true;
  }
  // Orientation 3 passes through both this line and the next: mirroring left to right and then top
  // to bottom equals half a turn.
  if (orientation == 2 || orientation == 3) image.Reverse();
  if (orientation == 3 || orientation == 4) image.Flip();
  return true;
}

// The Orientation tag (0x0112) of the first directory of an EXIF block
// ("Exif\0\0" and a TIFF header); 1 when there is none or it is damaged.
int exifOrientation(const std::uint8_t* d, std::size_t n) {
  // 14 bytes are the 6-byte prefix plus the 8-byte TIFF header, so the fixed reads up to the
  // directory offset stay inside the block.
  if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return 1;
  // Offsets within the block count from the TIFF header, so the prefix is stepped over and the
  // length shortened with it.
  d += 6;
  n -= 6;
  bool little = false;
  if (d[0] == 'I' && d[1] == 'I') little = true;
  else if (!(d[0] == 'M' && d[1] == 'M')) return 1;
  auto u16 = [&](std::size_t at) {
    return little ? static_cast<unsigned>(d[at] | (d[at + 1] << 8)) : static_cast<unsigned>((d[at] << 8) | d[at + 1]);
  };
  auto u32 = [&](std::size_t at) { return little ? le32(d + at) : be32(d + at); };
  if (u16(2) != 42) return 1;
  const std::uint32_t ifd = u32(4);
  // The directory cannot start inside the 8-byte header, and two bytes must remain for its entry
  // count. n is at least 8 here, so n - 2 does not wrap.
  if (ifd < 8 || ifd > n - 2) return 1;
  const unsigned count = u16(ifd);
  for (unsigned i = 0; i < count; ++i) {
    // An entry takes 12 bytes: tag, type, count and value. With the directory at 8, entry 0 starts
    // at 10 and entry 1 at 22.
    const std::size_t e = ifd + 2 + static_cast<std::size_t>(i) * 12;
    // The stated count is not relied on; each entry is checked against the end of the block before
    // it is read.
    if (e + 12 > n) return 1;
    if (u16(e) != 0x0112) continue;
    const unsigned type = u16(e + 2);
    unsigned v = 0;
    // A SHORT sits in the first two bytes of the 4-byte value field in either byte order, so
    // reading it as a LONG would give the wrong number in a big-endian block.
    if (type == 3) v = u16(e + 8);          // SHORT, as the standard has it
    else if (type == 4) v = u32(e + 8);     // LONG, from careless writers
    else return 1;
    return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// PNG

struct PngSource {
  // Borrowed from the caller, not owned; the bytes must stay in place until the decoder is
  // destroyed.
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void pngReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  // pos never passes size, so the subtraction cannot wrap. png_error does not return: it jumps
  // back to the setjmp in pngDecode, and the copy below is not reached.
  if (n > s->size - s->pos) png_error(png, "truncated");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

void pngWarnFn(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return. The jump lands in the setjmp of pngDecode
// or pngEncode, which destroys the libpng structures and returns an error code.
[[noreturn]] void pngErrorFn(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Target depth of a PNG's pixels: palette and grey images keep their depth
// (2 bits become 4), colour images become 24 bits.
int pngTargetDepth(int colorType, int bitDepth) {
  if (colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY) {
    if (bitDepth == 1) return 1;
    // A 2-bit image is widened to 4 bits here, and pngDecode repacks its pixels to match.
    if (bitDepth <= 4) return 4;
    return 8;
  }
  // The alpha is blended away over white, which leaves one grey byte for each pixel.
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) return 8;
  return 24;
}

// Reads the header fields straight from the bytes without libpng, so it also works on the first
// part of a file. pngDecode uses it to refuse a size early, and both take the depth from
// pngTargetDepth, so the information agrees with the decoded image.
CodecError pngInfo(const std::uint8_t* data, std::size_t size, ImageFileInfo& info) {
  // Signature and IHDR, then chunks up to the first IDAT for pHYs.
  if (size < 33 || be32(data + 12) != 0x49484452u) return CodecError::Damaged;
  // After the 8-byte signature come the chunk's length and tag of 4 bytes each, so the width is at
  // 16, the height at 20, the bit depth at 24 and the colour type at 25.
  const std::uint32_t w = be32(data + 16), h = be32(data + 20);
  const int depth = data[24], type = data[25];
  info.format = ImageFormat::Png;
  // The stated size is an unsigned 32-bit number; it is capped so that the cast cannot turn a huge
  // width into a negative one.
  info.width = static_cast<int>(std::min<std::uint32_t>(w, INT32_MAX));
  info.height = static_cast<int>(std::min<std::uint32_t>(h, INT32_MAX));
  info.bitsPerPixel = pngTargetDepth(type, depth);
  // Without pHYs in metres (none, or an aspect ratio only) no resolution is stated.
  info.xResolution = info.yResolution = kUnstatedResolution;
  std::size_t pos = 8;
  // A chunk has 12 bytes besides its data: length, tag and checksum. The walk starts at IHDR
  // itself, whose 13 data bytes take it from 8 to 33.
  while (pos + 12 <= size) {
    const std::uint32_t len = be32(data + pos);
    const std::uint32_t tag = be32(data + pos + 4);
    if (tag == 0x49444154u /* IDAT */) break;
    // The loop condition guarantees that size - pos - 12 does not wrap. A chunk running past the
    // bytes at hand ends the search, which is no error: the caller may have given only the head of
    // a file.
    if (len > size - pos - 12) break;
    // The 9 data bytes start at pos + 8: the horizontal value, the vertical one, then the unit
    // byte at pos + 16, where 1 means metres.
    if (tag == 0x70485973u /* pHYs */ && len == 9 && data[pos + 16] == 1) {
      info.xResolution = dpiFromPerMetre(be32(data + pos + 8));
      info.yResolution = dpiFromPerMetre(be32(data + pos + 12));
    }
    pos += 12 + static_cast<std::size_t>(len);
  }
  return CodecError::None;
}

CodecError pngDecode(const std::uint8_t* data, std::size_t size, RasterImage& out) {
  {
    // Sizes are refused before the decoder allocates anything.
    ImageFileInfo head;
    // A failure of pngInfo is passed over here; libpng then meets the same bytes and its own error
    // decides the result.
    if (pngInfo(data, size, head) == CodecError::None && !sizeAccepted(head.width, head.height))
      return CodecError::TooLarge;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorFn, pngWarnFn);
  if (!png) return CodecError::Damaged;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return CodecError::Damaged;
  }
  PngSource src{data, size, 0};
  // Everything that lives across the jump is made before it.
  RasterImage img;
  Bytes work;
  std::vector<png_bytep> rows;
  // setjmp returns 0 the first time. A png_error raised further down comes back here with 1, and
  // out has not been touched by then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return CodecError::Damaged;
  }
  png_set_read_fn(png, &src, pngReadFn);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  // Checked again with the size libpng itself has read, since that is the one the buffers below
  // are made from.
  if (!sizeAccepted(w, h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return CodecError::TooLarge;
  }
  int xres = kUnstatedResolution, yres = kUnstatedResolution;
  {
    png_uint_32 xppm = 0, yppm = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xppm, &yppm, &unit) && unit == PNG_RESOLUTION_METER) {
      xres = dpiFromPerMetre(xppm);
      yres = dpiFromPerMetre(yppm);
    }
  }
  img.SetResolution(xres, yres);
  const int target = pngTargetDepth(type, depth);
  // Keeps the high byte of 16-bit samples, which fits the 8-bit grey and 24-bit colour targets.
  if (depth == 16) png_set_strip_16(png);
  std::vector<RGBQUAD> pal;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &entries, &count) || count < 1) png_error(png, "no palette");
    for (int i = 0; i < count && i < 256; ++i) pal.push_back(RGBQUAD{entries[i].blue, entries[i].green, entries[i].red, 0});
    // Entries that no pixel value of the target depth can reach are dropped: a 1-bit image with 3
    // entries keeps 2.
    if (static_cast<int>(pal.size()) > (1 << target)) pal.resize(static_cast<std::size_t>(1) << target);
  } else if (type == PNG_COLOR_TYPE_GRAY) {
    // A 2-bit grey image is stored with 4-bit indices, but its values still run only from 0 to 3,
    // so it gets the four levels 0, 85, 170, 255 and not the sixteen of a 4-bit ramp.
    pal = target == 1 ? greyPalette(2) : (depth == 2 ? greyPalette(4) : greyPalette(1 << target));
  } else if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    pal = greyPalette(256);
  }
  // Transparency given by a tRNS chunk (an alpha per palette entry, or the
  // one grey or colour that is transparent) lands on white, as the alpha of
  // an image with an alpha channel does: a logo's transparent background
  // does not turn black.
  png_bytep trnsAlpha = nullptr;
  int trnsCount = 0;
  png_color_16p trnsColour = nullptr;
  const bool keyed = png_get_tRNS(png, info, &trnsAlpha, &trnsCount, &trnsColour) != 0;
  if (keyed && type == PNG_COLOR_TYPE_PALETTE && trnsAlpha) {
    // A tRNS chunk may hold fewer alphas than the palette has entries; the remaining entries stay
    // opaque. Blending the palette here saves touching the pixels.
    for (int i = 0; i < trnsCount && i < static_cast<int>(pal.size()); ++i) {
      RGBQUAD& e = pal[static_cast<std::size_t>(i)];
      e = RGBQUAD{overWhite(e.rgbBlue, trnsAlpha[i]), overWhite(e.rgbGreen, trnsAlpha[i]),
                  overWhite(e.rgbRed, trnsAlpha[i]), 0};
    }
  } else if (keyed && type == PNG_COLOR_TYPE_GRAY && trnsColour && depth <= 8) {
    // Grey pixels are indices into the grey palette (2 bits kept as 4).
    if (trnsColour->gray < pal.size()) pal[trnsColour->gray] = RGBQUAD{255, 255, 255, 0};
  }
  // The key is compared byte by byte later, so it is used only where the samples were 8 bits to
  // begin with and have not been reduced from 16.
  const bool colourKey = keyed && type == PNG_COLOR_TYPE_RGB && trnsColour && depth == 8;
  // The image is laid out from the top, so ScanLine(y) is the y-th row of the file. Colour images
  // have an empty palette and pass null.
  if (!img.Create(static_cast<int>(w), static_cast<int>(h), target, ColorOrder::BGR, VIEW_TOP_LEFT,
                  pal.empty() ? nullptr : &pal))
    png_error(png, "no memory");
  // Images whose rows have the target's layout are decoded straight into the RasterImage. Two-bit
  // indices and images with an alpha channel need repacking or blending and go through the work
  // buffer.
  const bool direct = (type == PNG_COLOR_TYPE_RGB) || ((type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY) && depth != 2);
  if (type == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
  png_set_interlace_handling(png);
  // The transformations must be set before this call and the row size asked for after it, because
  // it is here that libpng works out the size of the transformed rows.
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  rows.resize(h);
  if (direct) {
    // libpng writes rowBytes bytes through each pointer, so a row longer than the image's own
    // would overrun it.
    if (rowBytes > static_cast<std::size_t>(img.BytesPerLine())) png_error(png, "row size");
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = img.ScanLine(static_cast<int>(y));
    png_read_image(png, rows.data());
    if (colourKey) {
      // The rows have been turned to blue, green, red by png_set_bgr, so the key is compared in
      // that order.
      const BYTE kb = static_cast<BYTE>(trnsColour->blue), kg = static_cast<BYTE>(trnsColour->green),
                 kr = static_cast<BYTE>(trnsColour->red);
      for (png_uint_32 y = 0; y < h; ++y) {
        BYTE* d = img.ScanLine(static_cast<int>(y));
        for (png_uint_32 x = 0; x < w; ++x, d += 3)
          if (d[0] == kb && d[1] == kg && d[2] == kr) d[0] = d[1] = d[2] = 255;
      }
    }
  } else {
    // The whole picture is buffered, not one row, because an interlaced file fills the rows over
    // several passes.
    work.resize(rowBytes * h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = work.data() + rowBytes * y;
    png_read_image(png, rows.data());
    for (png_uint_32 y = 0; y < h; ++y) {
      const std::uint8_t* s = rows[y];
      BYTE* d = img.ScanLine(static_cast<int>(y));
      if (depth == 2) {  // 2-bit indices into 4-bit ones
        // Pixels are merged into the row with OR, two to a byte, so it must start as zeros.
        std::memset(d, 0, static_cast<std::size_t>(img.BytesPerLine()));
        for (png_uint_32 x = 0; x < w; ++x) {
          // Four pixels share a source byte, the leftmost in the highest bits. For x = 5 the byte
          // is s[1] and the shift 4; the result goes into d[2], in the low half because x is odd.
          const int v = (s[x >> 2] >> (6 - 2 * (x & 3))) & 3;
          d[x >> 1] = static_cast<BYTE>(d[x >> 1] | ((x & 1) ? v : v << 4));
        }
      } else if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        for (png_uint_32 x = 0; x < w; ++x) d[x] = overWhite(s[2 * x], s[2 * x + 1]);
      } else {  // RGBA
        for (png_uint_32 x = 0; x < w; ++x) {
          const int a = s[4 * x + 3];
          // libpng delivers red, green, blue, alpha here, as png_set_bgr was set only for images
          // without alpha; the order is reversed by hand to fit the BGR image.
          d[3 * x] = overWhite(s[4 * x + 2], a);
          d[3 * x + 1] = overWhite(s[4 * x + 1], a);
          d[3 * x + 2] = overWhite(s[4 * x], a);
        }
      }
    }
  }
  // Reads the chunks after the pixels as well. An error there still jumps to the setjmp, so the
  // picture is handed over only when the file has been read to its end.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out = std::move(img);
  return CodecError::None;
}

void pngWriteFn(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  // Appends to the byte vector given to png_set_write_fn, so the encoded file grows in memory.
  out->insert(out->end(), data, data + n);
}
void pngFlushFn(png_structp) {}

// Images of up to 8 bits are written with their palette, grey ones included; deeper ones become
// 24-bit RGB. out is replaced only once the whole file has been encoded.
CodecError pngEncode(const RasterImage& image, int quality, Bytes& out) {
  const int bpp = image.BitsPerPixel();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorFn, pngWarnFn);
  if (!png) return CodecError::WriteFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return CodecError::WriteFailed;
  }
  Bytes buffer;
  std::vector<png_color> plte;
  Bytes rowBuf;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return CodecError::WriteFailed;
  }
  png_set_write_fn(png, &buffer, pngWriteFn, pngFlushFn);
  // The default favours speed: large photographs are written in a second
  // or two; a level asked for is taken as it is.
  if (quality >= 0 && quality <= 9) {
    png_set_compression_level(png, quality);
  } else {
    // Reached for a quality outside 0 to 9. The fixed filter spares libpng the trial of several
    // filters on each row.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
  }
  const int w = image.Width(), h = image.Height();
  if (bpp <= 8) {
    for (const RGBQUAD& q : image.Palette()) plte.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
    // The image's bits per pixel serve directly as the PNG bit depth, since rows of 1, 4 and 8-bit
    // indices have the same packing in both.
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), bpp, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  } else {
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  // Written only when both resolutions are known. 300 dots per inch become 11811 pixels per metre,
  // which dpiFromPerMetre rounds back to 300.
  if (image.XResolution() > 0 && image.YResolution() > 0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(image.XResolution() / 0.0254)),
                 static_cast<png_uint_32>(std::lround(image.YResolution() / 0.0254)), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Lets libpng exchange red and blue as it writes, so the image itself is not changed. The 32-bit
  // case does this by hand in its copy below.
  if (bpp == 24 && image.Order() == ColorOrder::BGR) png_set_bgr(png);
  if (bpp == 32) {
    // Rows are copied to RGB without the fourth byte.
    rowBuf.resize(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      const BYTE* s = image.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const bool bgr = image.Order() == ColorOrder::BGR;
        rowBuf[3 * x] = s[4 * x + (bgr ? 2 : 0)];
        rowBuf[3 * x + 1] = s[4 * x + 1];
        rowBuf[3 * x + 2] = s[4 * x + (bgr ? 0 : 2)];
      }
      png_write_row(png, rowBuf.data());
    }
  } else {
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(image.ScanLine(y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // The bytes are complete only after png_write_end, so the hand-over comes last.
  out = std::move(buffer);
  return CodecError::None;
}

// ---------------------------------------------------------------------------
// JPEG

struct JpegError {
  // Must stay the first member: the callbacks get a pointer to this manager and cast it to
  // JpegError to reach the other fields.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool shortOfData = false;  // the entropy data stopped where bits were still needed
};

// libjpeg requires that error_exit does not return. The jump goes to the setjmp of jpegDecode or
// jpegEncodeRows, whichever set up this JpegError.
void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegOutputMessage(j_common_ptr) {}

// Warnings are not shown; the one of data stopping within a scan is kept.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  // libjpeg passes a negative level for warnings and zero or more for trace messages.
  // JWRN_HIT_MARKER means that the entropy decoder met a marker while it still needed bits.
  if (level < 0 && err->mgr.msg_code == JWRN_HIT_MARKER) err->shortOfData = true;
}

// The file's bytes as the decoder reads them. Where they end, an end marker
// follows, as the library's own memory reader gives one; but given silently,
// so that a file whose rows are all there and only the end marker is
// missing (many cameras write them so) is read without a warning, while one
// that stops among its rows leaves the decoder short of data.
struct JpegSource {
  // First member for the same reason as in JpegError: jpegFillInput casts cinfo->src back to
  // JpegSource.
  jpeg_source_mgr mgr;
  bool ranOut = false;
};

const JOCTET kJpegEnd[2] = {0xFF, JPEG_EOI};

// Nothing to prepare, as jpegSource has already set the pointer and the count.
void jpegInitSource(j_decompress_ptr) {}
void jpegTermSource(j_decompress_ptr) {}

boolean jpegFillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  // libjpeg asks for more only when the file's bytes are used up, since they were handed over in
  // one piece. The flag alone does not mean missing rows; jpegDecode combines it with shortOfData.
  src->ranOut = true;
  src->mgr.next_input_byte = kJpegEnd;
  src->mgr.bytes_in_buffer = sizeof kJpegEnd;
  // TRUE says that data is available; FALSE would suspend the decoder, and jpegDecode does not
  // handle suspension.
  return TRUE;
}

void jpegSkipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  // A skip may reach past the end of the file. With 3 bytes left and 5 to skip, 3 are taken off,
  // the two-byte end marker is supplied, and the remaining 2 are skipped within it. Each refill
  // brings two bytes, so the loop comes to an end.
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    src->fill_input_buffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// To be called after jpeg_create_decompress, which clears the structure and would wipe the source
// pointer. src and data are only pointed to and must outlive the decoding.
void jpegSource(j_decompress_ptr cinfo, JpegSource& src, const std::uint8_t* data, std::size_t size) {
  src.mgr.init_source = jpegInitSource;
  src.mgr.fill_input_buffer = jpegFillInput;
  src.mgr.skip_input_data = jpegSkipInput;
  src.mgr.resync_to_restart = jpeg_resync_to_restart;
  src.mgr.term_source = jpegTermSource;
  src.mgr.next_input_byte = data;
  src.mgr.bytes_in_buffer = size;
  cinfo->src = &src.mgr;
}

// A JFIF density in dots per inch; a file without JFIF, or whose JFIF gives
// an aspect ratio only (unit 0), states none.
int jpegDpi(bool jfif, int unit, int density) {
  if (jfif && unit == 1) return density;
  // Unit 2 is dots per centimetre: a density of 118 gives 299.72, rounded to 300.
  if (jfif && unit == 2) return static_cast<int>(std::lround(density * 2.54));
  return kUnstatedResolution;
}

// *cutShort (when given) tells a file whose data stops before its end: the
// rows it does not hold come grey (coarse in a progressive one).
CodecError jpegDecode(const std::uint8_t* data, std::size_t size, RasterImage& out, ImageFileInfo* infoOnly,
                      ColorOrder order, bool* cutShort = nullptr) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegSource src;
  // The error manager goes in before jpeg_create_decompress, because creation itself may report an
  // error through it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.output_message = jpegOutputMessage;
  err.mgr.emit_message = jpegEmitMessage;
  RasterImage img;
  Bytes cmyk;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return CodecError::Damaged;
  }
  jpeg_create_decompress(&cinfo);
  jpegSource(&cinfo, src, data, size);
  // Must come before jpeg_read_header, as markers are kept only if they were asked for beforehand.
  // The limit of 0xFFFF keeps an APP1 block whole.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const bool jfif = cinfo.saw_JFIF_marker != 0;
  // Taken as stored, before any turning; the information path exchanges them itself and the
  // decoding path leaves that to turnUpright.
  const int xres = jpegDpi(jfif, cinfo.density_unit, cinfo.X_density);
  const int yres = jpegDpi(jfif, cinfo.density_unit, cinfo.Y_density);
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // A photo from a phone or camera: how it is to be turned to stand upright.
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    // The first EXIF block counts (an XMP block is also APP1).
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
    // m->data belongs to cinfo and goes away with jpeg_destroy_decompress, so only the number is
    // kept.
    orientation = exifOrientation(m->data, m->data_length);
    break;
  }
  if (infoOnly) {
    // For orientations 5 to 8 the sides and resolutions are reported exchanged, so that they agree
    // with the upright picture a full decode returns.
    const bool swapped = orientationSwapsSides(orientation);
    infoOnly->format = ImageFormat::Jpeg;
    infoOnly->width = static_cast<int>(swapped ? cinfo.image_height : cinfo.image_width);
    infoOnly->height = static_cast<int>(swapped ? cinfo.image_width : cinfo.image_height);
    infoOnly->bitsPerPixel = grey ? 8 : 24;
    infoOnly->xResolution = swapped ? yres : xres;
    infoOnly->yResolution = swapped ? xres : yres;
    jpeg_destroy_decompress(&cinfo);
    return CodecError::None;
  }
  // The header is enough to refuse a size; jpeg_start_decompress would already allocate buffers
  // for it.
  if (!sizeAccepted(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return CodecError::TooLarge;
  }
  // The output colour space must be chosen between reading the header and starting to decompress.
  // libjpeg turns YCCK into CMYK but does not make RGB of inks, so those files are converted by
  // hand below.
  if (grey)
    cinfo.out_color_space = JCS_GRAYSCALE;
  else if (inks)
    cinfo.out_color_space = JCS_CMYK;
  else
    cinfo.out_color_space = order == ColorOrder::BGR ? JCS_EXT_BGR : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  img.SetResolution(xres, yres);
  const std::vector<RGBQUAD> ramp = greyPalette(256);
  // The palette is a plain ramp, so a decoded grey sample is its own index.
  if (!img.Create(w, h, grey ? 8 : 24, order, VIEW_TOP_LEFT, grey ? &ramp : nullptr)) {
    jpeg_destroy_decompress(&cinfo);
    return CodecError::TooLarge;
  }
  if (inks) cmyk.resize(static_cast<std::size_t>(w) * 4);
  // Adobe writes inverted ink values.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    // Grey and RGB rows are decoded straight into the image; ink rows have four bytes for each
    // pixel and go through the cmyk buffer.
    JSAMPROW row = inks ? cmyk.data() : img.ScanLine(y);
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (inks) {
      BYTE* d = img.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        int c = cmyk[4 * x], m = cmyk[4 * x + 1], ye = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
          // Brings uninverted inks to the inverted form, where 255 means no ink, so that the
          // product below holds for both kinds.
          c = 255 - c; m = 255 - m; ye = 255 - ye; k = 255 - k;
        }
        // With inverted values each channel is the light left by its ink times the light left by
        // black: c = 255 and k = 128 give red 128, and k = 0 gives black.
        const BYTE r = static_cast<BYTE>(c * k / 255), g = static_cast<BYTE>(m * k / 255), b = static_cast<BYTE>(ye * k / 255);
        d[3 * x] = order == ColorOrder::BGR ? b : r;
        d[3 * x + 1] = g;
        d[3 * x + 2] = order == ColorOrder::BGR ? r : b;
      }
    }
  }
  // Both signs are needed. A file lacking only its end marker runs out without being short of
  // bits, and a stray marker in the middle leaves it short without running out. Taken before
  // jpeg_finish_decompress, which reads on towards the end marker.
  const bool rowsMissing = src.ranOut && err.shortOfData;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // Done after the library has been released; Rotate carries the resolutions along with the sides.
  if (!turnUpright(img, orientation)) return CodecError::TooLarge;
  out = std::move(img);
  if (cutShort) *cutShort = rowsMissing;
  return CodecError::None;
}

// Takes 24-bit images, or 8-bit ones whose indices are themselves the grey levels; jpegEncode sees
// to that. Rows go to the library unconverted, with the colour order given by in_color_space.
CodecError jpegEncodeRows(const RasterImage& image, bool grey, int quality, Bytes& out,
                          const ImageComments* comments = nullptr) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.output_message = jpegOutputMessage;
  // jpeg_mem_dest allocates this buffer and may replace it as it grows. jpeg_destroy_compress does
  // not release it, so it is freed here on both the error and the normal way out.
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return CodecError::WriteFailed;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : (image.Order() == ColorOrder::BGR ? JCS_EXT_BGR : JCS_RGB);
  // Depends on the input colour space set above and resets quality and density, so it must stand
  // between them.
  jpeg_set_defaults(&cinfo);
  // The PNG range starts at 0, but here 0 and anything else outside 1 to 100 means 85.
  jpeg_set_quality(&cinfo, quality >= 1 && quality <= 100 ? quality : 85, TRUE);
  if (image.XResolution() > 0 && image.YResolution() > 0) {
    cinfo.density_unit = 1;
    // The density fields of JFIF have 16 bits; a larger resolution is capped, as it would
    // otherwise wrap.
    cinfo.X_density = static_cast<UINT16>(std::min(image.XResolution(), 65535));
    cinfo.Y_density = static_cast<UINT16>(std::min(image.YResolution(), 65535));
  }
  jpeg_start_compress(&cinfo, TRUE);
  // A comment marker may be written only between jpeg_start_compress and the first row.
  if (comments && !comments->description.empty()) {
    const std::string& text = comments->description;
    // A marker's length field has 16 bits and counts its own two bytes, which leaves 65533 for the
    // text; a longer description is cut there.
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(text.data()),
                      static_cast<unsigned>(std::min<std::size_t>(text.size(), 65533)));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.ScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // mem and memSize are final only after jpeg_finish_compress, which empties the last output
  // buffer.
  out.assign(mem, mem + memSize);
  std::free(mem);
  return CodecError::None;
}

CodecError jpegEncode(const RasterImage& imageIn, int quality, Bytes& out, const ImageComments* comments = nullptr) {
  // An 8-bit image counts as grey only if GreyscaleKind also reports 8. An image with another
  // palette would have its indices taken for brightness, so it is converted to 24 bits.
  const bool grey = imageIn.BitsPerPixel() == 8 && GreyscaleKind(imageIn) == 8;
  if (grey || imageIn.BitsPerPixel() == 24) return jpegEncodeRows(imageIn, grey, quality, out, comments);
  // Converted in a copy, as the caller's image is const.
  RasterImage converted = imageIn;
  if (!converted.ChangeColorResolution(24)) return CodecError::WriteFailed;
  return jpegEncodeRows(converted, false, quality, out, comments);
}

// ---------------------------------------------------------------------------
// TIFF

struct TiffMemory {
  // Also the switch between the two uses: when it is set, the callbacks work on this growing
  // vector and ignore data and size.
  Bytes* buffer = nullptr;        // writing
  const std::uint8_t* data = nullptr;  // reading
  std::size_t size = 0;
  std::size_t pos = 0;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  const std::size_t size = m->buffer ? m->buffer->size() : m->size;
  const std::uint8_t* base = m->buffer ? m->buffer->data() : m->data;
  // pos may lie beyond the end after a seek, so this comes before the subtraction below. Returning
  // fewer bytes than asked for is how the library learns of the end.
  if (n < 0 || m->pos >= size) return 0;
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), size - m->pos);
  std::memcpy(buf, base + m->pos, k);
  m->pos += k;
  return static_cast<tmsize_t>(k);
}
tmsize_t tiffWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (!m->buffer || n < 0) return 0;
  const std::size_t end = m->pos + static_cast<std::size_t>(n);
  // A write after a seek past the end grows the vector and fills the gap with zeros: at size 8 and
  // position 20, four bytes give size 24 with bytes 8 to 19 zero.
  if (end > m->buffer->size()) m->buffer->resize(end);
  std::memcpy(m->buffer->data() + m->pos, buf, static_cast<std::size_t>(n));
  m->pos = end;
  return n;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  const std::size_t size = m->buffer ? m->buffer->size() : m->size;
  // SEEK_SET leaves the base at 0. Going past the end is allowed and allocates nothing; only a
  // position before the start is refused.
  long long base = 0;
  if (whence == SEEK_CUR) base = static_cast<long long>(m->pos);
  else if (whence == SEEK_END) base = static_cast<long long>(size);
  const long long p = base + static_cast<long long>(off);
  if (p < 0) return static_cast<toff_t>(-1);
  m->pos = static_cast<std::size_t>(p);
  return static_cast<toff_t>(p);
}
// The memory belongs to tiffDecode or tiffEncode, so closing releases nothing here.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) {
  auto* m = static_cast<TiffMemory*>(h);
  return m->buffer ? m->buffer->size() : m->size;
}
// Returning 0 says that mapping is not available, so the library reads through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

void quietTiff() {
  // The handlers are global to the library, and the static initialiser sets them once even when
  // several threads arrive together.
  static const bool done = [] {
    PAVRINO_TIFF(TIFFSetErrorHandler)(nullptr);
    PAVRINO_TIFF(TIFFSetWarningHandler)(nullptr);
    return true;
  }();
  (void)done;
}

// The resolution tag in dots per inch: a file without the tag, or without a
// unit, states none; a tag of 0 states 0.
int tiffDpi(TIFF* tif, ttag_t tag) {
  float v = 0;
  std::uint16_t unit = RESUNIT_INCH;
  if (!PAVRINO_TIFF(TIFFGetField)(tif, tag, &v)) return kUnstatedResolution;
  if (v == 0) return 0;
  // Written with negations so that NaN, which fails both comparisons, is refused too. The upper
  // limit keeps the rounded result within an int.
  if (!(v > 0) || !(v < 1e6f)) return kUnstatedResolution;
  PAVRINO_TIFF(TIFFGetFieldDefaulted)(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // 118.11 dots per centimetre make 300 per inch.
  if (unit == RESUNIT_CENTIMETER) return static_cast<int>(std::lround(v * 2.54));
  if (unit == RESUNIT_INCH) return static_cast<int>(std::lround(v));
  return kUnstatedResolution;
}

CodecError tiffDecode(const std::uint8_t* data, std::size_t size, RasterImage& out, ImageFileInfo* infoOnly) {
  if (!platform::tiff_on_demand::TiffAvailable()) return CodecError::Unsupported;
  quietTiff();
  TiffMemory mem;
  mem.data = data;
  mem.size = size;
  // In the mode, m tells the library not to map the file into memory.
  TIFF* tif = PAVRINO_TIFF(TIFFClientOpen)("memory", "rm", &mem, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                           tiffMap, tiffUnmap);
  if (!tif) return CodecError::Damaged;
  // Closes the file on each return below. It is declared after mem, so it is destroyed first and
  // the callbacks still find their data.
  std::unique_ptr<TIFF, void (*)(TIFF*)> guard(tif, PAVRINO_TIFF(TIFFClose));
  std::uint32_t w = 0, h = 0;
  std::uint16_t bps = 1, spp = 1, photo = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  if (!PAVRINO_TIFF(TIFFGetField)(tif, TIFFTAG_IMAGEWIDTH, &w) ||
      !PAVRINO_TIFF(TIFFGetField)(tif, TIFFTAG_IMAGELENGTH, &h))
    return CodecError::Damaged;
  PAVRINO_TIFF(TIFFGetFieldDefaulted)(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  PAVRINO_TIFF(TIFFGetFieldDefaulted)(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  PAVRINO_TIFF(TIFFGetFieldDefaulted)(tif, TIFFTAG_PLANARCONFIG, &planar);
  // This tag has no default in the library, so a missing one is judged by the number of samples.
  if (!PAVRINO_TIFF(TIFFGetField)(tif, TIFFTAG_PHOTOMETRIC, &photo))
    photo = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  const int xres = tiffDpi(tif, TIFFTAG_XRESOLUTION), yres = tiffDpi(tif, TIFFTAG_YRESOLUTION);
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  PAVRINO_TIFF(TIFFGetFieldDefaulted)(tif, TIFFTAG_ORIENTATION, &orientation);
  // Values outside 1 to 8 are taken as upright, so the code below need not handle them.
  if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) orientation = ORIENTATION_TOPLEFT;
  const bool swapped = orientationSwapsSides(orientation);
  // Rows can be read one at a time only from striped files whose samples are interleaved; tiled
  // and planar files go to the RGBA reader.
  const bool strips = !PAVRINO_TIFF(TIFFIsTiled)(tif) && planar == PLANARCONFIG_CONTIG;
  const bool bilevel = spp == 1 && bps == 1 && (photo == PHOTOMETRIC_MINISBLACK || photo == PHOTOMETRIC_MINISWHITE);
  const bool paletted = spp == 1 && (bps == 1 || bps == 4 || bps == 8) && photo == PHOTOMETRIC_PALETTE;
  const bool greyish = spp == 1 && (bps == 4 || bps == 8) && (photo == PHOTOMETRIC_MINISBLACK || photo == PHOTOMETRIC_MINISWHITE);
  const bool rgb = spp == 3 && bps == 8 && photo == PHOTOMETRIC_RGB;
  // The layouts named above keep their depth; anything else, such as 16-bit samples, is delivered
  // as 24 bits.
  const int target = (bilevel || paletted || greyish) ? bps : 24;
  if (infoOnly) {
    infoOnly->format = ImageFormat::Tiff;
    infoOnly->width = static_cast<int>(std::min<std::uint32_t>(swapped ? h : w, INT32_MAX));
    infoOnly->height = static_cast<int>(std::min<std::uint32_t>(swapped ? w : h, INT32_MAX));
    infoOnly->bitsPerPixel = target;
    infoOnly->xResolution = swapped ? yres : xres;
    infoOnly->yResolution = swapped ? xres : yres;
    return CodecError::None;
  }
  if (!sizeAccepted(w, h)) return CodecError::TooLarge;
  RasterImage img;
  img.SetResolution(xres, yres);
  if (strips && (bilevel || paletted || greyish || rgb)) {
    std::vector<RGBQUAD> pal;
    if (bilevel || greyish) {
      pal = greyPalette(1 << bps);
      // In a min-is-white file value 0 is white. Reversing the palette puts this right without
      // touching a pixel.
      if (photo == PHOTOMETRIC_MINISWHITE) std::reverse(pal.begin(), pal.end());
    } else if (paletted) {
      std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (!PAVRINO_TIFF(TIFFGetField)(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return CodecError::Damaged;
      // Colour map values have 16 bits and the high byte is kept, so 0xFFFF becomes 255. The
      // library supplies 2 to the power of bps entries for each channel.
      for (int i = 0; i < (1 << bps); ++i)
        pal.push_back(RGBQUAD{static_cast<BYTE>(b[i] >> 8), static_cast<BYTE>(g[i] >> 8), static_cast<BYTE>(r[i] >> 8), 0});
    }
    if (!img.Create(static_cast<int>(w), static_cast<int>(h), target, ColorOrder::RGB, VIEW_TOP_LEFT,
                    pal.empty() ? nullptr : &pal))
      return CodecError::TooLarge;
    const tmsize_t lineSize = PAVRINO_TIFF(TIFFScanlineSize)(tif);
    // The rows are copied whole, so a line longer than the image's own must not get through.
    if (lineSize <= 0 || lineSize > img.BytesPerLine()) return CodecError::Damaged;
    Bytes line(static_cast<std::size_t>(lineSize));
    // Rows are read from top to bottom, since within a compressed strip a row can be reached only
    // by decoding those before it.
    for (std::uint32_t y = 0; y < h; ++y) {
      if (PAVRINO_TIFF(TIFFReadScanline)(tif, line.data(), y, 0) < 0) return CodecError::Damaged;
      std::memcpy(img.ScanLine(static_cast<int>(y)), line.data(), line.size());
    }
    if (!turnUpright(img, orientation)) return CodecError::TooLarge;
    out = std::move(img);
    return CodecError::None;
  }
  // Anything else through the library's RGBA reader, blended over white;
  // its rows are asked for as stored and turned upright here, the reader
  // itself only mirroring and never exchanging rows and columns.
  std::vector<std::uint32_t> rgba(static_cast<std::size_t>(w) * h);
  // Giving the file's own orientation as the one wanted makes the reader leave the rows as stored.
  // The last argument, 0, lets it carry on past errors in the pixel data.
  if (!PAVRINO_TIFF(TIFFReadRGBAImageOriented)(tif, w, h, rgba.data(), orientation, 0))
    return CodecError::Damaged;
  if (!img.Create(static_cast<int>(w), static_cast<int>(h), 24, ColorOrder::BGR, VIEW_TOP_LEFT)) return CodecError::TooLarge;
  for (std::uint32_t y = 0; y < h; ++y) {
    BYTE* d = img.ScanLine(static_cast<int>(y));
    const std::uint32_t* s = &rgba[static_cast<std::size_t>(y) * w];
    for (std::uint32_t x = 0; x < w; ++x) {
      const int a = static_cast<int>(TIFFGetA(s[x]));
      d[3 * x] = overWhite(static_cast<int>(TIFFGetB(s[x])), a);
      d[3 * x + 1] = overWhite(static_cast<int>(TIFFGetG(s[x])), a);
      d[3 * x + 2] = overWhite(static_cast<int>(TIFFGetR(s[x])), a);
    }
  }
  if (!turnUpright(img, orientation)) return CodecError::TooLarge;
  out = std::move(img);
  return CodecError::None;
}

CodecError tiffEncode(const RasterImage& image, Bytes& out, const ImageComments* comments = nullptr) {
  if (!platform::tiff_on_demand::TiffAvailable()) return CodecError::Unsupported;
  quietTiff();
  Bytes buffer;
  TiffMemory mem;
  mem.buffer = &buffer;
  TIFF* tif = PAVRINO_TIFF(TIFFClientOpen)("memory", "w", &mem, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                           tiffMap, tiffUnmap);
  if (!tif) return CodecError::WriteFailed;
  std::unique_ptr<TIFF, void (*)(TIFF*)> guard(tif, PAVRINO_TIFF(TIFFClose));
  const int w = image.Width(), h = image.Height();
  const int bpp = image.BitsPerPixel();
  PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
  PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
  PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // LZW is lossless, so pixels and palette indices come back exactly.
  PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  std::vector<std::uint16_t> r, g, b;
  if (bpp <= 8) {
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bpp));
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
    const auto& pal = image.Palette();
    // An index beyond the palette counts as black, so a short palette can still fill the complete
    // colour map the format requires.
    auto colour = [&](std::size_t i) {
      return i < pal.size() ? RGB(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue) : RGB(0, 0, 0);
    };
    // Plain black and white images are marked as bilevel, without a colour map; the two
    // photometric values say which of the two index 0 is. Other 1-bit palettes keep their colours
    // in a map.
    if (bpp == 1 && colour(0) == RGB(0, 0, 0) && colour(1) == RGB(255, 255, 255)) {
      PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else if (bpp == 1 && colour(0) == RGB(255, 255, 255) && colour(1) == RGB(0, 0, 0)) {
      PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else {
      PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      const std::size_t n = static_cast<std::size_t>(1) << bpp;
      for (std::size_t i = 0; i < n; ++i) {
        const COLORREF c = colour(i);
        // Spreads 8 bits over 16 so that 255 becomes 65535. 128 becomes 0x8080, whose high byte,
        // as tiffDecode takes it, is 128 again.
        r.push_back(static_cast<std::uint16_t>(GetRValue(c) * 257));
        g.push_back(static_cast<std::uint16_t>(GetGValue(c) * 257));
        b.push_back(static_cast<std::uint16_t>(GetBValue(c) * 257));
      }
      PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
  } else {
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8));
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(3));
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  }
  if (image.XResolution() > 0 && image.YResolution() > 0) {
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.XResolution()));
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.YResolution()));
    PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  // The default is worked out from the size of a row, so width, depth and samples must have been
  // set before.
  PAVRINO_TIFF(TIFFSetField)(tif, TIFFTAG_ROWSPERSTRIP, PAVRINO_TIFF(TIFFDefaultStripSize)(tif, 0));
  if (comments) {
    const std::pair<ttag_t, const std::string*> tags[] = {{TIFFTAG_SOFTWARE, &comments->software},
                                                           {TIFFTAG_ARTIST, &comments->author},
                                                           {TIFFTAG_COPYRIGHT, &comments->rights},
                                                           {TIFFTAG_IMAGEDESCRIPTION, &comments->description},
                                                           {TIFFTAG_DOCUMENTNAME, &comments->title}};
    // An empty text writes no tag at all.
    for (const auto& [tag, text] : tags)
      if (!text->empty()) PAVRINO_TIFF(TIFFSetField)(tif, tag, text->c_str());
  }
  // Packed rows are rounded up to whole bytes: 10 pixels of 1 bit take 2. Deeper images are
  // written with 3 bytes a pixel, whether they have 24 or 32 bits.
  Bytes line(static_cast<std::size_t>(bpp <= 8 ? (static_cast<long long>(w) * bpp + 7) / 8 : static_cast<long long>(w) * 3));
  for (int y = 0; y < h; ++y) {
    const BYTE* s = image.ScanLine(y);
    if (bpp <= 8) {
      std::memcpy(line.data(), s, line.size());
    } else {
      const int step = bpp / 8;
      const bool bgr = image.Order() == ColorOrder::BGR;
      for (int x = 0; x < w; ++x) {
        line[3 * x] = s[step * x + (bgr ? 2 : 0)];
        line[3 * x + 1] = s[step * x + 1];
        line[3 * x + 2] = s[step * x + (bgr ? 0 : 2)];
      }
    }
    if (PAVRINO_TIFF(TIFFWriteScanline)(tif, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
      return CodecError::WriteFailed;
  }
  // TIFFClose writes out the last strip and the directory through tiffWrite, so it must run before
  // the buffer is moved away.
  guard.reset();
  out = std::move(buffer);
  return CodecError::None;
}

// ---------------------------------------------------------------------------
// BMP

struct BmpHeader {
  std::uint32_t offset = 0;
  std::uint32_t headerSize = 0;
  // Wider than the 32 bits in the file, so that the lowest negative height can be made positive
  // without overflow.
  long long width = 0, height = 0;
  bool topDown = false;
  int bpp = 0;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // 0 pixels per metre (the usual value of writers that know none) and the
  // OS/2 header, which has no such field, state no resolution.
  int xres = kUnstatedResolution, yres = kUnstatedResolution;
  // Red, green and blue, in that order; they stay 0 unless the compression field announces bit
  // masks.
  std::uint32_t masks[3] = {0, 0, 0};
};

bool parseBmp(const std::uint8_t* d, std::size_t size, BmpHeader& hd) {
  // 26 bytes are the 14-byte file header and the 12 bytes of the smallest information header.
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
  hd.offset = le32(d + 10);
  hd.headerSize = le32(d + 14);
  // The OS/2 header has 16-bit sides and no fields for compression, resolution or colours used;
  // those keep their initial values.
  if (hd.headerSize == 12) {
    hd.width = le16(d + 18);
    hd.height = le16(d + 20);
    hd.bpp = le16(d + 24);
    return true;
  }
  if (hd.headerSize < 40 || size < 14 + 40) return false;
  hd.width = static_cast<std::int32_t>(le32(d + 18));
  const std::int32_t ht = static_cast<std::int32_t>(le32(d + 22));
  // A negative height says that the rows are stored from the top; otherwise they start with the
  // bottom one.
  hd.topDown = ht < 0;
  hd.height = ht < 0 ? -static_cast<long long>(ht) : ht;
  hd.bpp = le16(d + 28);
  hd.compression = le32(d + 30);
  const std::int32_t xppm = static_cast<std::int32_t>(le32(d + 38));
  const std::int32_t yppm = static_cast<std::int32_t>(le32(d + 42));
  if (xppm > 0) hd.xres = dpiFromPerMetre(xppm);
  if (yppm > 0) hd.yres = dpiFromPerMetre(yppm);
  hd.colorsUsed = le32(d + 46);
  if (hd.compression == 3 && size >= 14 + 40 + 12) {
    // The masks follow the first 40 header bytes: inside the larger headers, and right behind a
    // header of just 40. Both give position 54.
    const std::size_t at = hd.headerSize >= 52 ? 14 + 40 : 14 + hd.headerSize;
    if (at + 12 <= size)
      for (int i = 0; i < 3; ++i) hd.masks[i] = le32(d + at + 4 * i);
  }
  return true;
}

int bmpTargetDepth(const BmpHeader& hd) {
  if (hd.bpp == 1 || hd.bpp == 4 || hd.bpp == 8) return hd.bpp;
  return 24;
}

// Declared ahead because bmpDecode falls back on it, while its body stands with the toolkit code
// further down.
CodecError qtDecode(const std::uint8_t* data, std::size_t size, RasterImage& out, const char* format);

CodecError bmpDecode(const std::uint8_t* data, std::size_t size, RasterImage& out) {
  BmpHeader hd;
  if (!parseBmp(data, size, hd)) return CodecError::Damaged;
  if (hd.width <= 0 || hd.height <= 0) return CodecError::Damaged;
  if (!sizeAccepted(hd.width, hd.height)) return CodecError::TooLarge;
  // These masks describe the byte order blue, green, red, unused, which is that of an ordinary
  // 32-bit bitmap, so such files need no special reader.
  const bool standardMasks = hd.compression == 3 && hd.bpp == 32 && hd.masks[0] == 0xFF0000u &&
                             hd.masks[1] == 0xFF00u && hd.masks[2] == 0xFFu;
  const bool plain = (hd.compression == 0 || standardMasks) &&
                     (hd.bpp == 1 || hd.bpp == 4 || hd.bpp == 8 || hd.bpp == 24 || hd.bpp == 32);
  if (!plain) {
    // Run-length and 16-bit pictures through the toolkit's reader.
    RasterImage img;
    const CodecError e = qtDecode(data, size, img, "BMP");
    if (e != CodecError::None) return e;
    // qtDecode marks the resolution as unstated, so the one from the header is put back
    // afterwards.
    img.SetResolution(hd.xres, hd.yres);
    out = std::move(img);
    return CodecError::None;
  }
  const int w = static_cast<int>(hd.width), h = static_cast<int>(hd.height);
  std::vector<RGBQUAD> pal;
  if (hd.bpp <= 8) {
    // OS/2 palettes have three bytes to an entry; the later ones have a fourth that is not used.
    const std::size_t entry = hd.headerSize == 12 ? 3 : 4;
    // A count of 0 means a full palette, 256 entries at 8 bits. A count above what the depth can
    // address is capped next.
    std::size_t n = hd.colorsUsed ? hd.colorsUsed : (static_cast<std::size_t>(1) << hd.bpp);
    n = std::min<std::size_t>(n, static_cast<std::size_t>(1) << hd.bpp);
    const std::size_t at = 14 + static_cast<std::size_t>(hd.headerSize);
    // The palette position is tested first, so size - at cannot wrap.
    if (at > size || n * entry > size - at) return CodecError::Damaged;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* q = data + at + i * entry;
      pal.push_back(RGBQUAD{q[0], q[1], q[2], 0});
    }
    if (pal.empty()) return CodecError::Damaged;
  }
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, or 15 bytes,
  // and take 16.
  const std::size_t rowBytes = ((static_cast<std::size_t>(w) * hd.bpp + 31) / 32) * 4;
  if (hd.offset > size || rowBytes * static_cast<std::size_t>(h) > size - hd.offset) return CodecError::Damaged;
  RasterImage img;
  img.SetResolution(hd.xres, hd.yres);
  const int target = bmpTargetDepth(hd);
  if (!img.Create(w, h, target, ColorOrder::BGR, VIEW_TOP_LEFT, pal.empty() ? nullptr : &pal)) return CodecError::TooLarge;
  // The bytes of a row without its padding, 15 in the example of 5 pixels at 24 bits.
  const std::size_t copy = (static_cast<std::size_t>(w) * std::min(hd.bpp, 24) + 7) / 8;
  for (int y = 0; y < h; ++y) {
    // A bottom-up file has its top row last: for h = 3 the image row 0 is read from file row 2.
    const std::uint8_t* s = data + hd.offset + rowBytes * static_cast<std::size_t>(hd.topDown ? y : h - 1 - y);
    BYTE* d = img.ScanLine(y);
    if (hd.bpp == 32) {
      // Keeps blue, green and red and drops the fourth byte, which is not treated as alpha.
      for (int x = 0; x < w; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
    } else {
      std::memcpy(d, s, copy);
    }
  }
  out = std::move(img);
  return CodecError::None;
}

CodecError bmpEncode(const RasterImage& imageIn, Bytes& out) {
  RasterImage converted;
  const RasterImage* image = &imageIn;
  if (imageIn.BitsPerPixel() == 32) {
    converted = imageIn;
    // The fourth byte is not written; the change is made in a copy because the input is const.
    if (!converted.ChangeColorResolution(24)) return CodecError::WriteFailed;
    image = &converted;
  }
  const int w = image->Width(), h = image->Height(), bpp = image->BitsPerPixel();
  const std::size_t rowBytes = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  const std::size_t palBytes = bpp <= 8 ? (static_cast<std::size_t>(1) << bpp) * 4 : 0;
  // File header, information header and palette: a 1-bit image has 8 palette bytes, so its pixels
  // start at 62.
  const std::size_t offset = 14 + 40 + palBytes;
  const std::size_t total = offset + rowBytes * static_cast<std::size_t>(h);
  // The size field of the file has 32 bits. The check comes before the reservation, so no memory
  // is taken for a file that cannot be written.
  if (total > 0xFFFFFFFFu) return CodecError::TooLarge;
  Bytes b;
  b.reserve(total);
  b.push_back('B');
  b.push_back('M');
  putLe32(b, static_cast<std::uint32_t>(total));
  putLe32(b, 0);
  putLe32(b, static_cast<std::uint32_t>(offset));
  putLe32(b, 40);
  putLe32(b, static_cast<std::uint32_t>(w));
  // A positive height announces rows from the bottom up, which is why the loop below runs from h -
  // 1 down to 0. The two must be changed together.
  putLe32(b, static_cast<std::uint32_t>(h));
  putLe16(b, 1);
  putLe16(b, static_cast<unsigned>(bpp));
  putLe32(b, 0);
  putLe32(b, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(h)));
  // An unknown resolution must not go out as a negative number; max turns it into 0.
  putLe32(b, static_cast<std::uint32_t>(std::lround(std::max(0, image->XResolution()) / 0.0254)));
  putLe32(b, static_cast<std::uint32_t>(std::lround(std::max(0, image->YResolution()) / 0.0254)));
  putLe32(b, bpp <= 8 ? (1u << bpp) : 0);
  putLe32(b, 0);
  if (bpp <= 8) {
    const auto& pal = image->Palette();
    for (std::size_t i = 0; i < (static_cast<std::size_t>(1) << bpp); ++i) {
      // The header promises a full palette, so missing entries are written as black to keep the
      // pixel data at its stated offset.
      const RGBQUAD q = i < pal.size() ? pal[i] : RGBQUAD{};
      b.push_back(q.rgbBlue);
      b.push_back(q.rgbGreen);
      b.push_back(q.rgbRed);
      b.push_back(0);
    }
  }
  Bytes row(rowBytes, 0);
  for (int y = h - 1; y >= 0; --y) {
    const BYTE* s = image->ScanLine(y);
    // Clears the padding too, so the same image gives the same bytes.
    std::fill(row.begin(), row.end(), 0);
    std::memcpy(row.data(), s, (static_cast<std::size_t>(w) * bpp + 7) / 8);
    // Swapped in the row buffer, which leaves the image in its own order. BMP wants blue first.
    if (bpp == 24 && image->Order() == ColorOrder::RGB) swapRedBlue(row.data(), w, 3);
    // Clears the unused bits of the last byte: at a width of 10 two bits are in use and the mask
    // is 0xC0. Unlike the padding, they are part of the bytes copied from the image.
    if (bpp == 1 && w % 8) row[static_cast<std::size_t>(w / 8)] &= static_cast<BYTE>(0xFF << (8 - w % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  out = std::move(b);
  return CodecError::None;
}

// ---------------------------------------------------------------------------
// The toolkit's readers for the remaining formats.

CodecError qtDecode(const std::uint8_t* data, std::size_t size, RasterImage& out, const char* format) {
  // The Qt byte array is given its length as an int, so longer data must be refused before the
  // cast.
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return CodecError::TooLarge;
  // Wraps the caller's bytes without copying them, so they have to stay in place while the reader
  // is at work.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
  reader.setAutoTransform(false);
  const QSize s = reader.size();
  // Refuses a size before the pixels are decoded. Some readers cannot tell it in advance, so the
  // decoded image is checked again below.
  if (s.isValid() && !sizeAccepted(s.width(), s.height())) return CodecError::TooLarge;
  QImage img = reader.read();
  if (img.isNull()) return reader.error() == QImageReader::UnsupportedFormatError ? CodecError::Unsupported : CodecError::Damaged;
  if (!sizeAccepted(img.width(), img.height())) return CodecError::TooLarge;
  if (img.hasAlphaChannel()) {
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // Brought to ARGB32 so that each pixel can be read as a QRgb with unmultiplied alpha, which is
    // what overWhite expects.
    QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
      const auto* s2 = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      auto* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
      for (int x = 0; x < argb.width(); ++x) {
        const int a = qAlpha(s2[x]);
        d[x] = qRgb(overWhite(qRed(s2[x]), a), overWhite(qGreen(s2[x]), a), overWhite(qBlue(s2[x]), a));
      }
    }
    img = flat;
  }
  RasterImage r = FromQImage(img);
  // Catches a conversion that has yielded no pixels, so that an empty image is not reported as a
  // success.
  if (!r.IsAllocated()) return CodecError::Damaged;
  // GIF, TGA and the other formats read here state no resolution.
  r.SetResolution(kUnstatedResolution, kUnstatedResolution);
  out = std::move(r);
  return CodecError::None;
}

CodecError readWholeFile(const std::filesystem::path& path, Bytes& out, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return CodecError::NotFound;
  in.seekg(0, std::ios::end);
  const std::streamoff len = in.tellg();
  if (len < 0) return CodecError::NotFound;
  // The whole length is tested even when only the first part is wanted, so a file of more than 2
  // GiB is refused for its information as well.
  if (static_cast<unsigned long long>(len) > (1ull << 31)) return CodecError::TooLarge;
  in.seekg(0, std::ios::beg);
  // At most limit bytes are read. An empty file succeeds with an empty vector, and SniffFormat
  // later finds no format in it.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), limit);
  out.resize(n);
  if (n && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n))) return CodecError::NotFound;
  return CodecError::None;
}

std::string lowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold for letters outside ASCII. The dot stays part of the result.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

// Each test checks the length before it touches a byte, so short and empty input comes out as
// Unknown. GIF is reported as Other, which leads to the toolkit's reader just as Unknown does, but
// without a hint from the file name.
ImageFormat SniffFormat(const std::uint8_t* d, std::size_t n) {
  if (n >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G' && d[4] == 0x0D && d[5] == 0x0A &&
      d[6] == 0x1A && d[7] == 0x0A)
    return ImageFormat::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
  if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) || (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
    return ImageFormat::Tiff;
  if (n >= 14 && d[0] == 'B' && d[1] == 'M') return ImageFormat::Bmp;
  if (n >= 6 && std::memcmp(d, "GIF8", 4) == 0) return ImageFormat::Other;
  return ImageFormat::Unknown;
}

bool IsKnownUnsupportedExtension(const std::filesystem::path& path) {
  static const char* const kNames[] = {".cal", ".dpf", ".img", ".cmp", ".mac", ".pct", ".pict", ".msp",
                                       ".pcx", ".ras", ".wpg", ".wmf", ".emf"};
  // The comparison includes the dot and ignores case, so .PCX is found as well. The callers ask
  // this only when the content was not recognised, so a PNG with such a name still loads.
  const std::string ext = lowerExtension(path);
  for (const char* n : kNames)
    if (ext == n) return true;
  return false;
}

// Gives only the formats that SaveImage has an encoder for. Other extensions yield Unknown, which
// SaveImage answers with Unsupported.
ImageFormat FormatForExtension(const std::filesystem::path& path) {
  const std::string ext = lowerExtension(path);
  if (ext == ".png") return ImageFormat::Png;
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jff" || ext == ".jfif" || ext == ".jtf") return ImageFormat::Jpeg;
  if (ext == ".tif" || ext == ".tiff") return ImageFormat::Tiff;
  if (ext == ".bmp" || ext == ".dib") return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

namespace {

// The toolkit's format name for a file its readers cannot tell by content:
// TGA has no signature at its start.
const char* FormatHintFor(const std::filesystem::path& path) {
  return lowerExtension(path) == ".tga" ? "tga" : nullptr;
}

CodecError readInfo(const std::uint8_t* data, std::size_t size, ImageFileInfo& info, const char* hint) {
  // Clears what an earlier call may have left, so a failure does not leave old values behind.
  info = ImageFileInfo();
  switch (SniffFormat(data, size)) {
    case ImageFormat::Png: return pngInfo(data, size, info);
    case ImageFormat::Jpeg: {
      RasterImage unused;
      // With info given, jpegDecode returns after the header, so the image stays empty and the
      // colour order has no effect.
      return jpegDecode(data, size, unused, &info, ColorOrder::BGR);
    }
    case ImageFormat::Tiff: {
      RasterImage unused;
      return tiffDecode(data, size, unused, &info);
    }
    case ImageFormat::Bmp: {
      BmpHeader hd;
      if (!parseBmp(data, size, hd) || hd.width <= 0 || hd.height <= 0) return CodecError::Damaged;
      info.format = ImageFormat::Bmp;
      info.width = static_cast<int>(std::min<long long>(hd.width, INT32_MAX));
      info.height = static_cast<int>(std::min<long long>(hd.height, INT32_MAX));
      info.bitsPerPixel = bmpTargetDepth(hd);
      info.xResolution = hd.xres;
      info.yResolution = hd.yres;
      return CodecError::None;
    }
    default: break;
  }
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return CodecError::TooLarge;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, hint ? QByteArray(hint) : QByteArray());
  const QSize s = reader.size();
  // Without a valid size the reader either does not know the format or cannot tell the size
  // without decoding; both count as unsupported here.
  if (!s.isValid()) return CodecError::Unsupported;
  info.format = ImageFormat::Other;
  info.width = s.width();
  info.height = s.height();
  const QImage::Format f = reader.imageFormat();
  // The pixel format the toolkit announces decides the depth: indexed is 8, either bit order of a
  // mono image is 1, and the rest is 24.
  info.bitsPerPixel = (f == QImage::Format_Indexed8) ? 8 : (f == QImage::Format_Mono || f == QImage::Format_MonoLSB) ? 1 : 24;
  info.xResolution = info.yResolution = kUnstatedResolution;
  return CodecError::None;
}

CodecError loadBytes(const std::uint8_t* data, std::size_t size, RasterImage& image, int bitsPerPixel, ColorOrder order,
                     const char* hint, bool* cutShort) {
  RasterImage built;
  CodecError e = CodecError::Unsupported;
  bool rowsMissing = false;
  switch (SniffFormat(data, size)) {
    case ImageFormat::Png: e = pngDecode(data, size, built); break;
    // Only this decoder is given the colour order, as libjpeg can deliver either one directly;
    // images from the others are swapped in finishLoad if needed.
    case ImageFormat::Jpeg: e = jpegDecode(data, size, built, nullptr, order, &rowsMissing); break;
    case ImageFormat::Tiff: e = tiffDecode(data, size, built, nullptr); break;
    case ImageFormat::Bmp: e = bmpDecode(data, size, built); break;
    default:
      e = qtDecode(data, size, built, hint);
      // Bytes without a known signature or hint may be no image at all, so the toolkit calling
      // them damaged is reported as an unsupported format.
      if (e == CodecError::Damaged && !hint && SniffFormat(data, size) == ImageFormat::Unknown) e = CodecError::Unsupported;
      break;
  }
  if (e != CodecError::None) return e;
  e = finishLoad(built, image, bitsPerPixel, order);
  // Written only on success, so a caller should set it beforehand. For formats other than JPEG it
  // becomes false.
  if (e == CodecError::None && cutShort) *cutShort = rowsMissing;
  return e;
}

}  // namespace

CodecError ReadImageInfo(const std::uint8_t* data, std::size_t size, ImageFileInfo& info) {
  return readInfo(data, size, info, nullptr);
}

CodecError ReadImageInfo(const std::filesystem::path& path, ImageFileInfo& info) {
  Bytes head;
  // The first mebibyte is normally enough, since the header fields stand near the start; only TIFF
  // is read again in full.
  CodecError e = readWholeFile(path, head, 1u << 20);
  if (e != CodecError::None) return e;
  ImageFormat f = SniffFormat(head.data(), head.size());
  if (f == ImageFormat::Tiff) {  // the directory may lie anywhere in the file
    e = readWholeFile(path, head, std::numeric_limits<std::size_t>::max());
    if (e != CodecError::None) return e;
  }
  // Refused before the toolkit is asked, so the answer for these formats depends on the name
  // alone.
  if (f == ImageFormat::Unknown && IsKnownUnsupportedExtension(path)) return CodecError::Unsupported;
  return readInfo(head.data(), head.size(), info, f == ImageFormat::Unknown ? FormatHintFor(path) : nullptr);
}

CodecError LoadImage(const std::uint8_t* data, std::size_t size, RasterImage& image, int bitsPerPixel, ColorOrder order,
                     bool* cutShort) {
  // Bytes in memory have no file name, so no hint can be passed for formats without a signature.
  return loadBytes(data, size, image, bitsPerPixel, order, nullptr, cutShort);
}

CodecError LoadImage(const std::filesystem::path& path, RasterImage& image, int bitsPerPixel, ColorOrder order,
                     bool* cutShort) {
  Bytes data;
  const CodecError e = readWholeFile(path, data, std::numeric_limits<std::size_t>::max());
  if (e != CodecError::None) return e;
  // The file name counts only when the content says nothing; a recognised signature overrules a
  // wrong extension.
  const bool unknown = SniffFormat(data.data(), data.size()) == ImageFormat::Unknown;
  if (unknown && IsKnownUnsupportedExtension(path)) return CodecError::Unsupported;
  return loadBytes(data.data(), data.size(), image, bitsPerPixel, order, unknown ? FormatHintFor(path) : nullptr,
                   cutShort);
}

CodecError SaveImage(const RasterImage& image, ImageFormat format, int quality, Bytes& out) {
  if (!image.IsAllocated()) return CodecError::WriteFailed;
  // quality means something different for each format: a compression level of 0 to 9 for PNG and 1
  // to 100 for JPEG. TIFF and BMP do not use it.
  switch (format) {
    case ImageFormat::Png: return pngEncode(image, quality, out);
    case ImageFormat::Jpeg: return jpegEncode(image, quality, out);
    case ImageFormat::Tiff: return tiffEncode(image, out);
    case ImageFormat::Bmp: return bmpEncode(image, out);
    default: return CodecError::Unsupported;
  }
}

CodecError SaveImage(const std::filesystem::path& path, const RasterImage& image, ImageFormat format, int quality) {
  return SaveImage(path, image, format, quality, ImageComments{});
}

CodecError SaveImage(const RasterImage& image, ImageFormat format, int quality, const ImageComments& comments,
                     Bytes& out) {
  // TIFF takes the five texts and JPEG only the description; for other formats the comments are
  // dropped. An image without pixels falls through to the plain overload, which reports
  // WriteFailed.
  if (format == ImageFormat::Tiff && image.IsAllocated()) return tiffEncode(image, out, &comments);
  if (format == ImageFormat::Jpeg && image.IsAllocated()) return jpegEncode(image, quality, out, &comments);
  return SaveImage(image, format, quality, out);
}

CodecError SaveImage(const std::filesystem::path& path, const RasterImage& image, ImageFormat format, int quality,
                     const ImageComments& comments) {
  Bytes bytes;
  // Encoding is finished in memory before the file is touched, so an encoder that fails leaves an
  // existing file as it is.
  const CodecError e = SaveImage(image, format, quality, comments, bytes);
  if (e != CodecError::None) return e;
  try {
    // Reports failure by throwing; the handler below turns a CException into an error code like
    // those of the encoders.
    WriteBytesAtomically(path, bytes.data(), bytes.size());
  } catch (const CException&) {
    return CodecError::WriteFailed;
  }
  return CodecError::None;
}

const char* CodecErrorText(CodecError error) {
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a new one. A value outside the enumeration gets an empty text, never null.
  switch (error) {
    case CodecError::None: return "no error";
    case CodecError::NotFound: return "the file cannot be opened";
    case CodecError::Unsupported: return "format not supported";
    case CodecError::Damaged: return "the image data is damaged";
    case CodecError::TooLarge: return "the image is too large";
    case CodecError::WriteFailed: return "the file could not be written";
  }
  return "";
}

}  // namespace imaging
