// Metafile import: records built from the published layouts (mapping modes,
// objects, clipping, texts, damaged records), files written by libEMF
// compared with emf2svg's drawing of them, and the import into a document.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <regex>

#include "document/doc.h"
#include "formats/format_services.h"
#include "formats/metafile.h"
#include "formats/tests/files_support.h"
#include "formats/tests/metafile_builder.h"
#include "platform/imaging/image_codec.h"
#include "raster/bitmap.h"
#include "raster/raster_settings.h"

namespace {

struct Read {
    MetafileResult result;
    ~Read()
    {
        for (SElem* e : result.elements)
            delete e;
    }
};

void Play(const std::vector<std::uint8_t>& bytes, Read& out)
{
    MetafileServices s;
    s.makeBitmap = [](const std::vector<BYTE>& h, const std::vector<BYTE>& b, int l, int bo, int r, int t) {
        return static_cast<SElem*>(EBitmap::FromDib(h, b, l, bo, r, t));
    };
    out.result = ReadMetafile(bytes.data(), bytes.size(), s);
}

std::string Nodes(SElem* e)
{
    auto* p = dynamic_cast<EPath*>(e);
    return p ? NodeText(*p) + (p->m_closed ? " closed" : "") : std::string("?");
}

// A text element standing in for the program's: what it was given.
class GivenText : public SElem {
public:
    GivenText(const CString& t, double s, int x, int y) : text(t), size(s), at(x, y) {}
    SElem* Clone() override { return new GivenText(text, size, at.x, at.y); }
    BOOL IsTextLine() override { return 1; }
    void Move(int fromX, int fromY, int toX, int toY) override { at.Offset(toX - fromX, toY - fromY); }
    CString text;
    double size;
    CPoint at;
};

// Drawing units a pixel of an enhanced metafile's reference device along
// one axis: its millimetres over its pixels, from the header's words at
// those offsets.
double ReferencePixel(const std::string& bytes, std::size_t pixelsAt, std::size_t millimetresAt)
{
    auto word = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at + i))) << (8 * i);
        return static_cast<double>(static_cast<std::int32_t>(v));
    };
    return word(millimetresAt) / word(pixelsAt) / 25.4 * 10000.0;
}

class Metafiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallRasterServices();
        GetFormatElementServices().makeText = [](const CString& t, double s, int x, int y, const FormatTextFont&, bool) {
            return static_cast<SElem*>(new GivenText(t, s, x, y));
        };
    }
    void TearDown() override
    {
        GetFormatElementServices().makeText = nullptr;
        GetFormatElementServices().textLine = nullptr;
    }
    // Every text's cell rises 800 drawing units above its baseline and
    // falls 200 below it; its characters advance 3000.
    static void CellsOfFixedSize()
    {
        GetFormatElementServices().textLine = [](SElem*, double& ascent, double& descent, double& advance) {
            ascent = 800;
            descent = 200;
            advance = 3000;
            return true;
        };
    }
};

}  // namespace

TEST_F(Metafiles, MapModesTakeLogicalUnitsToTheDrawing)
{
    struct Case {
        int mode;
        int x, y;
        const char* expected;
    };
    const Case cases[] = {
        {2, 254, 254, "M0,0 L10000,10000"},      // MM_LOMETRIC, y up
        {3, 2540, 2540, "M0,0 L10000,10000"},    // MM_HIMETRIC
        {4, 100, 100, "M0,0 L10000,10000"},      // MM_LOENGLISH
        {5, 1000, 1000, "M0,0 L10000,10000"},    // MM_HIENGLISH
        {6, 1440, 1440, "M0,0 L10000,10000"},    // MM_TWIPS
        {1, 96, 96, "M0,0 L10000,-10000"},       // MM_TEXT on a 96 dpi screen, y down
    };
    for (const Case& c : cases) {
        EmfBuilder b;
        b.Record(17, {c.mode}).Poly(87, {{0, 0}, {c.x, c.y}});
        Read r;
        Play(b.Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u) << c.mode;
        EXPECT_EQ(Nodes(r.result.elements[0]), c.expected) << c.mode;
    }
}

// The device unit of an enhanced metafile (here MM_TEXT's logical unit) is
// a pixel of the reference device its header gives, along each axis; a
// header that gives a device of no size, or an absurd one, leaves the
// screen's pixels (96 an inch).
TEST_F(Metafiles, DeviceUnitsArePixelsOfTheHeadersReferenceDevice)
{
    const struct Case {
        const char* name;
        int pixelsX, pixelsY, mmX, mmY;
        const char* expected;  // of a line from (0, 0) to (300, 300)
    } cases[] = {
        {"300 pixels an inch", 3000, 3000, 254, 254, "M0,0 L10000,-10000"},
        {"300 an inch across, 150 down", 3000, 1500, 254, 254, "M0,0 L10000,-20000"},
        {"a device of no size", 0, 0, 0, 0, "M0,0 L31250,-31250"},
        {"a pixel of a hundred metres", 1, 1, 100000, 100000, "M0,0 L31250,-31250"},
    };
    for (const Case& c : cases) {
        Read r;
        Play(EmfBuilder().Device(c.pixelsX, c.pixelsY, c.mmX, c.mmY).Poly(87, {{0, 0}, {300, 300}}).Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u) << c.name;
        EXPECT_EQ(Nodes(r.result.elements[0]), c.expected) << c.name;
    }
}

TEST_F(Metafiles, AnisotropicExtentsDecideScaleAndDirection)
{
    struct Case {
        int vpx, vpy;
        bool viewportFirst;
        const char* expected;
    };
    const Case cases[] = {
        // Half a screen pixel (96 an inch) a logical unit.
        {500, -500, true, "M5208,5208 L0,0 L5208,5208 closed"},
        {500, 500, true, "M5208,-5208 L0,0 L5208,-5208 closed"},
        // The window extent set first: the viewport's still turns y up.
        {500, -500, false, "M5208,5208 L0,0 L5208,5208 closed"},
        {500, 500, false, "M5208,-5208 L0,0 L5208,-5208 closed"},
        // A viewport of negative width turns x round.
        {-500, 500, false, "M-5208,-5208 L0,0 L-5208,-5208 closed"},
    };
    for (const Case& c : cases) {
        EmfBuilder b;
        b.Record(17, {8});
        if (c.viewportFirst)
            b.Record(11, {c.vpx, c.vpy}).Record(9, {1000, 1000});
        else
            b.Record(9, {1000, 1000}).Record(11, {c.vpx, c.vpy});
        b.Poly(3, {{100, 100}, {0, 0}});
        Read r;
        Play(b.Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u);
        EXPECT_EQ(Nodes(r.result.elements[0]), c.expected);
    }
}

// MM_ISOTROPIC keeps the drawing's shape: both axes take the smaller of
// the scales the window's and the viewport's extents give them (here a
// twentieth of a screen pixel against a tenth), each keeping its direction.
TEST_F(Metafiles, IsotropicMappingTakesTheSmallerScaleOfItsAxes)
{
    const struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"enhanced, narrower along y",
         EmfBuilder().Record(17, {7}).Record(9, {2000, 2000}).Record(11, {192, 96}).Poly(87, {{0, 0}, {1000, 1000}}).Finish(),
         "M0,0 L5000,-5000"},
        {"enhanced, narrower along x, y upward",
         EmfBuilder().Record(17, {7}).Record(11, {96, -192}).Record(9, {2000, 2000}).Poly(87, {{0, 0}, {1000, 1000}}).Finish(),
         "M0,0 L5000,5000"},
        // Parameters y first.
        {"windows metafile, narrower along y",
         WmfBuilder().Record(0x0103, {7}).Record(0x020C, {2000, 2000}).Record(0x020E, {96, 192})
             .Record(0x0325, {2, 0, 0, 1000, 1000}).Finish(),
         "M0,0 L5000,-5000"},
        {"windows metafile, x turned round",
         WmfBuilder().Record(0x0103, {7}).Record(0x020C, {2000, 2000}).Record(0x020E, {192, -96})
             .Record(0x0325, {2, 0, 0, 1000, 1000}).Finish(),
         "M0,0 L-5000,-5000"},
    };
    for (const Case& c : cases) {
        Read r;
        Play(c.bytes, r);
        ASSERT_EQ(r.result.elements.size(), 1u) << c.name;
        EXPECT_EQ(Nodes(r.result.elements[0]), c.expected) << c.name;
    }
}

TEST_F(Metafiles, AnUnsetViewportExtentIsTheDevicesOwn)
{
    // A window extent alone: a logical unit a screen pixel, y downward for
    // a window of positive height and upward for a negative one.
    const struct Case {
        int windowY;
        const char* expected;
    } cases[] = {{1000, "M0,0 L10416,-10416"}, {-1000, "M0,0 L10416,10416"}};
    for (const Case& c : cases) {
        Read r;
        Play(EmfBuilder().Record(17, {8}).Record(9, {1000, c.windowY}).Poly(87, {{0, 0}, {100, 100}}).Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u) << c.windowY;
        EXPECT_EQ(Nodes(r.result.elements[0]), c.expected) << c.windowY;
    }
}

TEST_F(Metafiles, EveryImportStartsFromTheSameMapping)
{
    Read twips;
    Play(EmfBuilder().Record(17, {6}).Poly(87, {{0, 0}, {1440, 1440}}).Finish(), twips);
    Read plain;
    Play(EmfBuilder().Poly(87, {{0, 0}, {1440, 1440}}).Finish(), plain);
    ASSERT_EQ(plain.result.elements.size(), 1u);
    // A file that sets no mapping is read as the screen mapping (a pixel of
    // a 96 dpi screen a logical unit, y down), not in the twips of the file
    // before.
    EXPECT_EQ(Nodes(plain.result.elements[0]), "M0,0 L150000,-150000");
}

TEST_F(Metafiles, PensBrushesAndStockObjects)
{
    EmfBuilder b;
    b.Record(17, {5})
        .Record(38, {1, 0, 0, 0, 0x0000FF})      // pen 1: solid, width 0, red
        .Record(39, {2, 0, 0x00FF00, 0})         // brush 2: solid green
        .Record(37, {1})
        .Record(37, {2})
        .Record(43, {0, 1000, 1000, 0})          // a rectangle
        .Record(37, {static_cast<std::int32_t>(0x80000005u)})  // NULL_BRUSH: nothing filled
        .Record(44, {0, 1000, 1000, 0, 50, 50})  // a rounded rectangle, square cornered
        .Record(37, {static_cast<std::int32_t>(0x80000000u)})  // WHITE_BRUSH
        .Record(40, {1})                         // pen 1 deleted; still selected
        .Record(42, {0, 1000, 2000, 0});         // an ellipse
    Read r;
    Play(b.Finish(), r);
    ASSERT_EQ(r.result.elements.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SElem* e = r.result.elements[static_cast<std::size_t>(i)];
        EXPECT_EQ(Nodes(e), "M0,10000 L10000,10000 L10000,0 L0,0 L0,10000 closed");
        EXPECT_EQ(e->GetPenColor(), RGB(255, 0, 0));
        EXPECT_EQ(e->GetPenWidth(), 1);  // a pen of width 0 draws one unit wide
        EXPECT_EQ(e->GetBrushColor(), RGB(0, 255, 0));
        EXPECT_EQ(e->HasNoFill() != 0, i == 1) << i;
        EXPECT_FALSE(e->HasNoPen()) << i;
    }
    EXPECT_EQ(r.result.elements[2]->GetBrushColor(), RGB(255, 255, 255));
    EXPECT_FALSE(r.result.elements[2]->HasNoFill());
    CRect bounds;
    r.result.elements[2]->GetBounds(&bounds, 0);
    EXPECT_EQ(ElemRight(bounds) - ElemLeft(bounds), 20000);
}

TEST_F(Metafiles, LinesPolylinesAndClipping)
{
    EmfBuilder b;
    b.Record(17, {5})
        .Poly(87, {{5, 5}})                              // one point: nothing
        .Poly(87, {{0, 0}, {100, 0}, {0, 0}})            // ends equal: closed
        .Record(27, {0, 0})
        .Record(30, {0, 500, 500, 0})                    // clip to 0..500
        .Record(54, {1000, 0})                           // outside the clip after 500
        .Record(54, {1000, 1000})                        // wholly outside: nothing
        .Record(54, {200, 200})                          // comes back in
        .Record(7, {});                                  // a bare polypolyline: damaged
    Read r;
    Play(b.Finish(), r);
    EXPECT_TRUE(r.result.damaged);
    ASSERT_EQ(r.result.elements.size(), 3u);
    EXPECT_EQ(Nodes(r.result.elements[0]), "M0,0 L1000,0 L0,0 closed");
    EXPECT_EQ(Nodes(r.result.elements[1]), "M0,0 L5000,0");
    EXPECT_EQ(Nodes(r.result.elements[2]), "M5000,5000 L2000,2000");
}

TEST_F(Metafiles, SavedStatesRestoreTheirClips)
{
    EmfBuilder b;
    b.Record(17, {5})
        .Record(30, {0, 1000, 1000, 0})
        .Record(33, {})
        .Record(30, {0, 500, 500, 0})
        .Record(33, {})
        .Record(34, {-1})
        .Record(34, {-1})
        .Record(34, {-1})  // one more than saved: nothing
        .Record(27, {0, 0})
        .Record(54, {900, 0});
    Read r;
    Play(b.Finish(), r);
    ASSERT_EQ(r.result.elements.size(), 1u);
    EXPECT_EQ(Nodes(r.result.elements[0]), "M0,0 L9000,0");
}

TEST_F(Metafiles, ArcsPiesAndTexts)
{
    EmfBuilder b;
    b.Record(17, {5})
        .Record(45, {0, 1000, 1000, 0, 1000, 500, 1000, 500})  // start on end: the whole ellipse
        .Record(45, {0, 1000, 1000, 0, 1000, 500, 0, 500})     // a half circle over the top
        .Font(-500, u"Arial")
        .Text(100, 900, u"Caf\u00e9 \u20ac");
    Read r;
    Play(b.Finish(), r);
    ASSERT_EQ(r.result.elements.size(), 3u);
    EXPECT_EQ(Nodes(r.result.elements[1]), "M10000,5000 A(5000,5000,ccw)0,5000");
    auto* text = dynamic_cast<GivenText*>(r.result.elements[2]);
    ASSERT_NE(text, nullptr);
    // Characters of the Windows code page, the euro sign among them.
    EXPECT_EQ(text->text.str(), std::string("Caf\xE9 \x80"));
    EXPECT_DOUBLE_EQ(text->size, 0.5);
    EXPECT_EQ(text->at, CPoint(1000, 9000));
}

TEST_F(Metafiles, DamagedFilesKeepWhatCameBefore)
{
    // A record whose count runs past its end.
    EmfBuilder b;
    b.Record(17, {5}).Poly(87, {{0, 0}, {100, 0}}).Record(87, {0, 0, 0, 0, 1000000, 0});
    Read r;
    Play(b.Finish(), r);
    EXPECT_TRUE(r.result.damaged);
    EXPECT_EQ(r.result.elements.size(), 1u);
    // A record size beyond the file.
    std::vector<std::uint8_t> cut = EmfBuilder().Poly(87, {{0, 0}, {100, 0}}).Finish(false);
    Put32(cut, 87);
    Put32(cut, 4000);
    Read r2;
    Play(cut, r2);
    EXPECT_TRUE(r2.result.damaged);
    EXPECT_EQ(r2.result.elements.size(), 1u);
    // Not a metafile at all.
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'};
    Read r3;
    Play(text, r3);
    EXPECT_EQ(r3.result.kind, MetafileResult::Kind::none);
    // A frame of two kilometres and more is beyond any drawing: no frame,
    // and the lines are still read (a frame of ten inches converts).
    struct FrameCase {
        int right;
        bool kept;
        CRect frame;
    };
    for (const FrameCase& c : {FrameCase{25400, true, ElemRect(0, -100000, 100000, 0)},
                               FrameCase{2000000000, false, CRect()}}) {
        const std::vector<std::uint8_t> bytes = EmfBuilder(c.right, 25400).Poly(87, {{0, 0}, {100, 0}}).Finish();
        CRect frame(1, 2, 3, 4);
        EXPECT_EQ(EmfFrame(bytes.data(), bytes.size(), frame), c.kept) << c.right;
        EXPECT_EQ(frame, c.frame) << c.right;
        Read r4;
        Play(bytes, r4);
        EXPECT_EQ(r4.result.elements.size(), 1u) << c.right;
    }
}

TEST_F(Metafiles, WindowsMetafilesPlaceableAndPlain)
{
    // One inch by half an inch at 1440 units an inch.
    WmfBuilder w(1440, 0, 0, 1440, 720);
    w.Record(0x020B, {0, 0})
        .Record(0x020C, {720, 1440})
        .Record(0x02FA, {0, 10, 0, 0x00FF, 0})  // pen: solid, red
        .Record(0x012D, {0})
        .Record(0x041B, {720, 1440, 0, 0});      // rectangle (bottom, right, top, left)
    Read r;
    Play(w.Finish(), r);
    EXPECT_EQ(r.result.kind, MetafileResult::Kind::placeableWmf);
    ASSERT_EQ(r.result.elements.size(), 1u);
    EXPECT_EQ(Nodes(r.result.elements[0]), "M0,0 L10000,0 L10000,-5000 L0,-5000 L0,0 closed");
    EXPECT_EQ(r.result.elements[0]->GetPenColor(), RGB(255, 0, 0));
    // Without the placeable header: a plain metafile, read at screen resolution.
    WmfBuilder plain;
    plain.Record(0x0325, {2, 0, 0, 96, 0});
    Read r2;
    Play(plain.Finish(), r2);
    EXPECT_EQ(r2.result.kind, MetafileResult::Kind::wmf);
    ASSERT_EQ(r2.result.elements.size(), 1u);
    EXPECT_EQ(Nodes(r2.result.elements[0]), "M0,0 L10000,0");
}

TEST_F(Metafiles, BitmapsBecomeImagesOnTheirDestination)
{
    // A 2 by 1 pixel, 24-bit bitmap stretched over 96 by 48 units of MM_TEXT.
    std::vector<std::uint8_t> bmi;
    for (std::uint32_t v : {40u, 2u, 1u})
        Put32(bmi, v);
    Put16(bmi, 1);
    Put16(bmi, 24);
    for (int i = 0; i < 6; ++i)
        Put32(bmi, 0);
    const std::vector<std::uint8_t> bits = {0, 0, 255, 255, 0, 0, 0, 0};
    std::vector<std::uint8_t> rec;
    for (int i = 0; i < 4; ++i)
        Put32(rec, 0);
    for (std::int32_t v : {0, 0, 0, 0, 2, 1})
        Put32(rec, static_cast<std::uint32_t>(v));
    Put32(rec, 80);                               // header offset
    Put32(rec, static_cast<std::uint32_t>(bmi.size()));
    Put32(rec, static_cast<std::uint32_t>(80 + bmi.size()));  // bits offset
    Put32(rec, static_cast<std::uint32_t>(bits.size()));
    Put32(rec, 0);
    Put32(rec, 0x00CC0020);
    Put32(rec, 96);
    Put32(rec, 48);
    rec.insert(rec.end(), bmi.begin(), bmi.end());
    rec.insert(rec.end(), bits.begin(), bits.end());
    Read r;
    Play(EmfBuilder().Record(17, {1}).Raw(81, rec).Finish(), r);
    ASSERT_EQ(r.result.elements.size(), 1u);
    ASSERT_TRUE(r.result.elements[0]->IsBitmap());
    auto* image = static_cast<EBitmap*>(r.result.elements[0]);
    EXPECT_EQ(image->m_pImage->m_bitmap.Width(), 2);
    EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(0, 0), RGB(255, 0, 0));
    CRect b;
    image->GetBounds(&b, 0);
    EXPECT_EQ(ElemRect(0, -5000, 10000, 0), b);
}

TEST_F(Metafiles, ImportMakesOneGroupWithOneUndoStep)
{
    SDoc doc;
    const std::vector<std::uint8_t> bytes =
        EmfBuilder(2540, 2540).Record(17, {5}).Poly(87, {{0, 0}, {1000, 0}}).Poly(87, {{0, 500}, {1000, 500}}).Finish();
    const std::string file = WriteScratch("two.emf", std::string(bytes.begin(), bytes.end()));
    MetafileResult report;
    EXPECT_EQ(EBitmap::ImportMetafile(doc, file, &report), 2);
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_TRUE(doc.m_elements.front()->IsPicture());
    EXPECT_EQ(doc.m_undoStep, 1);
    EXPECT_EQ(report.kind, MetafileResult::Kind::emf);
    // A file that is no metafile adds nothing.
    const std::string other = WriteScratch("not.emf", "not a metafile at all, just words");
    EXPECT_EQ(EBitmap::ImportMetafile(doc, other, &report), 0);
    EXPECT_EQ(doc.m_elements.size(), 1u);
    ClearDocument(doc);
}

// libEMF writes the files; emf2svg draws them; both drawings have the same
// proportions and, in the screen mapping, the same size.
TEST_F(Metafiles, FilesOfAnotherWriterMatchEmf2svg)
{
    if (!HaveProgram("emf2svg-conv") || !HaveProgram("rsvg-convert"))
        GTEST_SKIP() << "emf2svg or librsvg2-bin is not installed";
    for (const char* kind : {"shapes", "metric"}) {
        const std::string emf = ScratchPath(std::string(kind) + ".emf");
        int status = 1;
        RunCommand(ShellWord(PAVRINO_EMF_FIXTURE_MAKER) + " " + ShellWord(emf) + " " + kind, &status);
        ASSERT_EQ(status, 0) << kind;
        const std::string svg = ScratchPath(std::string(kind) + ".svg");
        const std::string png = ScratchPath(std::string(kind) + ".png");
        // emf2svg sizes its canvas by the frame: a larger canvas shows all.
        RunCommand("emf2svg-conv -i " + ShellWord(emf) + " -o " + ShellWord(svg) + " && sed -i -E 's/ width=\"[0-9.]+\" height=\"[0-9.]+\">/ width=\"600\" height=\"600\">/' " +
                       ShellWord(svg) + " && rsvg-convert " + ShellWord(svg) + " -o " + ShellWord(png),
                   &status);
        ASSERT_EQ(status, 0) << kind;
        RasterImage picture;
        ASSERT_EQ(imaging::LoadImage(png, picture), imaging::CodecError::None);
        // emf2svg's ink: the box of the pixels that are not transparent.
        int l = picture.Width(), t = picture.Height(), r = -1, b = -1;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const COLORREF c = picture.GetPixelColor(x, y);
                if (c == 0xFFFFFF || c == 0)
                    continue;
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        ASSERT_GE(r, l) << kind;
        const std::string bytes = ReadBytes(emf);
        Read read;
        Play(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), read);
        ASSERT_EQ(read.result.elements.size(), 8u) << kind;
        CRect box;
        for (SElem* e : read.result.elements) {
            CRect eb;
            e->GetBounds(&eb, 0);
            box = box.IsRectNull() ? eb : ElemRect(std::min(ElemLeft(box), ElemLeft(eb)), std::min(ElemBottom(box), ElemBottom(eb)),
                                                   std::max(ElemRight(box), ElemRight(eb)), std::max(ElemTop(box), ElemTop(eb)));
        }
        const double ourW = ElemRight(box) - ElemLeft(box), ourH = ElemTop(box) - ElemBottom(box);
        const double theirW = r - l, theirH = b - t;  // strokes add about a pixel
        EXPECT_NEAR(ourW / ourH, theirW / theirH, 0.03) << kind;
        if (std::string(kind) == "shapes") {
            // One logical unit is one pixel of the file's reference device,
            // as emf2svg counts its own.
            const double pixelX = ReferencePixel(bytes, 72, 80), pixelY = ReferencePixel(bytes, 76, 84);
            EXPECT_NEAR(ourW / pixelX, theirW, 2.0);
            EXPECT_NEAR(ourH / pixelY, theirH, 2.0);
        }
    }
}

// A placeable Windows metafile drawn by libwmf (wmf2svg, then librsvg),
// which crops its picture to the ink: the ink keeps the proportions our
// import gives, and the red rectangle the same place within it (y downward
// in both once our y-up drawing is turned).
TEST_F(Metafiles, WindowsMetafilesMatchLibwmf)
{
    if (!HaveProgram("wmf2svg") || !HaveProgram("rsvg-convert"))
        GTEST_SKIP() << "libwmf-bin or librsvg2-bin is not installed";
    // Four inches by two at 1440 units an inch; a red rectangle from (1440,
    // 360) to (4320, 1080), a blue ellipse from (720, 1440) to (2160, 2520)
    // and a blue polyline.
    WmfBuilder w(1440, 0, 0, 5760, 2880);
    w.Record(0x020B, {0, 0})
        .Record(0x020C, {2880, 5760})
        .Record(0x02FA, {0, 20, 0, 0x00FF, 0})  // pen: solid, red
        .Record(0x012D, {0})
        .Record(0x041B, {1080, 4320, 360, 1440})  // rectangle (bottom, right, top, left)
        .Record(0x02FA, {0, 20, 0, 0, 0x00FF})    // pen: solid, blue
        .Record(0x012D, {1})
        .Record(0x0418, {2520, 2160, 1440, 720})  // ellipse (bottom, right, top, left)
        .Record(0x0325, {3, 2880, 1800, 5040, 2160, 5040, 720});  // polyline
    const std::vector<std::uint8_t> bytes = w.Finish();
    const std::string wmf = WriteScratch("libwmf.wmf", std::string(bytes.begin(), bytes.end()));
    const std::string svg = ScratchPath("libwmf.svg");
    const std::string png = ScratchPath("libwmf.png");
    int status = 1;
    RunCommand("wmf2svg -o " + ShellWord(svg) + " " + ShellWord(wmf) + " && rsvg-convert -b white " + ShellWord(svg) + " -o " + ShellWord(png), &status);
    ASSERT_EQ(status, 0);
    RasterImage picture;
    ASSERT_EQ(imaging::LoadImage(png, picture), imaging::CodecError::None);
    struct Box {
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        void Add(double x0, double y0, double x1, double y1)
        {
            l = std::min(l, x0);
            t = std::min(t, y0);
            r = std::max(r, x1);
            b = std::max(b, y1);
        }
    };
    Box ink, red;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF c = picture.GetPixelColor(x, y);
            if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200)
                continue;
            ink.Add(x, y, x + 1, y + 1);
            if (GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80)
                red.Add(x, y, x + 1, y + 1);
        }
    ASSERT_GT(ink.r, ink.l);
    ASSERT_GT(red.r, red.l);
    Read read;
    Play(bytes, read);
    ASSERT_EQ(read.result.elements.size(), 3u);
    // Ours with y turned downward.
    Box ourInk, ourRed;
    for (SElem* e : read.result.elements) {
        CRect eb;
        e->GetBounds(&eb, 0);
        ourInk.Add(ElemLeft(eb), -ElemTop(eb), ElemRight(eb), -ElemBottom(eb));
        if (e->GetPenColor() == RGB(255, 0, 0))
            ourRed.Add(ElemLeft(eb), -ElemTop(eb), ElemRight(eb), -ElemBottom(eb));
    }
    ASSERT_GT(ourRed.r, ourRed.l);
    const double ourW = ourInk.r - ourInk.l, ourH = ourInk.b - ourInk.t;
    const double theirW = ink.r - ink.l, theirH = ink.b - ink.t;
    EXPECT_NEAR(ourW / ourH, theirW / theirH, 0.03);
    const double ours[] = {(ourRed.l - ourInk.l) / ourW, (ourRed.r - ourInk.l) / ourW, (ourRed.t - ourInk.t) / ourH,
                           (ourRed.b - ourInk.t) / ourH};
    const double theirs[] = {(red.l - ink.l) / theirW, (red.r - ink.l) / theirW, (red.t - ink.t) / theirH,
                             (red.b - ink.t) / theirH};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ours[i], theirs[i], 0.02) << i << " ours " << ours[i];
}

// An office program's drawing written by libEMF in MM_ANISOTROPIC (a
// thousandth of an inch a logical unit, on a viewport of pixels of its
// reference device), drawn by emf2svg: the lettering has the same size against the frame
// whether its font was made before the frame or after it, and the corners
// of a triangle and the box of a small ellipse that fall between two
// pixels stand where emf2svg puts them, to a hundredth of a pixel.
TEST_F(Metafiles, AnOfficeDrawingMatchesEmf2svgBetweenPixels)
{
    if (!HaveProgram("emf2svg-conv") || std::string(PAVRINO_EMF_FIXTURE_MAKER) == "false")
        GTEST_SKIP() << "emf2svg or libEMF is not installed";
    for (const char* kind : {"lettering-before", "lettering-after"}) {
        SCOPED_TRACE(kind);
        const std::string emf = ScratchPath(std::string(kind) + ".emf");
        int status = 1;
        RunCommand(ShellWord(PAVRINO_EMF_FIXTURE_MAKER) + " " + ShellWord(emf) + " " + kind, &status);
        ASSERT_EQ(status, 0);
        const std::string svgPath = ScratchPath(std::string(kind) + ".svg");
        RunCommand("emf2svg-conv -i " + ShellWord(emf) + " -o " + ShellWord(svgPath), &status);
        ASSERT_EQ(status, 0);
        const std::string svg = ReadBytes(svgPath);
        auto number = [&svg](const std::string& pattern) {
            std::smatch m;
            return std::regex_search(svg, m, std::regex(pattern)) ? std::stod(m[1]) : -1.0;
        };
        const double frameHeight = number("<rect[^>]* height=\"([0-9.]+)\"");
        const double fontSize = number("<text[^>]* font-size=\"([0-9.]+)\"");
        ASSERT_GT(frameHeight, 0);
        ASSERT_GT(fontSize, 0);
        std::vector<double> corners;
        {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(svg, m, std::regex("<path d=\"([^\"]+)\"")));
            const std::string d = m[1];
            const std::regex numberRe("-?[0-9]+\\.?[0-9]*");
            for (auto it = std::sregex_iterator(d.begin(), d.end(), numberRe); it != std::sregex_iterator(); ++it)
                corners.push_back(std::stod(it->str()));
        }
        ASSERT_EQ(corners.size(), 6u);
        const double ellipse[4] = {number("<ellipse cx=\"([0-9.]+)\""), number("<ellipse[^>]* cy=\"([0-9.]+)\""),
                                   number("<ellipse[^>]* rx=\"([0-9.]+)\""), number("<ellipse[^>]* ry=\"([0-9.]+)\"")};

        const std::string bytes = ReadBytes(emf);
        // Drawing units a pixel of the file's reference device (square).
        const double pixel = ReferencePixel(bytes, 72, 80);
        ASSERT_NEAR(pixel, ReferencePixel(bytes, 76, 84), 1e-9);
        Read read;
        Play(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), read);
        ASSERT_EQ(read.result.elements.size(), 4u);
        CRect frame;
        read.result.elements[0]->GetBounds(&frame, 0);
        auto* text = dynamic_cast<GivenText*>(read.result.elements[1]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text.str(), "HHHH");
        // The size of the lettering (inches) against the frame's height.
        const double ours = text->size * 10000 / (ElemTop(frame) - ElemBottom(frame));
        EXPECT_NEAR(ours, fontSize / frameHeight, 0.002);
        // The triangle's corners in pixels, y downward as emf2svg has it.
        auto* triangle = dynamic_cast<EPath*>(read.result.elements[2]);
        ASSERT_NE(triangle, nullptr);
        ASSERT_GE(triangle->m_points.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(triangle->m_points[i].x / pixel, corners[2 * i], 0.01) << i;
            EXPECT_NEAR(-triangle->m_points[i].y / pixel, corners[2 * i + 1], 0.01) << i;
        }
        CRect box;
        read.result.elements[3]->GetBounds(&box, 0);
        EXPECT_NEAR(ElemLeft(box) / pixel, ellipse[0] - ellipse[2], 0.01);
        EXPECT_NEAR(ElemRight(box) / pixel, ellipse[0] + ellipse[2], 0.01);
        EXPECT_NEAR(-ElemTop(box) / pixel, ellipse[1] - ellipse[3], 0.01);
        EXPECT_NEAR(-ElemBottom(box) / pixel, ellipse[1] + ellipse[3], 0.01);
    }
}

// An office drawing (a thousandth of an inch a logical unit on a viewport
// of screen pixels) that outlines its frame, then moves its window's or its
// viewport's origin, or chooses the null brush, and draws a rectangle:
// emf2svg draws the rectangle at the same pixels, filled or not as ours.
TEST_F(Metafiles, MovedOriginsAndTheNullBrushMatchEmf2svg)
{
    if (!HaveProgram("emf2svg-conv"))
        GTEST_SKIP() << "emf2svg is not installed";
    const struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> records;  // after the frame
    } cases[] = {
        {"window origin", {{10, {-500, -250}}}},
        {"viewport origin", {{12, {48, 24}}}},
        {"both origins", {{10, {500, 250}}, {12, {96, 48}}}},
        {"null brush", {{37, {static_cast<std::int32_t>(0x80000005u)}}}},
    };
    const double pixel = 10000.0 / 96;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b(5080, 2540);
        b.Record(17, {8}).Record(9, {2000, 1000}).Record(11, {192, 96});
        b.Record(39, {2, 0, 0x00FF00, 0}).Record(37, {2}).Record(43, {0, 0, 2000, 1000});
        for (const auto& [type, words] : c.records)
            b.Record(type, words);
        b.Record(43, {0, 0, 1000, 500});
        std::vector<std::uint8_t> bytes = b.Finish();
        bytes[56] = 3;  // the header's count of handles: room for the brush's
        const std::string emf = WriteScratch("moved.emf", std::string(bytes.begin(), bytes.end()));
        const std::string svgPath = ScratchPath("moved.svg");
        int status = 1;
        RunCommand("emf2svg-conv -i " + ShellWord(emf) + " -o " + ShellWord(svgPath), &status);
        ASSERT_EQ(status, 0);
        const std::string svg = ReadBytes(svgPath);
        std::vector<std::smatch> rects;
        const std::regex rectRe("<rect x=\"(-?[0-9.]+)\" y=\"(-?[0-9.]+)\" width=\"(-?[0-9.]+)\" height=\"(-?[0-9.]+)\"\\s+fill=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rectRe); it != std::sregex_iterator(); ++it)
            rects.push_back(*it);
        ASSERT_EQ(rects.size(), 2u) << svg;
        const std::smatch& theirs = rects[1];

        Read read;
        Play(bytes, read);
        ASSERT_EQ(read.result.elements.size(), 2u);
        CRect box;
        read.result.elements[1]->GetBounds(&box, 0);
        EXPECT_NEAR(ElemLeft(box) / pixel, std::stod(theirs[1]), 0.01);
        EXPECT_NEAR(-ElemTop(box) / pixel, std::stod(theirs[2]), 0.01);
        EXPECT_NEAR((ElemRight(box) - ElemLeft(box)) / pixel, std::stod(theirs[3]), 0.01);
        EXPECT_NEAR((ElemTop(box) - ElemBottom(box)) / pixel, std::stod(theirs[4]), 0.01);
        EXPECT_EQ(read.result.elements[1]->HasNoFill() != 0, theirs[5] == "none");
    }
}

// A Windows metafile in screen pixels that outlines its frame, then sets
// its window's origin or moves it twice by as much, and draws a rectangle:
// libwmf (wmf2svg) puts the rectangle at the same place against the frame.
// (The viewport's origin is checked against emf2svg above: libwmf moves the
// drawing by it the other way.)
TEST_F(Metafiles, AMovedWindowOriginMatchesLibwmf)
{
    if (!HaveProgram("wmf2svg"))
        GTEST_SKIP() << "libwmf-bin is not installed";
    const struct Case {
        const char* name;
        std::vector<std::pair<std::uint16_t, std::vector<std::int16_t>>> records;  // parameters y first
    } cases[] = {
        {"set", {{0x020B, {-24, -48}}}},
        {"moved twice", {{0x020F, {-12, -24}}, {0x020F, {-12, -24}}}},
        {"set, then moved back a little", {{0x020B, {-36, -72}}, {0x020F, {12, 24}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder w;
        w.Record(0x02FA, {0, 1, 0, 0x00FF, 0}).Record(0x012D, {0}).Record(0x041B, {96, 192, 0, 0});
        for (const auto& [function, params] : c.records)
            w.Record(function, params);
        w.Record(0x041B, {48, 96, 0, 0});
        const std::vector<std::uint8_t> bytes = w.Finish();
        const std::string wmf = WriteScratch("moved.wmf", std::string(bytes.begin(), bytes.end()));
        const std::string svgPath = ScratchPath("moved_wmf.svg");
        int status = 1;
        RunCommand("wmf2svg -o " + ShellWord(svgPath) + " " + ShellWord(wmf), &status);
        ASSERT_EQ(status, 0);
        const std::string svg = ReadBytes(svgPath);
        std::vector<std::array<double, 4>> theirs;
        const std::regex rectRe("<rect x=\"(-?[0-9.]+)\" y=\"(-?[0-9.]+)\" width=\"(-?[0-9.]+)\" height=\"(-?[0-9.]+)\"");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rectRe); it != std::sregex_iterator(); ++it)
            theirs.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
        ASSERT_EQ(theirs.size(), 2u) << svg;

        Read read;
        Play(bytes, read);
        ASSERT_EQ(read.result.elements.size(), 2u);
        CRect frame, inner;
        read.result.elements[0]->GetBounds(&frame, 0);
        read.result.elements[1]->GetBounds(&inner, 0);
        const double w0 = ElemRight(frame) - ElemLeft(frame), h0 = ElemTop(frame) - ElemBottom(frame);
        // Against the frame, y downward.
        EXPECT_NEAR((ElemLeft(inner) - ElemLeft(frame)) / w0, (theirs[1][0] - theirs[0][0]) / theirs[0][2], 0.005);
        EXPECT_NEAR((ElemTop(frame) - ElemTop(inner)) / h0, (theirs[1][1] - theirs[0][1]) / theirs[0][3], 0.005);
        EXPECT_NEAR((ElemRight(inner) - ElemLeft(inner)) / w0, theirs[1][2] / theirs[0][2], 0.005);
    }
}

// The rectangles of an SVG drawing (x, y, width, height), each of positive
// size.
std::vector<std::array<double, 4>> SvgRects(const std::string& svg)
{
    std::vector<std::array<double, 4>> rects;
    const std::regex rectRe("<rect x=\"(-?[0-9.]+)\" y=\"(-?[0-9.]+)\" width=\"(-?[0-9.]+)\" height=\"(-?[0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rectRe); it != std::sregex_iterator(); ++it) {
        double x = std::stod((*it)[1]), y = std::stod((*it)[2]), w = std::stod((*it)[3]), h = std::stod((*it)[4]);
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        rects.push_back({x, y, w, h});
    }
    return rects;
}

// Drawings made for a printer of 300 dots an inch (its 2480 by 3508 pixels
// over 210 by 297 mm) that outline a frame of 2 by 1 inches in thousandths
// of an inch, then draw a rectangle in the printer's pixels: in MM_TEXT,
// on a viewport whose extents and origin count them, or in MM_ANISOTROPIC
// with no extents set (the window as large as the viewport).  emf2svg
// draws in those pixels: the rectangle stands where it puts it, to a
// tenth of a pixel (the printer's pixels are a little taller than wide,
// and an isotropic mapping keeps its logical units square).  (emf2svg draws nothing of sense for a mapping
// without extents: it is given the same file in MM_TEXT, which the
// device's own extents amount to.)
TEST_F(Metafiles, DeviceUnitsArePixelsOfTheReferenceDeviceAsEmf2svgDrawsThem)
{
    if (!HaveProgram("emf2svg-conv"))
        GTEST_SKIP() << "emf2svg is not installed";
    const struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> records;  // after the frame
        int peerMode;  // the mapping emf2svg is given in place of the file's last one, or 0
    } cases[] = {
        {"screen mapping", {{17, {1}}, {43, {0, 0, 300, 150}}}, 0},
        {"viewport extents and origin",
         {{17, {8}}, {9, {1000, 1000}}, {11, {300, 300}}, {12, {150, 75}}, {43, {0, 0, 1000, 500}}}, 0},
        {"anisotropic without extents", {{17, {8}}, {43, {0, 0, 300, 150}}}, 1},
        {"isotropic without extents", {{17, {7}}, {43, {0, 0, 300, 150}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = [&c](int lastMode) {
            EmfBuilder b(5080, 2540);
            b.Device(2480, 3508, 210, 297);
            b.Record(17, {5}).Record(43, {0, 0, 2000, -1000});  // MM_HIENGLISH, the frame
            for (const auto& [type, words] : c.records)
                b.Record(type, type == 17 && lastMode != 0 ? std::vector<std::int32_t>{lastMode} : words);
            return b.Finish();
        };
        const std::vector<std::uint8_t> bytes = file(0), peerBytes = file(c.peerMode);
        const std::string emf = WriteScratch("printer.emf", std::string(peerBytes.begin(), peerBytes.end()));
        const std::string svgPath = ScratchPath("printer.svg");
        int status = 1;
        RunCommand("emf2svg-conv -i " + ShellWord(emf) + " -o " + ShellWord(svgPath), &status);
        ASSERT_EQ(status, 0);
        const std::vector<std::array<double, 4>> theirs = SvgRects(ReadBytes(svgPath));
        ASSERT_EQ(theirs.size(), 2u);

        Read read;
        Play(bytes, read);
        ASSERT_EQ(read.result.elements.size(), 2u);
        const double pixelX = 210 / 2480.0 / 25.4 * 10000, pixelY = 297 / 3508.0 / 25.4 * 10000;
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "frame" : "rectangle");
            CRect box;
            read.result.elements[static_cast<std::size_t>(i)]->GetBounds(&box, 0);
            EXPECT_NEAR(ElemLeft(box) / pixelX, theirs[static_cast<std::size_t>(i)][0], 0.1);
            EXPECT_NEAR(-ElemTop(box) / pixelY, theirs[static_cast<std::size_t>(i)][1], 0.1);
            EXPECT_NEAR((ElemRight(box) - ElemLeft(box)) / pixelX, theirs[static_cast<std::size_t>(i)][2], 0.1);
            EXPECT_NEAR((ElemTop(box) - ElemBottom(box)) / pixelY, theirs[static_cast<std::size_t>(i)][3], 0.1);
        }
    }
}

// A drawing of a window of 2000 by 1000 logical units on a viewport of 192
// by 96 pixels outlines its frame, scales its viewport's or its window's
// extents, and draws a rectangle of 1000 by 500 units: libwmf (wmf2svg)
// draws the Windows metafile, and both that file and an enhanced metafile
// of the same records come in with the rectangle at the size and the place
// against the frame libwmf gives it.  Scaling is of the modes of a window
// shown on a viewport only, and an extent not set scales the device's own.
TEST_F(Metafiles, ScaledExtentsMatchLibwmf)
{
    if (!HaveProgram("wmf2svg"))
        GTEST_SKIP() << "libwmf-bin is not installed";
    const struct Case {
        const char* name;
        bool viewport;                      // SCALEVIEWPORTEXTEX, else SCALEWINDOWEXTEX
        int xNum, xDenom, yNum, yDenom;
        bool extents;                       // MM_ANISOTROPIC with the extents above, else MM_TEXT
        int mode;                           // the mapping chosen after the frame (0: none)
    } cases[] = {
        {"viewport halved", true, 1, 2, 1, 2, true, 0},
        {"window tripled", false, 3, 1, 3, 1, true, 0},
        {"viewport a half along x, a quarter along y", true, 1, 2, 1, 4, true, 0},
        {"viewport turned round along x", true, -1, 2, 1, 2, true, 0},
        {"viewport halved in the screen mapping", true, 1, 2, 1, 2, false, 0},
        {"viewport halved with no extents set", true, 1, 2, 1, 2, false, 8},
        {"window doubled with no extents set", false, 2, 1, 2, 1, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frameW = c.extents ? 2000 : 192, frameH = c.extents ? 1000 : 96;
        WmfBuilder w;
        EmfBuilder e(5080, 2540);
        if (c.extents) {
            // Parameters y first.
            w.Record(0x0103, {8}).Record(0x020C, {1000, 2000}).Record(0x020E, {96, 192});
            e.Record(17, {8}).Record(9, {2000, 1000}).Record(11, {192, 96});
        }
        w.Record(0x041B, {static_cast<std::int16_t>(frameH), static_cast<std::int16_t>(frameW), 0, 0});
        e.Record(43, {0, 0, frameW, frameH});
        if (c.mode != 0) {
            w.Record(0x0103, {static_cast<std::int16_t>(c.mode)});
            e.Record(17, {c.mode});
        }
        w.Record(c.viewport ? 0x0412 : 0x0410, {static_cast<std::int16_t>(c.yDenom), static_cast<std::int16_t>(c.yNum),
                                                static_cast<std::int16_t>(c.xDenom), static_cast<std::int16_t>(c.xNum)});
        e.Record(c.viewport ? 31 : 32, {c.xNum, c.xDenom, c.yNum, c.yDenom});
        w.Record(0x041B, {static_cast<std::int16_t>(frameH / 2), static_cast<std::int16_t>(frameW / 2), 0, 0});
        e.Record(43, {0, 0, frameW / 2, frameH / 2});
        const std::vector<std::uint8_t> wmfBytes = w.Finish(), emfBytes = e.Finish();
        const std::string wmf = WriteScratch("scaled.wmf", std::string(wmfBytes.begin(), wmfBytes.end()));
        const std::string svgPath = ScratchPath("scaled_wmf.svg");
        int status = 1;
        RunCommand("wmf2svg -o " + ShellWord(svgPath) + " " + ShellWord(wmf), &status);
        ASSERT_EQ(status, 0);
        const std::vector<std::array<double, 4>> theirs = SvgRects(ReadBytes(svgPath));
        ASSERT_EQ(theirs.size(), 2u);
        const std::array<double, 4>& f = theirs[0];
        const std::array<double, 4>& r = theirs[1];
        for (const auto* bytes : {&wmfBytes, &emfBytes}) {
            SCOPED_TRACE(bytes == &wmfBytes ? "Windows metafile" : "enhanced metafile");
            Read read;
            Play(*bytes, read);
            ASSERT_EQ(read.result.elements.size(), 2u);
            CRect frame, inner;
            read.result.elements[0]->GetBounds(&frame, 0);
            read.result.elements[1]->GetBounds(&inner, 0);
            const double w0 = ElemRight(frame) - ElemLeft(frame), h0 = ElemTop(frame) - ElemBottom(frame);
            // Against the frame, y downward.
            EXPECT_NEAR((ElemLeft(inner) - ElemLeft(frame)) / w0, (r[0] - f[0]) / f[2], 0.005);
            EXPECT_NEAR((ElemTop(frame) - ElemTop(inner)) / h0, (r[1] - f[1]) / f[3], 0.005);
            EXPECT_NEAR((ElemRight(inner) - ElemLeft(inner)) / w0, r[2] / f[2], 0.005);
            EXPECT_NEAR((ElemTop(inner) - ElemBottom(inner)) / h0, r[3] / f[3], 0.005);
        }
    }
}

// The brush and the pen of the device context (the stock objects 18 and
// 19) are those a device context starts with: a white brush and a black
// pen, solid.  (emf2svg passes them over: shapes keep what was chosen
// before, which no device shows.)
TEST_F(Metafiles, TheDeviceContextsBrushAndPenAreWhiteAndBlack)
{
    const std::uint32_t kDcBrush = 0x80000012u, kDcPen = 0x80000013u;
    EmfBuilder b;
    b.Record(17, {5})
        .Record(38, {1, 0, 30, 0, 0x0000FF})  // pen 1: solid, red
        .Record(39, {2, 1, 0x00FF00, 0})      // brush 2: none (hollow)
        .Record(37, {1})
        .Record(37, {2})
        .Record(37, {static_cast<std::int32_t>(kDcBrush)})
        .Record(43, {0, 0, 100, 100})
        .Record(37, {static_cast<std::int32_t>(kDcPen)})
        .Record(42, {200, 0, 300, 100});
    Read r;
    Play(b.Finish(), r);
    ASSERT_EQ(r.result.elements.size(), 2u);
    SElem* rectangle = r.result.elements[0];
    SElem* ellipse = r.result.elements[1];
    EXPECT_FALSE(rectangle->HasNoFill());
    EXPECT_EQ(rectangle->GetBrushColor(), RGB(255, 255, 255));
    EXPECT_EQ(rectangle->GetPenColor(), RGB(255, 0, 0));
    EXPECT_FALSE(ellipse->HasNoPen());
    EXPECT_EQ(ellipse->GetPenColor(), RGB(0, 0, 0));
    EXPECT_EQ(ellipse->GetBrushColor(), RGB(255, 255, 255));
    EXPECT_LT(ellipse->GetPenWidth(), rectangle->GetPenWidth());
}

TEST_F(Metafiles, TextsStandOnTheirReferencePointAsAligned)
{
    CellsOfFixedSize();
    constexpr int kUpdateCp = 1, kRight = 2, kCenter = 6, kBottom = 8, kBaseline = 24;
    // MM_HIENGLISH: the reference point (100, 900) is (1000, 9000); where
    // the text's baseline starts.
    const struct Case {
        int align;
        CPoint expected;
    } cases[] = {
        {0, CPoint(1000, 8200)},                   // top left, the default
        {kBaseline, CPoint(1000, 9000)},
        {kBottom, CPoint(1000, 9200)},
        {kCenter | kBaseline, CPoint(-500, 9000)},
        {kRight, CPoint(-2000, 8200)},
    };
    for (const Case& c : cases) {
        Read r;
        Play(EmfBuilder().Record(17, {5}).Record(22, {c.align}).Text(100, 900, u"HHHH").Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u) << c.align;
        auto* text = dynamic_cast<GivenText*>(r.result.elements[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->at, c.expected) << c.align;
    }
    // From the current position, which each text moves to its end.
    Read cp;
    Play(EmfBuilder()
             .Record(17, {5})
             .Record(27, {100, 900})
             .Record(22, {kUpdateCp | kBaseline})
             .Text(0, 0, u"AB")
             .Text(0, 0, u"CD")
             .Finish(),
         cp);
    ASSERT_EQ(cp.result.elements.size(), 2u);
    EXPECT_EQ(static_cast<GivenText*>(cp.result.elements[0])->at, CPoint(1000, 9000));
    EXPECT_EQ(static_cast<GivenText*>(cp.result.elements[1])->at, CPoint(4000, 9000));
    // A Windows metafile (1440 units an inch): TEXTOUT at (1440, 720)
    // aligned on its baseline, then on its bottom.
    WmfBuilder w(1440, 0, 0, 2880, 1440);
    w.Record(0x012E, {kBaseline})
        .RecordBytes(0x0521, {2, 0, 'H', 'H', 0xD0, 0x02, 0xA0, 0x05})
        .Record(0x012E, {kBottom})
        .RecordBytes(0x0521, {2, 0, 'H', 'H', 0xD0, 0x02, 0xA0, 0x05});
    Read wr;
    Play(w.Finish(), wr);
    ASSERT_EQ(wr.result.elements.size(), 2u);
    EXPECT_EQ(static_cast<GivenText*>(wr.result.elements[0])->at, CPoint(10000, -5000));
    EXPECT_EQ(static_cast<GivenText*>(wr.result.elements[1])->at, CPoint(10000, -4800));
}

TEST_F(Metafiles, FontHeightsFollowTheDrawingsHeight)
{
    // MM_ANISOTROPIC, logical units twice as tall as wide: a font of 100
    // units is 20 screen pixels high (0.2083 inch), not 10.
    Read r;
    Play(EmfBuilder()
             .Record(17, {8})
             .Record(9, {1000, 1000})
             .Record(11, {100, 200})
             .Font(-100, u"Arial")
             .Text(0, 0, u"H")
             .Finish(),
         r);
    ASSERT_EQ(r.result.elements.size(), 1u);
    EXPECT_NEAR(static_cast<GivenText*>(r.result.elements[0])->size, 20.0 / 96, 0.0002);
    // A placeable Windows metafile whose window is half as tall as its box:
    // a font of 100 units is 200 of the box's (0.1389 inch).
    WmfBuilder w(1440, 0, 0, 1440, 1440);
    w.Record(0x020C, {720, 1440})
        .Record(0x02FB, {-100, 0, 0, 0, 400, 0, 0, 0, 0})
        .Record(0x012D, {0})
        .RecordBytes(0x0521, {1, 0, 'H', 0, 0, 0, 0, 0});
    Read wr;
    Play(w.Finish(), wr);
    ASSERT_EQ(wr.result.elements.size(), 1u);
    EXPECT_NEAR(static_cast<GivenText*>(wr.result.elements[0])->size, 200.0 / 1440, 0.0002);
}

TEST_F(Metafiles, ObjectsAreChosenByTheirHandles)
{
    // Two fonts made, then chosen by handle; a stock font is the program's
    // own, as before any font is chosen; a font deleted while chosen is
    // still drawn with.
    EmfBuilder b;
    b.Record(17, {5})
        .Text(0, 0, u"a")
        .Font(-50, u"Arial", 1)
        .Font(-30, u"Arial", 2)
        .Record(37, {1})
        .Text(0, 0, u"b")
        .Record(37, {2})
        .Text(0, 0, u"c")
        .Record(37, {static_cast<std::int32_t>(0x8000000Du)})  // SYSTEM_FONT
        .Text(0, 0, u"d")
        .Record(37, {1})
        .Record(40, {1})
        .Text(0, 0, u"e");
    Read r;
    Play(b.Finish(), r);
    ASSERT_EQ(r.result.elements.size(), 5u);
    auto size = [&](std::size_t i) { return static_cast<GivenText*>(r.result.elements[i])->size; };
    EXPECT_DOUBLE_EQ(size(1), 0.05);
    EXPECT_DOUBLE_EQ(size(2), 0.03);
    EXPECT_DOUBLE_EQ(size(3), size(0));
    EXPECT_DOUBLE_EQ(size(4), 0.05);

    // Stock pens and brushes over a red pen of 30 units and a green brush.
    struct Case {
        std::uint32_t stock;
        COLORREF pen;
        int width, style;
        COLORREF brush;
    };
    const Case cases[] = {
        {0x80000007u, RGB(0, 0, 0), 1, 0, RGB(0, 255, 0)},          // BLACK_PEN
        {0x80000006u, RGB(255, 255, 255), 1, 0, RGB(0, 255, 0)},    // WHITE_PEN
        {0x80000008u, RGB(255, 0, 0), 300, 5, RGB(0, 255, 0)},      // NULL_PEN
        {0x80000003u, RGB(255, 0, 0), 300, 0, RGB(64, 64, 64)},     // DKGRAY_BRUSH
    };
    for (const Case& c : cases) {
        Read s;
        Play(EmfBuilder()
                 .Record(17, {5})
                 .Record(38, {1, 0, 30, 0, 0x0000FF})
                 .Record(39, {2, 0, 0x00FF00, 0})
                 .Record(37, {1})
                 .Record(37, {2})
                 .Record(37, {static_cast<std::int32_t>(c.stock)})
                 .Record(43, {0, 100, 100, 0})
                 .Finish(),
             s);
        ASSERT_EQ(s.result.elements.size(), 1u) << std::hex << c.stock;
        SElem* e = s.result.elements[0];
        EXPECT_EQ(e->GetPenColor(), c.pen) << std::hex << c.stock;
        EXPECT_EQ(e->GetPenWidth(), c.width) << std::hex << c.stock;
        EXPECT_EQ(e->GetPenStyle(), c.style) << std::hex << c.stock;
        EXPECT_EQ(e->GetBrushColor(), c.brush) << std::hex << c.stock;
    }
}

TEST_F(Metafiles, NestedSavedStatesComeBackByCountOrRank)
{
    // A placeable Windows metafile whose window is halved after each of
    // two saves: the rectangle over the first window is drawn at the scale
    // of the state brought back.
    struct Case {
        std::vector<std::int16_t> restores;
        const char* expected;
    };
    const char* once = "M0,0 L10000,0 L10000,-5000 L0,-5000 L0,0 closed";
    const char* twice = "M0,0 L20000,0 L20000,-10000 L0,-10000 L0,0 closed";
    const char* fourTimes = "M0,0 L40000,0 L40000,-20000 L0,-20000 L0,0 closed";
    const Case cases[] = {
        {{-1}, twice}, {{-1, -1}, once}, {{-2}, once}, {{1}, once},
        {{2}, twice},  {{-3}, fourTimes}, {{3}, fourTimes}, {{-1, -1, -1}, once},
    };
    for (const Case& c : cases) {
        WmfBuilder w(1440, 0, 0, 1440, 720);
        w.Record(0x020C, {720, 1440})
            .Record(0x001E, {})
            .Record(0x020C, {360, 720})
            .Record(0x001E, {})
            .Record(0x020C, {180, 360});
        std::string trace;
        for (std::int16_t n : c.restores) {
            w.Record(0x0127, {n});
            trace += std::to_string(n) + " ";
        }
        w.Record(0x041B, {720, 1440, 0, 0});
        Read r;
        Play(w.Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u) << trace;
        EXPECT_EQ(Nodes(r.result.elements[0]), c.expected) << trace;
    }
}

TEST_F(Metafiles, APositiveFontHeightIsItsCell)
{
    // A cell rising 0.9 of the em above the baseline and falling 0.3
    // below it: a font of negative height is that tall an em, one of
    // positive height that tall a cell.
    GetFormatElementServices().textLine = [](SElem* t, double& ascent, double& descent, double& advance) {
        const double em = static_cast<GivenText*>(t)->size * 10000;
        ascent = 0.9 * em;
        descent = 0.3 * em;
        advance = em;
        return true;
    };
    struct Case {
        int height;  // thousandths of an inch
        double em;   // inches
    };
    for (const Case& c : {Case{-600, 0.6}, Case{600, 0.5}}) {
        Read r;
        Play(EmfBuilder().Record(17, {5}).Record(22, {24}).Font(c.height, u"Arial").Text(0, 0, u"H").Finish(), r);
        ASSERT_EQ(r.result.elements.size(), 1u) << c.height;
        EXPECT_NEAR(static_cast<GivenText*>(r.result.elements[0])->size, c.em, 1e-9) << c.height;
        // A placeable Windows metafile of 1000 units an inch.
        WmfBuilder w(1000, 0, 0, 1000, 1000);
        w.Record(0x02FB, {static_cast<std::int16_t>(c.height), 0, 0, 0, 400, 0, 0, 0, 0})
            .Record(0x012D, {0})
            .Record(0x012E, {24})
            .RecordBytes(0x0521, {1, 0, 'H', 0, 0, 0, 0, 0});
        Read wr;
        Play(w.Finish(), wr);
        ASSERT_EQ(wr.result.elements.size(), 1u) << c.height;
        EXPECT_NEAR(static_cast<GivenText*>(wr.result.elements[0])->size, c.em, 1e-9) << c.height;
    }
}
