// Images and groups in documents: what a load drops, opening a picture file
// as a drawing, the document's mirror, and a save and reopen on disk.
#include <fstream>

#include "document/doc.h"
#include "elements/format_level.h"
#include "platform/imaging/image_codec.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace document_test {

// A drawing's path as the document takes it: the file system's UTF-8 bytes
// (a picture opened as a drawing too).
CString DrawingPath(const std::filesystem::path& p) { return CString(p.string().c_str()); }

class RasterDocument : public ::testing::Test {
protected:
    void SetUp() override { InstallRasterServices(); }
    LevelScope scope;
    ScopedMessageRecorder messages;
};

TEST_F(RasterDocument, ClassesAreKnownByName)
{
    EXPECT_NE(CRuntimeClass::FromName("EBitmap"), nullptr);
    EXPECT_NE(CRuntimeClass::FromName("EPicture"), nullptr);
}

// Images whose picture could not be rebuilt leave the document after a
// load; the elements around them stay.
TEST_F(RasterDocument, LoadDropsImagesThatDidNotLoad)
{
    g_rasterUseCompression = 1;
    SDoc source;
    auto good = MakeBitmap(MakePicture(24, 8, 8));
    auto dead = MakeBitmap(MakePicture(8, 4, 4));
    dead->m_imageState = 7;
    auto broken = MakeBitmap(MakePicture(24, 6, 6));
    source.AddElement(good.release(), false);
    source.AddElement(dead.release(), false);
    source.AddElement(broken.release(), false);
    source.AddElement(MakeRectPath(0, 0, 100, 100).release(), false);
    source.SetElementSchemas();
    std::vector<std::uint8_t> bytes = source.StoreToBytes();
    // Spoil the third element's compressed pixels (the second PNG of the file).
    const BYTE sig[4] = {0x89, 'P', 'N', 'G'};
    auto first = std::search(bytes.begin(), bytes.end(), sig, sig + 4);
    ASSERT_NE(first, bytes.end());
    auto second = std::search(first + 1, bytes.end(), sig, sig + 4);
    ASSERT_NE(second, bytes.end());
    second[1] = 'X';
    SDoc doc;
    EXPECT_EQ(doc.LoadFromBytes(bytes), SDoc::ReadResult::ok);
    ASSERT_EQ(doc.m_elements.size(), 2u);
    EXPECT_TRUE(doc.m_elements.front()->IsBitmap());
    EXPECT_TRUE(doc.m_elements.back()->IsPath());
    EXPECT_EQ(messages.Count(), 1u) << "one message for the unreadable image";
}

TEST_F(RasterDocument, OpeningABmpFileMakesADrawingWithTheImage)
{
    const auto dir = TestDir("open_bmp");
    const auto file = dir / "photo.bmp";
    const RasterImage pic = MakePicture(24, 30, 20, 150, 150);
    ASSERT_EQ(imaging::SaveImage(file, pic, imaging::ImageFormat::Bmp), imaging::CodecError::None);
    SDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(DrawingPath(file)));
    ASSERT_EQ(doc.m_elements.size(), 1u);
    auto* b = dynamic_cast<EBitmap*>(doc.m_elements.front());
    ASSERT_NE(b, nullptr);
    ExpectSamePicture(b->m_pImage->m_bitmap, pic);
    CRect r;
    b->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 2000, 1333));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.SaveNeedsName()) << "the picture file is never written over with a drawing";
    EXPECT_EQ(doc.m_undoStep, 1);
    // A damaged picture file: a clear message, no drawing.
    const auto bad = dir / "broken.bmp";
    std::ofstream(bad, std::ios::binary) << "BM\x10\0\0\0garbage";
    SDoc other;
    messages.Clear();
    EXPECT_FALSE(other.OnOpenDocument(DrawingPath(bad)));
    EXPECT_TRUE(other.m_elements.empty());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.Find("broken.bmp"), -1) << messages.Last().text.GetString();
}

TEST_F(RasterDocument, MirrorTurnsImagesWithTheirOwnOperations)
{
    SDoc doc;
    auto img = MakeBitmap(MakePicture(24, 10, 6));
    const RasterImage pic = img->m_pImage->m_bitmap;
    img->Select(TRUE);
    EBitmap* b = img.get();
    doc.AddElement(img.release(), false);
    doc.m_elements.front()->Select(TRUE);
    doc.RecomputeSelectionKinds(doc.m_elements);
    doc.MirrorSelection(4, 0);
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(0, 0), pic.GetPixelColor(9, 0));
    CRect r;
    b->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 1000, 600)) << "back on its own box";
    doc.MirrorSelection(2, 0);
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(0, 0), pic.GetPixelColor(9, 5));
}

// Saved to a file and opened again: images, masked images and groups.
TEST_F(RasterDocument, SaveAndOpenOnDisk)
{
    const auto file = TestDir("save") / "sign.ovn";
    for (int compressed : {0, 1}) {
        g_rasterUseCompression = compressed;
        SDoc doc;
        auto img = MakeBitmap(MakePicture(24, 50, 30, 72, 72));
        const RasterImage pic = img->m_pImage->m_bitmap;
        auto mask = std::make_unique<EPicture>(0);
        auto tri = MakePolygon({CPoint(0, 0), CPoint(5000, 0), CPoint(2500, 4000)});
        mask->AddElement(tri.get(), nullptr);
        img->m_pClipMask = mask.release();
        img->m_hasClipMask = 1;
        auto group = std::make_unique<EPicture>(0);
        auto a = MakeRectPath(0, 0, 1000, 1000);
        group->AddElement(a.get(), nullptr);
        group->AddElement(img.get(), nullptr);
        group->RecalcBounds(1);
        doc.AddElement(img.release(), false);
        doc.AddElement(group.release(), false);
        ASSERT_TRUE(doc.OnSaveDocument(DrawingPath(file)));
        SDoc back;
        ASSERT_TRUE(back.OnOpenDocument(DrawingPath(file)));
        ASSERT_EQ(back.m_elements.size(), 2u);
        auto* b = dynamic_cast<EBitmap*>(back.m_elements.front());
        ASSERT_NE(b, nullptr);
        ExpectSamePicture(b->m_pImage->m_bitmap, pic);
        EXPECT_EQ(b->m_hasClipMask, 1);
        auto* g = dynamic_cast<EPicture*>(back.m_elements.back());
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->GetCount(), 2);
        ExpectSamePicture(static_cast<EBitmap*>(g->GetAt(1))->m_pImage->m_bitmap, pic);
    }
}

// Readers that build groups (the PostScript import) get pictures: the group
// takes its children over, in order, with its kind.
TEST_F(RasterDocument, GroupsOfReadersArePictures)
{
    ElemGroupMaker maker = GetElemGroupMaker();
    ASSERT_NE(maker, nullptr);
    std::vector<SElem*> children{new EPath(CPoint(0, 0), CPoint(1000, 0)), new EPath(CPoint(0, 0), CPoint(0, 2000))};
    SElem* first = children[0];
    SElem* group = maker(1, children);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(children.empty());
    ASSERT_TRUE(group->IsPicture());
    auto* picture = static_cast<EPicture*>(group);
    EXPECT_EQ(picture->GetKind(), 1);
    ASSERT_EQ(picture->GetCount(), 2);
    EXPECT_EQ(picture->GetAt(0), first);
    CRect r;
    picture->GetBounds(&r, FALSE);
    EXPECT_EQ(ElemRight(r), 1000);
    EXPECT_EQ(ElemTop(r), 2000);
    delete group;
}

// A corner drag of the tracker is taken back by the inverse factors; the
// image must come back to the very bytes it had, corners included, and a
// redo must give the dragged bytes again.
TEST_F(RasterDocument, UndoingACornerResizeGivesBackTheBytes)
{
    struct Case {
        int handle;
        CRect tracker;  // device pixels of the dragged tracker
    };
    // The image fills 12000 x 8000 units: at 4 units a pixel in a client
    // 4000 pixels high, the device rectangle (0, 2000)-(3000, 4000).
    const Case cases[] = {
        {2, CRect(0, 2000, 5996, 5998)},    {2, CRect(0, 2000, 3001, 4001)},
        {0, CRect(-1499, -1003, 3000, 4000)}, {1, CRect(0, -997, 4497, 4000)},
        {3, CRect(-1, 2012, 3000, 3999)},   {2, CRect(0, 2000, 2000, 3333)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        RasterTestView view;
        view.sx = view.sy = 4.0;
        view.height = 4000;
        SDoc doc;
        auto img = MakeBitmap(MakePicture(24, 120, 80));
        img->Select(TRUE);
        doc.AddElement(img.release(), false);
        doc.RecomputeSelectionKinds(doc.m_elements);
        doc.m_undoStep = 0;
        const auto before = doc.StoreToBytes();
        doc.ResizeSelectionToTracker(&view, c.tracker.left, c.tracker.top, c.tracker.right, c.tracker.bottom,
                                     c.handle);
        ASSERT_EQ(doc.m_undoStep, 1);
        const auto after = doc.StoreToBytes();
        ASSERT_NE(after, before);
        for (int round = 0; round < 2; ++round) {
            doc.Undo(&view);
            EXPECT_TRUE(doc.StoreToBytes() == before) << "undo, round " << round;
            doc.Redo(&view);
            EXPECT_TRUE(doc.StoreToBytes() == after) << "redo, round " << round;
        }
    }
}

}  // namespace document_test
