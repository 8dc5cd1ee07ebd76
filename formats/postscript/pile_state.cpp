// Matrices and the matrix operators, line attributes, colour operators,
// tints and separations.

#include <algorithm>
#include <cmath>

#include "formats/postscript/pile.h"
#include "formats/postscript/ps_numbers.h"

namespace {

// A component from 0 to 1 as a channel: x 255, truncated, kept within 0..255.
// Components written with three decimals (as the program's own files write
// them) lie up to 0.1275 below their channel; that much is added back so
// that a colour survives being written and read again.
int Channel(double v)
{
    // For example, channel 100 is written as 0.392, which gives 99.96 here; truncation alone would
    // make it 99, while 99.96 + 0.13 = 100.09 gives 100 again.
    const double x = v * 255.0 + 0.13;
    // The negated test also catches NaN, whose conversion to int would be undefined.
    if (!(x > 0.0))
        return 0;
    if (x >= 255.0)
        return 255;
    return static_cast<int>(x);
}

bool IsBoolean(const std::string& t) { return t == "true" || t == "false"; }

}  // namespace

// ---------------------------------------------------------------------------
// Matrices

PsMatrix CPile::MakeTranslation(double tx, double ty)
{
    // Only the offsets are set, so the result is a pure move as long as a default PsMatrix is the
    // identity.
    PsMatrix m;
    m.tx = tx;
    m.ty = ty;
    return m;
}

PsMatrix CPile::MakeScaling(double sx, double sy)
{
    PsMatrix m;
    m.a = sx;
    m.d = sy;
    return m;
}

// Positive angles turn counter-clockwise with y upwards: 90 degrees gives b = 1 and c = -1, and
// takes the point (1, 0) to (0, 1).
PsMatrix CPile::MakeRotation(double degrees) const
{
    const double t = degrees * Pi / 180.0;
    PsMatrix m;
    m.a = m.d = std::cos(t);
    m.b = std::sin(t);
    m.c = -std::sin(t);
    return m;
}

// Points are row vectors, so the product applies m1 first and m2 second. Scaling by 2 times a move
// by 10 takes x = 3 to 16; with the operands exchanged it goes to 26.
PsMatrix CPile::MultiplyMatrix(const PsMatrix& m1, const PsMatrix& m2)
{
    PsMatrix r;
    r.a = m1.a * m2.a + m1.b * m2.c;
    r.b = m1.a * m2.b + m1.b * m2.d;
    r.c = m1.c * m2.a + m1.d * m2.c;
    r.d = m1.c * m2.b + m1.d * m2.d;
    r.tx = m1.tx * m2.a + m1.ty * m2.c + m2.tx;
    r.ty = m1.tx * m2.b + m1.ty * m2.d + m2.ty;
    return r;
}

// Returns 0, or -23 when the matrix has no inverse; in that case the caller's inverse is left
// untouched.
int CPile::InvertMatrix(const PsMatrix& m, PsMatrix& inverse)
{
    PsMatrix r;
    if (m.b != 0.0 || m.c != 0.0) {
        const double det = m.a * m.d - m.b * m.c;
        if (det == 0.0 || !std::isfinite(det))
            return -23;
        r.a = m.d / det;
        r.b = -m.b / det;
        r.c = -m.c / det;
        r.d = m.a / det;
        // The offsets need the inverted a to d computed above. For [0 1 -1 0 10 20] det is 1, the
        // inverse is [0 -1 1 0 -20 10], and (10, 20) goes back to (0, 0).
        r.tx = -(m.tx * r.a + m.ty * r.c);
        r.ty = -(m.tx * r.b + m.ty * r.d);
    } else {
        // Without b and c the axes are independent, so one zero scale is enough to make the matrix
        // singular.
        if (m.a == 0.0 || m.d == 0.0)
            return -23;
        r.a = 1.0 / m.a;
        r.d = 1.0 / m.d;
        r.b = r.c = 0.0;
        r.tx = -m.tx / m.a;
        r.ty = -m.ty / m.d;
    }
    // Assigned last, so that m and inverse may be the same object.
    inverse = r;
    return 0;
}

// Equals MultiplyMatrix(MakeTranslation(tx, ty), m): the move happens before m, so m's scale and
// rotation act on it. Under a scale of 2, a tx of 5 adds 10 to the offset.
PsMatrix CPile::TranslateMatrix(const PsMatrix& m, double tx, double ty)
{
    PsMatrix r = m;
    r.tx += m.a * tx + m.c * ty;
    r.ty += m.b * tx + m.d * ty;
    return r;
}

// The scaling comes before m, which is why the offsets stay as they are.
PsMatrix CPile::ScaleMatrix(const PsMatrix& m, double sx, double sy)
{
    PsMatrix r = m;
    r.a *= sx;
    r.b *= sx;
    r.c *= sy;
    r.d *= sy;
    return r;
}

PsMatrix CPile::RotateMatrix(const PsMatrix& m, double degrees) const
{
    const double t = degrees * Pi / 180.0;
    const double cs = std::cos(t), sn = std::sin(t);
    PsMatrix r = m;
    // The right-hand sides read m and not r: r.a and r.b are already overwritten when c and d are
    // computed from the old a and b.
    r.a = cs * m.a + sn * m.c;
    r.b = cs * m.b + sn * m.d;
    r.c = cs * m.c - sn * m.a;
    r.d = cs * m.d - sn * m.b;
    return r;
}

void CPile::TransformPoint(double x, double y, const PsMatrix& m, double& ox, double& oy)
{
    ox = m.a * x + m.c * y + m.tx;
    oy = m.b * x + m.d * y + m.ty;
}

// Solves for the point that m would take to (x, y). Returns -23 and leaves ox and oy alone if
// there is none.
int CPile::InverseTransformPoint(double x, double y, const PsMatrix& m, double& ox, double& oy)
{
    const bool bc = m.b != 0.0 || m.c != 0.0;
    const bool ad = m.a != 0.0 || m.d != 0.0;
    if (bc && ad) {
        PsMatrix inv;
        const int code = InvertMatrix(m, inv);
        if (code != 0)
            return code;
        TransformPoint(x, y, inv, ox, oy);
        return 0;
    }
    // With only b and c set the axes are swapped: x was made from the source's y and y from its x,
    // hence the crossed divisions.
    if (m.b != 0.0 && m.c != 0.0 && m.a == 0.0 && m.d == 0.0) {
        ox = (y - m.ty) / m.b;
        oy = (x - m.tx) / m.c;
        return 0;
    }
    if (m.b == 0.0 && m.c == 0.0 && m.a != 0.0 && m.d != 0.0) {
        ox = (x - m.tx) / m.a;
        oy = (y - m.ty) / m.d;
        return 0;
    }
    // What arrives here has a zero row or column, such as a set and d zero without b and c, and
    // cannot be inverted.
    return -23;
}

void CPile::TransformDistance(double dx, double dy, const PsMatrix& m, double& ox, double& oy)
{
    ox = m.a * dx + m.c * dy;
    oy = m.b * dx + m.d * dy;
}

int CPile::InverseTransformDistance(double dx, double dy, const PsMatrix& m, double& ox, double& oy)
{
    PsMatrix noMove = m;
    // A distance has no position, so the offsets are cleared before the point version is used.
    noMove.tx = noMove.ty = 0.0;
    return InverseTransformPoint(dx, dy, noMove, ox, oy);
}

std::string CPile::FormatMatrix(const PsMatrix& m)
{
    return "[ " + PsFormatReal(m.a) + " " + PsFormatReal(m.b) + " " + PsFormatReal(m.c) + " " + PsFormatReal(m.d) +
           " " + PsFormatReal(m.tx) + " " + PsFormatReal(m.ty) + " ]";
}

bool CPile::OpPathBBox()
{
    if (!CurrentSubpath.HasPoints())
        return false;
    double minX, minY, maxX, maxY;
    CurrentSubpath.GetBounds(minX, minY, maxX, maxY);
    // The path's bounds are in the space after Ctm, while the operator answers in user space.
    // Under a rotation any corner can become an extreme, so four are mapped back; the result
    // encloses the path but can be larger than its tight box.
    const double corners[4][2] = {{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}};
    double lx = 0, ly = 0, ux = 0, uy = 0;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        if (InverseTransformPoint(corners[i][0], corners[i][1], Ctm, x, y) != 0) {
            ReportError("pathbbox with a singular matrix\n");  // the corners cannot be mapped back
            return false;
        }
        if (i == 0) {
            lx = ux = x;
            ly = uy = y;
        } else {
            // The order of the corners is not kept by Ctm: with a negative d, minY maps back to
            // the upper edge.
            lx = std::min(lx, x);
            ux = std::max(ux, x);
            ly = std::min(ly, y);
            uy = std::max(uy, y);
        }
    }
    // Pushed as lower left, then upper right, so the upper y ends on top of the stack.
    PushReal(lx);
    PushReal(ly);
    PushReal(ux);
    PushReal(uy);
    return true;
}

bool CPile::OpTranslate()
{
    if (!Need(1, "Error Pile translate\n"))
        return false;
    if (IsNumber(Top())) {
        if (!Need(2, "Error Pile translate\n"))
            return false;
        // Top counts from the top of the stack, so the operand written last has index 0 and tx,
        // written first, has index 1.
        const double tx = TopReal(1), ty = TopReal(0);
        PopTimes(2);
        // The new matrix goes on the left, so it acts on user coordinates before the existing Ctm;
        // scale, rotate and concat do the same.
        Ctm = MultiplyMatrix(MakeTranslation(tx, ty), Ctm);
        return true;
    }
    // tx ty matrix: the translation matrix takes the matrix operand's place.
    if (!IsArray(Top()) || Depth() < 3 || !IsNumber(Top(1)) || !IsNumber(Top(2))) {
        ReportError("Error Pile translate\n");
        return false;
    }
    const double tx = TopReal(2), ty = TopReal(1);
    PopTimes(3);
    Push(FormatMatrix(MakeTranslation(tx, ty)));
    return true;
}

// ---------------------------------------------------------------------------
// Line attributes

bool CPile::OpSetLineCap()
{
    if (!Need(1, "Error Pile setlinecap\n"))
        return false;
    // Operands other than 0, 1 and 2 are stored unchanged.
    const int v = TopInt();
    // butt, round and projecting square as the pen's end-cap flags
    LineCap = v == 0 ? 512 : v == 1 ? 0 : v == 2 ? 256 : v;
    Pop();
    return true;
}

bool CPile::OpSetLineJoin()
{
    if (!Need(1, "Error Pile setlinejoin\n"))
        return false;
    const int v = TopInt();
    // Miter, round and bevel as the pen's join flags; other values pass through, as for the caps.
    LineJoin = v == 0 ? 8192 : v == 1 ? 0 : v == 2 ? 4096 : v;
    Pop();
    return true;
}

bool CPile::OpSetMiterLimit()
{
    if (!Need(1, "Error Pile setmiterlimit\n"))
        return false;
    MiterLimit = TopReal();
    Pop();
    return true;
}

bool CPile::OpSetDash()
{
    if (!Need(2, "Error Pile Set Dash Top <1 /n"))
        return false;
    // The dash array and its offset are consumed without changing any line attribute.
    PopTimes(2);
    return true;
}

bool CPile::OpSetLineWidth()
{
    if (!Need(1, " Error Pile setlinewidth/n"))
        return false;
    LineWidth = TopReal();
    // The current subpath holds its own copy of the width, so both are set together. The value is
    // taken as written, without scaling by Ctm.
    CurrentSubpath.m_lineWidth = LineWidth;
    Pop();
    return true;
}

bool CPile::OpSetWindingMode()
{
    if (!Need(1, "Error Pile SetWinDingMode\n"))
        return false;
    // Operand 0 selects mode 1 and any other value mode 0.
    FillMode = TopInt() == 0 ? 1 : 0;
    Pop();
    return true;
}

bool CPile::OpSetOverprint()
{
    if (!Need(1, "Error Pile setoverprint\n"))
        return false;
    Pop();  // overprint is not applied
    return true;
}

bool CPile::OpCurrentOverprint()
{
    // The variable is defined on the first call only; the pushed value is false whatever $op holds
    // later.
    if (!OverprintDefined) {
        SetVar("$op", "false");
        OverprintDefined = true;
    }
    Push("false");
    return true;
}

bool CPile::OpSetFillRgb()
{
    if (!Need(3, "ERROR Pile Xa\n"))
        return false;
    // Red was pushed first and lies deepest: 1 0.5 0 gives 255, 127, 0. This sets the fill colour
    // alone and leaves LastColor as it is.
    FillColor = RGB(Channel(TopReal(2)), Channel(TopReal(1)), Channel(TopReal(0)));
    PopTimes(3);
    return true;
}

bool CPile::OpSetStrokeRgb()
{
    if (!Need(3, "ERROR Pile XA\n"))
        return false;
    StrokeColor = RGB(Channel(TopReal(2)), Channel(TopReal(1)), Channel(TopReal(0)));
    PopTimes(3);
    return true;
}

bool CPile::OpBeginLayer()
{
    // The layer's flags, colour index and display colour: none of them is a
    // colour of the artwork, so they are consumed and nothing is set.
    if (Depth() >= 10) {
        // Ten must be tested before nine, because a stack ten deep would also pass the second test
        // and keep one operand.
        PopTimes(10);
        return true;
    }
    if (Depth() >= 9) {
        PopTimes(9);
        return true;
    }
    ReportError("ERROR Pile SetBeginLayer\n");
    return false;
}

// ---------------------------------------------------------------------------
// Matrix operators

bool CPile::OpMatrix()
{
    // Matrices lie on the stack as the text of an array, which ReadMatrix parses when an operator
    // needs the numbers.
    Push("[1.0 0.0 0.0 1.0 0.0 0.0]");
    return true;
}

bool CPile::OpCurrentMatrix()
{
    // The operand is the matrix to be filled; its content is not read, and the text of Ctm takes
    // its place.
    Pop();
    Scratch = FormatMatrix(Ctm);
    Push(Scratch);
    return true;
}

bool CPile::OpSetMatrix()
{
    if (Depth() < 1) {
        ReportError("Error de Pile setmatrix Top <-0\n");
        return true;
    }
    // Replaces Ctm, where concat multiplies into it.
    ReadMatrix(Top(), Ctm);
    Pop();
    return true;
}

bool CPile::OpConcat()
{
    if (!Need(1, "Error Pile concat\n"))
        return false;
    PsMatrix m;
    ReadMatrix(Top(), m);
    Pop();
    Ctm = MultiplyMatrix(m, Ctm);
    return true;
}

bool CPile::OpConcatMatrix()
{
    if (!Need(3, "Error Pile concatmatrix\n"))
        return false;
    PsMatrix m1, m2;
    ReadMatrix(Top(2), m1);
    ReadMatrix(Top(1), m2);
    // The third operand, on top, is the destination matrix: it is dropped unread and the product
    // is pushed in its place. The deepest matrix is applied first.
    PopTimes(3);
    Push(FormatMatrix(MultiplyMatrix(m1, m2)));
    return true;
}

bool CPile::OpRotate()
{
    if (!Need(1, "Error Pile rotate\n"))
        return false;
    if (IsArray(Top())) {
        if (!Need(2, "Error Pile rotate\n"))
            return false;
        // With a matrix on top the angle lies below it; the result goes to the stack and Ctm does
        // not change.
        const PsMatrix r = MakeRotation(TopReal(1));
        PopTimes(2);
        Push(FormatMatrix(r));
        return true;
    }
    const PsMatrix r = MakeRotation(TopReal());
    Pop();
    Ctm = MultiplyMatrix(r, Ctm);
    return true;
}

bool CPile::OpScale()
{
    if (Depth() < 1) {
        ReportError("Error Pile scale\n");
        return true;
    }
    if (IsArray(Top())) {
        if (Depth() < 3)
            return true;
        // In the matrix form sx and sy lie one place deeper than in the form that changes Ctm.
        const PsMatrix s = MakeScaling(TopReal(2), TopReal(1));
        PopTimes(3);
        Push(FormatMatrix(s));
        return true;
    }
    if (Depth() < 2)
        return true;
    const PsMatrix s = MakeScaling(TopReal(1), TopReal(0));
    PopTimes(2);
    Ctm = MultiplyMatrix(s, Ctm);
    return true;
}

// ---------------------------------------------------------------------------
// Colours

COLORREF CPile::CmykToColor(double c, double m, double y, double k)
{
    // Ink in percent: the component plus black, capped at 100. For 0.2 0 1 0.3 the levels are 50,
    // 30 and 100, and the colour becomes 127, 178, 0.
    auto level = [](double component, double black) {
        const double l = 100.0 * component + 100.0 * black;
        if (!(l > 0.0))
            return 0.0;
        return std::min(l, 100.0);
    };
    auto channel = [](double l) {
        const double v = (100.0 - l) * 255.0 / 100.0;
        return std::clamp(static_cast<int>(v), 0, 255);
    };
    // LastColor is the real output: SetCmykColor ignores the returned value and relies on it being
    // stored here.
    LastColor = RGB(channel(level(c, k)), channel(level(m, k)), channel(level(y, k)));
    return LastColor;
}

bool CPile::SetCmykColor()
{
    if (Depth() < 4)
        return false;
    // The four are read before the pop, with black on top.
    const double k = TopReal(0), y = TopReal(1), m = TopReal(2), c = TopReal(3);
    PopTimes(4);
    CmykToColor(c, m, y, k);
    return true;
}

bool CPile::SetRgbColor()
{
    if (!Need(3, "Error Pile setrgbcolor\n"))
        return false;
    LastColor = RGB(Channel(TopReal(2)), Channel(TopReal(1)), Channel(TopReal(0)));
    PopTimes(3);
    return true;
}

bool CPile::SetGray()
{
    if (Depth() < 1)
        return false;
    const double g = TopReal();
    // Amounts to g x 255, truncated without the 0.13 that Channel adds: 0.5 gives 127.
    const double v = (100.0 - (1.0 - g) * 100.0) * 255.0 / 100.0;
    const int level = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<int>(v);
    LastColor = RGB(level, level, level);
    Pop();
    return true;
}

bool CPile::ApplyTint()
{
    if (!Need(5, "Error Pile tint\n"))
        return false;
    const double tint = TopReal(4);
    // Copies, because the pop below removes the operands. The stack holds tint cyan magenta yellow
    // black, with black on top.
    std::string comps[4] = {Top(3), Top(2), Top(1), Top(0)};
    // A tint of 1 or more leaves the texts exactly as they were, so a full tint costs no rounding.
    // A tint of 0.5 turns 0.2 0.4 0 1 into 0.1 0.2 0 0.5.
    if (tint < 1.0) {
        for (std::string& s : comps)
            s = PsFormatReal(PsAtof(s) * tint);
    }
    PopTimes(5);
    for (const std::string& s : comps)
        Push(s);
    return true;
}

bool CPile::CmykToRgbTriple()
{
    if (!Need(4, "Error Pile cmyk\n"))
        return false;
    const double c = TopReal(3), m = TopReal(2), y = TopReal(1), k = TopReal(0);
    PopTimes(4);
    // Pushes red, green and blue as numbers, in the order SetRgbColor takes them, and sets no
    // colour itself. Ink sums above 1 give 0.
    PushReal(std::max(0.0, 1.0 - (c + k)));
    PushReal(std::max(0.0, 1.0 - (m + k)));
    PushReal(std::max(0.0, 1.0 - (y + k)));
    return true;
}

bool CPile::PopN()
{
    if (!Need(1, "Error Pile popn\n"))
        return false;
    // The count is not one of the n operands, so it is popped first; a negative count removes
    // nothing more.
    const int n = TopInt();
    Pop();
    PopTimes(std::max(n, 0));
    return true;
}

bool CPile::PushSepMode()
{
    // The default is stored only if the variable does not exist yet, so a value set earlier is
    // kept. The ink index and ink name work the same way.
    if (!HasVar("SepMode_5"))
        SetVar("SepMode_5", "0");
    return PushVar("SepMode_5");
}

bool CPile::PushInkIndex()
{
    if (!HasVar("$ink_5"))
        SetVar("$ink_5", "-1");
    return PushVar("$ink_5");
}

bool CPile::PushInkName()
{
    if (!HasVar("CurrentInkName_5"))
        SetVar("CurrentInkName_5", "(Composite)");
    return PushVar("CurrentInkName_5");
}

bool CPile::PackColor()
{
    if (!Need(5, "Error Pile packcolor\n"))
        return false;
    std::string text = "[";
    // Runs from the deepest operand to the top, so the array keeps the order in which the five
    // were pushed.
    for (int i = 4; i >= 0; --i) {
        text += ' ';
        text += Top(i);
    }
    text += ']';
    PopTimes(5);
    Push(text);
    return true;
}

bool CPile::CorelProcessColor() { return SetCmykColor(); }

bool CPile::CorelSpotColor()
{
    if (!Need(2, "Error Pile spot colour\n"))
        return false;
    const std::string tint = Top(0);
    const std::string array = Top(1);
    // The depth below the two operands is the mark for the count check and for the clean-up after
    // a failure.
    const int before = Depth() - 2;
    PopTimes(2);
    // The tint goes under the array's elements, as ApplyTint expects it. With the five elements
    // cyan magenta yellow black name, the depth is then before + 6.
    Push(tint);
    if (!PushElemArray(array) || Depth() != before + 6) {
        PopTimes(Depth() - before);  // a malformed colour leaves nothing behind
        ReportError("Error Pile spot colour\n");
        return false;
    }
    Pop();  // the name
    // The depth check guarantees the five operands needed here; the four tinted components it
    // leaves are what the next call takes.
    ApplyTint();
    return CorelProcessColor();
}

bool CPile::CorelSetColor()
{
    // tint cyan magenta yellow black name overprint
    if (!Need(7, "Error Pile CorelSetColor\n"))
        return false;
    if (IsBoolean(Top())) {
        // The pushed false is popped at once, so the stack stays as it was; the lasting effect is
        // that $op is defined.
        OpCurrentOverprint();
        Pop();
    }
    Pop();  // overprint: compared and consumed, never applied
    // Separation output is treated as composite output.
    const bool process = Top() == "_";
    // The name "_" marks a process colour. Either branch has to use up the six operands left:
    // tint, four components and name.
    if (process) {
        Pop();
        CorelProcessColor();  // cyan magenta yellow black
        Pop();                // the tint: a process colour ignores it
    } else {
        PackColor();          // tint [cyan magenta yellow black name]
        OpExch();             // [..] tint
        CorelSpotColor();
    }
    Push("true");
    return true;
}

bool CPile::CorelTrapColor()
{
    // cyan magenta yellow black name tint
    if (!Need(6, "Error Pile trap colour\n"))
        return false;
    // Top(1), the name, is not read and goes with the pop below.
    const std::string tint = Top(0);
    std::string comps[4] = {Top(5), Top(4), Top(3), Top(2)};
    PopTimes(6);
    // The tint is on top on entry but ApplyTint wants it deepest, so the operands are pushed again
    // in that order. The tinted components stay on the stack and no colour is set.
    Push(tint);
    for (const std::string& s : comps)
        Push(s);
    return ApplyTint();
}
