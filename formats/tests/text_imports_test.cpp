// Texts of other programs' files arrive as the program's text elements:
// the lines of a text file 1.2 inch apart, a DXF TEXT in its own case and
// size, and an ellipse of a metafile as the ellipse element.

#include <gtest/gtest.h>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/format_services.h"
#include "formats/metafile.h"
#include "formats/tests/files_support.h"
#include "formats/tests/metafile_builder.h"
#include "formats/txt.h"
#include "raster/raster_settings.h"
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
    CTxt reader(CString(path.c_str()), 1);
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
    CDxf reader(CString(WriteScratch("text.dxf", text).c_str()), 1);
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
