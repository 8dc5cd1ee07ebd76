// Small hostile and damaged files, one per fault found in the readers: a DXF
// grid of a thousand million cells, text files too large to set, plots that
// draw the same stroke again and again, EPS files and metafiles cut short.
// Each is refused early or read as far as it goes, and says so.  Built
// twice, the second time with the address and undefined-behaviour checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_map>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/format_services.h"
#include "formats/join_paths.h"
#include "formats/lun.h"
#include "formats/metafile.h"
#include "formats/plt.h"
#include "formats/postscript/prn.h"
#include "formats/txt.h"
#include "path/path.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace hostile_files_test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSeconds = 20.0;  // the checks slow everything down
#else
// What each file costs is well under a second on a quiet machine; the
// limit leaves room for a machine whose every core is busy.
constexpr double kSeconds = 8.0;
#endif

std::string Hostile(const char* name)
{
    return (std::filesystem::path(PAVRINO_TEST_DATA) / "hostile" / name).string();
}

std::string Scratch(const std::string& name)
{
    std::filesystem::create_directories(PAVRINO_TEST_OUTPUT);
    return (std::filesystem::path(PAVRINO_TEST_OUTPUT) / name).string();
}

std::string Write(const std::string& name, const std::string& bytes)
{
    const std::string path = Scratch(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), {});
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Clear(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        delete e;
    doc.m_elements.clear();
}

// A path as text: its kinds and points, for comparing results.
std::string Describe(const EPath& p)
{
    std::ostringstream out;
    for (int k : p.m_kinds)
        out << k;
    out << ':';
    for (const CPoint& q : p.m_points)
        out << q.x << ',' << q.y << ' ';
    out << (p.m_closed ? "closed" : "open");
    return out.str();
}

}  // namespace

// One block of one line placed on a grid of 32767 by 32767 cells: each cell
// would be a group of its own. What the placing makes is counted before any
// copy is made, and the placing is refused whole, at once.
TEST(HostileFiles, ADxfGridBeyondTheBudgetIsRefusedBeforeAnyCopy)
{
    ScopedMessageRecorder quiet;
    SDoc doc;
    const double start = CpuSeconds();
    CDxf reader(std::filesystem::path(Hostile("grid.dxf")), 1);
    reader.Import(&doc);
    const double seconds = CpuSeconds() - start;
    EXPECT_TRUE(reader.Report().limitReached);
    EXPECT_TRUE(doc.m_elements.empty());
    EXPECT_LT(seconds, 1.0);
    Clear(doc);
}

// A grid within the budget is placed whole; a grid whose cells and their
// groups pass what is left of the budget by one is refused whole. Lines
// drawn before the placing spend the budget; lines without their points,
// and kinds the reader does not read, make nothing and spend none of it.
TEST(HostileFiles, ADxfGridCountsACellAsTheGroupItMakes)
{
    ScopedMessageRecorder quiet;
    auto grid = [](int columns, int rows, int fillerLines, int idle) {
        std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC\n10\n0\n20\n0\n"
                           "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < fillerLines; ++i) {
            // Short lines apart from one another: each is a path of its own.
            const std::string x = std::to_string(i % 1000 * 3), y = std::to_string(i / 1000 * 3 + 100);
            text += "0\nLINE\n10\n" + x + "\n20\n" + y + "\n11\n" + x + "\n21\n" + y + ".5\n";
        }
        for (int i = 0; i < idle; ++i)
            text += i % 2 ? "0\nLINE\n" : "0\nHATCH\n2\nSOLID\n0\nLINE\n10\n5\n";
        text += "0\nINSERT\n2\nC\n10\n0\n20\n0\n70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) +
                "\n44\n2\n45\n2\n0\nENDSEC\n0\nEOF\n";
        return text;
    };
    // The budget is 200,000 elements; reading costs one per entity that
    // makes something (the block's line, the filler lines, the placing). A
    // cell is a group and its line: two elements.
    constexpr int kBudget = 200'000;
    const struct {
        int columns, rows, filler, idle;
        std::size_t lines;
        bool limit;
    } cases[] = {
        {10, 10, 0, 0, 100, false},
        {100, 999, 0, 0, 99'900, false},
        {100, 1000, 0, 0, 0, true},  // 200,000 made and 2 read: beyond by 2
        {100, 999, 0, kBudget, 99'900, false},
        {1, 1, kBudget - 4, 0, kBudget - 3, false},
        {1, 1, kBudget - 4, kBudget, kBudget - 3, false},
        {1, 1, kBudget - 3, 0, kBudget - 3, true},
    };
    for (const auto& c : cases) {
        SDoc doc;
        CDxf reader(std::filesystem::path(Write("grid_case.dxf", grid(c.columns, c.rows, c.filler, c.idle))), 1);
        reader.Import(&doc);
        std::size_t lines = 0;
        for (SElem* e : doc.m_elements) {
            std::vector<SElem*> leaves;
            if (!(e->IsPicture() && GroupLeaves(e, false, leaves)))
                leaves = {e};
            for (SElem* leaf : leaves)
                lines += leaf->IsPath() ? 1 : 0;
        }
        const std::string trace = std::to_string(c.columns) + " x " + std::to_string(c.rows) + " + " +
                                  std::to_string(c.filler) + " + " + std::to_string(c.idle);
        EXPECT_EQ(lines, c.lines) << trace;
        EXPECT_EQ(reader.Report().limitReached, c.limit) << trace;
        Clear(doc);
    }
}

// 300,000 short lines, and one line of 2,000,000 characters: refused before
// any text is made, quickly, with nothing added; a file within the bounds
// is read.
TEST(HostileFiles, TextFilesBeyondTheBoundsAreRefusedWhole)
{
    ScopedMessageRecorder quiet;
    std::string manyLines;
    for (int i = 0; i < 300'000; ++i)
        manyLines += "ab\n";
    const std::string longLine(2'000'000, 'x');
    std::string tooManyChars;
    for (int i = 0; i < CTxt::kMaxChars / 1000 + 1; ++i)
        tooManyChars += std::string(1000, 'y') + "\r\n";
    const struct {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {
        {"300,000 lines", manyLines, true},
        {"one line of 2,000,000 characters", longLine, true},
        {"more characters in all than the bound", tooManyChars, true},
        {"the most lines taken, blank lines between them",
         [] {
             std::string t;
             for (int i = 0; i < CTxt::kMaxLines; ++i)
                 t += "line\n \t\n";
             return t;
         }(),
         false},
        {"the longest line taken, blanks around it", "  \t" + std::string(CTxt::kMaxLineChars, 'z') + " \r\n", false},
        {"one line more than taken",
         [] {
             std::string t;
             for (int i = 0; i <= CTxt::kMaxLines; ++i)
                 t += "line\n";
             return t;
         }(),
         true},
    };
    for (const auto& c : cases) {
        SDoc doc;
        const double start = CpuSeconds();
        CTxt reader(std::filesystem::path(Write("text_case.txt", c.text)), 1);
        reader.Import(&doc);
        EXPECT_LT(CpuSeconds() - start, kSeconds) << c.name;
        EXPECT_EQ(reader.Report().tooLarge, c.refused) << c.name;
        if (c.refused) {
            EXPECT_TRUE(doc.m_elements.empty()) << c.name;
        }
        Clear(doc);
    }
}

namespace {

// The joining as it was first written: each call walks every end at the
// point, used or not. It is the reference for what the joining gives.
int JoinReference(SDoc& doc)
{
    struct PointKey {
        std::size_t operator()(const CPoint& p) const
        {
            return std::hash<long long>()((static_cast<long long>(p.x) << 32) ^ static_cast<unsigned>(p.y));
        }
    };
    std::vector<EPath*> paths;
    for (SElem* e : doc.m_elements) {
        auto* p = dynamic_cast<EPath*>(e);
        if (!p || p->m_erased || p->m_closed || p->m_kinds.size() < 2 || p->m_kinds[0] != kNodeMove ||
            std::find(p->m_kinds.begin() + 1, p->m_kinds.end(), kNodeMove) != p->m_kinds.end())
            continue;
        paths.push_back(p);
    }
    if (paths.size() < 2)
        return 0;
    std::unordered_multimap<CPoint, std::pair<std::size_t, int>, PointKey> ends;
    ends.reserve(paths.size() * 2);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ends.emplace(paths[i]->m_points.front(), std::make_pair(i, 0));
        ends.emplace(paths[i]->m_points.back(), std::make_pair(i, 1));
    }
    std::vector<bool> used(paths.size(), false);
    auto take = [&](const CPoint& at, std::size_t& index) {
        auto range = ends.equal_range(at);
        for (auto it = range.first; it != range.second; ++it) {
            if (used[it->second.first])
                continue;
            index = it->second.first;
            used[index] = true;
            return it->second.second;
        }
        return -1;
    };
    int joins = 0;
    std::vector<SElem*> absorbed;
    for (std::size_t start = 0; start < paths.size(); ++start) {
        if (used[start])
            continue;
        used[start] = true;
        std::deque<std::pair<std::size_t, bool>> chain{{start, false}};
        CPoint tail = paths[start]->m_points.back(), head = paths[start]->m_points.front();
        for (std::size_t next; head != tail;) {
            const int end = take(tail, next);
            if (end < 0)
                break;
            chain.emplace_back(next, end == 1);
            tail = end == 1 ? paths[next]->m_points.front() : paths[next]->m_points.back();
        }
        for (std::size_t next; head != tail;) {
            const int end = take(head, next);
            if (end < 0)
                break;
            chain.emplace_front(next, end == 0);
            head = end == 0 ? paths[next]->m_points.back() : paths[next]->m_points.front();
        }
        if (chain.size() == 1)
            continue;
        EPath* first = paths[chain.front().first];
        std::vector<int> kinds;
        std::vector<CPoint> points;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            EPath* piece = paths[chain[k].first];
            if (chain[k].second)
                piece->Reverse();
            kinds.insert(kinds.end(), piece->m_kinds.begin() + (k == 0 ? 0 : 1), piece->m_kinds.end());
            points.insert(points.end(), piece->m_points.begin() + (k == 0 ? 0 : 1), piece->m_points.end());
            if (piece != first)
                absorbed.push_back(piece);
        }
        first->m_kinds.swap(kinds);
        first->m_points.swap(points);
        if (first->m_points.front() == first->m_points.back())
            first->m_closed = 1;
        first->RecalcBounds(1);
        joins += static_cast<int>(chain.size()) - 1;
    }
    std::sort(absorbed.begin(), absorbed.end());
    doc.m_elements.remove_if([&](SElem* e) { return std::binary_search(absorbed.begin(), absorbed.end(), e); });
    for (SElem* e : absorbed)
        delete e;
    return joins;
}

std::vector<std::string> Outlines(SDoc& doc)
{
    std::vector<std::string> out;
    for (SElem* e : doc.m_elements)
        if (auto* p = dynamic_cast<EPath*>(e))
            out.push_back(Describe(*p));
    return out;
}

}  // namespace

// Strokes on a few shared points, in random order and direction: the joining
// gives the very paths, in the very order, that the first way of joining
// gave.
TEST(HostileFiles, JoiningPathEndsGivesWhatItAlwaysGave)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 40; ++round) {
        const int strokes = 2 + static_cast<int>(random() % 200);
        const int grid = 1 + static_cast<int>(random() % 6);
        SDoc a, b;
        for (int i = 0; i < strokes; ++i) {
            const CPoint from(static_cast<int>(random() % grid) * 100, static_cast<int>(random() % grid) * 100);
            const CPoint mid(static_cast<int>(random() % 1000), static_cast<int>(random() % 1000));
            const CPoint to(static_cast<int>(random() % grid) * 100, static_cast<int>(random() % grid) * 100);
            for (SDoc* doc : {&a, &b}) {
                auto* p = new EPath();
                p->m_kinds = {kNodeMove, kNodeLine, kNodeLine};
                p->m_points = {from, mid, to};
                p->RecalcBounds(1);
                doc->m_elements.push_back(p);
            }
        }
        const int joinsA = JoinPathEnds(a);
        const int joinsB = JoinReference(b);
        EXPECT_EQ(joinsA, joinsB) << round;
        EXPECT_EQ(Outlines(a), Outlines(b)) << round;
        Clear(a);
        Clear(b);
    }
}

// 120,000 copies of one stroke (every end on one of two points): took 37 s
// for 160,000 when each join walked the ends already used. Now it is
// quick, and each stroke is joined with the next into a closed loop.
TEST(HostileFiles, AThousandfoldStrokeJoinsQuickly)
{
    ScopedMessageRecorder quiet;
    std::string plot = "IN;SP1;";
    for (int i = 0; i < 120'000; ++i)
        plot += "PU0,0;PD0,1000;";
    SDoc doc;
    const double start = CpuSeconds();
    {
        CPlt reader(std::filesystem::path(Write("strokes.plt", plot)), 1);
        reader.Import(&doc);
    }
    ASSERT_EQ(doc.m_elements.size(), 120'000u);
    EXPECT_EQ(JoinPathEnds(doc), 60'000);
    EXPECT_LT(CpuSeconds() - start, kSeconds);
    ASSERT_EQ(doc.m_elements.size(), 60'000u);
    for (SElem* e : doc.m_elements) {
        auto* p = dynamic_cast<EPath*>(e);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->m_closed);
        ASSERT_EQ(p->m_points.size(), 3u);
    }
    Clear(doc);
}

// An Illustrator file cut at two thirds, with its trailer gone, says so
// and keeps the 27 paths it holds; the whole file says nothing and gives
// all 41.
TEST(HostileFiles, AnEpsFileCutShortIsReportedWithWhatItHeld)
{
    const struct {
        const char* file;
        std::size_t paths;
        bool endMissing;
    } cases[] = {
        {"cut_two_thirds.eps", 27, true},
        {"whole_41_paths.eps", 41, false},
    };
    for (const auto& c : cases) {
        ScopedMessageRecorder messages;
        SDoc doc;
        CPrn reader(std::filesystem::path(Hostile(c.file)), 1);
        reader.Import(&doc, nullptr);
        EXPECT_EQ(doc.m_elements.size(), c.paths) << c.file;
        EXPECT_EQ(reader.LastReport().endMissing, c.endMissing) << c.file;
        EXPECT_EQ(messages.Count(), c.endMissing ? 1u : 0u) << c.file;
        if (c.endMissing && messages.Count() == 1) {
            const std::string text = messages.Last().text.str();
            EXPECT_NE(text.find("27"), std::string::npos) << text;
        }
        Clear(doc);
    }
}

// Metafiles cut at a record boundary (no end record), missing the end
// record of a Windows metafile or keeping only its first bytes: what they
// hold is read, and the cut is reported; whole files are not.
TEST(HostileFiles, MetafilesCutShortAreReportedWithWhatTheyHeld)
{
    const struct {
        const char* file;
        std::size_t elements;
        bool cutShort;
    } cases[] = {
        {"cut_at_record.emf", 1, true},
        {"whole.emf", 3, false},
        {"no_end_record.wmf", 2, true},
        {"end_record_cut.wmf", 2, true},
        {"whole.wmf", 2, false},
    };
    for (const auto& c : cases) {
        const std::vector<BYTE> bytes = ReadBytes(Hostile(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        MetafileResult r = ReadMetafile(bytes.data(), bytes.size(), MetafileServices{});
        EXPECT_NE(r.kind, MetafileResult::Kind::none) << c.file;
        EXPECT_EQ(r.elements.size(), c.elements) << c.file;
        EXPECT_EQ(r.cutShort, c.cutShort) << c.file;
        EXPECT_FALSE(r.damaged) << c.file;
        for (SElem* e : r.elements)
            delete e;
    }
    // An enhanced metafile whose header counts more bytes than the file
    // has, though it ends with its end record, lost its end all the same.
    std::vector<BYTE> whole = ReadBytes(Hostile("whole.emf"));
    ASSERT_GE(whole.size(), 56u);
    const std::uint32_t more = static_cast<std::uint32_t>(whole.size() + 64);
    for (int i = 0; i < 4; ++i)
        whole[48 + i] = static_cast<BYTE>(more >> (8 * i));
    MetafileResult r = ReadMetafile(whole.data(), whole.size(), MetafileServices{});
    EXPECT_TRUE(r.cutShort);
    EXPECT_EQ(r.elements.size(), 3u);
    for (SElem* e : r.elements)
        delete e;
}

// A LUN file of a million moves makes no path at all (each move takes the
// place of the one before it), quickly.
TEST(HostileFiles, ALunFileOfMovesAloneMakesNothing)
{
    ScopedMessageRecorder quiet;
    std::string moves;
    for (int i = 0; i < 1'000'000; ++i)
        moves += "PU 1,2\n";
    SDoc doc;
    const double start = CpuSeconds();
    CLun reader(std::filesystem::path(Write("moves.lun", moves)), 1);
    reader.Import(&doc);
    EXPECT_LT(CpuSeconds() - start, kSeconds);
    EXPECT_TRUE(doc.m_elements.empty());
    EXPECT_FALSE(reader.LimitReached());
}

#if !defined(__SANITIZE_ADDRESS__)
// Plots and LUN files that draw more strokes than an import makes stop at
// the budget and say so; one stroke fewer is read whole, and a LUN file of
// just the budget that ends on a move is not beyond it.
TEST(HostileFiles, PlotterFilesBeyondTheElementBudgetStopThere)
{
    ScopedMessageRecorder quiet;
    const int budget = static_cast<int>(kMaxImportElements);
    for (int strokes : {budget, budget + 1}) {
        std::string plot, lun;
        plot.reserve(static_cast<std::size_t>(strokes) * 14);
        for (int i = 0; i < strokes; ++i)
            plot += "PU0," + std::to_string(i % 1000) + ";PD5,5;";
        for (int i = 0; i < strokes; ++i)
            lun += "PU 0," + std::to_string(i % 1000) + "\nPD 5,5\n";
        lun += "PU 0,0\n";  // how the writer ends a file: a move, which draws nothing
        {
            SDoc doc;
            CPlt reader(std::filesystem::path(Write("budget.plt", plot)), 1);
            reader.Import(&doc);
            EXPECT_EQ(doc.m_elements.size(), static_cast<std::size_t>(budget)) << strokes;
            EXPECT_EQ(reader.LimitReached(), strokes > budget);
            Clear(doc);
        }
        {
            SDoc doc;
            CLun reader(std::filesystem::path(Write("budget.lun", lun)), 1);
            reader.Import(&doc);
            EXPECT_EQ(doc.m_elements.size(), static_cast<std::size_t>(budget)) << strokes;
            EXPECT_EQ(reader.LimitReached(), strokes > budget);
            Clear(doc);
        }
    }
}
#endif

}  // namespace hostile_files_test
