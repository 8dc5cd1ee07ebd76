// Drawing text on the screen, printing it (checked with Ghostscript) and
// drawing it for the image export.
#include <cstdio>
#include <functional>
#include <sstream>

#include "color/gradient.h"
#include "document/doc.h"
#include "document/frameblock.h"
#include "elements/format_level.h"
#include "path/path.h"
#include "elements/display_settings.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"
#include "platform/tests/peer_paths.h"
#include "text/tests/test_support.h"

using namespace texttest;

namespace {

// Pixels that are not white.
int Inked(const RasterImage& img, const CRect& area) {
  int n = 0;
  // The area is clipped to the image, so callers may pass one that reaches outside it. Right and
  // bottom are exclusive, and a rectangle that is not normalised counts nothing.
  for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(img.Height(), static_cast<int>(area.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(img.Width(), static_cast<int>(area.right)); ++x)
      if (img.GetPixelColor(x, y) != RGB(255, 255, 255)) ++n;
  return n;
}

// Returns what the command writes to its standard output, or an empty string when it cannot be
// started. The exit status is not reported, and error output arrives only if the command redirects
// it.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

}  // namespace

class TextDraw : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // The mode is a global, so it is reset before and after each test; a test that turns it on and
    // stops early cannot change how the next one draws.
    WireframeMode = false;
  }
  void TearDown() override {
    WireframeMode = false;
    TextTest::TearDown();
  }
  // Draws the text into a white image seen through the view.
  RasterImage Paint(ETextLine& t, View& view) {
    RasterImage img;
    const CSize size = view.ClientSize();
    img.Create(size.cx, size.cy, 24);
    img.Fill(RGB(255, 255, 255));
    auto dc = img.CreateDC();
    // The update area is the whole client area, so no visible character is left out.
    t.Draw(&view, dc.get(), 0, 0, size.cx, size.cy, R2_COPYPEN);
    dc->Release();
    return img;
  }
};

TEST_F(TextDraw, GlyphsInkInsideTheTextsBoundsOnly) {
  for (int trueType : {1, 0}) {
    SCOPED_TRACE(trueType);
    auto t = trueType ? TrueTypeText("Hollo", 1.0, 2000, 3000) : VectorText("AOI", 1.0, 2000, 3000);
    for (CCaractere& c : t->Chars()) {
      c.brushStyle = 0;
      c.fillColor = RGB(0, 0, 0);
    }
    View view(100.0, 0, 0, 600, 200);
    RasterImage img = Paint(*t, view);
    CRect b;
    t->GetBounds(&b, FALSE);
    CRect dev = view.DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
    dev.NormalizeRect();
    // One pixel of slack on each side allows for rounding; right and bottom get two because Inked
    // leaves those edges out.
    const int inside = Inked(img, CRect(dev.left - 1, dev.top - 1, dev.right + 2, dev.bottom + 2));
    const int all = Inked(img, CRect(0, 0, 600, 200));
    // Equal counts alone would also hold for a blank image, so a minimum of ink is asked for
    // first.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(all, inside);
  }
}

TEST_F(TextDraw, PlainUprightTrueTypeCharactersAreDrawnAsTextOthersAsOutlines) {
  View view(50.0);
  auto t = TrueTypeText("AB", 1.0, 0, 0);
  for (CCaractere& c : t->Chars()) c.brushStyle = 0;
  {
    CRecordingDC dc;
    t->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
    EXPECT_EQ(dc.Count("TextOut"), 2u);
    EXPECT_EQ(dc.Count("Polygon") + dc.Count("PolyPolygon"), 0u);
  }
  // Only character 1 is turned, and by just one degree: that is enough to send it to the outline
  // drawing, while character 0 keeps the text shortcut.
  t->RotateCharAbout(1, 1.0, 0, 0);
  {
    CRecordingDC dc;
    t->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
    EXPECT_EQ(dc.Count("TextOut"), 1u);
    EXPECT_EQ(dc.Count("Polygon") + dc.Count("PolyPolygon"), 1u);
  }
  // A visible outline of another colour than the fill forbids the shortcut.
  t->Char(0).penStyle = 0;
  t->Char(0).penColor = RGB(255, 0, 0);
  {
    CRecordingDC dc;
    t->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
    // Neither character qualifies now: one has the red outline, the other is still turned.
    EXPECT_EQ(dc.Count("TextOut"), 0u);
  }
  // The wireframe view never uses the shortcut.
  WireframeMode = true;
  // Takes the red outline away again, so that for character 0 the wireframe mode alone is the
  // reason for not using the shortcut.
  t->Char(0).penStyle = 5;
  {
    CRecordingDC dc;
    t->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
    EXPECT_EQ(dc.Count("TextOut"), 0u);
  }
}

TEST_F(TextDraw, TinyCharactersAreBoxesAndCharactersOutsideTheUpdateAreaAreSkipped) {
  auto t = TrueTypeText("AB", 1.0, 0, 0);
  {
    // A one inch character is 10000 units high, which at 100000 units to the pixel makes a tenth
    // of a pixel.
    View far(100000.0);  // a character is a fraction of a pixel
    CRecordingDC dc;
    t->Draw(&far, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
    EXPECT_EQ(dc.Count("Rectangle"), 2u);
    EXPECT_EQ(dc.Count("TextOut") + dc.Count("Polygon") + dc.Count("PolyPolygon"), 0u);
  }
  {
    View view(50.0);
    CRecordingDC dc;
    t->Draw(&view, &dc, 1000, 0, 1100, 50, R2_COPYPEN);  // misses both
    EXPECT_EQ(dc.Count("TextOut") + dc.Count("Polygon") + dc.Count("PolyPolygon") + dc.Count("Rectangle"), 0u);
    // The redraw-all flag draws them anyway and is cleared by the drawing.
    t->m_redrawAll = 1;
    // The count was still zero after the skipped drawing, so the two calls found on the same DC
    // come from this one.
    t->Draw(&view, &dc, 1000, 0, 1100, 50, R2_COPYPEN);
    EXPECT_EQ(dc.Count("TextOut") + dc.Count("Polygon") + dc.Count("PolyPolygon"), 2u);
    EXPECT_EQ(t->m_redrawAll, 0);
  }
}

TEST_F(TextDraw, TheBoundsFollowTheCharactersAtEveryDraw) {
  auto t = VectorText("AI", 1.0, 0, 0);
  View view(50.0);
  CRecordingDC dc;
  // Deliberately wrong bounds: only the drawing itself can put the right ones in their place.
  t->SetBounds(ElemRect(0, 0, 1, 1));
  t->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
  CRect b;
  t->GetBounds(&b, FALSE);
  EXPECT_EQ(b, t->GetCharsBounds(0, FALSE, FALSE));
  EXPECT_GT(b.Width(), 10000);
}

TEST_F(TextDraw, UnderlinesAreDrawnBelowTheBaselineOfTheRun) {
  auto t = TrueTypeText("AB C", 1.0, 0, 0);
  // Underlines A, B, the space and C; the placeholder at index 4 is left without.
  for (int i = 0; i < 4; ++i) t->Char(i).lf.lfUnderline = 1;
  t->RecalcBounds(1);
  View view(50.0);
  CRecordingDC dc;
  t->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
  // One run over "AB C": the space neither adds to nor breaks it.
  const auto rects = dc.CallsNamed("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  // The bar reaches from 1000 to 2000 units below the baseline, which is at y 0 here.
  const CPoint top = view.DocToDev(0, -1000), bottom = view.DocToDev(0, -2000);
  EXPECT_EQ(rects[0].args[1], top.y);
  EXPECT_EQ(rects[0].args[3], bottom.y);
}

TEST_F(TextDraw, AGradientFilledTextFillsThroughItsOutlineAndStrokesWithThePlaceholdersPen) {
  auto t = VectorText("OI", 1.0, 2000, 3000);
  auto* g = new SGradient;
  t->SetGradient(g);
  t->m_fillMode = 1;
  View view(100.0, 0, 0, 400, 200);
  RasterImage img = Paint(*t, view);
  CRect b;
  t->GetBounds(&b, FALSE);
  CRect dev = view.DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
  dev.NormalizeRect();
  EXPECT_GT(Inked(img, dev), 50);
  // The ink of the whole image must equal that within the bounds, so the gradient may not spill
  // over the area around the text. The check before it keeps an empty image from passing.
  EXPECT_EQ(Inked(img, CRect(0, 0, 400, 200)), Inked(img, CRect(dev.left - 1, dev.top - 1, dev.right + 2, dev.bottom + 2)));
}

TEST_F(TextDraw, APrintedTextInksInsideItsBoundsAsGhostscriptRendersIt) {
  // The shell prints the program's path if it finds one; an empty answer skips the test instead of
  // failing it.
  if (RunCommand("command -v gs").empty()) GTEST_SKIP() << "Ghostscript is not installed";
  const std::filesystem::path pdf = folder / "print.pdf";
  auto tt = TrueTypeText("Print", 1.0, 10000, 20000);
  auto vector = VectorText("AOI", 0.5, 10000, 5000);
  auto rotated = TrueTypeText("R", 1.0, 50000, 20000);
  rotated->RotateCharAbout(0, 20, 50000, 20000);
  std::vector<ETextLine*> texts = {tt.get(), vector.get(), rotated.get()};
  for (ETextLine* t : texts) {
    for (CCaractere& c : t->Chars()) {
      c.brushStyle = 0;
      c.fillColor = RGB(0, 0, 0);
    }
    t->RecalcBounds(1);
  }
  {
    // The printer DC lives only in this block, so it is gone before Ghostscript opens the file.
    CPrinterDC dc;
    PrinterSetup setup;
    setup.pdfFile = pdf.string();
    setup.dpi = 300;
    ASSERT_TRUE(dc.Create(setup));
    ASSERT_EQ(dc.StartDoc("text"), 1);
    ASSERT_EQ(dc.StartPage(), 1);
    const int pageHeight = dc.GetDeviceCaps(VERTRES);
    // Logical units of printer pixels, y up from the page's bottom edge.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(0, pageHeight);
    // Document units per printer pixel: 10000 to the inch over 300 dots, about 33.3, so a text at
    // x 10000 starts at pixel 300.
    const double scale = 10000.0 / 300.0;
    // The area is far larger than the texts, so none is skipped as outside it.
    for (ETextLine* t : texts) t->DrawPrintable(&dc, scale, ElemRect(-100000, -100000, 200000, 200000));
    EXPECT_EQ(dc.EndPage(), 1);
    EXPECT_EQ(dc.EndDoc(), 1);
  }
  EXPECT_DOUBLE_EQ(OutputScaleDivisor, 1.0);  // the print put it back
  // The bbox device reports on the error output, hence the redirection; without it the search
  // below would find nothing.
  const std::string out = RunCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox " + ShellWord(pdf.string()) + " 2>&1");
  const auto at = out.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << out;
  // 19 is the length of the label just found; the four numbers follow it as left, bottom, right
  // and top.
  std::stringstream s(out.substr(at + 19));
  double x0, y0, x1, y1;
  s >> x0 >> y0 >> x1 >> y1;
  // The union of the texts' bounds, in points from the page's bottom left.
  CRect all;
  bool first = true;
  for (ETextLine* t : texts) {
    CRect b;
    t->GetBounds(&b, FALSE);
    // The first bounds are copied, so the rectangle's start value never enters the union.
    if (first)
      all = b;
    else
      all.UnionRect(all, b);
    first = false;
  }
  // 72 points to 10000 units: x 10000 lies 72 points from the page's left edge. The tolerance of 2
  // points is about 278 units.
  const double k = 72.0 / 10000.0, tolerance = 2.0;
  EXPECT_GE(x0, ElemLeft(all) * k - tolerance);
  EXPECT_GE(y0, ElemBottom(all) * k - tolerance);
  EXPECT_LE(x1, ElemRight(all) * k + tolerance);
  EXPECT_LE(y1, ElemTop(all) * k + tolerance);
  // And the ink reaches the far corners of the texts.
  EXPECT_LE(x0, ElemLeft(all) * k + 10);
  EXPECT_GE(x1, ElemRight(all) * k - 10);
}

TEST_F(TextDraw, TheExportDrawsInThousandthsOfAnInchAndLeavesTheDivisorAsItWas) {
  auto t = TrueTypeText("A", 1.0, 12345, 6789);
  t->RotateCharAbout(0, 15, 12345, 6789);  // an outline, not the text shortcut
  t->Char(0).brushStyle = 0;
  CRecordingDC dc;
  dc.SetMapMode(MM_HIENGLISH);
  // A value unlike the usual 1.0 shows both that the export gives the old divisor back and that
  // its coordinates do not depend on it.
  OutputScaleDivisor = 3.0;
  View view;
  t->DrawForExport(&view, &dc, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(OutputScaleDivisor, 3.0);
  const auto polys = dc.CallsNamed("Polygon");
  const auto multi = dc.CallsNamed("PolyPolygon");
  ASSERT_EQ(polys.size() + multi.size(), 1u);
  // The points of the call: after the counts for a PolyPolygon.
  std::vector<long long> args = polys.empty() ? multi[0].args : polys[0].args;
  std::size_t skip = 0;
  if (!multi.empty()) {
    long long sum = 0;
    // Finds where the counts end: n counts adding up to sum are followed by 2 * sum coordinates.
    // With counts 8 and 3 there are 24 arguments; n = 1 gives 1 + 16 = 17, n = 2 gives 2 + 22 =
    // 24, so the points begin at index 2.
    for (std::size_t n = 1; n <= args.size(); ++n) {
      sum += args[n - 1];
      if (static_cast<long long>(n) + 2 * sum == static_cast<long long>(args.size())) {
        skip = n;
        break;
      }
    }
  }
  // The extent of the glyph's outline in document units.
  std::vector<EPath*> paths;
  // The outlines arrive as raw pointers that belong to the caller, so the loop below deletes each
  // one after taking its bounds.
  t->ConvertToPaths(nullptr, ScreenMeasureDC(), paths, TRUE, FALSE, -1);
  CRect b;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    CRect pb;
    paths[i]->GetBounds(&pb, FALSE);
    if (i == 0)
      b = pb;
    else
      b.UnionRect(b, pb);
    delete paths[i];
  }
  // The start values lie beyond what a 32-bit coordinate can hold, so the first point replaces all
  // four.
  long long minX = 1LL << 40, maxX = -(1LL << 40), minY = 1LL << 40, maxY = -(1LL << 40);
  for (std::size_t i = skip; i + 1 < args.size(); i += 2) {
    minX = std::min(minX, args[i]);
    maxX = std::max(maxX, args[i]);
    minY = std::min(minY, args[i + 1]);
    maxY = std::max(maxY, args[i + 1]);
  }
  // MM_HIENGLISH counts thousandths of an inch with y upwards, so ten document units make one: x
  // 12345 becomes about 1234. The margin of 3 covers rounding.
  EXPECT_NEAR(minX, ElemLeft(b) / 10, 3);
  EXPECT_NEAR(maxX, ElemRight(b) / 10, 3);
  EXPECT_NEAR(minY, ElemBottom(b) / 10, 3);
  EXPECT_NEAR(maxY, ElemTop(b) / 10, 3);
}

TEST_F(TextDraw, PrintingWithMeasuresLabelsEveryLine) {
  auto t = TrueTypeText("AB\rC", 1.0, 0, 0);
  CRecordingDC dc;
  PrintMeasuresMode = 1;
  t->DrawPrintable(&dc, 10.0, ElemRect(-100000, -100000, 100000, 100000));
  // Put back before the checks, since the mode is a global that other tests would see.
  PrintMeasuresMode = 0;
  int labels = 0;
  for (const DCCall& c : dc.CallsNamed("TextOut"))
    if (c.text.find("( X: ") == 0) ++labels;
  // The letters may be drawn with TextOut too, so labels are told apart by how they begin; the
  // line break makes two lines and so two labels.
  EXPECT_EQ(labels, 2);
}

// Drawing gives every letter the box a store writes and a reopened file
// gives back: a text drawn, then saved, reopens to the same bytes, whether
// its letters are drawn as text, as outlines (turned letters, a text on a
// circle) or from a vector font.
TEST_F(TextDraw, ATextDrawnThenSavedReopensToTheSameBytes) {
  InstallTextElement();
  g_formatLevel = 107;
  struct Case {
    const char* name;
    // Builds a new text for every scale, because a drawing changes the letters' boxes and would
    // carry over into the next round.
    std::function<std::unique_ptr<ETextLine>()> make;
  };
  const std::vector<Case> cases = {
      {"upright TrueType", [&] { return TrueTypeText("Vinyl\rSign", 1.0, 2000, 3000); }},
      {"turned letters",
       [&] {
         auto t = TrueTypeText("Rond", 1.0, 2000, 3000);
         t->RotateCharAbout(1, 20.0, 2000, 3000);
         t->RotateCharAbout(2, -35.0, 2000, 3000);
         return t;
       }},
      {"on a circle",
       [&] {
         auto t = TrueTypeText("ROND", 0.5, 2000, 3000);
         // The radius has to be set before the letters are distributed, and the bounds
         // recalculated afterwards because the letters have moved.
         t->m_circleRadius = 20000;
         t->DistributeOnArc(nullptr, ScreenMeasureDC(), 0.0);
         t->RecalcBounds(1);
         return t;
       }},
      {"vector font", [&] { return VectorText("AI\rO", 0.5, 1000, 2000); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A one inch letter is 500, 200 and about 33 pixels high at these scales, so the stored boxes
    // are tested against coarse and fine rounding.
    for (double scale : {20.0, 50.0, 300.0}) {
      SCOPED_TRACE(scale);
      SDoc doc;
      CChildFrameBlock::FillBuiltInPalette(doc.OwnFrameBlock().m_palette);
      ETextLine* t = k.make().release();
      doc.m_elements.push_back(t);
      View view(scale);
      // The image is thrown away; the drawing is wanted for the boxes it gives the letters before
      // the first store.
      Paint(*t, view);
      const std::vector<std::uint8_t> first = doc.StoreToBytes();
      // Storing twice must give equal bytes, or a difference after reloading could come from the
      // store and not from the reading.
      EXPECT_EQ(doc.StoreToBytes(), first) << "a store changes nothing";
      SDoc back;
      ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok);
      EXPECT_EQ(back.StoreToBytes(), first);
    }
  }
}
