/*
 * Encodes a picture for the web and stores the result. Open makes the record whose options word
 * OfferedFormats turns into a list of choices; Compress then encodes the chosen format into
 * memory, WithExtension fits the file name, and WriteCompressed puts the bytes on disk. Encoding
 * and writing are separate, so the size of a result is known before a file exists.
 */
#include "raster/dialogs/web_compression.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/imaging/gif_writer.h"
#include "platform/imaging/kit_effects.h"
#include "platform/imaging/raster_ops.h"

namespace kit::web {

namespace {

constexpr int kBestPngLevel = 9;

}  // namespace

std::vector<Format> OfferedFormats(std::int32_t options) {
  std::vector<Format> out;
  // The numeric value of a Format is also its option bit, so renumbering the enum changes what
  // stored options mean.
  for (Format f : {Format::Jpeg, Format::GreyJpeg, Format::Png, Format::Png256})
    if (options & (1 << static_cast<int>(f))) out.push_back(f);
  if (options & (kOfferGif | kOfferPng256)) out.push_back(Format::Gif);
  return out;
}

bool HasQuality(Format format) { return format == Format::Jpeg || format == Format::GreyJpeg; }

const char* Extension(Format format) {
  return HasQuality(format) ? ".jpg" : format == Format::Gif ? ".gif" : ".png";
}

imaging::ImageFormat FileFormat(Format format) {
  return HasQuality(format)         ? imaging::ImageFormat::Jpeg
         : format == Format::Gif ? imaging::ImageFormat::Other
                                  : imaging::ImageFormat::Png;
}

Record Open(RasterImage& image) {
  Record r;
  r.words.assign(kRecordSize / 4, 0);
  // Only the address is kept; the picture must outlive the record.
  r.bitmap = &image;
  r.at(0) = kRecordSize;
  r.at(kOptionsWord) = kCommandOptions;
  return r;
}

imaging::CodecError Compress(const RasterImage& image, Format format, int quality, std::vector<std::uint8_t>& out) {
  // Cleared first, so a refused picture leaves no bytes of an earlier call.
  out.clear();
  if (!image.IsAllocated()) return imaging::CodecError::WriteFailed;
  if (quality < 1 || quality > 100) quality = kDefaultQuality;
  switch (format) {
    case Format::Jpeg:
      return imaging::SaveImage(image, imaging::ImageFormat::Jpeg, quality, out);
    case Format::GreyJpeg: {
      RasterImage grey;
      if (!imaging::ToGrey8(image, grey)) return imaging::CodecError::WriteFailed;
      // The grey picture is a new one, so the resolution is copied for the file to carry it.
      grey.SetResolution(image.XResolution(), image.YResolution());
      return imaging::SaveImage(grey, imaging::ImageFormat::Jpeg, quality, out);
    }
    case Format::Png:
      return imaging::SaveImage(image, imaging::ImageFormat::Png, kBestPngLevel, out);
    case Format::Png256: {
      if (image.BitsPerPixel() <= 8)  // a palette of 256 colours at most already
        return imaging::SaveImage(image, imaging::ImageFormat::Png, kBestPngLevel, out);
      // The reduction works in place, so it gets a copy and the caller's picture stays as it is.
      RasterImage reduced = image;
      if (!imaging::ChangeBitsPerPixel(reduced, 8, 256)) return imaging::CodecError::WriteFailed;
      return imaging::SaveImage(reduced, imaging::ImageFormat::Png, kBestPngLevel, out);
    }
    case Format::Gif:
      return imaging::SaveGif(image, out);
  }
  return imaging::CodecError::Unsupported;
}

std::filesystem::path WithExtension(std::filesystem::path path, Format format) {
  std::string ext = path.extension().string();
  // Taken as unsigned char because tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool fits = HasQuality(format) ? (ext == ".jpg" || ext == ".jpeg") : ext == Extension(format);
  // Appends rather than replaces: "logo.png" saved as JPEG becomes "logo.png.jpg".
  if (!fits) path += Extension(format);
  return path;
}

bool WriteCompressed(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  try {
    WriteBytesAtomically(path, bytes.data(), bytes.size());
  } catch (const CFileException& e) {
    // Prefers the system's own text; without an error number the cause's name has to do.
    if (error)
      *error = e.m_lOsError > 0 ? std::strerror(static_cast<int>(e.m_lOsError)) : CFileException::CauseName(e.m_cause);
    return false;
  } catch (const CException& e) {
    if (error) *error = e.GetErrorMessage().GetString();
    return false;
  }
  return true;
}

}  // namespace kit::web
