// Damaged image and group records: cut short or with bytes changed, they
// fail with the archive's error or load something sane; never a crash, and
// never an allocation the data cannot back.
#include "elements/format_level.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"
#include "platform/tests/fuzz_campaign.h"

#include <algorithm>
#include <random>

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace robust_test {

namespace {

// Loads a record at the level; true when it loaded, false when it failed
// with the program's own error.
bool TryLoad(SElem& element, int level, const std::vector<BYTE>& bytes)
{
    element.m_formatLevel = level;
    try {
        CArchive in(bytes.data(), bytes.size());
        element.Serialize(in);
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool TryBlocks(SElem& element, const std::vector<BYTE>& bytes)
{
    try {
        CMemFile f(bytes);
        element.ReadAttributeBlock(&f, nullptr);
        return true;
    } catch (const CException&) {
        return false;
    }
}

void PutInt(std::vector<BYTE>& b, int v)
{
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<BYTE>((static_cast<unsigned>(v) >> (8 * k)) & 0xFF));
}

}  // namespace

TEST(RasterRobust, CutAndChangedImageRecords)
{
    LevelScope scope;
    ScopedMessageRecorder messages;
    ScratchMedia media("robust");
    for (int compressed : {0, 1}) {
        g_rasterUseCompression = compressed;
        for (int level : {71, 72, 90, 107}) {
            for (int bpp : {1, 24}) {
                auto src = MakeBitmap(MakePicture(bpp, 5, 3));
                auto mask = std::make_unique<EPicture>(0);
                auto sq = MakePolygon({CPoint(0, 0), CPoint(30, 0), CPoint(30, 20), CPoint(0, 20)});
                mask->AddElement(sq.get(), nullptr);
                src->m_pClipMask = mask.release();
                src->m_hasClipMask = 1;
                const std::vector<BYTE> good = StoreRecord(*src, level);
                for (std::size_t cut = 0; cut < good.size(); cut += 3) {
                    EBitmap b;
                    EXPECT_FALSE(TryLoad(b, level, std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))))
                        << "cut at " << cut << " of level " << level;
                }
                for (std::size_t i = 0; i < good.size(); ++i) {
                    for (BYTE x : {BYTE(0x80), BYTE(0xFF)}) {
                        std::vector<BYTE> bad = good;
                        bad[i] ^= x;
                        EBitmap b;
                        if (TryLoad(b, level, bad) && b.m_imageState == 1 && b.m_pImage->m_bitmap.IsAllocated()) {
                            EXPECT_GT(b.m_pImage->m_bitmap.Width(), 0);
                        }
                    }
                }
                const std::vector<BYTE> blocks = StoreBlocks(*src, level);
                for (std::size_t i = 0; i < blocks.size(); i += 2) {
                    std::vector<BYTE> bad = blocks;
                    bad[i] ^= 0xFF;
                    EBitmap b;
                    TryBlocks(b, bad);
                    EBitmap c;
                    TryBlocks(c, std::vector<BYTE>(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(i)));
                }
            }
        }
    }
}

// Sizes and counts beyond what the data holds are refused before allocating.
TEST(RasterRobust, HugeAnnouncementsAreRefused)
{
    LevelScope scope;
    auto src = MakeBitmap(MakePicture(24, 4, 4));
    std::vector<BYTE> good = StoreRecord(*src, 72);
    // Width and height follow the state, the mask flag and the 20 ints of geometry.
    const std::size_t at = 4 + 4 + 4 * 20 + 4;
    for (int w : {60000, 2000000000, -5}) {
        std::vector<BYTE> bad = good;
        std::memcpy(&bad[at], &w, 4);
        std::memcpy(&bad[at + 4], &w, 4);
        EBitmap b;
        EXPECT_FALSE(TryLoad(b, 72, bad)) << w;
    }
    // A group announcing two billion children.
    std::vector<BYTE> rec;
    PutInt(rec, 0);
    PutInt(rec, 2000000000);
    EPicture g(0);
    EXPECT_FALSE(TryLoad(g, 80, rec));
}

// Groups nested far deeper than any drawing are refused, not recursed into.
TEST(RasterRobust, DeepNestingIsBounded)
{
    LevelScope scope;
    std::vector<BYTE> rec;
    for (int i = 0; i < 100000; ++i) {
        PutInt(rec, 0);  // kind
        PutInt(rec, 1);  // one child
        PutInt(rec, 5);  // a group
    }
    EPicture g(0);
    EXPECT_FALSE(TryLoad(g, 80, rec));
    // The same in clipboard blocks.
    std::vector<BYTE> blocks;
    for (int i = 0; i < 100000; ++i) {
        for (const char* m : {"DEB"}) blocks.insert(blocks.end(), m, m + 3);
        PutInt(blocks, 90);
        PutInt(blocks, 0);
        blocks.insert(blocks.end(), {'F', 'I', 'N'});  // the base element's blocks end
        blocks.insert(blocks.end(), {'D', 'E', 'B'});
        PutInt(blocks, 90);
        PutInt(blocks, 0);
        PutInt(blocks, 0);
        PutInt(blocks, 1);
        PutInt(blocks, 5);
    }
    EPicture h(0);
    EXPECT_FALSE(TryBlocks(h, blocks));
    // Moderate nesting reads.
    std::vector<BYTE> ok;
    EPicture inner(0);
    EPicture* cur = &inner;
    std::vector<std::unique_ptr<EPicture>> keep;
    for (int i = 0; i < 30; ++i) {
        auto next = std::make_unique<EPicture>(0);
        cur->AdoptElement(next.get());
        cur = next.release();
    }
    auto loaded = LoadObject(StoreObject(inner, 80));
    ASSERT_NE(loaded, nullptr);
}

// Group records and blocks with their children, damaged the same ways.
TEST(RasterRobust, CutAndChangedGroupRecords)
{
    LevelScope scope;
    ScopedMessageRecorder messages;
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 100, 100);
    auto img = MakeBitmap(MakePicture(8, 3, 2));
    EPicture inner(1);
    inner.AddElement(a.get(), nullptr);
    g.AddElement(a.get(), nullptr);
    g.AddElement(img.get(), nullptr);
    g.AddElement(&inner, nullptr);
    g.RecalcBounds(1);
    for (int level : {80, 90, 107}) {
        const std::vector<BYTE> good = level < 100 ? StoreRecord(g, level) : StoreObject(g, level);
        for (std::size_t i = 0; i < good.size(); ++i) {
            std::vector<BYTE> bad = good;
            bad[i] ^= 0xFF;
            if (level < 100) {
                EPicture back(0);
                TryLoad(back, level, bad);
                EPicture cut(0);
                EXPECT_FALSE(TryLoad(cut, level, std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(i))));
            } else {
                try {
                    CArchive in(bad.data(), bad.size());
                    std::unique_ptr<CObject> obj(in.ReadObject(RUNTIME_CLASS(SElem)));
                } catch (const CException&) {
                }
                g_oldFileFlag = false;
            }
        }
        const std::vector<BYTE> blocks = StoreBlocks(g, level);
        for (std::size_t i = 0; i < blocks.size(); i += 3) {
            std::vector<BYTE> bad = blocks;
            bad[i] ^= 0x5A;
            EPicture back(0);
            TryBlocks(back, bad);
        }
    }
}

// Image and group records damaged several ways at once (sizes and counts
// blown up, spans cut out or repeated, ends cut off), at the oldest and the
// current level: each loads or fails with the archive's error, and a loaded
// image has the pixels its size needs.
TEST(RasterRobust, RandomlyDamagedRecordsLoadWholeOrFail)
{
    LevelScope scope;
    ScopedMessageRecorder messages;
    ScratchMedia media("random");
    auto img = MakeBitmap(MakePicture(24, 7, 5));
    auto mask = std::make_unique<EPicture>(0);
    auto sq = MakePolygon({CPoint(0, 0), CPoint(30, 0), CPoint(30, 20), CPoint(0, 20)});
    mask->AddElement(sq.get(), nullptr);
    img->m_pClipMask = mask.release();
    img->m_hasClipMask = 1;
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 100, 100);
    g.AddElement(a.get(), nullptr);
    g.AddElement(img.get(), nullptr);
    g.RecalcBounds(1);
    struct Seed {
        std::string bytes;
        int level;
        bool group;
    };
    std::vector<Seed> seeds;
    for (int compressed : {0, 1}) {
        g_rasterUseCompression = compressed;
        for (int level : {72, 107}) {
            const std::vector<BYTE> r = StoreRecord(*img, level);
            seeds.push_back({std::string(r.begin(), r.end()), level, false});
        }
    }
    const std::vector<BYTE> gr = StoreRecord(g, 90);
    seeds.push_back({std::string(gr.begin(), gr.end()), 90, true});
    std::mt19937 random(fuzzcampaign::Seed(515));
    for (fuzzcampaign::FuzzRounds rounds("image records", 600); rounds.More();) {
        const Seed& seed = seeds[static_cast<std::size_t>(rounds.Index()) % seeds.size()];
        std::string text = seed.bytes;
        fuzzcampaign::Mutate(text, random);
        const std::vector<BYTE> bad(text.begin(), text.end());
        if (seed.group) {
            EPicture back(0);
            TryLoad(back, seed.level, bad);
        } else {
            EBitmap b;
            if (TryLoad(b, seed.level, bad) && b.m_imageState == 1 && b.m_pImage && b.m_pImage->m_bitmap.IsAllocated()) {
                ASSERT_GT(b.m_pImage->m_bitmap.Width(), 0) << "round " << rounds.Index();
                ASSERT_GT(b.m_pImage->m_bitmap.Height(), 0) << "round " << rounds.Index();
            }
        }
        g_oldFileFlag = false;
    }
}

// A child that refers back to an element read before it would be held
// twice (and freed twice): the record is refused instead. The group is
// object 2 of its record and its first child object 4.
TEST(RasterRobust, AChildReferringToAnElementReadBeforeIsRefused)
{
    LevelScope scope;
    ScopedMessageRecorder messages;
    auto a = MakeRectPath(0, 0, 100, 100);
    EPicture g(0);
    g.AddElement(a.get(), nullptr);
    g.RecalcBounds(1);
    const std::vector<BYTE> whole = StoreObject(g, 107);
    const std::vector<BYTE> child = StoreObject(*g.GetLast(), 107);
    const auto at = std::search(whole.begin(), whole.end(), child.begin(), child.end());
    ASSERT_NE(at, whole.end());
    const std::size_t start = static_cast<std::size_t>(at - whole.begin());
    ASSERT_GE(start, 4u);
    ASSERT_EQ(whole[start - 4], 1) << "the child count stands before the child";
    for (BYTE target : {BYTE(4), BYTE(2)}) {
        SCOPED_TRACE(target == 4 ? "the first child again" : "the group itself");
        std::vector<BYTE> bytes = whole;
        bytes[start - 4] = 2;
        const std::vector<BYTE> reference = {target, 0};
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(start + child.size()), reference.begin(),
                     reference.end());
        CArchive in(bytes.data(), bytes.size());
        std::unique_ptr<CObject> read;
        EXPECT_THROW(read.reset(in.ReadObject(RUNTIME_CLASS(SElem))), CArchiveException);
        g_oldFileFlag = false;
    }
}

}  // namespace robust_test
