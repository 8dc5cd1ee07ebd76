// Texts of other programs' files arrive as the program's text elements:
// the lines of a text file 1.2 inch apart, a DXF TEXT in its own case and
// size, and an ellipse of a metafile as the ellipse element.

#include <gtest/gtest.h>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/format_services.h"
#include "formats/metafile.h"
#include "formats/plt.h"
#include "formats/tests/files_support.h"
#include "formats/tests/metafile_builder.h"
#include "formats/txt.h"
#include "raster/raster_settings.h"
#include "path/path.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"

namespace {

class TextImports : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallRasterServices();
        InitTextFontSettings(CString());
        saved = GetFormatElementServices();
        savedParts = SDoc::s_exportParts;
        InstallFormatServices();
    }
    void TearDown() override
    {
        ClearDocument(doc);
        GetFormatElementServices() = saved;
        SDoc::s_exportParts = savedParts;
    }
    SDoc doc;
    FormatElementServices saved;
    std::function<bool(SElem*, std::vector<SElem*>&)> savedParts;
};

CRect Bounds(SElem* e)
{
    CRect b;
    e->GetBounds(&b, 0);
    return b;
}

}  // namespace

TEST_F(TextImports, TextFileLinesAreTextsOneLineApart)
{
    const std::string path = WriteScratch("lines.txt", "  Sign\t\n\n\tShop \n");
    CTxt reader(std::filesystem::path(path), 1);
    reader.Import(&doc);
    ASSERT_EQ(doc.m_elements.size(), 2u);
    auto* first = dynamic_cast<ETextLine*>(doc.m_elements.front());
    auto* second = dynamic_cast<ETextLine*>(doc.m_elements.back());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetString().str(), "Sign");
    EXPECT_EQ(second->GetString().str(), "Shop");
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    // The second line's box starts 12000 units (1.2 inch) lower: the texts
    // are moved, not reset, so their insertion points differ by that much.
    EXPECT_EQ(first->GetStartPoint().y - second->GetStartPoint().y, 12000);
}

TEST_F(TextImports, DxfTextKeepsItsCaseAndItsHeight)
{
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nSign Shop\n10\n2\n20\n3\n40\n0.5\n62\n5\n0\nENDSEC\n0\nEOF\n";
    CDxf reader(std::filesystem::path(WriteScratch("text.dxf", text)), 1);
    reader.Import(&doc);
    std::vector<SElem*> leaves = Leaves(doc);
    ASSERT_EQ(leaves.size(), 1u);
    auto* t = dynamic_cast<ETextLine*>(leaves[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetString().str(), "Sign Shop");
    const CRect b = Bounds(t);
    // The box's lower-left corner on the insertion point; capitals half an inch.
    EXPECT_NEAR(ElemLeft(b), 20000, 600);
    EXPECT_NEAR(ElemBottom(b), 30000, 2000);
    EXPECT_GT(ElemTop(b) - ElemBottom(b), 4000);
    EXPECT_LT(ElemTop(b) - ElemBottom(b), 8000);
}

TEST_F(TextImports, MetafileEllipsesAndPiesAreEllipseElements)
{
    EmfBuilder b;
    b.Record(17, {5}).Record(42, {0, 1000, 2000, 0}).Record(47, {0, 1000, 1000, 0, 1000, 500, 500, 1000});
    const std::vector<std::uint8_t> bytes = b.Finish();
    MetafileResult r = ReadMetafile(bytes.data(), bytes.size(), MetafileServices{});
    ASSERT_EQ(r.elements.size(), 2u);
    EXPECT_TRUE(r.elements[0]->IsEllipse());
    EXPECT_EQ(Bounds(r.elements[0]), ElemRect(0, 0, 20000, 10000));
    EXPECT_TRUE(r.elements[1]->IsEllipse());
    for (SElem* e : r.elements)
        delete e;
}

// A DXF circle and text come in (the text as the text element) and go out
// to a plotter file as their outlines: read back, the circle's outline keeps
// its box and the text's outlines lie in the text's box.
TEST_F(TextImports, ImportedCirclesAndTextsPlotAsTheirOutlines)
{
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n2\n20\n2\n40\n1\n"
                             "0\nTEXT\n1\nAB\n10\n4\n20\n1\n40\n0.5\n0\nENDSEC\n0\nEOF\n";
    CDxf reader(std::filesystem::path(WriteScratch("shapes.dxf", text)), 1);
    reader.Import(&doc);
    std::vector<SElem*> leaves = Leaves(doc);
    ASSERT_EQ(leaves.size(), 2u);
    ASSERT_TRUE(leaves[1]->IsTextLine());
    const CRect in = Bounds(leaves[0]);  // the circle's outline, its box within a few units
    EXPECT_NEAR(ElemLeft(in), 10000, 10);
    EXPECT_NEAR(ElemRight(in), 30000, 10);
    EXPECT_NEAR(ElemBottom(in), 10000, 10);
    EXPECT_NEAR(ElemTop(in), 30000, 10);
    const CRect textBox = Bounds(leaves[1]);

    const std::string path = ScratchPath("shapes.plt");
    {
        ScopedMessageRecorder messages;
        CPlt plt(std::filesystem::path(path), 0);
        ASSERT_TRUE(plt.Export(nullptr, &doc, 0)) << (messages.Count() ? messages.Last().text.str() : std::string());
    }
    ClearDocument(doc);
    CPlt back(std::filesystem::path(path), 1);
    back.Import(&doc);
    std::vector<EPath*> paths = LeafPaths(doc);
    ASSERT_GE(paths.size(), 3u);  // the circle, then at least one outline per letter
    // Plotter steps are 10 units: the read-back boxes are within a step or two.
    const CRect circle = Bounds(paths[0]);
    EXPECT_NEAR(ElemLeft(circle), 10000, 20);
    EXPECT_NEAR(ElemRight(circle), 30000, 20);
    EXPECT_NEAR(ElemBottom(circle), 10000, 20);
    EXPECT_NEAR(ElemTop(circle), 30000, 20);
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const CRect b = Bounds(paths[i]);
        EXPECT_GE(ElemLeft(b), ElemLeft(textBox) - 20) << i;
        EXPECT_LE(ElemRight(b), ElemRight(textBox) + 20) << i;
        EXPECT_GE(ElemBottom(b), ElemBottom(textBox) - 20) << i;
        EXPECT_LE(ElemTop(b), ElemTop(textBox) + 20) << i;
    }
}

namespace {

std::string DxfText(const std::string& extra)
{
    return "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nLP\n10\n1\n20\n1\n40\n0.5\n" + extra + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

// A text turned by its angle turns about its insertion point; a text
// mirrored in X (flag 2) draws the plain text's outlines reflected about its
// own middle, in the same box.
TEST_F(TextImports, DxfTextsTurnAboutTheirPointAndMirrorInTheirBox)
{
    auto import = [this](const std::string& name, const std::string& extra) {
        CDxf reader(std::filesystem::path(WriteScratch(name, DxfText(extra))), 1);
        reader.Import(&doc);
        std::vector<SElem*> leaves = Leaves(doc);
        return leaves.empty() ? nullptr : dynamic_cast<ETextLine*>(leaves.back());
    };
    ETextLine* plain = import("plain.dxf", "");
    ASSERT_NE(plain, nullptr);
    const CRect p = Bounds(plain);
    const int w = ElemRight(p) - ElemLeft(p), h = ElemTop(p) - ElemBottom(p);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    std::vector<EPath*> plainOutlines = TextOutlines(plain);
    ASSERT_FALSE(plainOutlines.empty());
    ClearDocument(doc);

    // A quarter turn counter-clockwise about (10000, 10000): the box goes
    // to the left of the point, as tall as the text was long.
    ETextLine* turned = import("turned.dxf", "50\n90\n");
    ASSERT_NE(turned, nullptr);
    const CRect t = Bounds(turned);
    EXPECT_NEAR(ElemTop(t) - ElemBottom(t), w, 60);
    EXPECT_NEAR(ElemRight(t) - ElemLeft(t), h, 60);
    EXPECT_NEAR(ElemRight(t), 10000 - (ElemBottom(p) - 10000), 300);
    EXPECT_NEAR(ElemBottom(t), 10000 + (ElemLeft(p) - 10000), 300);
    ClearDocument(doc);

    ETextLine* mirrored = import("mirrored.dxf", "71\n2\n");
    ASSERT_NE(mirrored, nullptr);
    const CRect m = Bounds(mirrored);
    EXPECT_NEAR(ElemLeft(m), ElemLeft(p), 60);
    EXPECT_NEAR(ElemRight(m), ElemRight(p), 60);
    Outline plainLines;
    for (EPath* o : plainOutlines) {
        const Outline f = Flatten(*o);
        plainLines.contours.insert(plainLines.contours.end(), f.contours.begin(), f.contours.end());
        delete o;
    }
    const double mid = (ElemLeft(p) + ElemRight(p)) / 2.0;
    std::vector<std::vector<double>> reflected;
    std::vector<EPath*> mirroredOutlines = TextOutlines(mirrored);
    ASSERT_FALSE(mirroredOutlines.empty());
    for (EPath* o : mirroredOutlines) {
        for (const auto& contour : Flatten(*o).contours)
            for (const CPoint& q : contour)
                reflected.push_back({2 * mid - q.x, static_cast<double>(q.y)});
        delete o;
    }
    // The 'L' and 'P' are not symmetric: unmirrored, most points would miss.
    EXPECT_EQ(CountFartherThan(reflected, plainLines, 60.0), 0);
}

// A text file as the editors of a sign shop save it: UTF-8 with or without
// its mark, Windows-1252, or UTF-16 (Notepad's "Unicode") in either byte
// order: the same lines, letter for letter, and no mark among them.
TEST_F(TextImports, TextFilesInEachEncodingGiveTheSameLines)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8", "Enseigne \xC3\xA9t\xC3\xA9\r\nCaf\xC3\xA9 5 \xE2\x82\xAC\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "Enseigne \xC3\xA9t\xC3\xA9\r\nCaf\xC3\xA9 5 \xE2\x82\xAC\r\n"},
        {"Windows-1252", "Enseigne \xE9t\xE9\r\nCaf\xE9 5 \x80\r\n"},
        {"UTF-16, little end first", std::string("\xFF\xFE\x45\x00\x6E\x00\x73\x00\x65\x00\x69\x00\x67\x00\x6E\x00\x65\x00\x20\x00\xE9\x00\x74\x00\xE9\x00\x0D\x00\x0A\x00\x43\x00\x61\x00\x66\x00\xE9\x00\x20\x00\x35\x00\x20\x00\xAC\x20\x0D\x00\x0A\x00", 50)},
        {"UTF-16, big end first", std::string("\xFE\xFF\x00\x45\x00\x6E\x00\x73\x00\x65\x00\x69\x00\x67\x00\x6E\x00\x65\x00\x20\x00\xE9\x00\x74\x00\xE9\x00\x0D\x00\x0A\x00\x43\x00\x61\x00\x66\x00\xE9\x00\x20\x00\x35\x00\x20\x20\xAC\x00\x0D\x00\x0A", 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTxt reader(std::filesystem::path(WriteScratch("sign.txt", c.bytes)), 1);
        reader.Import(&doc);
        std::vector<std::string> lines;
        for (SElem* e : doc.m_elements)
            if (auto* t = dynamic_cast<ETextLine*>(e))
                lines.push_back(t->GetString().ToUtf8());
        EXPECT_EQ(lines, (std::vector<std::string>{"Enseigne \xC3\xA9t\xC3\xA9", "Caf\xC3\xA9 5 \xE2\x82\xAC"}));
        ClearDocument(doc);
    }
}

// A placed block with attributes, as CAD programs write a shop sign's
// label: the value of each visible attribute arrives as a text where the
// file puts it, as a TEXT so placed would (code 73 of an attribute is its
// field's length, not its vertical alignment); an invisible attribute and
// the block's attribute definition show nothing.
TEST_F(TextImports, DxfAttributesOfAPlacedBlockAreItsVisibleTexts)
{
    std::string text;
    for (const char* pair :
         {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "TAG", "10", "0", "20", "0", "0", "LWPOLYLINE", "90", "4",
          "70", "1", "10", "0", "20", "0", "10", "4", "20", "0", "10", "4", "20", "1", "10", "0", "20", "1", "0",
          "ATTDEF", "1", "DEFAULT", "2", "NAME", "3", "Nom", "10", "0.2", "20", "0.2", "40", "0.5", "70", "0", "0",
          "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "66", "1", "2", "TAG", "10", "10",
          "20", "10", "0", "ATTRIB", "1", "Boulangerie", "2", "NAME", "10", "9", "20", "10.2", "40", "0.5", "70", "0",
          "72", "1", "11", "10.2", "21", "10.2", "73", "3", "0", "ATTRIB", "1", "Secret", "2", "CODE", "10", "10.2", "20", "10.6", "40", "0.5", "70", "1", "0",
          "SEQEND", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDSEC", "0", "EOF"})
        text += std::string(pair) + "\n";
    // Where the same words as a TEXT at that point arrive.
    CRect expected;
    {
        const std::string plain = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nBoulangerie\n10\n9\n20\n10.2\n40\n0.5\n"
                                  "72\n1\n11\n10.2\n21\n10.2\n0\nENDSEC\n0\nEOF\n";
        CDxf reader(std::filesystem::path(WriteScratch("plain.dxf", plain)), 1);
        reader.Import(&doc);
        const std::vector<SElem*> leaves = Leaves(doc);
        ASSERT_EQ(leaves.size(), 1u);
        expected = Bounds(leaves[0]);
        ClearDocument(doc);
    }
    CDxf reader(std::filesystem::path(WriteScratch("attributes.dxf", text)), 1);
    reader.Import(&doc);
    std::vector<std::string> texts;
    int paths = 0;
    for (SElem* e : Leaves(doc)) {
        if (auto* t = dynamic_cast<ETextLine*>(e)) {
            texts.push_back(t->GetString().ToUtf8());
            EXPECT_EQ(Bounds(e), expected);
        } else if (e->IsPath()) {
            ++paths;
        }
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Boulangerie"});
    EXPECT_EQ(paths, 2);  // the block's outline and the line after the attributes
}
