/*
 * Follows a picture through saving for the web. The options word of the record gives the formats
 * on offer, Compress encodes the picture into bytes in memory, the bytes are decoded again and
 * compared with the source, and finally a file name is fitted and the bytes are written to disk.
 * Pictures are drawn in code, so the expected colours are known exactly. Only the writing test
 * touches the disk, in a folder emptied at its start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/imaging/raster_ops.h"
#include "raster/dialogs/web_compression.h"

namespace fs = std::filesystem;
using kit::web::Format;

namespace {

// Smooth gradients with a little texture: a photograph-like picture whose
// JPEG size depends on the quality.
RasterImage Photo(int w, int h) {
  // While w and h stay below 256, each column has its own red and each row its own green, so no
  // two pixels share a colour: 64 x 48 gives 3072 colours, far more than a palette of 256 can
  // hold. Blue stays between 96 and 159.
  RasterImage img;
  img.Create(w, h, 24);
  img.SetResolution(72, 72);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixelColor(x, y, RGB((x * 255) / w, (y * 255) / h, ((x * 7 + y * 13) % 64) + 96));
  return img;
}

fs::path Folder(const char* name) {
  const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / "web_compression" / name;
  // Emptied first, so a file from an earlier run can neither pass for a new one nor upset a
  // listing of the folder.
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // vector, which then fails the comparison with the bytes written.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(WebCompression, RecordOpensWithSizePictureAndOptionsOnly) {
  RasterImage img = Photo(8, 8);
  const kit::Record r = kit::web::Open(img);
  ASSERT_EQ(r.words.size() * 4, 40u);
  EXPECT_EQ(r.bitmap, &img);
  // Walks the ten words by byte offset: 40 at offset 0, the options at 28, zero elsewhere.
  for (int offset = 0; offset < 40; offset += 4)
    EXPECT_EQ(r.at(offset), offset == 0 ? 40 : offset == 28 ? 798 : 0) << offset;
}

TEST(WebCompression, OptionWordChoosesTheFormatsOffered) {
  // The value 798 is 512 + 256 + 16 + 8 + 4 + 2, the options a new record opens with. The fourth
  // case shows two rules: GIF comes along with 256-colour PNG without its own bit, and the order
  // of the result is fixed, whatever order the bits are named in.
  struct Case {
    std::int32_t options;
    std::vector<Format> offered;
  };
  const Case cases[] = {
      {798, {Format::Jpeg, Format::GreyJpeg, Format::Png, Format::Png256, Format::Gif}},
      {kit::web::kOfferGif | kit::web::kShowResult | kit::web::kShowSizes, {Format::Gif}},
      {kit::web::kShowResult | kit::web::kShowSizes, {}},
      {kit::web::kOfferPng256 | kit::web::kOfferJpeg, {Format::Jpeg, Format::Png256, Format::Gif}},
      {kit::web::kOfferPng, {Format::Png}},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::web::OfferedFormats(c.options), c.offered) << c.options;
}

TEST(WebCompression, EachFormatDecodesAgainAsItPromises) {
  const RasterImage img = Photo(64, 48);
  // SniffFormat reports GIF as Other, so for that format the decoding below is the stronger check.
  struct Case {
    Format format;
    imaging::ImageFormat sniffed;
    int bits;  // of the decoded picture
  };
  const Case cases[] = {
      {Format::Jpeg, imaging::ImageFormat::Jpeg, 24},
      {Format::GreyJpeg, imaging::ImageFormat::Jpeg, 8},
      {Format::Png, imaging::ImageFormat::Png, 24},
      {Format::Png256, imaging::ImageFormat::Png, 8},
      {Format::Gif, imaging::ImageFormat::Other, 24},  // the toolkit's reader gives true colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    std::vector<std::uint8_t> bytes;
    // The quality of 90 matters to the two JPEG formats only; PNG and GIF ignore it.
    ASSERT_EQ(kit::web::Compress(img, c.format, 90, bytes), imaging::CodecError::None);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(imaging::SniffFormat(bytes.data(), bytes.size()), c.sniffed);
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(bytes.data(), bytes.size(), back), imaging::CodecError::None);
    EXPECT_EQ(back.Width(), 64);
    EXPECT_EQ(back.Height(), 48);
    EXPECT_EQ(back.BitsPerPixel(), c.bits);
    if (c.format == Format::Png) {
      EXPECT_TRUE(back == img);  // lossless
    }
    if (c.format == Format::GreyJpeg) {
      // The depth alone would not prove this, since a colour picture with a palette has 8 bits
      // too.
      EXPECT_NE(imaging::GreyscaleKind(back), 0);
    }
    if (c.format == Format::Gif) {
      // The GIF comes back as true colour without a palette to measure, so its distinct colours
      // are counted pixel by pixel.
      std::set<COLORREF> colours;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) colours.insert(back.GetPixelColor(x, y));
      EXPECT_LE(colours.size(), 256u);
      EXPECT_FALSE(back == img);
    }
    if (c.format == Format::Png256) {
      EXPECT_LE(back.Palette().size(), 256u);
      EXPECT_FALSE(back == img);  // the gradients hold more than 256 colours
    }
    if (c.format == Format::Jpeg) {
      // Close to the original, not equal.
      int worst = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const COLORREF a = img.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
          // Keeps the largest difference found in any one channel. The limit of 40 leaves room for
          // JPEG loss but still catches swapped channels: pixel (0, 0) has red 0 and blue 96.
          worst = std::max({worst, std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                            std::abs(GetBValue(a) - GetBValue(b))});
        }
      EXPECT_LT(worst, 40);
    }
  }
}

TEST(WebCompression, LowerQualityMakesSmallerJpegAndOutOfRangeTakesTheDefault) {
  const RasterImage img = Photo(120, 90);
  std::vector<std::uint8_t> q10, q50, q95, q75, q0, q200;
  ASSERT_EQ(kit::web::Compress(img, Format::Jpeg, 10, q10), imaging::CodecError::None);
  ASSERT_EQ(kit::web::Compress(img, Format::Jpeg, 50, q50), imaging::CodecError::None);
  ASSERT_EQ(kit::web::Compress(img, Format::Jpeg, 95, q95), imaging::CodecError::None);
  EXPECT_LT(q10.size(), q50.size());
  EXPECT_LT(q50.size(), q95.size());
  ASSERT_EQ(kit::web::Compress(img, Format::Jpeg, 75, q75), imaging::CodecError::None);
  ASSERT_EQ(kit::web::Compress(img, Format::Jpeg, 0, q0), imaging::CodecError::None);
  ASSERT_EQ(kit::web::Compress(img, Format::Jpeg, 200, q200), imaging::CodecError::None);
  // Equal bytes show that 0 and 200 were both replaced by 75 rather than clamped to the nearest
  // end of the range.
  EXPECT_EQ(q0, q75);
  EXPECT_EQ(q200, q75);
}

TEST(WebCompression, PalettePicturesAndEmptyOnes) {
  RasterImage few;
  few.Create(30, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) few.SetPixelColor(x, y, x < 15 ? RGB(200, 30, 30) : RGB(20, 40, 220));
  // Two colours survive the reduction exactly.
  std::vector<std::uint8_t> bytes;
  // Quality 0 is no error here, because the PNG formats do not use it.
  ASSERT_EQ(kit::web::Compress(few, Format::Png256, 0, bytes), imaging::CodecError::None);
  RasterImage back;
  ASSERT_EQ(imaging::LoadImage(bytes.data(), bytes.size(), back), imaging::CodecError::None);
  // One pixel is read from each side of the colour edge at x = 15.
  EXPECT_EQ(back.GetPixelColor(3, 3), RGB(200, 30, 30));
  EXPECT_EQ(back.GetPixelColor(20, 10), RGB(20, 40, 220));

  // A 4-bit picture goes to colour JPEG too.
  RasterImage four = few;
  ASSERT_TRUE(four.ChangeColorResolution(4));
  ASSERT_EQ(kit::web::Compress(four, Format::Jpeg, 80, bytes), imaging::CodecError::None);
  ASSERT_EQ(imaging::LoadImage(bytes.data(), bytes.size(), back), imaging::CodecError::None);
  // A depth of 24 shows that the palette's colours were encoded, not its indices as grey.
  EXPECT_EQ(back.BitsPerPixel(), 24);

  // Never created, so it has no pixels. The buffer still holds the JPEG from above, which makes
  // the check for emptiness meaningful.
  RasterImage none;
  EXPECT_NE(kit::web::Compress(none, Format::Png, 0, bytes), imaging::CodecError::None);
  EXPECT_TRUE(bytes.empty());
}

// GIF keeps every pixel of a picture of 256 colours or fewer, whatever its
// depth, read back by the toolkit's own GIF reader; the colour map is padded
// to a power of two.
TEST(WebCompression, GifKeepsPicturesOfFewColoursExactly) {
  struct Case {
    const char* name;
    int colours;  // distinct colours drawn
    int bits;     // depth of the picture given
  };
  const Case cases[] = {
      {"two colours, 24 bits", 2, 24}, {"three colours, 24 bits", 3, 24}, {"twelve, 4-bit palette", 12, 4},
      {"two hundred, 8-bit palette", 200, 8}, {"exactly 256, 24 bits", 256, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Red is k itself, so colours differ for each k up to 255: k = 200 gives (200, 55, 120).
    auto colour = [](int k) { return RGB(k, 255 - k, (k * 7) & 255); };
    RasterImage img;
    ASSERT_TRUE(img.Create(37, 23, c.bits));
    if (c.bits <= 8) {
      // As long as the depth allows, 16 or 256 entries; those beyond c.colours stay black.
      std::vector<RGBQUAD> palette(std::size_t{1} << c.bits, RGBQUAD{0, 0, 0, 0});
      for (int k = 0; k < c.colours; ++k)
        palette[k] = RGBQUAD{GetBValue(colour(k)), GetGValue(colour(k)), GetRValue(colour(k)), 0};
      // Set before drawing, so that the colours written below have their entries. RGBQUAD starts
      // with blue, hence the reversed order above.
      ASSERT_TRUE(img.SetPalette(palette));
    }
    std::set<COLORREF> drawn;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        // With 23 rows, x * 23 + y takes each value from 0 to 850 once, so even 256 colours all
        // appear.
        const int k = (x * 23 + y) % c.colours;
        img.SetPixelColor(x, y, colour(k));
        // Collects what the picture gives back, not what was asked for, so a colour changed by the
        // palette shows up in the count.
        drawn.insert(img.GetPixelColor(x, y));
      }
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(c.colours));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(kit::web::Compress(img, Format::Gif, 0, bytes), imaging::CodecError::None);
    // Thirteen bytes are the GIF signature and screen descriptor, enough for the fixed positions
    // read below.
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    // Width and height, little-endian, then the global colour map's size.
    EXPECT_EQ(bytes[6] | bytes[7] << 8, 37);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 23);
    // Finds the smallest power of two that holds the colours, at least 2: three colours need 4
    // entries, twelve need 16, two hundred need 256.
    int entries = 2;
    while (entries < c.colours) entries *= 2;
    // The low three bits hold n for a map of 2 << n entries, so 7 stands for 256.
    EXPECT_EQ(2 << (bytes[10] & 7), entries);
    EXPECT_EQ(bytes.back(), 0x3B);  // the trailer
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(bytes.data(), bytes.size(), back), imaging::CodecError::None);
    ASSERT_EQ(back.Width(), 37);
    ASSERT_EQ(back.Height(), 23);
    int wrong = 0;
    // Mismatches are counted so that a bad picture gives one failure instead of hundreds.
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) wrong += back.GetPixelColor(x, y) != img.GetPixelColor(x, y);
    EXPECT_EQ(wrong, 0);
  }
  RasterImage none;
  // Starts with a byte in it, to show that a failed call empties the buffer.
  std::vector<std::uint8_t> bytes = {1};
  EXPECT_NE(kit::web::Compress(none, Format::Gif, 0, bytes), imaging::CodecError::None);
  EXPECT_TRUE(bytes.empty());
}

TEST(WebCompression, FileNameTakesTheFormatsExtension) {
  // A fitting extension is kept as typed, capitals included. Any other is treated as part of the
  // name and the new one goes after it, so "sign.v2" keeps its ".v2".
  struct Case {
    const char* given;
    Format format;
    const char* expected;
  };
  const Case cases[] = {
      {"/d/logo", Format::Jpeg, "/d/logo.jpg"},
      {"/d/logo.JPG", Format::GreyJpeg, "/d/logo.JPG"},
      {"/d/logo.jpeg", Format::Jpeg, "/d/logo.jpeg"},
      {"/d/logo.png", Format::Jpeg, "/d/logo.png.jpg"},
      {"/d/logo", Format::Png256, "/d/logo.png"},
      {"/d/logo.jpg", Format::Png, "/d/logo.jpg.png"},
      {"/d/sign.v2", Format::Png, "/d/sign.v2.png"},
      {"/d/logo", Format::Gif, "/d/logo.gif"},
      {"/d/logo.GIF", Format::Gif, "/d/logo.GIF"},
      {"/d/logo.png", Format::Gif, "/d/logo.png.gif"},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::web::WithExtension(c.given, c.format), fs::path(c.expected)) << c.given;
}

TEST(WebCompression, FileIsWrittenWholeOrNotAtAll) {
  const fs::path dir = Folder("write");
  // Includes 0 and 255, so a writer that stopped at a zero byte would be caught.
  const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 1, 2, 3, 0, 255};
  std::string error;
  ASSERT_TRUE(kit::web::WriteCompressed(dir / "a.png", bytes, &error)) << error;
  EXPECT_EQ(ReadAll(dir / "a.png"), bytes);

  // Over an older file: replaced.
  const std::vector<std::uint8_t> shorter = {7, 7};
  // The second content is shorter on purpose: writing over the old file without cutting it would
  // leave its tail.
  ASSERT_TRUE(kit::web::WriteCompressed(dir / "a.png", shorter, &error)) << error;
  EXPECT_EQ(ReadAll(dir / "a.png"), shorter);

  // A folder that does not exist: a reason, and no file.
  error.clear();
  EXPECT_FALSE(kit::web::WriteCompressed(dir / "missing" / "b.png", bytes, &error));
  EXPECT_FALSE(error.empty());
  // The missing parent folder must not be created on the way.
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // The name of a folder: the rename fails; the folder stays and no
  // temporary file is left beside it.
  fs::create_directories(dir / "taken.png");
  error.clear();
  EXPECT_FALSE(kit::web::WriteCompressed(dir / "taken.png", bytes, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir / "taken.png"));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  // The listing is exact, so a temporary file left by any of the writes above would show too.
  EXPECT_EQ(names, (std::set<std::string>{"a.png", "taken.png"}));
}
