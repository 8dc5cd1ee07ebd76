/*
 * Checks the element base class on its own: defaults, hit tests and selection, bounds arithmetic,
 * pen getters, ownership of its clone lists and the text it writes about itself. Most tests run a
 * table of cases against fresh elements and then read the public fields directly, so a changed
 * field or rounding rule shows up here. Hit tests use device coordinates while bounds are in
 * document units, with the test view converting between them. Tests that touch program-wide state,
 * such as the pen panel or the string language, put it back when they end.
 */
#include <gtest/gtest.h>

#include "color/pen_defaults.h"
#include "elements/elem.h"
#include "elements/shape.h"
#include "elements/tests/test_support.h"
#include "platform/strings.h"

namespace {

struct PanelScope {
    // The initialisers copy the program-wide pen settings when the scope is built, and the
    // destructor writes them back even when a failed assertion leaves the test early.
    int cap = PenPanelCap, join = PenPanelJoin, rescale = PenRescaleSetting;
    float limit = PenPanelMiterLimit;
    ~PanelScope()
    {
        PenPanelCap = cap;
        PenPanelJoin = join;
        PenPanelMiterLimit = limit;
        PenRescaleSetting = rescale;
    }
};

TEST(ElemDefaults, ConstructorsTakeThePenPanelAndTheDocumentedDefaults)
{
    // Must stand before the assignments below, or the scope would save the test's values instead
    // of the earlier ones.
    PanelScope scope;
    PenPanelCap = 256;
    PenPanelJoin = 8192;
    PenPanelMiterLimit = 4.5f;
    PenRescaleSetting = 0;

    SElem plain;
    SElem boxed(300, 400, 100, 200);  // corners given out of order
    for (SElem* e : {&plain, &boxed}) {
        EXPECT_EQ(e->m_lineCap, 256);
        EXPECT_EQ(e->m_lineJoin, 8192);
        EXPECT_FLOAT_EQ(e->m_miterLimit, 4.5f);
        EXPECT_EQ(e->m_penRescale, 0);
        EXPECT_EQ(e->m_formatLevel, 105);
        EXPECT_EQ(e->m_printable, 1);
        EXPECT_EQ(e->m_closed, 1);
        EXPECT_EQ(e->m_version, 2);
        EXPECT_EQ(e->m_selected, 0);
        EXPECT_EQ(e->m_erased, 0);
        EXPECT_EQ(e->m_pathMark, 1);
        EXPECT_EQ(e->m_reservedFlag, 1);
        EXPECT_EQ(e->m_classIndices[1], -1);
    }
    // The two constructors differ here: the default one starts the first class index at 0, the one
    // taking corners starts it at -1.
    EXPECT_EQ(plain.m_classIndices[0], 0);
    EXPECT_EQ(boxed.m_classIndices[0], -1);
    EXPECT_TRUE(plain.m_bounds.IsRectNull());
    EXPECT_EQ(boxed.m_bounds, R(100, 200, 300, 400));
}

TEST(ElemHitTest, TenPixelMarginFollowsTheRectangleConvention)
{
    TestView view;  // 1 unit per pixel, device y = 1000 - y
    SElem e(100, 100, 200, 200);  // device rectangle x 100..200, y 800..900
    struct Case {
        int x, y;
        BOOL hit, contains;
    } cases[] = {
        {150, 850, 1, 1},  // centre
        {90, 850, 1, 0},   // exactly 10 pixels left: inside after inflation
        {150, 790, 1, 0},  // exactly 10 pixels above
        {210, 850, 0, 0},  // 10 pixels right: outside (right edge excluded)
        {150, 910, 0, 0},  // 10 pixels below
        {209, 909, 1, 0},
        {100, 800, 1, 1},  // top-left corner included
        {200, 850, 1, 0},  // right edge excluded without inflation
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.HitTest(&view, c.x, c.y, 0), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(e.ContainsPoint(&view, c.x, c.y), c.contains) << c.x << "," << c.y;
        // The base class has no nodes to find, so this must agree with the plain hit test; the
        // second argument may be null here.
        EXPECT_EQ(e.HitNodeOrSegment(&view, nullptr, c.x, c.y), c.hit);
    }
}

TEST(ElemHitTest, LockedElementIsNeverHitContainedOrSelected)
{
    TestView view;
    SElem e(100, 100, 200, 200);
    e.SetLocked(1);
    EXPECT_EQ(e.HitTest(&view, 150, 850, 0), 0);
    EXPECT_EQ(e.ContainsPoint(&view, 150, 850), 0);
    EXPECT_EQ(e.IsInsideRect(&view, CRect(0, 0, 1000, 1000)), 0);
    // Selecting a locked element is silently ignored, so callers must ask IsSelected rather than
    // assume that it worked.
    e.Select(1);
    EXPECT_EQ(e.IsSelected(), 0);
    EXPECT_EQ(e.SelectIfHit(&view, 150, 850, 0), 0);
    EXPECT_EQ(e.SelectIfInside(&view, CRect(0, 0, 1000, 1000)), 0);
    EXPECT_EQ(e.GetIfSelected(), nullptr);

    e.SetLocked(0);
    EXPECT_EQ(e.SelectIfHit(&view, 150, 850, 0), 1);
    EXPECT_EQ(e.GetIfSelected(), &e);
    EXPECT_EQ(e.SelectIfHit(&view, 500, 500, 0), 0);  // a miss clears the selection
    EXPECT_EQ(e.SelectIfInside(&view, CRect(1000, 1000, 0, 0)), 1);  // rectangle normalised
    // The element starts at device x 100, left of 120, so it is only partly covered, and partial
    // cover does not select.
    EXPECT_EQ(e.SelectIfInside(&view, CRect(120, 0, 1000, 1000)), 0);
}

TEST(ElemBounds, SetScaledBoundsErasesBelowFiveByFive)
{
    struct Case {
        int w, h;
        // Erasing needs both sides below 5: 4x4 is erased, while 4x100 and 5x4 stay.
        BOOL erased;
    } cases[] = {{4, 100, 0}, {4, 4, 1}, {5, 4, 0}, {4, 5, 0}, {0, 0, 1}, {5, 5, 0}};
    for (const Case& c : cases) {
        SElem e(0, 0, 1000, 1000);
        e.SetScaledBounds(10 + c.w, 20 + c.h, 10, 20, 1.0, 1.0, 0);
        EXPECT_EQ(e.m_erased, c.erased) << c.w << "x" << c.h;
        // The bounds are written even when the element has just been marked erased.
        EXPECT_EQ(e.m_bounds, R(10, 20, 10 + c.w, 20 + c.h));
    }
}

TEST(ElemBounds, ScaleTruncatesAndNormalises)
{
    struct Case {
        CRect in;
        int x0, y0;
        double f;
        // A factor of -1 about the centre (50, 25) swaps left with right and bottom with top, so
        // normalising gives back the same rectangle. With 0.333, 100 becomes 33.3 and then 33, and
        // 50 becomes 16.65 and then 16.
        CRect out;
    } cases[] = {
        {R(0, 0, 100, 50), 50, 25, -1.0, R(0, 0, 100, 50)},
        {R(0, 0, 100, 50), 0, 0, 0.333, R(0, 0, 33, 16)},
        {R(-10, -10, 10, 10), 0, 0, 0.55, R(-5, -5, 5, 5)},  // toward zero, not floor
        {R(10, 10, 20, 20), 0, 0, 2.0, R(20, 20, 40, 40)},
    };
    for (const Case& c : cases) {
        SElem e;
        e.SetBounds(c.in);
        e.Scale(c.x0, c.y0, c.f, 0);
        EXPECT_EQ(e.m_bounds, c.out) << c.f;
    }
}

TEST(ElemBounds, AlignmentMovesFromTheDocumentedPoint)
{
    struct Case {
        void (SElem::*op)(int);
        int to;
        CRect out;
    } cases[] = {
        {&SElem::AlignCenterX, 10, R(9, 0, 12, 10)},  // from x = (1 + 4) / 2 = 2
        {&SElem::AlignCenterY, 20, R(1, 15, 4, 25)},
        {&SElem::AlignLeft, 7, R(7, 0, 10, 10)},
        {&SElem::AlignRight, 7, R(4, 0, 7, 10)},
        {&SElem::AlignBottom, -3, R(1, -3, 4, 7)},
        {&SElem::AlignTop, 3, R(1, -7, 4, 3)},
    };
    for (const Case& c : cases) {
        // The width of 3 is odd on purpose: the centre is cut to 2, so aligning to 10 shifts by 8,
        // giving 9..12.
        SElem e(1, 0, 4, 10);
        (e.*c.op)(c.to);
        EXPECT_EQ(e.m_bounds, c.out);
    }
}

TEST(ElemBounds, MoveStartPointAndClear)
{
    SElem e(10, 20, 30, 40);
    // Moves by the difference of two points: x by 8 - 5 = 3 and y by 1 - 5 = -4, so 10 becomes 13
    // and 20 becomes 16.
    e.Move(5, 5, 8, 1);
    EXPECT_EQ(e.m_bounds, R(13, 16, 33, 36));
    // The start point of a base element is its right top corner, not the left bottom one.
    EXPECT_EQ(e.GetStartPoint(), CPoint(33, 36));
    CRect total;
    e.GetTotalBounds(&total, 0, 1);
    EXPECT_EQ(total, R(13, 16, 33, 36));
    // The corners are given in reverse order and must come out normalised.
    e.SetExtent(5, 9, 1, 2);
    EXPECT_EQ(e.m_bounds, R(1, 2, 5, 9));
    e.ClearBounds();
    EXPECT_TRUE(e.m_bounds.IsRectNull());
}

TEST(ElemPen, GettersRepairOutOfRangeValues)
{
    struct Case {
        int cap, join;
        float limit;
        int capOut, joinOut;
        // Cap 100 and joins 1 and 7 fall back to 0 and a negative limit becomes 1, but a limit of
        // exactly 0 is kept.
        float limitOut;
    } cases[] = {
        {100, 1, -2.5f, 0, 0, 1.0f},
        {512, 4096, 3.0f, 512, 4096, 3.0f},
        {256, 8192, 0.0f, 256, 8192, 0.0f},
        {0, 7, 10.0f, 0, 0, 10.0f},
    };
    for (const Case& c : cases) {
        SElem e;
        e.SetLineCap(c.cap);
        e.SetLineJoin(c.join);
        e.SetMiterLimit(c.limit);
        EXPECT_EQ(e.GetLineCap(), c.capOut);
        // Read after the getter, so a repaired value must also be in the field and not just in the
        // answer.
        EXPECT_EQ(e.m_lineCap, c.capOut);
        EXPECT_EQ(e.GetLineJoin(), c.joinOut);
        EXPECT_EQ(e.m_lineJoin, c.joinOut);
        EXPECT_FLOAT_EQ(e.GetMiterLimit(), c.limitOut);
        EXPECT_FLOAT_EQ(e.m_miterLimit, c.limitOut);
    }
}

TEST(ElemPen, BaseEngraveDepthIsAlwaysTheDefault)
{
    SElem e;
    e.SetEngraveDepth({2.5, 3});
    EXPECT_DOUBLE_EQ(e.m_engraveDepth, 2.5);
    EXPECT_EQ(e.m_engravePasses, 3);
    // The setter fills the fields, yet the base getter ignores them and answers depth 0 with one
    // pass.
    const SEngraveDepth d = e.GetEngraveDepth();
    EXPECT_DOUBLE_EQ(d.depth, 0.0);
    EXPECT_EQ(d.passes, 1);
}

TEST(ElemBase, DefaultAnswersOfTheInterface)
{
    SElem e(0, 0, 10, 10);
    EXPECT_EQ(e.GetPenColor(), 0u);
    EXPECT_EQ(e.GetBrushColor(), RGB(255, 255, 255));
    EXPECT_EQ(e.GetBrushHatch(), 3);
    EXPECT_EQ(e.IsFilled(), 1);
    // A base element cannot be copied, so code that clones through a base pointer has to expect
    // null.
    EXPECT_EQ(e.Clone(), nullptr);
    EXPECT_EQ(e.IsOpenPath(), 0);
    SElemAttributes a;
    EXPECT_EQ(e.GetAttributes(&a), 1);
    EXPECT_EQ(a.brushColor, RGB(255, 255, 255));
    EXPECT_EQ(a.brushHatch, 3);
}

TEST(ElemBase, InvalidateInViewRepaintsTheInflatedDeviceRectangle)
{
    TestView view;
    EShape s(100, 100, 200, 200);
    s.m_pen.lopnStyle = 0;
    // The device rectangle is x 100..200, y 800..900. Half the pen width adds 10 per side and a
    // fixed margin another 10, giving 80..220 and 780..920.
    s.m_pen.lopnWidth.x = 20;  // widens by 10 on every side
    s.InvalidateInView(&view);
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0], CRect(80, 780, 220, 920));
}

// Counts deletions of distortion clones.
struct CountedElem : SElem {
    // Shared by all instances, so a test sets it to 0 before it builds its lists.
    static inline int deleted = 0;
    // Overriding works because the base destructor is virtual, so deleting through the SElem
    // pointers held in the lists is counted too.
    ~CountedElem() override { ++deleted; }
};

TEST(ElemDistortion, ClearDeletesTheCloneListsAndTheThirdOnlyOnRequest)
{
    for (BOOL alsoResults : {0, 1}) {
        CountedElem::deleted = 0;
        {
            SElem e;
            e.m_distortionSources = {new CountedElem, new CountedElem};
            e.m_distortionWork = {new CountedElem};
            auto* kept = new CountedElem;
            e.m_distortionResults = {kept};
            e.ClearDistortionLists(alsoResults);
            EXPECT_TRUE(e.m_distortionSources.empty());
            EXPECT_TRUE(e.m_distortionWork.empty());
            EXPECT_EQ(e.m_distortionResults.empty(), alsoResults != 0);
            // Two sources and one work clone make 3; the single result clone makes it 4 when
            // requested.
            EXPECT_EQ(CountedElem::deleted, alsoResults ? 4 : 3);
            // The element's destructor also deletes what is left in the result list, so the kept
            // clone must leave the list here or it would be deleted twice.
            if (!alsoResults) {
                delete kept;
                e.m_distortionResults.clear();
            }
        }
    }
}

TEST(ElemDistortion, DestroyingTheElementReleasesItsDistortionAndHistoryClones)
{
    CountedElem::deleted = 0;
    {
        SElem e;
        e.m_distortionSources = {new CountedElem};
        e.m_distortionWork = {new CountedElem};
        e.m_distortionResults = {new CountedElem, new CountedElem};
        e.m_undoList = {new CountedElem};
        e.m_redoList = {new CountedElem};
    }
    // One source, one work, two result, one undo and one redo clone: the element owns all five
    // lists.
    EXPECT_EQ(CountedElem::deleted, 6);
}

class DescribeTest : public ::testing::Test {
protected:
    void SetUp() override { SetStringTableFolder(std::filesystem::path(PAVRINO_SOURCE_DIR) / "data/strings"); }
    void TearDown() override
    {
        // Language and folder are program-wide, so they are reset for the tests that run
        // afterwards.
        SetStringLanguage(CString());
        SetStringTableFolder({});
    }
};

TEST_F(DescribeTest, InformationLinesInBothLanguages)
{
    TestView view;  // display unit inches
    // At 10000 units per inch, 12345 prints as 1.235 and 25000 as 2.500.
    SElem e(12345, 0, 25000, 10000);
    e.SetPrintable(0);
    struct Case {
        const char* lang;
        // The expected text is in single-byte characters. One literal is split after \xe9 because
        // a following e would be read as another hex digit.
        const char* lines[7];
    } cases[] = {
        {"fr",
         {"S\xe9lectionn\xe9.", "Impression refus\xe9" "e.", " --Bound-- ", "Gauche ------------> 1.235 ",
          "Dessus -------------> 1.000 ", "Droite ---------------> 2.500 ", "Dessous -----------> 0.000 "}},
        {"en",
         {"Selected", "Can't print", " --Bound-- ", "Left ---------------> 1.235 ",
          "Top ---------------> 1.000 ", "Right -------------> 2.500 ", "Bottom ----------> 0.000 "}},
    };
    for (const Case& c : cases) {
        SetStringLanguage(c.lang);
        std::vector<CString> lines;
        e.Describe(&view, &lines);
        // Stops the test on a wrong count, since the loop below indexes seven lines.
        ASSERT_EQ(lines.size(), 7u);
        for (int i = 0; i < 7; ++i) EXPECT_STREQ(lines[static_cast<size_t>(i)].GetString(), c.lines[i]) << c.lang << i;
    }
}

}  // namespace
