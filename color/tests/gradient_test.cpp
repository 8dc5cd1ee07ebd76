/*
 * Checks SGradient apart from drawing: default state, angle arithmetic, mirroring, colour ramps,
 * copying and two stored forms. The archive form goes through Store and Load, the tagged form
 * through WriteTagged and ReadFromFile. Expected or damaged streams are put together by hand with
 * Bytes, then compared with what was written or fed to the reader. Writing depends on the global
 * g_formatLevel, which LevelScope puts back afterwards, while an archive load takes its level from
 * the gradient's own m_loadLevel, so a round trip must give both sides the same level.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "color/format_level.h"
#include "color/gradient.h"
#include "color/tests/record_bytes.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace gradient_test {

namespace {

// Puts the global level back to 107 on leaving the scope, whatever it was before, so a test that
// writes at an old level cannot affect the next one.
struct LevelScope {
    ~LevelScope() { g_formatLevel = 107; }
};

struct Bytes : RecordBytes<Bytes> {
    // One stop as both stored forms hold it: position, colour, then the reserved integer, here 0.
    // It returns the object so that calls can be chained.
    Bytes& Stop(double pos, COLORREF c) { return Put(pos).Put(c).Put(0); }
};

// The gradient is not const because storing can change it: a kind of 2 becomes 4 in memory.
std::vector<BYTE> Store(SGradient& g, int level)
{
    LevelScope scope;  // also when the store throws
    return StoreAtLevel(g, level);
}

// Returns the number of bytes left unread, so a result of 0 shows that the loader consumed exactly
// the record and would leave a following one aligned.
size_t Load(SGradient& g, const std::vector<BYTE>& bytes, int level)
{
    CArchive ar(bytes.data(), bytes.size());
    g.m_loadLevel = level;
    g.Serialize(ar);
    return static_cast<size_t>(ar.BytesRemaining());
}

// An image whose every pixel differs: row y, byte x holds y * 16 + x.
void FillImage(SGradient& g, int w, int h, int bpp)
{
    g.m_kind = SGradient::Image;
    g.m_imageSize = CSize(5000, 2500);
    // 256 entries of 4 bytes, handed over for depths up to 8 bits only; the tests later expect a
    // palette of 1024 bytes or none.
    std::vector<BYTE> pal(1024);
    for (size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<BYTE>(i * 7);
    g.m_image.Create(w, h, bpp, 1, bpp <= 8 ? &pal : nullptr, 1);
    g.m_image.xResolution = 300;
    g.m_image.yResolution = 150;
    for (int y = 0; y < h; ++y)
        for (size_t x = 0; x < g.m_image.rows[static_cast<size_t>(y)].size(); ++x)
            g.m_image.rows[static_cast<size_t>(y)][x] = static_cast<BYTE>(y * 16 + static_cast<int>(x));
}

TEST(Gradient, DefaultStopsAndMembers)
{
    SGradient g;
    ASSERT_EQ(g.m_colors.size(), 4u);
    // Positions repeat at both ends: black and green share 0, red and white share 100. Order in
    // the list therefore matters, as position alone does not tell the stops of a pair apart.
    const struct {
        double pos;
        COLORREF c;
    } expected[] = {{0, RGB(0, 0, 0)}, {0, RGB(0, 255, 0)}, {100, RGB(255, 0, 0)}, {100, RGB(255, 255, 255)}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.m_colors[i].m_position, expected[i].pos);
        EXPECT_EQ(g.m_colors[i].m_color, expected[i].c);
    }
    EXPECT_EQ(g.m_kind, 0);
    EXPECT_EQ(g.m_tile, 1);
    EXPECT_EQ(g.m_angle, 0);
    EXPECT_EQ(g.m_level, 0);
    EXPECT_EQ(g.m_levelMax, 50);
    EXPECT_FALSE(g.m_image.allocated);
    EXPECT_THROW(g.m_colors.at(4), std::out_of_range);
}

TEST(Gradient, Rotate)
{
    struct Case {
        int start;
        double by;
        // The sum is wrapped into 0 to 359 and its fraction cut towards zero: 0 - 370 gives -10
        // and then 350, 180 + 179.99 gives 359, and 0 - 0.5 gives 0 rather than 359.
        int out;
    } cases[] = {{0, -370, 350}, {0, 725, 5}, {0, 359.9, 359}, {10, -10, 0}, {350, 20, 10},
                 {0, -0.5, 0},   {0, 360, 0}, {90, -720, 90},  {180, 179.99, 359}};
    for (const Case& c : cases) {
        SGradient g;
        g.m_angle = c.start;
        g.Rotate(c.by);
        EXPECT_EQ(g.m_angle, c.out) << c.start << " + " << c.by;
    }
}

TEST(Gradient, Mirror)
{
    struct Case {
        int kind, angle;
        BOOL lr, tb;
        // For kinds 0 and 4, left-right gives 180 - angle, plus 360 when negative: 200 becomes
        // -20, then 340. Top-bottom gives 360 - angle, so 0 becomes 360 and is not wrapped. With
        // both flags set the angle stays as it was, and kinds 1 and 2 ignore mirroring.
        int out;
    } cases[] = {
        {0, 0, 0, 1, 360},   {0, 30, 1, 0, 150},  {0, 180, 1, 0, 0},  {0, 360, 1, 0, 180},
        {0, 200, 1, 0, 340}, {4, 45, 0, 1, 315},  {4, 45, 1, 0, 135}, {1, 45, 1, 0, 45},
        {1, 45, 0, 1, 45},   {0, 30, 1, 1, 30},   {2, 30, 1, 0, 30},
    };
    for (const Case& c : cases) {
        SGradient g;
        g.m_kind = c.kind;
        g.m_angle = c.angle;
        g.Mirror(c.lr, c.tb);
        EXPECT_EQ(g.m_angle, c.out) << c.kind << " " << c.angle;
    }
}

TEST(Gradient, MirrorOfAnImageReversesAndFlipsPixels)
{
    struct Case {
        int bpp, w;
        // Pixels are reversed, not bytes. At 24 bits each triple moves whole with its inner order
        // kept. At 1 bit the ten used bits 1011000001 become 1000001101, and the six padding bits
        // stay at the end of the row; at 4 bits the nibbles 1, 2, 3 become 3, 2, 1.
        std::vector<BYTE> row, reversed;
    } cases[] = {
        {8, 3, {1, 2, 3}, {3, 2, 1}},
        {24, 2, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
        {1, 10, {0b10110000, 0b01000000}, {0b10000011, 0b01000000}},
        {4, 3, {0x12, 0x30}, {0x32, 0x10}},
    };
    for (const Case& c : cases) {
        SGradient g;
        g.m_kind = SGradient::Image;
        g.m_image.Create(c.w, 2, c.bpp, 0, nullptr, 1);
        g.m_image.rows[0] = c.row;
        // A filler that differs from the first row, so the vertical flip below can be seen to move
        // the reversed row from index 0 to index 1.
        g.m_image.rows[1] = std::vector<BYTE>(c.row.size(), 0xEE);
        g.Mirror(1, 0);
        EXPECT_EQ(g.m_image.rows[0], c.reversed) << c.bpp;
        g.Mirror(0, 1);
        EXPECT_EQ(g.m_image.rows[1], c.reversed) << c.bpp;
    }
}

TEST(Gradient, ColorRamp)
{
    SGradient g;
    std::vector<DWORD> ramp = {123};
    // Equal colours have no distance to divide, yet still give two entries. The FALSE at the end
    // replaces the old content, so the 123 disappears.
    g.BuildColorRamp(5, 10, 20, 30, 10, 20, 30, &ramp, FALSE);
    ASSERT_EQ(ramp.size(), 2u);
    EXPECT_EQ(ramp[0], RGB(10, 20, 30));
    EXPECT_EQ(ramp[1], RGB(10, 20, 30));

    struct Case {
        int length;
        // Lengths of 10 or less, and those above 100, are treated as 100; between them the length
        // itself is the limit on the number of colours.
        size_t size;
    } cases[] = {{5, 100}, {10, 100}, {11, 11}, {50, 50}, {99, 99}, {100, 100}, {500, 100}};
    for (const Case& c : cases) {
        g.BuildColorRamp(c.length, 0, 0, 0, 255, 255, 255, &ramp, FALSE);
        // 441 steps resampled: about the limit, the first colour always in.
        EXPECT_NEAR(static_cast<double>(ramp.size()), static_cast<double>(c.size), 1.0) << c.length;
        EXPECT_EQ(ramp.front(), RGB(0, 0, 0));
        // Resampling stops short of the end colour, unlike the short ramp below, which ends on it
        // exactly.
        EXPECT_NE(ramp.back(), RGB(255, 255, 255));
    }
    // A short ramp is appended whole.
    ramp = {7};
    // The colour distance is sqrt(9 + 16) = 5 steps, well under the limit of 50, so nothing is
    // resampled. TRUE keeps what the vector already holds.
    g.BuildColorRamp(50, 0, 0, 0, 3, 4, 0, &ramp, TRUE);
    ASSERT_EQ(ramp.size(), 7u);  // the kept entry plus 5 + 1 colours
    EXPECT_EQ(ramp[0], 7u);
    EXPECT_EQ(ramp[1], RGB(0, 0, 0));
    EXPECT_EQ(ramp[3], RGB(1, 1, 0));  // 2 * 3 / 5 and 2 * 4 / 5 truncate
    EXPECT_EQ(ramp[6], RGB(3, 4, 0));
}

TEST(Gradient, RampBounds)
{
    struct Case {
        RECT in, out;
    } cases[] = {
        {{0, 0, 100, 50}, {-5, -30, 105, 80}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{-10, -10, 10, 10}, {-14, -14, 14, 14}},
    };
    for (const Case& c : cases) {
        const RECT r = SGradient::GetRampBounds(c.in);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

TEST(Gradient, CloneIsIndependentAndOwnsItsImage)
{
    SGradient g;
    g.m_angle = 12;
    g.m_level = 3;
    g.m_tile = 0;
    g.m_loadLevel = 80;
    FillImage(g, 4, 3, 8);
    std::unique_ptr<SGradient> c(g.Clone());
    EXPECT_EQ(c->m_angle, 12);
    EXPECT_EQ(c->m_level, 3);
    EXPECT_EQ(c->m_tile, 0);
    EXPECT_EQ(c->m_kind, SGradient::Image);
    EXPECT_EQ(c->m_imageSize, CSize(5000, 2500));
    EXPECT_EQ(c->m_image.rows, g.m_image.rows);
    // Releasing the clone's image must leave the source's rows in place; shared pixels would show
    // up here.
    c->m_image.Release();
    EXPECT_TRUE(g.m_image.allocated);
    EXPECT_EQ(g.m_image.rows.size(), 3u);

    SGradient copy(g);
    EXPECT_EQ(copy.m_image.rows, g.m_image.rows);
    copy.m_colors.clear();
    EXPECT_EQ(g.m_colors.size(), 4u);
}

TEST(GradientArchive, LayoutPerLevel)
{
    SGradient g;
    g.m_angle = 45;
    g.m_level = 7;
    g.m_kind = SGradient::Circular;
    g.m_tile = 0;
    Bytes body;
    // The stop count is a 16-bit word in the archive form, whereas the tagged form uses a full
    // integer. After the stops come level, kind and tile.
    body.Put(45).Put(WORD(4));
    for (const auto& s : g.m_colors) body.Stop(s.m_position, s.m_color);
    body.Put(7).Put(1).Put(0);

    EXPECT_EQ(Store(g, 80), body.b);
    EXPECT_EQ(Store(g, 71), body.b);
    // At level 105 the same body follows one extra integer, 0. Level 95 writes nothing at all.
    Bytes extended;
    extended.Put(0);
    extended.b.insert(extended.b.end(), body.b.begin(), body.b.end());
    EXPECT_EQ(Store(g, 105), extended.b);
    EXPECT_TRUE(Store(g, 95).empty());
}

TEST(GradientArchive, RoundTripAtEveryLevel)
{
    for (int level : {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107}) {
        SGradient g;
        g.m_angle = 200;
        g.m_level = 9;
        g.m_kind = SGradient::Rectangular;
        // Appended behind the stops at 100 on purpose: the stops come back in list order, not
        // sorted by position, and the reserved 77 survives.
        g.m_colors.push_back({50.0, RGB(1, 2, 3), 77});
        const std::vector<BYTE> bytes = Store(g, level);
        SGradient back;
        EXPECT_EQ(Load(back, bytes, level), 0u) << level;
        EXPECT_EQ(back.m_angle, 200);
        EXPECT_EQ(back.m_level, 9);
        EXPECT_EQ(back.m_kind, SGradient::Rectangular);
        ASSERT_EQ(back.m_colors.size(), 5u);
        EXPECT_EQ(back.m_colors[4].m_color, RGB(1, 2, 3));
        EXPECT_EQ(back.m_colors[4].m_reserved, 77);
    }
}

TEST(GradientArchive, KindTwoIsWrittenAsTwoAndHeldAsFour)
{
    SGradient g;
    g.m_kind = SGradient::OldRectangular;
    const std::vector<BYTE> bytes = Store(g, 80);
    EXPECT_EQ(g.m_kind, SGradient::Rectangular);
    int stored = 0;
    // Kind and tile are the last two 4-byte integers, so the kind starts 8 bytes before the end.
    // The file keeps the old value 2 although the object in memory has changed to 4.
    std::memcpy(&stored, bytes.data() + bytes.size() - 8, 4);
    EXPECT_EQ(stored, 2);
    SGradient back;
    Load(back, bytes, 80);
    EXPECT_EQ(back.m_kind, SGradient::Rectangular);

    // Also at a level that carries nothing.
    SGradient unknown;
    unknown.m_kind = SGradient::OldRectangular;
    unknown.m_angle = -30;
    EXPECT_TRUE(Store(unknown, 95).empty());
    EXPECT_EQ(unknown.m_kind, SGradient::Rectangular);
    unknown.m_kind = SGradient::OldRectangular;
    // No data is read at this level, but the load still converts kind 2 to 4 and brings the angle
    // of -30 to 330.
    EXPECT_EQ(Load(unknown, {}, 95), 0u);
    EXPECT_EQ(unknown.m_kind, SGradient::Rectangular);
    EXPECT_EQ(unknown.m_angle, 330);
}

TEST(GradientArchive, AnglesAreBroughtIntoRangeOnLoad)
{
    struct Case {
        int stored, loaded;
    } cases[] = {{-30, 330}, {370, 10}, {360, 0}, {-720, 0}, {725, 5}, {359, 359}};
    for (const Case& c : cases) {
        Bytes b;
        b.Put(c.stored).Put(WORD(2)).Stop(0, RGB(1, 1, 1)).Stop(100, RGB(2, 2, 2)).Put(0).Put(0).Put(1);
        SGradient g;
        EXPECT_EQ(Load(g, b.b, 72), 0u);
        EXPECT_EQ(g.m_angle, c.loaded) << c.stored;
        EXPECT_EQ(g.m_colors.size(), 2u);
    }
}

TEST(GradientArchive, TwoColourOldForms)
{
    // Level 0: colours A and B, level, kind; angle 0, tile 1.
    Bytes zero;
    zero.Put(int(RGB(10, 0, 0))).Put(int(RGB(0, 10, 0))).Put(4).Put(1);
    SGradient a;
    EXPECT_EQ(Load(a, zero.b, 0), 0u);
    EXPECT_EQ(a.m_kind, 1);
    EXPECT_EQ(a.m_level, 4);
    EXPECT_EQ(a.m_angle, 0);
    EXPECT_EQ(a.m_tile, 1);
    ASSERT_EQ(a.m_colors.size(), 4u);
    // The two stored colours land in the inner stops 1 and 2, at 0 and 100, between an outer black
    // and an outer white stop.
    EXPECT_EQ(a.m_colors[0].m_color, RGB(0, 0, 0));
    EXPECT_EQ(a.m_colors[1].m_color, RGB(10, 0, 0));
    EXPECT_EQ(a.m_colors[1].m_position, 0.0);
    EXPECT_EQ(a.m_colors[2].m_color, RGB(0, 10, 0));
    EXPECT_EQ(a.m_colors[2].m_position, 100.0);
    EXPECT_EQ(a.m_colors[3].m_color, RGB(255, 255, 255));

    // Levels 1 to 5: the angle first, the tile flag last.
    Bytes three;
    three.Put(-90).Put(int(RGB(1, 2, 3))).Put(int(RGB(4, 5, 6))).Put(2).Put(2).Put(0);
    SGradient b;
    EXPECT_EQ(Load(b, three.b, 3), 0u);
    // The old forms get the same corrections as the later ones: -90 becomes 270 and kind 2 becomes
    // 4.
    EXPECT_EQ(b.m_angle, 270);
    EXPECT_EQ(b.m_kind, SGradient::Rectangular);
    EXPECT_EQ(b.m_tile, 0);
    EXPECT_EQ(b.m_colors[2].m_color, RGB(4, 5, 6));

    // An embedded image file: the bytes are consumed and the gradient is linear.
    Bytes image;
    image.Put(0).Put(1).Put(2).Put(3).Put(5).Put(0);
    image.Put(10).Put(20).Put(24).Put(0).Put(3).Put(BYTE(1)).Put(BYTE(2)).Put(BYTE(3));
    SGradient c;
    EXPECT_EQ(Load(c, image.b, 1), 0u);
    EXPECT_EQ(c.m_kind, SGradient::Linear);
}

TEST(GradientArchive, ImagesRoundTripUpright)
{
    struct Case {
        int level, w, h, bpp;
        // Rows are rounded up to whole bytes without further alignment: 10 pixels at 1 bit take 2
        // bytes, 3 pixels at 24 bits take 9, and 7 pixels at 4 bits take 4.
        size_t rowBytes;
    } cases[] = {
        {71, 10, 3, 1, 2}, {80, 10, 3, 1, 2}, {90, 10, 3, 1, 2}, {107, 10, 3, 1, 2},
        {80, 3, 4, 24, 9}, {107, 3, 4, 24, 9}, {105, 5, 2, 8, 5}, {72, 7, 2, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " bpp " << c.bpp);
        SGradient g;
        FillImage(g, c.w, c.h, c.bpp);
        EXPECT_EQ(static_cast<size_t>(g.m_image.RowBytes()), c.rowBytes);
        const std::vector<BYTE> bytes = Store(g, c.level);
        SGradient back;
        EXPECT_EQ(Load(back, bytes, c.level), 0u);
        ASSERT_EQ(back.m_kind, SGradient::Image);
        EXPECT_EQ(back.m_imageSize, CSize(5000, 2500));
        EXPECT_EQ(back.m_image.width, c.w);
        EXPECT_EQ(back.m_image.height, c.h);
        EXPECT_EQ(back.m_image.viewPerspective, 1);
        EXPECT_EQ(back.m_image.rows, g.m_image.rows);
        // Resolution, colour order and palette are stored from level 90 on. Below that they come
        // back as 0 or empty, while size, pixels and viewPerspective survive at each level tried.
        const bool extended = c.level >= 90;
        EXPECT_EQ(back.m_image.xResolution, extended ? 300 : 0);
        EXPECT_EQ(back.m_image.colorOrder, extended ? 1 : 0);
        EXPECT_EQ(back.m_image.palette.size(), extended && c.bpp <= 8 ? 1024u : 0u);
    }
}

TEST(GradientArchive, AbsentImageLoadsAsLinear)
{
    Bytes b;
    // Angle, a stop count of 0, level, kind 5, tile, and then a 0 where an image would be
    // announced. The kind falls back to linear, and the zero count empties the default stops.
    b.Put(0).Put(WORD(0)).Put(0).Put(5).Put(1).Put(0);
    SGradient g;
    EXPECT_EQ(Load(g, b.b, 80), 0u);
    EXPECT_EQ(g.m_kind, SGradient::Linear);
    EXPECT_TRUE(g.m_colors.empty());
}

TEST(GradientArchive, CorruptImageHeadersAndTruncationFail)
{
    SGradient g;
    FillImage(g, 6, 5, 24);
    const std::vector<BYTE> bytes = Store(g, 107);
    // Each proper prefix must throw, the empty one included, so no cut may pass for a shorter
    // valid record.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        SGradient back;
        EXPECT_THROW(Load(back, part, 107), CArchiveException) << cut;
    }
    // A height far beyond the data is refused before the rows are made.
    Bytes b;
    b.Put(0).Put(0).Put(WORD(0)).Put(0).Put(5).Put(1);
    b.Put(1).Put(10).Put(10).Put(100).Put(0x7FFFFFFF).Put(24).Put(0).Put(0).Put(0);
    SGradient huge;
    EXPECT_THROW(Load(huge, b.b, 107), CArchiveException);
    Bytes neg;
    // The same refusal for a width of -5, here in the older layout without the leading integer.
    neg.Put(0).Put(WORD(0)).Put(0).Put(5).Put(1).Put(1).Put(10).Put(10).Put(-5).Put(3).Put(24);
    SGradient negative;
    EXPECT_THROW(Load(negative, neg.b, 80), CArchiveException);
}

// ---------------------------------------------------------------------------
// Tagged form

std::vector<BYTE> WriteTagged(SGradient& g, int level)
{
    LevelScope scope;
    // WriteToFile has no level argument, so the global must be set before the call; the scope
    // object resets it even if the write throws.
    g_formatLevel = level;
    CMemFile f;
    g.WriteToFile(&f, 0);
    return f.Data();
}

TEST(GradientTagged, LayoutAndRoundTrip)
{
    SGradient g;
    g.m_angle = -30;  // the tagged form keeps angles as they are
    g.m_kind = SGradient::OldRectangular;
    g.m_level = 6;
    g.m_tile = 0;
    const std::vector<BYTE> bytes = WriteTagged(g, 106);
    Bytes expected;
    // The integer after the level is the place of the block length, here 0. Neither the angle nor
    // the kind is corrected in this form: -30 and 2 are written, and both read back unchanged.
    expected.Text("DEB").Put(106).Put(0).Put(-30).Put(4);
    for (const auto& s : g.m_colors) expected.Stop(s.m_position, s.m_color);
    expected.Put(6).Put(2).Put(0).Text("FIN");
    EXPECT_EQ(bytes, expected.b);

    CMemFile f(bytes);
    SGradient back;
    // Emptied first, so that the four stops found at the end can only have come from the stream.
    back.m_colors.clear();
    int count = -1;
    EXPECT_EQ(back.ReadFromFile(&f, &count), 0);
    EXPECT_EQ(f.GetPosition(), bytes.size());
    EXPECT_EQ(back.m_angle, -30);
    EXPECT_EQ(back.m_kind, SGradient::OldRectangular);
    EXPECT_EQ(back.m_level, 6);
    EXPECT_EQ(back.m_tile, 0);
    EXPECT_EQ(back.m_colors.size(), 4u);
}

TEST(GradientTagged, BelowLevel90ItIsOnlyTheEndMark)
{
    for (int level : {71, 72, 80, 95}) {
        SGradient g;
        g.m_angle = 10;
        const std::vector<BYTE> bytes = WriteTagged(g, level);
        // Level 95 belongs to this group as well. Reading the bare end mark succeeds and leaves
        // the defaults, hence an angle of 0 and not the 10 set before writing.
        EXPECT_EQ(bytes, std::vector<BYTE>({'F', 'I', 'N'})) << level;
        CMemFile f(bytes);
        SGradient back;
        int count = 0;
        back.ReadFromFile(&f, &count);
        EXPECT_EQ(back.m_angle, 0);
        EXPECT_EQ(back.m_colors.size(), 4u);
    }
}

TEST(GradientTagged, ImageRoundTripAndSkippedBlocks)
{
    for (int bpp : {1, 8, 24}) {
        SGradient g;
        FillImage(g, 10, 3, bpp);
        std::vector<BYTE> bytes = WriteTagged(g, 107);
        // Put a block of an unknown level in front: it is skipped by its length.
        Bytes front;
        // Level 60, a length of 4 and a payload of 4 bytes. The reader has to pass over it and
        // carry on with the real block behind it, so one stream may hold several blocks before its
        // end mark.
        front.Text("DEB").Put(60).Put(4).Put(0x12345678);
        bytes.insert(bytes.begin(), front.b.begin(), front.b.end());
        CMemFile f(bytes);
        SGradient back;
        int count = 0;
        back.ReadFromFile(&f, &count);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(f.GetPosition(), bytes.size());
        ASSERT_EQ(back.m_kind, SGradient::Image) << bpp;
        EXPECT_EQ(back.m_image.rows, g.m_image.rows);
        EXPECT_EQ(back.m_image.palette.size(), bpp <= 8 ? 1024u : 0u);
        EXPECT_EQ(back.m_image.yResolution, 150);
        EXPECT_EQ(back.m_imageSize, CSize(5000, 2500));
    }
}

TEST(GradientTagged, TruncatedOrCorruptStreamsFail)
{
    SGradient g;
    FillImage(g, 4, 2, 24);
    const std::vector<BYTE> bytes = WriteTagged(g, 107);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CMemFile f(part);
        SGradient back;
        int count = 0;
        EXPECT_THROW(back.ReadFromFile(&f, &count), CArchiveException) << cut;
    }
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"stop count beyond the data", Bytes().Text("DEB").Put(107).Put(0).Put(0).Put(100000000).Text("FIN")},
        {"negative stop count", Bytes().Text("DEB").Put(107).Put(0).Put(0).Put(-1).Text("FIN")},
        {"skip length beyond the data", Bytes().Text("DEB").Put(50).Put(1000).Text("FIN")},
    };
    for (const Case& c : cases) {
        CMemFile f(c.data.b);
        SGradient back;
        int count = 0;
        EXPECT_THROW(back.ReadFromFile(&f, &count), CArchiveException) << c.what;
        // A refused count or skip length must leave the stops the object already had untouched.
        EXPECT_EQ(back.m_colors.size(), 4u) << c.what;
    }
}

}  // namespace

}  // namespace gradient_test
