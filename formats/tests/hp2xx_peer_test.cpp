// hp2xx as peer of the HPGL reader and writer: its sample plots import
// without error, those within the reader's commands give the ink box hp2xx
// draws (within one plotter step), and hp2xx draws our files as we meant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>
#include <vector>

#include "document/doc.h"
#include "formats/plt.h"
#include "formats/tests/files_support.h"
#include "platform/message.h"
#include "raster/raster_settings.h"

namespace fs = std::filesystem;

namespace {

const char* kSamples = "/usr/share/doc/hp2xx/hp-tests";

struct Box {
    double left = 1e300, bottom = 1e300, right = -1e300, top = -1e300;
    bool Empty() const { return left > right; }
    void Add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

// hp2xx's drawing of a plot at true size, as the box of its strokes in
// inches; empty when hp2xx failed.
Box Hp2xxInkBox(const std::string& plot)
{
    const std::string svg = ScratchPath("hp2xx.svg");
    fs::remove(svg);
    int status = 1;
    // hp2xx keeps file names in short fixed buffers: it writes in the
    // scratch folder, under a bare name.
    RunCommand("cd '" + fs::path(svg).parent_path().string() + "' && hp2xx -q -t -m svg -f hp2xx.svg '" + plot + "' 2>/dev/null", &status);
    Box box;
    if (status != 0)
        return box;
    const std::string text = ReadBytes(svg);
    static const std::regex point(R"([ML]\s*(-?[0-9]+\.?[0-9]*),\s*(-?[0-9]+\.?[0-9]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), point); it != std::sregex_iterator(); ++it)
        box.Add(std::stod((*it)[1]) / 72.0, std::stod((*it)[2]) / 72.0);
    return box;
}

// The union of the document's element bounds, in inches.
Box DocumentBox(SDoc& doc)
{
    Box box;
    for (SElem* e : doc.m_elements) {
        const auto* p = dynamic_cast<EPath*>(e);
        if (!p)
            continue;
        for (const CPoint& q : p->m_points)
            box.Add(q.x / 10000.0, q.y / 10000.0);
    }
    return box;
}

// The sample as a plain file (unpacked when it is compressed).
std::string SamplePlot(const fs::path& sample)
{
    if (sample.extension() != ".gz")
        return sample.string();
    const std::string out = ScratchPath(sample.stem().string());
    RunCommand("gzip -dc " + ShellWord(sample.string()) + " > " + ShellWord(out));
    return out;
}

}  // namespace

TEST(Hp2xxPeer, SamplesImportAndMatchTheInkBox)
{
    if (!HaveProgram("hp2xx") || !fs::exists(kSamples))
        GTEST_SKIP() << "hp2xx and its samples are not installed";
    InstallRasterServices();
    ScopedMessageRecorder messages;
    int imported = 0;
    for (const auto& entry : fs::directory_iterator(kSamples)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".eps") != std::string::npos || name == "readme")
            continue;
        SDoc doc;
        CPlt plt(std::filesystem::path(SamplePlot(entry.path())), 1);
        plt.m_resolution = 1016.0;
        EXPECT_NO_THROW(EXPECT_EQ(plt.Import(&doc), 1)) << name;
        ++imported;
        ClearDocument(doc);
    }
    EXPECT_GT(imported, 30);
    EXPECT_EQ(messages.Count(), 0u);

    // The plots that use only the reader's commands (others merely set
    // widths, line types and scaling without moving anything).
    for (const char* name : {"colors.hp", "acad.hp.gz", "inter.hp.gz", "miter.hp"}) {
        const std::string plot = SamplePlot(fs::path(kSamples) / name);
        SDoc doc;
        CPlt plt(std::filesystem::path(plot), 1);
        plt.m_resolution = 1016.0;
        plt.Import(&doc);
        const Box ours = DocumentBox(doc);
        const Box theirs = Hp2xxInkBox(plot);
        ASSERT_FALSE(ours.Empty()) << name;
        ASSERT_FALSE(theirs.Empty()) << name;
        const double step = 1.0 / 1016 + 0.0002;
        EXPECT_NEAR(ours.right - ours.left, theirs.right - theirs.left, step) << name;
        EXPECT_NEAR(ours.top - ours.bottom, theirs.top - theirs.bottom, step) << name;
        ClearDocument(doc);
    }
}

TEST(Hp2xxPeer, Hp2xxDrawsOurPlots)
{
    if (!HaveProgram("hp2xx"))
        GTEST_SKIP() << "hp2xx is not installed";
    InstallRasterServices();
    SDoc doc;
    auto* a = new EPath();
    a->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine},
                   {CPoint(0, 0), CPoint(40000, 0), CPoint(40000, 25000), CPoint(0, 0)});
    a->SetPenColor(RGB(255, 0, 0), 0);
    doc.AddElement(a, false);
    auto* b = new EPath();
    b->SetGeometry({kNodeMove, kNodeBezier}, {CPoint(5000, 30000), CPoint(5000, 45000), CPoint(30000, 45000), CPoint(30000, 30000)});
    doc.AddElement(b, false);
    const std::string plot = ScratchPath("ours.plt");
    {
        CPlt out(std::filesystem::path(plot), 0);
        ASSERT_TRUE(out.Export(nullptr, &doc, 0));
    }
    const Box theirs = Hp2xxInkBox(plot);
    ASSERT_FALSE(theirs.Empty());
    // We write 1000 plotter units an inch; hp2xx draws 1016.
    const double k = 1000.0 / 1016.0;
    EXPECT_NEAR(theirs.right - theirs.left, 4.0 * k, 0.002);
    // The curve's top lies three quarters of the way to its controls.
    EXPECT_NEAR(theirs.top - theirs.bottom, (3.0 + 0.75 * 1.5) * k, 0.01);
    ClearDocument(doc);
}

namespace {

// The first point of each stroke hp2xx draws of a plot, in plotter units
// (1016 an inch) with y up; empty when hp2xx failed.
std::vector<std::pair<double, double>> Hp2xxStrokeStarts(const std::string& plot)
{
    const std::string svg = ScratchPath("hp2xx_starts.svg");
    fs::remove(svg);
    int status = 1;
    RunCommand("cd '" + fs::path(svg).parent_path().string() + "' && hp2xx -q -t -m svg -f hp2xx_starts.svg '" + plot +
                   "' 2>/dev/null",
               &status);
    std::vector<std::pair<double, double>> starts;
    if (status != 0)
        return starts;
    const std::string text = ReadBytes(svg);
    static const std::regex start(R"(d="\s*M\s*(-?[0-9]+\.?[0-9]*),\s*(-?[0-9]+\.?[0-9]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), start); it != std::sregex_iterator(); ++it)
        starts.emplace_back(std::stod((*it)[1]) / 72.0 * 1016.0, -std::stod((*it)[2]) / 72.0 * 1016.0);
    return starts;
}

}  // namespace

// Labels move the pen as hp2xx moves it: each plot draws a short stroke at
// the origin, writes a label from 1000,1000 and draws a stroke from where
// the label left the pen; the second stroke starts at the same place,
// within a plotter unit, counted from the first. The sizes are given (SI,
// or SR with the frame IP sets), as plotters differ in their own. Character
// plots (CP) move the pen the same way; hp2xx takes their move up when a
// label follows, so those plots end on an empty label. A label terminator
// printed (DT mode 0) moves the pen as a character of the label.
TEST(Hp2xxPeer, LabelsLeaveThePenWhereHp2xxDoes)
{
    if (!HaveProgram("hp2xx"))
        GTEST_SKIP() << "hp2xx is not installed";
    InstallRasterServices();
    struct Case {
        const char* settings;
        const char* label;
    };
    const Case cases[] = {
        {"SI1,1;", "LBAB\x03;"},
        {"SI1,1;", "LBAB\r\nC\x03;"},
        {"SI1,1;", "LBAB\nC\x03;"},
        {"SI1,1;", "LBA\x0b\x0b" "B\x03;"},
        {"SI1,1;DI0,1;", "LBAB\r\nC\x03;"},
        {"SI0.5,0.8;DI3,4;", "LBAB\nC\x03;"},
        {"SI1,1;ES1,1;", "LBAB\r\nC\x03;"},
        {"SI1,1;", "LBA\tB\bC\x03;"},
        {"SI1,1;LO4;", "LBABCD\r\nC\x03;"},
        {"SI1,1;LO7;", "LBAB\x03LBC\x03;"},
        {"SI1,1;", "LBAB\x03LB\rC\x03;"},
        {"SI0.285,0.375;", "LBSign shop\x03;"},
        {"IP0,0,10000,10000;SR;", "LBAB\x03;"},
        {"IP0,0,20000,10000;SR2,4;", "LBAB\r\nC\x03;"},
        {"SI1,1;DT#,0;", "LBAB#;"},
        {"SI1,1;DT#0;", "LBAB#;"},
        {"SI1,1;DT#,1;", "LBAB#;"},
        {"SI1,1;DT#,0;DT@;", "LBAB#@;"},
        {"SI1,1;DT\r,0;", "LBAB\r;"},
        {"SI1,1;DT\n,0;", "LBAB\n;"},
        {"SI1,1;DT\b,0;", "LBAB\x03\b;"},
        {"SI1,1;LO4;DT#,0;", "LBAB#;"},
        {"DT#,0;IN;SP1;SI1,1;", "LBA#B\x03;"},
        {"SI1,1;", "CP3,0;LB\x03;"},
        {"SI1,1;", "CP-1,-2;LB\x03;"},
        {"SI1,1;", "CP1.5,0.5;LB\x03;"},
        {"SI1,1;", "CP;CP;LB\x03;"},
        {"SI1,1;", "CP3,-1;CP;LB\x03;"},
        {"SI1,1;", "CP2,-1;LB\r\x03;"},
        {"SI1,1;", "LBAB\r\nC\x03" "CP;LB\x03;"},
        {"SI1,1;DI0,1;", "CP2,1;LB\x03;"},
        {"SI1,1;ES1,1;", "CP2,1;LB\x03;"},
        {"IP0,0,20000,10000;SR2,4;", "CP1,1;LB\x03;"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("IN;SP1;PU0,0;PD0,10;PU;") + c.settings + "PU1000,1000;" + c.label +
                                 "PR0,0;PD0,500;PU;";
        SCOPED_TRACE(text);
        const std::string plot = ScratchPath("label.plt");
        {
            std::ofstream out(plot, std::ios::binary);
            out << text;
        }
        const auto theirs = Hp2xxStrokeStarts(plot);
        ASSERT_GE(theirs.size(), 2u);
        SDoc doc;
        CPlt plt(std::filesystem::path(plot), 1);
        plt.m_resolution = 1016.0;
        plt.Import(&doc);
        ASSERT_EQ(doc.m_elements.size(), 2u);
        const auto* first = dynamic_cast<EPath*>(doc.m_elements.front());
        const auto* last = dynamic_cast<EPath*>(doc.m_elements.back());
        ASSERT_TRUE(first && last);
        const double toPlotter = 1016.0 / 10000.0;
        const double ourX = (last->m_points.front().x - first->m_points.front().x) * toPlotter;
        const double ourY = (last->m_points.front().y - first->m_points.front().y) * toPlotter;
        EXPECT_NEAR(ourX, theirs.back().first - theirs.front().first, 1.0);
        EXPECT_NEAR(ourY, theirs.back().second - theirs.front().second, 1.0);
        ClearDocument(doc);
    }
}
