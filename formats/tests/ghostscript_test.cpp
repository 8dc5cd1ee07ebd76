// Ghostscript as the judge: what we write renders in Ghostscript as we draw
// it, and what we read from outside files draws as Ghostscript renders it.
// Ink is compared at 150 dots per inch: the boxes of the ink within one
// pixel, at most 2 % of the ink pixels differing.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "color/gradient.h"
#include "document/draw_pass.h"
#include "formats/postscript/prn.h"
#include "formats/tests/ps_support.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"

namespace {

constexpr int kDpi = 150;

// A coarse colour class that both renderings agree on whatever their CMYK
// conversions: grey levels and six hue sectors of 60 degrees.
int ColourClass(int r, int g, int b)
{
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == 0 || (mx - mn) * 4 < mx)
        return mx > 153 ? 1 : mx < 77 ? 2 : 3;  // white, black, grey
    double h;
    if (mx == r)
        h = 60.0 * (g - b) / (mx - mn);
    else if (mx == g)
        h = 120.0 + 60.0 * (b - r) / (mx - mn);
    else
        h = 240.0 + 60.0 * (r - g) / (mx - mn);
    h = std::fmod(h + 390.0, 360.0);  // sectors centred on red, yellow, green...
    return 4 + static_cast<int>(h / 60.0);
}

struct Ink {
    int width = 0, height = 0;
    std::vector<bool> on;
    std::vector<int> colour;  // class of the painted pixels
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // ink box, inclusive
    void Set(int x, int y, bool ink)
    {
        on[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = ink;
        if (!ink)
            return;
        if (count == 0) {
            left = right = x;
            top = bottom = y;
        }
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void SetColour(int x, int y, int r, int g, int b)
    {
        colour.resize(on.size());
        colour[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
            ColourClass(r, g, b);
    }
    int ColourAt(int x, int y) const
    {
        return colour[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    bool At(int x, int y) const
    {
        return on[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// Ink is paint, whatever its colour: a pixel at least half covered.

// Runs a command quietly (its standard output kept when it is redirected).
bool Shell(const std::string& command)
{
    const bool keepsOutput = command.find(" > ") != std::string::npos;
    return std::system((command + (keepsOutput ? " 2>/dev/null" : " >/dev/null 2>&1")).c_str()) == 0;
}

// Ghostscript's rendering of an EPS file, cropped to its bounding box.
bool GhostscriptInk(const std::string& eps, Ink& ink, const std::string& png)
{
    std::filesystem::remove(png);
    if (!Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -dUseFastColor -sDEVICE=pngalpha -r" + std::to_string(kDpi) +
               " -sOutputFile='" + png + "' '" + eps + "'"))
        return false;
    QImage img(QString::fromStdString(png));
    if (img.isNull())
        return false;
    img = img.convertToFormat(QImage::Format_ARGB32);
    ink.width = img.width();
    ink.height = img.height();
    ink.on.assign(static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height), false);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int a = qAlpha(p);
            auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            ink.Set(x, y, a >= 128);
            ink.SetColour(x, y, over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
        }
    return true;
}

// Our rendering of every element of the document, the image standing for
// the rectangle from (left, bottom) in document units.  Drawn once over
// white and once over black: where the two agree the pixel is painted.
Ink OurInk(SDoc& doc, int left, int bottom, int width, int height)
{
    doc.SelectAll();
    RasterImage over[2];
    for (int i = 0; i < 2; ++i) {
        over[i].Create(width, height, 24);
        over[i].SetResolution(kDpi, kDpi);
        over[i].Fill(i == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RenderSelectionBitmap(doc, nullptr, &over[i], left, bottom, left + width * 10000 / kDpi,
                              bottom + height * 10000 / kDpi, 0, 0);
    }
    if (const char* dump = std::getenv("PS_OURS"))
        over[0].Save(dump);
    Ink ink;
    ink.width = width;
    ink.height = height;
    ink.on.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF w = over[0].GetPixelColor(x, y), b = over[1].GetPixelColor(x, y);
            // The background shows through by the difference of the two.
            const int through = std::max({GetRValue(w) - GetRValue(b), GetGValue(w) - GetGValue(b),
                                          GetBValue(w) - GetBValue(b)});
            ink.Set(x, y, through <= 127);
            ink.SetColour(x, y, GetRValue(w), GetGValue(w), GetBValue(w));
        }
    return ink;
}

void ExpectSameInk(const Ink& ours, const Ink& theirs, const std::string& what, bool compareColours = true)
{
    ASSERT_GT(theirs.count, 0) << what << ": Ghostscript drew nothing";
    ASSERT_GT(ours.count, 0) << what << ": we drew nothing";
    EXPECT_LE(std::abs(ours.left - theirs.left), 1) << what;
    EXPECT_LE(std::abs(ours.right - theirs.right), 1) << what;
    EXPECT_LE(std::abs(ours.top - theirs.top), 1) << what;
    EXPECT_LE(std::abs(ours.bottom - theirs.bottom), 1) << what;
    int differ = 0;
    for (int y = 0; y < std::min(ours.height, theirs.height); ++y)
        for (int x = 0; x < std::min(ours.width, theirs.width); ++x)
            differ += ours.At(x, y) != theirs.At(x, y);
    const double share = static_cast<double>(differ) / std::max(ours.count, theirs.count);
    // The colours drawn over the ink, in coarse classes.
    int colours = 0;
    for (int y = 0; y < std::min(ours.height, theirs.height); ++y)
        for (int x = 0; x < std::min(ours.width, theirs.width); ++x)
            colours += ours.At(x, y) && theirs.At(x, y) && ours.ColourAt(x, y) != theirs.ColourAt(x, y);
    if (compareColours) {
        EXPECT_LE(static_cast<double>(colours) / std::max(ours.count, theirs.count), 0.03)
        << what << ": " << colours << " ink pixels of another colour";
    }
    EXPECT_LE(share, 0.02) << what << ": " << differ << " of " << theirs.count << " ink pixels differ (ours "
                           << ours.count << ", box " << ours.left << "," << ours.top << "-" << ours.right << ","
                           << ours.bottom << "; Ghostscript box " << theirs.left << "," << theirs.top << "-"
                           << theirs.right << "," << theirs.bottom << ")";
}

// Imports a file of the given name and compares the drawing with
// Ghostscript's rendering of it; the bounding box (points) is the one
// Ghostscript crops to.
void ExpectImportMatches(const std::string& file, double llx, double lly, const std::string& what)
{
    ScopedMessageRecorder messages;
    SDoc doc;
    CPrn reader(std::filesystem::path(file), 1);
    reader.Import(&doc, nullptr);
    EXPECT_EQ(messages.Count(), 0u) << what << ": " << (messages.Count() ? messages.Last().text.GetString() : "");
    EXPECT_GT(doc.m_elements.size(), 0u) << what;
    Ink theirs;
    ASSERT_TRUE(GhostscriptInk(file, theirs, file + ".png")) << what;
    const Ink ours = OurInk(doc, static_cast<int>(llx * 10000 / 72), static_cast<int>(lly * 10000 / 72),
                            theirs.width, theirs.height);
    ExpectSameInk(ours, theirs, what);
}

}  // namespace

TEST(PsGhostscript, TheTkLogoReadsAsGhostscriptRendersIt)
{
    const std::string logo = "/usr/share/tcltk/tk8.6/images/logo.eps";
    ASSERT_TRUE(std::filesystem::exists(logo)) << "libtk8.6 ships the Illustrator 5.5 logo";
    std::filesystem::copy_file(logo, OutputPath("logo.eps"), std::filesystem::copy_options::overwrite_existing);
    // Ghostscript crops to the high-resolution bounding box.
    ExpectImportMatches(OutputPath("logo.eps"), 251.3386, 331.5616, "logo.eps");
}

namespace {

// A page printed through our printer context into a PDF file.
bool PrintPdf(const std::string& pdf)
{
    std::filesystem::remove(pdf);
    CPrinterDC dc;
    PrinterSetup setup;
    setup.pdfFile = pdf;
    setup.dpi = 300;
    if (!dc.Create(setup) || dc.StartDoc("pipeline") != 1 || dc.StartPage() != 1)
        return false;
    CPen none(PS_NULL, 0, RGB(0, 0, 0));
    CBrush red(RGB(220, 30, 30)), blue(RGB(20, 40, 200)), green(RGB(20, 160, 40));
    dc.SelectObject(&none);
    dc.SelectObject(&red);
    dc.Rectangle(300, 300, 900, 900);
    dc.SelectObject(&blue);
    dc.Ellipse(1000, 300, 1600, 700);
    dc.SelectObject(&green);
    const POINT triangle[3] = {{300, 1100}, {1200, 1100}, {750, 1600}};
    dc.Polygon(triangle, 3);
    CPen thick(PS_SOLID, 24, RGB(0, 0, 0));
    dc.SelectObject(&thick);
    dc.MoveTo(1300, 1000);
    dc.LineTo(1900, 1500);
    return dc.EndPage() == 1 && dc.EndDoc() == 1 && std::filesystem::exists(pdf);
}

}  // namespace

TEST(PsGhostscript, APrintedPageThroughGhostscriptsConvertersReadsBack)
{
    const std::string pdf = OutputPath("page.pdf"), ps = OutputPath("page.ps"), eps = OutputPath("page.eps");
    const std::string ai = OutputPath("page.ai");
    ASSERT_TRUE(PrintPdf(pdf));
    ASSERT_TRUE(Shell("ps2ps '" + pdf + "' '" + ps + "'"));
    std::filesystem::remove(eps);
    ASSERT_TRUE(Shell("cd '" + std::string(PAVRINO_TEST_OUTPUT) + "' && ps2eps -f -q page.ps"));
    ASSERT_TRUE(std::filesystem::exists(eps));
    // Illustrator text from Ghostscript's own converter.
    ASSERT_TRUE(Shell("gs -q -dNODISPLAY -dNOSAFER /usr/share/ghostscript/10.00.0/lib/ps2ai.ps '" + eps + "' > '" +
                      ai + "'"));
    ExpectImportMatches(ai, 0, 0, "ps2ai");
    // The PostScript converter's page, and the EPS made of it: the
    // operators of a PDF page's content that they write (q, cm, re, rg...)
    // draw as Ghostscript draws them; the EPS, without the setup end of
    // Illustrator and CorelDRAW files, is read from the end of its page
    // setup.
    ExpectImportMatches(ps, 0, 0, "ps2ps");
    ExpectImportMatches(eps, 72, 458, "ps2eps");
}

// ---------------------------------------------------------------------------
// What we write, as Ghostscript renders it

namespace {

// Writes the document's paths as an EPS file, renders it with Ghostscript
// and compares with our own drawing of the document.
void ExpectWrittenMatches(SDoc& doc, int mode, const std::string& name, bool colours = true)
{
    const CRect bounds = doc.GetDocumentBounds(true, true);
    const std::string file = OutputPath((name + ".eps").c_str());
    {
        CPrn writer(std::filesystem::path(file), 0);
        writer.WriteEpsHeader(ElemLeft(bounds), ElemBottom(bounds), ElemRight(bounds), ElemTop(bounds));
        for (SElem* e : doc.m_elements)
            WritePathBody(writer, *static_cast<EPath*>(e), mode);
        writer.WriteString("end\nshowpage\n");
        ASSERT_TRUE(writer.CommitFile());
    }
    Ink theirs;
    ASSERT_TRUE(GhostscriptInk(file, theirs, file + ".png")) << name;
    const Ink ours = OurInk(doc, ElemLeft(bounds), ElemBottom(bounds), theirs.width, theirs.height);
    ExpectSameInk(ours, theirs, name, colours);
}


}  // namespace

TEST(PsGhostscript, WrittenOutlinesRenderAsWeDrawThem)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<CPoint> points;
        bool closed;
        COLORREF brush;
        int pen;
        int mode;
    } cases[] = {
        {"lines", {0, 1, 1, 1, 1, 1}, {{0, 0}, {30000, 0}, {30000, 20000}, {15000, 30000}, {0, 20000}, {0, 0}}, true,
         RGB(200, 20, 20), 0, 1},
        {"beziers", {0, 2, 2}, {{0, 0}, {10000, -10000}, {30000, 10000}, {30000, 15000}, {20000, 30000}, {0, 20000}, {0, 0}},
         true, RGB(20, 20, 200), 0, 1},
        // A half disc out to the right (counter-clockwise) and a notch cut
        // into the top (clockwise).
        {"arcs", {0, 1, 3, 1, 3, 1, 1},
         {{0, 0}, {20000, 0}, {20000, 10000}, {0, 0}, {20000, 20000}, {15000, 20000}, {10000, 20000}, {1, 0},
          {5000, 20000}, {0, 20000}, {0, 0}},
         true, RGB(20, 150, 20), 0, 1},
        {"hole", {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
         {{0, 0}, {30000, 0}, {30000, 30000}, {0, 30000}, {0, 0}, {10000, 10000}, {20000, 10000}, {20000, 20000},
          {10000, 20000}, {10000, 10000}},
         true, RGB(200, 150, 0), 0, 2},
        {"open", {0, 1, 1, 1}, {{0, 0}, {10000, 25000}, {20000, 0}, {30000, 25000}}, false, kNoColour, 1500, 1},
        {"widths", {0, 1, 1, 1, 1}, {{0, 0}, {25000, 0}, {25000, 25000}, {0, 25000}, {0, 0}}, true,
         RGB(200, 200, 255), 2000, 1},
    };
    for (const Case& c : cases) {
        SDoc doc;
        doc.AddElement(MakePath(c.kinds, c.points, c.closed, c.brush, c.pen), false);
        ExpectWrittenMatches(doc, c.mode, c.name);
    }
}

TEST(PsGhostscript, WrittenGradientsFillTheirOutlines)
{
    for (int kind : {0, 1, 4, 5}) {
        SDoc doc;
        EPath* p = MakePath({0, 1, 2, 1}, {{0, 0}, {30000, 0}, {30000, 10000}, {10000, 25000}, {0, 20000}, {0, 0}},
                            true, RGB(0, 0, 0), 0);
        auto* g = new SGradient;
        g->m_kind = kind;
        g->m_angle = 30;
        g->m_colors = {{0, RGB(255, 0, 0), 0}, {60, RGB(0, 0, 255), 0}, {100, RGB(0, 200, 0), 0}};
        if (kind == 5) {
            g->m_image.Create(4, 4, 24, 1, nullptr, 1);
            for (auto& row : g->m_image.rows)
                for (std::size_t i = 0; i < row.size(); ++i)
                    row[i] = static_cast<BYTE>(i * 20);
            g->m_image.xResolution = g->m_image.yResolution = 20;
            g->m_imageSize = CSize(2000, 2000);
        }
        p->SetGradient(g);
        p->m_fillMode = 1;
        doc.AddElement(p, false);
        ExpectWrittenMatches(doc, 1, "gradient" + std::to_string(kind), false);
    }
}
