// The Corel procedure set: its state in the "$" dictionary entries, the
// operators that set it, the painting procedures, clip groups and arcs.

#include <algorithm>
#include <cmath>

#include "elements/shape.h"
#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/postscript/ps_numbers.h"
#include "geometry/scalcul.h"

// ---------------------------------------------------------------------------
// State operators

bool CPile::CorelSetBBox()
{
    // The operands are llx lly urx ury, so they come off the stack last first. The depth is tested
    // before anything is taken, so a short stack leaves all four entries as they were.
    if (!Need(4, "Error Pile @E\n"))
        return false;
    StoreTop("Bbury");
    StoreTop("Bburx");
    StoreTop("Bblly");
    StoreTop("Bbllx");
    return true;
}

// An empty stack is not an error here: the token counts as handled and $O keeps its earlier value.
bool CPile::SetOverprintFlag()
{
    if (Depth() < 1)
        return true;
    StoreTop("$O");
    return true;
}

// Takes c m y k, optionally followed by a name and a tint. With 0 1 1 0 (Red) 0.5 the second
// operand from the top is a string, so six are taken: 0.5 goes to $t, the name to $n and the rest
// to $k, $y, $m and $c.
bool CPile::CorelSetFillColor()
{
    const bool named = Depth() >= 2 && IsString(Top(1));
    if (!Need(named ? 6 : 4, "Error Pile k\n"))
        return false;
    if (named) {
        StoreTop("$t");
        StoreTop("$n");
    } else {
        // The short form overwrites tint and name too, or those of an earlier named colour would
        // be mixed with the new components.
        SetVar("$t", "0");
        SetVar("$n", "_");
    }
    StoreTop("$k");
    StoreTop("$y");
    StoreTop("$m");
    StoreTop("$c");
    // Kind 0 sends CorelFill to its plain colour branch. Without it a fountain set earlier, which
    // leaves 2 here, would still be painted.
    SetVar("$fil", "0");
    return true;
}

// Works as CorelSetFillColor does, on the upper-case entries that CorelStroke reads. $fil is left
// alone because it selects the kind of fill only.
bool CPile::CorelSetOutlineColor()
{
    const bool named = Depth() >= 2 && IsString(Top(1));
    if (!Need(named ? 6 : 4, "Error Pile K\n"))
        return false;
    if (named) {
        StoreTop("$T");
        StoreTop("$N");
    } else {
        SetVar("$T", "0");
        SetVar("$N", "_");
    }
    StoreTop("$K");
    StoreTop("$Y");
    StoreTop("$M");
    StoreTop("$C");
    return true;
}

bool CPile::CorelSetFillScreen()
{
    if (!Need(1, "Error Pile @g\n"))
        return false;
    // Comparing the flag with 1 leaves a boolean word in its place, so $sdf holds "true" or
    // "false" and the painting code can compare it as text.
    Push("1");
    OpEq();
    StoreTop("$sdf");
    // The three screen values lie below the flag only when it is 1. With any other flag they are
    // not taken, and the entries keep their old values.
    if (GetVar("$sdf") == "true") {
        StoreTop("$scp");
        StoreTop("$sca");
        StoreTop("$scf");
    }
    return true;
}

// The outline's counterpart of CorelSetFillScreen, storing into the upper-case entries that
// CorelStroke tests.
bool CPile::CorelSetOutlineScreen()
{
    if (!Need(1, "Error Pile @G\n"))
        return false;
    Push("1");
    OpEq();
    StoreTop("$SDF");
    if (GetVar("$SDF") == "true") {
        StoreTop("$SCP");
        StoreTop("$SCA");
        StoreTop("$SCF");
    }
    return true;
}

bool CPile::CorelSetPenMatrix()
{
    // [matrix] flag sx sy angle: the nib is the scaling followed by the
    // rotation, then the optional matrix; the line width is carried by it.
    if (!Need(4, "Error Pile @w\n"))
        return false;
    // All operands are read before any is popped, because the flag decides whether a fifth one,
    // the matrix, is needed. A failed check thus leaves the stack whole.
    const double angle = TopReal(0), sy = TopReal(1), sx = TopReal(2);
    const bool withMatrix = IsNumber(Top(3)) && PsAtof(Top(3)) == 1.0;
    if (withMatrix && !Need(5, "Error Pile @w\n"))
        return false;
    PsMatrix pen = MultiplyMatrix(MakeScaling(sx, sy), MakeRotation(angle));
    PopTimes(4);
    if (withMatrix) {
        PsMatrix m;
        ReadMatrix(Top(), m);
        Pop();
        pen = MultiplyMatrix(pen, m);
    }
    SetVar("$ptm", FormatMatrix(pen));
    // With the pen matrix holding the scaling, a width other than 1 would count twice. The subpath
    // carries its own width, so both are reset.
    LineWidth = 1.0;
    CurrentSubpath.m_lineWidth = 1.0;
    return true;
}

bool CPile::CorelApplyObjectMatrix()
{
    if (!Need(1, "Error Pile @tm\n"))
        return false;
    // The matrix is saved before the object matrix is joined to it. CorelStroke and
    // RestorePageMatrix go back to this saved one; saving after OpConcat would give them the
    // object's space instead.
    SetVar("$ctm", FormatMatrix(Ctm));
    return OpConcat();
}

bool CPile::CorelPushMatrix()
{
    Push(FormatMatrix(Ctm));
    return true;
}

bool CPile::CorelSave() { return OpGSave(); }

// Stores the fountain's operands for CorelFill, which calls CorelFountainFill when $fil is 2. The
// order of the StoreTop calls is the reverse of the operand order and must stay so.
bool CPile::CorelSetFountain()
{
    // fsit fsa fsc fst frb fan fty pad rox roy fmp
    if (!Need(11, "Error Pile @x\n"))
        return false;
    SetVar("$fil", "2");
    StoreTop("$fmp");
    StoreTop("$roy");
    StoreTop("$rox");
    StoreTop("$pad");
    StoreTop("$fty");
    StoreTop("$fan");
    // Type 1 takes no angle, but the operand is there all the same. It has to be popped first and
    // is then replaced by 0.
    if (PsAtof(GetVar("$fty")) == 1.0)
        SetVar("$fan", "0");
    StoreTop("$frb");
    StoreTop("$fst");
    StoreTop("$fsc");
    StoreTop("$fsa");
    StoreTop("$fsit");
    return true;
}

bool CPile::CorelSetProcessFountain()
{
    // fsa fsc fst frb fan fty pad rox roy fmp
    if (!Need(10, "Error Pile @k\n"))
        return false;
    SetVar("$fil", "2");
    StoreTop("$fmp");
    StoreTop("$roy");
    StoreTop("$rox");
    StoreTop("$pad");
    StoreTop("$fty");
    StoreTop("$fan");
    if (PsAtof(GetVar("$fty")) == 1.0)
        SetVar("$fan", "0");
    StoreTop("$frb");
    StoreTop("$fst");
    StoreTop("$fsc");
    StoreTop("$fsa");
    // This form has no fsit operand, so the entry is set to 0; otherwise the value of an earlier
    // @x would stay in force.
    SetVar("$fsit", "0");
    return true;
}

// Runs an array's elements as Corel tokens and packs what they leave into a new array. For "[1 2
// t]" the operands 1 and 2 are pushed, t pops the 2, and "[ 1]" replaces the array. An array
// holding only values is pushed back unchanged.
bool CPile::CorelEvalArray(const std::string& token)
{
    if (m_evalDepth > 0) {  // an array run from inside an array stays a value
        Push(token);
        return true;
    }
    ++m_evalDepth;
    // The destructor lowers the depth on every way out, including a PsLimitReached thrown by an
    // element. A depth left above 0 would stop all later arrays from being evaluated.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_evalDepth};

    const int markIndex = Depth();
    Push("MarkType");
    ArrayScratch.clear();
    PushElemArray(token, &ArrayScratch);
    // The elements move into a local list, since the commands run below may use ArrayScratch again
    // while the loop is still going.
    const std::vector<std::string> elements = std::move(ArrayScratch);
    ArrayScratch.clear();
    bool ran = false;
    int pushed = 0;
    for (const std::string& e : elements) {
        if (e.find_first_not_of(" \t\r\n") == std::string::npos)
            continue;
        if (IsNumber(e) || IsString(e) || IsArray(e)) {
            if (Push(e))
                ++pushed;
        } else {
            ExecCorel(e);
            ran = true;
        }
    }
    if (!ran) {
        // Nothing was executed, so the values and the mark are taken off and the original text
        // goes back, which keeps a plain matrix exactly as written. Only pushes that succeeded are
        // counted.
        PopTimes(pushed + 1);
        Push(token);
        return true;
    }
    // The results above the mark become one array.
    int mark = -1;
    // The commands may have added or removed operands, so the mark is searched from the top down
    // instead of being taken from its old position.
    for (int i = StackTop; i >= 0; --i) {
        if (OperandStack[static_cast<std::size_t>(i)] == "MarkType") {
            mark = i;
            break;
        }
    }
    if (mark < 0 || mark > markIndex) {
        ReportError("array evaluation lost its mark\n");
        return false;
    }
    std::string text = "[";
    for (int i = mark + 1; i <= StackTop; ++i) {
        text += ' ';
        text += OperandStack[static_cast<std::size_t>(i)];
        // The length is checked after each element, so an array whose commands push a lot cannot
        // grow without bound.
        if (text.size() > Limits.maxToken)
            throw PsLimitReached{PsLimit::token};
    }
    text += ']';
    PopTimes(StackTop - mark + 1);
    Push(text);
    return true;
}

// ---------------------------------------------------------------------------
// Painting procedures

bool CPile::AdjustScreen()
{
    if (!Need(3, "Error Pile screen\n"))
        return false;
    // Changes the three screen operands in place, without popping. With $dsf 60 and $Scra 10, a
    // first operand of 0 becomes 60 and a second of 45 becomes 55. $dsf is a different entry from
    // the flag $sdf.
    if (PsAtof(Top(2)) == 0.0 && HasVar("$dsf"))
        OperandStack[static_cast<std::size_t>(StackTop - 2)] = GetVar("$dsf");
    if (HasVar("$Scra"))
        OperandStack[static_cast<std::size_t>(StackTop - 1)] = PsFormatReal(TopReal(1) + PsAtof(GetVar("$Scra")));
    return true;
}

// Chooses the fill rule: $fm equal to 1 gives OpFill(2), and an entry that is empty, not a number
// or another number gives the even-odd fill.
bool CPile::CorelPaintPath()
{
    const std::string fm = GetVar("$fm");
    if (!fm.empty() && IsNumber(fm) && PsAtof(fm) == 1.0)
        return OpFill(2);
    return OpEoFill();
}

namespace {

// The colour of a Corel fill or outline from its entries; an entry that was
// never set takes the value of process black.
void PushColorEntries(CPile& pile, const char* const keys[7])
{
    // The defaults match the key lists of CorelFill and CorelStroke by position: tint, four
    // components, name, overprint. Exactly one operand is pushed for each key, because
    // CorelSetColor works on all seven in this order.
    static const char* const kDefaults[7] = {"0", "0", "0", "0", "1", "_", "0"};
    for (int i = 0; i < 7; ++i) {
        if (pile.HasVar(keys[i]))
            pile.PushVar(keys[i]);
        else {
            pile.ReportError("colour entry not set\n");
            pile.Push(kDefaults[i]);
        }
    }
}

}  // namespace

bool CPile::CorelFill()
{
    const PsMatrix saved = Ctm;
    const bool screen = GetVar("$sdf") == "true";
    if (screen && HasVar("$scf") && HasVar("$sca") && HasVar("$scp")) {
        PushVar("$scf");
        PushVar("$sca");
        PushVar("$scp");
        AdjustScreen();
        PopTimes(3);  // no screen is set; its operands are not left behind
    }
    // 2 is a fountain, stored by @x or @k, and 0 is the plain colour stored by k, which ends in
    // the last branch.
    const double fil = PsAtof(GetVar("$fil"));
    if (fil == 1.0) {
        ReportError("pf() not implanter");
        Ctm = saved;
        return true;
    }
    if (fil == 2.0) {
        CorelFountainFill();
        FillColor = LastColor;
        Ctm = saved;
        return true;
    }
    if (fil == 3.0) {
        ReportError("Error @Pf n'on implanter\n");
        Ctm = saved;
        return false;
    }
    if (fil == 4.0) {
        ReportError("CorelShfillDoFill pas implanter");
    } else {
        static const char* const kKeys[7] = {"$t", "$c", "$m", "$y", "$k", "$n", "$o"};
        PushColorEntries(*this, kKeys);
        CorelSetColor();
        FillColor = LastColor;
        // CorelSetColor leaves a word on the stack that says whether to paint. It has to be popped
        // in either case, and when it is not "true" the path is dropped so that the next painting
        // does not take it.
        const bool paint = Depth() >= 1 && Top() == "true";
        if (Depth() >= 1)
            Pop();
        if (paint)
            CorelPaintPath();
        else
            OpNewPath();
    }
    Ctm = saved;
    FillColor = LastColor;
    return true;
}

bool CPile::CorelStroke()
{
    const PsMatrix saved = Ctm;
    // The outline is worked out in the space saved by @tm, before the object matrix was applied.
    // The matrix in force comes back at the end.
    ReadMatrix(GetVar("$ctm"), Ctm);
    const bool screen = GetVar("$SDF") == "true";
    if (screen && HasVar("$SCF") && HasVar("$SCA") && HasVar("$SCP")) {
        PushVar("$SCF");
        PushVar("$SCA");
        PushVar("$SCP");
        AdjustScreen();
        PopTimes(3);
    }
    static const char* const kKeys[7] = {"$T", "$C", "$M", "$Y", "$K", "$N", "$O"};
    PushColorEntries(*this, kKeys);
    CorelSetColor();
    CurrentSubpath.m_strokeColor = LastColor;
    StrokeColor = LastColor;
    const bool paint = Depth() >= 1 && Top() == "true";
    if (Depth() >= 1)
        Pop();
    if (paint) {
        const PsMatrix page = Ctm;
        if (HasVar("$ptm")) {
            PsMatrix pen;
            ReadMatrix(GetVar("$ptm"), pen);
            // The pen matrix comes first in the product, so the nib is shaped in its own space and
            // then carried by the page matrix. It applies to EmitStroke alone.
            Ctm = MultiplyMatrix(pen, Ctm);
        }
        EmitStroke();
        Ctm = page;
    } else {
        OpNewPath();
    }
    Ctm = saved;
    return true;
}

bool CPile::CorelFillStroke()
{
    // Painting a path uses it up, and the stroke still needs it, so the fill runs between a save
    // and a restore. Its result is ignored: a fill that fails does not stop the stroke.
    OpGSave();
    CorelFill();
    OpGRestore();
    return CorelStroke();
}

bool CPile::CorelClipGroup()
{
    CompoundPathMode = true;
    CurrentSubpath.m_isClip = 1;
    CurrentSubpath.m_penStyle = 5;
    CurrentSubpath.m_brushStyle = 1;
    // A path that was never finished exists only as the current subpath. It is added when it has
    // at least two nodes, since the loops below look at the finished list alone.
    if (Subpaths.m_paths.empty() && CurrentSubpath.NodeCount() >= 2)
        Subpaths.m_paths.push_back(CurrentSubpath);
    for (PostscriptChemin& p : Subpaths.m_paths) {
        p.m_isClip = 1;
        p.m_penStyle = 5;  // a clip outline is neither stroked nor filled
        p.m_brushStyle = 1;
    }
    HandOverCurrentGroup();
    CurrentGroup = NewOwnedGroup(GroupKind);
    const int n = static_cast<int>(Subpaths.m_paths.size());
    for (int i = 0; i < n; ++i) {
        if (ConvertSubpath(i, WorkPath, Subpaths)) {
            WorkPath.m_content = 1;
            m_lastEmitted = CurrentGroup->AddElement(&WorkPath);
            if (auto* shape = dynamic_cast<EShape*>(m_lastEmitted))
                shape->m_content = 1;  // a copy does not carry the flag
            Subpaths.m_paths[static_cast<std::size_t>(i)].m_isClip = 1;
            CurrentSubpath = Subpaths.m_paths[static_cast<std::size_t>(i)];
        }
        // WorkPath is reused for every subpath; nodes left in it would run into the next one.
        WorkPath.m_kinds.clear();
        WorkPath.m_points.clear();
    }
    return true;
}

namespace {

// Appends an arc to the subpath; with no current point the arc starts at
// its own start point, as PostScript's arc does.
void AppendArc(PostscriptChemin& sub, double cx, double cy, double r, double a1, double a2, int direction)
{
    constexpr double kPi = 3.141592653589793;
    if (!sub.HasPoints())
        sub.MoveTo(cx + r * std::cos(a1 * kPi / 180.0), cy + r * std::sin(a1 * kPi / 180.0));
    sub.AddArc(cx, cy, r, a1, a2, direction);
}

}  // namespace

// Takes x y r a1 a2 with the angles in degrees. The arc is stored already transformed, so centre,
// radius and angles are all converted by the matrix here. A short stack is refused without popping
// anything.
bool CPile::OpArc()
{
    if (Depth() < 5)
        return false;
    const double a2 = TopReal(0), a1 = TopReal(1), r = TopReal(2), y = TopReal(3), x = TopReal(4);
    PopTimes(5);
    double ox, oy, rx, ry, cx, cy;
    TransformPoint(0, 0, Ctm, ox, oy);
    TransformPoint(r, 0, Ctm, rx, ry);
    // The radius is the length of (r, 0) after the matrix, measured from the transformed origin so
    // that the translation drops out: r 10 under a scaling of 2 gives 20.
    const double radius = SCalcul::DistanceD(ox, oy, rx, ry);
    TransformPoint(x, y, Ctm, cx, cy);
    // A mirroring matrix turns the arc the other way round.
    const bool mirrored = Ctm.a * Ctm.d - Ctm.b * Ctm.c < 0;
    const double angle = std::atan2(ry - oy, rx - ox) * 180.0 / Pi;
    // Turned by 30 degrees, an arc from 0 to 90 runs from 30 to 120. Under the mirroring matrix [1
    // 0 0 -1 0 0] it runs from 0 to -90 with the direction flag reversed.
    const double s1 = mirrored ? angle - a1 : angle + a1;
    const double s2 = mirrored ? angle - a2 : angle + a2;
    AppendArc(CurrentSubpath, cx, cy, radius, s1, s2, mirrored ? 1 : 0);
    AddPathValues(7);
    return true;
}

bool CPile::OpArcn()
{
    if (Depth() < 5)
        return false;
    const double a2 = TopReal(0), a1 = TopReal(1), r = TopReal(2), y = TopReal(3), x = TopReal(4);
    PopTimes(5);
    double ox, oy, rx, ry, cx, cy;
    TransformPoint(0, 0, Ctm, ox, oy);
    TransformPoint(r, 0, Ctm, rx, ry);
    const double radius = SCalcul::DistanceD(ox, oy, rx, ry);
    TransformPoint(x, y, Ctm, cx, cy);
    const bool mirrored = Ctm.a * Ctm.d - Ctm.b * Ctm.c < 0;
    const double angle = std::atan2(ry - oy, rx - ox) * 180.0 / Pi;
    const double s1 = mirrored ? angle - a1 : angle + a1;
    const double s2 = mirrored ? angle - a2 : angle + a2;
    // Only this flag differs from OpArc: arcn runs clockwise, so the two values change places. A
    // change to the angle arithmetic has to be made in both methods.
    AppendArc(CurrentSubpath, cx, cy, radius, s1, s2, mirrored ? 0 : 1);
    AddPathValues(7);
    return true;
}
