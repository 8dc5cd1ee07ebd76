// Gradient definitions read from an Illustrator setup section and the
// gradient fills they give to the elements of the page body.

#include <gtest/gtest.h>

#include "color/gradient.h"
#include "formats/postscript/pile.h"
#include "formats/postscript/ps_reader.h"
#include "formats/tests/ps_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pile_gradient_test {

namespace {

std::string Scan(CPile& p, const std::string& setup, std::string* rest = nullptr)
{
    PsByteReader r(std::vector<BYTE>(setup.begin(), setup.end()));
    const std::string result = p.ScanSetup(r);
    if (rest) {
        rest->clear();
        for (int c = r.Get(); c >= 0; c = r.Get())
            rest->push_back(static_cast<char>(c));
    }
    return result;
}

// A two-stop grey definition (black at 0, white at 100) of the given type.
std::string GreyDefinition(const char* name, int type)
{
    return std::string("%AI5_BeginGradient: ") + name + "\n" + name + " " + std::to_string(type) +
           " 2 Bd\n[\n0 %_Br\n0 0 50 0 %_Bs\n1 0 50 100 %_Bs\nBD\n%AI5_EndGradient\n";
}

}  // namespace

TEST(PsGradients, TheSetupScanStopsAtTheAnnouncedCount)
{
    CPile p;
    std::string rest;
    const std::string setup = "2 Bn\n" + GreyDefinition("(Black, White)", 0) + GreyDefinition("(Second)", 1) +
                              "%%EndSetup\nbody";
    EXPECT_EQ(Scan(p, setup, &rest), "BD");
    EXPECT_EQ(rest.substr(0, 27), "%AI5_EndGradient\n%%EndSetup");  // stopped before it
    ASSERT_EQ(p.GradientDefs.size(), 2u);
    EXPECT_EQ(p.GradientDefs[0].Name, "(Black, White)");
    EXPECT_EQ(p.GradientDefs[0].Type, 0);
    EXPECT_EQ(p.GradientDefs[0].StopCount, 2);
    ASSERT_EQ(p.GradientStops.size(), 4u);
    EXPECT_EQ(p.GetStopColor(0), static_cast<long>(RGB(0, 0, 0)));
    EXPECT_EQ(p.GetStopColor(1), static_cast<long>(RGB(255, 255, 255)));
    EXPECT_EQ(p.GetStopColor(9), -1);
    EXPECT_EQ(p.CountStopsBefore(1), 2);
    EXPECT_EQ(p.Depth(), 0);  // the section leaves nothing for the body

    // Without "Bn" the scan runs to "%%EndSetup" (returned upper-cased).
    CPile q;
    EXPECT_EQ(Scan(q, GreyDefinition("(G)", 0) + "%%EndSetup\n"), "%%ENDSETUP");
    CPile eof;
    EXPECT_EQ(Scan(eof, GreyDefinition("(G)", 0) + "last"), "last");
}

TEST(PsGradients, StopsAndTheirColourStyles)
{
    CPile p;
    // cyan magenta yellow black name tint style mid ramp: a custom colour
    // at tint 0.5 over cyan 1
    Scan(p, "(C) 0 1 Bd 1 0 0 0 (Cyan) 0.5 3 50 0 %_Bs BD %%EndSetup");
    ASSERT_EQ(p.GradientStops.size(), 1u);
    EXPECT_EQ(p.GradientStops[0].ColorStyle, 3);
    EXPECT_EQ(p.GradientStops[0].ColorName, "(Cyan)");
    EXPECT_EQ(p.GetStopColor(0), static_cast<long>(RGB(127, 255, 255)));
    // Style 1 (process) and a short stop that reads nothing.
    CPile q;
    Scan(q, "0 1 0 0 1 50 10 %_Bs 1 2 %_Bs %%EndSetup");
    ASSERT_EQ(q.GradientStops.size(), 1u);
    EXPECT_EQ(q.GetStopColor(0), static_cast<long>(RGB(255, 0, 255)));
}

TEST(PsGradients, BodyGradientsFillTheElements)
{
    struct Case {
        int type;
        const char* angle;
        int kind;
        int expectedAngle;
        double firstPosition;  // of the stop list, reversed from the file
    } cases[] = {
        {0, "30", 0, 330, 100},
        {0, "0", 0, 0, 100},
        {0, "-30", 0, -30, 100},
        {1, "30", 1, 0, 0},  // radial: positions 100 - ramp, no angle
    };
    for (const Case& c : cases) {
        SDoc doc;
        CPile p;
        p.Document = &doc;
        Scan(p, GreyDefinition("(Black, White)", c.type) + "%%EndSetup");
        // flag flag name x y angle length a b c d tx ty Bg, with two more
        // operands below as "Bg" wants fifteen.  The body writes the name
        // with its comma, which the body's decimal-comma rule turns into a
        // point; the definition is found all the same.
        RunTokens(p, Dialect::illustrator,
                  std::string("9 9 1 1 (Black, White) 0 0 ") + c.angle + " 72 1 0 0 1 0 0 Bg 0 0 m 72 0 l 72 72 l F");
        ASSERT_EQ(doc.m_elements.size(), 1u);
        auto* path = dynamic_cast<EPath*>(doc.m_elements.front());
        ASSERT_NE(path->m_gradient, nullptr) << c.angle;
        EXPECT_EQ(path->m_fillMode, 1);
        EXPECT_EQ(path->m_gradient->m_kind, c.kind);
        EXPECT_EQ(path->m_gradient->m_angle, c.expectedAngle) << c.angle;
        ASSERT_EQ(path->m_gradient->m_colors.size(), 2u);
        EXPECT_EQ(path->m_gradient->m_colors[0].m_position, c.firstPosition);
        EXPECT_EQ(path->m_gradient->m_colors[0].m_color, RGB(255, 255, 255));
        EXPECT_EQ(path->m_gradient->m_colors[1].m_color, RGB(0, 0, 0));
        EXPECT_TRUE(path->m_ownGradientRect);
        CRect bounds;
        path->GetBounds(&bounds, FALSE);
        EXPECT_EQ(path->m_gradientRect, bounds);
    }
}

TEST(PsGradients, UnknownNamesAndTheEndOfTheFill)
{
    SDoc doc;
    CPile p;
    p.Document = &doc;
    Scan(p, GreyDefinition("(A)", 0) + GreyDefinition("(A)", 1) + "%%EndSetup");
    EXPECT_EQ(p.FindGradient("(A)"), 0);  // the first of two with one name
    RunTokens(p, Dialect::illustrator, "9 9 1 1 (Missing) 0 0 0 72 1 0 0 1 0 0 Bg 0 0 m 72 0 l 72 72 l F");
    EXPECT_EQ(p.CurrentGradient, -1);
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(dynamic_cast<EPath*>(doc.m_elements.front())->m_gradient, nullptr);
    // "BB" ends the pending gradient; so does a stroke colour.
    RunTokens(p, Dialect::illustrator, "9 9 1 1 (A) 0 0 0 72 1 0 0 1 0 0 Bg");
    EXPECT_TRUE(p.GradientPending);
    RunTokens(p, Dialect::illustrator, "0 BB");
    EXPECT_FALSE(p.GradientPending);
    RunTokens(p, Dialect::illustrator, "9 9 1 1 (A) 0 0 0 72 1 0 0 1 0 0 Bg 0 0 0 1 K");
    EXPECT_FALSE(p.GradientPending);
}

}  // namespace pile_gradient_test
