#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/image_codec.h"
#include "platform/tests/fuzz_campaign.h"
#include "platform/imaging/tests/exif_orientation.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace codec_test {

using namespace imaging;
namespace fs = std::filesystem;

namespace {

fs::path OutDir() {
  const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / "codec";
  fs::create_directories(p);
  return p;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Output of a shell command and its exit status.
std::pair<int, std::string> RunCommand(const std::string& cmd) {
  std::string out;
  FILE* f = popen((cmd + " 2>&1").c_str(), "r");
  if (!f) return {-1, out};
  char buf[512];
  while (fgets(buf, sizeof buf, f)) out += buf;
  const int rc = pclose(f);
  return {rc, out};
}

// CRC-32 of PNG chunks (type and data).
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

bool HaveTool(const char* name) { return RunCommand(std::string("command -v ") + name).first == 0; }

// A picture that uses every palette entry it has and differs in every row,
// so that a row or colour mistake shows.
RasterImage Fixture(int bpp, int w = 13, int h = 7, int xres = 300, int yres = 150) {
  RasterImage img;
  img.SetResolution(xres, yres);
  std::vector<RGBQUAD> pal;
  if (bpp <= 8) {
    const int n = 1 << bpp;
    for (int i = 0; i < n; ++i)
      pal.push_back(RGBQUAD{static_cast<BYTE>((i * 37) & 0xFF), static_cast<BYTE>((i * 91 + 5) & 0xFF),
                            static_cast<BYTE>((255 - i * 13) & 0xFF), 0});
    if (bpp == 1) pal = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  }
  EXPECT_TRUE(img.Create(w, h, bpp, ColorOrder::BGR, VIEW_TOP_LEFT, pal.empty() ? nullptr : &pal));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (bpp <= 8) {
        const int n = 1 << bpp;
        const int i = (x * 3 + y * 5) % n;
        const RGBQUAD q = pal[static_cast<std::size_t>(i)];
        img.SetPixelColor(x, y, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
      } else {
        img.SetPixelColor(x, y, RGB(x * 19, y * 35, (x * y * 7) & 0xFF));
      }
    }
  return img;
}

void ExpectSamePixels(const RasterImage& a, const RasterImage& b, int tolerance = 0) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const COLORREF p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      if (tolerance == 0) {
        ASSERT_EQ(p, q) << "pixel " << x << "," << y;
      } else {
        ASSERT_NEAR(GetRValue(p), GetRValue(q), tolerance) << x << "," << y;
        ASSERT_NEAR(GetGValue(p), GetGValue(q), tolerance) << x << "," << y;
        ASSERT_NEAR(GetBValue(p), GetBValue(q), tolerance) << x << "," << y;
      }
    }
}

const char* Ext(ImageFormat f) {
  switch (f) {
    case ImageFormat::Png: return ".png";
    case ImageFormat::Jpeg: return ".jpg";
    case ImageFormat::Tiff: return ".tif";
    case ImageFormat::Bmp: return ".bmp";
    default: return ".bin";
  }
}

}  // namespace

// Every lossless format keeps depth, palette, pixels and resolution, both
// through memory and through files, and the header reader agrees.
TEST(ImageCodec, LosslessFormatsKeepDepthPixelsAndResolution) {
  struct Case {
    ImageFormat format;
    int bpp;
  };
  const Case cases[] = {{ImageFormat::Png, 1},  {ImageFormat::Png, 4},  {ImageFormat::Png, 8},  {ImageFormat::Png, 24},
                        {ImageFormat::Tiff, 1}, {ImageFormat::Tiff, 4}, {ImageFormat::Tiff, 8}, {ImageFormat::Tiff, 24},
                        {ImageFormat::Bmp, 1},  {ImageFormat::Bmp, 4},  {ImageFormat::Bmp, 8},  {ImageFormat::Bmp, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Ext(c.format)) + " " + std::to_string(c.bpp));
    const RasterImage src = Fixture(c.bpp);
    const fs::path file = OutDir() / ("keep_" + std::to_string(c.bpp) + Ext(c.format));
    ASSERT_EQ(SaveImage(file, src, c.format), CodecError::None);
    ImageFileInfo info;
    ASSERT_EQ(ReadImageInfo(file, info), CodecError::None);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, 13);
    EXPECT_EQ(info.height, 7);
    EXPECT_EQ(info.bitsPerPixel, c.bpp);
    EXPECT_EQ(info.xResolution, 300);
    EXPECT_EQ(info.yResolution, 150);
    RasterImage back;
    ASSERT_EQ(LoadImage(file, back), CodecError::None);
    EXPECT_EQ(back.BitsPerPixel(), c.bpp);
    EXPECT_EQ(back.XResolution(), 300);
    EXPECT_EQ(back.YResolution(), 150);
    EXPECT_EQ(back.ViewPerspective(), VIEW_TOP_LEFT);
    ExpectSamePixels(src, back);
    if (c.bpp <= 8) {
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(back.GetPixelIndex(x, y), src.GetPixelIndex(x, y));
    }
  }
}

// JPEG is lossy: colours come back close, depth (grey 8 or 24) and resolution exactly.
TEST(ImageCodec, JpegKeepsResolutionAndDepthWithCloseColours) {
  RasterImage colour;
  colour.SetResolution(200, 200);
  ASSERT_TRUE(colour.Create(32, 16, 24));
  colour.Fill(RGB(200, 40, 90));
  RasterImage grey;
  grey.SetResolution(72, 96);
  std::vector<RGBQUAD> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  ASSERT_TRUE(grey.Create(32, 16, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &ramp));
  grey.Fill(RGB(120, 120, 120));
  for (const RasterImage* src : {&colour, &grey}) {
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(SaveImage(*src, ImageFormat::Jpeg, 95, bytes), CodecError::None);
    EXPECT_EQ(SniffFormat(bytes.data(), bytes.size()), ImageFormat::Jpeg);
    RasterImage back;
    ASSERT_EQ(LoadImage(bytes.data(), bytes.size(), back), CodecError::None);
    EXPECT_EQ(back.BitsPerPixel(), src->BitsPerPixel());
    EXPECT_EQ(back.XResolution(), src->XResolution());
    EXPECT_EQ(back.YResolution(), src->YResolution());
    ExpectSamePixels(*src, back, 4);
  }
}

// The reference tools of the platform accept what we write and read the
// resolution we stored.
TEST(ImageCodec, PeerToolsAcceptOurPngAndTiff) {
  if (!HaveTool("pngcheck") || !HaveTool("tiffinfo")) GTEST_SKIP() << "pngcheck or tiffinfo missing";
  for (int bpp : {1, 4, 8, 24}) {
    SCOPED_TRACE(bpp);
    const RasterImage src = Fixture(bpp, 40, 20);
    const fs::path png = OutDir() / ("peer_" + std::to_string(bpp) + ".png");
    const fs::path tif = OutDir() / ("peer_" + std::to_string(bpp) + ".tif");
    ASSERT_EQ(SaveImage(png, src, ImageFormat::Png), CodecError::None);
    ASSERT_EQ(SaveImage(tif, src, ImageFormat::Tiff), CodecError::None);
    const auto [prc, pout] = RunCommand("pngcheck -v '" + png.string() + "'");
    EXPECT_EQ(prc, 0) << pout;
    EXPECT_NE(pout.find("40 x 20 image"), std::string::npos) << pout;
    EXPECT_NE(pout.find(bpp == 24 ? "24-bit RGB" : std::to_string(bpp) + "-bit palette"), std::string::npos) << pout;
    // 300 x 150 dpi = 11811 x 5906 pixels per metre.
    EXPECT_NE(pout.find("11811x5906 pixels/meter"), std::string::npos) << pout;
    const auto [trc, tout] = RunCommand("tiffinfo '" + tif.string() + "'");
    EXPECT_EQ(trc, 0) << tout;
    EXPECT_NE(tout.find("Image Width: 40 Image Length: 20"), std::string::npos) << tout;
    EXPECT_NE(tout.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << tout;
    EXPECT_NE(tout.find("Bits/Sample: " + std::to_string(bpp == 24 ? 8 : bpp)), std::string::npos) << tout;
  }
}

// A file that states no resolution reads at the 96 dots an inch desktop
// programs give it; one that states 0 reads 0. The fixtures are tiny files
// of each kind (tests/data/README.md); the header reader and the decoder
// agree.
namespace {

// A PNG made byte by byte: the header, the chunks given (type and data),
// the rows (each with its filter byte 0) in one stored Deflate block.
std::vector<std::uint8_t> HandMadePng(int w, int h, int depth, int colourType,
                                      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                                      const std::vector<std::uint8_t>& rows) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto be32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto chunk = [&](const std::string& type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, Crc32(body.data(), body.size()));
  };
  std::vector<std::uint8_t> ihdr;
  be32(ihdr, static_cast<std::uint32_t>(w));
  be32(ihdr, static_cast<std::uint32_t>(h));
  for (int v : {depth, colourType, 0, 0, 0}) ihdr.push_back(static_cast<std::uint8_t>(v));
  chunk("IHDR", ihdr);
  for (const auto& [type, data] : chunks) chunk(type, data);
  std::vector<std::uint8_t> z = {0x78, 0x01, 0x01, static_cast<std::uint8_t>(rows.size()),
                                 static_cast<std::uint8_t>(rows.size() >> 8), static_cast<std::uint8_t>(~rows.size()),
                                 static_cast<std::uint8_t>(~rows.size() >> 8)};
  z.insert(z.end(), rows.begin(), rows.end());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : rows) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

}  // namespace

// The transparency of a tRNS chunk lands on white, as an alpha channel
// does: per palette entry (half transparent is half way to white), or the
// one grey or colour it names; the other pixels keep their colour.
TEST(ImageCodec, PngTransparencyOfTheTrnsChunkLandsOnWhite) {
  struct Case {
    const char* what;
    int depth, type;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks;
    std::vector<std::uint8_t> row;  // one row of 3 pixels, its filter byte first
    std::array<COLORREF, 3> expected;
  };
  const Case cases[] = {
      {"palette",
       8,
       3,
       {{"PLTE", {200, 0, 0, 0, 0, 0, 0, 0, 200}}, {"tRNS", {255, 0, 128}}},
       {0, 0, 1, 2},
       {RGB(200, 0, 0), RGB(255, 255, 255), RGB(127, 127, 227)}},
      {"grey", 8, 0, {{"tRNS", {0, 90}}}, {0, 40, 90, 91}, {RGB(40, 40, 40), RGB(255, 255, 255), RGB(91, 91, 91)}},
      {"colour",
       8,
       2,
       {{"tRNS", {0, 10, 0, 20, 0, 30}}},
       {0, 10, 20, 30, 10, 20, 31, 200, 0, 0},
       {RGB(255, 255, 255), RGB(10, 20, 31), RGB(200, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 2; ++y) rows.insert(rows.end(), c.row.begin(), c.row.end());
    const std::vector<std::uint8_t> png = HandMadePng(3, 2, c.depth, c.type, c.chunks, rows);
    RasterImage img;
    ASSERT_EQ(LoadImage(png.data(), png.size(), img), CodecError::None);
    ASSERT_EQ(img.Width(), 3);
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 2; ++y) {
        const COLORREF got = img.GetPixelColor(x, y);
        EXPECT_EQ(got, c.expected[static_cast<std::size_t>(x)])
            << x << "," << y << ": " << int(GetRValue(got)) << " " << int(GetGValue(got)) << " " << int(GetBValue(got));
      }
  }
}

TEST(ImageCodec, UnstatedResolutionReadsAs96AndStatedZeroAsZero) {
  struct Case {
    const char* file;
    int resolution;
  };
  const Case cases[] = {
      {"no_phys.png", 96},     {"aspect_phys.png", 96},   {"zero_phys.png", 0},
      {"no_jfif.jpg", 96},     {"jfif_aspect.jpg", 96},   {"jfif_zero.jpg", 0},
      {"zero_ppm.bmp", 96},    {"os2_header.bmp", 96},    {"no_resolution.tif", 96},
      {"no_unit.tif", 96},     {"zero_resolution.tif", 0}, {"plain.gif", 96},
      {"plain.tga", 96},
  };
  EXPECT_EQ(kUnstatedResolution, 96);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = fs::path(PAVRINO_TEST_DATA) / c.file;
    ImageFileInfo info;
    ASSERT_EQ(ReadImageInfo(file, info), CodecError::None);
    EXPECT_EQ(info.xResolution, c.resolution);
    EXPECT_EQ(info.yResolution, c.resolution);
    RasterImage img;
    ASSERT_EQ(LoadImage(file, img), CodecError::None);
    EXPECT_EQ(img.Width(), info.width);
    EXPECT_EQ(img.XResolution(), c.resolution);
    EXPECT_EQ(img.YResolution(), c.resolution);
  }
  // A picture saved without a resolution (0) is written without one, and
  // reads back at 96; PPM, read by the toolkit, states none either.
  for (ImageFormat f : {ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Bmp, ImageFormat::Jpeg}) {
    SCOPED_TRACE(Ext(f));
    const RasterImage src = Fixture(24, 5, 4, 0, 0);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(SaveImage(src, f, -1, bytes), CodecError::None);
    ImageFileInfo info;
    ASSERT_EQ(ReadImageInfo(bytes.data(), bytes.size(), info), CodecError::None);
    EXPECT_EQ(info.xResolution, 96);
    RasterImage back;
    ASSERT_EQ(LoadImage(bytes.data(), bytes.size(), back), CodecError::None);
    EXPECT_EQ(back.XResolution(), 96);
  }
  QImage q(3, 2, QImage::Format_RGB32);
  q.fill(qRgb(10, 20, 30));
  const fs::path ppm = OutDir() / "plain.ppm";
  ASSERT_TRUE(q.save(QString::fromStdString(ppm.string()), "PPM"));
  RasterImage back;
  ASSERT_EQ(LoadImage(ppm, back), CodecError::None);
  EXPECT_EQ(back.GetPixelColor(2, 1), RGB(10, 20, 30));
  EXPECT_EQ(back.XResolution(), 96);
}

// A small BMP written by hand: 1 bit, 3 x 2, bottom-up, palette red/blue,
// 2835 pixels per metre (72 dpi).
TEST(ImageCodec, HandMadeBmpReadsAsStored) {
  std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
                                 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 255, 0, 255, 0, 0, 0,   // palette: red, blue (B, G, R, 0)
                                 0xA0, 0, 0, 0,                // bottom row: 1 0 1
                                 0x40, 0, 0, 0};               // top row:    0 1 0
  RasterImage img;
  ASSERT_EQ(LoadImage(b.data(), b.size(), img), CodecError::None);
  EXPECT_EQ(img.BitsPerPixel(), 1);
  EXPECT_EQ(img.XResolution(), 72);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const COLORREF want[2][3] = {{red, blue, red}, {blue, red, blue}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.GetPixelColor(x, y), want[y][x]) << x << "," << y;
  // The toolkit's own reader agrees with our writer.
  std::vector<std::uint8_t> again;
  ASSERT_EQ(SaveImage(img, ImageFormat::Bmp, -1, again), CodecError::None);
  QImage q;
  ASSERT_TRUE(q.loadFromData(again.data(), static_cast<int>(again.size()), "BMP"));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(q.pixel(x, y) & 0xFFFFFF, static_cast<QRgb>((GetRValue(want[y][x]) << 16) | GetBValue(want[y][x])));
}

// Damaged data gives a clear error and leaves the caller's image alone.
TEST(ImageCodec, DamagedDataFailsCleanlyAndKeepsTheImage) {
  const RasterImage src = Fixture(24, 20, 10);
  RasterImage keep = Fixture(8, 3, 3);
  const RasterImage before = keep;
  for (ImageFormat f : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Bmp}) {
    SCOPED_TRACE(Ext(f));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(SaveImage(src, f, -1, bytes), CodecError::None);
    for (std::size_t cut : {bytes.size() / 2, bytes.size() / 5, std::size_t{20}}) {
      std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      const CodecError e = LoadImage(part.data(), part.size(), keep);
      EXPECT_NE(e, CodecError::None) << cut;
      EXPECT_TRUE(keep == before);
      EXPECT_EQ(keep.BitsPerPixel(), 8);
    }
    // Flipped bytes all over the data: never a crash, and a failure leaves the image.
    for (std::size_t i = 0; i < bytes.size(); i += 7) {
      std::vector<std::uint8_t> bad = bytes;
      bad[i] ^= 0x5A;
      RasterImage out = keep;
      if (LoadImage(bad.data(), bad.size(), out) != CodecError::None) {
        EXPECT_TRUE(out == before);
      }
      ImageFileInfo info;
      (void)ReadImageInfo(bad.data(), bad.size(), info);
    }
  }
  // A header announcing a huge picture is refused before any allocation.
  std::vector<std::uint8_t> png;
  ASSERT_EQ(SaveImage(src, ImageFormat::Png, -1, png), CodecError::None);
  png[16] = 0x7F;  // width 0x7F000014, with a correct checksum
  const std::uint32_t crc = Crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  EXPECT_EQ(LoadImage(png.data(), png.size(), keep), CodecError::TooLarge);
  EXPECT_TRUE(keep == before);
}

// Several damages at once (huge and zero sizes, repeated and cut spans) in
// files of every format and depth: each either loads a picture whose size
// matches its pixels or fails and leaves the caller's image as it was.
TEST(ImageCodec, RandomlyDamagedFilesLoadWholeOrNotAtAll) {
  RasterImage keep = Fixture(8, 3, 3);
  const RasterImage before = keep;
  std::vector<std::string> seeds;
  for (ImageFormat f : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Bmp})
    for (int bpp : {1, 8, 24}) {
      if (f == ImageFormat::Jpeg && bpp == 1) continue;
      std::vector<std::uint8_t> bytes;
      ASSERT_EQ(SaveImage(Fixture(bpp, 9, 5), f, -1, bytes), CodecError::None) << Ext(f) << bpp;
      seeds.emplace_back(bytes.begin(), bytes.end());
    }
  std::mt19937 random(fuzzcampaign::Seed(4242));
  int refused = 0;
  for (fuzzcampaign::FuzzRounds rounds("images", 1200); rounds.More();) {
    std::string bytes = seeds[static_cast<std::size_t>(rounds.Index()) % seeds.size()];
    fuzzcampaign::Mutate(bytes, random);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    RasterImage out = keep;
    if (LoadImage(data, bytes.size(), out) != CodecError::None) {
      ++refused;
      ASSERT_TRUE(out == before) << "round " << rounds.Index();
    } else {
      ASSERT_GT(out.Width(), 0);
      ASSERT_GT(out.Height(), 0);
    }
    ImageFileInfo info;
    (void)ReadImageInfo(data, bytes.size(), info);
  }
  EXPECT_GT(refused, 0);
}

TEST(ImageCodec, UnknownFormatsAndMissingFilesSaySo) {
  const fs::path pcx = OutDir() / "sign.pcx";
  WriteAll(pcx, {0x0A, 5, 1, 8, 0, 0, 0, 0, 9, 0, 9, 0});
  RasterImage img;
  EXPECT_EQ(LoadImage(pcx, img), CodecError::Unsupported);
  ImageFileInfo info;
  EXPECT_EQ(ReadImageInfo(pcx, info), CodecError::Unsupported);
  const fs::path noise = OutDir() / "noise.dat";
  WriteAll(noise, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  EXPECT_EQ(LoadImage(noise, img), CodecError::Unsupported);
  EXPECT_EQ(LoadImage(OutDir() / "absent.png", img), CodecError::NotFound);
  EXPECT_FALSE(img.IsAllocated());
  EXPECT_STREQ(CodecErrorText(CodecError::Unsupported), "format not supported");
  // A PNG under another name is still read: the content decides.
  const fs::path misnamed = OutDir() / "really_png.pcx";
  ASSERT_EQ(SaveImage(misnamed, Fixture(8), ImageFormat::Png), CodecError::None);
  EXPECT_EQ(LoadImage(misnamed, img), CodecError::None);
  EXPECT_EQ(img.BitsPerPixel(), 8);
}

// Loading at a depth and colour order converts after decoding.
TEST(ImageCodec, LoadsAtTheAskedDepthAndOrder) {
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(SaveImage(Fixture(8), ImageFormat::Png, -1, bytes), CodecError::None);
  RasterImage img;
  ASSERT_EQ(LoadImage(bytes.data(), bytes.size(), img, 24, ColorOrder::RGB), CodecError::None);
  EXPECT_EQ(img.BitsPerPixel(), 24);
  EXPECT_EQ(img.Order(), ColorOrder::RGB);
  ExpectSamePixels(Fixture(8), img);
}

// A failed write leaves an existing file as it was.
TEST(ImageCodec, FailedSaveKeepsTheTarget) {
  const fs::path target = OutDir() / "keep_me.png";
  WriteAll(target, {1, 2, 3});
  RasterImage empty;
  EXPECT_NE(SaveImage(target, empty, ImageFormat::Png), CodecError::None);
  EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(SaveImage(OutDir() / "no_such_dir" / "x.png", Fixture(24), ImageFormat::Png), CodecError::WriteFailed);
}

namespace {

using pavrino::imaging::testing::ShownAt;

bool SidesSwap(int orientation) { return orientation >= 5; }

// The picture as a camera held that way stores it: what shows upright is
// `upright`.
RasterImage StoredAs(const RasterImage& upright, int orientation) {
  const int w = SidesSwap(orientation) ? upright.Height() : upright.Width();
  const int h = SidesSwap(orientation) ? upright.Width() : upright.Height();
  RasterImage stored;
  if (SidesSwap(orientation))
    stored.SetResolution(upright.YResolution(), upright.XResolution());
  else
    stored.SetResolution(upright.XResolution(), upright.YResolution());
  EXPECT_TRUE(stored.Create(w, h, upright.BitsPerPixel(), upright.Order(), VIEW_TOP_LEFT,
                            upright.BitsPerPixel() <= 8 ? &upright.Palette() : nullptr));
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) {
      const auto [x, y] = ShownAt(orientation, sx, sy, w, h);
      stored.SetPixelColor(sx, sy, upright.GetPixelColor(x, y));
    }
  return stored;
}

// An EXIF block holding the Orientation tag alone, in either byte order,
// put in as a phone does: the APP1 segment right after the start marker.
std::vector<std::uint8_t> WithExifOrientation(const std::vector<std::uint8_t>& jpeg, int orientation, bool motorola) {
  std::vector<std::uint8_t> tiff;
  auto u16 = [&](unsigned v) {
    if (motorola) {
      tiff.push_back(static_cast<std::uint8_t>(v >> 8));
      tiff.push_back(static_cast<std::uint8_t>(v & 0xFF));
    } else {
      tiff.push_back(static_cast<std::uint8_t>(v & 0xFF));
      tiff.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](std::uint32_t v) {
    if (motorola) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  tiff.push_back(motorola ? 'M' : 'I');
  tiff.push_back(motorola ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(2);  // two entries: the software name, then the orientation
  u16(0x0131); u16(2); u32(4); tiff.insert(tiff.end(), {'c', 'a', 'm', 0});
  u16(0x0112); u16(3); u32(1); u16(static_cast<unsigned>(orientation)); u16(0);
  u32(0);
  std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const std::size_t length = app1.size() - 2;
  app1[2] = static_cast<std::uint8_t>(length >> 8);
  app1[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// Our TIFF with its Orientation entry set to `orientation`.
void SetTiffOrientation(std::vector<std::uint8_t>& tiff, int orientation) {
  ASSERT_GE(tiff.size(), 8u);
  ASSERT_EQ(tiff[0], 'I');
  auto le16 = [&](std::size_t at) { return static_cast<unsigned>(tiff[at] | (tiff[at + 1] << 8)); };
  const std::size_t ifd = tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (static_cast<std::size_t>(tiff[7]) << 24);
  for (unsigned i = 0, n = le16(ifd); i < n; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    if (le16(e) == 0x0112) {
      tiff[e + 8] = static_cast<std::uint8_t>(orientation);
      return;
    }
  }
  FAIL() << "no Orientation entry";
}

// A picture taller than wide whose pixels differ from all its mirrors and
// turns, at different resolutions across and down.
RasterImage UprightPhoto(int bpp) {
  RasterImage img;
  img.SetResolution(100, 200);
  EXPECT_TRUE(img.Create(11, 19, bpp));
  std::mt19937 random(bpp);
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      if (bpp <= 8) {
        const auto& pal = img.Palette();
        const RGBQUAD q = pal[random() % pal.size()];
        img.SetPixelColor(x, y, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
      } else {
        img.SetPixelColor(x, y, RGB(random() & 0xFF, random() & 0xFF, random() & 0xFF));
      }
    }
  return img;
}

}  // namespace

// A photo from a phone or camera stores its pixels as the sensor read them
// and says in its EXIF Orientation tag how to show them: every value from
// 1 to 8 reads upright, the sides and resolutions exchanged where the turn
// exchanges them, the header read telling the same size. Blocks of one
// colour, 16 pixels square, survive the compression; the EXIF block in
// either byte order.
TEST(ImageCodec, JpegPhotosReadUprightWhateverTheirOrientationTag) {
  RasterImage upright;
  upright.SetResolution(100, 200);
  ASSERT_TRUE(upright.Create(32, 48, 24));
  const COLORREF colours[6] = {RGB(220, 30, 30), RGB(30, 200, 40),   RGB(30, 40, 220),
                               RGB(230, 220, 30), RGB(210, 40, 200), RGB(40, 210, 220)};
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 32; ++x) upright.SetPixelColor(x, y, colours[(y / 16) * 2 + x / 16]);
  for (const bool motorola : {false, true})
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message() << "orientation " << orientation << (motorola ? " MM" : " II"));
      std::vector<std::uint8_t> plain;
      ASSERT_EQ(SaveImage(StoredAs(upright, orientation), ImageFormat::Jpeg, 95, plain), CodecError::None);
      const std::vector<std::uint8_t> photo = WithExifOrientation(plain, orientation, motorola);
      ImageFileInfo info;
      ASSERT_EQ(ReadImageInfo(photo.data(), photo.size(), info), CodecError::None);
      EXPECT_EQ(info.width, 32);
      EXPECT_EQ(info.height, 48);
      EXPECT_EQ(info.xResolution, 100);
      EXPECT_EQ(info.yResolution, 200);
      RasterImage back;
      ASSERT_EQ(LoadImage(photo.data(), photo.size(), back), CodecError::None);
      ASSERT_EQ(back.Width(), 32);
      ASSERT_EQ(back.Height(), 48);
      EXPECT_EQ(back.XResolution(), 100);
      EXPECT_EQ(back.YResolution(), 200);
      for (int by = 0; by < 3; ++by)
        for (int bx = 0; bx < 2; ++bx) {
          const COLORREF want = colours[by * 2 + bx], got = back.GetPixelColor(bx * 16 + 8, by * 16 + 8);
          EXPECT_NEAR(GetRValue(got), GetRValue(want), 24) << "block " << bx << "," << by;
          EXPECT_NEAR(GetGValue(got), GetGValue(want), 24) << "block " << bx << "," << by;
          EXPECT_NEAR(GetBValue(got), GetBValue(want), 24) << "block " << bx << "," << by;
        }
      // What we write again carries no tag that would turn it once more.
      std::vector<std::uint8_t> again;
      ASSERT_EQ(SaveImage(back, ImageFormat::Jpeg, 95, again), CodecError::None);
      EXPECT_EQ(std::search(again.begin(), again.end(), photo.begin() + 6, photo.begin() + 12), again.end());
      ASSERT_EQ(ReadImageInfo(again.data(), again.size(), info), CodecError::None);
      EXPECT_EQ(info.width, 32);
      EXPECT_EQ(info.height, 48);
    }
}

// A TIFF states its orientation in the same tag: each value reads upright,
// pixel for pixel, at 1, 4, 8 and 24 bits (the narrow rows exchanged with
// the columns bit by bit), with the sides and resolutions the turn gives.
TEST(ImageCodec, TiffPicturesReadUprightWhateverTheirOrientationTag) {
  std::vector<std::uint8_t> probe;
  if (SaveImage(UprightPhoto(24), ImageFormat::Tiff, -1, probe) == CodecError::Unsupported)
    GTEST_SKIP() << "libtiff is not installed";
  for (const int bpp : {1, 4, 8, 24}) {
    const RasterImage upright = UprightPhoto(bpp);
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, orientation " << orientation);
      std::vector<std::uint8_t> tiff;
      ASSERT_EQ(SaveImage(StoredAs(upright, orientation), ImageFormat::Tiff, -1, tiff), CodecError::None);
      SetTiffOrientation(tiff, orientation);
      ImageFileInfo info;
      ASSERT_EQ(ReadImageInfo(tiff.data(), tiff.size(), info), CodecError::None);
      EXPECT_EQ(info.width, upright.Width());
      EXPECT_EQ(info.height, upright.Height());
      EXPECT_EQ(info.xResolution, 100);
      EXPECT_EQ(info.yResolution, 200);
      RasterImage back;
      ASSERT_EQ(LoadImage(tiff.data(), tiff.size(), back), CodecError::None);
      EXPECT_EQ(back.BitsPerPixel(), bpp);
      EXPECT_EQ(back.XResolution(), 100);
      EXPECT_EQ(back.YResolution(), 200);
      ExpectSamePixels(upright, back);
    }
  }
}

}  // namespace codec_test
