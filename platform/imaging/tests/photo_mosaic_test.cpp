#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <fstream>
#include <unistd.h>

#include "platform/imaging/image_codec.h"
#include "platform/imaging/photo_mosaic.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace photo_mosaic_test {

namespace fs = std::filesystem;

namespace {

RasterImage Solid(int w, int h, COLORREF c) {
  RasterImage img;
  img.Create(w, h, 24);
  img.Fill(c);
  return img;
}

struct Folder {
  fs::path dir;
  explicit Folder(const char* name) {
    dir = fs::temp_directory_path() / ("pavrino-mosaic-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() { fs::remove_all(dir); }
  void Picture(const char* name, const RasterImage& img) const {
    ASSERT_EQ(imaging::SaveImage(dir / name, img, imaging::ImageFormat::Png), imaging::CodecError::None);
  }
  void Bytes(const char* name, const std::string& bytes) const { std::ofstream(dir / name, std::ios::binary) << bytes; }
};

constexpr COLORREF kRed = RGB(220, 30, 30), kGreen = RGB(30, 200, 40), kBlue = RGB(20, 40, 210);

}  // namespace

TEST(PhotoMosaic, EachCellTakesThePictureOfNearestMeanColour) {
  Folder f("three");
  f.Picture("a-red.png", Solid(8, 8, kRed));
  f.Picture("b-green.png", Solid(12, 6, kGreen));
  f.Picture("c-blue.png", Solid(5, 9, kBlue));
  f.Bytes("notes.txt", "not a picture");
  f.Bytes("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "broken");
  std::vector<imaging::MosaicPicture> pictures;
  int skipped = 0;
  ASSERT_EQ(imaging::LoadMosaicPictures(f.dir, 0, pictures, &skipped), imaging::MosaicFolder::Ready);
  EXPECT_EQ(skipped, 2);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].name, "a-red.png");
  EXPECT_EQ(pictures[1].mean, kGreen);

  // Four cells of 10 x 10: orange-ish, dark green, navy, and one of two
  // halves (pink and red) whose mean is nearest red.
  RasterImage img;
  img.Create(20, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      COLORREF c = x < 10 ? (y < 10 ? RGB(250, 90, 40) : RGB(0, 0, 120)) : (y < 10 ? RGB(10, 120, 20) : 0);
      if (x >= 10 && y >= 10) c = x < 15 ? RGB(255, 120, 120) : RGB(160, 0, 0);
      img.SetPixelColor(x, y, c);
    }
  ASSERT_TRUE(imaging::Picturize(img, pictures, 10, 10, imaging::kMosaicKeepProportions));
  const COLORREF expected[2][2] = {{kRed, kGreen}, {kBlue, kRed}};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(img.GetPixelColor(x, y), expected[y / 10][x / 10]) << x << "," << y;
}

// Each cell takes the picture of nearest mean as a plain search through
// them all finds it, the first in name order on a tie (several pictures of
// one mean, and means as far from a cell as each other); the pictures are
// told apart by a colour of their own that differs from their mean. A
// camera-size picture in cells of one pixel against a folder of 200
// pictures takes seconds, not a quarter of a minute.
TEST(PhotoMosaic, NearestMeanIsTheFirstOfAPlainSearch) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> level(0, 255);
  std::vector<imaging::MosaicPicture> pictures(60);
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    // Means on a coarse grid, so that equal and equally far means occur.
    pictures[k].mean = k % 7 == 3 ? pictures[k - 1].mean : RGB(level(random) / 64 * 64, level(random) / 64 * 64, level(random) / 64 * 64);
    pictures[k].picture.Create(2, 2, 24);
    pictures[k].picture.Fill(RGB(static_cast<int>(k), 0, 7));
  }
  auto plain = [&](COLORREF c) {
    auto distance = [](COLORREF a, COLORREF b) {
      const int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b), db = GetBValue(a) - GetBValue(b);
      return dr * dr + dg * dg + db * db;
    };
    std::size_t best = 0;
    for (std::size_t k = 1; k < pictures.size(); ++k)
      if (distance(pictures[k].mean, c) < distance(pictures[best].mean, c)) best = k;
    return best;
  };
  RasterImage img;
  ASSERT_TRUE(img.Create(40, 30, 24));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      img.SetPixelColor(x, y, (x + y) % 3 ? RGB(level(random), level(random), level(random))
                                          : RGB(level(random) / 32 * 32, level(random) / 32 * 32, level(random) / 32 * 32));
  RasterImage got = img;
  ASSERT_TRUE(imaging::Picturize(got, pictures, 1, 1, 0));
  int wrong = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (got.GetPixelColor(x, y) != RGB(static_cast<int>(plain(img.GetPixelColor(x, y))), 0, 7)) ++wrong;
  EXPECT_EQ(wrong, 0);

  RasterImage camera;
  ASSERT_TRUE(camera.Create(4000, 3000, 24));
  for (int y = 0; y < 3000; ++y) {
    BYTE* row = camera.ScanLine(y);
    for (int x = 0; x < 3 * 4000; ++x) row[x] = static_cast<BYTE>(level(random));
  }
  std::vector<imaging::MosaicPicture> folder(200);
  for (auto& p : folder) {
    p.mean = RGB(level(random), level(random), level(random));
    p.picture.Create(8, 8, 24);
    p.picture.Fill(p.mean);
  }
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(imaging::Picturize(camera, folder, 1, 1, 1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(PhotoMosaic, CellsCutShortAtTheEdgesAndPicturesResampled) {
  Folder f("halves");
  // Left half black, right half white: its mean is mid-grey.
  RasterImage halves = Solid(40, 20, RGB(0, 0, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) halves.SetPixelColor(x, y, RGB(255, 255, 255));
  f.Picture("halves.png", halves);
  f.Picture("yellow.png", Solid(4, 4, RGB(250, 250, 0)));
  std::vector<imaging::MosaicPicture> pictures;
  ASSERT_EQ(imaging::LoadMosaicPictures(f.dir, 16, pictures), imaging::MosaicFolder::Ready);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].picture.Width(), 16);  // brought down to the limit ...
  EXPECT_EQ(pictures[0].mean, RGB(127, 127, 127));  // ... its mean taken before

  // A grey picture of 10 x 7 in cells of 4 x 4: each cell shows the halves
  // stretched to 4 x 4 (dark left, light right), cut short at the edges.
  RasterImage img = Solid(10, 7, RGB(120, 120, 120));
  ASSERT_TRUE(imaging::Picturize(img, pictures, 4, 4, 0));
  EXPECT_EQ(img.Width(), 10);
  EXPECT_EQ(img.Height(), 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) {
      const int lum = GetRValue(img.GetPixelColor(x, y));
      if (x % 4 < 2) EXPECT_LT(lum, 60) << x << "," << y;
      else EXPECT_GT(lum, 195) << x << "," << y;
    }
  // Keeping proportions, a 4 x 4 cell takes the middle square: dark, light.
  img = Solid(4, 4, RGB(120, 120, 120));
  ASSERT_TRUE(imaging::Picturize(img, pictures, 4, 4, imaging::kMosaicKeepProportions));
  EXPECT_LT(GetRValue(img.GetPixelColor(0, 0)), 128);
  EXPECT_GT(GetRValue(img.GetPixelColor(3, 0)), 128);
}

TEST(PhotoMosaic, FoldersWithoutPicturesAreTold) {
  Folder empty("empty");
  Folder junk("junk");
  junk.Bytes("a.png", "no picture here");
  junk.Bytes("b.jpg", std::string("\xff\xd8\xff", 3));
  fs::create_directories(junk.dir / "sub");
  std::vector<imaging::MosaicPicture> pictures(1);
  int skipped = -1;
  EXPECT_EQ(imaging::LoadMosaicPictures(empty.dir, 0, pictures, &skipped), imaging::MosaicFolder::Empty);
  EXPECT_TRUE(pictures.empty());
  EXPECT_EQ(imaging::LoadMosaicPictures(junk.dir, 0, pictures, &skipped), imaging::MosaicFolder::NoPicture);
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(imaging::LoadMosaicPictures(empty.dir / "missing", 0, pictures), imaging::MosaicFolder::Unreadable);
  EXPECT_EQ(imaging::LoadMosaicPictures("", 0, pictures), imaging::MosaicFolder::Unreadable);

  // No pictures or no cell: the picture stays.
  RasterImage img = Solid(6, 6, kRed);
  const RasterImage before = img;
  EXPECT_FALSE(imaging::Picturize(img, {}, 2, 2, 0));
  std::vector<imaging::MosaicPicture> one(1);
  one[0].picture = Solid(2, 2, kBlue);
  one[0].mean = kBlue;
  EXPECT_FALSE(imaging::Picturize(img, one, 0, 2, 0));
  EXPECT_TRUE(img == before);
  // A palette picture becomes true-colour.
  RasterImage grey;
  grey.Create(4, 4, 8);
  ASSERT_TRUE(imaging::Picturize(grey, one, 2, 2, 0));
  EXPECT_EQ(grey.BitsPerPixel(), 24);
  EXPECT_EQ(grey.GetPixelColor(3, 3), kBlue);
}

}  // namespace photo_mosaic_test
