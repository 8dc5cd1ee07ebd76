// The image element drawn and written: on screen (the visible part only,
// badges), on the printer, into other images, as EPS (checked by rendering
// it with Ghostscript) and as PNG (checked with pngcheck).
#include <fstream>
#include <functional>
#include <sstream>

#include "elements/format_level.h"
#include "platform/gfx/recording_dc.h"
#include "platform/imaging/image_codec.h"
#include "platform/file.h"
#include "platform/message.h"
#include "raster/comment_sound.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bitmap_output_test {

namespace {

// Angles are written as fractions of this; C++ itself has no portable constant for it before
// C++20.
constexpr double kPi = 3.14159265358979323846;

// Joins every WriteString call into one string without adding separators, so the line breaks seen
// by the tests are those the element wrote itself.
class TextSink : public ElemTextOutput {
public:
    std::string text;
    void WriteString(const CString& s) override { text += s.str(); }
};

// Returns only the body that WriteEPS produces. The body uses the short operators g, gr, n, m and
// l without defining them, so whoever hands it to an interpreter must put those definitions in
// front, as the Ghostscript test does.
std::string Eps(EBitmap& b)
{
    TextSink sink;
    b.WriteEPS(&sink, 1);
    return sink.text;
}

// std::getline drops the newline and yields nothing after a final one, so "a\nb\n" gives two
// entries, not three. The line counts expected in the EPS tests depend on this.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Makes an 8-bit image whose palette maps index i to grey i, so a stored byte is also its grey
// value.
RasterImage GreyRamp8(int w, int h)
{
    std::vector<RGBQUAD> ramp(256);
    for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(w, h, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &ramp);
    // The cast wraps at 256: in a picture 20 wide, x = 13, y = 0 gives 260 and is stored as 4. The
    // ramp therefore rises without a break only up to x = 12.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.ScanLine(y)[x] = static_cast<BYTE>(x * 20 + y);
    return img;
}

// The element drawn into a white image of the page at 100 pixels per inch.
RasterImage DrawnPage(EBitmap& b, int w, int h)
{
    RasterImage page;
    page.SetResolution(100, 100);
    page.Create(w, h, 24);
    page.Fill(RGB(255, 255, 255));
    // Page sizes come in pixels and the record in document units, 100 to a pixel, which at 100
    // pixels per inch makes 10000 units an inch. A 50 x 40 page spans 5000 x 4000 units. Document
    // y grows upwards, so the record's top holds the smaller value.
    SRenderRecord rec;
    rec.bitmap = &page;
    rec.left = 0;
    rec.top = 0;  // bottom
    rec.right = w * 100;
    rec.bottom = h * 100;  // top
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the returning
    // form. After a failure the caller still receives the page as it stands.
    EXPECT_TRUE(b.DrawInBitmapDC(rec));
    return page;
}

}  // namespace

TEST(BitmapEps, PlainColourImage)
{
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(2, 1, 24);
    // The small values make the hex output prove its padding: 0, 0, 5 must come out as 000005,
    // with two digits for each byte.
    img.SetPixelColor(0, 0, RGB(0, 0, 5));
    img.SetPixelColor(1, 0, RGB(0x25, 0xA0, 0xFF));
    auto b = MakeBitmap(img);
    // The scale is the size in points: 2 pixels at 100 per inch are 0.02 inch, times 72 is 1.44,
    // and one row gives 0.72. The string holds one row, 2 pixels of 3 bytes. The matrix with the
    // negated height tells PostScript that rows come top first, and the data is in red, green,
    // blue order.
    EXPECT_EQ(Eps(*b),
              "g\n"
              "0.000000 0.000000 translate\n"
              "1.440000 0.720000 scale\n"
              "/picstr 6 string def 2 1 8 [2 0 0 1 neg 0 1] { currentfile picstr readhexstring pop } false 3 colorimage\n"
              "00000525A0FF\n"
              "gr\n");
}

TEST(BitmapEps, DepthDecidesTheImageOperator)
{
    struct Case {
        const char* name;
        RasterImage img;
        const char* header;
        // Hex digits in one row, twice the length of picstr. Ten pixels take 10 bytes as grey, 30
        // as colour, and at one bit each (10 + 7) / 8 = 2 bytes, hence 20, 60 and 4 digits.
        std::size_t digits;
    };
    // Red, green and blue are equal in every pixel. Such a picture is expected to go out as one
    // grey byte per pixel with the image operator, although it is stored with 24 bits.
    RasterImage grey24;
    grey24.SetResolution(100, 100);
    grey24.Create(10, 2, 24);
    grey24.Fill(RGB(90, 90, 90));
    const Case cases[] = {
        {"8-bit grey", GreyRamp8(10, 3), "/picstr 10 string def 10 3 8 [10 0 0 3 neg 0 3] { currentfile picstr readhexstring pop } image", 20},
        {"1-bit", MakePicture(1, 10, 3), "/picstr 2 string def 10 3 1 [10 0 0 3 neg 0 3] { currentfile picstr readhexstring pop } image", 4},
        {"8-bit colour palette", MakePicture(8, 10, 3), "/picstr 30 string def 10 3 8 [10 0 0 3 neg 0 3] { currentfile picstr readhexstring pop } false 3 colorimage", 60},
        {"24-bit grey", grey24, "/picstr 10 string def 10 2 8 [10 0 0 2 neg 0 2] { currentfile picstr readhexstring pop } image", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = MakeBitmap(c.img);
        const auto lines = Lines(Eps(*b));
        // Guards the indexing below. The fixed lines are g, translate, scale, the image header and
        // the closing gr; the rows of data stand between the last two, from index 4 on.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[3], c.header);
        const std::size_t rows = static_cast<std::size_t>(c.img.Height());
        ASSERT_EQ(lines.size(), 5u + rows);
        for (std::size_t r = 0; r < rows; ++r) {
            EXPECT_EQ(lines[4 + r].size(), c.digits);
            EXPECT_EQ(lines[4 + r].find_first_not_of("0123456789ABCDEF"), std::string::npos);
        }
        // The 24-bit grey case is the telling one: its output is reduced to 8 bits, yet the
        // element's image must still have 24.
        EXPECT_EQ(b->m_pImage->m_bitmap.BitsPerPixel(), c.img.BitsPerPixel()) << "the element keeps its own image";
    }
    // A 4-bit palette image is written through a copy.
    auto four = MakeBitmap(MakePicture(4, 5, 2));
    const RasterImage before = four->m_pImage->m_bitmap;
    EXPECT_NE(Eps(*four).find("colorimage"), std::string::npos);
    EXPECT_EQ(four->m_pImage->m_bitmap.BitsPerPixel(), 4);
    ExpectSamePicture(four->m_pImage->m_bitmap, before);
}

TEST(BitmapEps, TurnedAndMaskedImagesClip)
{
    auto b = MakeBitmap(MakePicture(24, 4, 4));
    // An image standing square gets no outline clip, as the exact text in PlainColourImage shows.
    // Turning it by 30 degrees brings out the first clip path.
    b->Rotate(200, 200, kPi / 6);
    auto mask = std::make_unique<EPicture>(0);
    auto p1 = MakePolygon({CPoint(0, 0), CPoint(100, 0), CPoint(100, 100)});
    auto p2 = MakePolygon({CPoint(200, 200), CPoint(300, 200), CPoint(300, 300)});
    mask->AddElement(p1.get(), nullptr);
    mask->AddElement(p2.get(), nullptr);
    // The element takes over the raw pointer. Without release() the unique_ptr would delete the
    // mask at the end of the scope while the element still pointed to it. Pointer and flag are set
    // together wherever these tests install a mask.
    b->m_pClipMask = mask.release();
    b->m_hasClipMask = 1;
    const auto lines = Lines(Eps(*b));
    ASSERT_GE(lines.size(), 21u);
    EXPECT_EQ(lines[0], "g");
    EXPECT_EQ(lines[1], "n");
    // The quadrilateral: five points, closed, clipped.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 2), " m");
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(lines[static_cast<std::size_t>(i)].size() - 2), " l");
    EXPECT_EQ(lines[7], "closepath");
    EXPECT_EQ(lines[8], "clip");
    // A new path, then two polygons of four points each, one clip after the second.
    EXPECT_EQ(lines[9], "n");
    EXPECT_EQ(lines[14], "closepath");
    EXPECT_EQ(lines[15].substr(lines[15].size() - 2), " m");
    EXPECT_EQ(lines[19], "closepath");
    EXPECT_EQ(lines[20], "clip");
    // PostScript's clip intersects the new path with the current clip. The two triangles do not
    // overlap, so a clip after each of them would leave an empty area and nothing would be
    // painted. Both must be in one path, which gives one clip for the outline and one for the
    // whole mask.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "clip"), 2);
}

// Ghostscript draws the EPS body as the element draws itself.
TEST(BitmapEps, GhostscriptRendersWhatTheElementDraws)
{
    if (!HaveTool("gs")) GTEST_SKIP() << "ghostscript missing";
    const auto dir = TestDir("eps");
    struct Case {
        const char* name;
        std::unique_ptr<EBitmap> b;
    };
    std::vector<Case> cases;
    {
        RasterImage c = MakePicture(24, 6, 4, 20, 20);  // 6 x 4 pixels, 0.3 x 0.2 inch
        // Each pixel gets a colour of its own, so a mirrored or shifted picture cannot match. Blue
        // stays between 100 and 200, so none of them is white and all count as coloured further
        // down.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) c.SetPixelColor(x, y, RGB(x * 40, y * 60, 200 - x * 20));
        cases.push_back({"colour", MakeBitmap(c)});
        RasterImage g = GreyRamp8(6, 4);
        // GreyRamp8 sets 100 pixels per inch. At 20 each source pixel covers 5 x 5 page pixels, so
        // the picture fills 30 x 20 = 600 of them; at 100 it would fill just 24, below the 60
        // demanded at the end.
        g.SetResolution(20, 20);
        cases.push_back({"grey", MakeBitmap(g)});
        RasterImage m = MakePicture(1, 6, 4, 20, 20);
        cases.push_back({"onebit", MakeBitmap(m)});
        auto turned = MakeBitmap(c);
        // The point is the middle of the image, which is 3000 x 2000 units with its lower left
        // corner at the origin. Turned about it, the picture still fits the page after the move
        // below.
        turned->Rotate(1500, 1000, kPi / 7);
        auto mask = std::make_unique<EPicture>(0);
        auto tri = MakePolygon({CPoint(200, 200), CPoint(2800, 300), CPoint(1400, 1900)});
        mask->AddElement(tri.get(), nullptr);
        turned->m_pClipMask = mask.release();
        turned->m_hasClipMask = 1;
        cases.push_back({"turned_masked", std::move(turned)});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shifts the element by the difference of the two points, 1000 units or 10 page pixels
        // each way. The unturned pictures then cover 1000 to 4000 by 1000 to 3000 of a 5000 x 4000
        // page, so a wrong offset shows in the white margin.
        c.b->Move(0, 0, 1000, 1000);
        const int W = 50, H = 40;  // page 0.5 x 0.4 inch at 100 pixels per inch
        std::ostringstream eps;
        // At 72 points per inch the page is 36 x 28.8 points. The bounding box takes whole
        // numbers, so the height is rounded up to 29. The second line supplies the operators that
        // the body takes for granted.
        eps << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 36 29\n"
            << "/g {gsave} def /gr {grestore} def /n {newpath} def /m {moveto} def /l {lineto} def\n"
            << Eps(*c.b) << "showpage\n";
        const auto epsFile = dir / (std::string(c.name) + ".eps");
        const auto pngFile = dir / (std::string(c.name) + ".png");
        std::ofstream(epsFile) << eps.str();
        // The resolution equals that of the drawn page, so pixels can be compared one to one. One
        // alpha bit turns off the smoothing of graphics, which would otherwise blend colours along
        // the edges.
        const auto [rc, out] = RunCommand("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r100 -dGraphicsAlphaBits=1 "
                                          "-sOutputFile='" + pngFile.string() + "' '" + epsFile.string() + "'");
        ASSERT_EQ(rc, 0) << out;
        RasterImage rendered;
        ASSERT_EQ(imaging::LoadImage(pngFile, rendered), imaging::CodecError::None);
        const RasterImage drawn = DrawnPage(*c.b, W, H);
        // Ghostscript's page is the bounding box (36 x 29 points: 50 x 40
        // pixels, top rows first); the drawn page the same area.
        const int top = rendered.Height() - H;
        int same = 0, total = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W && x < rendered.Width(); ++x) {
                // Both pages are lined up at their lower edge, because the rounded box height can
                // give Ghostscript's page a different number of rows. If it has fewer than H, top
                // is negative and the rows without a counterpart are left out of total as well.
                if (y + top < 0) continue;
                ++total;
                const COLORREF a = rendered.GetPixelColor(x, y + top), d = drawn.GetPixelColor(x, y);
                if (std::abs(GetRValue(a) - GetRValue(d)) <= 8 && std::abs(GetGValue(a) - GetGValue(d)) <= 8 &&
                    std::abs(GetBValue(a) - GetBValue(d)) <= 8)
                    ++same;
            }
        // Pixel edges of turned outlines may fall either way.
        EXPECT_GE(same * 100, total * 95) << same << " of " << total;
        // And the picture really is there (not a white page).
        int coloured = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) coloured += drawn.GetPixelColor(x, y) != RGB(255, 255, 255);
        // Two white pages would agree in every pixel, so the comparison above proves something
        // only if the element has painted.
        EXPECT_GT(coloured, 60);
    }
}

TEST(BitmapPng, ExportChecksDepthsAndReportsWriteFailures)
{
    LevelScope scope;
    // The level is fixed because the text looked for in the PNG further down, "ver: 10.70", goes
    // with level 107.
    g_formatLevel = 107;
    const auto dir = TestDir("png");
    const CString texts[4] = {"Sign", "Shop", "A test", "(c) us"};
    auto colour = MakeBitmap(MakePicture(24, 20, 10));
    const CString good = CStringFromPath(dir / "out.png");
    EXPECT_EQ(colour->ExportPng(good, nullptr, 24, 0, nullptr, texts), 1);
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(PathFromCString(good), back), imaging::CodecError::None);
    // PNG compression loses nothing, so the picture read back has to agree with the element's own.
    ExpectSamePicture(colour->m_pImage->m_bitmap, back);
    if (HaveTool("pngcheck")) {
        // The -t switch makes pngcheck print the contents of the text chunks; without it the two
        // searches below would have nothing to find.
        const auto [rc, out] = RunCommand("pngcheck -t '" + dir.string() + "/out.png'");
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("Ostravine PRO ver: 10.70"), std::string::npos) << out;
        EXPECT_NE(out.find("Sign"), std::string::npos) << out;
    }
    // An alpha plane adds the fourth channel.
    RasterImage alpha = GreyRamp8(20, 10);
    const CString withAlpha = CStringFromPath(dir / "alpha.png");
    EXPECT_EQ(colour->ExportPng(withAlpha, nullptr, 24, 1, &alpha, texts), 1);
    if (HaveTool("pngcheck")) {
        const auto [rc, out] = RunCommand("pngcheck '" + dir.string() + "/alpha.png'");
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("RGB+alpha"), std::string::npos) << out;
    }
    struct Case {
        const char* name;
        // The export is wrapped so that it runs only inside the try block, after the case's
        // language is set. The lambdas capture by reference, so dir, texts and the images must
        // outlive the table.
        std::function<int()> call;
        const char* language;
        const char* message;
    };
    auto palette = MakeBitmap(MakePicture(8, 4, 4));
    RasterImage colourAlpha = MakePicture(24, 20, 10);
    const Case cases[] = {
        {"8-bit image", [&] { return palette->ExportPng(CStringFromPath(dir / "p.png"), nullptr, 24, 0, nullptr, texts); },
         "fr", "L'image doit etre a 24 bits"},
        {"8-bit image, in English",
         [&] { return palette->ExportPng(CStringFromPath(dir / "p.png"), nullptr, 24, 0, nullptr, texts); }, "en",
         "The image must be 24 bits"},
        {"24-bit alpha", [&] { return colour->ExportPng(CStringFromPath(dir / "a.png"), nullptr, 24, 1, &colourAlpha, texts); },
         "fr", "L'image pour alpha doit etre 8 bits"},
        {"24-bit alpha, in English",
         [&] { return colour->ExportPng(CStringFromPath(dir / "a.png"), nullptr, 24, 1, &colourAlpha, texts); }, "en",
         "The alpha image must be 8 bits"},
        {"writer depth", [&] { return colour->ExportPng(CStringFromPath(dir / "d.png"), nullptr, 32, 0, nullptr, texts); },
         "fr", "Image 24 bits couleur seulement pour le PNG"},
        {"writer depth, in English",
         [&] { return colour->ExportPng(CStringFromPath(dir / "d.png"), nullptr, 32, 0, nullptr, texts); }, "en",
         "PNG takes 24-bit colour images only"},
    };
    // The language is global state. A destructor puts it back on each way out of the test,
    // including an early return from an ASSERT.
    struct Restore {
        ~Restore() { SetStringLanguage(CString()); }  // back to the setting
    } restore;
    for (const Case& c : cases) {
        SetStringLanguage(c.language);
        // The export reports refusal by throwing a CString with the message, not by its return
        // value. Returning normally is therefore a failure in itself.
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const CString& e) {
            EXPECT_EQ(e, CString(c.message)) << c.name;
        }
    }
    // A folder that cannot be written: an error, and no file at all.
    const auto blocked = dir / "missing" / "x.png";
    try {
        colour->ExportPng(CStringFromPath(blocked), nullptr, 24, 0, nullptr, texts);
        ADD_FAILURE() << "a failed write reported success";
    } catch (const CString& e) {
        EXPECT_FALSE(e.IsEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(blocked));
}

// The mask goes with the pixel at its own row and column: read back over
// white, clear pixels are white and opaque ones keep their colour.
TEST(BitmapPng, AlphaPlaneFollowsThePixels)
{
    const auto dir = TestDir("png_alpha");
    auto colour = MakeBitmap(MakePicture(24, 21, 9));
    // Wanted only for its format, 8 bits with a grey palette; the loop below overwrites each
    // pixel. A row is 21 bytes here and 63 in the colour picture, neither divisible by four, so
    // mixing up width and padded row length would shift the pattern.
    RasterImage mask = GreyRamp8(21, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x) mask.ScanLine(y)[x] = (x + 2 * y) % 3 == 0 ? 0 : 255;
    const CString texts[4] = {"", "", "", ""};
    const CString path = CStringFromPath(dir / "masked.png");
    ASSERT_EQ(colour->ExportPng(path, nullptr, 24, 1, &mask, texts), 1);
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(PathFromCString(path), back), imaging::CodecError::None);
    ASSERT_EQ(back.Width(), 21);
    ASSERT_EQ(back.Height(), 9);
    const RasterImage& pic = colour->m_pImage->m_bitmap;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x) {
            const COLORREF expected = (x + 2 * y) % 3 == 0 ? RGB(255, 255, 255) : pic.GetPixelColor(x, y);
            ASSERT_EQ(back.GetPixelColor(x, y), expected) << x << "," << y;
        }
}

TEST(BitmapDraw, ScreenPaintsTheVisiblePartAndBadges)
{
    RasterTestView view;  // 100 units per pixel
    auto b = MakeBitmap(MakePicture(24, 300, 150));
    RasterImage screen;
    screen.Create(800, 600, 24);
    // A colour chosen as a marker: finding it again means that nothing was painted there.
    screen.Fill(RGB(1, 2, 3));
    {
        auto dc = screen.CreateDC();
        // The repaint area is only the first 100 columns. The picture itself reaches to column
        // 299, so column 250 checks the limit of the repaint area and column 350 lies beyond the
        // picture as well.
        b->Draw(&view, dc.get(), 0, 0, 100, 600, R2_COPYPEN);
    }
    const RasterImage& pic = b->m_pImage->m_bitmap;
    // One picture pixel is one screen pixel here. The picture stands on the lower edge of the
    // 600-row view and is 150 rows high, so its row 0 is screen row 450 and its row 5 is 455.
    EXPECT_EQ(screen.GetPixelColor(10, 455), pic.GetPixelColor(10, 5));
    EXPECT_EQ(screen.GetPixelColor(90, 599), pic.GetPixelColor(90, 149));
    EXPECT_EQ(screen.GetPixelColor(250, 500), RGB(1, 2, 3)) << "outside the repaint area";
    EXPECT_EQ(screen.GetPixelColor(350, 500), RGB(1, 2, 3));
    // A comment file shows its badge at the lower right corner.
    b->m_pImage->m_commentFile = "x.wav";
    const CRect badge = b->CommentBadgeRect(&view);
    EXPECT_EQ(badge.Width(), 32);
    // The picture's lower right corner is at (300, 600). The badge is 32 pixels square and keeps 3
    // away from both edges, which gives 300 - 3 - 32 = 265 on the left and 297 on the right.
    EXPECT_EQ(badge, CRect(300 - 35, 600 - 35, 300 - 3, 600 - 3));
    {
        auto dc = screen.CreateDC();
        b->Draw(&view, dc.get(), 0, 0, 800, 600, R2_COPYPEN);
    }
    int frame = 0;
    // Scans the row three pixels above the badge, over its width plus three at each side, 38
    // pixels. More than 30 black ones mean a frame line rather than chance picture content.
    for (int x = badge.left - 3; x < badge.right + 3; ++x) frame += screen.GetPixelColor(x, badge.top - 3) == RGB(0, 0, 0);
    EXPECT_GT(frame, 30);
    // An element without image draws nothing.
    b->m_imageState = 0;
    RasterImage blank;
    blank.Create(800, 600, 24);
    blank.Fill(RGB(9, 9, 9));
    {
        auto dc = blank.CreateDC();
        b->Draw(&view, dc.get(), 0, 0, 800, 600, R2_COPYPEN);
        b->DrawForExport(&view, dc.get(), 0, 0, 0, 0, 0);
    }
    EXPECT_EQ(blank.GetPixelColor(100, 500), RGB(9, 9, 9));
}

// A press on the comment badge plays the comment file through the installed
// player, or reports the file missing; the player hears of the image's end
// before its file is deleted.
TEST(BitmapDraw, CommentBadgePlaysItsFileAndTheImageClosesIt)
{
    const auto dir = TestDir("comment_sound");
    const std::filesystem::path present = dir / "bell.wav", missing = dir / "gone.wav";
    std::ofstream(present, std::ios::binary) << "RIFF....WAVEfmt ";
    std::filesystem::remove(missing);
    // The player's lambdas write into these by reference. They are declared before the
    // uninstaller, so on leaving the test the player is removed first and cannot reach destroyed
    // vectors.
    std::vector<std::filesystem::path> played, closed;
    std::vector<bool> existedAtClose;
    bool playerWorks = true;
    CommentSoundPlayer player;
    // The call is recorded before the result is returned, so a player that reports failure still
    // counts as one play.
    player.play = [&](const std::filesystem::path& f) {
        played.push_back(f);
        return playerWorks;
    };
    player.close = [&](const std::filesystem::path& f) {
        closed.push_back(f);
        // Whether the file exists must be noted during the callback, since it is gone by the time
        // the test can look.
        existedAtClose.push_back(std::filesystem::exists(f));
    };
    SetCommentSoundPlayer(player);
    struct Uninstall {
        ~Uninstall() { SetCommentSoundPlayer({}); }
    } uninstall;

    RasterTestView view;  // 100 units per pixel
    auto b = MakeBitmap(MakePicture(24, 300, 150));
    b->m_pImage->m_commentFile = "x.wav";
    const CRect badge = b->CommentBadgeRect(&view);
    // The outside point is (245, 545), which is still on the picture. It shows that a click counts
    // only on the badge, not anywhere on the image.
    const CPoint inside = badge.CenterPoint(), outside(badge.left - 20, badge.top - 20);
    struct Case {
        const std::filesystem::path* comment;  // null: no comment
        CPoint at;
        bool playerWorks;
        BOOL taken;
        size_t plays, messages;
    } cases[] = {
        {nullptr, inside, true, 0, 0, 0},
        {&present, outside, true, 0, 0, 0},
        {&present, inside, true, 1, 1, 0},
        {&present, inside, false, 1, 1, 0},  // a player that cannot start: the click is still taken, quietly
        {&missing, inside, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment ? c.comment->string() : "no comment");
        // A new recorder for every case, so that the message count belongs to that case alone.
        ScopedMessageRecorder messages;
        played.clear();
        playerWorks = c.playerWorks;
        b->m_pImage->m_commentFile = c.comment ? CStringFromPath(*c.comment) : CString();
        EXPECT_EQ(b->HitCommentBadge(&view, c.at.x, c.at.y), c.taken);
        ASSERT_EQ(played.size(), c.plays);
        if (c.plays) {
            EXPECT_EQ(played.front(), *c.comment);
        }
        ASSERT_EQ(messages.Count(), c.messages);
        if (c.messages) {
            EXPECT_NE(messages.Last().text.Find("gone.wav"), -1) << messages.Last().text.GetString();
        }
    }

    // The image goes: the player is told while the file is still there.
    b->m_pImage->m_commentFile = CStringFromPath(present);
    b.reset();
    // Exactly one close, though the loop gave the image several comment files in turn: changing
    // the name tells the player nothing, only the end of the image does.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed.front(), present);
    EXPECT_TRUE(existedAtClose.front());
    EXPECT_FALSE(std::filesystem::exists(present));
    // An image without a comment has nothing to close.
    MakeBitmap(MakePicture(24, 30, 15)).reset();
    EXPECT_EQ(closed.size(), 1u);

    // With no player in place a present file is a click taken and nothing more.
    SetCommentSoundPlayer({});
    played.clear();
    // Written again because destroying the first image deleted it.
    std::ofstream(present, std::ios::binary) << "RIFF....WAVEfmt ";
    auto lone = MakeBitmap(MakePicture(24, 300, 150));
    lone->m_pImage->m_commentFile = CStringFromPath(present);
    ScopedMessageRecorder messages;
    EXPECT_EQ(lone->HitCommentBadge(&view, inside.x, inside.y), 1);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_TRUE(played.empty());
}

TEST(BitmapDraw, PrinterPathsAndDeviceResolution)
{
    auto b = MakeBitmap(MakePicture(24, 300, 150));
    struct Case {
        bool fast;
        int missingRows;
        int dpi;
        int sourceHeight;  // of the picture painted
    };
    // In fast print an area 4 rows short of the picture still paints all 150 rows, while 5 short
    // trims the source to 145. Without fast print, 5 rows short trims it in the same way. The last
    // case has the full area and a device that reports no resolution.
    const Case cases[] = {{true, 4, 300, 150}, {true, 5, 300, 145}, {false, 5, 300, 145}, {true, 0, 0, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fast << " " << c.missingRows << " " << c.dpi);
        g_rasterFastPrint = c.fast;
        CRecordingDC dc;
        dc.SetPrinting(true);
        dc.SetDeviceCaps(LOGPIXELSX, c.dpi);
        // The area is in document units, 100 to a picture row: 5 rows short gives 15000 - 500 =
        // 14500.
        b->DrawPrintable(&dc, 1.0, ElemRect(0, 0, 30000, 15000 - c.missingRows * 100));
        const auto calls = dc.CallsNamed("StretchImage");
        ASSERT_EQ(calls.size(), 1u);
        // Among the recorded arguments, index 2 is the painted width on the device and index 7 the
        // number of source rows.
        EXPECT_EQ(calls[0].args[7], c.sourceHeight);
        // 0 dots per inch counts as 100: the picture 3 inches wide is 300 device units.
        if (c.dpi == 0) {
            EXPECT_EQ(calls[0].args[2], 300);
        }
    }
    // The switch is global and would otherwise carry over into later tests.
    g_rasterFastPrint = false;
}

TEST(BitmapRender, IntoImagesAndSilhouettes)
{
    auto b = MakeBitmap(MakePicture(24, 4, 4, 100, 100));  // 400 x 400 units
    // The element now covers 1000 to 1400 both ways. Its upper edge at 1400 lies 14 pixels above
    // the bottom of a 20-row page, so picture pixel (0, 0) appears at column 10, row 20 - 14 = 6.
    b->Move(0, 0, 1000, 1000);
    const RasterImage page = DrawnPage(*b, 20, 20);
    // Pixel (x, y) of the page shows document (x*100, (20-y)*100).
    EXPECT_EQ(page.GetPixelColor(10, 6), b->m_pImage->m_bitmap.GetPixelColor(0, 0));
    EXPECT_EQ(page.GetPixelColor(13, 9), b->m_pImage->m_bitmap.GetPixelColor(3, 3));
    EXPECT_EQ(page.GetPixelColor(5, 5), RGB(255, 255, 255));
    // Outside the area: nothing drawn.
    RasterImage other;
    other.Create(5, 5, 24);
    SRenderRecord rec;
    rec.bitmap = &other;
    // The record's area begins far beyond the element, which ends at 1400. Drawing nothing is
    // reported as false, not as an error.
    rec.left = 50000;
    rec.top = 50000;
    rec.right = 60000;
    rec.bottom = 60000;
    EXPECT_FALSE(b->DrawInBitmapDC(rec));
    // The silhouette fills the outline with the colour on black.
    RasterImage sil;
    ASSERT_TRUE(b->RenderToBitmap(&sil, RGB(0, 255, 0), 0, 0, 40, 40, 0, 0, 40, 40, 0, 0, 0, nullptr));
    EXPECT_EQ(sil.Width(), 40);
    EXPECT_EQ(sil.GetPixelColor(20, 20), RGB(0, 255, 0));
}

// Soft edges: a band along the mask's outline is softened, the inside keeps
// its pixels.
TEST(BitmapRender, SoftEdgesAlongTheMask)
{
    RasterImage stripes;
    stripes.SetResolution(100, 100);
    stripes.Create(40, 40, 24);
    // Alternating black and white columns make any averaging of neighbours visible as grey; on a
    // plain area a softened band would look the same as before.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) stripes.SetPixelColor(x, y, x % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    auto b = MakeBitmap(stripes);  // 4000 x 4000 units
    auto mask = std::make_unique<EPicture>(0);
    auto sq = MakePolygon({CPoint(1000, 1000), CPoint(3000, 1000), CPoint(3000, 3000), CPoint(1000, 3000)});
    mask->AddElement(sq.get(), nullptr);
    b->m_pClipMask = mask.release();
    b->m_hasClipMask = 1;
    auto page = [&](int smooth) {
        RasterImage p;
        p.SetResolution(100, 100);
        p.Create(40, 40, 24);
        // Blue does not occur in the stripes, so a pixel that is still pure blue was not painted.
        p.Fill(RGB(0, 0, 255));
        SRenderRecord rec;
        rec.bitmap = &p;
        rec.right = 4000;
        rec.bottom = 4000;
        rec.smooth = smooth;
        EXPECT_TRUE(b->DrawInBitmapDC(rec));
        return p;
    };
    const RasterImage hard = page(0), soft = page(1);
    auto pure = [](COLORREF c) { return c == RGB(0, 0, 0) || c == RGB(255, 255, 255) || c == RGB(0, 0, 255); };
    int softened = 0;
    // The mask's square runs from 1000 to 3000 units, pixels 10 to 30. The scan goes two pixels
    // beyond it, so it takes in the whole outline. Anything that is neither black, white nor blue
    // has been blended.
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x) softened += !pure(soft.GetPixelColor(x, y));
    EXPECT_GT(softened, 20) << "the band along the outline";
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_TRUE(pure(hard.GetPixelColor(x, y)));
    // This pixel is about ten away from each side of the mask, well inside the softened band.
    EXPECT_EQ(soft.GetPixelColor(20, 20), hard.GetPixelColor(20, 20)) << "the middle keeps its pixels";
    EXPECT_EQ(soft.GetPixelColor(2, 2), RGB(0, 0, 255)) << "outside the mask nothing is painted";
}

}  // namespace bitmap_output_test
