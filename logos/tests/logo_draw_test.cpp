// The drawings of a group: the page of four, one logo enlarged, the
// printer-page preview, the search preview and the catalogue. Each logo's
// ink must land in its own cell and nowhere else.
#include <gtest/gtest.h>

#include <filesystem>

#include "logos/logo_group.h"
#include "logo_support.h"
#include "platform/gfx/dc.h"
#include "raster/raster_settings.h"

namespace fs = std::filesystem;
using namespace logotest;

namespace {

// An image to draw on; its device context hands the pixels back to the
// image when it closes, so reading closes it and drawing opens a new one.
struct Canvas {
  RasterImage image;
  std::unique_ptr<CImageDC> m_dc;
  Canvas(int w, int h) {
    image.Create(w, h, 24);
    image.Fill(RGB(255, 255, 255));
  }
  CDC* dc() {
    if (!m_dc) m_dc = image.CreateDC();
    return m_dc.get();
  }
  const RasterImage& Pixels() {
    m_dc.reset();
    return image;
  }
  void Clear() {
    m_dc.reset();
    image.Fill(RGB(255, 255, 255));
  }
  // Bounding box of the pixels of the colour (empty rect when none).
  CRect Ink(COLORREF colour) {
    Pixels();
    CRect box(1 << 30, 1 << 30, -1, -1);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (image.GetPixelColor(x, y) == colour) {
          box.left = std::min<int>(box.left, x);
          box.top = std::min<int>(box.top, y);
          box.right = std::max<int>(box.right, x + 1);
          box.bottom = std::max<int>(box.bottom, y + 1);
        }
    if (box.right < 0) return CRect(0, 0, 0, 0);
    return box;
  }
  int Count(COLORREF colour, const CRect& r) {
    Pixels();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += image.GetPixelColor(x, y) == colour ? 1 : 0;
    return n;
  }
};

// Pixels darker than mid grey in the rectangle (text).
int c_dark(const RasterImage& image, const CRect& r) {
  int n = 0;
  for (int y = std::max<int>(0, r.top); y < std::min(image.Height(), static_cast<int>(r.bottom)); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min(image.Width(), static_cast<int>(r.right)); ++x) {
      const COLORREF c = image.GetPixelColor(x, y);
      n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
    }
  return n;
}

bool Inside(const CRect& inner, const CRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class LogoDraw : public ::testing::Test {
 protected:
  void SetUp() override { InstallRasterServices(); }
};

}  // namespace

TEST_F(LogoDraw, APageDrawsEachLogoInsideItsOwnCell) {
  auto g = MakeGroup(6);
  g->CollectPrices();
  Canvas c(420, 330);
  const CRect frame(10, 10, 410, 320);
  const int midX = 210, midY = 165;
  const CRect cells[4] = {CRect(10, 10, midX, midY), CRect(midX, 10, 410, midY), CRect(10, midY, midX, 320),
                          CRect(midX, midY, 410, 320)};
  struct Case {
    int page;
    int logos;  // on that page
  } cases[] = {{1, 4}, {2, 2}};
  for (const Case& k : cases) {
    c.Clear();
    BYTE state = 7;
    const double scale = g->DrawPage(&state, 0, {"", "", "", ""}, 1, 1, frame, c.dc(), nullptr, k.page, 1, 0, 1);
    EXPECT_EQ(state, 0) << "the drawing clears the state byte";
    EXPECT_GT(scale, 0.0);
    for (int i = 0; i < 6; ++i) {
      const CRect ink = c.Ink(LogoColour(i));
      const int place = i - (k.page - 1) * 4;
      if (place < 0 || place >= k.logos) {
        EXPECT_EQ(ink.Width(), 0) << "logo " << i + 1 << " is not on page " << k.page;
        continue;
      }
      ASSERT_GT(ink.Width(), 0) << "logo " << i + 1;
      EXPECT_TRUE(Inside(ink, cells[place])) << "logo " << i + 1 << " stays in cell " << place + 1;
      // Fitted: the logo fills most of its cell on one axis, centred on the other.
      const double fillW = ink.Width() / double(cells[place].Width());
      const double fillH = ink.Height() / double(cells[place].Height());
      EXPECT_GT(std::max(fillW, fillH), 0.6) << "logo " << i + 1;
      const int cx = (ink.left + ink.right) / 2, cellCx = (cells[place].left + cells[place].right) / 2;
      EXPECT_NEAR(cx, cellCx, 3) << "logo " << i + 1;
    }
    // Empty places of the last page get no ink but their cell line.
    for (int place = k.logos; place < 4; ++place) {
      CRect inside = cells[place];
      inside.DeflateRect(3, 3);
      EXPECT_EQ(c.Count(RGB(255, 255, 255), inside), inside.Width() * inside.Height()) << "place " << place + 1;
    }
  }
  // Nothing outside the frame.
  EXPECT_EQ(c.Count(RGB(255, 255, 255), CRect(0, 0, 420, 10)), 420 * 10);
  EXPECT_EQ(c.Count(RGB(255, 255, 255), CRect(0, 321, 420, 330)), 420 * 9);
}

TEST_F(LogoDraw, ZoomDrawsOneLogoOverTheWholeFrame) {
  auto g = MakeGroup(6);
  Canvas c(400, 300);
  const CRect frame(0, 0, 400, 300);
  BYTE state = 1;
  g->DrawPage(&state, 1, {"", "", "", ""}, 0, 1, frame, c.dc(), nullptr, 5, 1, 0, 0);
  const CRect ink = c.Ink(LogoColour(4));
  ASSERT_GT(ink.Width(), 0);
  EXPECT_GT(std::max(ink.Width() / 400.0, ink.Height() / 300.0), 0.85);
  for (int i : {0, 1, 2, 3, 5}) EXPECT_EQ(c.Ink(LogoColour(i)).Width(), 0) << "only logo 5 is drawn";
  // A logo past the end draws nothing.
  c.Clear();
  EXPECT_EQ(g->DrawPage(&state, 1, {}, 0, 1, frame, c.dc(), nullptr, 7, 1, 0, 0), 0.0);
}

TEST_F(LogoDraw, CaptionsAndPricesAreWrittenUnderTheLogos) {
  auto g = MakeGroup(4);
  g->CollectPrices();
  Canvas plain(400, 300), priced(400, 300);
  BYTE state = 0;
  const CRect frame(0, 0, 400, 300);
  g->DrawPage(&state, 0, {"", "", "", ""}, 0, 1, frame, plain.dc(), nullptr, 1, 1, 0, 0);
  g->DrawPage(&state, 0, {"Un", "Deux", "Trois", "Quatre"}, 0, 0, frame, priced.dc(), nullptr, 1, 1, 0, 1);
  // The captions take a band of each cell: the logos shrink and dark text
  // appears below them.
  for (int i = 0; i < 4; ++i) {
    const CRect a = plain.Ink(LogoColour(i)), b = priced.Ink(LogoColour(i));
    EXPECT_LE(b.Height(), a.Height()) << i;
    const CRect below(i % 2 ? 200 : 0, b.bottom, i % 2 ? 400 : 200, i < 2 ? 150 : 300);
    EXPECT_GT(c_dark(priced.Pixels(), below), 0) << "caption of logo " << i + 1;
  }
}

TEST_F(LogoDraw, PreviewReportsPriceNameAndKeywords) {
  auto g = MakeGroup(3);
  g->m_path = "/logos/Animaux.pic";
  for (int c : {0, 2, 1}) g->InsertKeywordCount(-1, c);
  g->InsertKeywords(-1, {"chat", "noir", "chien"});
  g->CollectPrices();
  Canvas c(200, 200);
  double price = -1;
  CString name;
  std::vector<CString> words;
  EXPECT_EQ(g->DrawLogoPreview(CRect(20, 30, 120, 150), &price, &name, &words, c.dc(), 2, 0), 1);
  EXPECT_DOUBLE_EQ(price, 2.0);
  EXPECT_EQ(name, CString("Animaux.pic"));
  EXPECT_EQ(words, std::vector<CString>({"chat", "noir"}));
  const CRect ink = c.Ink(LogoColour(1));
  ASSERT_GT(ink.Width(), 0);
  EXPECT_TRUE(Inside(ink, CRect(20, 30, 120, 150)));
  struct Case {
    CRect rect;
    bool withDc;
    int position, expected;
  } cases[] = {{CRect(0, 0, 100, 100), true, 0, -2},  {CRect(0, 0, 100, 100), true, 4, -2},
               {CRect(0, 0, 0, 100), true, 1, -3},    {CRect(10, 10, 10, 10), true, 1, -3},
               {CRect(0, 0, 100, 100), false, 1, -3}};
  for (const Case& k : cases)
    EXPECT_EQ(g->DrawLogoPreview(k.rect, &price, &name, &words, k.withDc ? c.dc() : nullptr, k.position, 0),
              k.expected);
}

TEST_F(LogoDraw, PrinterPagePlacesTheLogoCentredOrInTheCorner) {
  auto g = MakeGroup(2);
  Canvas c(300, 400);
  const CRect frame(0, 0, 300, 400);
  const CRect page(0, 0, 85000, 110000);  // letter size in document units
  g->DrawOnPrinterPage({}, 0, 0, frame, c.dc(), nullptr, 2, 1, page, true);
  const CRect centred = c.Ink(LogoColour(1));
  ASSERT_GT(centred.Width(), 0);
  EXPECT_NEAR((centred.left + centred.right) / 2, 150, 3);
  EXPECT_NEAR((centred.top + centred.bottom) / 2, 200, 3);
  c.Clear();
  g->DrawOnPrinterPage({}, 0, 0, frame, c.dc(), nullptr, 2, 1, page, false);
  const CRect corner = c.Ink(LogoColour(1));
  ASSERT_GT(corner.Width(), 0);
  EXPECT_NEAR(corner.Width(), centred.Width(), 1) << "real size either way";
  EXPECT_LT(corner.left, 30);
  EXPECT_LT(corner.top, 60);
  // Real size: the logo's width (12000 units) over the page's (85000).
  const CRect pageInk = c.Ink(RGB(0, 0, 0));
  EXPECT_NEAR(corner.Width() / double(pageInk.Width()), 12000.0 / 85000.0, 0.02);
}

TEST_F(LogoDraw, CatalogueLaysTwentyLogosAPage) {
  auto g = MakeGroup(23);
  Canvas c(800, 1100);
  EXPECT_EQ(g->PrintCatalogue(c.dc(), "Animaux", 0, 0, 800, 1100, 1, 1, 0), 1);
  // The grid starts below the header: 4 columns of 200, 5 rows below it.
  const int headerH = 1100 / 24;
  const int gridTop = headerH + headerH / 2;
  const int cellH = (1100 - gridTop) / 5;
  for (int i = 0; i < 12; ++i) {  // colours repeat after twelve
    const CRect ink = c.Ink(LogoColour(i));
    ASSERT_GT(ink.Width(), 0) << i;
    // Colour i is used by logos i+1 and i+13 (both on page 1 when < 20).
    const int second = i + 12;
    const CRect cellA(200 * (i % 4), gridTop + cellH * (i / 4), 200 * (i % 4 + 1), gridTop + cellH * (i / 4 + 1));
    if (second >= 20) {
      EXPECT_TRUE(Inside(ink, cellA)) << "logo " << i + 1;
    } else {
      const CRect cellB(200 * (second % 4), gridTop + cellH * (second / 4), 200 * (second % 4 + 1),
                        gridTop + cellH * (second / 4 + 1));
      EXPECT_GT(c.Count(LogoColour(i), cellA), 50) << "logo " << i + 1;
      EXPECT_GT(c.Count(LogoColour(i), cellB), 50) << "logo " << second + 1;
    }
  }
  // The header holds the label: dark pixels above the grid.
  EXPECT_GT(c_dark(c.Pixels(), CRect(0, 0, 400, headerH)), 20);
  // Page 2 holds logos 21..23 only.
  c.Clear();
  EXPECT_EQ(g->PrintCatalogue(c.dc(), "Animaux", 0, 0, 800, 1100, 2, 2, 0), 1);
  EXPECT_GT(c.Count(LogoColour(8), CRect(0, gridTop, 200, gridTop + cellH)), 50) << "logo 21 first";
  EXPECT_EQ(c.Ink(LogoColour(11)).Width(), 0) << "logo 24 does not exist";
  struct Case {
    int first, last, expected;
  } cases[] = {{3, 5, 0}, {2, 1, 0}, {0, 9, 2}};
  for (const Case& k : cases)
    EXPECT_EQ(g->PrintCatalogue(c.dc(), "A", 0, 0, 800, 1100, k.first, k.last, 0), k.expected) << k.first;
  EXPECT_EQ(g->PrintCatalogue(nullptr, "A", 0, 0, 800, 1100, 1, 1, 0), 0);
}

TEST_F(LogoDraw, CatalogueToAPdfPrinterGivesOnePagePerRequestedPage) {
  auto g = MakeGroup(45);
  const fs::path pdf = TestDir("logos_catalogue") / "catalogue.pdf";
  CPrinterDC printer;
  PrinterSetup setup;
  setup.pdfFile = pdf.string();
  setup.dpi = 150;
  ASSERT_TRUE(printer.Create(setup));
  ASSERT_GT(printer.StartDoc("catalogue"), 0);
  const int w = printer.GetDeviceCaps(HORZRES), h = printer.GetDeviceCaps(VERTRES);
  EXPECT_EQ(g->PrintCatalogue(&printer, "Animaux", 0, 0, w, h, 2, 3, 0), 2);
  printer.EndDoc();
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  const auto [status, out] = RunCommand("pdfinfo '" + pdf.string() + "'");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Pages:           2"), std::string::npos) << out;
}
