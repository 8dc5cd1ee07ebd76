// The four dispatch routines: a token is an operand to push or an operator
// of its dialect's table; the first match wins.

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/postscript/ps_numbers.h"

namespace {

// The dialects that share CommonPreface. Illustrator is not among them because ExecIllustrator
// treats numbers and arrays in its own way.
enum Dialect { kCorel, kVariant, kFlash };

// Corel operators.
enum class CorelOp {
    // Several tokens can share one value. A new operator needs an entry here, a row in CorelTable
    // and a case in ExecCorel; with the case left out, the token falls to the final return false.
    curveto, lineto, moveto, newpath, fillStroke, nothing, fillScreen, bbox, fountain, outlineColor, fillColor,
    penMatrix, outlineScreen, def, objectMatrix, closepath, fill, stroke, closeStroke, trapColor, arc, arcn,
    setlinecap, setlinejoin, setdash, restorePage, overprint, pop, applyFill, processFountain, save, pushMatrix,
    grestore, gsave, bitmap, setlinewidth, wclip, setrgbcolor,
};

const std::unordered_map<std::string_view, CorelOp>& CorelTable()
{
    // Built once, on the first call. The keys are views of string literals, which last as long as
    // the program, so nothing is copied. Case matters: k sets the fill colour and K the outline
    // colour.
    static const std::unordered_map<std::string_view, CorelOp> table = {
        {"C", CorelOp::curveto}, {"c", CorelOp::curveto}, {"L", CorelOp::lineto}, {"l", CorelOp::lineto},
        {"m", CorelOp::moveto}, {"N", CorelOp::newpath}, {"n", CorelOp::newpath}, {"@B", CorelOp::fillStroke},
        {"r", CorelOp::nothing}, {"@g", CorelOp::fillScreen}, {"@E", CorelOp::bbox}, {"@x", CorelOp::fountain},
        {"@np", CorelOp::newpath}, {"K", CorelOp::outlineColor}, {"X", CorelOp::outlineColor},
        {"k", CorelOp::fillColor}, {"x", CorelOp::fillColor}, {"@w", CorelOp::penMatrix},
        {"@G", CorelOp::outlineScreen}, {"def", CorelOp::def}, {"@tm", CorelOp::objectMatrix},
        {"@c", CorelOp::closepath}, {"B", CorelOp::fillStroke}, {"F", CorelOp::fill}, {"f", CorelOp::fill},
        {"S", CorelOp::stroke}, {"s", CorelOp::closeStroke}, {"@trp", CorelOp::trapColor}, {"arc", CorelOp::arc},
        {"arcn", CorelOp::arcn}, {"J", CorelOp::setlinecap}, {"j", CorelOp::setlinejoin}, {"d", CorelOp::setdash},
        {"T", CorelOp::restorePage}, {"R", CorelOp::overprint}, {"O", CorelOp::overprint}, {"o", CorelOp::pop},
        {"t", CorelOp::pop}, {"e", CorelOp::applyFill}, {"@rax", CorelOp::nothing},
        {"@k", CorelOp::processFountain}, {"@sv", CorelOp::save}, {"&sm", CorelOp::pushMatrix},
        {"@sm", CorelOp::pushMatrix}, {"@gr", CorelOp::grestore}, {"@rs", CorelOp::grestore},
        {"@EndSysCorelDict", CorelOp::nothing}, {"end", CorelOp::nothing}, {"spg", CorelOp::nothing},
        {"VIZODict", CorelOp::nothing}, {"begin", CorelOp::nothing}, {"@gs", CorelOp::gsave},
        {"@tr", CorelOp::nothing}, {"@BMP", CorelOp::bitmap}, {"w", CorelOp::setlinewidth},
        {"wclip", CorelOp::wclip}, {"u", CorelOp::nothing}, {"*u", CorelOp::nothing}, {"U", CorelOp::nothing},
        {"*U", CorelOp::nothing}, {"cp", CorelOp::closepath}, {"setrgbcolor", CorelOp::setrgbcolor},
    };
    return table;
}

// The same tokens can mean other things than in Corel: N and n do nothing here, where Corel starts
// a new path, and k sets a flag where Corel takes a fill colour.
enum class VariantOp {
    curveto, lineto, moveto, nothing, curveV, curveY, gray, rgb, pop, miter, skipFill, closeFill, fill, fillF,
    stroke, closeStroke, arc, setlinecap, setlinejoin, setdash, restorePage, overprintR, overprint, applyFill,
    bitmap, setlinewidth, wclip, compoundOpen, compoundClose, fillRule,
};

const std::unordered_map<std::string_view, VariantOp>& VariantTable()
{
    // Rows that map to nothing are deliberate: such a token is reported as handled, while one
    // without a row makes ExecVariant return false.
    static const std::unordered_map<std::string_view, VariantOp> table = {
        {"C", VariantOp::curveto}, {"c", VariantOp::curveto}, {"L", VariantOp::lineto}, {"l", VariantOp::lineto},
        {"m", VariantOp::moveto}, {"N", VariantOp::nothing}, {"n", VariantOp::nothing}, {"v", VariantOp::curveV},
        {"V", VariantOp::curveV}, {"y", VariantOp::curveY}, {"Y", VariantOp::curveY}, {"g", VariantOp::gray},
        {"r", VariantOp::nothing}, {"Xa", VariantOp::rgb}, {"A", VariantOp::pop}, {"M", VariantOp::miter},
        {"K", VariantOp::nothing}, {"k", VariantOp::skipFill}, {"b", VariantOp::closeFill}, {"F", VariantOp::fillF},
        {"f", VariantOp::fill}, {"S", VariantOp::stroke}, {"s", VariantOp::closeStroke}, {"arc", VariantOp::arc},
        {"J", VariantOp::setlinecap}, {"j", VariantOp::setlinejoin}, {"d", VariantOp::setdash},
        {"T", VariantOp::restorePage}, {"R", VariantOp::overprintR}, {"O", VariantOp::overprint},
        {"o", VariantOp::pop}, {"t", VariantOp::pop}, {"e", VariantOp::applyFill}, {"@BMP", VariantOp::bitmap},
        {"VIZODict", VariantOp::nothing}, {"w", VariantOp::setlinewidth}, {"wclip", VariantOp::wclip},
        {"u", VariantOp::nothing}, {"U", VariantOp::nothing}, {"*u", VariantOp::compoundOpen},
        {"*U", VariantOp::compoundClose}, {"XR", VariantOp::fillRule}, {"Lb", VariantOp::nothing},
        {"LB", VariantOp::nothing}, {"Ln", VariantOp::nothing}, {"gsave", VariantOp::nothing},
        {"grestore", VariantOp::nothing}, {"showpage", VariantOp::nothing}, {"get", VariantOp::nothing},
        {"put", VariantOp::nothing},
    };
    return table;
}

enum class IllOp {
    // Some pairs differ only in case and are not duplicates: fillf closes the path before filling
    // and fillF does not, and newpathn has its own treatment in the program's own files.
    lineto, moveto, setlinewidth, curveto, curveV, curveY, arcn, arc, def, gray, setrgbcolor, cmyk, fillCustom,
    strokeCustom, star, strokeGray, strokeCmyk, fillCmyk, clip, fillRgb, strokeRgb, fillRule, closeFillStroke,
    fillStroke, applyFill, fillF, fillf, eofill, stroke, closeStroke, setlinecap, setlinejoin, setdash,
    overprint, newpathN, newpathn, restorePage, layer, nothing, gradientEnd, gradient, pop6, closepath, gsave,
    pop, miter, winding, pop2, scale,
};

const std::unordered_map<std::string_view, IllOp>& IllustratorTable()
{
    // Reached last in ExecIllustrator, after groups, page content and clipping have been tried.
    // The row for W therefore serves only the program's own files, since OpClip takes the token in
    // all others.
    static const std::unordered_map<std::string_view, IllOp> table = {
        {"L", IllOp::lineto}, {"l", IllOp::lineto}, {"li", IllOp::lineto}, {"m", IllOp::moveto},
        {"mo", IllOp::moveto}, {"w", IllOp::setlinewidth}, {"lw", IllOp::setlinewidth}, {"C", IllOp::curveto},
        {"c", IllOp::curveto}, {"cv", IllOp::curveto}, {"v", IllOp::curveV}, {"V", IllOp::curveV},
        {"y", IllOp::curveY}, {"Y", IllOp::curveY}, {"arcn", IllOp::arcn}, {"arc", IllOp::arc}, {"def", IllOp::def},
        {"g", IllOp::gray}, {"setrgbcolor", IllOp::setrgbcolor}, {"cmyk", IllOp::cmyk}, {"x", IllOp::fillCustom},
        {"X", IllOp::strokeCustom}, {"*", IllOp::star}, {"G", IllOp::strokeGray}, {"K", IllOp::strokeCmyk},
        {"@", IllOp::strokeCmyk}, {"k", IllOp::fillCmyk}, {"W", IllOp::clip}, {"Xa", IllOp::fillRgb},
        {"XA", IllOp::strokeRgb}, {"XR", IllOp::fillRule}, {"b", IllOp::closeFillStroke}, {"B", IllOp::fillStroke},
        {"e", IllOp::applyFill}, {"F", IllOp::fillF}, {"f", IllOp::fillf}, {"eofill", IllOp::eofill},
        {"ef", IllOp::eofill}, {"S", IllOp::stroke}, {"s", IllOp::closeStroke}, {"J", IllOp::setlinecap},
        {"j", IllOp::setlinejoin}, {"d", IllOp::setdash}, {"O", IllOp::overprint}, {"n", IllOp::newpathn},
        {"N", IllOp::newpathN}, {"R", IllOp::overprint}, {"T", IllOp::restorePage}, {"Lb", IllOp::layer},
        {"LB", IllOp::nothing}, {"Bb", IllOp::nothing}, {"BB", IllOp::gradientEnd}, {"Bg", IllOp::gradient},
        {"Xm", IllOp::pop6}, {"cp", IllOp::closepath}, {"h", IllOp::closepath}, {"Ln", IllOp::nothing}, {"gsave", IllOp::gsave},
        {"A", IllOp::pop}, {"Ap", IllOp::pop}, {"xt", IllOp::pop}, {"M", IllOp::miter}, {"D", IllOp::winding},
        {"XT", IllOp::pop2}, {"scale", IllOp::scale}, {"@w", IllOp::setlinewidth}, {"slc", IllOp::setlinecap},
        {"slj", IllOp::setlinejoin}, {"gs", IllOp::nothing}, {"gr", IllOp::nothing},
    };
    return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared steps

// Steps every Corel, variant and Flash token goes through first; true when
// one of them took the token (its result in result).
bool CPile::CommonPreface(std::string& token, int dialect, bool& result)
{
    // A decimal comma becomes a point before the number test, so "1,5" is read as 1.5. The token
    // is changed in place and the caller goes on with the changed text.
    std::replace(token.begin(), token.end(), ',', '.');
    result = true;
    // Taking the empty token here is what lets the callers look at token[0] without a test of
    // their own.
    if (token.empty())
        return true;
    if (IsNumber(token)) {
        PushNumberToken(token);
        return true;
    }
    if (IsArray(token)) {
        // Flash arrays are plain values. The other two dialects evaluate them, and the commands
        // inside a Variant array are run by ExecCorel, so there they have their Corel meaning.
        if (dialect == kFlash)
            Push(token);
        else
            CorelEvalArray(token);
        return true;
    }
    if (token == "xd") {
        result = OpExch();
        return true;
    }
    // A Flash string is not taken here; it matches none of the tokens in ExecFlash and comes back
    // as false.
    if (dialect != kFlash && IsString(token)) {
        Push(token);
        return true;
    }
    return false;
}

// Drops the path and returns to the matrix that CorelApplyObjectMatrix kept in $ctm, then sets
// $ttm to the identity. Three dialects use it for their T token.
bool CPile::RestorePageMatrix()
{
    OpNewPath();
    PushVar("$ctm");
    OpSetMatrix();
    SetVar("$ttm", "[1.0 0.0 0.0 1.0 0.0 0.0]");
    return true;
}

// Sets the fill colour from the "$" entries without painting. It follows a PostScript procedure
// step by step on the operand stack, so every push needs its pop: one too many or too few, and
// OpSetMatrix at the end would read something other than the saved matrix.
bool CPile::CorelApplyFillColor()
{
    if (Depth() == 1)
        OpMatrix();
    // In PostScript terms, with a and b on the stack, this gives a b M, where M is the current
    // matrix, and exch makes it a M b. M then waits below b until the end.
    OpMatrix();
    OpCurrentMatrix();
    OpExch();
    PushVar("$sdf");
    if (Depth() >= 1 && Top() == "true") {
        Pop();
        if (HasVar("$scf") && HasVar("$sca") && HasVar("$scp")) {
            PushVar("$scf");
            PushVar("$sca");
            PushVar("$scp");
            AdjustScreen();
            PopTimes(3);  // no screen is set
        }
    } else {
        Pop();
    }
    bool special = false;
    // Leaves the loop with "true" still on the stack when $fil is 1, 2 or 3. Each comparison that
    // fails is popped before the next.
    for (const char* kind : {"1", "2", "3"}) {
        PushVar("$fil");
        Push(kind);
        OpEq();
        if (Depth() >= 1 && Top() == "true") {
            special = true;
            break;
        }
        Pop();
    }
    if (!special) {
        static const char* const kKeys[7] = {"$t", "$c", "$m", "$y", "$k", "$n", "$o"};
        for (const char* key : kKeys)
            PushVar(key);
        CorelSetColor();
        FillColor = LastColor;
        // The answer of CorelSetColor is overwritten, as nothing is painted here. What counts is
        // that one word is on top, just as after a match in the loop.
        SetTop("true");
    }
    // Removes that word and the operand that was exchanged above the matrix, which leaves the
    // saved matrix next in line.
    PopTimes(2);
    PushVar("$sdf");
    if (Depth() < 1)
        return false;
    Pop();  // the default screen has no effect and leaves nothing behind
    OpSetMatrix();
    return true;
}

bool CPile::VariantSetGray()
{
    if (!Need(1, "Error Pile g\n"))
        return false;
    // The gray value goes into the _gf entry only; neither FillColor nor StrokeColor is changed
    // here.
    SetVar("_gf", Top());
    Pop();
    Push("_fc");
    PushVar("_lp");
    Push("/fill");
    if (OpNe())
        Pop();
    return true;
}

// ---------------------------------------------------------------------------
// Corel

bool CPile::ExecCorel(std::string token)
{
    bool result = true;
    if (CommonPreface(token, kCorel, result))
        return result;
    const auto& table = CorelTable();
    const auto it = table.find(token);
    if (it == table.end()) {
        // A literal name is pushed without its slash, so "/x 5 def" leaves x and 5 for OpDef. A
        // token beginning with % is a comment and counts as handled.
        if (token[0] == '/') {
            Push(std::string_view(token).substr(1));
            return true;
        }
        return token[0] == '%';
    }
    switch (it->second) {
    case CorelOp::curveto: return OpCurveTo();
    case CorelOp::lineto: return OpLineTo();
    case CorelOp::moveto: return OpMoveTo();
    case CorelOp::newpath: return OpNewPath();
    case CorelOp::fillStroke: return CorelFillStroke();
    case CorelOp::nothing: return true;
    case CorelOp::fillScreen: return CorelSetFillScreen();
    case CorelOp::bbox: return CorelSetBBox();
    case CorelOp::fountain: return CorelSetFountain();
    case CorelOp::outlineColor: return CorelSetOutlineColor();
    case CorelOp::fillColor: return CorelSetFillColor();
    case CorelOp::penMatrix: return CorelSetPenMatrix();
    case CorelOp::outlineScreen: return CorelSetOutlineScreen();
    case CorelOp::def: return OpDef();
    case CorelOp::objectMatrix: return CorelApplyObjectMatrix();
    case CorelOp::closepath: return OpClosePath();
    case CorelOp::fill: return CorelFill();
    case CorelOp::stroke: return CorelStroke();
    case CorelOp::closeStroke:
        // Goes straight to EmitStroke and so uses the stroke colour already set. Unlike S it reads
        // neither the outline entries nor the pen matrix.
        OpClosePath();
        return EmitStroke();
    case CorelOp::trapColor: return CorelTrapColor();
    case CorelOp::arc: return OpArc();
    case CorelOp::arcn: return OpArcn();
    case CorelOp::setlinecap: return OpSetLineCap();
    case CorelOp::setlinejoin: return OpSetLineJoin();
    case CorelOp::setdash: return OpSetDash();
    case CorelOp::restorePage: return RestorePageMatrix();
    case CorelOp::overprint: return SetOverprintFlag();
    case CorelOp::pop: return Pop();
    case CorelOp::applyFill: return CorelApplyFillColor();
    case CorelOp::processFountain: return CorelSetProcessFountain();
    case CorelOp::save: return CorelSave();
    case CorelOp::pushMatrix: return CorelPushMatrix();
    case CorelOp::grestore:
        // The result is ignored, so a restore that fails still counts as a handled token.
        OpGRestore();
        return true;
    case CorelOp::gsave: return OpGSave();
    case CorelOp::bitmap: return false;
    case CorelOp::setlinewidth: return OpSetLineWidth();
    case CorelOp::wclip: return CorelClipGroup();
    case CorelOp::setrgbcolor:
        if (!SetRgbColor())
            return false;
        // PostScript has a single current colour, so it is given to fills and strokes alike.
        FillColor = StrokeColor = LastColor;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Variant

bool CPile::ExecVariant(std::string token)
{
    bool result = true;
    if (CommonPreface(token, kVariant, result))
        return result;
    const auto& table = VariantTable();
    const auto it = table.find(token);
    if (it == table.end()) {
        if (token[0] == '/') {
            Push(std::string_view(token).substr(1));
            return true;
        }
        return token[0] == '%';
    }
    // Between *u and *U the fills are done with kind 1, elsewhere with kind 0.
    const int kind = VariantCompound != 0 ? 1 : 0;
    switch (it->second) {
    case VariantOp::curveto: return OpCurveTo();
    case VariantOp::lineto: return OpLineTo();
    case VariantOp::moveto: return OpMoveTo();
    case VariantOp::nothing: return true;
    case VariantOp::curveV:
        // The current point becomes the first control point.
        if (!Need(4, "ERROR Pile curvetov\n"))
            return false;
        // From x2 y2 x3 y3 the pushes make x2 y2 x3 y3 cx cy, and rolling six operands by two
        // brings it to cx cy x2 y2 x3 y3, the order OpCurveTo expects.
        PushReal(CurrentX);
        PushReal(CurrentY);
        Push("6");
        Push("2");
        OpRoll();
        return OpCurveTo();
    case VariantOp::curveY:
        if (!Need(4, "ERROR Pile curvetoy\n"))
            return false;
        // Copies the end point, so that x1 y1 x3 y3 becomes x1 y1 x3 y3 x3 y3 and the second
        // control point falls on the end point.
        Push("2");
        OpCopy();
        return OpCurveTo();
    case VariantOp::gray: return VariantSetGray();
    case VariantOp::rgb:
        if (!SetRgbColor())
            return false;
        FillColor = StrokeColor = LastColor;
        return true;
    case VariantOp::pop: return Pop();
    case VariantOp::miter: return OpSetMiterLimit();
    case VariantOp::skipFill:
        // While this is set, f returns before it closes or fills the path. F and b do not look at
        // the flag.
        VariantSkipFill = true;
        return true;
    case VariantOp::closeFill:
        OpClosePath();
        return OpFill(kind);
    case VariantOp::fillF: return OpFill(kind);
    case VariantOp::fill:
        if (VariantSkipFill)
            return true;
        OpClosePath();
        return OpFill(kind);
    case VariantOp::stroke: return CorelStroke();
    case VariantOp::closeStroke:
        OpClosePath();
        return EmitStroke();
    case VariantOp::arc: return OpArc();
    case VariantOp::setlinecap: return OpSetLineCap();
    case VariantOp::setlinejoin: return OpSetLineJoin();
    case VariantOp::setdash: return OpSetDash();
    case VariantOp::restorePage: return RestorePageMatrix();
    case VariantOp::overprintR:
        if (!Need(1, "Error Pile R\n"))
            return false;
        // Turns the number into a boolean and defines it: for "1 R" the test 1 ne 0 gives true,
        // and the exchange puts the name below the value, as def wants it.
        Push("0");
        OpNe();
        Push("_os");
        OpExch();
        return OpDef();
    case VariantOp::overprint: return SetOverprintFlag();
    case VariantOp::applyFill: return CorelApplyFillColor();
    case VariantOp::bitmap: return false;
    case VariantOp::setlinewidth: return OpSetLineWidth();
    case VariantOp::wclip: return CorelClipGroup();
    case VariantOp::compoundOpen:
        ++VariantCompound;
        return true;
    case VariantOp::compoundClose:
        // Only the outermost close fills. Closing an inner group just lowers the count, so the
        // subpaths of all levels are painted together.
        if (--VariantCompound == 0)
            OpFill(1);
        return true;
    case VariantOp::fillRule:
        if (!Need(1, "Error Pile XR\n"))
            return false;
        // Same steps as for R, this time defining eof: 0 gives false, any other number true.
        Push("0");
        OpNe();
        Push("eof");
        OpExch();
        return OpDef();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Flash

bool CPile::ExecFlash(std::string token)
{
    bool result = true;
    if (CommonPreface(token, kFlash, result))
        return result;
    if (token == "G")
        return SetGray();
    if (token == "R")
        return SetRgbColor();
    if (token == "_K") {
        // The exporter's procedure, step by step: the sum of the top and
        // the fourth operand, negated, kept at 0 or above, rolled below.
        if (Depth() < 4)
            return false;
        // With 0.2 0.3 0.4 0.1 on the stack, index fetches 0.2, the sum is 0.3 and its negative is
        // below 0, so 0 takes its place. Rolling three operands by one then gives 0.2 0 0.3 0.4.
        Push("3");
        if (!OpIndex() || !OpAdd() || !OpNeg() || !OpDup())
            return false;
        Push("0");
        if (!OpLt())
            return false;
        if (Top() == "true") {
            PopTimes(2);
            Push("0");
        } else {
            Pop();
        }
        Push("3");
        Push("1");
        OpRoll();
        return false;
    }
    if (token == "K")
        return true;
    if (token == "c")
        return OpRCurveTo();
    if (token == "l")
        return OpRLineTo();
    if (token == "M")
        return OpMoveTo();
    if (token == "cp")
        return OpClosePath();
    if (token == "F")
        return OpFill(1);
    if (token == "S") {
        // The line width is the operand of S itself, so it has to be set before the stroke is
        // emitted.
        OpSetLineWidth();
        return EmitStroke();
    }
    if (token == "IP") {
        // Resets the line style: an empty dash array with offset 0 is a solid line, and 1 means
        // round for both cap and join.
        Push("[]");
        Push("0");
        OpSetDash();
        Push("1");
        OpSetLineCap();
        Push("1");
        return OpSetLineJoin();
    }
    if (token == "TL")
        return OpTranslate();
    if (token == "CT")
        return OpConcat();
    if (token == "GS")
        return OpGSave();
    if (token == "GR")
        return OpGRestore();
    if (token == "B") {
        // w h x y: three sides of the rectangle, left open
        if (!Need(4, "Error Pile B\n"))
            return false;
        // The four values are copied out before the pops, as they are pushed again in another
        // order. For 10 5 0 0 the path runs from (0,0) to (10,0), (10,5) and (0,5).
        const std::string w = Top(3), h = Top(2);
        const std::string x = Top(1), y = Top(0);
        PopTimes(4);
        Push(x);
        Push(y);
        OpMoveTo();
        Push(w);
        Push("0");
        OpRLineTo();
        Push("0");
        Push(h);
        OpRLineTo();
        Push(w);
        OpNeg();
        Push("0");
        return OpRLineTo();
    }
    if (token == "CB")
        return true;
    return false;
}

// ---------------------------------------------------------------------------
// Illustrator

bool CPile::ExecIllustrator(std::string token)
{
    std::replace(token.begin(), token.end(), ',', '.');
    // These filter names would otherwise be pushed as literal names and lie among the operands.
    if (!token.empty() && token[0] == '/' && (token == "/ASCII85Decode" || token == "/ASCIIHexEncodeFilter"))
        return true;
    if (token == "img")
        return true;
    if (token.empty())
        return true;
    if (IsNumber(token)) {
        if (!InStream) {
            PushNumberToken(token);
        } else {
            // The first number right after "stream" may be the rest of one cut in two by the end
            // of the previous stream, so it is joined as text: 12 before the border and 5 after it
            // give 125. The mark set at "endstream" finds the first half when other operands have
            // come on top of it.
            if (StreamMark > -1 && StreamMark < StackTop) {
                std::string& joined = OperandStack[static_cast<std::size_t>(StreamMark)];
                // Checked before appending, so a joined number never becomes longer than the token
                // limit.
                if (joined.size() + token.size() > Limits.maxToken)
                    throw PsLimitReached{PsLimit::token};
                joined += token;
            }
            StreamMark = -1;
            if (Depth() >= 1 && IsNumber(Top())) {
                if (Top().size() + token.size() > Limits.maxToken)
                    throw PsLimitReached{PsLimit::token};
                OperandStack.back() += token;
            }
            // Only one number is joined per stream; the next ones are pushed as usual.
            InStream = false;
        }
        return true;
    }
    if (IsArray(token) || IsString(token)) {
        Push(token);
        return true;
    }
    if (token == "endstream") {
        StreamMark = StackTop;
        return true;
    }
    // Every token that gets this far sets the flag anew, so a number is joined only if no operator
    // stands between it and "stream".
    InStream = token == "stream";
    // Remembers the height of the stack so that the dictionary's contents can be dropped at ">>".
    // If StackTop was 1 and is 5 by then, four operands go and the two older ones stay.
    if (token == "<<")
        DictMark = StackTop;
    if (token == ">>" && DictMark >= 0) {
        if (DictMark < StackTop)
            PopTimes(StackTop - DictMark);
        DictMark = -1;
        return true;
    }
    // Longer tokens are given up before any further comparison. This includes literal names, which
    // are then not pushed.
    if (token.size() > 45)
        return false;
    if (token == "obj") {
        // Removes the object number and generation, as in "12 0 obj". The minimum keeps the count
        // within the stack when fewer are there.
        PopTimes(std::min(2, Depth()));
        return true;
    }
    // A plain u opens a group only when there is a current one; otherwise it goes on to the later
    // tests.
    if (token == "*u" || (token == "u" && CurrentGroup)) {
        // Outlines still waiting belong to the group that is open now, so they are flushed before
        // BeginGroup changes it.
        FlushOutlines(CurrentGroup);
        if (token == "*u") {
            // Nested *u tokens share the group opened by the first, so all their subpaths form one
            // compound path.
            if (++CompoundDepth == 1)
                BeginGroup(true, FillMode);
        } else if (CompoundDepth == 0) {
            BeginGroup(true, 0);
        }
        // Counted even when no group was opened, as for u inside a compound path, because a
        // closing token will come for it too.
        ++GroupLevel;
        return true;
    }
    if (token == "*U" || token == "U") {
        CloseGroup(token == "*U");
        return true;
    }
    if (OwnEps && OwnStateToken(token))
        return true;
    if (PageContentToken(token))
        return true;
    // Clipping, but in the program's own files, which clip only pictures
    // and fills that come back whole.
    if (!OwnFile) {
        if (token == "W" || token == "clip")
            return OpClip(false);
        if (token == "W*" || token == "eoclip")
            return OpClip(true);
        if (token == "rectclip")
            return OpRectClip();
        if (token == "initclip") {
            Clip.reset();
            return true;
        }
        // The clip that gsave saved comes back (the rest of the state stays
        // as this dialect keeps it).
        if (token == "grestore") {
            // With no saved clip the current one stays, and the token still counts as handled.
            if (!ClipSaves.empty()) {
                Clip = ClipSaves.back();
                ClipSaves.pop_back();
            }
            return true;
        }
    }
    // The even-odd fills of a PDF page's content.
    if (token == "f*")
        token = "eofill";
    else if (token == "B*")
        return OpEoFillStroke();
    else if (token == "b*") {
        OpClosePath();
        return OpEoFillStroke();
    }
    const auto& table = IllustratorTable();
    const auto it = table.find(token);
    if (it == table.end()) {
        if (token[0] == '/') {
            Push(std::string_view(token).substr(1));
            return true;
        }
        return token[0] == '%';
    }
    switch (it->second) {
    case IllOp::lineto: return OpLineTo();
    case IllOp::moveto: return OpMoveTo();
    case IllOp::setlinewidth: return OpSetLineWidth();
    case IllOp::curveto: return OpCurveTo();
    case IllOp::curveV: return OpCurveToV();
    case IllOp::curveY: return OpCurveToY();
    case IllOp::arcn: return OpArcn();
    case IllOp::arc: return OpArc();
    case IllOp::def: return OpDef();
    case IllOp::gray:
        if (!SetGray())
            return false;
        // The subpath being built keeps its own copy of the colour, so both are set. When
        // OneColour is set, the stroke follows the fill.
        FillColor = CurrentSubpath.m_fillColor = LastColor;
        if (OneColour)
            StrokeColor = CurrentSubpath.m_strokeColor = LastColor;
        return true;
    case IllOp::setrgbcolor:
        if (!SetRgbColor())
            return false;
        FillColor = StrokeColor = LastColor;
        return true;
    case IllOp::cmyk:
        if (SetCmykColor())
            FillColor = StrokeColor = LastColor;
        return false;
    case IllOp::fillCustom:
    case IllOp::strokeCustom:
        // cyan magenta yellow black name tint: the tint is dropped
        if (!Need(6, "Error Pile x\n"))
            return false;
        // Besides the tint the name goes too, which leaves the four components on top for
        // SetCmykColor.
        PopTimes(2);
        SetCmykColor();
        (it->second == IllOp::fillCustom ? FillColor : StrokeColor) = LastColor;
        return true;
    case IllOp::star:
        // Only these three strings drop the subpath; with any other operand, or none, the token
        // does nothing.
        if (Depth() >= 1 && (Top() == "(N)" || Top() == "(S)" || Top() == "(F)"))
            CurrentSubpath.Clear();
        return true;
    case IllOp::strokeGray:
        if (!SetGray())
            return false;
        StrokeColor = CurrentSubpath.m_strokeColor = LastColor;
        return true;
    case IllOp::strokeCmyk:
        if (!SetCmykColor())
            return false;
        StrokeColor = CurrentSubpath.m_strokeColor = LastColor;
        // A stroke colour also cancels a gradient announced by Bg; the fill colour below does not.
        GradientPending = false;
        return true;
    case IllOp::fillCmyk:
        if (!SetCmykColor())
            return false;
        FillColor = CurrentSubpath.m_fillColor = LastColor;
        return true;
    case IllOp::clip:
        // Only the program's own files get here. The subpath is dropped instead of becoming a
        // clip.
        CurrentSubpath.Clear();
        return true;
    case IllOp::fillRgb: return OpSetFillRgb();
    case IllOp::strokeRgb: return OpSetStrokeRgb();
    case IllOp::fillRule:
        if (Depth() < 1) {
            ReportError("XR pas encore implanter");
            return false;
        }
        // Operand 0 selects mode 2, anything else mode 1. The group already open is changed at
        // once, and compound groups opened later by *u take the mode from FillMode.
        FillMode = Top() == "0" ? 2 : 1;
        if (CurrentGroup)
            CurrentGroup->SetKind(FillMode);
        Pop();
        return true;
    case IllOp::closeFillStroke:
        OpClosePath();
        return OpFillStroke();
    case IllOp::fillStroke: return OpFillStroke();
    case IllOp::applyFill: return CorelApplyFillColor();
    case IllOp::fillF: return OpFill(1);
    case IllOp::fillf:
        // f closes the path first, F above fills it as it stands. The program's own files have a
        // fill of their own.
        OpClosePath();
        return OwnFile ? OwnFill(1) : OpFill(1);
    case IllOp::eofill: return OpEoFill();
    case IllOp::stroke: return EmitStroke();
    case IllOp::closeStroke: return StrokeClosed();
    case IllOp::setlinecap: return OpSetLineCap();
    case IllOp::setlinejoin: return OpSetLineJoin();
    case IllOp::setdash: return OpSetDash();
    case IllOp::overprint: return SetOverprintFlag();
    case IllOp::newpathn:
        if (OwnFile) {
            OwnUnpainted();
            return true;
        }
        // An unpainted path (a clip path) is dropped whole, its finished
        // subpaths too, so that the next painting does not take them.
        OpNewPath();
        return true;
    case IllOp::newpathN:
        OpNewPath();
        return true;
    case IllOp::restorePage: return RestorePageMatrix();
    case IllOp::layer: return OpBeginLayer();
    case IllOp::nothing: return true;
    case IllOp::gradientEnd:
        // Ends what Bg began, so later fills no longer find a gradient waiting, and takes one
        // operand if there is one.
        GradientPending = false;
        if (Depth() >= 1)
            Pop();
        return true;
    case IllOp::gradient:
        if (StackTop < 14) {
            ReportError("Bg Pile error ");
            return false;
        }
        // Angle and name are the eighth and eleventh operands from the top. They have to be read
        // before the pops, and the name is also what FindGradient looks up.
        GradientAngle = TopReal(7);
        GradientName = Top(10);
        PopTimes(13);
        GradientPending = true;
        CurrentGradient = FindGradient(GradientName);
        return true;
    case IllOp::pop6:
        // Takes up to six operands; a shorter stack is simply emptied and is not an error.
        PopTimes(std::min(6, Depth()));
        return true;
    case IllOp::closepath: return OpClosePath();
    case IllOp::gsave: return OpGSave();
    case IllOp::pop: return Pop();
    case IllOp::miter: return OpSetMiterLimit();
    case IllOp::winding: return OpSetWindingMode();
    case IllOp::pop2:
        PopTimes(std::min(2, Depth()));
        return true;
    case IllOp::scale: return OpScale();
    }
    return false;
}
