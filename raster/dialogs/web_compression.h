// Compression of a picture for the web: the record its dialog edits, the
// formats the record's option word offers, and the picture encoded in one of
// them, decoded again and written to a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/image_codec.h"
#include "raster/dialogs/kit_records.h"

namespace kit::web {

inline constexpr int kRecordSize = 40;

// Words of the record (byte offsets). The dialog writes the format chosen,
// the JPEG quality, the size of the last compressed result and whether it
// was saved; the option word is set before the dialog opens.
inline constexpr int kFormatWord = 12;   // the chosen format (Format below); 0 none yet
inline constexpr int kQualityWord = 16;  // JPEG quality 1-100; 0 opens with the remembered one
inline constexpr int kSizeWord = 20;     // bytes of the last compressed result
inline constexpr int kSavedWord = 24;    // 1 once the result was written to a file
inline constexpr int kOptionsWord = 28;  // the option bits below

// The option bits. The menu command opens the dialog with 798: every format
// this program writes for the web, the decoded result beside the original
// and the sizes. Bit 0 offers GIF alone; the 256-colour bit offers both
// 256-colour formats, PNG and GIF, so 798 offers GIF too.
enum Option : std::int32_t {
  kOfferGif = 1 << 0,
  kOfferJpeg = 1 << 1,
  kOfferGreyJpeg = 1 << 2,
  kOfferPng = 1 << 3,
  kOfferPng256 = 1 << 4,
  kShowResult = 1 << 8,
  kShowSizes = 1 << 9,
};
inline constexpr std::int32_t kCommandOptions = 798;

// Each format's value is the number of its option bit, but GIF's: 0 in the
// format word means that nothing was chosen yet.
enum class Format : std::int32_t { Jpeg = 1, GreyJpeg = 2, Png = 3, Png256 = 4, Gif = 5 };

inline constexpr int kDefaultQuality = 75;

// The formats the options offer, in the dialog's order.
std::vector<Format> OfferedFormats(std::int32_t options);
bool HasQuality(Format format);
// ".jpg", ".png" or ".gif".
const char* Extension(Format format);
imaging::ImageFormat FileFormat(Format format);

// A zeroed 40-byte record with its size, the picture and the options 798.
Record Open(RasterImage& image);

// The picture encoded in the format: JPEG in colour or in grey levels at
// quality 1-100 (outside: the default), PNG in true colour or reduced to at
// most 256 colours by median cut, both at zlib's best compression; GIF
// reduced the same way (a palette picture keeps its palette).
imaging::CodecError Compress(const RasterImage& image, Format format, int quality, std::vector<std::uint8_t>& out);

// The path with the format's extension: added when the name has none or
// another one (".jpeg" counts as JPEG's).
std::filesystem::path WithExtension(std::filesystem::path path, Format format);

// Writes the bytes through a temporary file renamed over the target, so a
// failed write leaves no half-written file and the old file as it was. False
// with the system's reason in *error.
bool WriteCompressed(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace kit::web
