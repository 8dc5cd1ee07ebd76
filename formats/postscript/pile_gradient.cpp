// Gradient definitions of an Illustrator setup section and the gradient
// fills they give to the elements of the page body.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "color/gradient.h"
#include "elements/shape.h"
#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/postscript/ps_numbers.h"
#include "formats/postscript/ps_reader.h"

namespace {

// A setup token longer than this is dropped.
constexpr std::size_t kMaxSetupToken = 500;

std::string Upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, which bytes above 127 have where
    // char is signed, hence the unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gradient names as the page body and the setup section write them: the
// body's decimal-comma rule turns commas into points, the setup keeps them.
std::string NameKey(std::string s)
{
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

}  // namespace

// Reads on from just after an opening parenthesis and returns the string with its outer
// parentheses. The depth follows nested pairs: in (a(b)c) it goes 1, 2, 1, 0, and only the 0 ends
// the string. An empty result means that the data ran out first.
std::string CPile::ReadStringFromFile(PsByteReader& file)
{
    std::string s = "(";
    int depth = 1;
    for (;;) {
        const int c = file.Get();
        if (c < 0)
            return std::string();
        s.push_back(static_cast<char>(c));
        if (s.size() > Limits.maxToken)
            throw PsLimitReached{PsLimit::token};
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return s;
    }
}

// Splits the setup section into tokens at blanks and at %, runs the gradient operators among them
// and pushes the rest as operands. It returns BD once the announced number of definitions is in,
// the upper-case form of %%EOF or %%EndSetup when it meets one, or the unfinished last token at
// the end of the data.
std::string CPile::ScanSetup(PsByteReader& file)
{
    std::string token;
    std::string result;
    bool done = false;
    auto handle = [&](const std::string& t) {
        if (t == "%_Bs" || t == "%_BS") {
            AddGradientStop();
        } else if (t == "Bd") {
            BeginGradientDef();
        } else if (t == "Bn") {
            if (Depth() >= 1) {
                GradientCountExpected = TopInt();
                Pop();
            }
        } else if (t == "BD") {
            if (GradientDefs.size() >= static_cast<std::size_t>(Limits.maxArray))
                throw PsLimitReached{PsLimit::array};
            GradientDefs.push_back(PendingDef);
            if (static_cast<int>(GradientDefs.size()) == GradientCountExpected) {
                result = "BD";
                done = true;
            }
        } else {
            Push(t);
        }
    };
    for (;;) {
        const int c = file.Get();
        if (c < 0) {
            result = token;
            break;
        }
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        // A % ends the token before it and starts a new one, except right after a lone %, so that
        // %% stays together: Bd%%EOF gives Bd and then %%EOF.
        if (blank || (c == '%' && token != "%")) {
            if (!token.empty()) {
                handle(token);
                if (done)
                    break;
                const std::string upper = Upper(token);
                if (upper == "%%EOF" || upper == "%%ENDSETUP") {
                    result = upper;
                    break;
                }
            }
            token.clear();
            if (c == '%')
                token = "%";
            continue;
        }
        token.push_back(static_cast<char>(c));
        // Only a parenthesis at the start of a token opens a string. A string over the limit is
        // read to its end but not pushed, so scanning resumes after it and not inside it.
        if (token == "(") {
            const std::string s = ReadStringFromFile(file);
            if (!s.empty() && s.size() <= kMaxSetupToken)
                Push(s);
            token.clear();
        } else if (token.size() > kMaxSetupToken) {
            token.clear();  // an overlong setup token is dropped
        }
    }
    // What the setup section leaves on the stack belongs to procedures that
    // are never run; the page body starts with an empty stack.
    OperandStack.clear();
    StackTop = -1;
    return result;
}

bool CPile::BeginGradientDef()
{
    if (!Need(3, "Error Pile Bd\n"))
        return false;
    // A negative count becomes 0, because CountStopsBefore adds these counts to find where a
    // definition's stops begin.
    PendingDef.StopCount = std::max(0, TopInt(0));
    PendingDef.Type = TopInt(1);
    PendingDef.Name = Top(2);
    PopTimes(3);
    return true;
}

bool CPile::AddGradientStop()
{
    if (!Need(3, "Error Pile %_Bs\n"))
        return false;
    // The style lies third from the top, under midpoint and ramp point, and tells how many colour
    // values lie below it: 1 for style 0, 4 for styles 1 and 2, 6 for style 3 with its name and
    // tint, 7 for style 4. Both checks come before the first pop, so a short record is not half
    // consumed.
    const int style = TopInt(2);
    const int extra = style == 0 ? 1 : (style == 1 || style == 2) ? 4 : style == 3 ? 6 : style == 4 ? 7 : 0;
    if (!Need(3 + extra, "Error Pile %_Bs\n"))
        return false;
    if (GradientStops.size() >= static_cast<std::size_t>(Limits.maxArray))
        throw PsLimitReached{PsLimit::array};
    PendingStop.RampPoint = TopReal();
    Pop();
    PendingStop.MidPoint = TopReal();
    Pop();
    PendingStop.ColorStyle = TopInt();
    Pop();
    if (style == 3) {
        PendingStop.Tint = TopReal();
        Pop();
        PendingStop.ColorName = Top();
        Pop();
    } else if (style == 4) {
        for (double& v : PendingStop.Extra) {
            v = TopInt();
            Pop();
        }
    }
    if (style == 0) {
        PendingStop.Black = TopReal();
        Pop();
    } else if (style > 0 && style <= 4) {
        PendingStop.Black = TopReal();
        Pop();
        PendingStop.Yellow = TopReal();
        Pop();
        PendingStop.Magenta = TopReal();
        Pop();
        PendingStop.Cyan = TopReal();
        Pop();
    }
    GradientStops.push_back(PendingStop);
    return true;
}

int CPile::FindGradient(const std::string& name) const
{
    const std::string key = NameKey(name);
    for (std::size_t i = 0; i < GradientDefs.size(); ++i)
        if (NameKey(GradientDefs[i].Name) == key)
            return static_cast<int>(i);
    return -1;
}

// The stops of the definitions lie one after another in GradientStops, so the counts of the first
// n definitions add up to the index where definition n begins. With counts 3, 2 and 4, definition
// 2 starts at 5.
int CPile::CountStopsBefore(int n) const
{
    long long sum = 0;
    for (int i = 0; i < n && i < static_cast<int>(GradientDefs.size()); ++i)
        sum += GradientDefs[static_cast<std::size_t>(i)].StopCount;
    return static_cast<int>(std::min<long long>(sum, 0x7FFFFFFF));
}

// Returns -1 for an index out of range and for styles without a rule here; SetGradient then uses
// the stop's ink values.
long CPile::GetStopColor(int stop)
{
    if (GradientStops.empty() || stop < 0 || stop >= static_cast<int>(GradientStops.size()))
        return -1;
    const GradientBS& s = GradientStops[static_cast<std::size_t>(stop)];
    switch (s.ColorStyle) {
    case 0: {
        // This comes down to Black times 255: 0.25 gives 63.75 and so level 63. The negated test
        // below also sends a NaN to 0.
        const double v = (100.0 - (1.0 - s.Black) * 100.0) * 255.0 / 100.0;
        const int level = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<int>(v);
        return static_cast<long>(RGB(level, level, level));
    }
    case 1:
        return static_cast<long>(CmykToColor(s.Cyan, s.Magenta, s.Yellow, s.Black));
    case 3:
        if (s.Tint == 0.0)
            return static_cast<long>(LastColor);
        return static_cast<long>(CmykToColor(s.Cyan * s.Tint, s.Magenta * s.Tint, s.Yellow * s.Tint, s.Black * s.Tint));
    default:
        return -1;
    }
}

void CPile::SetGradient(SElem* element)
{
    auto* shape = dynamic_cast<EShape*>(element);
    if (!shape)
        return;
    if (CurrentGradient < 0 || CurrentGradient >= static_cast<int>(GradientDefs.size())) {
        ReportError(" SetGradient errorPosGradientCoutant==1");
        return;
    }
    const GradientBd& def = GradientDefs[static_cast<std::size_t>(CurrentGradient)];
    auto* gradient = new SGradient;
    gradient->m_colors.clear();
    const int first = CountStopsBefore(CurrentGradient);
    for (int i = 0; i < def.StopCount; ++i) {
        const long long at = static_cast<long long>(first) + i;
        if (at < 0 || at >= static_cast<long long>(GradientStops.size()))
            break;
        const int index = static_cast<int>(at);
        const GradientBS& stop = GradientStops[static_cast<std::size_t>(index)];
        long color = GetStopColor(index);
        if (color < 0)  // the process colour the stop carries
            color = static_cast<long>(CmykToColor(stop.Cyan, stop.Magenta, stop.Yellow, stop.Black));
        // Types other than 0 run the other way, so a ramp point of 30 becomes 70.
        const double position = def.Type != 0 ? 100.0 - stop.RampPoint : stop.RampPoint;
        SGradient::ColorDisplay entry;
        entry.m_position = std::clamp(position, 0.0, 100.0);
        entry.m_color = static_cast<COLORREF>(color);
        // Inserting at the front reverses the stops: the last one read comes first in the list.
        gradient->m_colors.insert(gradient->m_colors.begin(), entry);
    }
    if (gradient->m_colors.empty()) {  // a definition without stops: the plain fill stays
        delete gradient;
        return;
    }
    int angle = 0;
    PsTruncToInt(GradientAngle, angle);
    // The sense of rotation is turned round: 30 becomes 330, while 0 and negative angles stay.
    if (angle > 0)
        angle = 360 - angle;
    if (def.Type == 0) {
        gradient->m_kind = SGradient::Linear;
        gradient->m_angle = angle;
    } else {
        gradient->m_kind = SGradient::Circular;
        gradient->m_angle = 0;
    }
    shape->SetGradient(gradient);
    shape->m_fillMode = 1;
    CRect r;
    shape->GetBounds(&r, FALSE);
    shape->m_gradientRect = r;
    shape->m_ownGradientRect = 1;
}

// Each leaf shape gets a gradient object of its own, fitted to its own bounds and not to the
// group's. The return value is the group's Count(), not the number of shapes changed.
int CPile::ApplyGradientToGroup(PsGroup* group)
{
    if (!group)
        return 0;
    group->ForEachLeaf([this](SElem* e) { SetGradient(e); });
    return group->Count();
}
