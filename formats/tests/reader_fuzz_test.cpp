// The readers of HPGL, LUN, point lists, DXF and metafiles fed truncated,
// flipped and inflated files (a bounded, repeatable run): none crashes or
// hangs, each keeps well-formed paths, and huge counts and numbers are
// refused rather than followed.  Built twice, the second time with the
// address and undefined-behaviour checks.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/format_services.h"
#include "formats/lun.h"
#include "formats/metafile.h"
#include "formats/plt.h"
#include "formats/tests/metafile_builder.h"
#include "formats/txt.h"
#include "path/path.h"
#include "path/path_nodes.h"
#include "platform/message.h"
#include "platform/tests/fuzz_campaign.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace reader_fuzz_test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSeconds = 10.0;
constexpr int kFlips = 150;
#else
constexpr double kSeconds = 2.0;
constexpr int kFlips = 300;
#endif

std::string Scratch(const std::string& name)
{
    std::filesystem::create_directories(PAVRINO_TEST_OUTPUT);
    return (std::filesystem::path(PAVRINO_TEST_OUTPUT) / name).string();
}

// Every path of the document has the points its nodes need.
bool WellFormed(SDoc& doc)
{
    for (SElem* e : doc.m_elements) {
        auto* p = dynamic_cast<EPath*>(e);
        if (!p)
            continue;
        if (!PathNodesHold(p->m_kinds, p->m_points.size()))
            return false;
    }
    return true;
}

void Clear(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        delete e;
    doc.m_elements.clear();
}

using Reader = std::function<void(const std::string& path, SDoc& doc)>;

// Processor time of this process: a hang shows in it, while the wall clock
// also counts the other jobs of a busy machine.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the reader on the file's bytes; false when it threw something that
// is not a file error, left a malformed path or took too long.
bool ReadsSafely(const Reader& read, const std::string& bytes, const std::string& name, double* seconds,
                 double limit = kSeconds)
{
    const std::string path = Scratch(name);
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    SDoc doc;
    const double start = CpuSeconds();
    bool ok = true;
    try {
        read(path, doc);
    } catch (const CException&) {
        // A read error is a file error: what was read stays.
    }
    *seconds = CpuSeconds() - start;
    ok = WellFormed(doc);
    Clear(doc);
    return ok && *seconds < limit;
}

// Truncations at every place of a small seed, byte flips and inflated
// numbers.
void Fuzz(const std::string& seed, const std::string& name, const Reader& read)
{
    std::mt19937 random(fuzzcampaign::Seed(12345));
    double seconds = 0;
    ASSERT_TRUE(ReadsSafely(read, seed, name, &seconds)) << name;
    const std::size_t step = std::max<std::size_t>(1, seed.size() / 200);
    for (std::size_t cut = 0; cut < seed.size(); cut += step)
        ASSERT_TRUE(ReadsSafely(read, seed.substr(0, cut), name, &seconds)) << name << " cut at " << cut;
    for (fuzzcampaign::FuzzRounds rounds(name.c_str(), kFlips); rounds.More();) {
        const int i = rounds.Index();
        std::string bytes = seed;
        if (rounds.Long()) {
            fuzzcampaign::Mutate(bytes, random);
            ASSERT_TRUE(ReadsSafely(read, bytes, name, &seconds)) << name << " long round " << i;
            continue;
        }
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int c = 0; c < changes && !bytes.empty(); ++c) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            case 1: bytes.insert(at, "99999999999999999999"); break;
            case 2: bytes.insert(at, "-1e308"); break;
            default: bytes.erase(at, std::min<std::size_t>(bytes.size() - at, 1 + random() % 16)); break;
            }
        }
        ASSERT_TRUE(ReadsSafely(read, bytes, name, &seconds)) << name << " flip " << i;
    }
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(ReaderFuzz, Hpgl)
{
    ScopedMessageRecorder quiet;
    Fuzz("IN;SP2;PU100,200;PD300,200,300,400;PR;PU10,10;PD10,0,0,10;PA;CI50,5;LB label\x03pd1.5,2.5;SP3;PD0,0;",
         "fuzz.plt", [](const std::string& path, SDoc& doc) {
             CPlt reader(std::filesystem::path(path), 1);
             reader.Import(&doc);
         });
}

TEST(ReaderFuzz, LunAndPointLists)
{
    ScopedMessageRecorder quiet;
    Fuzz("PU 0,0\nPD 25.4,0\nPD 25.4,25.4\nPR 1,1\nPA 3,3\nPD 1,2\npu 0,0\n", "fuzz.lun",
         [](const std::string& path, SDoc& doc) {
             CLun reader(std::filesystem::path(path), 1);
             reader.Import(&doc);
         });
    Fuzz("(0.5,0.5 2,0.5) 3,4;5 6,7 P 1,1 S 2,2 C", "fuzz.txt", [](const std::string& path, SDoc& doc) {
        CPointxy reader(std::filesystem::path(path), 1);
        reader.Import(&doc);
    });
}

TEST(ReaderFuzz, Dxf)
{
    ScopedMessageRecorder quiet;
    const std::string seed =
        "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
        "0\nBLOCK\n2\nB\n10\n1\n20\n1\n0\nLINE\n10\n0\n20\n0\n11\n2\n21\n0\n0\nINSERT\n2\nB\n10\n3\n20\n3\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n2\n10\n0\n20\n0\n11\n10\n21\n0\n0\nARC\n10\n0\n20\n0\n40\n5\n50\n350\n51\n10\n"
        "0\nCIRCLE\n10\n1\n20\n1\n40\n2\n0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n42\n1\n0\nVERTEX\n10\n5\n20\n0\n0\nSEQEND\n"
        "0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n42\n-0.5\n10\n4\n20\n0\n10\n4\n20\n4\n"
        "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n"
        "0\nELLIPSE\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n0\n42\n6.28\n0\nINSERT\n2\nB\n10\n9\n20\n9\n41\n2\n42\n-1\n50\n30\n70\n3\n71\n2\n44\n5\n45\n5\n"
        "0\nENDSEC\n0\nEOF\n";
    Fuzz(seed, "fuzz.dxf", [](const std::string& path, SDoc& doc) {
        CDxf reader(std::filesystem::path(path), 1);
        reader.Import(&doc);
    });
}

TEST(ReaderFuzz, DxfBlocksThatMultiplyStopAtTheBudget)
{
    // Ten blocks, each inserting the one before it ten times: 10^10 leaves
    // if followed blindly.
    std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    for (int b = 1; b < 10; ++b) {
        text += "0\nBLOCK\n2\nB" + std::to_string(b) + "\n0\nINSERT\n2\nB" + std::to_string(b - 1) +
                "\n10\n0\n20\n0\n70\n10\n44\n2\n0\nENDBLK\n";
    }
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB9\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    // Half a million lines take about a second; followed blindly the blocks
    // would take hours, so a loaded machine's slack does not hide a hang.
    const double limit = 8 * kSeconds;
    double seconds = 0;
    ASSERT_TRUE(ReadsSafely([](const std::string& path, SDoc& doc) {
        CDxf reader(std::filesystem::path(path), 1);
        reader.Import(&doc);
    }, text, "blocks.dxf", &seconds, limit));
    EXPECT_LT(seconds, limit);
}

// A block inserting itself more than once would double its work at every
// level of nesting: with or without a drawing of its own, and however many
// times it inserts itself, it ends quickly instead of after 2^32 copies.
TEST(ReaderFuzz, DxfBlocksThatInsertThemselvesTwiceStopAtTheBudget)
{
    const std::string self = "0\nINSERT\n2\nB\n10\n3\n20\n3\n";
    const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n2\n21\n0\n";
    std::string many = line;
    for (int i = 0; i < 200; ++i)
        many += self;
    for (const std::string& body : {line + self + self, self + self, self + line + self + self, many}) {
        const std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n1\n20\n1\n" + body +
                                 "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n9\n20\n9\n"
                                 "0\nENDSEC\n0\nEOF\n";
        const double limit = 8 * kSeconds;
        double seconds = 0;
        EXPECT_TRUE(ReadsSafely([](const std::string& path, SDoc& doc) {
            CDxf reader(std::filesystem::path(path), 1);
            reader.Import(&doc);
        }, text, "self.dxf", &seconds, limit)) << body;
    }
}

TEST(ReaderFuzz, Metafiles)
{
    const std::vector<std::uint8_t> emf = EmfBuilder()
                                              .Record(17, {8})
                                              .Record(11, {500, -500})
                                              .Record(9, {1000, 1000})
                                              .Record(38, {1, 0, 3, 0, 0x0000FF})
                                              .Record(37, {1})
                                              .Poly(87, {{0, 0}, {100, 100}, {200, 0}})
                                              .Poly(2, {{0, 0}, {10, 10}, {20, 10}, {30, 0}})
                                              .Record(33, {})
                                              .Record(30, {0, 100, 100, 0})
                                              .Record(54, {300, 300})
                                              .Record(34, {-1})
                                              .Record(42, {0, 100, 100, 0})
                                              .Record(45, {0, 100, 100, 0, 100, 50, 0, 50})
                                              .Font(-100, u"Arial")
                                              .Text(0, 0, u"abc")
                                              .Record(91, {0, 0, 0, 0, 2, 6, 3, 3, 0, 0, 10, 0, 10, 10, 0, 10, 20, 20, 20})
                                              .Finish();
    WmfBuilder w(1440, 0, 0, 1440, 1440);
    w.Record(0x020C, {1440, 1440})
        .Record(0x02FA, {0, 10, 0, 0xFF, 0})
        .Record(0x012D, {0})
        .Record(0x0325, {3, 0, 0, 100, 100, 200, 0})
        .Record(0x0538, {2, 3, 3, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30})
        .Record(0x0817, {50, 0, 50, 100, 100, 100, 0, 0})
        .RecordBytes(0x0521, {3, 0, 'a', 'b', 'c', 0, 10, 0, 10, 0});
    const std::string seeds[] = {Bytes(emf), Bytes(w.Finish())};
    std::mt19937 random(fuzzcampaign::Seed(777));
    for (const std::string& seed : seeds) {
        auto play = [](const std::string& bytes) {
            const double start = CpuSeconds();
            MetafileResult r = ReadMetafile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), MetafileServices{});
            const double s = CpuSeconds() - start;
            bool ok = s < kSeconds;
            for (SElem* e : r.elements) {
                if (auto* p = dynamic_cast<EPath*>(e)) {
                    std::size_t need = 0;
                    for (int k : p->m_kinds)
                        need += static_cast<std::size_t>(NodePointCount(k));
                    ok = ok && need == p->m_points.size();
                }
                delete e;
            }
            return ok;
        };
        ASSERT_TRUE(play(seed));
        for (std::size_t cut = 0; cut < seed.size(); ++cut)
            ASSERT_TRUE(play(seed.substr(0, cut))) << cut;
        for (fuzzcampaign::FuzzRounds rounds(&seed == seeds ? "emf" : "wmf", kFlips * 4); rounds.More();) {
            const int i = rounds.Index();
            std::string bytes = seed;
            if (rounds.Long()) {
                fuzzcampaign::Mutate(bytes, random);
                ASSERT_TRUE(play(bytes)) << "long round " << i;
                continue;
            }
            for (int c = 0; c < 1 + static_cast<int>(random() % 6); ++c) {
                const std::size_t at = random() % bytes.size();
                // Counts and sizes blown up, or bytes changed.
                if (random() % 3 == 0 && at + 4 <= bytes.size())
                    bytes.replace(at, 4, std::string("\xFF\xFF\xFF\x7F", 4));
                else
                    bytes[at] = static_cast<char>(random());
            }
            ASSERT_TRUE(play(bytes)) << "flip " << i;
        }
    }
}

// With the program's own elements installed, as in the program: texts of
// hostile DXF, text and metafile files (odd codes, huge and negative heights,
// NaN angles) become text elements, circles and ellipses shape elements,
// without a crash or a hang.
TEST(ReaderFuzz, TextsAndShapesOfHostileFilesBecomeTheProgramsElements)
{
    ScopedMessageRecorder quiet;
    InitTextFontSettings(CString());
    struct Installed {
        FormatElementServices saved = GetFormatElementServices();
        std::function<bool(SElem*, std::vector<SElem*>&)> savedParts = SDoc::s_exportParts;
        Installed() { InstallFormatServices(); }
        ~Installed()
        {
            GetFormatElementServices() = saved;
            SDoc::s_exportParts = savedParts;
        }
    } installed;
    const std::string dxf =
        "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nSign %%d%%p%%c \xE9\n10\n2\n20\n3\n40\n0.5\n50\n30\n51\n15\n71\n2\n"
        "0\nMTEXT\n1\n{\\fArial;Big}\\PSecond\\~line\n10\n0\n20\n0\n40\n0.25\n50\nnan\n"
        "0\nCIRCLE\n10\n1\n20\n1\n40\n2\n0\nARC\n10\n0\n20\n0\n40\n5\n50\n350\n51\n10\n"
        "0\nELLIPSE\n10\n0\n20\n0\n11\n3\n21\n1\n40\n0.5\n41\n0.3\n42\n2\n0\nENDSEC\n0\nEOF\n";
    Fuzz(dxf, "fuzz_text.dxf", [](const std::string& path, SDoc& doc) {
        CDxf reader(std::filesystem::path(path), 1);
        reader.Import(&doc);
    });
    Fuzz("  Sign\t\nShop \xE9\xFF\x01\n\n\tlast line\n", "fuzz_text.txt", [](const std::string& path, SDoc& doc) {
        CTxt reader(std::filesystem::path(path), 1);
        reader.Import(&doc);
    });
    const std::string emf = Bytes(EmfBuilder()
                                      .Record(17, {8})
                                      .Record(42, {0, 100, 100, 0})
                                      .Record(47, {0, 1000, 1000, 0, 1000, 500, 500, 1000})
                                      .Font(-100, u"DejaVu Sans")
                                      .Text(0, 0, u"Sign \u00e9")
                                      .Finish());
    std::mt19937 random(99);
    for (int i = 0; i < kFlips; ++i) {
        std::string bytes = emf;
        for (int c = 0; c < 1 + static_cast<int>(random() % 6); ++c)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        MetafileResult r =
            ReadMetafile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), MetafileServices{});
        for (SElem* e : r.elements)
            delete e;
    }
}

}  // namespace reader_fuzz_test
