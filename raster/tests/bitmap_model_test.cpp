// The image element's data: set-up after a picture was loaded, comment
// files, information lines and statistics.
#include <fstream>

#include "document/services.h"
#include "platform/strings.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bitmap_model_test {

TEST(BitmapModel, SetupSizesTheElementFromTheResolution)
{
    struct Case {
        int xres, yres;
        CRect bounds;
    };
    const Case cases[] = {
        {100, 100, ElemRect(0, 0, 30000, 15000)},
        {300, 150, ElemRect(0, 0, 10000, 10000)},
        {0, 100, ElemRect(0, 0, 3000000, 1500000)},  // one pixel per inch
        {72, 0, ElemRect(0, 0, 3000000, 1500000)},
    };
    for (const Case& c : cases) {
        auto b = MakeBitmap(MakePicture(24, 300, 150, c.xres, c.yres));
        CRect r;
        b->GetBounds(&r, 0);
        EXPECT_EQ(r, c.bounds) << c.xres << "x" << c.yres;
        EXPECT_EQ(b->m_placement, c.bounds);
        EXPECT_EQ(b->m_pImage->m_pixelSize, CSize(300, 150));
        EXPECT_EQ(b->m_placedPixelSize, CSize(300, 150));
        EXPECT_EQ(b->m_rotationExtent, CSize(424, 424));
        EXPECT_EQ(b->m_corners[3], CPoint(ElemRight(c.bounds), ElemTop(c.bounds)));
        EXPECT_EQ(b->m_corners[4], CPoint(ElemRight(c.bounds) / 2, ElemTop(c.bounds) / 2));
        EXPECT_EQ(b->m_pImage->m_title, LoadStringId(2356));
    }
}

// Rows stored from the bottom are turned over once; the picture stays.
TEST(BitmapModel, BottomUpPicturesBecomeTopDown)
{
    const RasterImage top = MakePicture(24, 5, 3);
    RasterImage bottom = top;
    bottom.ChangeViewPerspective(VIEW_BOTTOM_LEFT);
    auto b = MakeBitmap(bottom);
    EXPECT_EQ(b->m_pImage->m_bitmap.ViewPerspective(), VIEW_TOP_LEFT);
    ExpectSamePicture(b->m_pImage->m_bitmap, top);
    auto t = MakeBitmap(top);
    ExpectSamePicture(t->m_pImage->m_bitmap, top);
}

TEST(BitmapModel, MediaFileNamesAreNumberedAndStayInTheFolder)
{
    ScratchMedia media("names");
    for (const char* name : {"3.wav", "1.wav", "voice.wav", "voic1.wav", "9.wav"})
        std::ofstream(media.Folder() / name) << "x";
    struct Case {
        const char* path;
        const char* result;  // file name in the Media folder; empty: none
    };
    const Case cases[] = {
        {"C:\\sounds\\3.wav", "2.wav"},        // 3.wav and 1.wav taken
        {"C:\\sounds\\voice.wav", "voic2.wav"},
        {"/home/me/9.wav", "2.wav"},  // 9.wav, then 1.wav taken
        {"new.wav", "new.wav"},
        {"..\\..\\..\\etc\\passwd", "passwd"},
        {"../x/..", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const CString got = EBitmap::MakeMediaFileName(CString(c.path));
        if (*c.result == 0) {
            EXPECT_TRUE(got.IsEmpty()) << c.path;
        } else {
            EXPECT_EQ(PathFromCString(got), media.Folder() / c.result) << c.path;
        }
    }
}

TEST(BitmapModel, CommentFileCopyAndOwnership)
{
    ScratchMedia media("copy");
    const auto src = media.Folder() / "talk.wav";
    std::ofstream(src, std::ios::binary) << "RIFF1234";
    const CString s = CStringFromPath(src);
    // Onto itself, letter case aside: nothing to copy.
    CString same = s;
    same.MakeUpper();
    EXPECT_TRUE(EBitmap::CopyCommentFile(s, same));
    EXPECT_FALSE(EBitmap::CopyCommentFile(CString(), s));
    EXPECT_FALSE(EBitmap::CopyCommentFile(CStringFromPath(media.Folder() / "missing.wav"), CStringFromPath(media.Folder() / "t.wav")));
    EXPECT_FALSE(std::filesystem::exists(media.Folder() / "t.wav"));
    // A clone has its own file; destroying either leaves the other's.
    auto b = MakeBitmap(MakePicture(8, 2, 2));
    b->m_pImage->m_commentFile = s;
    std::unique_ptr<SElem> clone(b->Clone());
    auto* c = static_cast<EBitmap*>(clone.get());
    ASSERT_FALSE(c->m_pImage->m_commentFile.IsEmpty());
    EXPECT_NE(c->m_pImage->m_commentFile, s);
    const auto copyPath = PathFromCString(c->m_pImage->m_commentFile);
    EXPECT_TRUE(std::filesystem::exists(copyPath));
    b.reset();
    EXPECT_FALSE(std::filesystem::exists(src));
    EXPECT_TRUE(std::filesystem::exists(copyPath));
    clone.reset();
    EXPECT_FALSE(std::filesystem::exists(copyPath));
}

TEST(BitmapModel, InformationLinesAndStatistics)
{
    auto b = MakeBitmap(MakePicture(8, 30, 20, 200, 100));
    b->m_pImage->m_rotationAngle = 90;
    b->m_pImage->m_slantAngle = -5;
    RasterTestView view;
    std::vector<CString> lines;
    b->Describe(&view, &lines);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines.front(), LoadStringId(2360));
    auto has = [&](const CString& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has(LoadStringId(2361) + "200  Y: 100 Dpi"));
    EXPECT_TRUE(has(LoadStringId(2667) + " 30 Y: 20"));
    EXPECT_TRUE(has(LoadStringId(2362) + " 8"));
    EXPECT_TRUE(has(LoadStringId(2363) + " 90"));
    EXPECT_EQ(lines.back(), LoadStringId(2365) + " -5") << "no ruler, no comment: the slant ends";
    // A ruler of 1:36 in inches shown in centimetres, in the program's language.
    const int unit = g_displayUnit;
    g_displayUnit = 0;
    b->m_pImage->m_rulerScale = 36;
    const struct {
        const char* language;
        const char* line;
    } rulerLines[] = {
        {"fr", "Scalora associée> Echelle 1:14.17 \""},
        {"en", "Associated Scalora> Scale 1:14.17 \""},
    };
    for (const auto& c : rulerLines) {
        SetStringLanguage(c.language);
        lines.clear();
        b->Describe(&view, &lines);
        EXPECT_EQ(lines.back(), CString::FromUtf8(c.line)) << c.language;
    }
    SetStringLanguage(CString());  // back to the setting
    g_displayUnit = unit;
    int c[7] = {};
    b->CountSegments(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6]);
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(c[0] + c[1] + c[3] + c[4] + c[5] + c[6], 0);
}

}  // namespace bitmap_model_test
