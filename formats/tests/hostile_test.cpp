// Files made to exhaust the import: each ends quickly, keeps what it read
// and says why it stopped.  Built twice, the second time with the address
// and undefined-behaviour checks, together with a bounded fuzz run.

#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>
#include <optional>
#include <random>

#include "formats/tests/ps_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace hostile_test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSeconds = 20.0;  // the checks slow everything down
#else
// Each bound stops its file in well under a second when the machine is
// quiet; the processor time of one thread still swings severalfold when
// every core is busy (other tests running beside this one), so the limit
// leaves room for that. Without its bound, the fountain alone would run for
// minutes.
constexpr double kSeconds = 10.0;
#endif

std::string Corel(const std::string& body)
{
    return "%!PS-Adobe-2.0 EPSF-2.0\n%%Creator: CorelDRAW 9\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
           "%%BeginSetup\n%%EndSetup\n0 0 m 72 0 l 72 72 l 0 0 0 1 k f\n" +
           body;
}

std::string Illustrator(const std::string& body)
{
    return "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%EndComments\n%%BeginSetup\n%%EndSetup\n"
           "0 0 m 72 0 l 72 72 l f\n" +
           body;
}

std::string Repeat(const std::string& s, std::size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Timed {
    PsImportReport report;
    double seconds = 0;
    std::size_t elements = 0;
};

Timed Import(const std::string& text, const char* name, const char* type, const PsLimits* limits = nullptr)
{
    SDoc doc;
    // Processor time of this thread: what the import itself costs, whatever
    // else the machine is running at the same time.
    const double start = ThreadSeconds();
    Timed t;
    t.report = ImportText(doc, text, name, type, limits);
    t.seconds = ThreadSeconds() - start;
    t.elements = doc.m_elements.size();
    return t;
}

}  // namespace

TEST(PsHostile, EachBoundEndsTheImportQuicklyAndKeepsWhatWasRead)
{
    struct Case {
        const char* what;
        std::string text;
        const char* name;
        const char* type;
        PsLimit limit;
    } cases[] = {
        {"a million nested groups", Illustrator("*u u *U " + Repeat("u ", 1000000)), "n.ai", "AI", PsLimit::nesting},
        {"deep arrays", Corel(Repeat("[", 1000000)), "a.eps", "Eps", PsLimit::nesting},
        {"an unclosed 50 MB string", Corel("(" + std::string(50u << 20, 'x')), "s.eps", "Eps", PsLimit::token},
        {"a 50 MB name", Corel(std::string(50u << 20, 'x')), "t.eps", "Eps", PsLimit::token},
        {"a billion fountain steps",
         Corel("0 0 72 72 @E 0 0 m 72 0 L 72 72 L @c [0 0 0 0 0 0 0 0 1 1e9] 2 1e9 0 0 0 0 0 0 50 @k F\n"), "f.eps",
         "Eps", PsLimit::fountain},
        {"two million operands", Corel(Repeat("1 ", 2000000)), "o.eps", "Eps", PsLimit::stack},
        {"a million saved states", Corel(Repeat("@gs ", 1000000)), "g.eps", "Eps", PsLimit::gsave},
        {"a thousand saved copies of a long path", Corel("0 0 m " + Repeat("1 1 l ", 20000) + Repeat("@gs ", 1000)),
         "h.eps", "Eps", PsLimit::path},
    };
    for (const Case& c : cases) {
        const Timed t = Import(c.text, c.name, c.type);
        EXPECT_TRUE(t.report.limitReached) << c.what;
        EXPECT_EQ(static_cast<int>(t.report.limit), static_cast<int>(c.limit)) << c.what;
        EXPECT_EQ(t.elements, 1u) << c.what;  // the triangle before the attack is kept
        EXPECT_LT(t.seconds, kSeconds) << c.what;
    }
    // The bounds of a path and of the element count, made small.
    PsLimits small;
    small.maxPathValues = 100000;
    small.maxElements = 3;
    const Timed path = Import(Corel("0 0 m " + Repeat("1 1 l ", 60000)), "p.eps", "Eps", &small);
    EXPECT_TRUE(path.report.limitReached);
    EXPECT_EQ(static_cast<int>(path.report.limit), static_cast<int>(PsLimit::path));
    const Timed many = Import(Corel(Repeat("0 0 m 72 0 l 72 72 l f\n", 10)), "e.eps", "Eps", &small);
    EXPECT_TRUE(many.report.limitReached);
    EXPECT_EQ(static_cast<int>(many.report.limit), static_cast<int>(PsLimit::elements));
    EXPECT_EQ(many.elements, 3u);
}

TEST(PsHostile, HugeCountsAndBadNumbersAreHarmless)
{
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a 2147483647 array", Corel("2147483647 array 2147483647 2147483647 roll -2147483648 copy\n")},
        {"numbers out of range", Corel("1e400 -1e400 99999999999999999999 0 m nan inf 1e300 1e300 l f\n")},
        {"a million comment lines", Corel(Repeat("%" + std::string(40, 'c') + "\n", 1000000))},
        {"a comment of 50 MB", Corel("%" + std::string(50u << 20, 'c') + "\n0 0 m 72 0 l 72 72 l f\n")},
    };
    for (const Case& c : cases) {
        const Timed t = Import(c.text, "x.eps", "Eps");
        EXPECT_FALSE(t.report.limitReached) << c.what;
        EXPECT_GE(t.elements, 1u) << c.what;
        EXPECT_LT(t.seconds, kSeconds) << c.what;
    }
}

TEST(PsHostile, TruncatedFilesEndCleanly)
{
    for (const char* name : {"corel.eps", "variant.eps", "flash.eps", "illustrator.ai"}) {
        const std::string whole = ReadFileText(DataPath(name));
        ASSERT_FALSE(whole.empty()) << name;
        for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
            SDoc doc;
            ImportText(doc, whole.substr(0, cut), name, "Eps");
        }
    }
}

// A bounded fuzz run: the fixtures and the Tk logo, mutated by byte flips,
// inserted operator tokens, cuts and repeated slices, through every route.
// PS_FUZZ_RUNS sets another number of runs (a longer run by hand); every
// other run makes up to 60 edits.
TEST(PsHostile, MutatedFilesNeverCrash)
{
    std::vector<std::string> seeds;
    for (const char* name : {"corel.eps", "variant.eps", "flash.eps", "illustrator.ai"})
        seeds.push_back(ReadFileText(DataPath(name)));
    const std::string logo = ReadFileText("/usr/share/tcltk/tk8.6/images/logo.eps");
    if (!logo.empty())
        seeds.push_back(logo);
    static const char* const kTokens[] = {
        " *u ", " *U ", " u ", " U ", " [ ", " ] ", " ( ", " ) ", " << ", " >> ", " wclip ", " @gs ", " @gr ",
        " F ", " f ", " S ", " B ", " b ", " arc ", " arcn ", " roll ", " copy ", " index ", " def ", " e ",
        " @x ", " @k ", " Bg ", " Bd ", " %_Bs ", " BD ", " Lb ", " XR ", " stream ", " endstream ", " obj ",
        " -1e308 ", " 1e300 ", " 2147483647 ", " -2147483648 ", " 0 ", " -0 ", " . ", " - ", " v ", " y ",
        " TL ", " CT ", " _K ", " x ", " X ", " k ", " K ", " @E ", " @tm ", " @w ", " T ", " %%EOF ",
        " %%PageTrailer ", "\n%%EndSetup\n", "\r", " 1 0 0 1 0 0 ",
    };
    std::mt19937 random(20240305u);
    const char* const names[] = {"m.eps", "m.ai", "m.ps", "m.prn"};
    const char* const types[] = {"Eps", "AI"};
    const int runs = std::getenv("PS_FUZZ_RUNS") ? std::atoi(std::getenv("PS_FUZZ_RUNS")) : 1500;
    for (int run = 0; run < runs; ++run) {
        std::string text = seeds[static_cast<std::size_t>(run) % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % (run % 2 ? 60 : 12));
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 5) {
            case 0:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.insert(at, kTokens[random() % (sizeof kTokens / sizeof *kTokens)]);
                break;
            case 2:
                text.resize(at);
                break;
            case 3: {
                const std::size_t len = std::min<std::size_t>(random() % 200, text.size() - at);
                text.insert(at, text.substr(at, len));
                break;
            }
            default:
                text.erase(at, std::min<std::size_t>(random() % 20, text.size() - at));
                break;
            }
        }
        std::optional<ScopedGroupMaker> groups;
        if (run % 3 != 0)
            groups.emplace();  // with and without a group maker
        const Timed t = Import(text, names[run % 4], types[(run / 4) % 2]);
        EXPECT_LT(t.seconds, kSeconds) << "run " << run;
    }
}

}  // namespace hostile_test
