// The EPS and Illustrator writer: file frame, primitives, gradient bands and
// image rows; numbers with a point under any locale; whole files only.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "color/gradient.h"
#include "formats/postscript/prn.h"
#include "formats/tests/ps_support.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace writer_test {

namespace {

// An element whose bodies name it, so that the tests see which were written.
class Probe : public SElem {
public:
    // Bounds come in document units, 10000 to the inch, in the order left, bottom, right, top. The
    // export writes them in points, so 10000 comes out as 72.
    Probe(const char* name, int l, int b, int r, int t) : SElem(l, b, r, t), m_name(name) {}
    // Only the name and the bounds go into the copy. An erased mark or a selection set on the
    // original is not passed on.
    SElem* Clone() override { return new Probe(m_name.c_str(), ElemLeft(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds), ElemTop(m_bounds)); }
    // The flag is written out so that the expected text pins the value the export hands down. The
    // line ends in a bare line feed here, while the tests expect CR LF in the file, so the
    // writer's line endings are checked as well.
    void WriteEPS(ElemTextOutput* out, int flag) override
    {
        out->WriteString(CString(("eps " + m_name + " " + std::to_string(flag) + "\n").c_str()));
    }
    void WriteAI(ElemTextOutput* out, void*) override { out->WriteString(CString(("ai " + m_name + "\n").c_str())); }
    std::string m_name;
};

// Stands in for the clock, so that the CreationDate line can be compared byte for byte. The time
// is noon in local time, which keeps the date the same in whatever time zone the tests run.
std::time_t FixedTime()
{
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 12;
    // A negative value leaves it to mktime to find out whether summer time applies.
    t.tm_isdst = -1;
    return std::mktime(&t);  // Tuesday, March 5, 2024 (local)
}

// The fixed clock is in place for the length of each test and taken out afterwards, so that it
// does not reach other tests of the same program.
struct WriterTest : ::testing::Test {
    void SetUp() override { CPrn::SetClock(FixedTime); }
    void TearDown() override { CPrn::SetClock(nullptr); }
    // Runs body on a writer of a fresh file and gives the file's bytes.
    template <class F>
    std::string Written(F body, const char* name = "out.eps")
    {
        const std::string path = OutputPath(name);
        // A file left by an earlier run would otherwise be read back as the result when the body
        // writes nothing.
        std::filesystem::remove(path);
        {
            // The writer lives in a block of its own, so that it is destroyed and has let go of
            // the file before the file is read.
            CPrn writer(std::filesystem::path(path), 0);
            body(writer);
            // Bodies that call single primitives need this, since a writer destroyed without it
            // leaves no new file. The whole exports finish their file themselves: the long write
            // test reads their output without this call.
            writer.CommitFile();
        }
        return ReadFileText(path);
    }
    // Drops every carriage return, so that expected lines can be written without their CR LF
    // ending.
    static std::string Lf(std::string s)
    {
        std::string out;
        for (char c : s)
            if (c != '\r')
                out.push_back(c);
        return out;
    }
    // A line feed at the very end opens no further line: "a\r\nb\r\n" gives two entries, which
    // lets the tests count lines exactly.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(Lf(text));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
};

// Everything ahead of the first element, compared byte for byte. The bounding box belongs to
// elements that together span 10000 to 30000 across and 20000 to 40000 up: at 0.0072 points a unit
// that is 72, 144, 216 and 288. The date is the one of FixedTime.
const char* const kEpsHeader =
    "%!PS-Adobe-2.0 EPSF-1.2\r\n"
    "%%Creator: PavrinoCraft 10 PLUS\r\n"
    "%%Creator: PavrinoCraft 10\r\n"
    "%%Title: UNTITLED\r\n"
    "%%CreationDate: Tuesday, March 05, 2024\r\n"
    "%%BoundingBox: 72.000000 144.000000 216.000000 288.000000\r\n"
    "%%EndComments\r\n"
    "%%BeginProlog\r\n"
    "/VIZODict dup 21 dict def load begin\r\n"
    "/bdef {bind def} bind def\r\n"
    "/l    /lineto load def\r\n"
    "/m    /moveto load def\r\n"
    "/s    /stroke load def\r\n"
    "/S    {stroke} bdef\r\n"
    "/f    /fill load def\r\n"
    "/c    /curveto load def\r\n"
    "/n    /newpath load def\r\n"
    "/cp   /closepath load def\r\n"
    "/slc  /setlinecap load def\r\n"
    "/slj  /setlinejoin load def\r\n"
    "/gs   /gsave load def\r\n"
    "/gr   /grestore load def\r\n"
    "/g   /gsave load def\r\n"
    "/k    /setcmykcolor load def\r\n"
    "/w   /setlinewidth load def\r\n"
    "/@w  /setlinewidth load def\r\n"
    "end\r\n"
    "%%EndProlog\r\n"
    "%%BeginSetup\r\n"
    "%%EndSetup\r\n"
    "VIZODict begin\r\n";

}  // namespace

TEST_F(WriterTest, EpsFrameSelectionAndErasedElements)
{
    SDoc doc;
    auto* a = new Probe("a", 10000, 20000, 20000, 30000);
    auto* b = new Probe("b", 15000, 25000, 30000, 40000);
    // Far larger than the other two, so that counting it would show in the box as well as in the
    // bodies: its right edge alone would give 648 points.
    auto* gone = new Probe("gone", 0, 0, 90000, 90000);
    doc.AddElement(a, false);
    doc.AddElement(gone, false);
    doc.AddElement(b, false);
    gone->m_erased = 1;
    const std::string all = Written([&](CPrn& w) { EXPECT_TRUE(w.ExportEps(nullptr, &doc, 0)); });
    // The elements come in the order they were added, with the erased one left out between them.
    EXPECT_EQ(all, std::string(kEpsHeader) + "eps a 1\r\neps b 1\r\nend\r\nshowpage\r\n");

    // With 1 as last argument only selected elements are written, and the box shrinks to them: a
    // alone ends at 20000 and 30000, which is 144 and 216 points.
    a->Select(TRUE);
    const std::string selected = Written([&](CPrn& w) { w.ExportEps(nullptr, &doc, 1); });
    EXPECT_NE(selected.find("%%BoundingBox: 72.000000 144.000000 144.000000 216.000000\r\n"), std::string::npos);
    EXPECT_NE(selected.find("eps a 1\r\nend\r\n"), std::string::npos);
    EXPECT_EQ(selected.find("eps b"), std::string::npos);

    // A document without elements still gets a whole frame, with a box of zeros rather than
    // whatever an empty union would leave.
    SDoc empty;
    const std::string none = Written([&](CPrn& w) { w.ExportEps(nullptr, &empty, 0); });
    EXPECT_NE(none.find("%%BoundingBox: 0.000000 0.000000 0.000000 0.000000\r\n"), std::string::npos);
    // The 15 characters are "end" and "showpage" with their two line endings, 5 and 10.
    EXPECT_EQ(none.substr(none.size() - 15), "end\r\nshowpage\r\n");
}

TEST_F(WriterTest, IllustratorFrame)
{
    SDoc doc;
    // One element with the bounds that a and b have together in the EPS test, so the same four
    // numbers are expected. The template box repeats them.
    doc.AddElement(new Probe("a", 10000, 20000, 30000, 40000), false);
    const std::string text = Written([&](CPrn& w) { EXPECT_TRUE(w.ExportAi(nullptr, &doc, 0)); }, "out.ai");
    EXPECT_EQ(text,
              "%!PS-Adobe-3.0\r\n"
              "%%Creator: Velmora PavrinoCraft 11\r\n"
              "%%Title: PavrinoCraft  Logo\r\n"
              "%%CreationDate: Tuesday, March 05, 2024\r\n"
              "%%BoundingBox: 72.000000 144.000000 216.000000 288.000000\r\n"
              "%%AI3_TemplateBox: 72.000000 144.000000 216.000000 288.000000\r\n"
              "%AI5_FileFormat 2.0\r\n"
              "%AI3_ColorUsage: Color\r\n"
              "%AI3_DocumentPreview: None\r\n"
              "%%EndComments\r\n"
              "%%BeginProlog\r\n"
              "%%IncludeResource: procset Adobe_level2_AI5 1.2 0\r\n"
              "%%IncludeResource: procset Adobe_Illustrator_AI5 1.0 0\r\n"
              "%%EndProlog\r\n"
              "%%BeginSetup\r\n"
              "Adobe_level2_AI5 /initialize get exec\r\n"
              "Adobe_ColorImage_AI6 /initialize get exec\r\n"
              "Adobe_Illustrator_AI5 /initialize get exec\r\n"
              "%%EndSetup\r\n"
              "ai a\r\n"
              "%%PageTrailer\r\n"
              "gsave annotatepage grestore showpage\r\n"
              "Adobe_Illustrator_AI5 /terminate get exec\r\n"
              "Adobe_ColorImage_AI6 /terminate get exec\r\n"
              "Adobe_level2_AI5 /terminate get exec\r\n"
              "%%EOF\r\n");
}

TEST_F(WriterTest, Primitives)
{
    const std::string text = Written([](CPrn& w) {
        // TRUE starts a subpath with m and FALSE draws a line with l. Coordinates may be negative:
        // -5000 units are -36 points.
        w.WriteMoveLineTo(10000, -5000, TRUE);
        // A single unit is 0.0072 points, so six decimals keep even the smallest step.
        w.WriteMoveLineTo(1, 2, FALSE);
        w.WriteCurveTo(10000, 0, 0, 10000, 5000, 5000);
        w.WriteRgbColor(RGB(255, 0, 0), TRUE);
        w.WriteRgbColor(RGB(255, 0, 0), FALSE);
        // Each channel is divided by 255 and written with three decimals: 128 gives 0.502.
        w.WriteRgbColor(RGB(0, 128, 255), TRUE);
        // The start point comes first, then the centre, and the end point last. The start lies one
        // radius to the right of the centre, at 0 degrees, and the end straight above it, at 90,
        // with a radius of 10000 units or 72 points.
        w.WriteArc(20000, 10000, 10000, 10000, 0, 0, 10000, 20000);
        // With 1 in fifth place the arc runs clockwise, as arcn. Its end lies straight below the
        // centre, at 270 degrees.
        w.WriteArc(20000, 10000, 10000, 10000, 1, 0, 10000, 0);
        // An empty list gives a closepath alone, with no point ahead of it. The last argument adds
        // the clip line, as the next call shows.
        w.WriteClosedPolygon({}, FALSE);
        w.WriteClosedPolygon({CPoint(0, 0), CPoint(10000, 0)}, TRUE);
    });
    EXPECT_EQ(Lines(text), (std::vector<std::string>{
                               "72.000000 -36.000000 m",
                               "0.007200 0.014400 l",
                               "72.000000 0.000000 0.000000 72.000000 36.000000 36.000000 c",
                               "1.000 0.000 0.000 setrgbcolor",
                               "1.000 0.000 0.000 setrgbcolor",
                               "0.000 0.502 1.000 setrgbcolor",
                               "72.000000 72.000000 72.000000 0.000000 90.000000 arc",
                               "72.000000 72.000000 72.000000 0.000000 270.000000 arcn",
                               "closepath",
                               "0.000000 0.000000 m",
                               "72.000000 0.000000 l",
                               "closepath",
                               "clip",
                           }));
}

TEST_F(WriterTest, NumbersKeepTheirPointUnderACommaLocale)
{
    // A locale of our own whose decimal separator is a comma.
    const std::filesystem::path dir = OutputPath("locales");
    const std::filesystem::path def = dir / "comma.def";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, destroyed at the end of this statement, so the definition is
    // complete on disk before localedef reads it.
    std::ofstream(def) << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \",\"\n"
                          "thousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    const std::string make = "localedef -c -i '" + def.string() + "' -f UTF-8 '" + (dir / "xx_COMMA.UTF-8").string() +
                             "' >/dev/null 2>&1";
    // The exit status is not looked at. Whether the locale was made is settled by setlocale below,
    // which fails when it cannot be loaded.
    std::system(make.c_str());
    // The C library looks in this folder for the locale, so it has to be set before setlocale. The
    // name asked for there must match the folder localedef was told to make.
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "xx_COMMA.UTF-8"), nullptr) << "localedef could not make the locale";
    // Shows that the comma really is in force. Without this check the rest would also pass under a
    // locale that changes nothing.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");

    SDoc doc;
    // Uneven bounds, so that the decimals matter: 12345 units are 88.884 points and 23456 are
    // 168.8832.
    doc.AddElement(new Probe("a", 1, 2, 12345, 23456), false);
    const std::string text = Written([&](CPrn& w) {
        w.ExportEps(nullptr, &doc, 0);
    });
    EXPECT_NE(text.find("%%BoundingBox: 0.007200 0.014400 88.884000 168.883200\r\n"), std::string::npos);
    const std::string prim = Written([](CPrn& w) {
        w.WriteMoveLineTo(12345, 1, TRUE);
        w.WriteRgbColor(RGB(1, 2, 3), TRUE);
    });
    EXPECT_EQ(Lines(prim), (std::vector<std::string>{"88.884000 0.007200 m", "0.004 0.008 0.012 setrgbcolor"}));

    // Reading too: 72.5 points, whatever the locale says.
    SDoc read;
    // A reader that followed the locale would stop at the point and take 72.5 for 72, which makes
    // 10000 units. Read whole, it is 72.5 / 72 * 10000 = 10069.4, cut to 10069.
    ImportText(read, "%!PS\n%%Creator: CorelDRAW\n%%EndSetup\n0 0 m 72.5 0 l 72.5 72.5 l f\n", "x.eps", "Eps");
    ASSERT_EQ(read.m_elements.size(), 1u);
    CRect r;
    read.m_elements.front()->GetBounds(&r, FALSE);
    EXPECT_EQ(ElemRight(r), 10069);
    // setlocale acts on the whole process, so the tests that run after this one need the plain
    // locale back.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(WriterTest, AFailedExportLeavesTheOldFile)
{
    const std::string path = OutputPath("kept.eps");
    std::ofstream(path) << "the good file";
    {
        CPrn writer(std::filesystem::path(path), 0);
        // Some output has to be under way, so that the test covers a write broken off and not
        // merely a writer opened and closed.
        writer.WriteString(CString("half of a new one"));
        // destroyed without being finished
    }
    EXPECT_EQ(ReadFileText(path), "the good file");
    // Takes the message of the failed opening, so that it can be counted. The folder does not
    // exist, and exactly one message is expected for it.
    ScopedMessageRecorder messages;
    CPrn nowhere(std::filesystem::path(OutputPath("no-such-folder") + "/x.eps"), 0);
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_EQ(messages.Count(), 1u);
    SDoc doc;
    // The export must give up on a writer that never opened, and by its return value.
    EXPECT_FALSE(nowhere.ExportEps(nullptr, &doc, 0));
}

// ---------------------------------------------------------------------------
// Long writes in steps

namespace {

// The progress window a long write shows, as the writer sees it: its
// openings and positions, and a Cancel pressed at the given poll.
struct StepsSeen {
    // Counts add up over every window the factory makes, so opened is 1 only when a write used a
    // single window.
    int opened = 0, closed = 0, polls = 0;
    unsigned caption = 0;
    std::vector<int> positions;
    // Polls are counted from 1, so -1 is never reached.
    int cancelAtPoll = -1;  // never
};

// Writes what it sees into a StepsSeen of the test, because the window itself belongs to the
// writer through a unique_ptr and is gone when the test looks.
class FakeSteps : public OperationProgress {
public:
    explicit FakeSteps(StepsSeen& seen) : m_seen(seen) {}
    bool Open(unsigned captionId, int, int) override
    {
        ++m_seen.opened;
        m_seen.caption = captionId;
        return true;
    }
    void SetPos(int pos) override { m_seen.positions.push_back(pos); }
    void Step() override {}
    // Answers true at that one poll only. A write that went on polling would be told to carry on,
    // and the poll count would betray it.
    bool PollCancel() override { return ++m_seen.polls == m_seen.cancelAtPoll; }
    void Close() override { ++m_seen.closed; }

private:
    StepsSeen& m_seen;
};

// Keeps the factory installed for as long as it lives. The factory holds a reference to seen, so
// seen has to be declared first and outlive it.
struct InstalledSteps {
    explicit InstalledSteps(StepsSeen& seen)
    {
        SetFileStepsFactory([&seen] { return std::make_unique<FakeSteps>(seen); });
    }
    ~InstalledSteps() { SetFileStepsFactory({}); }
};

// One closed outline of n nodes along a line.
EPath* Outline(int n)
{
    auto* p = new EPath();
    // The nodes lie 10 units apart and swing between 0 and 500 in height, so neighbours never
    // coincide.
    for (int i = 0; i < n; ++i)
        p->m_points.push_back(CPoint(i * 10, (i % 2) * 500));
    // The first point is repeated at the end to close the outline, so 30000 nodes make 30001
    // points. The kinds run parallel to the points and must be sized after this.
    p->m_points.push_back(p->m_points.front());
    p->m_kinds.assign(p->m_points.size(), kNodeLine);
    p->m_kinds.front() = kNodeMove;
    p->m_closed = 1;
    // The bounds are worked out from the points, so this comes last.
    p->RecalcBounds(1);
    return p;
}

// fill builds the drawing anew for each file type, since each run has its own document. stepsShown
// tells whether the drawing is large enough for the window to be expected.
struct LongDrawing {
    const char* name;
    std::function<void(SDoc&)> fill;
    bool stepsShown;
};

}  // namespace

// A large drawing is written under the progress window, which advances to
// its end; the bytes are those written without it. Cancel pressed during
// the write, between two elements or inside a long one, leaves the older
// file of that name as it was and nothing beside it. A small drawing is
// written without the window.
TEST_F(WriterTest, ALongWriteShowsItsStepsAndCancelLeavesTheOlderFile)
{
    const std::vector<LongDrawing> drawings = {
        {"20,000 elements",
         [](SDoc& doc) {
             for (int i = 0; i < 20000; ++i)
                 doc.AddElement(new Probe(std::to_string(i).c_str(), 0, 0, 1000, 1000), false);
         },
         true},
        {"one outline of 30,000 nodes", [](SDoc& doc) { doc.AddElement(Outline(30000), false); }, true},
        {"100 elements", [](SDoc& doc) {
             for (int i = 0; i < 100; ++i)
                 doc.AddElement(new Probe(std::to_string(i).c_str(), 0, 0, 1000, 1000), false);
         },
         false},
    };
    // One export with its file name and the caption id its window must be opened with.
    struct Type {
        const char* file;
        unsigned caption;
        std::function<BOOL(CPrn&, SDoc&)> write;
    };
    const std::vector<Type> types = {
        {"long.eps", 94200, [](CPrn& w, SDoc& doc) { return w.ExportEps(nullptr, &doc, 0); }},
        {"long.ai", 94201, [](CPrn& w, SDoc& doc) { return w.ExportAi(nullptr, &doc, 0); }},
    };
    for (const LongDrawing& d : drawings) {
        for (const Type& t : types) {
            SCOPED_TRACE(std::string(d.name) + ", " + t.file);
            SDoc doc;
            d.fill(doc);
            // Each case writes in an emptied folder of its own, so that the listing at the end
            // shows any file left beside the drawing.
            const std::filesystem::path folder = std::filesystem::path(OutputPath("long_writes")) / t.file;
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const std::filesystem::path file = folder / t.file;

            // Without the window: the bytes to expect.
            {
                CPrn writer(file, 0);
                ASSERT_TRUE(t.write(writer, doc));
            }
            const std::string whole = ReadFileText(file.string());
            // Two empty files would compare equal below, so the expected bytes must be there
            // first.
            ASSERT_GT(whole.size(), 1000u);

            StepsSeen seen;
            // Installed only now, after the reference write, and kept to the end of this round, so
            // it serves the cancelled write too.
            InstalledSteps installed(seen);
            // The comparison must see the bytes of the second write and not those left by the
            // first.
            std::filesystem::remove(file);
            {
                CPrn writer(file, 0);
                EXPECT_TRUE(t.write(writer, doc));
                EXPECT_FALSE(writer.Cancelled());
            }
            EXPECT_EQ(ReadFileText(file.string()), whole);
            if (!d.stepsShown) {
                EXPECT_EQ(seen.opened, 0) << "a short write shows no progress window";
                EXPECT_EQ(seen.polls, 0);
                continue;
            }
            EXPECT_EQ(seen.opened, 1);
            EXPECT_EQ(seen.closed, 1);
            EXPECT_EQ(seen.caption, t.caption);
            EXPECT_GT(seen.polls, 50) << "the program took its events all along";
            ASSERT_GE(seen.positions.size(), 10u) << "the window advanced";
            // Equal neighbours are allowed: the position may stand still but never go back.
            EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end()));
            EXPECT_EQ(seen.positions.back(), 100);

            // Cancel halfway.
            const std::string older = "an older drawing, kept";
            std::ofstream(file, std::ios::binary) << older;
            // Assigned in place, since the installed factory keeps a reference to this very
            // object. The counts start again from zero without a new factory.
            seen = StepsSeen{};
            // The full write was seen to poll more than 50 times, so the twentieth poll falls well
            // inside it.
            seen.cancelAtPoll = 20;
            {
                ScopedMessageRecorder messages;
                CPrn writer(file, 0);
                EXPECT_FALSE(t.write(writer, doc));
                EXPECT_TRUE(writer.Cancelled());
                // Cancel is the user's own choice, so the export returns false without a message,
                // unlike a file that cannot be opened.
                EXPECT_EQ(messages.Count(), 0u) << "nothing told";
            }
            EXPECT_EQ(seen.polls, 20) << "the write stopped at Cancel";
            EXPECT_EQ(seen.closed, 1);
            EXPECT_LT(seen.positions.back(), 100);
            EXPECT_EQ(ReadFileText(file.string()), older);
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{t.file}) << "nothing half written";
        }
    }
}

// ---------------------------------------------------------------------------
// Gradient bands

namespace {

// Stop positions run from 0 to 100. In the tests below kind 0 gives straight bands, 1 rings and 4
// rectangles, while 2 and 3 write nothing.
SGradient TwoStops(int kind, COLORREF a, COLORREF b, int angle = 0)
{
    SGradient g;
    g.m_kind = kind;
    g.m_angle = angle;
    g.m_colors = {{0.0, a, 0}, {100.0, b, 0}};
    return g;
}

// The numbers before the operator of each line that ends with it.
std::vector<std::vector<double>> Operands(const std::vector<std::string>& lines, const std::string& op)
{
    std::vector<std::vector<double>> out;
    for (const std::string& l : lines) {
        // The operator must follow a blank, so that "m" does not match a word that merely ends in
        // m. The length is tested first, because the unsigned subtraction would wrap round on a
        // shorter line.
        if (l.size() <= op.size() || l.compare(l.size() - op.size() - 1, op.size() + 1, " " + op) != 0)
            continue;
        std::istringstream in(l);
        std::vector<double> v;
        double x;
        // Reading stops by itself at the operator, which is no number.
        while (in >> x)
            v.push_back(x);
        out.push_back(v);
    }
    return out;
}

}  // namespace

TEST_F(WriterTest, LinearBandsStepAcrossTheRectangle)
{
    const SGradient g = TwoStops(0, RGB(0, 0, 0), RGB(255, 255, 255));
    // A width of 10000 units over 100 colours makes steps of 100 units, or 0.72 points. The pen is
    // 101 units wide, so neighbouring bands overlap by one unit.
    const auto lines = Lines(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 10000, 10000, &g); }));
    const auto moves = Operands(lines, "m");
    const auto ends = Operands(lines, "l");
    ASSERT_EQ(moves.size(), 100u);  // one line per ramp colour
    ASSERT_EQ(ends.size(), 100u);
    EXPECT_EQ(lines[0], "0.727200 @w");  // ceil(100) + 1 units
    EXPECT_EQ(lines[1], "0.000 0.000 0.000 setrgbcolor");
    EXPECT_EQ(lines[2], "0.360000 0.000000 m");  // half a step in from the left edge
    EXPECT_EQ(lines[3], "0.360000 72.000000 l");
    EXPECT_EQ(lines[4], "s");
    for (std::size_t i = 1; i < moves.size(); ++i)
        EXPECT_NEAR(moves[i][0] - moves[i - 1][0], 0.72, 1e-6);
    EXPECT_EQ(Operands(lines, "setrgbcolor").back()[0] > 0.98, true);

    // At 90 degrees the lines are turned by 270 degrees counter-clockwise:
    // horizontal, from the top down.
    const SGradient turned = TwoStops(0, RGB(0, 0, 0), RGB(255, 255, 255), 90);
    const auto t = Lines(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 10000, 10000, &turned); }));
    const auto tm = Operands(t, "m"), tl = Operands(t, "l");
    ASSERT_EQ(tm.size(), 100u);
    // Both ends at one height make the line horizontal. The tolerance of 0.01 points is a little
    // more than one document unit.
    for (std::size_t i = 0; i < tm.size(); ++i) {
        EXPECT_NEAR(tm[i][1], tl[i][1], 0.01);
        EXPECT_NEAR(tm[i][0], 0.0, 0.01);
        EXPECT_NEAR(tl[i][0], 72.0, 0.01);
    }
    // Half a step below the top edge: 72 - 0.36.
    EXPECT_NEAR(tm.front()[1], 71.64, 0.01);
    EXPECT_GT(tm.front()[1], tm.back()[1]);
}

TEST_F(WriterTest, RadialRingsStayInTheCircleThroughTheCorners)
{
    const SGradient g = TwoStops(1, RGB(255, 0, 0), RGB(0, 0, 255));
    const auto lines = Lines(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 20000, 10000, &g); }));
    // The centre of the rectangle in points, and the distance from there to a corner, about 80.5.
    const double cx = 72, cy = 36, r = std::hypot(72.0, 36.0);
    int rings = 0;
    for (const auto& p : Operands(lines, "m")) {
        EXPECT_LE(std::hypot(p[0] - cx, p[1] - cy), r + 0.01);
        ++rings;
    }
    for (const auto& p : Operands(lines, "l"))
        EXPECT_LE(std::hypot(p[0] - cx, p[1] - cy), r + 0.01);
    EXPECT_GT(rings, 10);
    // Each ring is a polygon of its own, with one m to start it and one closepath to end it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "closepath"), rings);
}

TEST_F(WriterTest, RectangleBandsAndSkippedPairs)
{
    // Two stops of one colour: outlines 5 units apart.
    const SGradient same = TwoStops(4, RGB(9, 9, 9), RGB(9, 9, 9));
    // With no colour change to set the number of steps, the spacing is fixed: from one starting
    // point to the next it is 5 units, or 0.036 points.
    const auto m = Operands(Lines(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 10000, 10000, &same); })), "m");
    ASSERT_GT(m.size(), 10u);
    for (std::size_t i = 1; i < m.size(); ++i)
        EXPECT_NEAR(std::hypot(m[i][0] - m[i - 1][0], m[i][1] - m[i - 1][1]), 5 * 0.0072, 0.01);

    // A first pair at one position is skipped; one in the middle is not.
    SGradient g = TwoStops(0, 0, 0);
    // Red and green both stand at 0, so that pair has no width and the first colour written is
    // green.
    g.m_colors = {{0, RGB(255, 0, 0), 0}, {0, RGB(0, 255, 0), 0}, {50, RGB(0, 0, 255), 0}, {100, RGB(255, 255, 255), 0}};
    const auto first = Operands(Lines(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 10000, 10000, &g); })), "setrgbcolor");
    EXPECT_EQ(first.front(), (std::vector<double>{0, 1, 0}));
    g.m_colors = {{0, RGB(0, 0, 0), 0}, {50, RGB(255, 0, 0), 0}, {50, RGB(0, 255, 0), 0}, {100, RGB(255, 255, 255), 0}};
    const auto middle = Operands(Lines(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 10000, 10000, &g); })), "setrgbcolor");
    bool redToGreen = false;
    // Red and green together without blue can only come from the pair at 50: black to red has no
    // green, and green to white raises blue along with red.
    for (const auto& c : middle)
        redToGreen = redToGreen || (c[0] > 0.4 && c[1] > 0.4 && c[2] == 0);
    EXPECT_TRUE(redToGreen);

    for (int kind : {2, 3}) {
        const SGradient none = TwoStops(kind, 0, RGB(255, 255, 255));
        EXPECT_EQ(Written([&](CPrn& w) { w.WriteFillByKind(0, 0, 10000, 10000, &none); }), "");
    }
}

TEST_F(WriterTest, ImageFillsAndImageRows)
{
    // A 50 x 25 image of 100 dpi tiled over 2 x 1 inches: 200 x 100 pixels,
    // four copies across.
    SGradient g;
    g.m_kind = SGradient::Image;
    g.m_tile = 1;
    g.m_image.Create(50, 25, 8, 1, nullptr, 1);
    // 256 entries of four bytes each. Index i becomes red 255 - i and blue i, so a swap of the
    // channels would show in the output.
    std::vector<BYTE> palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        palette[static_cast<std::size_t>(i) * 4] = static_cast<BYTE>(i);  // blue
        palette[static_cast<std::size_t>(i) * 4 + 2] = static_cast<BYTE>(255 - i);  // red
    }
    g.m_image.palette = palette;
    // Every row is the same ramp across, 0 to 245, which fits a byte.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 50; ++x)
            g.m_image.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<BYTE>(x * 5);
    // At 100 dpi one image pixel is one output pixel, so the 2 inches across take 200 pixels.
    g.m_image.xResolution = g.m_image.yResolution = 100;
    const auto lines = Lines(Written([&](CPrn& w) { w.WriteFillByKind(10000, 0, 30000, 10000, &g); }));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "72.000000 0.000000 translate");
    EXPECT_EQ(lines[1], "144.000000 72.000000 scale");
    // The string holds one row of 200 pixels at 3 bytes. The negative height in the matrix lets
    // the rows run from the top down.
    EXPECT_EQ(lines[2], "/picstr 600 string def 200 100 8 [200 0 0 100 neg 0 100] "
                        "{ currentfile picstr readhexstring pop } false 3 colorimage");
    ASSERT_EQ(lines.size(), 3u + 100u);
    const std::string& row = lines[3];
    // 600 bytes at two hex digits each. One copy of 50 pixels takes 300 digits.
    ASSERT_EQ(row.size(), 1200u);
    EXPECT_EQ(row.substr(0, 300), row.substr(300, 300));  // the copies repeat every 50 pixels
    // The first pixel has index 0, which the palette turns into full red.
    EXPECT_EQ(row.substr(0, 6), "FF0000");
    EXPECT_EQ(g.m_image.bitsPerPixel, 8);  // the gradient's image is not converted

    RasterImage mono;
    // Ten one-bit pixels fill two bytes, so a row is four hex digits, and the row left untouched
    // comes out as zeros.
    mono.Create(10, 2, 1);
    mono.ScanLine(0)[0] = 0xA5;
    mono.ScanLine(0)[1] = 0xC0;
    const auto rows = Lines(Written([&](CPrn& w) { w.WriteHex1(mono); }));
    EXPECT_EQ(rows, (std::vector<std::string>{"A5C0", "0000"}));
    RasterImage grey;
    grey.Create(3, 1, 8);
    grey.ScanLine(0)[2] = 0x7F;
    EXPECT_EQ(Lines(Written([&](CPrn& w) { w.WriteHex8(grey); })), (std::vector<std::string>{"00007F"}));
    // An image of another depth is not converted by WriteHex8: nothing is written.
    EXPECT_EQ(Written([&](CPrn& w) { w.WriteHex8(mono); }), "");
    // Three pixels of three bytes make 18 digits. The grey image is expanded for the output only
    // and keeps its 8 bits.
    EXPECT_EQ(Lines(Written([&](CPrn& w) { w.WriteHexRgb(grey); })).front().size(), 18u);
    EXPECT_EQ(grey.BitsPerPixel(), 8);
}

}  // namespace writer_test
