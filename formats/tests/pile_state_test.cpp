// Matrices, line attributes, colours, tints and the matrix operators.

#include <gtest/gtest.h>

#include "formats/postscript/pile.h"
#include "formats/tests/ps_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pile_state_test {

namespace {

// Pushes the tokens as operands and runs none of them, so each test calls the operator itself. A
// bracketed matrix such as [1 0 0 1 0 0] goes on as a single entry, which the depths checked below
// depend on.
void Load(CPile& p, const std::string& text)
{
    for (const std::string& t : Tokens(text))
        p.Push(t);
}

// The tolerance absorbs the rounding of sine and cosine, which leaves a tiny remainder instead of
// 0 at 90 degrees. A failure is reported at a line in here, not at the caller's.
void ExpectMatrix(const PsMatrix& m, double a, double b, double c, double d, double tx, double ty)
{
    EXPECT_NEAR(m.a, a, 1e-9);
    EXPECT_NEAR(m.b, b, 1e-9);
    EXPECT_NEAR(m.c, c, 1e-9);
    EXPECT_NEAR(m.d, d, 1e-9);
    EXPECT_NEAR(m.tx, tx, 1e-9);
    EXPECT_NEAR(m.ty, ty, 1e-9);
}

}  // namespace

TEST(PsMatrices, ProductsInversesAndTransforms)
{
    CPile p;
    const PsMatrix r = p.MakeRotation(90);
    ExpectMatrix(r, 0, 1, -1, 0, 0, 0);
    double x, y;
    // x' = a*x + c*y + tx and y' = b*x + d*y + ty, so a quarter turn takes (1,0) to (0,1),
    // counter-clockwise with y up.
    CPile::TransformPoint(1, 0, r, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    // The left factor applies first: the shift of 10 is then doubled to 20. With the factors
    // swapped, tx would stay 10.
    ExpectMatrix(CPile::MultiplyMatrix(CPile::MakeTranslation(10, 0), CPile::MakeScaling(2, 2)), 2, 0, 0, 2, 20, 0);

    PsMatrix inv;
    // The inverse has to undo the scale on the offsets too: -6/2 = -3 and -8/4 = -2.
    EXPECT_EQ(CPile::InvertMatrix(PsMatrix{2, 0, 0, 4, 6, 8}, inv), 0);
    ExpectMatrix(inv, 0.5, 0, 0, 0.25, -3, -2);
    // The sevens show that a failed inversion leaves its output argument as it was.
    PsMatrix untouched{7, 7, 7, 7, 7, 7};
    EXPECT_EQ(CPile::InvertMatrix(PsMatrix{0, 0, 0, 1, 0, 0}, untouched), -23);
    EXPECT_EQ(untouched.a, 7);
    // No entry of the 2x2 part is zero, yet 1*4 - 2*2 = 0, so looking for zeros on the diagonal
    // would not find this one.
    EXPECT_EQ(CPile::InvertMatrix(PsMatrix{1, 2, 2, 4, 0, 0}, untouched), -23);  // singular with a shear

    // A general matrix and its inverse bring a point back.
    const PsMatrix m{2, 1, -1, 3, 5, -7};
    double px, py, qx, qy;
    // Gives (2*3 - 4 + 5, 3 + 3*4 - 7) = (7, 8), which the inverse must take back to (3, 4).
    CPile::TransformPoint(3, 4, m, px, py);
    EXPECT_EQ(CPile::InverseTransformPoint(px, py, m, qx, qy), 0);
    EXPECT_NEAR(qx, 3, 1e-9);
    EXPECT_NEAR(qy, 4, 1e-9);
    EXPECT_EQ(CPile::InverseTransformPoint(1, 1, PsMatrix{0, 2, 0, 0, 0, 0}, qx, qy), -23);
    // Zeros in a and d alone do not make a matrix singular: 3*y + 1 = 4 gives y = 1, and 2*x = 6
    // gives x = 3.
    EXPECT_EQ(CPile::InverseTransformPoint(4, 6, PsMatrix{0, 2, 3, 0, 1, 0}, qx, qy), 0);  // b, c only
    EXPECT_NEAR(qx, 3, 1e-12);
    EXPECT_NEAR(qy, 1, 1e-12);
    // A distance ignores the offsets of 100; only the scale is undone, 4/2 and 6/3.
    EXPECT_EQ(CPile::InverseTransformDistance(4, 6, PsMatrix{2, 0, 0, 3, 100, 100}, qx, qy), 0);
    EXPECT_NEAR(qx, 2, 1e-12);
    EXPECT_NEAR(qy, 2, 1e-12);

    // The new shift applies before the matrix given, so it is scaled by it: 2*3 + 1 = 7 and 2*4 +
    // 1 = 9.
    ExpectMatrix(CPile::TranslateMatrix(PsMatrix{2, 0, 0, 2, 1, 1}, 3, 4), 2, 0, 0, 2, 7, 9);
    // Scaling first multiplies a and b by 2, c and d by 3, and leaves the offsets alone.
    ExpectMatrix(CPile::ScaleMatrix(PsMatrix{1, 2, 3, 4, 5, 6}, 2, 3), 2, 4, 9, 12, 5, 6);
    ExpectMatrix(p.RotateMatrix(PsMatrix{}, 90), 0, 1, -1, 0, 0, 0);
}

TEST(PsMatrices, PathBBoxMapsTheOpenSubpathBack)
{
    CPile p;
    EXPECT_FALSE(p.OpPathBBox());  // no point: nothing pushed
    EXPECT_EQ(p.Depth(), 0);
    p.Ctm = CPile::MakeScaling(2, 2);
    // These points are already transformed by Ctm; the box goes back through its inverse, so 20,10
    // under a scale of 2 comes out as 10,5.
    p.CurrentSubpath.MoveTo(0, 0);
    p.CurrentSubpath.LineTo(20, 10);
    EXPECT_TRUE(p.OpPathBBox());
    EXPECT_EQ(StackText(p), "0.000000 | 0.000000 | 10.000000 | 5.000000");

    CPile singular;
    // This time there is a point, but the matrix has no inverse, so the operator must fail before
    // it pushes anything.
    singular.Ctm = PsMatrix{0, 0, 0, 0, 0, 0};
    singular.CurrentSubpath.MoveTo(0, 0);
    EXPECT_FALSE(singular.OpPathBBox());
    EXPECT_EQ(singular.Depth(), 0);

    CPile flash;
    RunTokens(flash, Dialect::flash, "10 20 TL 2 0 0 2 0 0");
    ExpectMatrix(flash.Ctm, 1, 0, 0, 1, 10, 20);
    // Applied in the other order, the offset would be doubled as well, to 20,40.
    Load(flash, "[2 0 0 2 0 0]");
    flash.OpConcat();
    ExpectMatrix(flash.Ctm, 2, 0, 0, 2, 10, 20);  // the concatenated matrix applies first
    CPile tl;
    // With a matrix on top, the operator works on that operand and pushes the result in its place.
    Load(tl, "5 6 [1 0 0 1 0 0]");
    EXPECT_TRUE(tl.OpTranslate());
    EXPECT_EQ(StackText(tl), CPile::FormatMatrix(CPile::MakeTranslation(5, 6)));
}

TEST(PsMatrices, MatrixOperators)
{
    CPile p;
    Load(p, "90");
    EXPECT_TRUE(p.OpRotate());
    ExpectMatrix(p.Ctm, 0, 1, -1, 0, 0, 0);
    double x, y;
    CPile::TransformPoint(1, 0, p.Ctm, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    CPile s;
    Load(s, "2 3");
    EXPECT_TRUE(s.OpScale());
    ExpectMatrix(s.Ctm, 2, 0, 0, 3, 0, 0);
    EXPECT_EQ(s.Depth(), 0);
    // The same operator has two forms: two numbers alone change Ctm, while a matrix above them is
    // scaled and left on the stack.
    Load(s, "2 3 [1 0 0 1 0 0]");
    EXPECT_TRUE(s.OpScale());
    EXPECT_EQ(StackText(s), "[ 2.000000 0.000000 0.000000 3.000000 0.000000 0.000000 ]");
    s.Pop();
    EXPECT_TRUE(s.OpScale());  // empty: reported, nothing else
    // One number is too few for a scale; it stays on the stack although the operator returns true.
    Load(s, "7");
    EXPECT_TRUE(s.OpScale());
    EXPECT_EQ(StackText(s), "7");

    CPile m;
    m.Ctm = PsMatrix{1, 0, 0, 1, 5, 6};
    // Pushes the identity whatever Ctm holds, here an offset of 5,6.
    m.OpMatrix();
    EXPECT_EQ(m.Top(), "[1.0 0.0 0.0 1.0 0.0 0.0]");
    // Takes the matrix below as its operand and replaces it, so the stack still holds one entry.
    m.OpCurrentMatrix();
    EXPECT_EQ(StackText(m), CPile::FormatMatrix(m.Ctm));
    // Cleared so that the 5,6 checked next can only have come from the stack.
    m.Ctm = PsMatrix{};
    EXPECT_TRUE(m.OpSetMatrix());
    ExpectMatrix(m.Ctm, 1, 0, 0, 1, 5, 6);

    CPile c;
    // The third operand only gives the result its place: x is no matrix, and all three entries
    // give way to the product.
    Load(c, "[1 0 0 1 10 0] [2 0 0 2 0 0] x");
    EXPECT_TRUE(c.OpConcatMatrix());
    PsMatrix r;
    c.ReadMatrix(c.Top(), r);
    ExpectMatrix(r, 2, 0, 0, 2, 20, 0);
    Load(c, "1");
    EXPECT_FALSE(c.OpConcatMatrix());  // fewer than three
    EXPECT_EQ(c.Depth(), 2);

    CPile empty;
    EXPECT_FALSE(empty.OpRotate());  // reported, nothing read below the stack
    EXPECT_FALSE(empty.OpConcat());
}

TEST(PsState, LineAttributes)
{
    struct Case {
        const char* operand;
        bool (CPile::*op)();
        // Pointers to members let one loop run different operators and check the field each of
        // them sets.
        int CPile::*field;
        int expected;
    } cases[] = {
        {"0", &CPile::OpSetLineCap, &CPile::LineCap, 512},  // butt
        {"1", &CPile::OpSetLineCap, &CPile::LineCap, 0},    // round
        {"2", &CPile::OpSetLineCap, &CPile::LineCap, 256},  // projecting square
        {"0", &CPile::OpSetLineJoin, &CPile::LineJoin, 8192},
        {"1", &CPile::OpSetLineJoin, &CPile::LineJoin, 0},
        {"2", &CPile::OpSetLineJoin, &CPile::LineJoin, 4096},
        {"7", &CPile::OpSetLineJoin, &CPile::LineJoin, 7},
        {"0", &CPile::OpSetWindingMode, &CPile::FillMode, 1},
        {"1", &CPile::OpSetWindingMode, &CPile::FillMode, 0},
        {"5", &CPile::OpSetWindingMode, &CPile::FillMode, 0},
    };
    for (const Case& c : cases) {
        // A new pile for each row, so that no value is carried over from the row before.
        CPile p;
        Load(p, c.operand);
        EXPECT_TRUE((p.*c.op)());
        EXPECT_EQ(p.*c.field, c.expected) << c.operand;
        EXPECT_EQ(p.Depth(), 0);
    }
    CPile start;  // defined starting values: butt caps, miter joins, limit 10
    EXPECT_EQ(start.LineCap, 512);
    EXPECT_EQ(start.LineJoin, 8192);
    EXPECT_EQ(start.MiterLimit, 10.0);
    EXPECT_EQ(start.CurrentX, 0.0);
    EXPECT_FALSE(start.OpSetLineCap());

    CPile w;
    Load(w, "2");
    w.OpSetLineWidth();
    EXPECT_EQ(w.LineWidth, 2.0);
    // The width is also handed to the subpath being built, so both copies must agree.
    EXPECT_EQ(w.CurrentSubpath.m_lineWidth, 2.0);
    Load(w, "5");
    EXPECT_FALSE(w.OpSetDash());  // one operand: reported, kept
    EXPECT_EQ(StackText(w), "5");
    // The 5 refused by the dash operator is still below; overprint must take its own operand and
    // no more.
    Load(w, "true");
    EXPECT_TRUE(w.OpSetOverprint());
    EXPECT_EQ(StackText(w), "5");
    Load(w, "4.5");
    w.OpSetMiterLimit();
    EXPECT_EQ(w.MiterLimit, 4.5);
}

TEST(PsState, Colours)
{
    // Ink and black are added, then limited: 0.6 + 0.6 passes 1 and gives red 0, while 1 - 0.6
    // gives 102. Fractions are cut, not rounded: 127.5 becomes 127. Without the limit, 1.004 * 255
    // = 256 would not fit a channel.
    struct Case {
        const char* operands;
        bool (CPile::*op)();
        COLORREF expected;
    } cases[] = {
        {"0 0 0 0", &CPile::SetCmykColor, RGB(255, 255, 255)},
        {"1 0 0 0", &CPile::SetCmykColor, RGB(0, 255, 255)},
        {"0 0 0 1", &CPile::SetCmykColor, RGB(0, 0, 0)},
        {"0.5 0 0 0", &CPile::SetCmykColor, RGB(127, 255, 255)},
        {"0.6 0 0 0.6", &CPile::SetCmykColor, RGB(0, 102, 102)},
        {"-0.5 0 0 0", &CPile::SetCmykColor, RGB(255, 255, 255)},  // below 0: kept at the bound
        {"1 0.5 0", &CPile::SetRgbColor, RGB(255, 127, 0)},
        {"1.004 0 -0.2", &CPile::SetRgbColor, RGB(255, 0, 0)},  // channels stay within 0..255
        {"0.5", &CPile::SetGray, RGB(127, 127, 127)},
        {"1", &CPile::SetGray, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        CPile p;
        Load(p, c.operands);
        EXPECT_TRUE((p.*c.op)()) << c.operands;
        EXPECT_EQ(p.LastColor, c.expected) << c.operands;
        EXPECT_EQ(p.Depth(), 0) << c.operands;
    }
    CPile xa;
    Load(xa, "1 0.5 0");
    EXPECT_TRUE(xa.OpSetFillRgb());
    EXPECT_EQ(xa.FillColor, RGB(255, 127, 0));
    Load(xa, "1.004 0 0");
    EXPECT_TRUE(xa.OpSetStrokeRgb());
    EXPECT_EQ(xa.StrokeColor, RGB(255, 0, 0));

    CPile shortStack;
    // Two operands are too few for either operator, and a refusal must leave them in place for the
    // next call.
    Load(shortStack, "0.5 0.5");
    EXPECT_FALSE(shortStack.SetRgbColor());
    EXPECT_EQ(StackText(shortStack), "0.5 | 0.5");
    EXPECT_FALSE(shortStack.SetCmykColor());
    EXPECT_EQ(shortStack.Depth(), 2);

    CPile t;
    // The tint lies below the four inks and multiplies each: 0.5 * 0.4 = 0.2.
    Load(t, "0.5 1 0.4 0 0.2");
    EXPECT_TRUE(t.ApplyTint());
    EXPECT_EQ(StackText(t), "0.500000 | 0.200000 | 0.000000 | 0.100000");
    // A tint above 1 is dropped and the inks keep their own text, "1" and not "1.000000". The
    // first four entries are left from the call before.
    Load(t, "1.5 1 0.4 0 0.2");
    t.ApplyTint();
    EXPECT_EQ(StackText(t), "0.500000 | 0.200000 | 0.000000 | 0.100000 | 1 | 0.4 | 0 | 0.2");

    CPile rgb;
    // Each channel is 1 - ink - black, for example 1 - 0.2 - 0.1 = 0.7; four operands become
    // three.
    Load(rgb, "0.2 0.5 0.9 0.1");
    rgb.CmykToRgbTriple();
    EXPECT_EQ(StackText(rgb), "0.700000 | 0.400000 | 0.000000");
}

TEST(PsState, CorelColourProcessAndNamed)
{
    // tint cyan magenta yellow black name overprint
    struct Case {
        const char* operands;
        COLORREF expected;
    } cases[] = {
        {"0 1 0 0 0 _ 0", RGB(0, 255, 255)},          // process: the tint is ignored
        {"0.5 1 0 0 0 (Spot) 0", RGB(127, 255, 255)},  // named: halved by the tint
        {"1 1 0 0 0 (Spot) true", RGB(0, 255, 255)},
    };
    for (const Case& c : cases) {
        CPile p;
        Load(p, c.operands);
        EXPECT_TRUE(p.CorelSetColor());
        EXPECT_EQ(p.LastColor, c.expected) << c.operands;
        // The seven operands are gone and a single "true" is left as the operator's result.
        EXPECT_EQ(StackText(p), "true") << c.operands;
    }
    CPile sep;
    // The variable does not exist until PushSepMode first asks for it and sets it to 0.
    EXPECT_FALSE(sep.HasVar("SepMode_5"));
    sep.PushSepMode();
    EXPECT_EQ(sep.GetVar("SepMode_5"), "0");
    sep.PushInkIndex();
    sep.PushInkName();
    EXPECT_EQ(StackText(sep), "0 | -1 | (Composite)");

    CPile few;
    Load(few, "0 1 0 0 _ 0");
    EXPECT_FALSE(few.CorelSetColor());  // six operands: kept
    EXPECT_EQ(few.Depth(), 6);
}

TEST(PsState, LayerOperandsSetNoColour)
{
    CPile p;
    p.FillColor = RGB(1, 2, 3);
    // Ten operands lie above "keep". The last three look like a colour, but FillColor must not
    // take them.
    Load(p, "keep 1 1 1 1 0 0 0 79 128 255");
    EXPECT_TRUE(p.OpBeginLayer());
    EXPECT_EQ(StackText(p), "keep");
    EXPECT_EQ(p.FillColor, RGB(1, 2, 3));
    // The operator also accepts nine operands, so "keep" is consumed as the lowest of them.
    Load(p, "1 1 1 1 0 0 0 79");  // with "keep", nine operands
    EXPECT_TRUE(p.OpBeginLayer());
    EXPECT_EQ(p.Depth(), 0);
    // Three operands fit neither form and stay on the stack.
    Load(p, "1 1 1");
    EXPECT_FALSE(p.OpBeginLayer());
    EXPECT_EQ(p.Depth(), 3);
    EXPECT_EQ(p.FillColor, RGB(1, 2, 3));
}

}  // namespace pile_state_test
