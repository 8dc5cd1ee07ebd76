// Image files in and out of RasterImage, keeping what the file holds: its
// depth (1, 4, 8 bits with their palette, 24 bits), its resolution and its
// colours. A file that states no resolution reads at kUnstatedResolution,
// what desktop imaging libraries assume for it; 0 only where the file
// itself states 0. PNG, JPEG and TIFF go through libpng, libjpeg and
// libtiff, BMP through our own reader and writer, other formats the toolkit
// reads (GIF, TGA, ...) through its readers. Files are recognised by their
// first bytes, not by their names; only a file whose first bytes say
// nothing is taken by its extension (TGA).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/raster_image.h"

namespace imaging {

enum class ImageFormat { Unknown, Png, Jpeg, Tiff, Bmp, Other };

// Dots per inch of a file that states none: a PNG without pHYs (or with an
// aspect ratio only), a JPEG without JFIF density, a BMP with 0 pixels per
// metre (or an OS/2 header), a TIFF without resolution tags or with no unit,
// GIF, TGA and the other formats that carry none.
inline constexpr int kUnstatedResolution = 96;

enum class CodecError {
  None,
  NotFound,      // the file cannot be opened
  Unsupported,   // a format this program cannot read or write
  Damaged,       // the data is not a valid image of its format
  TooLarge,      // the picture is larger than the program takes
  WriteFailed,   // the file could not be written
};

struct ImageFileInfo {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;   // as the image loads: 1, 4, 8, 24
  int xResolution = 0;    // dots per inch: kUnstatedResolution when the file
                          // states none, 0 when it states 0
  int yResolution = 0;
};

// The format of data by its first bytes (Unknown when none of ours; Other
// when the toolkit's readers recognise it).
ImageFormat SniffFormat(const std::uint8_t* data, std::size_t size);

// Names of formats the program knows of but cannot read (by extension):
// CALS, DPF, GEM, LEAD CMP, MacPaint, PICT, MSP, PCX, Sun raster, WPG and the
// metafiles. Their files give CodecError::Unsupported.
bool IsKnownUnsupportedExtension(const std::filesystem::path& path);

// Reads only the header: size, depth and resolution.
CodecError ReadImageInfo(const std::filesystem::path& path, ImageFileInfo& info);
CodecError ReadImageInfo(const std::uint8_t* data, std::size_t size, ImageFileInfo& info);

// Decodes an image; bitsPerPixel 0 keeps the file's depth, else the image is
// converted to that depth; 24-bit images take the colour order. The image is
// top-left and upright: a JPEG or TIFF whose Orientation tag (EXIF in a
// JPEG) says the pixels are stored turned or mirrored, as phones and
// cameras store them, is turned as the tag says, and its width, height and
// resolutions exchanged where the turn exchanges them; ReadImageInfo gives
// the upright sizes. On failure the image is left as it was. A JPEG whose
// data stops before its end loads with what it holds (the rows it lacks
// grey, a progressive one coarser); *cutShort (when given) then says so. A
// JPEG with all its data and only the end marker missing is whole.
CodecError LoadImage(const std::filesystem::path& path, RasterImage& image, int bitsPerPixel = 0,
                     ColorOrder order = ColorOrder::BGR, bool* cutShort = nullptr);
CodecError LoadImage(const std::uint8_t* data, std::size_t size, RasterImage& image, int bitsPerPixel = 0,
                     ColorOrder order = ColorOrder::BGR, bool* cutShort = nullptr);

// Encodes an image. PNG keeps 1, 4 and 8-bit palettes and 24 bits (quality:
// zlib level 0-9, -1 the default); JPEG writes 8-bit grey or 24 bits
// (quality 1-100, -1 for 85); TIFF keeps every depth (LZW); BMP writes 1, 4,
// 8 or 24 bits. The resolution is written when it is above 0. Saving to a
// file goes through a temporary file: a failure leaves the target as it was.
CodecError SaveImage(const RasterImage& image, ImageFormat format, int quality, std::vector<std::uint8_t>& out);
CodecError SaveImage(const std::filesystem::path& path, const RasterImage& image, ImageFormat format,
                     int quality = -1);

// Texts stored with an image: TIFF keeps them all (Software, Artist,
// Copyright, ImageDescription, DocumentName), JPEG the description as its
// comment; the other formats none.
struct ImageComments {
  std::string software, author, rights, description, title;
};
CodecError SaveImage(const RasterImage& image, ImageFormat format, int quality, const ImageComments& comments,
                     std::vector<std::uint8_t>& out);
CodecError SaveImage(const std::filesystem::path& path, const RasterImage& image, ImageFormat format, int quality,
                     const ImageComments& comments);

// The format that a file name's extension asks for (Unknown when none).
ImageFormat FormatForExtension(const std::filesystem::path& path);

// English text of an error, for logs.
const char* CodecErrorText(CodecError error);

}  // namespace imaging
