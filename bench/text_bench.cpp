// Speed of the text element: setting and laying out 10,000 characters and
// converting them to paths, and repainting a page of 2,000 characters (plain
// TrueType text, outlined and rotated text, vector-font text) into a
// 1920 x 1080 back buffer.

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/running_text.h"
#include "color/pen_defaults.h"
#include "document/fonts.h"
#include "document/services.h"
#include "path/path.h"
#include "platform/gfx/qt_surface.h"
#include "text/text_line.h"
#include "text/vlm_font.h"

namespace {

// Measures text elements in two ways: laying text out and turning it into paths, and repainting a
// prepared page into an image. BenchView supplies the fixed mapping between document units and
// pixels that drawing asks for, with y going up in the document and down on the device. MakeText
// builds the TrueType lines for both cases, while the page also holds a line in a vector font that
// WriteBenchFont first writes to the temp directory. The page is set up once, so its repaint case
// times only clearing and drawing.
class BenchView : public DocView {
 public:
  double scale = 50.0;
  int width = 1920, height = 1080;
  CPoint DocToDev(int x, int y) const override {
    // Rounds to the nearest pixel, with floor so that negative values round the same way. At scale
    // 50, (2000, 2000) becomes (40, 1080 - 40) = (40, 1040).
    return CPoint(static_cast<int>(std::floor(x / scale + 0.5)), height - static_cast<int>(std::floor(y / scale + 0.5)));
  }
  CRect DocToDevRect(int l, int b, int r, int t) const override {
    const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
    // The result is not normalized: b = 0 and t = 5000 give top 1080 and bottom 980, so top is the
    // larger number.
    return CRect(a.x, a.y, c.x, c.y);
  }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double d) const override { return d; }
  CPoint DevToDoc(int x, int y) const override {
    // Gives the document position of the pixel's edge, without rounding to nearest, so a round
    // trip can lose the remainder: x = 2024 maps to pixel 40 and comes back as 2000.
    return CPoint(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor((height - y) * scale)));
  }
  CRect DevToDocRect(const CRect& d) const override {
    // The device bottom is the larger y and so the smaller document y, which makes a the lower
    // left corner.
    const CPoint a = DevToDoc(d.left, d.bottom), c = DevToDoc(d.right, d.top);
    return ElemRect(a.x, a.y, c.x, c.y);
  }
  CRect GetVisibleArea() const override { return CRect(0, 0, width, height); }
  double DocUnitsPerPixel() const override { return scale; }
  CRect VisibleDeviceArea() const override { return GetVisibleArea(); }
  void DocToDevAffine(double m[6]) const override {
    // The same mapping as DocToDev but unrounded: y = 2000 gives -40 + 1080 = 1040.
    m[0] = 1.0 / scale;
    m[1] = m[2] = 0.0;
    m[3] = -1.0 / scale;
    m[4] = 0.0;
    m[5] = height;
  }
  CSize ClientSize() const override { return CSize(width, height); }
  double DeviceCoordinateLimit() const override { return 32000.0; }
};

LOGFONTA Face(const char* name) {
  LOGFONTA lf{};
  // Copies at most 31 characters into the zeroed 32-byte field, so the name stays terminated.
  std::strncpy(lf.lfFaceName, name, 31);
  lf.lfWeight = 400;
  return lf;
}

std::unique_ptr<ETextLine> MakeText(const CString& text, double height, int x, int y) {
  auto t = std::make_unique<ETextLine>();
  const LOGFONTA lf = Face("DejaVu Sans");
  t->InitText(text, height, x, y, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
  for (CCaractere& c : t->Chars()) {
    c.brushStyle = BS_SOLID;
    c.fillColor = RGB(0, 0, 0);
  }
  return t;
}

void BM_LayoutAndPaths10000Characters(benchmark::State& state) {
  // This is a global that Page sets to the same value, so neither case depends on the other having
  // run first.
  CurrentPen.lopnStyle = 5;
  const CString text = BenchRunningText(10000);
  std::size_t contours = 0;
  for (auto _ : state) {
    auto t = MakeText(text, 0.25, 0, 0);
    std::vector<EPath*> paths;
    t->ConvertToPaths(nullptr, ScreenMeasureDC(), paths, TRUE, FALSE, -1);
    contours = paths.size();
    // The converted paths belong to the caller; freeing them here keeps memory level and counts in
    // the measured time.
    for (EPath* p : paths) delete p;
  }
  state.counters["characters"] = 10000;
  state.counters["contours"] = static_cast<double>(contours);
}
BENCHMARK(BM_LayoutAndPaths10000Characters)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A vector font made for the benchmark: a box glyph for every code.
std::filesystem::path WriteBenchFont() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pavrino_text_bench";
  std::filesystem::create_directories(folder);
  const int first = 33, last = 255, count = last - first + 1;
  // Order of the 16-bit words: the first and last code, one word of 9000 per code, 3364 zeros,
  // then the glyphs.
  std::vector<std::int16_t> words = {first, last};
  for (int i = 0; i < count; ++i) words.push_back(9000);
  words.resize(words.size() + 3364, 0);
  std::vector<std::int32_t> index;
  for (int i = 0; i < count; ++i) {
    // Offsets count words from the start of the file, not bytes. The first glyph is at 2 + 223 +
    // 3364 = 3589, and as each glyph has 31 words, the next is at 3620.
    index.push_back(static_cast<std::int32_t>(words.size()));
    const std::int16_t x0 = 4064, y0 = 5473, x1 = 12000, y1 = 17000;
    const std::vector<std::int16_t> glyph = {30000, x0, y0, 31000, x1, y0, 32000, x1, 9000, 14000, 14000, x1, y1,
                                             31000, x0, y1, 31000, x0, y0, 30000, 6000, 8000, 31000, 6000, 12000,
                                             31000, 9000, 12000, 31000, 6000, 8000};
    words.insert(words.end(), glyph.begin(), glyph.end());
  }
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before the path is returned.
  std::ofstream(folder / "Bench.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 2));
  std::ofstream(folder / "Benchind.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size() * 4));
  return folder / "Bench.vlm";
}

struct Page {
  BenchView view;
  QImage image{1920, 1080, QImage::Format_RGB32};
  CSurface surface;
  std::vector<std::unique_ptr<ETextLine>> texts;
  Page() {
    CurrentPen.lopnStyle = 5;
    // 1,000 characters of plain text (drawn as text), 500 outlined and
    // rotated (drawn as outlines), 500 in a vector font (drawn as paths).
    texts.push_back(MakeText(BenchRunningText(1000), 0.12, 2000, 50000));
    auto outlined = MakeText(BenchRunningText(500), 0.12, 2000, 20000);
    for (CCaractere& c : outlined->Chars()) {
      c.penStyle = PS_SOLID;
      c.penColor = RGB(200, 0, 0);
      c.penWidth = 20;
    }
    outlined->RotateCharsAbout(3, 2000, 20000);
    texts.push_back(std::move(outlined));
    const std::filesystem::path font = WriteBenchFont();
    auto vector = std::make_unique<ETextLine>();
    const LOGFONTA none{};
    // Here the font is given as a file path, with 0 where MakeText passes 1 and a blank LOGFONTA,
    // so the file must have been written already.
    vector->InitText(BenchRunningText(500), 0.12, 2000, 8000, ScreenMeasureDC(), nullptr, CString(font.string()), 0, &none, false);
    for (CCaractere& c : vector->Chars()) {
      c.brushStyle = BS_SOLID;
      c.fillColor = RGB(0, 0, 160);
    }
    texts.push_back(std::move(vector));
    // Comes after the pens, the rotation and the fills are set, so that the bounds match the
    // characters as they will be drawn.
    for (auto& t : texts) t->RecalcBounds(1);
    // The surface keeps the address of a member, so a Page must stay where it was built; the
    // destructor takes the image off again.
    SetSurfaceImage(surface, &image);
  }
  ~Page() { SetSurfaceImage(surface, nullptr); }
};

void BM_Repaint2000CharacterPage(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the texts and the font file are made on the first call only.
  static Page page;
  for (auto _ : state) {
    page.image.fill(qRgb(255, 255, 255));
    CClientDC dc(&page.surface);
    for (auto& t : page.texts) t->Draw(&page.view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
  }
  state.counters["characters"] = 2000;
}
BENCHMARK(BM_Repaint2000CharacterPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
