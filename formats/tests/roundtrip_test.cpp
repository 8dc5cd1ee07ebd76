// Our own EPS files read back: the paths within 2 units, their colours,
// closed flags and holes, and the paths the file does not paint.

#include <gtest/gtest.h>

#include <cstdlib>

#include "color/gradient.h"
#include "elements/services.h"
#include "formats/postscript/prn.h"
#include "platform/gfx/raster_image.h"
#include "formats/tests/ps_support.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace roundtrip_test {

namespace {

// A path whose EPS and Illustrator bodies are written as the path element
// writes them.
class WrittenPath : public EPath {
public:
    // The export reaches an element's body through this virtual call, so the two overrides decide
    // what lands in the file. Each passes the element itself to the body writer, which therefore
    // reads the nodes, points and styles that ExpectSamePath later compares.
    void WriteEPS(ElemTextOutput* out, int mode) override { WritePathBody(*out, *this, mode); }
    void WriteAI(ElemTextOutput* out, void*) override { WritePathIllustrator(*out, *this); }
};

// Turns a path from MakePath into one that can write itself, and deletes the source. The caller
// must hand over a heap object and not touch it again; the tests pass MakePath's result straight
// in.
WrittenPath* Written(EPath* source)
{
    auto* p = new WrittenPath;
    p->CopyFrom(source);
    // Nodes, points and the closed flag are assigned one by one, so the geometry does not depend
    // on what CopyFrom carries over. The bounds are worked out after that, since they must follow
    // the new points.
    p->m_kinds = source->m_kinds;
    p->m_points = source->m_points;
    p->m_closed = source->m_closed;
    p->RecalcBounds(1);
    p->m_erased = 0;
    delete source;
    return p;
}

// Compares geometry first, then flags and styles. The written path decides which colours count. A
// failed ASSERT leaves this function but not the calling test, so the loop there goes on to its
// next path; the text in what tells the paths apart in the output.
void ExpectSamePath(EPath& read, EPath& written, const std::string& what)
{
    ASSERT_EQ(read.m_kinds, written.m_kinds) << what;
    ASSERT_EQ(read.m_points.size(), written.m_points.size()) << what;
    // One running index goes through the flat point list while the kinds say how many points each
    // node takes. For kinds 0, 2, 1, 1 the nodes start at points 0, 1, 4 and 5, because the curve
    // takes three. The size check above keeps the index valid for the read path too.
    std::size_t i = 0;
    for (int kind : written.m_kinds) {
        for (int k = 0; k < NodePointCount(kind); ++k, ++i) {
            // The second point of an arc is no position: its x holds the direction, 0 or 1. It has
            // to match exactly, because a reversed arc differs by 1 and would pass the tolerance
            // of 2 used for coordinates.
            if (kind == kNodeArc && k == 1) {
                EXPECT_EQ(read.m_points[i], written.m_points[i]) << what << " direction of node at " << i;
                continue;
            }
            // Coordinates go to the file in points and come back as whole units. With 10000 units
            // to the inch and 72 points to the inch, 2 units are about 0.014 point, which leaves
            // room for rounding but not for a shifted path.
            EXPECT_LE(std::abs(read.m_points[i].x - written.m_points[i].x), 2) << what << " point " << i;
            EXPECT_LE(std::abs(read.m_points[i].y - written.m_points[i].y), 2) << what << " point " << i;
        }
    }
    EXPECT_EQ(read.m_closed, written.m_closed) << what;
    EXPECT_EQ(read.GetBrushStyle(), written.GetBrushStyle()) << what;
    // Brush style 0 is the solid brush. Without a fill the stored colour paints nothing, so a
    // difference there is no error.
    if (written.GetBrushStyle() == 0) {
        EXPECT_EQ(read.GetBrushColor(), written.GetBrushColor()) << what;
    }
    EXPECT_EQ(read.GetPenStyle(), written.GetPenStyle()) << what;
    // Pen style 5 is the null pen of Windows. Colour and width are compared just for a path that
    // has an outline; the width gets the same 2 units of rounding as the points.
    if (written.GetPenStyle() != 5) {
        EXPECT_EQ(read.GetPenColor(), written.GetPenColor()) << what;
        EXPECT_LE(std::abs(read.GetPenWidth() - written.GetPenWidth()), 2) << what;
    }
}

}  // namespace

// Writes the whole table into one EPS file and reads it into a second document. The order of
// elements must survive, since case, source and read path are matched by position.
TEST(PsRoundTrip, OurEpsReadsBackPathByPath)
{
    // Kind 0 starts a contour and takes one point, 1 is a line with one, 2 a curve with three, 3
    // an arc with three: centre, direction, end. In the arc case 1 + 1 + 3 + 1 + 3 + 1 + 1 gives
    // its 11 points. A new row must keep this sum, or the walk in ExpectSamePath goes out of step.
    // A second kind 0 inside a row makes the hole.
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<CPoint> points;
        bool closed;
        COLORREF brush;
        int pen;
        COLORREF penColour;
    } cases[] = {
        {"filled", {0, 1, 1, 1, 1}, {{1234, 5678}, {31234, 5678}, {31234, 25679}, {1234, 25679}, {1234, 5678}}, true,
         RGB(200, 17, 3), 0, 0},
        {"filled and outlined", {0, 2, 1, 1}, {{0, 0}, {5000, -8000}, {25000, 8001}, {30000, 0}, {30000, 20000}, {0, 0}},
         true, RGB(1, 2, 250), 277, RGB(9, 200, 9)},
        {"arcs both ways", {0, 1, 3, 1, 3, 1, 1},
         {{0, 0}, {20000, 0}, {20000, 10000}, {0, 0}, {20000, 20000}, {15000, 20000}, {10000, 20000}, {1, 0},
          {5000, 20000}, {0, 20000}, {0, 0}},
         true, RGB(20, 150, 20), 0, 0},
        {"with a hole", {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
         {{0, 0}, {30000, 0}, {30000, 30000}, {0, 30000}, {0, 0}, {10000, 10000}, {10000, 20000}, {20000, 20000},
          {20000, 10000}, {10000, 10000}},
         true, RGB(255, 128, 0), 0, 0},
        {"open", {0, 1, 2}, {{0, 0}, {10000, 25000}, {15000, 0}, {25000, 0}, {30000, 25000}}, false, kNoColour, 1500,
         RGB(128, 0, 128)},
        {"unpainted", {0, 1, 1, 1}, {{0, 0}, {20000, 0}, {10000, 15000}, {0, 0}}, true, kNoColour, 0, 0},
    };
    SDoc doc;
    // The document takes base elements; these pointers keep the typed originals for the
    // comparison, so the document must not drop them before the end of the test.
    std::vector<WrittenPath*> sources;
    for (const Case& c : cases) {
        WrittenPath* p = Written(MakePath(c.kinds, c.points, c.closed, c.brush, c.pen, c.penColour));
        sources.push_back(p);
        doc.AddElement(p, false);
    }
    const std::string file = OutputPath("roundtrip.eps");
    {
        // The last argument is 0 for writing and 1 for reading. The inner block destroys the
        // writer before the reader opens the same path, so nothing of the file is still held back
        // when it is read.
        CPrn writer(std::filesystem::path(file), 0);
        ASSERT_TRUE(writer.ExportEps(nullptr, &doc, 0));
    }
    // Set up after the export, so that the count below speaks of the import alone.
    ScopedMessageRecorder messages;
    SDoc back;
    CPrn reader(std::filesystem::path(file), 1);
    EXPECT_EQ(reader.Import(&back, nullptr), TRUE);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(reader.TypeWord(), "AI");  // our own family: its unpainted paths are kept
    // Six elements must come back: the path with the hole stays one element instead of two, and
    // the unpainted one is not dropped. The check has to stop the test, because the loop below
    // advances the iterator by the number of sources.
    ASSERT_EQ(back.m_elements.size(), sources.size());
    auto it = back.m_elements.begin();
    for (std::size_t i = 0; i < sources.size(); ++i, ++it) {
        auto* read = dynamic_cast<EPath*>(*it);
        ASSERT_NE(read, nullptr) << cases[i].name;
        ExpectSamePath(*read, *sources[i], cases[i].name);
    }
}

// The same trip through ExportAi, where the elements write themselves with WriteAI. The table
// holds no arc and no unpainted path. The comparison asks for identical node kinds, so a row added
// here must come back with its nodes unchanged, not as an equal shape built from other nodes.
TEST(PsRoundTrip, OurIllustratorFilesReadBackPathByPath)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<CPoint> points;
        bool closed;
        COLORREF brush;
        int pen;
        COLORREF penColour;
    } cases[] = {
        {"filled", {0, 1, 1, 1, 1}, {{1234, 5678}, {31234, 5678}, {31234, 25679}, {1234, 25679}, {1234, 5678}}, true,
         RGB(200, 17, 3), 0, 0},
        {"filled and outlined", {0, 2, 1, 1}, {{0, 0}, {5000, -8000}, {25000, 8001}, {30000, 0}, {30000, 20000}, {0, 0}},
         true, RGB(1, 2, 250), 277, RGB(9, 200, 9)},
        {"with a hole", {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
         {{0, 0}, {30000, 0}, {30000, 30000}, {0, 30000}, {0, 0}, {10000, 10000}, {10000, 20000}, {20000, 20000},
          {20000, 10000}, {10000, 10000}},
         true, RGB(255, 128, 0), 0, 0},
        {"outlined only", {0, 1, 1, 1}, {{0, 0}, {20000, 0}, {10000, 15000}, {0, 0}}, true, kNoColour, 400,
         RGB(0, 0, 255)},
        {"open", {0, 1, 2}, {{0, 0}, {10000, 25000}, {15000, 0}, {25000, 0}, {30000, 25000}}, false, kNoColour, 1500,
         RGB(128, 0, 128)},
    };
    SDoc doc;
    std::vector<WrittenPath*> sources;
    for (const Case& c : cases) {
        WrittenPath* p = Written(MakePath(c.kinds, c.points, c.closed, c.brush, c.pen, c.penColour));
        sources.push_back(p);
        doc.AddElement(p, false);
    }
    const std::string file = OutputPath("roundtrip.ai");
    {
        CPrn writer(std::filesystem::path(file), 0);
        ASSERT_TRUE(writer.ExportAi(nullptr, &doc, 0));
    }
    ScopedMessageRecorder messages;
    SDoc back;
    CPrn reader(std::filesystem::path(file), 1);
    EXPECT_EQ(reader.Import(&back, nullptr), TRUE);
    EXPECT_EQ(messages.Count(), 0u);
    // One element per row again; a hole split off as its own path would shift the rows after it
    // and fail here.
    ASSERT_EQ(back.m_elements.size(), sources.size());
    auto it = back.m_elements.begin();
    for (std::size_t i = 0; i < sources.size(); ++i, ++it) {
        auto* read = dynamic_cast<EPath*>(*it);
        ASSERT_NE(read, nullptr) << cases[i].name;
        ExpectSamePath(*read, *sources[i], cases[i].name);
    }
}

}  // namespace roundtrip_test

namespace roundtrip_test {

namespace {

// A picture element's body as the picture element writes it: its state
// opened with "g", placed by "translate" and "scale", 2 by 1 pixels.
class WrittenPicture : public EPath {
public:
    // 72 and 36 points are 10000 and 5000 units, 144 by 72 points are 20000 by 10000. The array
    // runs "1 neg" to -1, so the first row of data lies at the top. The string holds one row, 2
    // pixels of 3 bytes, and the hex line supplies exactly those 6 bytes: red, then blue. Size,
    // string length and data have to change together.
    void WriteEPS(ElemTextOutput* out, int) override
    {
        out->WriteString(CString("g\n"
                                 "72.000000 36.000000 translate\n"
                                 "144.000000 72.000000 scale\n"
                                 "/picstr 6 string def 2 1 8 [2 0 0 1 neg 0 1] "
                                 "{ currentfile picstr readhexstring pop } false 3 colorimage\n"
                                 "FF00000000FF\n"
                                 "gr\n"));
    }
};

// Pictures as the import hands them over: a rectangle path over the place
// given, the image kept to be looked at.
class PlacedPictures : public ElemPictureService {
public:
    // The service is global. The initialiser fetches the old one before the body installs this
    // object, and the destructor puts it back. Two such objects must therefore end in the reverse
    // order of their creation.
    PlacedPictures() : m_saved(GetElemPictureService()) { SetElemPictureService(this); }
    ~PlacedPictures() override { SetElemPictureService(m_saved); }
    BOOL ContainsShadow(SElem*) override { return FALSE; }
    int GetCount(SElem*) override { return 0; }
    void SetGradient(SElem*, const SGradient*) override {}
    void SetGradientRect(SElem*, const CRect&) override {}
    CString BitmapTitle(SElem*) override { return CString(); }
    int BitmapBitsPerPixel(SElem*) override { return 24; }
    CSize BitmapResolution(SElem*) override { return CSize(0, 0); }
    // The element returned has no geometry yet; SetPlacement gives it its rectangle. Each call
    // adds one image, so the size of the list tells how many pictures the import has made.
    SElem* MakeBitmap(const RasterImage& image, ElemView*) override
    {
        images.push_back(image);
        return new EPath;
    }
    // The cast is unchecked and holds because the elements to place come from MakeBitmap, which
    // makes an EPath. The fifth point repeats the first to close the rectangle.
    void SetPlacement(SElem* bitmap, const CRect& r) override
    {
        auto* p = static_cast<EPath*>(bitmap);
        p->m_kinds = {0, 1, 1, 1, 1};
        p->m_points = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
        p->m_closed = 1;
        p->RecalcBounds(1);
    }
    std::vector<RasterImage> images;

private:
    ElemPictureService* m_saved;
};

}  // namespace

// A picture written before a shape, in its element's state: the picture
// comes back over its place with its pixels, the shape after it at its
// place, and nothing is said.
TEST(PsRoundTrip, ShapesAfterAPictureKeepTheirPlaces)
{
    // Declared before both documents, so it is destroyed after them and stays installed through
    // export and import.
    PlacedPictures pictures;
    SDoc doc;
    auto* picture = new WrittenPicture;
    // The rectangle repeats in units the place that WriteEPS writes as fixed text in points.
    // Nothing links the two, so a change to one needs the same change to the other.
    picture->m_kinds = {0, 1, 1, 1, 1};
    picture->m_points = {{10000, 5000}, {30000, 5000}, {30000, 15000}, {10000, 15000}, {10000, 5000}};
    picture->m_closed = 1;
    picture->RecalcBounds(1);
    doc.AddElement(picture, false);
    // This shape shows whether the picture's state was closed again. Its left edge is written at
    // 288 points; with the picture's translate and scale still in force it would land at 72 + 144
    // * 288 = 41544.
    WrittenPath* shape = Written(MakePath({0, 1, 1, 1, 1}, {{40000, 2000}, {50000, 2000}, {50000, 9000}, {40000, 9000}, {40000, 2000}},
                                          true, RGB(200, 17, 3), 0, 0));
    doc.AddElement(shape, false);
    const std::string file = OutputPath("after_picture.eps");
    {
        CPrn writer(std::filesystem::path(file), 0);
        ASSERT_TRUE(writer.ExportEps(nullptr, &doc, 0));
    }
    ScopedMessageRecorder messages;
    SDoc back;
    CPrn reader(std::filesystem::path(file), 1);
    EXPECT_EQ(reader.Import(&back, nullptr), TRUE);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    EXPECT_EQ(reader.LastReport().skippedDrawing, 0) << reader.LastReport().skippedNames.GetString();
    ASSERT_EQ(back.m_elements.size(), 2u);
    // The picture: 2 by 1 inches from (1, 0.5) inch, red then blue.
    CRect placed;
    back.m_elements.front()->GetBounds(&placed, FALSE);
    // Makes left and top the smaller values whichever way round the rectangle came. As y grows
    // upwards here, top then holds the lower edge of the picture, 5000.
    placed.NormalizeRect();
    EXPECT_NEAR(placed.left, 10000, 2);
    EXPECT_NEAR(placed.top, 5000, 2);
    EXPECT_NEAR(placed.right, 30000, 2);
    EXPECT_NEAR(placed.bottom, 15000, 2);
    ASSERT_EQ(pictures.images.size(), 1u);
    const RasterImage& image = pictures.images.front();
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 1);
    EXPECT_EQ(image.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixelColor(1, 0), RGB(0, 0, 255));
    // 2 pixels across 144 points, which is 2 inches, make 1 pixel per inch: the resolution follows
    // from the placed size.
    EXPECT_EQ(image.XResolution(), 1);
    auto* read = dynamic_cast<EPath*>(back.m_elements.back());
    ASSERT_NE(read, nullptr);
    ExpectSamePath(*read, *shape, "the shape after the picture");
}

}  // namespace roundtrip_test

namespace roundtrip_test {

// A shape filled with a gradient's image: the shape and the shape after it
// come back at their places; the image fill, which is not brought back, is
// named in the one message.
TEST(PsRoundTrip, AGradientImageIsToldAndTheShapesKeepTheirPlaces)
{
    PlacedPictures pictures;
    SDoc doc;
    WrittenPath* filled = Written(MakePath({0, 1, 1, 1, 1}, {{0, 0}, {30000, 0}, {30000, 20000}, {0, 20000}, {0, 0}}, true,
                                           RGB(0, 0, 0), 0, 0));
    auto* g = new SGradient;
    g->m_kind = 5;
    g->m_colors = {{0, RGB(255, 0, 0), 0}, {100, RGB(0, 0, 255), 0}};
    g->m_image.Create(4, 4, 24, 1, nullptr, 1);
    // 4 pixels at 20 per inch are 0.2 inch, or 2000 units, which is the image size set on the next
    // line. The three values belong together.
    g->m_image.xResolution = g->m_image.yResolution = 20;
    g->m_imageSize = CSize(2000, 2000);
    filled->SetGradient(g);
    filled->m_fillMode = 1;
    doc.AddElement(filled, false);
    WrittenPath* after = Written(MakePath({0, 1, 1, 1, 1}, {{40000, 2000}, {50000, 2000}, {50000, 9000}, {40000, 9000}, {40000, 2000}},
                                          true, RGB(200, 17, 3), 0, 0));
    doc.AddElement(after, false);
    const std::string file = OutputPath("gradient_image.eps");
    {
        CPrn writer(std::filesystem::path(file), 0);
        ASSERT_TRUE(writer.ExportEps(nullptr, &doc, 0));
    }
    ScopedMessageRecorder messages;
    SDoc back;
    CPrn reader(std::filesystem::path(file), 1);
    EXPECT_EQ(reader.Import(&back, nullptr), TRUE);
    // An empty list means MakeBitmap was not called: the fill's image did not turn into a picture
    // element.
    EXPECT_TRUE(pictures.images.empty());
    EXPECT_EQ(std::string(reader.LastReport().skippedNames.GetString()), "colorimage");
    EXPECT_EQ(messages.Count(), 1u);
    // Taking the last element of an empty list is undefined, so this must stop the test. The
    // number of elements is left open, and the shape after the fill is found as the last one.
    ASSERT_FALSE(back.m_elements.empty());
    auto* read = dynamic_cast<EPath*>(back.m_elements.back());
    ASSERT_NE(read, nullptr);
    ExpectSamePath(*read, *after, "the shape after the gradient's image");
}

}  // namespace roundtrip_test

namespace roundtrip_test {

namespace {

// A lettering's image fill as the text element writes it: its state opened
// with "g", clipped at once to the letter's outline, then the image.
class WrittenLetterFill : public EPath {
public:
    void WriteEPS(ElemTextOutput* out, int) override
    {
        // The outline comes before "g" because "clip" takes the path current at that moment. Apart
        // from the place, the image is the same as in WrittenPicture; the clip directly after "g"
        // is what sets a fill apart from a picture. The final "n" drops the outline without
        // painting it.
        out->WriteString(CString("0 0 m 144 0 l 144 72 l cp\n"
                                 "g\n"
                                 "clip\n"
                                 "0.000000 0.000000 translate\n"
                                 "144.000000 72.000000 scale\n"
                                 "/picstr 6 string def 2 1 8 [2 0 0 1 neg 0 1] "
                                 "{ currentfile picstr readhexstring pop } false 3 colorimage\n"
                                 "FF00000000FF\n"
                                 "gr\n"
                                 "n\n"));
    }
};

}  // namespace

// The image of a lettering's fill is not taken for a picture: nothing comes
// over the letter's place, and the image is named in the message.
TEST(PsRoundTrip, ALetteringsImageFillIsNotAPicture)
{
    PlacedPictures pictures;
    SDoc doc;
    auto* letter = new WrittenLetterFill;
    letter->m_kinds = {0, 1, 1, 1};
    // The same triangle as in the written body: 144 by 72 points are 20000 by 10000 units.
    letter->m_points = {{0, 0}, {20000, 0}, {20000, 10000}, {0, 0}};
    letter->m_closed = 1;
    letter->RecalcBounds(1);
    doc.AddElement(letter, false);
    const std::string file = OutputPath("letter_fill.eps");
    {
        CPrn writer(std::filesystem::path(file), 0);
        ASSERT_TRUE(writer.ExportEps(nullptr, &doc, 0));
    }
    ScopedMessageRecorder messages;
    SDoc back;
    CPrn reader(std::filesystem::path(file), 1);
    EXPECT_EQ(reader.Import(&back, nullptr), TRUE);
    EXPECT_TRUE(pictures.images.empty());
    // The name is compared as a whole string, so a second skipped operator would fail the test as
    // well.
    EXPECT_EQ(std::string(reader.LastReport().skippedNames.GetString()), "colorimage");
}

}  // namespace roundtrip_test
