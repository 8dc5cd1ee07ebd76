// Image elements in documents and in clipboard blocks: every format level,
// plain and compressed, the stored bytes laid out field by field, masks,
// comment files, and what a reader does with images it cannot rebuild.
#include <cstring>
#include <fstream>

#include "elements/format_level.h"
#include "platform/imaging/image_codec.h"
#include "raster/raster_settings.h"
#include "raster/raster_strings.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bitmap_io_test {

namespace {

const int kLevels[] = {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107};

// Little-endian byte builder for the expected records.
struct Bytes {
    std::vector<BYTE> b;
    Bytes& i32(int v)
    {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<BYTE>((static_cast<unsigned>(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& i64(long long v)
    {
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<BYTE>((static_cast<unsigned long long>(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& f64(double v)
    {
        BYTE raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
        return *this;
    }
    Bytes& f32(float v)
    {
        BYTE raw[4];
        std::memcpy(raw, &v, 4);
        b.insert(b.end(), raw, raw + 4);
        return *this;
    }
    Bytes& u8(int v)
    {
        b.push_back(static_cast<BYTE>(v));
        return *this;
    }
    Bytes& str(const std::string& s)  // the archive's short string form
    {
        b.push_back(static_cast<BYTE>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(std::initializer_list<int> v)
    {
        for (int x : v) b.push_back(static_cast<BYTE>(x));
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

EBitmap* AsBitmap(const std::unique_ptr<SElem>& e) { return dynamic_cast<EBitmap*>(e.get()); }

// An element with a bit of everything stored at every level.
std::unique_ptr<EBitmap> Rich(int bpp)
{
    auto b = MakeBitmap(MakePicture(bpp, 13, 5));
    b->m_pImage->m_title = "Window sign";
    b->m_pImage->m_created = CTime(1700000000);
    b->m_pImage->m_rulerScale = 2.5;
    b->m_pImage->m_rulerUnit = 2;
    b->m_pImage->m_slantAngle = 3;
    b->m_pImage->m_rotationAngle = 7;
    b->Move(0, 0, 2500, -400);
    return b;
}

void ExpectSameGeometry(EBitmap& a, EBitmap& b)
{
    CRect ra, rb;
    a.GetBounds(&ra, 0);
    b.GetBounds(&rb, 0);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a.m_placement, b.m_placement);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.m_corners[i], b.m_corners[i]) << i;
    EXPECT_EQ(a.m_pImage->m_slantAngle, b.m_pImage->m_slantAngle);
    EXPECT_EQ(a.m_pImage->m_rotationAngle, b.m_pImage->m_rotationAngle);
}

}  // namespace

class BitmapIo : public ::testing::Test {
protected:
    LevelScope scope;
    ScopedMessageRecorder messages;
};

// Write, read, write again: the same bytes, and the same picture (level 71
// keeps whole bytes of a row only, so a 1-bit row loses its partial byte).
TEST_F(BitmapIo, EveryLevelRoundTripsByteIdentical)
{
    for (int compressed : {0, 1}) {
        g_rasterUseCompression = compressed;
        for (int bpp : {1, 8, 24}) {
            for (int level : kLevels) {
                SCOPED_TRACE(::testing::Message() << "bpp " << bpp << " level " << level << " compressed " << compressed);
                auto src = Rich(bpp);
                const std::vector<BYTE> first = StoreObject(*src, level);
                auto loaded = LoadObject(first);
                EBitmap* back = AsBitmap(loaded);
                ASSERT_NE(back, nullptr);
                EXPECT_EQ(back->m_imageState, 1);
                EXPECT_EQ(StoreObject(*back, level), first);
                const RasterImage& a = src->m_pImage->m_bitmap;
                const RasterImage& b = back->m_pImage->m_bitmap;
                EXPECT_EQ(b.BitsPerPixel(), bpp);
                EXPECT_EQ(b.XResolution(), 100);
                if (level == 71 && bpp == 1) {
                    for (int y = 0; y < 5; ++y) {
                        for (int x = 0; x < 8; ++x) ASSERT_EQ(b.GetPixelIndex(x, y), a.GetPixelIndex(x, y));
                        for (int x = 8; x < 13; ++x) ASSERT_EQ(b.GetPixelIndex(x, y), 0);
                    }
                } else {
                    ExpectSamePicture(a, b);
                }
                ExpectSameGeometry(*src, *back);
                if (level >= 90) {
                    EXPECT_EQ(back->m_pImage->m_title, CString("Window sign"));
                    EXPECT_EQ(back->m_pImage->m_created.GetTime(), 1700000000);
                    EXPECT_DOUBLE_EQ(back->m_pImage->m_rulerScale, 2.5);
                } else {
                    EXPECT_EQ(back->m_pImage->m_title, CString("OSTRAVINE"));
                }
            }
        }
    }
}

// Level 72: state, mask flag, geometry, depth and size, the 256-entry
// palette, resolution, rows rounded up to whole bytes, slant, rotation, then
// the base part (printable, bounds in inches, closed).
TEST_F(BitmapIo, Level72RecordIsLaidOutFieldByField)
{
    auto b = MakeBitmap(MakePicture(1, 10, 2));
    Bytes want;
    want.i32(1).i32(0);
    want.i32(10).i32(2).i32(10).i32(2).i32(14).i32(14);
    want.i32(0).i32(0).i32(1000).i32(0).i32(0).i32(200).i32(1000).i32(200).i32(500).i32(100);
    want.i32(1).i32(0).i32(0).i32(1000).i32(200).i32(0);
    want.i32(1).i32(10).i32(2);
    want.raw({0, 0, 0, 0, 255, 255, 255, 0}).zeros(1016);
    want.i32(100).i32(100);
    want.raw({0x55, 0x40, 0xAA, 0x80});
    want.i32(0).i32(0);
    want.u8(1).f64(0.0).f64(0.0).f64(0.1).f64(0.02).u8(1);
    EXPECT_EQ(StoreRecord(*b, 72), want.b);
    // Level 71 is the same with rows rounded down: one byte per row.
    std::vector<BYTE> l71 = want.b;
    const std::size_t rows = 4 + 4 + 24 + 40 + 4 + 16 + 4 + 12 + 1024 + 8;
    l71.erase(l71.begin() + static_cast<std::ptrdiff_t>(rows), l71.begin() + static_cast<std::ptrdiff_t>(rows + 4));
    l71.insert(l71.begin() + static_cast<std::ptrdiff_t>(rows), {0x55, 0xAA});
    EXPECT_EQ(StoreRecord(*b, 71), l71);
}

// Level 107, an 8-bit image: the plain form (only 24-bit images are
// compressed) with its palette, then the base part of the 100 levels.
TEST_F(BitmapIo, Level107RecordIsLaidOutFieldByField)
{
    g_rasterUseCompression = 1;
    auto b = MakeBitmap(MakePicture(8, 3, 2));
    b->m_pImage->m_title = "T";
    b->m_pImage->m_created = CTime(1234567890);
    Bytes want;
    want.i32(1).i32(0).str("").str("T").str("");
    want.i32(0);
    want.i32(3).i32(2).i32(3).i32(2).i32(4).i32(4);
    want.i32(0).i32(0).i32(300).i32(0).i32(0).i32(200).i32(300).i32(200).i32(150).i32(100);
    want.i32(1).i32(0).i32(0).i32(300).i32(200).i32(0);
    want.i32(8).i32(3).i32(2).i32(1);
    want.i64(1234567890).f64(0.0).i32(0);
    want.i32(1);
    for (int i = 0; i < 256; ++i) want.raw({(i * 53 + 7) & 0xFF, (i * 29 + 100) & 0xFF, (255 - i * 11) & 0xFF, 0});
    want.i32(100).i32(100);
    want.raw({0, 7, 14, 3, 10, 17});
    want.i32(0).i32(0);
    want.i32(0).i32(1).i32(0).i32(0).f32(10.0f).i32(0).u8(1).f64(0.0).f64(0.0).f64(0.03).f64(0.02).u8(1);
    EXPECT_EQ(StoreRecord(*b, 107), want.b);
}

// The compressed pixels are a PNG file that the reference checker accepts.
TEST_F(BitmapIo, CompressedPixelsAreAValidPng)
{
    g_rasterUseCompression = 1;
    auto b = MakeBitmap(MakePicture(24, 40, 30, 150, 150));
    const std::vector<BYTE> record = StoreRecord(*b, 107);
    const BYTE sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto at = std::search(record.begin(), record.end(), sig, sig + 8);
    ASSERT_NE(at, record.end());
    int count = 0;
    std::memcpy(&count, &*(at - 4), 4);
    int result = 0;
    std::memcpy(&result, &*(at - 8), 4);
    EXPECT_EQ(result, 1);
    ASSERT_LE(static_cast<std::size_t>(count), static_cast<std::size_t>(record.end() - at));
    const std::vector<BYTE> png(at, at + count);
    RasterImage decoded;
    ASSERT_EQ(imaging::LoadImage(png.data(), png.size(), decoded), imaging::CodecError::None);
    ExpectSamePicture(b->m_pImage->m_bitmap, decoded);
    if (HaveTool("pngcheck")) {
        const auto file = TestDir("blob") / "pixels.png";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), count);
        const auto [rc, out] = RunCommand("pngcheck '" + file.string() + "'");
        EXPECT_EQ(rc, 0) << out;
    }
}

// A stored state other than 1 is the whole record; read back it is the
// whole record again and the element reports it.
TEST_F(BitmapIo, StateOtherThanOneIsStoredAlone)
{
    for (int state : {0, 5, -3}) {
        for (int level : kLevels) {
            auto b = MakeBitmap(MakePicture(8, 3, 2));
            b->m_imageState = state;
            const std::vector<BYTE> record = StoreRecord(*b, level);
            ASSERT_EQ(record.size(), 4u);
            int v = 0;
            std::memcpy(&v, record.data(), 4);
            EXPECT_EQ(v, state);
            EBitmap back;
            back.m_formatLevel = level;
            CArchive in(record.data(), record.size());
            back.Serialize(in);
            EXPECT_EQ(back.m_imageState, state);
            EXPECT_EQ(in.BytesRemaining(), 0u) << "nothing stepped back, nothing read past";
        }
    }
}

// A mask survives at every level; a masked image read at level 80 is named
// as the oldest forms name it; mask paths of three points or fewer are left
// out by a document load.
TEST_F(BitmapIo, MasksAtEveryLevel)
{
    for (int level : kLevels) {
        SCOPED_TRACE(level);
        auto b = Rich(24);
        auto mask = std::make_unique<EPicture>(0);
        auto square = MakePolygon({CPoint(2600, -300), CPoint(3000, -300), CPoint(3000, 0), CPoint(2600, 0)});
        auto triangle = std::make_unique<EPath>();
        triangle->m_kinds = {kNodeMove, kNodeLine, kNodeLine};
        triangle->m_points = {CPoint(2500, -400), CPoint(2700, -400), CPoint(2600, -350)};
        triangle->RecalcBounds(1);
        mask->AddElement(square.get(), nullptr);
        mask->AddElement(triangle.get(), nullptr);
        mask->RecalcBounds(1);
        b->m_pClipMask = mask.release();
        b->m_hasClipMask = 1;
        const std::vector<BYTE> first = StoreObject(*b, level);
        auto loaded = LoadObject(first);
        EBitmap* back = AsBitmap(loaded);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->m_hasClipMask, 1);
        ASSERT_EQ(back->m_pClipMask->GetCount(), 1) << "the three-point path is dropped";
        EXPECT_EQ(static_cast<EPath*>(back->m_pClipMask->GetAt(0))->m_points, square->m_points);
        if (level == 80 || level == 72 || level == 71) {
            EXPECT_EQ(back->m_pImage->m_title, CString("OSTRAVINE region"));
        }
    }
}

// Compressed pixels this program cannot decode leave the element without an
// image, with a clear message, and the rest of the document still reads.
TEST_F(BitmapIo, UndecodableCompressedPixelsDropTheImageNotTheDocument)
{
    g_rasterUseCompression = 1;
    auto b = MakeBitmap(MakePicture(24, 8, 8));
    std::vector<BYTE> record = StoreRecord(*b, 107);
    const BYTE sig[4] = {0x89, 'P', 'N', 'G'};
    auto at = std::search(record.begin(), record.end(), sig, sig + 4);
    ASSERT_NE(at, record.end());
    at[0] = 'L';  // some other program's compressed form
    at[1] = 'E';
    record.insert(record.end(), {9, 9, 9, 9});  // what follows the element
    EBitmap back;
    back.m_formatLevel = 107;
    CArchive in(record.data(), record.size());
    back.Serialize(in);
    EXPECT_EQ(back.m_imageState, 0);
    EXPECT_EQ(in.BytesRemaining(), 4u) << "the element's whole record was read";
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(IDS_IMAGE_UNREADABLE_IN_DRAWING));
}

// Old documents carry whole image files; they are read from memory.
TEST_F(BitmapIo, OldFormsCarryWholeImageFiles)
{
    const RasterImage pic = MakePicture(24, 6, 4, 0, 0);
    std::vector<std::uint8_t> bmp;
    ASSERT_EQ(imaging::SaveImage(pic, imaging::ImageFormat::Bmp, -1, bmp), imaging::CodecError::None);
    for (int level : {1, 5}) {
        Bytes rec;
        if (level == 5) rec.i32(0);  // no mask
        rec.i32(6).i32(4).i32(6).i32(4).i32(8).i32(8);
        rec.i32(0).i32(0).i32(60000).i32(0).i32(0).i32(40000).i32(60000).i32(40000).i32(30000).i32(20000);
        rec.i32(1).i32(0).i32(0).i32(60000).i32(40000).i32(0);
        rec.i32(24).i32(1).i32(1).i32(static_cast<int>(bmp.size()));
        rec.b.insert(rec.b.end(), bmp.begin(), bmp.end());
        rec.i32(0).i32(0);
        // The base part: a version first at level 1, the printable flag at 3 to 7.
        if (level == 1)
            rec.i32(2).f64(0.0).f64(0.0).f64(6.0).f64(4.0).u8(1);
        else
            rec.u8(1).f64(0.0).f64(0.0).f64(6.0).f64(4.0).u8(1);
        EBitmap back;
        back.m_formatLevel = level;
        CArchive in(rec.b.data(), rec.b.size());
        back.Serialize(in);
        EXPECT_EQ(in.BytesRemaining(), 0u);
        EXPECT_EQ(back.m_imageState, 1);
        ExpectSamePicture(pic, back.m_pImage->m_bitmap);
        EXPECT_EQ(back.m_pImage->m_title, CString("OSTRAVINE"));
    }
}

// The comment file travels with the element; its stored name can only name
// a file in the Media folder.
TEST_F(BitmapIo, CommentFilesStayInTheMediaFolder)
{
    ScratchMedia media("io");
    {
        std::ofstream(media.Folder() / "voice.wav", std::ios::binary) << "RIFFdata";
    }
    auto b = MakeBitmap(MakePicture(8, 4, 4));
    b->m_pImage->m_commentFile = CStringFromPath(media.Folder() / "voice.wav");
    std::vector<BYTE> record = StoreRecord(*b, 107);
    {
        EBitmap back;
        back.m_formatLevel = 107;
        CArchive in(record.data(), record.size());
        back.Serialize(in);
        const std::filesystem::path got = PathFromCString(back.m_pImage->m_commentFile);
        EXPECT_EQ(got.parent_path(), media.Folder());
        EXPECT_EQ(got.filename(), "voic1.wav");
        std::ifstream f(got, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(f)), {});
        EXPECT_EQ(content, "RIFFdata");
    }
    // A stored name with folders in it keeps only its last part.
    const std::string hostile = "..\\..\\..\\escape.wav";
    const std::string plain = "voice.wav";
    auto it = std::search(record.begin(), record.end(), plain.begin(), plain.end());
    ASSERT_NE(it, record.end());
    const std::size_t at = static_cast<std::size_t>(it - record.begin());
    record[at - 1] = static_cast<BYTE>(hostile.size());
    record.erase(record.begin() + static_cast<std::ptrdiff_t>(at), record.begin() + static_cast<std::ptrdiff_t>(at + plain.size()));
    record.insert(record.begin() + static_cast<std::ptrdiff_t>(at), hostile.begin(), hostile.end());
    EBitmap back;
    back.m_formatLevel = 107;
    CArchive in(record.data(), record.size());
    back.Serialize(in);
    EXPECT_EQ(PathFromCString(back.m_pImage->m_commentFile), media.Folder() / "escape.wav");
    EXPECT_FALSE(std::filesystem::exists(media.Folder().parent_path().parent_path() / "escape.wav"));
}

// Clipboard blocks carry the same picture, geometry and mask (paths of any
// size kept); a comment file is copied only from the Media folder.
TEST_F(BitmapIo, ClipboardBlocksRoundTrip)
{
    ScratchMedia media("blocks");
    for (int level : {90, 100, 107}) {
        for (int bpp : {1, 8, 24}) {
            SCOPED_TRACE(::testing::Message() << level << " " << bpp);
            {
                std::ofstream(media.Folder() / "note.wav", std::ios::binary) << "abc";
            }
            auto b = Rich(bpp);
            b->m_pImage->m_commentFile = CStringFromPath(media.Folder() / "note.wav");
            auto mask = std::make_unique<EPicture>(0);
            auto tri = MakePolygon({CPoint(2500, -400), CPoint(2900, -400), CPoint(2600, 0)});
            tri->m_kinds.resize(3);
            tri->m_points.resize(3);
            mask->AddElement(tri.get(), nullptr);
            b->m_pClipMask = mask.release();
            b->m_hasClipMask = 1;
            const std::vector<BYTE> blocks = StoreBlocks(*b, level);
            EBitmap back;
            LoadBlocks(back, blocks);
            ExpectSamePicture(b->m_pImage->m_bitmap, back.m_pImage->m_bitmap);
            ExpectSameGeometry(*b, back);
            ASSERT_EQ(back.m_hasClipMask, 1);
            EXPECT_EQ(back.m_pClipMask->GetCount(), 1) << "a three-point path is kept by a paste";
            EXPECT_EQ(back.m_pImage->m_title, CString("Window sign"));
            EXPECT_EQ(PathFromCString(back.m_pImage->m_commentFile).parent_path(), media.Folder());
            EXPECT_NE(back.m_pImage->m_commentFile, b->m_pImage->m_commentFile);
            EXPECT_EQ(StoreBlocks(back, level).size(), blocks.size());
        }
    }
    // A comment path outside the Media folder is not copied by a paste.
    const auto outside = TestDir("blocks_outside") / "secret.wav";
    {
        std::ofstream(outside, std::ios::binary) << "x";
    }
    auto b = MakeBitmap(MakePicture(8, 2, 2));
    b->m_pImage->m_commentFile = CStringFromPath(outside);
    EBitmap back;
    LoadBlocks(back, StoreBlocks(*b, 107));
    EXPECT_TRUE(back.m_pImage->m_commentFile.IsEmpty());
    // Other levels carry no image in their blocks.
    EBitmap none;
    LoadBlocks(none, StoreBlocks(*b, 80));
    EXPECT_FALSE(none.m_pImage->m_bitmap.IsAllocated());
}

}  // namespace bitmap_io_test
