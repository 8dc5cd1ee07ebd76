// The path record in the document archive at every format level, hand-built
// byte records, the repairs applied on reading, broken records, and the
// path's attribute block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "color/gradient.h"
#include "color/tests/record_bytes.h"
#include "elements/format_level.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "path/tests/test_view.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace record_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

const int kLevels[] = {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107};

class PathRecordTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_formatLevel = 107;
        g_oldFileFlag = false;
        g_keep103Flag = false;
        g_readingLogoGroup = false;
    }
};

std::vector<BYTE> Store(EPath& p, int level) { return StoreAtLevel(p, level); }

// The element and shape part alone, as the path's own record starts after it.
std::vector<BYTE> StoreShapePart(EPath& p, int level)
{
    g_formatLevel = level;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        p.EShape::Serialize(ar);
        ar.Close();
    }
    g_formatLevel = 107;
    return f.Data();
}

void Load(EPath& p, const std::vector<BYTE>& bytes, UINT schema, size_t* left = nullptr)
{
    LoadWithSchema(p, bytes, schema, left);
}

struct Bytes : RecordBytes<Bytes> {
    Bytes& Inches(double x, double y) { return Put(x).Put(y); }
};

// A path whose stored fields all differ from the defaults.  Coordinates are
// multiples of 625 units (1/16 inch), which survive the inch form exactly.
std::unique_ptr<EPath> MakeRichPath()
{
    auto p = std::make_unique<EPath>();
    p->SetGeometry({0, 1, 2, 3, 1, 1},
                   {{0, 0}, {12500, 0}, {15000, 1250}, {15000, 3750}, {12500, 5000}, {10000, 5000}, {1, 0},
                    {7500, 5000}, {0, 5000}, {0, 0}});
    p->m_closed = 1;
    p->m_pen.lopnStyle = 2;
    p->m_pen.lopnWidth = {625, 1};
    p->m_pen.lopnColor = RGB(10, 20, 30);
    p->m_brush.lbStyle = 0;
    p->m_brush.lbColor = RGB(200, 100, 50);
    p->m_brush.lbHatch = 3;
    p->m_engraveDepth = 0.125;
    p->m_engravePasses = 4;
    p->m_effectParams.first[0] = 1.5;
    p->m_effectParams.first[3] = -2.25;
    p->m_effectParams.flag = 1;
    p->m_effectParams.second[1] = 8.0;
    p->m_effectParams.second[3] = 0.5;
    p->m_classWord = 77;
    p->RecalcBounds(1);
    return p;
}

void ExpectSameGeometry(const EPath& a, const EPath& b)
{
    EXPECT_EQ(a.m_kinds, b.m_kinds);
    EXPECT_EQ(a.m_points, b.m_points);
    EXPECT_EQ(a.m_closed, b.m_closed);
    EXPECT_EQ(a.m_orientation, b.m_orientation);
    EXPECT_EQ(a.m_top, b.m_top);
    EXPECT_EQ(a.m_erased, b.m_erased);
}

TEST_F(PathRecordTest, EveryLevelReadsBackFieldIdentical)
{
    auto src = MakeRichPath();
    ASSERT_EQ(src->m_erased, 0);
    for (int level : kLevels) {
        SCOPED_TRACE(level);
        const auto bytes = Store(*src, level);
        EPath back;
        size_t left = 99;
        Load(back, bytes, static_cast<UINT>(level), &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(back.m_formatLevel, level);
        ExpectSameGeometry(*src, back);
        CRect a, b;
        src->SElem::GetBounds(&a, 0);
        back.SElem::GetBounds(&b, 0);
        EXPECT_EQ(a, b);
        EXPECT_EQ(back.m_pen.lopnWidth.x, 625);
        EXPECT_EQ(back.m_brush.lbColor, RGB(200, 100, 50));
        if (level >= 104) {
            EXPECT_EQ(back.m_engraveDepth, 0.125);
            EXPECT_EQ(back.m_engravePasses, 4);
            EXPECT_EQ(back.m_effectParams.first[0], 1.5);
            EXPECT_EQ(back.m_effectParams.first[3], -2.25);
            EXPECT_EQ(back.m_effectParams.flag, 1);
            EXPECT_EQ(back.m_effectParams.second[1], 8.0);
            EXPECT_EQ(back.m_effectParams.second[3], 0.5);
        } else {
            EXPECT_EQ(back.m_engravePasses, EPath().m_engravePasses);
            EXPECT_EQ(back.m_effectParams.second[3], 0.0);
        }
        EXPECT_EQ(back.m_classWord, level >= 103 ? 77 : 0);
    }
}

TEST_F(PathRecordTest, ObjectRecordCreatesAPathByClassName)
{
    auto src = MakeRichPath();
    for (int level : {80, 103, 107}) {
        SCOPED_TRACE(level);
        src->SetRuntimeSchema(VERSIONABLE_SCHEMA | static_cast<UINT>(level));
        g_formatLevel = level;
        CMemFile f;
        {
            CArchive ar(&f, CArchive::store);
            ar.WriteObject(src.get());
            ar.Close();
        }
        g_formatLevel = 107;
        CArchive in(f.Data().data(), f.Data().size());
        std::unique_ptr<CObject> obj(in.ReadObject(nullptr));
        auto* back = dynamic_cast<EPath*>(obj.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_formatLevel, level);
        ExpectSameGeometry(*src, *back);
        EXPECT_EQ(in.BytesRemaining(), 0u);
    }
    src->SetRuntimeSchema(VERSIONABLE_SCHEMA | 107u);
}

TEST_F(PathRecordTest, PathPartSizesPerLevel)
{
    auto src = MakeRichPath();
    const size_t n = src->m_kinds.size();   // 6
    const size_t m = src->m_points.size();  // 10
    const size_t nodes = 4 + 4 * n + 4 + 16 * m;
    for (int level : kLevels) {
        size_t expected = nodes;
        if (level == 90 || level >= 100)
            expected += 4;  // reserved int
        if (level >= 103)
            expected += 4;  // element int
        if (level >= 104)
            expected += 8 + 4 + 32 + 4 + 32;  // engraving and element values
        const size_t whole = Store(*src, level).size();
        const size_t shape = StoreShapePart(*src, level).size();
        EXPECT_EQ(whole - shape, expected) << level;
    }
    // Levels without a path layout write nothing after the shape part.
    for (int level : {0, 2, 70, 95, 108}) {
        EXPECT_EQ(Store(*src, level).size(), StoreShapePart(*src, level).size()) << level;
    }
}

// The path part of the record, built by hand from the layout table, for a
// path of a move (0.5, 0.25), a line (1.25, 0.25) and an arc about
// (1.25, 0.75), counter-clockwise, ending at (1.25, 1.25).
std::vector<BYTE> HandBuiltPathPart(int level)
{
    Bytes b;
    if (level >= 104) {
        b.Put(0.125).Put(4);                          // engraving depth, passes
        b.Put(1.5).Put(0.0).Put(0.0).Put(-2.25);      // A1..A4
        b.Put(1);                                      // flag
        b.Put(0.0).Put(8.0).Put(0.0).Put(0.5);        // B1..B4
    }
    if (level >= 103)
        b.Put(77);  // element int
    if (level == 90 || level >= 100)
        b.Put(0);  // reserved
    b.Put(3).Put(0).Put(1).Put(3);  // kinds
    b.Put(5);                        // point count
    b.Inches(0.5, 0.25);
    b.Inches(1.25, 0.25);
    b.Inches(1.25, 0.75).Put(0.0).Put(0.0).Inches(1.25, 1.25);  // centre, slot unscaled, end
    return b.b;
}

std::unique_ptr<EPath> HandBuiltPath()
{
    auto p = MakeRichPath();
    p->SetGeometry({0, 1, 3}, {{5000, 2500}, {12500, 2500}, {12500, 7500}, {0, 0}, {12500, 12500}});
    p->m_closed = 0;
    p->RecalcBounds(1);
    return p;
}

TEST_F(PathRecordTest, StoredPathPartMatchesTheLayoutTable)
{
    auto p = HandBuiltPath();
    for (int level : kLevels) {
        const auto whole = Store(*p, level);
        const auto shape = StoreShapePart(*p, level);
        ASSERT_GE(whole.size(), shape.size());
        const std::vector<BYTE> part(whole.begin() + static_cast<long>(shape.size()), whole.end());
        EXPECT_EQ(part, HandBuiltPathPart(level)) << level;
    }
}

// Whole records built by hand, one per group of levels: the element part,
// the shape part, then the path part.
std::vector<BYTE> HandBuiltRecord(int level)
{
    Bytes b;
    // Element part.
    if (level >= 103)
        b.Put(0);  // locked
    if (level >= 100)
        b.Put(1).Put(0).Put(0).Put(10.0f).Put(0);  // rescale, cap, join, miter, int
    if (level == 90)
        b.Put(0);
    b.Put(BYTE(1));                                  // printable
    b.Put(0.5).Put(0.25).Put(1.75).Put(1.25);        // bounds in inches
    b.Put(BYTE(0));                                  // closed
    // Shape part.
    if (level >= 105)
        b.Put(0).Put(0);  // mask, int
    else if (level == 90 || level >= 100)
        b.Put(0);
    b.Put(0u).Put(100).Put(0).Put(COLORREF(RGB(1, 2, 3)));  // pen
    b.Put(1u).Put(COLORREF(RGB(4, 5, 6))).Put(0);           // brush
    b.Put(0);                                               // fill mode
    b.Put(0);                                               // own gradient rectangle
    b.Append(HandBuiltPathPart(level));
    return b.b;
}

TEST_F(PathRecordTest, HandBuiltRecordsOfEachLevelGroupLoad)
{
    for (int level : {71, 80, 90, 101, 103, 104, 107}) {
        SCOPED_TRACE(level);
        EPath p;
        size_t left = 99;
        Load(p, HandBuiltRecord(level), static_cast<UINT>(level), &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(p.m_kinds, Kinds({0, 1, 3}));
        EXPECT_EQ(p.m_points, Points({{5000, 2500}, {12500, 2500}, {12500, 7500}, {0, 0}, {12500, 12500}}));
        EXPECT_EQ(p.m_pen.lopnWidth.x, 100);
        EXPECT_EQ(p.m_pen.lopnColor, RGB(1, 2, 3));
        EXPECT_EQ(p.m_brush.lbStyle, 1u);
        EXPECT_EQ(p.m_classWord, level >= 103 ? 77 : 0);
        EXPECT_EQ(p.m_engravePasses, level >= 104 ? 4 : 1);
        EXPECT_EQ(p.m_engraveDepth, level >= 104 ? 0.125 : 0.0);
        // The bounds are recomputed from the nodes: the half circle reaches
        // x = 17500, y from 2500 to 12500.
        CRect r;
        p.SElem::GetBounds(&r, 0);
        EXPECT_EQ(ElemLeft(r), 5000);
        EXPECT_EQ(ElemBottom(r), 2500);
        EXPECT_GE(ElemRight(r), 17480);
        EXPECT_LE(ElemRight(r), 17500);
        EXPECT_EQ(ElemTop(r), 12500);
    }
}

TEST_F(PathRecordTest, LowLevelsReadThePlainLayout)
{
    // Levels 2 to 7 have the element part of level 71 and the path part of 71.
    for (int level : {3, 7}) {
        EPath p;
        size_t left = 99;
        Load(p, HandBuiltRecord(71), static_cast<UINT>(level), &left);
        EXPECT_EQ(left, 0u) << level;
        EXPECT_EQ(p.m_kinds, Kinds({0, 1, 3})) << level;
    }
}

TEST_F(PathRecordTest, CoordinatesComeBackToTheSameUnits)
{
    // Points are stored as inches (units divided by 10000): 3 is stored as
    // 0.0003, and 0.0003 x 10000.0 is 2.9999999999999996, which must still
    // read back as 3 -- at every level and on both sides of zero.
    for (int level : {90, 107}) {
        int wrong = 0;
        for (int u = -200000; u <= 200000; u += 7) {
            EPath p;
            p.SetGeometry({0, 1, 2}, {{u, 3}, {-u, u + 1}, {u - 1, -u}, {3, u}, {u / 3, 20003}});
            const auto bytes = Store(p, level);
            EPath back;
            Load(back, bytes, level);
            if (back.m_points != p.m_points && ++wrong <= 5)
                ADD_FAILURE() << "level " << level << ", unit " << u << " came back changed";
        }
        EXPECT_EQ(wrong, 0) << "level " << level;
    }
}

TEST_F(PathRecordTest, QuadraticNodesAreStoredAsCubics)
{
    EPath p;
    p.SetGeometry({0, 4, 9, 1}, {{0, 0}, {15000, 30000}, {30000, 0}, {40000, 0}});
    const auto bytes = Store(p, 107);
    EPath back;
    Load(back, bytes, 107);
    EXPECT_EQ(back.m_kinds, Kinds({0, 2, 1}));
    ASSERT_EQ(back.m_points.size(), 5u);
    EXPECT_EQ(back.m_points[1], CPoint(10000, 20000));  // two thirds towards the control
    EXPECT_EQ(back.m_points[2], CPoint(20000, 20000));
    EXPECT_EQ(back.m_points[3], CPoint(30000, 0));
    EXPECT_EQ(back.m_points[4], CPoint(40000, 0));
}

// Path part of a level-71 record with the given nodes (inches).
std::vector<BYTE> RecordWithNodes(const Kinds& kinds, const std::vector<std::pair<double, double>>& pts,
                                  int pointCount, BOOL closed = 0)
{
    Bytes b;
    b.Put(BYTE(1)).Put(0.0).Put(0.0).Put(1.0).Put(1.0).Put(BYTE(closed ? 1 : 0));
    b.Put(0u).Put(0).Put(0).Put(COLORREF(0));
    b.Put(1u).Put(COLORREF(0)).Put(0);
    b.Put(0).Put(0);
    b.Put(static_cast<int>(kinds.size()));
    for (int k : kinds)
        b.Put(k);
    b.Put(pointCount);
    for (const auto& pt : pts)
        b.Put(pt.first).Put(pt.second);
    return b.b;
}

TEST_F(PathRecordTest, ArcStartIsPushedOntoTheCircleOfItsEnd)
{
    struct Case {
        const char* name;
        double sx, sy;
        CPoint start;
    } cases[] = {
        {"0.8 units inside", 0.6, 0.7999, {6000, 8000}},
        {"on the circle", 0.6, 0.8, {6000, 8000}},
        {"0.8 units outside", 0.6, 0.8001, {6000, 8000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        // Start, then an arc about (0,0) counter-clockwise to (-1, 0) inch.
        Load(p, RecordWithNodes({0, 3}, {{c.sx, c.sy}, {0.0, 0.0}, {0.0, 0.0}, {-1.0, 0.0}}, 4), 71);
        ASSERT_EQ(p.m_points.size(), 4u);
        EXPECT_EQ(p.m_points[0], c.start);
    }
}

// Arcs drawn through a third point (F3) on open and closed paths, at
// through points all round: each path read back from its record has the
// same nodes, and storing it again gives the same bytes.
TEST_F(PathRecordTest, ArcsReplacingAStretchReopenAsDrawn)
{
    TestView view(1.0, 0, 100000);  // one unit per pixel: any through point
    const Points zig{{1000, 1000}, {13337, 40001}, {27003, 999}, {40411, 39877}, {55557, 2003}};
    const Points square{{0, 0}, {30001, 0}, {30001, 29999}, {0, 29999}, {0, 0}};
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - range / 2;
    };
    int arcs = 0, moved = 0;  // arcs made, ends moved by a unit
    for (int round = 0; round < 200; ++round) {
        const bool closed = round % 2 == 1;
        const Points& pts = closed ? square : zig;
        EPath p;
        p.SetGeometry({0, 1, 1, 1, 1}, pts);
        p.SetPenWidth(0, 0);
        p.RecalcBounds(1);
        p.m_closed = closed ? 1 : 0;
        const int n = 1 + round % 2, a = 3;
        const CPoint from = view.DocToDev(pts[n].x, pts[n].y), to = view.DocToDev(pts[a].x, pts[a].y);
        const CPoint mid((from.x + to.x) / 2 + next(30000), (from.y + to.y) / 2 + next(30000));
        EPath other;
        std::unique_ptr<EPath> arc(p.ReplaceByArc(&view, from.x, from.y, mid.x, mid.y, to.x, to.y, &other));
        ASSERT_TRUE(arc) << round;
        for (EPath* drawn : {arc.get(), &other}) {
            SCOPED_TRACE(testing::Message() << "round " << round << (drawn == &other ? ", other side" : ""));
            if (std::count(drawn->m_kinds.begin(), drawn->m_kinds.end(), kNodeArc) == 0)
                continue;
            ++arcs;
            // The ends of the stretch are the user's nodes: they stay, but
            // for the start of an arc bent tighter than its chord is long
            // across a chord of odd units (nearly) along an axis, which no
            // whole-unit centre near the true one reads back unmoved: that
            // start moves now by the unit the reading would move it.
            for (const CPoint& q : {pts[n], pts[a]}) {
                double nearest = 1e9;
                for (const CPoint& r : drawn->m_points)
                    nearest = std::min(nearest, std::hypot(double(r.x - q.x), double(r.y - q.y)));
                EXPECT_LE(nearest, 1.5) << q.x << "," << q.y;
                if (nearest > 0)
                    ++moved;
            }
            const auto bytes = Store(*drawn, 107);
            EPath back;
            Load(back, bytes, 107);
            EXPECT_EQ(back.m_kinds, drawn->m_kinds);
            EXPECT_EQ(back.m_points, drawn->m_points);
            EXPECT_EQ(Store(back, 107), bytes);
        }
    }
    EXPECT_EQ(arcs, 300);  // one arc on each open path, two on each closed one
    EXPECT_LE(moved, arcs) << "at most the start of an arc moves";
}

TEST_F(PathRecordTest, OpenEndsCloserThanFiveUnitsAreJoined)
{
    struct Case {
        const char* name;
        double lastX;
        BOOL closed;
        CPoint start;
    } cases[] = {
        {"4 units apart", 0.0004, 0, {4, 0}},
        {"5 units apart", 0.0005, 0, {0, 0}},
        {"closed flag joins whatever the distance", 0.05, 1, {500, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Move (0,0), lines to (1,0), (1,1), (0,1) inch, then back near the start.
        EPath p;
        g_readingLogoGroup = true;  // keeps the clean-up of the bounds out of the way
        Load(p,
             RecordWithNodes({0, 1, 1, 1, 1}, {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {c.lastX, 0.0}}, 5,
                             c.closed),
             71);
        g_readingLogoGroup = false;
        ASSERT_EQ(p.m_points.size(), 5u);
        EXPECT_EQ(p.m_points[0], c.start);
        EXPECT_EQ(p.m_closed, c.closed);
    }
}

TEST_F(PathRecordTest, LogoGroupReadingKeepsTheStoredBounds)
{
    const auto bytes = RecordWithNodes({0, 1}, {{0.0, 0.0}, {0.5, 0.5}}, 2);
    EPath kept;
    g_readingLogoGroup = true;
    Load(kept, bytes, 71);
    g_readingLogoGroup = false;
    CRect r;
    kept.SElem::GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 10000, 10000));  // as stored in the element part
    EPath measured;
    Load(measured, bytes, 71);
    measured.SElem::GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 5000, 5000));
}

// Old records: schema 0, the element's sub-version decides what follows.
std::vector<BYTE> OldRecord(int version)
{
    Bytes b;
    b.Put(version);
    b.Put(0.0).Put(0.0).Put(1.0).Put(1.0);  // version > 0
    b.Put(BYTE(0));                          // version > 1
    b.Put(0u).Put(10).Put(0).Put(COLORREF(0));  // version > 2: pen
    b.Put(1u).Put(COLORREF(0)).Put(0);          // version > 3: brush
    if (version > 4)
        b.Put(0);  // fill mode
    if (version >= 5)
        b.Put(2).Put(0).Put(1);  // kinds
    if (version >= 6)
        b.Put(2).Put(0.0).Put(0.0).Put(0.5).Put(0.25);
    return b.b;
}

TEST_F(PathRecordTest, OldRecordsBySubVersion)
{
    struct Case {
        int version;
        Kinds kinds;
        Points points;
        BOOL erased;
    } cases[] = {
        {4, {}, {}, 1},
        {5, {0, 1}, {}, 1},
        {6, {0, 1}, {{0, 0}, {5000, 2500}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        g_oldFileFlag = false;
        EPath p;
        size_t left = 99;
        Load(p, OldRecord(c.version), 0, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(p.m_formatLevel, 0);
        EXPECT_EQ(p.m_kinds, c.kinds);
        EXPECT_EQ(p.m_points, c.points);
        EXPECT_EQ(p.m_version, 7);
        EXPECT_EQ(p.m_erased, c.erased);
    }
}

TEST_F(PathRecordTest, TruncatedRecordFailsWithTheArchiveException)
{
    auto src = MakeRichPath();
    for (int level : {80, 107}) {
        const auto bytes = Store(*src, level);
        const size_t shape = StoreShapePart(*src, level).size();
        for (size_t cut = shape; cut < bytes.size(); cut += 3) {
            const std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            EPath p;
            EXPECT_THROW(Load(p, part, static_cast<UINT>(level)), CArchiveException) << level << " " << cut;
        }
    }
}

std::vector<BYTE> WithNodeCount(std::vector<BYTE> bytes, int count)
{
    // The node count follows the 34 bytes of the element part and the 36 of
    // the shape part of a level-71 record.
    std::memcpy(bytes.data() + 34 + 36, &count, 4);
    return bytes;
}

TEST_F(PathRecordTest, CountsBeyondTheStreamFailBeforeAllocating)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"huge node count", WithNodeCount(RecordWithNodes({}, {}, 0), 0x7fffffff)},
        {"negative node count", WithNodeCount(RecordWithNodes({}, {}, 0), -5)},
        {"negative point count", RecordWithNodes({0}, {}, -1)},
        // The point count also counts points that have no stored form (those
        // of quadratic nodes): what must be in the stream is what the nodes
        // store, here five points of which two are there.
        {"points of the nodes beyond the stream",
         RecordWithNodes({0, 1, 1, 1, 1}, {{0.0, 0.0}, {1.0, 1.0}}, 5)},
        {"nodes need more points than announced", RecordWithNodes({0, 1, 1}, {{0, 0}, {1, 0}, {1, 1}}, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        EXPECT_THROW(Load(p, c.bytes, 71), CArchiveException);
    }
}

// Nodes that are no path: kinds that are none (whose points the record
// still holds, so that what follows would be read out of step), and a
// first node that is not a move. The record is refused, in a document as
// in a logo group (which keeps its paths without the bounds' clean-up).
TEST_F(PathRecordTest, NodesThatAreNoPathAreRefused)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool refused;
    };
    const Case cases[] = {
        {"kinds that are none",
         RecordWithNodes({-65536, 32767, 1, 1, 1}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 5), true},
        {"a line first", RecordWithNodes({1, 1}, {{0, 0}, {1, 0}}, 2), true},
        {"one point, a line", RecordWithNodes({1}, {{0.5, 0.5}}, 1), true},
        {"a move and lines", RecordWithNodes({0, 1, 1}, {{0, 0}, {1, 0}, {1, 1}}, 3), false},
        {"one point, a move", RecordWithNodes({0}, {{0.5, 0.5}}, 1), false},
    };
    for (bool logoGroup : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (logoGroup ? " (logo group)" : ""));
            g_readingLogoGroup = logoGroup;
            EPath p;
            if (c.refused)
                EXPECT_THROW(Load(p, c.bytes, 71), CArchiveException);
            else
                EXPECT_NO_THROW(Load(p, c.bytes, 71));
            g_readingLogoGroup = false;
        }
    }
}

// A record as the other program writes a path holding a quadratic node: the
// kind is listed and the point count counts its two points, but no points are
// stored for it. Move (0, 0), line (1, 0), quadratic, line (1, 1) inch.
std::vector<BYTE> QuadraticRecord(size_t trailing)
{
    auto bytes = RecordWithNodes({0, 1, 4, 1}, {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}, 5);
    bytes.insert(bytes.end(), trailing, BYTE(0xAB));
    return bytes;
}

TEST_F(PathRecordTest, QuadraticNodeWithoutPointsKeepsEveryStoredPoint)
{
    struct Case {
        const char* name;
        size_t trailing;
        bool logoGroup;
        Kinds kinds;
        Points points;
    } cases[] = {
        // The last record of a file: it once failed for want of 80 bytes.
        {"last in the stream", 0, false, {0, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}}},
        // More records follow: the line after the quadratic node once lost
        // its point to the node and went with it.
        {"records after it", 24, false, {0, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}}},
        // Without the clean-up the quadratic node stays, a curve of no
        // length at the end of the line before it.
        {"logo group", 0, true, {0, 1, 4, 1}, {{0, 0}, {10000, 0}, {10000, 0}, {10000, 0}, {10000, 10000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_readingLogoGroup = c.logoGroup;
        EPath p;
        size_t left = 99;
        Load(p, QuadraticRecord(c.trailing), 71, &left);
        g_readingLogoGroup = false;
        EXPECT_EQ(left, c.trailing);
        EXPECT_EQ(p.m_kinds, c.kinds);
        EXPECT_EQ(p.m_points, c.points);
        EXPECT_EQ(p.m_erased, 0);
        // Drawn, the outline passes through the three stored points.
        std::vector<CPoint> outline;
        p.FlattenAll(outline, nullptr, 1.0);
        ASSERT_FALSE(outline.empty());
        EXPECT_EQ(outline.front(), CPoint(0, 0));
        EXPECT_NE(std::find(outline.begin(), outline.end(), CPoint(10000, 0)), outline.end());
        EXPECT_EQ(outline.back(), CPoint(10000, 10000));
        // Saved and read back, nothing more is lost.
        EPath back;
        Load(back, Store(p, 107), 107);
        EXPECT_EQ(back.m_points.front(), CPoint(0, 0));
        EXPECT_EQ(back.m_points.back(), CPoint(10000, 10000));
        EXPECT_NE(std::find(back.m_points.begin(), back.m_points.end(), CPoint(10000, 0)), back.m_points.end());
    }
}

TEST_F(PathRecordTest, PointCountAboveTheNodesReadsTheNodesPoints)
{
    // Only the points the nodes store are read, and only they are kept.
    EPath p;
    size_t left = 99;
    Load(p, RecordWithNodes({0, 1}, {{0.0, 0.0}, {1.0, 1.0}}, 1 << 28), 71, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(p.m_points, Points({{0, 0}, {10000, 10000}}));
}

TEST_F(PathRecordTest, UnknownLevelErasesThePathAndFailsTheRead)
{
    // A record at a level with no path layout: its length cannot be known,
    // so the read stops there, and the path (no nodes) is erased.
    for (bool logoGroup : {false, true}) {
        SCOPED_TRACE(logoGroup);
        g_readingLogoGroup = logoGroup;
        EPath p;
        EXPECT_THROW(Load(p, HandBuiltRecord(107), 95), CArchiveException);
        g_readingLogoGroup = false;
        EXPECT_TRUE(p.m_kinds.empty());
        EXPECT_TRUE(p.m_points.empty());
        EXPECT_EQ(p.m_erased, 1);
    }
}

// ---------------------------------------------------------------------------
// Attribute blocks

std::vector<BYTE> WriteBlocks(EPath& p, int level)
{
    g_formatLevel = level;
    CMemFile f;
    p.WriteAttributeBlock(&f, 0);
    g_formatLevel = 107;
    return f.Data();
}

std::vector<BYTE> WriteBaseBlocks(EPath& p, int level)
{
    g_formatLevel = level;
    CMemFile f;
    p.EShape::WriteAttributeBlock(&f, 0);
    g_formatLevel = 107;
    return f.Data();
}

void ReadBlocks(EPath& p, const std::vector<BYTE>& bytes, int* count = nullptr)
{
    CMemFile f(bytes);
    int c = 0;
    p.ReadAttributeBlock(&f, count ? count : &c);
}

TEST_F(PathRecordTest, AttributeBlockLayout)
{
    EPath p;
    p.SetGeometry({0, 1, 4}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    p.m_orientation = 1;
    for (int level : {80, 90, 100, 102, 103, 107}) {
        SCOPED_TRACE(level);
        const auto whole = WriteBlocks(p, level);
        const auto base = WriteBaseBlocks(p, level);
        const std::vector<BYTE> block(whole.begin() + static_cast<long>(base.size()), whole.end());
        Bytes expected;
        expected.Text("DEB").Put(level).Put(0);
        if (level >= 103)
            expected.Put(1);
        if (level == 90 || level >= 100) {
            expected.Put(3).Put(0).Put(1).Put(4);
            expected.Put(4).Put(1).Put(2).Put(3).Put(4).Put(5).Put(6).Put(7).Put(8);
        }
        expected.Text("FIN");
        EXPECT_EQ(block, expected.b);
    }
}

TEST_F(PathRecordTest, AttributeBlocksRoundTrip)
{
    EPath src;
    src.SetGeometry({0, 1, 4, 3}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {1, 0}, {11, 12}});
    src.m_orientation = 1;
    for (int level : {90, 100, 103, 104, 107}) {
        SCOPED_TRACE(level);
        EPath back;
        ReadBlocks(back, WriteBlocks(src, level));
        EXPECT_EQ(back.m_kinds, src.m_kinds);
        EXPECT_EQ(back.m_points, src.m_points);
        EXPECT_EQ(back.m_orientation, level >= 103 ? 1 : 0);
    }
}

TEST_F(PathRecordTest, AttributeBlockResetsTheEngravingAtLevel104)
{
    auto src = MakeRichPath();
    EPath back;
    back.m_engraveDepth = 3.0;
    back.m_engravePasses = 9;
    back.m_effectParams.second[2] = 4.0;
    ReadBlocks(back, WriteBlocks(*src, 104));
    EXPECT_EQ(back.m_engraveDepth, 0.0);
    EXPECT_EQ(back.m_engravePasses, 1);
    EXPECT_EQ(back.m_effectParams.second[2], 0.0);
    EXPECT_EQ(back.m_kinds, src->m_kinds);
    // At 103 the block leaves them alone.
    EPath other;
    other.m_engravePasses = 9;
    ReadBlocks(other, WriteBlocks(*src, 103));
    EXPECT_EQ(other.m_engravePasses, 9);
}

TEST_F(PathRecordTest, UnknownBlockLevelIsSkippedByItsLength)
{
    EPath p;
    p.SetGeometry({0, 1}, {{1, 1}, {2, 2}});
    auto bytes = WriteBaseBlocks(p, 107);
    Bytes extra;
    extra.Text("DEB").Put(95).Put(8).Put(123).Put(456);           // skipped
    extra.Text("DEB").Put(100).Put(0).Put(1).Put(0).Put(1).Put(7).Put(8);  // one move
    extra.Text("FIN");
    bytes.insert(bytes.end(), extra.b.begin(), extra.b.end());
    EPath back;
    ReadBlocks(back, bytes);
    EXPECT_EQ(back.m_kinds, Kinds({0}));
    EXPECT_EQ(back.m_points, Points({{7, 8}}));
}

TEST_F(PathRecordTest, TruncatedAttributeBlockFailsCleanly)
{
    EPath src;
    src.SetGeometry({0, 1, 1}, {{1, 2}, {3, 4}, {5, 6}});
    const auto bytes = WriteBlocks(src, 107);
    const size_t base = WriteBaseBlocks(src, 107).size();
    for (size_t cut = base; cut < bytes.size(); ++cut) {
        const std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EPath p;
        EXPECT_THROW(ReadBlocks(p, part), CArchiveException) << cut;
    }
    // A block announcing more kinds or points than the file holds.
    for (int which = 0; which < 2; ++which) {
        auto base2 = WriteBaseBlocks(src, 107);
        Bytes bad;
        bad.Text("DEB").Put(100).Put(0);
        if (which == 0)
            bad.Put(100000000);
        else
            bad.Put(1).Put(0).Put(100000000);
        bad.Text("FIN");
        base2.insert(base2.end(), bad.b.begin(), bad.b.end());
        EPath p;
        EXPECT_THROW(ReadBlocks(p, base2), CArchiveException) << which;
    }
}

}  // namespace

}  // namespace record_test
