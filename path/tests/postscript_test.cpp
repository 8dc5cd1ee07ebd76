// PostScript output of a path: the Illustrator and EPS texts line by line,
// and the EPS form rendered by Ghostscript against the path's own raster
// silhouette.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "elements/services.h"
#include "path/path.h"
#include "path/tests/test_view.h"
#include "platform/cstring.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace postscript_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

class TextSink : public ElemTextOutput {
public:
    void WriteString(const CString& text) override { lines.push_back(std::string(text)); }
    std::string All() const
    {
        std::string s;
        for (const auto& l : lines)
            s += l;
        return s;
    }
    std::vector<std::string> lines;
};

std::unique_ptr<EPath> Make(const Kinds& k, const Points& p, BOOL closed)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

std::unique_ptr<EPath> RedSquare()
{
    auto p = Make({0, 1, 1, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}, 1);
    p->SetBrushStyle(0, 0);
    p->SetBrushColor(RGB(255, 0, 0), 0);
    p->SetPenStyle(0, 0);
    p->SetPenColor(RGB(0, 0, 0), 0);
    p->SetPenWidth(100, 0);
    return p;
}

TEST(PathPostScript, IllustratorFormOfAFilledSquare)
{
    auto p = RedSquare();
    TextSink out;
    p->WriteAI(&out, nullptr);
    const std::vector<std::string> want{
        "0.720000 w\n",          "0.000000 0.000000 m\n", "72.000000 0.000000 l\n",
        "72.000000 72.000000 l\n", "0.000000 72.000000 l\n", "0.000000 0.000000 l\n",
        "1.000 0.000 0.000 Xa\n", "0.000 0.000 0.000 XA\n", "b\n"};
    EXPECT_EQ(out.lines, want);
    // Hatched brush, null pen: a stroke, "S" when open.
    p->SetBrushStyle(2, 0);
    p->SetPenStyle(5, 0);
    p->m_closed = 0;
    TextSink hatched;
    p->WriteAI(&hatched, nullptr);
    EXPECT_EQ(hatched.lines.back(), "S\n");
    EXPECT_EQ(hatched.lines[hatched.lines.size() - 2], "0.000 0.000 0.000 XA\n");
    // Solid brush, null pen: "f".
    p->SetBrushStyle(0, 0);
    p->m_closed = 1;
    TextSink filled;
    p->WriteAI(&filled, nullptr);
    EXPECT_EQ(filled.lines.back(), "f\n");
    // Arcs go out as curves in the Illustrator form.
    auto a = Make({0, 3}, {{1000, 0}, {0, 0}, {0, 0}, {-1000, 0}}, 0);
    TextSink arcs;
    a->WriteAI(&arcs, nullptr);
    EXPECT_EQ(arcs.All().find("arc"), std::string::npos);
    EXPECT_NE(arcs.All().find(" c\n"), std::string::npos);
}

TEST(PathPostScript, EpsFormPaintsAndClosesAsAsked)
{
    auto p = RedSquare();
    TextSink out;
    p->WriteEPS(&out, 1);
    const std::vector<std::string> tail{"cp\n", "1 slc\n", "1 slj\n", "gs\n", "1.000 0.000 0.000 setrgbcolor\n",
                                        "f\n",  "gr\n",    "0.000 0.000 0.000 setrgbcolor\n", "s\n", "n\n"};
    ASSERT_GE(out.lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(out.lines.end() - tail.size(), out.lines.end()), tail);
    EXPECT_EQ(out.lines[0], "0.720000 w\n");
    TextSink eo;
    p->WriteEPS(&eo, 2);
    EXPECT_NE(eo.All().find("eofill\n"), std::string::npos);
    TextSink bare;
    p->WriteEPS(&bare, 0);
    EXPECT_EQ(bare.lines.back(), "cp\n");
    EXPECT_EQ(bare.lines.size(), 7u);
    // Two contours: a width line and a move for each, at its own start;
    // an arc whose angles come out negative is written from 0 to 360.
    auto two = Make({0, 1, 0, 3}, {{0, 0}, {100, 0}, {0, -1000}, {0, 0}, {1, 0}, {-1000, 0}}, 0);
    const std::vector<std::string> want{"0.000000 w\n", "0.000000 0.000000 m\n", "0.720000 0.000000 l\n",
                                        "0.000000 w\n", "0.000000 -7.200000 m\n",
                                        "0.000000 0.000000 7.200000 270.000000 180.000000 arcn\n"};
    two->SetPenWidth(0, 0);
    TextSink t2;
    two->WriteEPS(&t2, 0);
    EXPECT_EQ(t2.lines, want);
}

// ---------------------------------------------------------------------------
// Ghostscript against the raster silhouette

struct Gray {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 128; }
};

bool ReadPgm(const std::string& file, Gray* out)
{
    std::ifstream in(file, std::ios::binary);
    // Header fields, with "#" comment lines between them.
    auto field = [&in]() {
        std::string token;
        while (in >> token) {
            if (token[0] != '#')
                return token;
            std::string rest;
            std::getline(in, rest);
        }
        return std::string();
    };
    const std::string magic = field();
    out->width = std::atoi(field().c_str());
    out->height = std::atoi(field().c_str());
    const int maxValue = std::atoi(field().c_str());
    in.get();
    if (magic != "P5" || out->width <= 0 || out->height <= 0 || maxValue != 255)
        return false;
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    in.read(reinterpret_cast<char*>(out->pixels.data()), static_cast<std::streamsize>(out->pixels.size()));
    return static_cast<size_t>(in.gcount()) == out->pixels.size();
}

struct InkCompare {
    int differing = 0, ink = 0;
    CRect gsBox, ourBox;
};

// Renders the path's EPS text with Ghostscript in the frame the silhouette
// uses (bounds stretched into the bitmap less the margin, y up) and counts
// the pixels that differ.
InkCompare Compare(EPath& path, int size, int margin, const std::string& dir)
{
    InkCompare r;
    RasterImage ours;
    EXPECT_TRUE(path.RenderToBitmap(&ours, RGB(255, 255, 255), 0, 0, size, size, 0, 0, size, size, margin, margin, 0,
                                    nullptr));
    CRect b;
    path.GetBounds(&b, 0);
    const double kx = double(size - 2 * margin) / std::max(1, ElemRight(b) - ElemLeft(b));
    const double ky = double(size - 2 * margin) / std::max(1, ElemTop(b) - ElemBottom(b));
    TextSink eps;
    path.WriteEPS(&eps, 1);
    const std::string ps = dir + "/path.ps", pgm = dir + "/path.pgm";
    {
        std::ofstream f(ps);
        // The writer's operators; the stroke keeps the silhouette's 4-pixel
        // pen whatever the pen width line says.
        f << "%!PS\n"
          << "/w {pop} def /m {moveto} def /l {lineto} def /c {curveto} def /cp {closepath} def\n"
          << "/slc {setlinecap} def /slj {setlinejoin} def /gs {gsave} def /gr {grestore} def\n"
          << "/f {fill} def /s {closepath stroke} def /S {stroke} def /n {newpath} def\n"
          << "1 1 1 setrgbcolor 0 0 " << size << " " << size << " rectfill\n"
          << margin << " " << margin << " translate\n"
          << kx / 0.0072 << " " << ky / 0.0072 << " scale\n"
          << -ElemLeft(b) * 0.0072 << " " << -ElemBottom(b) * 0.0072 << " translate\n"
          << 4.0 * 0.0072 / kx << " setlinewidth\n"
          << eps.All() << "showpage\n";
    }
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dGraphicsAlphaBits=1 -sDEVICE=pgmraw -r72 -g" +
                            std::to_string(size) + "x" + std::to_string(size) + " -sOutputFile=" + pgm + " " + ps +
                            " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Gray gray;
    EXPECT_TRUE(ReadPgm(pgm, &gray));
    if (gray.width != size || ours.Width() != size)
        return r;
    auto grow = [](CRect& box, int x, int y) {
        if (box.IsRectNull())
            box = CRect(x, y, x, y);
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x);
        box.bottom = std::max<int>(box.bottom, y);
    };
    r.gsBox.SetRectEmpty();
    r.ourBox.SetRectEmpty();
    auto theirsAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < size && y < size && gray.Ink(x, y); };
    auto mineAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && ours.GetPixelColor(x, y) == RGB(255, 255, 255);
    };
    // Ink of one picture with no ink of the other within a pixel: the two
    // rasterisers place pen edges up to half a pixel apart.
    auto near = [](auto&& at, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy))
                    return true;
        return false;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool theirs = theirsAt(x, y);
            const bool mine = mineAt(x, y);  // ink on black
            if (theirs)
                grow(r.gsBox, x, y);
            if (mine)
                grow(r.ourBox, x, y);
            r.ink += mine || theirs;
            r.differing += (theirs && !near(mineAt, x, y)) || (mine && !near(theirsAt, x, y));
        }
    }
    return r;
}

TEST(PathPostScript, GhostscriptDrawsWhatTheSilhouetteShows)
{
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (the ghostscript package of scripts/setup.sh) is not installed";
    const std::string dir = ::testing::TempDir() + "/path_postscript_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        Kinds kinds;
        Points points;
        BOOL closed;
    } cases[] = {
        {"filled square with a hole", {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
         {{0, 0}, {40000, 0}, {40000, 40000}, {0, 40000}, {0, 0}, {10000, 10000}, {10000, 30000}, {30000, 30000},
          {30000, 10000}, {10000, 10000}},
         1},
        {"open curve", {0, 2, 1}, {{0, 0}, {0, 40000}, {40000, 40000}, {40000, 0}, {20000, 0}}, 0},
        // A rounded corner (counter-clockwise) and a dip (clockwise), both
        // within the lines' extent.
        {"arcs both ways", {0, 1, 3, 1, 1, 3, 1, 1},
         {{0, 0}, {30000, 0}, {30000, 10000}, {0, 0}, {40000, 10000}, {40000, 40000}, {30000, 40000},
          {20000, 40000}, {1, 0}, {10000, 40000}, {0, 40000}, {0, 0}},
         1},
        {"open zigzag", {0, 1, 1, 1}, {{0, 0}, {13000, 40000}, {27000, 0}, {40000, 40000}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Make(c.kinds, c.points, c.closed);
        p->SetBrushStyle(c.closed ? 0 : 1, 0);
        p->SetPenStyle(0, 0);
        p->SetPenWidth(100, 0);
        const InkCompare r = Compare(*p, 200, 10, dir);
        ASSERT_GT(r.ink, 0);
        // Within a pixel, plus half the 4-pixel pen where round caps and
        // joins of the PostScript stroke pass the silhouette's flat ends.
        const int slack = c.closed ? 1 : 3;
        EXPECT_LE(std::abs(r.gsBox.left - r.ourBox.left), slack);
        EXPECT_LE(std::abs(r.gsBox.top - r.ourBox.top), slack);
        EXPECT_LE(std::abs(r.gsBox.right - r.ourBox.right), slack);
        EXPECT_LE(std::abs(r.gsBox.bottom - r.ourBox.bottom), slack);
        EXPECT_LE(r.differing, r.ink * 2 / 100 + 1) << r.differing << " of " << r.ink << " gs " << r.gsBox.left << ","
                                                    << r.gsBox.top << "," << r.gsBox.right << "," << r.gsBox.bottom
                                                    << " ours " << r.ourBox.left << "," << r.ourBox.top << ","
                                                    << r.ourBox.right << "," << r.ourBox.bottom;
    }
}

}  // namespace

}  // namespace postscript_test
