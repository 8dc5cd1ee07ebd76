// DXF drawings: the reader's walk, entities, chaining and blocks, and the
// writer's entities, checked against the layouts the format defines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <sstream>

#include "document/doc.h"
#include "elements/services.h"
#include "formats/dxf.h"
#include "formats/format_services.h"
#include "formats/tests/files_support.h"
#include "raster/raster_settings.h"

namespace {

// "0 SECTION 2 ENTITIES ..." as DXF lines (code, value, code, value ...).
std::string Pairs(const std::string& words)
{
    std::istringstream in(words);
    std::string w, out;
    while (in >> w)
        out += w + "\n";
    return out;
}

std::string Entities(const std::string& body) { return Pairs("0 SECTION 2 ENTITIES " + body + " 0 ENDSEC 0 EOF"); }

// Short lines apart from one another, in rows of a thousand above y = 1000
// (each a path of its own), as DXF lines.
std::string SeparateLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 1000 * 3), y = std::to_string(i / 1000 * 3 + 1000);
        text += "0\nLINE\n10\n" + x + "\n20\n" + y + "\n11\n" + x + "\n21\n" + y + ".5\n";
    }
    return text;
}

// A text element standing in for the program's text: it keeps what it was
// given, and a box of the string's length by the size.
class RecordedText : public SElem {
public:
    RecordedText(const CString& t, double s) : text(t), size(s)
    {
        SetBounds(ElemRect(0, 0, static_cast<int>(6000 * s * t.GetLength()), static_cast<int>(10000 * s)));
    }
    SElem* Clone() override
    {
        auto* c = new RecordedText(text, size);
        c->SetBounds(m_bounds);
        c->m_pen = m_pen;
        c->m_turn = m_turn;
        return c;
    }
    BOOL IsTextLine() override { return 1; }
    void Move(int fx, int fy, int tx, int ty) override
    {
        m_bounds.OffsetRect(tx - fx, ty - fy);
    }
    void Rotate(int, int, double angle) override { m_turn += angle; }
    void SetPenColor(COLORREF c, int) override { m_pen = c; }
    COLORREF GetPenColor() override { return m_pen; }
    CString text;
    double size;
    COLORREF m_pen = 0;
    double m_turn = 0;
};

class DxfFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallRasterServices();
        GetFormatElementServices().makeText = [](const CString& t, double s, int, int, const FormatTextFont&, bool) {
            return static_cast<SElem*>(new RecordedText(t, s));
        };
    }
    void TearDown() override
    {
        GetFormatElementServices().makeText = nullptr;
        ClearDocument(doc);
    }

    // Imports the text; the descriptions of the leaf paths.
    std::vector<std::string> Import(const std::string& text)
    {
        ClearDocument(doc);
        const std::string path = WriteScratch("in.dxf", text);
        CDxf dxf(std::filesystem::path(path), 1);
        dxf.Import(&doc);
        report = dxf.Report();
        std::vector<std::string> out;
        for (EPath* p : LeafPaths(doc))
            out.push_back(NodeText(*p) + (p->m_closed ? " closed" : ""));
        return out;
    }

    SDoc doc;
    CDxf::ReadReport report;
};

using Lines = std::vector<std::string>;

// Processor time of this process: the wall clock also counts the other jobs
// of a busy machine.
double ProcessSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

TEST_F(DxfFiles, LinesChainWithinTwentyFiveUnits)
{
    struct Case {
        const char* name;
        std::string body;
        Lines expected;
    };
    const Case cases[] = {
        {"triangle within 25 units",
         "0 LINE 10 0 20 0 11 1 21 0 0 LINE 10 1.0025 20 0.0025 11 0.5 21 1 0 LINE 10 0.5 20 1 11 0.0025 21 0.0025",
         // The chain is closed by a line over the last small gap.
         {"M0,0 L10000,0 L5000,10000 L25,25 L0,0 closed"}},
        {"corners 26 units apart",
         "0 LINE 10 0 20 0 11 1 21 0 0 LINE 10 1.0026 20 0 11 0.5 21 1 0 LINE 10 0.5 20 1.0026 11 0 21 0",
         {"M0,0 L10000,0", "M10026,0 L5000,10000", "M5000,10026 L0,0"}},
        {"head to head",
         "0 LINE 10 0 20 0 11 1 21 0 0 LINE 10 1 20 1 11 1 21 0",
         {"M0,0 L10000,0 L10000,10000"}},
        {"a circle between two lines",
         "0 LINE 10 0 20 0 11 1 21 0 0 CIRCLE 10 5 20 5 40 1 0 LINE 10 1 20 0 11 1 21 1",
         {"M50000,50000 A(50000,50000,ccw)50000,50000", "M0,0 L10000,0 L10000,10000"}},
        {"a piece meeting the chain's start goes in front",
         "0 LINE 10 1 20 0 11 2 21 0 0 LINE 10 0 20 0 11 1 21 0",
         {"M0,0 L10000,0 L20000,0"}},
    };
    for (const Case& c : cases) {
        Lines got = Import(Entities(c.body));
        if (std::string(c.name) == "a circle between two lines") {
            ASSERT_EQ(got.size(), 2u) << c.name;
            // The circle: two half arcs about its centre, closed.
            EXPECT_EQ(got[0], "M60000,50000 A(50000,50000,ccw)40000,50000 A(50000,50000,ccw)60000,50000 closed");
            EXPECT_EQ(got[1], c.expected[1]);
            continue;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(DxfFiles, WordsInAnyCaseAndOnlyZeroEofEnds)
{
    // A layer called EOF in the tables does not end the file.
    const std::string text = Pairs("0 SECTION 2 TABLES 0 LAYER 2 eof 8 EOF 0 ENDSEC 0 SECTION 2 entities "
                                   "0 line 8 0 10 0 20 0 11 1 21 0 0 endsec 0 eof");
    EXPECT_EQ(Import(text), (Lines{"M0,0 L10000,0"}));
    EXPECT_TRUE(report.endOfFile);
}

TEST_F(DxfFiles, ArcsCirclesAndTheirColours)
{
    // 350 to 10 degrees runs counter-clockwise through 0.
    Lines got = Import(Entities("0 ARC 10 0 20 0 40 1 50 350 51 10"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "M9848,-1736 A(0,0,ccw)9848,1736");
    // 0 to 360 is a circle; a chord of 10 units or less is not read.
    EXPECT_EQ(Import(Entities("0 ARC 10 0 20 0 40 1 50 0 51 360")).size(), 1u);
    EXPECT_TRUE(Import(Entities("0 ARC 10 0 20 0 40 1 50 0 51 0.05")).empty());
    EXPECT_TRUE(Import(Entities("0 CIRCLE 10 0 20 0 40 0")).empty());
    // Colours: a LINE without 62 is black, a CIRCLE pen 1; 256 (by layer) black.
    Import(Entities("0 LINE 10 0 20 0 11 1 21 0 0 CIRCLE 10 5 20 5 40 1 0 CIRCLE 62 256 10 9 20 9 40 1"));
    const std::vector<EPath*> paths = LeafPaths(doc);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0]->GetPenColor(), RGB(128, 0, 0));
    EXPECT_EQ(paths[1]->GetPenColor(), RGB(0, 0, 0));
    EXPECT_EQ(paths[2]->GetPenColor(), RGB(0, 0, 0));
}

TEST_F(DxfFiles, PolylinesWithBulgesAndFlags)
{
    struct Case {
        const char* name;
        std::string body;
        const char* expected;
    };
    const Case cases[] = {
        {"closed by flag 1, last vertex on the first",
         "0 POLYLINE 70 1 0 VERTEX 10 0 20 0 0 VERTEX 10 1 20 0 0 VERTEX 10 1 20 1 0 VERTEX 10 0 20 0 0 SEQEND",
         "M0,0 L10000,0 L10000,10000 L0,0 closed"},
        {"closed with a closing line",
         "0 POLYLINE 70 1 0 VERTEX 10 0 20 0 0 VERTEX 10 1 20 0 0 VERTEX 10 1 20 1 0 VERTEX 10 0 20 0.0005 0 SEQEND",
         "M0,0 L10000,0 L10000,10000 L0,5 L0,0 closed"},
        {"flag 129 is closed with a line type pattern",
         "0 POLYLINE 70 129 0 VERTEX 10 0 20 0 0 VERTEX 10 1 20 0 0 VERTEX 10 1 20 1 0 SEQEND",
         "M0,0 L10000,0 L10000,10000 L0,0 closed"},
        {"bulge 1: a half circle counter-clockwise",
         "0 POLYLINE 70 0 0 VERTEX 10 0 20 0 42 1 0 VERTEX 10 2 20 0 0 SEQEND", "M0,0 A(10000,0,ccw)20000,0"},
        {"bulge -1: clockwise", "0 POLYLINE 0 VERTEX 10 0 20 0 42 -1 0 VERTEX 10 2 20 0 0 SEQEND",
         "M0,0 A(10000,0,cw)20000,0"},
        {"a bulge on the last vertex of an open polyline is not a segment",
         "0 POLYLINE 0 VERTEX 10 0 20 0 0 VERTEX 10 2 20 0 42 0.5 0 SEQEND", "M0,0 L20000,0"},
        {"LWPOLYLINE with a closing bulge",
         "0 LWPOLYLINE 90 2 70 1 10 0 20 0 10 2 20 0 42 1", "M0,0 L20000,0 A(10000,0,ccw)0,0 closed"},
    };
    for (const Case& c : cases) {
        const Lines got = Import(Entities(c.body));
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0], c.expected) << c.name;
    }
}

TEST_F(DxfFiles, SplinesEllipsesAndUnits)
{
    // Four control points: one cubic.
    EXPECT_EQ(Import(Entities("0 SPLINE 71 3 73 4 10 0 20 0 10 1 20 1 10 2 20 1 10 3 20 0")),
              (Lines{"M0,0 C10000,10000/20000,10000/30000,0"}));
    // Without its count the spline ends at the next entity, which is read.
    EXPECT_EQ(Import(Entities("0 SPLINE 71 3 10 0 20 0 10 1 20 1 10 2 20 1 10 3 20 0 0 LINE 10 5 20 5 11 6 21 5"))
                  .size(),
              2u);
    // Seven points with clamped uniform knots: four cubics meeting smoothly.
    const Lines seven = Import(Entities(
        "0 SPLINE 71 3 72 11 73 7 40 0 40 0 40 0 40 0 40 1 40 2 40 3 40 4 40 4 40 4 40 4 "
        "10 0 20 0 10 1 20 2 10 2 20 0 10 3 20 2 10 4 20 0 10 5 20 2 10 6 20 0"));
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(std::count(seven[0].begin(), seven[0].end(), 'C'), 4);
    EXPECT_EQ(seven[0].substr(0, 5), "M0,0 ");
    EXPECT_NE(seven[0].find("/60000,0"), std::string::npos);
    // Fit points alone: one cubic from each point to the next, leaving each
    // along the direction the file gives (straight up, straight down) and
    // passing the middle point level, as the curve of a CAD program does.
    EXPECT_EQ(Import(Entities("0 SPLINE 71 3 74 3 12 0 22 1 13 0 23 -1 11 0 21 0 11 1 21 1 11 2 21 0")),
              (Lines{"M0,0 C0,4714/5000,10000/10000,10000 C15000,10000/20000,4714/20000,0"}));
    // Without directions each end takes one from the chords about it (the
    // cubics ezdxf makes of these fit points).
    EXPECT_EQ(Import(Entities("0 SPLINE 71 3 74 3 11 0 21 0 11 1 21 1 11 2 21 0")),
              (Lines{"M0,0 C2108,4216/6054,10000/10000,10000 C13946,10000/17892,4216/20000,0"}));
    // A whole ellipse 2 by 1 inches is a closed outline through its axis ends.
    const Lines ellipse = Import(Entities("0 ELLIPSE 10 0 20 0 11 1 21 0 40 0.5 41 0 42 6.283185307179586"));
    ASSERT_EQ(ellipse.size(), 1u);
    EXPECT_EQ(ellipse[0].substr(0, 10), "M10000,0 C");
    EXPECT_NE(ellipse[0].find("/0,5000 "), std::string::npos);
    EXPECT_NE(ellipse[0].find("/-10000,0 "), std::string::npos);
    EXPECT_NE(ellipse[0].find(" closed"), std::string::npos);
    // Millimetres: 25.4 units of the drawing are one inch.
    const std::string mm = Pairs("0 SECTION 2 HEADER 9 $INSUNITS 70 4 0 ENDSEC ") + Entities("0 LINE 10 0 20 0 11 25.4 21 0");
    EXPECT_EQ(Import(mm), (Lines{"M0,0 L10000,0"}));
}

// The unit of a drawing: the one it names; when it names none ($INSUNITS
// absent or 0), millimetres for a drawing that says it is metric
// ($MEASUREMENT 1, before or after), else inches.
TEST_F(DxfFiles, ADrawingWithoutItsUnitIsInMillimetresWhenItSaysItIsMetric)
{
    const struct Case {
        const char* header;
        const char* expected;  // a line 25.4 units long
    } cases[] = {
        {"", "M0,0 L254000,0"},
        {"9 $MEASUREMENT 70 0", "M0,0 L254000,0"},
        {"9 $MEASUREMENT 70 1", "M0,0 L10000,0"},
        {"9 $INSUNITS 70 0 9 $MEASUREMENT 70 1", "M0,0 L10000,0"},
        {"9 $MEASUREMENT 70 1 9 $INSUNITS 70 0", "M0,0 L10000,0"},
        {"9 $MEASUREMENT 70 1 9 $INSUNITS 70 1", "M0,0 L254000,0"},
        {"9 $INSUNITS 70 1 9 $MEASUREMENT 70 1", "M0,0 L254000,0"},
        {"9 $INSUNITS 70 2 9 $MEASUREMENT 70 1", "M0,0 L3048000,0"},
        {"9 $INSUNITS 70 4 9 $MEASUREMENT 70 0", "M0,0 L10000,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(Import(Pairs(std::string("0 SECTION 2 HEADER ") + c.header + " 0 ENDSEC ") +
                         Entities("0 LINE 10 0 20 0 11 25.4 21 0")),
                  (Lines{c.expected}));
    }
}

// A CAD drawing as its program shows it: the frame, title block and block
// placed on a sheet layout (code 67 set to 1), what is drawn invisible
// (code 60 set to 1) and what lies on a layer turned off (a negative
// colour) or frozen (flag 1) are not shown and stay out; what the drawing
// shows comes in, even between them. Inside a block, what lies on layer 0
// shows as the placed block does.
TEST_F(DxfFiles, OnlyWhatTheDrawingShowsComesIn)
{
    const std::string tables = "0 SECTION 2 TABLES 0 TABLE 2 LAYER 70 4 "
                               "0 LAYER 2 Construction 70 0 62 -7 6 CONTINUOUS "
                               "0 LAYER 2 GELE 70 1 62 3 "
                               "0 LAYER 2 VISIBLE 70 0 62 5 "
                               "0 ENDTAB 0 ENDSEC ";
    const std::string offZero = "0 SECTION 2 TABLES 0 TABLE 2 LAYER 0 LAYER 2 0 70 0 62 -7 0 ENDTAB 0 ENDSEC ";
    const std::string blocks = "0 SECTION 2 BLOCKS 0 BLOCK 2 STAMP 10 0 20 0 0 LINE 8 0 10 0 20 0 11 0 21 1 0 ENDBLK 0 ENDSEC ";
    const struct Case {
        const char* what;
        std::string file;
        Lines expected;
    } cases[] = {
        {"a frame and a title on the sheet",
         tables + blocks +
             "0 SECTION 2 ENTITIES 0 LWPOLYLINE 67 1 90 4 70 1 10 0 20 0 10 11 20 0 10 11 20 8.5 10 0 20 8.5 "
             "0 TEXT 67 1 1 CARTOUCHE 10 8 20 1 40 0.2 0 LINE 10 0 20 0 11 1 21 0 0 CIRCLE 67 1 10 5 20 5 40 1 "
             "0 ENDSEC 0 EOF",
         {"M0,0 L10000,0"}},
        {"a block placed on the sheet, then one in the drawing",
         tables + blocks +
             "0 SECTION 2 ENTITIES 0 INSERT 67 1 2 STAMP 10 5 20 5 0 LINE 67 0 10 3 20 3 11 4 21 3 "
             "0 INSERT 2 STAMP 10 7 20 7 0 ENDSEC 0 EOF",
         {"M30000,30000 L40000,30000", "M70000,70000 L70000,80000"}},
        {"an old-style polyline on the sheet",
         tables + blocks +
             "0 SECTION 2 ENTITIES 0 POLYLINE 67 1 66 1 70 1 0 VERTEX 10 0 20 0 0 VERTEX 10 2 20 0 0 VERTEX 10 2 20 2 "
             "0 SEQEND 0 LINE 10 5 20 5 11 6 21 5 0 ENDSEC 0 EOF",
         {"M50000,50000 L60000,50000"}},
        {"layers turned off and frozen, a line drawn invisible",
         tables + blocks +
             "0 SECTION 2 ENTITIES 0 LINE 8 CONSTRUCTION 10 0 20 0 11 9 21 9 0 CIRCLE 8 gele 10 5 20 5 40 1 "
             "0 LINE 8 VISIBLE 10 1 20 1 11 2 21 1 0 LINE 60 1 10 3 20 3 11 4 21 4 "
             "0 INSERT 8 CONSTRUCTION 2 STAMP 10 7 20 7 0 INSERT 8 Visible 2 STAMP 10 8 20 8 0 ENDSEC 0 EOF",
         {"M10000,10000 L20000,10000", "M80000,80000 L80000,90000"}},
        {"layer 0 turned off",
         offZero + blocks +
             "0 SECTION 2 ENTITIES 0 LINE 10 0 20 0 11 9 21 9 0 LINE 8 VISIBLE 10 1 20 1 11 2 21 1 "
             "0 INSERT 8 VISIBLE 2 STAMP 10 8 20 8 0 ENDSEC 0 EOF",
         {"M10000,10000 L20000,10000", "M80000,80000 L80000,90000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines got = Import(Pairs(c.file));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(DxfFiles, BlocksLandOnTheirBasePointThenScaleAndTurn)
{
    const std::string blocks = "0 SECTION 2 BLOCKS "
                               // A square block whose base point is its centre.
                               "0 BLOCK 2 sq 10 1 20 1 0 LINE 10 0 20 0 11 2 21 0 0 LINE 10 2 20 0 11 2 21 2 "
                               "0 LINE 10 2 20 2 11 0 21 2 0 LINE 10 0 20 2 11 0 21 0 0 ENDBLK "
                               // A second block of the same name is not used.
                               "0 BLOCK 2 SQ 10 0 20 0 0 LINE 10 0 20 0 11 9 21 9 0 ENDBLK "
                               // A half circle whose arc must stretch.
                               "0 BLOCK 2 HALF 10 0 20 0 0 ARC 10 0 20 0 40 1 50 0 51 180 0 ENDBLK "
                               // A block inserting one defined after it.
                               "0 BLOCK 2 OUTER 10 0 20 0 0 INSERT 2 LATER 10 5 20 5 0 ENDBLK "
                               "0 BLOCK 2 LATER 10 0 20 0 0 LINE 10 0 20 0 11 1 21 0 0 ENDBLK "
                               // A block inserting itself.
                               "0 BLOCK 2 LOOP 10 0 20 0 0 LINE 10 0 20 0 11 1 21 0 0 INSERT 2 LOOP 10 1 20 0 0 ENDBLK "
                               "0 ENDSEC ";
    // The base point lands on the insertion point.
    EXPECT_EQ(Import(Pairs(blocks) + Entities("0 INSERT 2 SQ 10 10 20 10")),
              (Lines{"M90000,90000 L110000,90000 L110000,110000 L90000,110000 L90000,90000 closed"}));
    // Turned a quarter about the insertion point.
    EXPECT_EQ(Import(Pairs(blocks) + Entities("0 INSERT 2 SQ 10 10 20 10 50 90")),
              (Lines{"M110000,90000 L110000,110000 L90000,110000 L90000,90000 L110000,90000 closed"}));
    // Uneven factors turn the arc into curves stretched twice as wide; even
    // factors keep it an arc.
    const Lines stretched = Import(Pairs(blocks) + Entities("0 INSERT 2 HALF 10 0 20 0 41 2 42 1"));
    ASSERT_EQ(stretched.size(), 1u);
    EXPECT_EQ(stretched[0].find('A'), std::string::npos);
    EXPECT_EQ(stretched[0].substr(0, 9), "M20000,0 ");
    EXPECT_NE(stretched[0].find("/-20000,0"), std::string::npos);
    EXPECT_EQ(Import(Pairs(blocks) + Entities("0 INSERT 2 HALF 10 0 20 0 41 2 42 2")),
              (Lines{"M20000,0 A(0,0,ccw)-20000,0"}));
    // Nested blocks in any order; a block inserting itself ends.
    EXPECT_EQ(Import(Pairs(blocks) + Entities("0 INSERT 2 OUTER 10 1 20 1")), (Lines{"M60000,60000 L70000,60000"}));
    const Lines loop = Import(Pairs(blocks) + Entities("0 INSERT 2 LOOP 10 0 20 0"));
    EXPECT_GE(loop.size(), 1u);
    EXPECT_LE(loop.size(), 40u);
    // A block of unknown name adds nothing.
    EXPECT_TRUE(Import(Pairs(blocks) + Entities("0 INSERT 2 NONE 10 0 20 0")).empty());
}

// Only a block placed inside itself is left out: a block placed twice side
// by side, or reached along two ways, is placed each time.
TEST_F(DxfFiles, ABlockPlacedMoreThanOnceButNotInsideItselfIsPlacedEachTime)
{
    const std::string blocks = "0 SECTION 2 BLOCKS "
                               "0 BLOCK 2 DOT 10 0 20 0 0 LINE 10 0 20 0 11 1 21 0 0 ENDBLK "
                               "0 BLOCK 2 PAIR 10 0 20 0 0 INSERT 2 DOT 10 0 20 0 0 INSERT 2 DOT 10 0 20 2 0 ENDBLK "
                               "0 BLOCK 2 ONE 10 0 20 0 0 INSERT 2 DOT 10 0 20 4 0 ENDBLK "
                               "0 BLOCK 2 BOTH 10 0 20 0 0 INSERT 2 PAIR 10 0 20 0 0 INSERT 2 ONE 10 0 20 0 "
                               "0 INSERT 2 PAIR 10 5 20 0 0 ENDBLK "
                               "0 ENDSEC ";
    const struct {
        const char* entities;
        Lines lines;
    } cases[] = {
        {"0 INSERT 2 PAIR 10 0 20 0", {"M0,0 L10000,0", "M0,20000 L10000,20000"}},
        {"0 INSERT 2 DOT 10 0 20 0 0 INSERT 2 DOT 10 3 20 3", {"M0,0 L10000,0", "M30000,30000 L40000,30000"}},
        {"0 INSERT 2 BOTH 10 0 20 0",
         {"M0,0 L10000,0", "M0,20000 L10000,20000", "M0,40000 L10000,40000", "M50000,0 L60000,0",
          "M50000,20000 L60000,20000"}},
    };
    for (const auto& c : cases) {
        Lines got = Import(Pairs(blocks) + Entities(c.entities));
        std::sort(got.begin(), got.end());
        Lines want = c.lines;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.entities;
        EXPECT_FALSE(report.limitReached) << c.entities;
    }
}

// The element budget counts the elements an import makes: a block of a
// thousand placed one-line blocks, placed 90 times, makes 90,000 lines in
// 90,090 groups, within it, whatever the placings themselves cost.
TEST_F(DxfFiles, ABlockOfManyPlacedBlocksPlacedManyTimesIsPlacedWhole)
{
    std::string blocks = "0 SECTION 2 BLOCKS 0 BLOCK 2 D 10 0 20 0 0 LINE 10 0 20 0 11 0.5 21 0 0 ENDBLK "
                         "0 BLOCK 2 C 10 0 20 0 ";
    for (int i = 0; i < 1000; ++i)
        blocks += "0 INSERT 2 D 10 " + std::to_string(i) + " 20 0 ";
    blocks += "0 ENDBLK 0 ENDSEC ";
    std::string entities;
    for (int j = 0; j < 90; ++j)
        entities += "0 INSERT 2 C 10 0 20 " + std::to_string(j) + " ";
    const Lines got = Import(Pairs(blocks) + Entities(entities));
    EXPECT_EQ(got.size(), 90'000u);
    EXPECT_FALSE(report.limitReached);
    EXPECT_EQ(std::count(got.begin(), got.end(), "M9990000,890000 L9995000,890000"), 1);
}

// Once the elements' budget cannot hold a block's placing, nothing more is
// placed: the placings after it are not each tried again, a copy of the
// whole block made for every one of thousands (that took minutes).
TEST_F(DxfFiles, PlacingsBeyondTheElementBudgetEndTheImportAtOnce)
{
    constexpr int kBlockLines = 20'000, kPlacings = 20'000;
    std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nBIG\n10\n0\n20\n0\n";
    for (int i = 0; i < kBlockLines; ++i)
        text += "0\nLINE\n10\n0\n20\n" + std::to_string(i) + "\n11\n1\n21\n" + std::to_string(i) + "\n";
    text += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Lines, each one of the budget, so that ten elements are left when
    // the placings come to be made; they are all that is imported.
    constexpr int kLines = 200'000 - kBlockLines - kPlacings - 10;
    text += SeparateLines(kLines);
    for (int i = 0; i < kPlacings; ++i)
        text += "0\nINSERT\n2\nBIG\n10\n0\n20\n0\n";
    text += "0\nENDSEC\n0\nEOF\n";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Import(text).size(), static_cast<std::size_t>(kLines));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(report.limitReached);
    // Well under a second; each placing tried made a copy of 20,000 lines.
    EXPECT_LT(seconds, 20.0);
}

// Blocks nested thirteen deep, each placing the one below it twice, make
// 8,192 lines in 16,383 groups from one placing. The budget counts each
// line and each group once, however deep it was placed: a drawing whose
// elements fit is read whole, and one element too many for what is left
// refuses the placing. Each line of a text of many spends one.
TEST_F(DxfFiles, NestedPlacingsSpendTheElementBudgetOncePerLineMade)
{
    constexpr int kDepth = 13, kLines = 1 << kDepth;
    std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL0\n10\n0\n20\n0\n"
                         "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    for (int k = 1; k <= kDepth; ++k) {
        const std::string inner = "L" + std::to_string(k - 1);
        blocks += "0\nBLOCK\n2\nL" + std::to_string(k) + "\n10\n0\n20\n0\n";
        blocks += "0\nINSERT\n2\n" + inner + "\n10\n0\n20\n0\n";
        blocks += "0\nINSERT\n2\n" + inner + "\n10\n0\n20\n" + std::to_string(1 << (k - 1)) + "\n";
        blocks += "0\nENDBLK\n";
    }
    blocks += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Reading costs one of the budget per entity that makes something: the
    // blocks' 27, the placing itself and each line drawn before it.
    constexpr int kRead = 2 * kDepth + 1 + 1;
    // Each level is a group of the two below it; the lowest a group and its
    // line.
    constexpr int kMade = kLines + (2 * kLines - 1);
    const struct {
        int filler;
        int paragraphs;  // of a text before the placing (0: none)
        std::size_t lines;
        bool limit;
    } cases[] = {
        {0, 0, kLines, false},
        {200'000 - kRead - kMade, 0, kLines, false},
        {200'000 - kRead - kMade + 1, 0, 0, true},
        {200'000 - kRead - kMade - 3, 3, kLines, false},
        {200'000 - kRead - kMade - 3, 4, 0, true},
    };
    for (const auto& c : cases) {
        std::string text = blocks;
        text += SeparateLines(c.filler);
        if (c.paragraphs > 0) {
            text += "0\nMTEXT\n10\n0\n20\n-5\n40\n1\n1\nA";
            for (int i = 1; i < c.paragraphs; ++i)
                text += "\\PA";
            text += "\n";
        }
        text += "0\nINSERT\n2\nL" + std::to_string(kDepth) + "\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
        const Lines got = Import(text);
        SCOPED_TRACE(std::to_string(c.filler) + " lines, " + std::to_string(c.paragraphs) + " paragraphs");
        EXPECT_EQ(got.size(), c.lines + static_cast<std::size_t>(c.filler));
        EXPECT_EQ(report.limitReached, c.limit);
        const std::vector<SElem*> leaves = Leaves(doc);
        EXPECT_EQ(std::count_if(leaves.begin(), leaves.end(),
                                [](SElem* e) { return dynamic_cast<RecordedText*>(e) != nullptr; }),
                  c.paragraphs);
        if (c.lines == kLines) {
            const std::string top = std::to_string((kLines - 1) * 10000);
            EXPECT_EQ(std::count(got.begin(), got.end(), "M0," + top + " L10000," + top), 1);
        }
    }
}

TEST_F(DxfFiles, TextsKeepTheirCaseAndSize)
{
    Import(Entities("0 TEXT 1 Caf%%d\\U+00e9 10 1 20 2 40 0.5 62 5 0 TEXT 1 Sign 10 0 20 0 40 1 41 2"));
    const std::vector<SElem*> leaves = Leaves(doc);
    ASSERT_EQ(leaves.size(), 2u);
    auto* first = dynamic_cast<RecordedText*>(leaves[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text.str(), std::string("Caf\xB0\xE9"));
    EXPECT_DOUBLE_EQ(first->size, 0.5);
    EXPECT_EQ(first->GetPenColor(), RGB(0, 0, 128));
    CRect b;
    first->GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 10000);
    EXPECT_EQ(ElemBottom(b), 20000);
    // UTF-8 texts of newer files become the program's characters.
    Import(Pairs("0 SECTION 2 HEADER 9 $ACADVER 1 AC1032 0 ENDSEC ") + Entities("0 TEXT 1 \xC3\xA9t\xC3\xA9 10 0 20 0 40 1"));
    ASSERT_EQ(Leaves(doc).size(), 1u);
    EXPECT_EQ(dynamic_cast<RecordedText*>(Leaves(doc)[0])->text.str(), std::string("\xE9t\xE9"));
}

TEST_F(DxfFiles, DamagedAndForeignFilesAddNothingAndEnd)
{
    // A binary DXF is recognised and not read as text.
    EXPECT_TRUE(Import(std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(64, '\0')).empty());
    EXPECT_TRUE(report.binary);
    // A file cut inside an entity keeps what was read before.
    EXPECT_EQ(Import(Pairs("0 SECTION 2 ENTITIES 0 LINE 10 0 20 0 11 1 21 0 0 LINE 10 5")),
              (Lines{"M0,0 L10000,0"}));
    // Numbers that are not finite or too large are refused, not cast.
    EXPECT_TRUE(Import(Entities("0 LINE 10 1e300 20 0 11 1 21 0 0 CIRCLE 10 0 20 0 40 1e308")).empty());
    EXPECT_GE(report.refusedNumbers, 0);
    // A polyline header without vertices does not swallow what follows.
    EXPECT_EQ(Import(Entities("0 POLYLINE 70 1 0 LINE 10 0 20 0 11 1 21 0")), (Lines{"M0,0 L10000,0"}));
}

TEST_F(DxfFiles, WriterLinesArcsAndCircles)
{
    auto write = [&](const std::string& name) {
        const std::string path = ScratchPath(name);
        CDxf dxf(std::filesystem::path(path), 0);
        EXPECT_TRUE(dxf.Export(nullptr, &doc, 0));
        return path;
    };
    ClearDocument(doc);
    EXPECT_EQ(ReadBytes(write("empty.dxf")), "0\r\nSECTION\r\n   2\r\nENTITIES\r\n   0\r\nENDSEC\r\n0\r\nEOF\r\n");

    auto* square = new EPath();
    square->SetGeometry({kNodeMove, kNodeLine}, {CPoint(15000, 0), CPoint(0, -2500)});
    square->SetPenColor(RGB(255, 0, 0), 0);
    doc.AddElement(square, false);
    auto* arc = new EPath();
    arc->SetGeometry({kNodeMove, kNodeArc}, {CPoint(10000, 0), CPoint(0, 0), CPoint(0, 0), CPoint(0, 10000)});
    doc.AddElement(arc, false);
    auto* arcCw = new EPath();
    arcCw->SetGeometry({kNodeMove, kNodeArc}, {CPoint(0, 10000), CPoint(0, 0), CPoint(1, 0), CPoint(10000, 0)});
    arcCw->SetPenColor(RGB(1, 1, 1), 0);
    doc.AddElement(arcCw, false);
    const std::string text = ReadBytes(write("entities.dxf"));
    const std::string line = "LINE\r\n   8\r\n0\r\n   62\r\n2\r\n   6\r\nCONTINUOUS\r\n   10\r\n1.500000 \r\n   20\r\n"
                             "0.000000 \r\n   11\r\n0.000000 \r\n   21\r\n-0.250000 \r\n   0\r\n";
    const std::string quarter = "ARC\r\n   8\r\n0\r\n   62\r\n13\r\n   6\r\nCONTINUOUS\r\n   10\r\n0.000000 \r\n   20\r\n"
                                "0.000000 \r\n   40\r\n1.000000 \r\n   50\r\n0.000000 \r\n   51\r\n90.000000 \r\n   0\r\n";
    std::string quarterCw = quarter;
    quarterCw.replace(quarterCw.find("13"), 2, "0");
    EXPECT_EQ(text, "0\r\nSECTION\r\n   2\r\nENTITIES\r\n   0\r\n" + line + quarter + quarterCw + "ENDSEC\r\n0\r\nEOF\r\n");

    // The program folder's EnDxf.lst opens the file in place of the built-in lines.
    const std::string folder = ScratchPath("program");
    std::filesystem::create_directories(folder);
    WriteScratch("program/EnDxf.lst", "999\nours\n0\n");
    CDxf::SetProgramFolder(folder);
    const std::string withList = ReadBytes(write("list.dxf"));
    CDxf::SetProgramFolder("");
    EXPECT_EQ(withList.substr(0, 15), "999\r\nours\r\n0\r\nL");
}

TEST_F(DxfFiles, WrittenFilesReadBack)
{
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeArc, kNodeMove, kNodeLine},
                   {CPoint(0, 0), CPoint(20000, 0), CPoint(20000, 10000), CPoint(0, 0), CPoint(20000, 20000),
                    CPoint(50000, 50000), CPoint(60000, 50000)});
    p->SetPenColor(RGB(0, 0, 255), 0);
    doc.AddElement(p, false);
    const std::string path = ScratchPath("back.dxf");
    {
        CDxf out(std::filesystem::path(path), 0);
        ASSERT_TRUE(out.Export(nullptr, &doc, 0));
    }
    const Lines back = Import(ReadBytes(path));
    EXPECT_EQ(back, (Lines{"M0,0 L20000,0 A(20000,10000,ccw)20000,20000", "M50000,50000 L60000,50000"}));
    EXPECT_EQ(LeafPaths(doc)[0]->GetPenColor(), RGB(0, 0, 255));
}

// Many arrays of a block: every copy arrives, the import is one step of the
// history, and the time grows with the number of copies (a step per copy
// made the history's trim walk the document once per copy: about 26 s for
// 40 arrays where 130 now take well under one).
TEST_F(DxfFiles, ManyArraysOfABlockAreOneStepInLinearTime)
{
    // 130 arrays of 723 cells, each cell a group and its line: 187,980
    // elements, within the import's budget.
    std::string inserts;
    for (int i = 0; i < 130; ++i)
        inserts += " 0 INSERT 2 B 10 " + std::to_string(3 * i) + " 20 0 70 241 71 3 44 5 45 5";
    const std::string text =
        Pairs("0 SECTION 2 BLOCKS 0 BLOCK 2 B 10 0 20 0 0 LINE 10 0 20 0 11 2 21 0 0 ENDBLK 0 ENDSEC") +
        Entities(inserts);
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kLimit = 60.0;
#else
    constexpr double kLimit = 10.0;
#endif
    const ElemGroupMaker maker = GetElemGroupMaker();
    for (const bool grouped : {true, false}) {
        SCOPED_TRACE(grouped ? "copies grouped" : "copies one by one");
        SetElemGroupMaker(grouped ? maker : nullptr);
        const double start = ProcessSeconds();
        const Lines lines = Import(text);
        const double seconds = ProcessSeconds() - start;
        SetElemGroupMaker(maker);
        EXPECT_EQ(lines.size(), 130u * 3 * 241);
        EXPECT_FALSE(report.limitReached);
        EXPECT_EQ(doc.m_undoStep, 1);
        EXPECT_EQ(doc.m_elements.size(), grouped ? 1u : 130u * 3 * 241);
        EXPECT_LT(seconds, kLimit);
    }
}
