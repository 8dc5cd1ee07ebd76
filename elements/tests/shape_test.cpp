/*
 * Exercises EShape from the outside: where a new shape gets its pen and brush, how pen width and
 * wireframe mode change its bounds, what the style setters reset, how style is copied, and what
 * text it produces about itself. The table-driven tests build a new shape for each row, so no row
 * inherits state from the one before. The current pen and brush, wireframe mode, string table and
 * open palette are globals that the shapes read, so a test that changes them must reset them, or
 * later tests in the same run would see its values.
 */
#include <gtest/gtest.h>

#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "elements/tests/test_support.h"
#include "platform/strings.h"

namespace {

TEST(ShapeDefaults, NewShapesCopyTheCurrentPenAndBrush)
{
    // Both globals are put back before the first expectation. The checks therefore also show that
    // a shape holds its own copy of the values and does not look at the globals later.
    const LOGPEN savedPen = CurrentPen;
    const LOGBRUSH savedBrush = CurrentBrush;
    CurrentPen.lopnStyle = 2;
    CurrentPen.lopnWidth.x = 77;
    CurrentPen.lopnWidth.y = 3;
    CurrentPen.lopnColor = RGB(1, 2, 3);
    CurrentBrush.lbStyle = 2;
    CurrentBrush.lbColor = RGB(4, 5, 6);
    CurrentBrush.lbHatch = 5;
    EShape a;
    EShape b(10, 20, 0, 0);
    CurrentPen = savedPen;
    CurrentBrush = savedBrush;
    for (EShape* s : {&a, &b}) {
        EXPECT_EQ(s->GetPenStyle(), 2);
        EXPECT_EQ(s->GetPenWidth(), 77);
        EXPECT_EQ(s->m_pen.lopnWidth.y, 3);
        EXPECT_EQ(s->GetPenColor(), RGB(1, 2, 3));
        EXPECT_EQ(s->GetBrushStyle(), 2);
        EXPECT_EQ(s->GetBrushColor(), RGB(4, 5, 6));
        EXPECT_EQ(s->GetBrushHatch(), 5);
        EXPECT_EQ(s->m_version, 6);
        EXPECT_EQ(s->m_fillMode, 0);
        EXPECT_EQ(s->m_gradient, nullptr);
        EXPECT_EQ(s->m_engravePasses, 1);
    }
    // The corners were passed in descending order and are stored sorted.
    EXPECT_EQ(b.m_bounds, R(0, 0, 10, 20));
}

TEST(ShapeBounds, PenAwareBounds)
{
    // Width 101 is halved in integers, so the first box grows by 50 on each side. The rows with
    // pen style 1, 5 or 6, or with wireframe on, do not grow. An axis with no extent is widened by
    // 2 each way, but the pen is added to the raw bounds: a vertical line with width 10 starts at
    // 0 - 5 = -5, not at -2 - 5 = -7.
    struct Case {
        CRect bounds;
        int penStyle, penWidth;
        bool wireframe;
        CRect without, with;
    } cases[] = {
        {R(0, 0, 1000, 1000), 0, 101, false, R(0, 0, 1000, 1000), R(-50, -50, 1050, 1050)},
        {R(0, 0, 1000, 1000), 1, 101, false, R(0, 0, 1000, 1000), R(0, 0, 1000, 1000)},
        {R(0, 0, 1000, 1000), 0, 101, true, R(0, 0, 1000, 1000), R(0, 0, 1000, 1000)},
        {R(0, 0, 1000, 1000), 5, 101, false, R(0, 0, 1000, 1000), R(0, 0, 1000, 1000)},
        {R(0, 0, 1000, 1000), 6, 101, false, R(0, 0, 1000, 1000), R(0, 0, 1000, 1000)},
        {R(0, 0, 0, 500), 1, 10, false, R(-2, 0, 2, 500), R(-2, 0, 2, 500)},
        {R(0, 0, 0, 500), 0, 10, false, R(-2, 0, 2, 500), R(-5, -5, 5, 505)},
        {R(0, 7, 300, 7), 2, 10, false, R(0, 5, 300, 9), R(0, 5, 300, 9)},
        {R(0, 0, 0, 0), 0, 0, false, R(-2, -2, 2, 2), R(-2, -2, 2, 2)},
    };
    for (const Case& c : cases) {
        EShape s;
        s.SetBounds(c.bounds);
        s.m_pen.lopnStyle = static_cast<UINT>(c.penStyle);
        s.m_pen.lopnWidth.x = c.penWidth;
        WireframeMode = c.wireframe;
        CRect out;
        s.GetBounds(&out, 0);
        EXPECT_EQ(out, c.without) << c.penStyle << " " << c.penWidth;
        s.GetBounds(&out, 1);
        EXPECT_EQ(out, c.with) << c.penStyle << " " << c.penWidth;
        // Reset within the loop, because shapes in other tests read the same flag.
        WireframeMode = false;
    }
}

TEST(ShapeStyle, BrushSettersDropTheGradient)
{
    struct Case {
        const char* what;
        void (*apply)(EShape&);
    } cases[] = {
        {"colour", [](EShape& s) { s.SetBrushColor(RGB(9, 9, 9), 0); }},
        {"style", [](EShape& s) { s.SetBrushStyle(2, 0); }},
        {"hatch", [](EShape& s) { s.SetBrushHatch(4, 0); }},
    };
    for (const Case& c : cases) {
        EShape s;
        // Fill mode and gradient must go together: IsFilled answers 1 for fill mode 1 whatever the
        // gradient pointer holds, so a setter that dropped only the gradient would leave the shape
        // counted as gradient-filled.
        s.m_fillMode = 1;
        s.SetGradient(new SGradient);
        c.apply(s);
        EXPECT_EQ(s.m_gradient, nullptr) << c.what;
        EXPECT_EQ(s.m_fillMode, 0) << c.what;
    }
    // Calling all three setters on one shape shows that none of them overwrites what another has
    // set.
    EShape s;
    s.SetBrushColor(RGB(9, 8, 7), 0);
    s.SetBrushStyle(2, 0);
    s.SetBrushHatch(4, 0);
    EXPECT_EQ(s.GetBrushColor(), RGB(9, 8, 7));
    EXPECT_EQ(s.GetBrushStyle(), 2);
    EXPECT_EQ(s.GetBrushHatch(), 4);
}

TEST(ShapeStyle, PenColourMakesAnInvisiblePenSolid)
{
    // Only style 5, the null pen, changes when a colour is set. Style 6 is there to show that the
    // rule tests for 5 exactly and not for every higher style.
    struct Case {
        int before, after;
    } cases[] = {{5, 0}, {2, 2}, {0, 0}, {6, 6}};
    for (const Case& c : cases) {
        EShape s;
        s.SetPenStyle(c.before, 0);
        s.SetPenColor(RGB(1, 1, 1), 0);
        EXPECT_EQ(s.GetPenStyle(), c.after);
        EXPECT_EQ(s.GetPenColor(), RGB(1, 1, 1));
    }
    EShape s;
    s.SetPenWidth(42, 0);
    EXPECT_EQ(s.GetPenWidth(), 42);
}

TEST(ShapeStyle, FilledAndNoPenNoFillTests)
{
    // The gradient row answers 1 to both filled and noFill: IsFilled lets fill mode 1 win over
    // brush style 1, while HasNoFill goes by the brush style. An open path with a solid brush is
    // not filled, but closing it makes it so.
    struct Case {
        BOOL closed;
        int brushStyle, fillMode, penStyle;
        BOOL filled, noPen, noFill;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},  // open path, solid brush
        {0, 2, 0, 0, 1, 0, 0},  // hatched
        {0, 1, 1, 5, 1, 1, 1},  // gradient
        {1, 0, 0, 5, 1, 1, 0},
        {1, 1, 0, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EShape s;
        s.m_closed = c.closed;
        s.m_brush.lbStyle = static_cast<UINT>(c.brushStyle);
        s.m_fillMode = c.fillMode;
        s.m_pen.lopnStyle = static_cast<UINT>(c.penStyle);
        EXPECT_EQ(s.IsFilled(), c.filled);
        EXPECT_EQ(s.HasNoPen(), c.noPen);
        EXPECT_EQ(s.HasNoFill(), c.noFill);
    }
}

TEST(ShapeStyle, CopyStyleFromCopiesAnIndependentGradient)
{
    EShape source;
    // The constructor copied CurrentPen; clearing the pen gives a known start whatever that global
    // holds.
    source.m_pen = LOGPEN{};
    source.SetPenColor(RGB(10, 20, 30), 0);
    source.SetPenStyle(3, 0);
    source.SetPenWidth(55, 0);
    source.SetBrushColor(RGB(40, 50, 60), 0);
    source.SetBrushStyle(2, 0);
    source.SetBrushHatch(4, 0);
    source.m_ownGradientRect = 1;
    source.m_gradientRect = R(1, 2, 3, 4);
    // Fill mode and gradient come after the brush setters, since each of those drops the gradient
    // and returns the fill mode to 0.
    source.m_fillMode = 1;
    auto* g = new SGradient;
    g->m_angle = 45;
    source.SetGradient(g);

    EShape target;
    // Differs from the source's 4, so a copied hatch would show.
    target.m_brush.lbHatch = 1;
    target.CopyStyleFrom(&source);
    EXPECT_EQ(target.GetPenColor(), RGB(10, 20, 30));
    EXPECT_EQ(target.GetPenStyle(), 3);
    EXPECT_EQ(target.GetPenWidth(), 55);
    EXPECT_EQ(target.GetBrushColor(), RGB(40, 50, 60));
    EXPECT_EQ(target.GetBrushStyle(), 2);
    EXPECT_EQ(target.GetBrushHatch(), 1);  // the hatch is not copied
    EXPECT_EQ(target.m_ownGradientRect, 1);
    EXPECT_EQ(target.m_gradientRect, R(1, 2, 3, 4));
    EXPECT_EQ(target.m_fillMode, 1);
    // Stops the test here on null, because the lines below dereference the pointer.
    ASSERT_NE(target.m_gradient, nullptr);
    EXPECT_NE(target.m_gradient, source.m_gradient);
    EXPECT_EQ(target.m_gradient->m_angle, 45);
    source.m_gradient->m_angle = 90;
    EXPECT_EQ(target.m_gradient->m_angle, 45);

    // Copying from a shape without a gradient must also remove the one the target already has.
    EShape plain;
    target.CopyStyleFrom(&plain);
    EXPECT_EQ(target.m_gradient, nullptr);
    EXPECT_EQ(target.m_fillMode, 0);
}

// Loads the French texts from the source tree, because the expected lines are compared word for
// word. TearDown also runs after a failed ASSERT, so the global settings do not leak into other
// tests.
class ShapeDescribe : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetStringTableFolder(std::filesystem::path(PAVRINO_SOURCE_DIR) / "data/strings");
        SetStringLanguage("fr");
    }
    void TearDown() override
    {
        SetStringLanguage(CString());
        SetStringTableFolder({});
        // The palette is a local of the test body and is already destroyed here, so the global
        // pointer to it has to be cleared.
        SetOpenPaletteWindow(nullptr);
    }
};

class TestPalette : public ElemColorNames {
public:
    CString GetColorName(COLORREF c) const override { return c == RGB(255, 0, 0) ? "Rouge" : "Autre"; }
    void AddColorIfMissing(COLORREF c) override { added.push_back(c); }
    std::vector<COLORREF> added;
};

TEST_F(ShapeDescribe, PenAndBrushLines)
{
    TestPalette palette;
    SetOpenPaletteWindow(&palette);
    TestView view;
    struct Case {
        int penStyle, brushStyle, fillMode;
        const char* pen;
        // The text is single-byte, with \xe9 for e acute. A hex escape takes in every hex digit
        // that follows, so it ends properly here only because g is not one.
        const char* brush;
    } cases[] = {
        {0, 0, 0, "Couleur de la plume ---> Rouge", "Couleur du pinceau ---> Autre"},
        {5, 1, 0, "Couleur de la plume ---> Couleur transparente",
         "Couleur du pinceau ---> Couleur transparente"},
        {0, 1, 1, "Couleur de la plume ---> Rouge", "Couleur du pinceau ---> D\xe9grad\xe9"},
    };
    for (const Case& c : cases) {
        EShape s(0, 0, 10000, 10000);
        s.m_pen.lopnStyle = static_cast<UINT>(c.penStyle);
        s.m_pen.lopnColor = RGB(255, 0, 0);
        s.m_pen.lopnWidth.x = 250;
        s.m_brush.lbStyle = static_cast<UINT>(c.brushStyle);
        s.m_brush.lbColor = RGB(0, 0, 255);
        s.m_fillMode = c.fillMode;
        std::vector<CString> lines;
        s.Describe(&view, &lines);
        // Guards the fixed indexes 7 to 9 below.
        ASSERT_EQ(lines.size(), 10u);
        // 250 document units times the view's factor of 1/10000 give 0.025.
        EXPECT_STREQ(lines[7].GetString(), "Largeur de la plume --->0.025 ");
        EXPECT_STREQ(lines[8].GetString(), c.pen);
        EXPECT_STREQ(lines[9].GetString(), c.brush);
    }
}

}  // namespace
