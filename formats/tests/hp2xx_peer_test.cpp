// hp2xx as peer of the HPGL reader and writer: its sample plots import
// without error, those within the reader's commands give the ink box hp2xx
// draws (within one plotter step), and hp2xx draws our files as we meant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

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
    RunCommand("gzip -dc " + sample.string() + " > " + out);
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
        CPlt plt(CString(SamplePlot(entry.path()).c_str()), 1);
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
        CPlt plt(CString(plot.c_str()), 1);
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
        CPlt out(CString(plot.c_str()), 0);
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
