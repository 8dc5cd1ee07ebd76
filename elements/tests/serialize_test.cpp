/*
 * Checks how elements and shapes are written to and read from two formats: archive records, whose
 * layout is picked by a level or schema number, and attribute blocks framed by text marks in a
 * plain file. A typical test builds a shape with unusual values, stores it at some level, loads it
 * into a fresh shape and compares, also checking that no bytes are left unread. Hand-built byte
 * records cover old layouts and damaged data. Storing takes its level from a program-wide variable
 * and loading can be swayed by two flags, which is why the fixture resets all three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "color/gradient.h"
#include "color/tests/record_bytes.h"
#include "elements/format_level.h"
#include "elements/tests/test_support.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

namespace {

// The levels at which storing writes data; the size table below also tries some outside this list,
// and those write nothing.
const int kLevels[] = {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107};

// Restores the program-wide load and save state after each test.
class SerializeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A left-over old-file flag would make the next test's records be read in the old layout,
        // whatever schema they give.
        g_formatLevel = 107;
        g_oldFileFlag = false;
        g_keep103Flag = false;
    }
};

std::vector<BYTE> Store(SElem& e, int level) { return StoreAtLevel(e, level); }

// If given, left receives the number of bytes not consumed, which shows whether the reader and the
// layout agree in length.
void Load(SElem& e, const std::vector<BYTE>& bytes, UINT schema, size_t* left = nullptr)
{
    LoadWithSchema(e, bytes, schema, left);
}

// Byte builder for hand-made records.
struct Bytes : RecordBytes<Bytes> {
    // Four 4-byte values, 16 bytes in all; returning the builder lets calls be chained in file
    // order.
    Bytes& Pen(UINT style, int width, int widthY, COLORREF color)
    {
        return Put(style).Put(width).Put(widthY).Put(color);
    }
    Bytes& Brush(UINT style, COLORREF color, int hatch) { return Put(style).Put(color).Put(hatch); }
    // Four doubles in inches, 32 bytes, in the order left, bottom, right, top.
    Bytes& Bounds(double l, double b_, double r, double t) { return Put(l).Put(b_).Put(r).Put(t); }
};

// A shape whose every stored field differs from the defaults.
std::unique_ptr<EShape> MakeRichShape(bool withGradient)
{
    auto s = std::make_unique<EShape>(12345, -20000, 54321, 30001);
    s->m_locked = 1;
    s->m_penRescale = 0;
    s->m_lineCap = 512;
    s->m_lineJoin = 8192;
    s->m_miterLimit = 3.25f;
    s->m_printable = 0;
    s->m_closed = 0;
    s->m_mask = 1;
    s->m_pen.lopnStyle = 2;
    s->m_pen.lopnWidth.x = 150;
    s->m_pen.lopnWidth.y = 7;
    s->m_pen.lopnColor = RGB(10, 20, 30);
    s->m_brush.lbStyle = 2;
    s->m_brush.lbColor = RGB(40, 50, 60);
    s->m_brush.lbHatch = 4;
    s->m_ownGradientRect = 1;
    // Selection and step number are not part of the record; they are set here so that a load
    // bringing them back would be noticed.
    s->m_selected = 1;
    s->m_stepNumber = 9;
    if (withGradient) {
        auto* g = new SGradient;
        g->m_angle = 33;
        g->m_kind = SGradient::Circular;
        g->m_level = 12;
        g->m_colors[1].m_color = RGB(1, 2, 3);
        s->m_fillMode = 1;
        s->SetGradient(g);
    }
    return s;
}

void ExpectLoadedAsStored(const EShape& src, const EShape& dst, int level)
{
    // Fields that a level does not hold keep their constructor values, so a fresh shape supplies
    // the expected ones.
    const EShape defaults;
    SCOPED_TRACE(level);
    EXPECT_EQ(dst.m_formatLevel, level);
    EXPECT_EQ(dst.m_bounds, src.m_bounds);
    EXPECT_EQ(dst.m_printable, src.m_printable);
    EXPECT_EQ(dst.m_closed, src.m_closed);
    // From level 100 on the result is 1 although the source holds 0: loading does not take over
    // the stored flag.
    EXPECT_EQ(dst.m_penRescale, level >= 100 ? 1 : defaults.m_penRescale);
    EXPECT_EQ(dst.m_lineCap, level >= 100 ? src.m_lineCap : defaults.m_lineCap);
    EXPECT_EQ(dst.m_lineJoin, level >= 100 ? src.m_lineJoin : defaults.m_lineJoin);
    EXPECT_FLOAT_EQ(dst.m_miterLimit, level >= 100 ? src.m_miterLimit : defaults.m_miterLimit);
    // The lock arrives with level 103 and the mask with level 105; below those they must read as
    // 0.
    EXPECT_EQ(dst.m_locked, level >= 103 ? src.m_locked : 0);
    EXPECT_EQ(dst.m_mask, level >= 105 ? src.m_mask : 0);
    // Compares the whole structure, including the pen's y width of 7, which drawing does not need
    // but the record must preserve.
    EXPECT_EQ(0, std::memcmp(&dst.m_pen, &src.m_pen, sizeof(LOGPEN)));
    EXPECT_EQ(0, std::memcmp(&dst.m_brush, &src.m_brush, sizeof(LOGBRUSH)));
    EXPECT_EQ(dst.m_fillMode, src.m_fillMode);
    EXPECT_EQ(dst.m_ownGradientRect, src.m_ownGradientRect);
    EXPECT_EQ(dst.m_selected, 0);
    EXPECT_EQ(dst.m_stepNumber, 0);
    // Has to stop here on a mismatch, because the block below dereferences both gradients.
    ASSERT_EQ(dst.m_gradient != nullptr, src.m_gradient != nullptr);
    if (src.m_gradient) {
        EXPECT_EQ(dst.m_gradient->m_angle, src.m_gradient->m_angle);
        EXPECT_EQ(dst.m_gradient->m_kind, src.m_gradient->m_kind);
        EXPECT_EQ(dst.m_gradient->m_level, src.m_gradient->m_level);
        ASSERT_EQ(dst.m_gradient->m_colors.size(), src.m_gradient->m_colors.size());
        for (size_t i = 0; i < src.m_gradient->m_colors.size(); ++i) {
            EXPECT_EQ(dst.m_gradient->m_colors[i].m_color, src.m_gradient->m_colors[i].m_color);
            EXPECT_EQ(dst.m_gradient->m_colors[i].m_position, src.m_gradient->m_colors[i].m_position);
        }
    }
}

TEST_F(SerializeTest, ByteCountsPerLevel)
{
    struct Case {
        int level;
        // At level 80 the element takes 1 + 32 + 1 = 34 bytes and the shape 16 for the pen, 12 for
        // the brush and two 4-byte values, 36 in all. The lock adds 4 to the element at 103, and
        // the mask adds 4 to the shape at 105. Levels with zeros write nothing at all.
        size_t elem, shape, shapeWithGradient;
    } cases[] = {
        {71, 34, 36, 36 + 82},   {72, 34, 36, 36 + 82},   {80, 34, 36, 36 + 82},   {90, 38, 40, 40 + 86},
        {100, 54, 40, 40 + 86},  {101, 54, 40, 40 + 86},  {102, 54, 40, 40 + 86},  {103, 58, 40, 40 + 86},
        {104, 58, 40, 40 + 86},  {105, 58, 44, 44 + 86},  {106, 58, 44, 44 + 86},  {107, 58, 44, 44 + 86},
        {95, 0, 0, 0},           {70, 0, 0, 0},           {108, 0, 0, 0},          {2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SElem e(0, 0, 100, 100);
        EXPECT_EQ(Store(e, c.level).size(), c.elem) << c.level;
        auto plain = MakeRichShape(false);
        EXPECT_EQ(Store(*plain, c.level).size(), c.elem + c.shape) << c.level;
        auto filled = MakeRichShape(true);
        EXPECT_EQ(Store(*filled, c.level).size(), c.elem + c.shapeWithGradient) << c.level;
    }
}

TEST_F(SerializeTest, Level107LayoutIsByteExact)
{
    SElem e(10000, 20000, 30000, 50000);
    e.m_locked = 1;
    e.m_penRescale = 1;
    e.m_lineCap = 256;
    e.m_lineJoin = 4096;
    e.m_miterLimit = 2.0f;
    e.m_printable = 1;
    e.m_closed = 0;
    Bytes expected;
    // Six 4-byte values, one byte, four doubles and one byte give the 58 bytes of the size table.
    // Bounds are written in inches, so 10000 units become 1.0.
    expected.Put(1).Put(1).Put(256).Put(4096).Put(2.0f).Put(0).Put(BYTE(1)).Bounds(1.0, 2.0, 3.0, 5.0).Put(BYTE(0));
    EXPECT_EQ(Store(e, 107), expected.b);

    Bytes level80;
    level80.Put(BYTE(1)).Bounds(1.0, 2.0, 3.0, 5.0).Put(BYTE(0));
    EXPECT_EQ(Store(e, 80), level80.b);
}

TEST_F(SerializeTest, EveryLevelRoundTrips)
{
    for (bool gradient : {false, true}) {
        for (int level : kLevels) {
            auto src = MakeRichShape(gradient);
            const std::vector<BYTE> bytes = Store(*src, level);
            EShape dst;
            // Starts at a value no complete read leaves, so a count that is never filled in fails
            // the check.
            size_t left = 99;
            Load(dst, bytes, static_cast<UINT>(level), &left);
            EXPECT_EQ(left, 0u) << level;
            ExpectLoadedAsStored(*src, dst, level);
        }
    }
}

TEST_F(SerializeTest, SchemaComesFromTheClassRecordThroughObjectReading)
{
    // The schema sits in the class record, which all shapes share, so it is put back after the
    // loop.
    const UINT saved = RUNTIME_CLASS(EShape)->m_wSchema;
    for (int level : {80, 104, 107}) {
        auto src = MakeRichShape(true);
        // VERSIONABLE_SCHEMA lets the number act as a choice of layout for the loading code
        // instead of one fixed version that must match.
        src->SetRuntimeSchema(static_cast<UINT>(level) | VERSIONABLE_SCHEMA);
        CMemFile f;
        g_formatLevel = level;
        {
            CArchive ar(&f, CArchive::store);
            ar << static_cast<const CObject*>(src.get());
            // Closing flushes the archive's buffer; the file's bytes are read only after that.
            ar.Close();
        }
        // Set back before loading, so the level found in the new object can only have come from
        // the stored schema.
        g_formatLevel = 107;
        CArchive in(f.Data().data(), f.Data().size());
        std::unique_ptr<CObject> obj(in.ReadObject(RUNTIME_CLASS(EShape)));
        auto* dst = DYNAMIC_DOWNCAST(EShape, obj.get());
        ASSERT_NE(dst, nullptr);
        ExpectLoadedAsStored(*src, *dst, level);
    }
    RUNTIME_CLASS(EShape)->SetRuntimeSchema(saved);
}

TEST_F(SerializeTest, LoadRules)
{
    // Level 104 ignores the stored pen-rescale flag.
    {
        auto src = MakeRichShape(false);
        src->m_penRescale = 0;
        EShape dst;
        // Cleared first, so that the 1 expected below must come from loading and not from the
        // constructor.
        dst.m_penRescale = 0;
        Load(dst, Store(*src, 104), 104);
        EXPECT_EQ(dst.m_penRescale, 1);
    }
    // Level 2: bounds and closed only; printable keeps its default.
    {
        Bytes b;
        b.Bounds(0.5, 0.25, 1.99999, 1.0).Put(BYTE(0));
        // The shape's part at this level is the pen, the brush and two integers, with no mask.
        b.Pen(0, 10, 0, 0).Brush(1, 0, 0).Put(0).Put(0);
        EShape dst;
        size_t left = 1;
        Load(dst, b.b, 2, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(dst.m_formatLevel, 2);
        EXPECT_EQ(dst.m_printable, 1);
        EXPECT_EQ(dst.m_closed, 0);
        EXPECT_EQ(dst.m_bounds, R(5000, 2500, 19999, 10000));  // truncated, not rounded
    }
    // A degenerate rectangle becomes at least 2 units wide and high.
    struct Case {
        // 0.01 inch is 100 units. A zero width moves the left edge back by 2 to 98 and keeps the
        // right edge at 100; a zero height does the same to the bottom edge.
        double l, b, r, t;
        CRect out;
    } cases[] = {
        {0.01, 0.01, 0.01, 0.03, R(98, 100, 100, 300)},
        {0.01, 0.01, 0.03, 0.01, R(100, 98, 300, 100)},
        {0.01, 0.01, 0.01, 0.01, R(98, 98, 100, 100)},
        {0.03, 0.01, 0.01, 0.03, R(100, 100, 300, 300)},  // reversed corners are only normalised
    };
    for (const Case& c : cases) {
        Bytes b;
        b.Put(BYTE(1)).Bounds(c.l, c.b, c.r, c.t).Put(BYTE(1));
        SElem dst;
        Load(dst, b.b, 80);
        EXPECT_EQ(dst.m_bounds, c.out);
    }
    // An unknown level reads nothing but still repairs the rectangle.
    {
        SElem dst;
        dst.m_selected = 1;
        size_t left = 0;
        const std::vector<BYTE> junk = {1, 2, 3};
        Load(dst, junk, 95, &left);
        EXPECT_EQ(left, 3u);
        EXPECT_EQ(dst.m_formatLevel, 95);
        EXPECT_EQ(dst.m_selected, 1);
        // The empty rectangle of a new element gets the same widening by two units, even though no
        // bounds were read.
        EXPECT_EQ(dst.m_bounds, R(-2, -2, 0, 0));
    }
}

TEST_F(SerializeTest, Schema103And104)
{
    struct Case {
        // The level the object already carries before reading. A schema 103 record becomes 104
        // only if this is 104, the keep flag is off and the target level is 107; the other rows
        // stay at 103.
        int presetLevel;
        bool keep103;
        int target;
        int expected;
    } cases[] = {
        {104, false, 107, 104}, {104, true, 107, 103}, {104, false, 103, 103}, {105, false, 107, 103},
    };
    auto src = MakeRichShape(false);
    const std::vector<BYTE> bytes = Store(*src, 103);
    for (const Case& c : cases) {
        EShape dst;
        dst.m_formatLevel = c.presetLevel;
        g_keep103Flag = c.keep103;
        g_formatLevel = c.target;
        size_t left = 99;
        Load(dst, bytes, 103, &left);
        EXPECT_EQ(dst.m_formatLevel, c.expected);
        if (c.expected == 103) {
            EXPECT_EQ(left, 0u);
        }
        g_formatLevel = 107;
    }
}

TEST_F(SerializeTest, NoSchemaKeepsTheLevelGivenByTheContainer)
{
    auto src = MakeRichShape(false);
    const std::vector<BYTE> bytes = Store(*src, 90);
    EShape dst;
    // A schema of -1 means that none is known, so this value alone selects the layout. A new shape
    // starts at 105, whose record is longer than the one stored here.
    dst.m_formatLevel = 90;
    size_t left = 99;
    Load(dst, bytes, static_cast<UINT>(-1), &left);
    EXPECT_EQ(left, 0u);
    ExpectLoadedAsStored(*src, dst, 90);
}

TEST_F(SerializeTest, OldLayoutsAndTheOldFileFlag)
{
    // Schema 0, version 6: version, bounds, closed; then pen, brush, fill mode.
    Bytes first;
    // The old layout starts with its own version number and has no printable byte before the
    // bounds.
    first.Put(6).Bounds(1.0, 1.0, 2.0, 3.0).Put(BYTE(0));
    first.Pen(1, 20, 0, RGB(9, 9, 9)).Brush(2, RGB(7, 7, 7), 3).Put(0);
    EShape a;
    size_t left = 99;
    Load(a, first.b, 0, &left);
    EXPECT_EQ(left, 0u);
    // Loading schema 0 raises this flag for the whole program, and the next record depends on it.
    EXPECT_TRUE(g_oldFileFlag);
    EXPECT_EQ(a.m_formatLevel, 0);
    EXPECT_EQ(a.m_version, 6);
    EXPECT_EQ(a.m_bounds, R(10000, 10000, 20000, 30000));
    EXPECT_EQ(a.m_closed, 0);
    EXPECT_EQ(a.GetPenStyle(), 1);
    EXPECT_EQ(a.GetPenWidth(), 20);
    EXPECT_EQ(a.GetBrushColor(), RGB(7, 7, 7));
    EXPECT_EQ(a.GetBrushHatch(), 3);

    // A later element of the same file with a newer schema is read the old way.
    Bytes second;
    // Version 3 ends after the pen: there is no brush and no fill mode.
    second.Put(3).Bounds(0.0, 0.0, 0.5, 0.5).Put(BYTE(1)).Pen(0, 5, 0, 0);
    EShape b;
    Load(b, second.b, 107, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(b.m_formatLevel, 0);
    EXPECT_EQ(b.m_version, 3);
    EXPECT_EQ(b.GetPenWidth(), 5);

    // Version 1 carries only the bounds; version 0 nothing more.
    Bytes third;
    third.Put(1).Bounds(0.0, 0.0, 0.5, 0.5);
    EShape c;
    Load(c, third.b, 0, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(c.m_bounds, R(0, 0, 5000, 5000));
    // The record has no closed byte, so the constructor's value stays.
    EXPECT_EQ(c.m_closed, 1);

    // Schema 1, version 6: also the own-gradient-rectangle flag.
    g_oldFileFlag = false;
    // The flag was cleared just above because it would force the schema 0 reading, which knows
    // nothing of the last integer here.
    Bytes fourth;
    fourth.Put(6).Bounds(0.0, 0.0, 0.5, 0.5).Put(BYTE(1)).Pen(0, 5, 0, 0).Brush(0, 0, 0).Put(0).Put(1);
    EShape d;
    Load(d, fourth.b, 1, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(d.m_ownGradientRect, 1);
}

TEST_F(SerializeTest, TruncatedRecordsFailWithTheArchiveException)
{
    for (int level : {80, 90, 107}) {
        auto src = MakeRichShape(true);
        const std::vector<BYTE> bytes = Store(*src, level);
        // Tries each shorter length from empty to one byte missing, so that a read failing at any
        // field boundary, or inside a field, ends in the exception.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            EShape dst;
            EXPECT_THROW(Load(dst, part, static_cast<UINT>(level)), CArchiveException) << level << " " << cut;
        }
    }
}

TEST_F(SerializeTest, HugeStopCountIsRefusedBeforeAllocating)
{
    auto src = MakeRichShape(true);
    std::vector<BYTE> bytes = Store(*src, 80);
    // The stop count follows the 34 element bytes, 36 shape bytes minus the
    // own-rectangle flag, and the gradient's angle.
    const size_t at = 34 + 32 + 4;
    // Confirms that the offset, 70, really is the stop count: a new gradient has four stops. If
    // the layout changes, the test stops here instead of damaging some other field.
    ASSERT_EQ(bytes[at], 4);
    // A 16-bit count of 0xFFFF announces that a 32-bit count follows; the four inserted bytes are
    // 0x7FFFFFFF in little-endian order. Reserving memory for that many stops before checking
    // would exhaust it.
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFF;
    bytes.insert(bytes.begin() + static_cast<long>(at + 2), {0xFF, 0xFF, 0xFF, 0x7F});
    EShape dst;
    EXPECT_THROW(Load(dst, bytes, 80), CArchiveException);
}

// ---------------------------------------------------------------------------
// Attribute blocks

std::vector<BYTE> WriteBlocks(SElem& e, int level)
{
    // The block writer takes its level from this global and not from an argument, so it is set
    // just for the call.
    g_formatLevel = level;
    CMemFile f;
    e.WriteAttributeBlock(&f, 0);
    g_formatLevel = 107;
    return f.Data();
}

TEST_F(SerializeTest, AttributeBlockSizes)
{
    struct Case {
        int level;
        // Marks, level and a zero integer take 3 + 4 + 4 + 3 = 14 bytes. The element adds 40 bytes
        // from level 100 on and 28 at level 90, which lacks cap, join and miter limit; the shape
        // adds 36. The other levels write the 14-byte frame alone.
        size_t elem, shape, gradient;
    } cases[] = {
        {107, 54, 50, 98}, {100, 54, 50, 98}, {90, 42, 50, 98}, {80, 14, 14, 0}, {72, 14, 14, 0}, {95, 14, 14, 0},
    };
    for (const Case& c : cases) {
        SElem e(0, 0, 10, 10);
        EXPECT_EQ(WriteBlocks(e, c.level).size(), c.elem) << c.level;
        auto plain = MakeRichShape(false);
        EXPECT_EQ(WriteBlocks(*plain, c.level).size(), c.elem + c.shape) << c.level;
        auto filled = MakeRichShape(true);
        EXPECT_EQ(WriteBlocks(*filled, c.level).size(), c.elem + c.shape + c.gradient) << c.level;
    }
}

TEST_F(SerializeTest, AttributeBlocksRoundTrip)
{
    for (int level : {90, 100, 101, 102, 103, 104, 105, 106, 107}) {
        for (bool gradient : {false, true}) {
            auto src = MakeRichShape(gradient);
            const std::vector<BYTE> bytes = WriteBlocks(*src, level);
            CMemFile f(bytes);
            EShape dst;
            int count = -1;
            dst.ReadAttributeBlock(&f, &count);
            SCOPED_TRACE(level);
            // Reading must stop exactly behind the last end mark, since other data may follow in
            // the same file.
            EXPECT_EQ(f.GetPosition(), bytes.size());
            EXPECT_EQ(count, 3);  // the end mark was the last read
            EXPECT_EQ(dst.m_bounds, src->m_bounds);
            EXPECT_EQ(dst.m_printable, src->m_printable);
            EXPECT_EQ(dst.m_closed, src->m_closed);
            // Unlike the archive record, a block gives the stored rescale flag back: the source's
            // 0 survives.
            EXPECT_EQ(dst.m_penRescale, src->m_penRescale);
            // A level 90 block has no cap, join or miter limit to compare.
            if (level != 90) {
                EXPECT_EQ(dst.m_lineCap, src->m_lineCap);
                EXPECT_EQ(dst.m_lineJoin, src->m_lineJoin);
                EXPECT_FLOAT_EQ(dst.m_miterLimit, src->m_miterLimit);
            }
            EXPECT_EQ(0, std::memcmp(&dst.m_pen, &src->m_pen, sizeof(LOGPEN)));
            EXPECT_EQ(0, std::memcmp(&dst.m_brush, &src->m_brush, sizeof(LOGBRUSH)));
            EXPECT_EQ(dst.m_fillMode, src->m_fillMode);
            EXPECT_EQ(dst.m_ownGradientRect, src->m_ownGradientRect);
            ASSERT_EQ(dst.m_gradient != nullptr, gradient);
            if (gradient) {
                EXPECT_EQ(dst.m_gradient->m_angle, 33);
                EXPECT_EQ(dst.m_gradient->m_colors[1].m_color, RGB(1, 2, 3));
            }
        }
    }
}

TEST_F(SerializeTest, AttributeBlockPayloadIsByteExact)
{
    SElem e(1, 2, 3, 4);
    e.m_lineCap = 256;
    e.m_lineJoin = 8192;
    e.m_miterLimit = 1.5f;
    e.m_penRescale = 0;
    e.m_printable = 1;
    e.m_closed = 0;
    Bytes expected;
    expected.Text("DEB").Put(107).Put(0).Put(256).Put(8192).Put(1.5f).Put(0).Put(1);
    // Bounds are whole document units here, not inches, and the closed flag takes four bytes
    // instead of one.
    expected.Put(1).Put(2).Put(3).Put(4).Put(0).Text("FIN");
    EXPECT_EQ(WriteBlocks(e, 107), expected.b);
}

TEST_F(SerializeTest, AttributeBlocksOfOtherLevelsAreSkipped)
{
    // A level-72 block reads nothing; a block of an unknown level with a
    // length is skipped; then a 90 block is read.
    Bytes b;
    b.Text("DEB").Put(72).Put(0);
    // The length 6 covers the 4-byte zero and the 2-byte short that follow; a wrong skip would
    // miss the next mark.
    b.Text("DEB").Put(55).Put(6).Put(0).Put(short(0));
    // After the level and a zero length come the rescale flag, printable, the four bounds and
    // closed.
    b.Text("DEB").Put(90).Put(0).Put(0).Put(0).Put(5).Put(6).Put(7).Put(8).Put(0);
    b.Text("FIN");
    CMemFile f(b.b);
    SElem e(100, 100, 200, 200);
    int count = 0;
    e.ReadAttributeBlock(&f, &count);
    EXPECT_EQ(e.m_bounds, R(5, 6, 7, 8));
    EXPECT_EQ(e.m_printable, 0);
    EXPECT_EQ(f.GetPosition(), b.b.size());

    Bytes only72;
    only72.Text("DEB").Put(72).Put(0).Text("FIN");
    CMemFile g(only72.b);
    SElem untouched(100, 100, 200, 200);
    // With nothing readable before the end mark, the element must keep all its values.
    untouched.ReadAttributeBlock(&g, &count);
    EXPECT_EQ(untouched.m_bounds, R(100, 100, 200, 200));
    EXPECT_EQ(untouched.m_printable, 1);
}

TEST_F(SerializeTest, TruncatedAttributeBlocksFailCleanly)
{
    auto src = MakeRichShape(true);
    const std::vector<BYTE> bytes = WriteBlocks(*src, 107);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CMemFile f(part);
        EShape dst(1, 1, 50, 50);
        int count = 0;
        try {
            dst.ReadAttributeBlock(&f, &count);
            // Reached only if the cut block was accepted.
            ADD_FAILURE() << "no exception at " << cut;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
        // The base block is 54 bytes long, of which the last 3 are the end mark, so its payload is
        // complete at 51. Before that no field may have changed, which means that the values are
        // taken over only once all of them are read.
        if (cut < 51) {
            EXPECT_EQ(dst.m_bounds, R(1, 1, 50, 50)) << cut;  // base payload incomplete: unchanged
        }
    }
    // A length that points beyond the data fails instead of reading on.
    Bytes huge;
    // Only three bytes follow the announced length of 0x7FFFFFFF.
    huge.Text("DEB").Put(12).Put(0x7FFFFFFF).Text("FIN");
    CMemFile f(huge.b);
    SElem e;
    int count = 0;
    EXPECT_THROW(e.ReadAttributeBlock(&f, &count), CArchiveException);
}

}  // namespace

TEST_F(SerializeTest, StoredBoundsNoCoordinateCanHoldAreADamagedRecord)
{
    // 300000 inches would be 3000000000 units, beyond the int limit of 2147483647. NaN compares
    // false with everything, so a range check has to be written in a form that rejects it.
    const double bad[] = {std::nan(""), 1e300, -1e300, 300000.0, -300000.0};
    for (double v : bad) {
        Bytes rec;
        // Only the bottom edge is bad: one such coordinate is enough to refuse the record.
        rec.Put(6).Bounds(1.0, v, 2.0, 3.0).Put(BYTE(0));
        rec.Pen(1, 20, 0, RGB(9, 9, 9)).Brush(2, RGB(7, 7, 7), 3).Put(0);
        EShape e;
        EXPECT_THROW(Load(e, rec.b, 0), CArchiveException) << v;
    }
    // The widest rectangle that still fits is kept as it is.
    Bytes widest;
    // 214748 inches are 2147480000 units, the last whole inch that fits.
    widest.Put(6).Bounds(-214748.0, -214748.0, 214748.0, 214748.0).Put(BYTE(0));
    widest.Pen(1, 20, 0, RGB(9, 9, 9)).Brush(2, RGB(7, 7, 7), 3).Put(0);
    EShape e;
    Load(e, widest.b, 0);
    EXPECT_EQ(e.m_bounds, R(-2147480000, -2147480000, 2147480000, 2147480000));
}

TEST_F(SerializeTest, BoundsComeBackToTheSameUnits)
{
    // Bounds are stored as inches (units divided by 10000): every whole unit
    // must come back as itself, on both sides of zero.
    int wrong = 0;
    for (int u = -200000; u <= 200000; u += 13) {
        // The offsets give a width of 31 and a height of 10, so the widening of empty rectangles
        // never interferes.
        EShape src(u, u - 7, u + 31, u + 3);
        EShape dst;
        Load(dst, Store(src, 107), 107);
        // The counter goes up for each mismatch, but messages stop after five.
        if (dst.m_bounds != src.m_bounds && ++wrong <= 5)
            ADD_FAILURE() << "unit " << u << " came back changed";
    }
    EXPECT_EQ(wrong, 0);
    // Values of other programs that fall between two units are cut toward zero.
    Bytes rec;
    // 12345.6789 becomes 12345, -9876.5 becomes -9876 and 20000.5 becomes 20000: none is close
    // enough to a whole unit to be rounded.
    rec.Put(6).Bounds(1.23456789, -0.98765, 2.00005, 3.0).Put(BYTE(0));
    rec.Pen(1, 20, 0, RGB(9, 9, 9)).Brush(2, RGB(7, 7, 7), 3).Put(0);
    EShape e;
    Load(e, rec.b, 0);
    EXPECT_EQ(e.m_bounds, R(12345, -9876, 20000, 30000));
}

// Stored coordinates back to whole units: within a ten-thousandth of a unit
// the nearest unit, otherwise cut toward zero; across the int range, as the
// nearest whole value of the C library decides it.
TEST(StoredUnits, NearestUnitWithinAHairElseCutTowardZero)
{
    struct Case {
        // 12.99995 is 0.00005 away from 13 and is rounded to it; 12.9998 is 0.0002 away and is cut
        // to 12. For 2147483647.5 the next whole number does not fit an int, so cutting must give
        // 2147483647.
        double units;
        int expected;
    };
    const Case cases[] = {{7.0, 7},          {12.99995, 13},     {12.9998, 12},    {-12.99995, -13},
                          {-12.9998, -12},   {2.5, 2},           {-2.5, -2},       {0.00005, 0},
                          {-0.00005, 0},     {0.4, 0},           {0.99991, 1},     {-0.99991, -1},
                          {2147483646.99995, 2147483647},        {-2147483647.99995, -2147483648},
                          {2147483647.5, 2147483647},            {-2147483648.5, -2147483648}};
    for (const Case& c : cases)
        EXPECT_EQ(StoredUnitsToInt(c.units), c.expected) << c.units;
    // A fixed seed gives the same million values on each run, and unsigned arithmetic wraps around
    // without undefined behaviour.
    std::uint32_t seed = 99;
    for (int i = 0; i < 1000000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t high = seed;
        seed = seed * 1664525u + 1013904223u;
        // Inches as a file holds them, multiplied back out; then values near
        // and between units.
        const double inches = (static_cast<double>(static_cast<std::int32_t>(high)) / 10000.0 + (seed % 2000) * 1e-8) / 10000.0;
        // Odd rounds give fractions of four decimals plus up to 0.00002, so some land close to the
        // 0.0001 limit; even rounds give thirds, far from it unless they are whole.
        const double units = i % 2 ? inches * kDocUnitsPerInch : static_cast<std::int32_t>(high) / 3.0;
        const double nearest = std::round(units);
        // Both limits are strict, and the values stay well inside the int range, so either cast is
        // defined.
        const int expected = units - nearest < 1e-4 && units - nearest > -1e-4 ? static_cast<int>(nearest)
                                                                             : static_cast<int>(units);
        // Stops at the first mismatch, which avoids up to a million messages.
        ASSERT_EQ(StoredUnitsToInt(units), expected) << units;
    }
}
