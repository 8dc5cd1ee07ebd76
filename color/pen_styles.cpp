#include "color/pen_styles.h"

#include <string>

#include "geometry/scalcul.h"
#include "platform/strings.h"
#include <cmath>

namespace {
constexpr int kStyles[kPenStyleLines] = {0, 5, 7, 8, 1, 2, 3, 4, 6};
}

int PenStyleOfLine(int line) { return line >= 0 && line < kPenStyleLines ? kStyles[line] : 0; }

int LineOfPenStyle(int style)
{
    for (int i = 0; i < kPenStyleLines; ++i)
        if (kStyles[i] == style) return i;
    return 0;
}

CString PenStyleLineText(int line)
{
    const char dot = static_cast<char>(0xB7);  // the middle dot of the Windows Latin-1 page
    std::string text;
    switch (line) {
        case 0: return LoadStringId(IDS_PEN_SOLID_LINE);
        case 1: return LoadStringId(IDS_PEN_NULL_LINE);
        case 2: return CString("KissCut1 - - - - - - - -");
        case 3: return CString("KissCut2 __  __  __ __  __");
        case 4:
            for (int i = 0; i < 17; ++i) text += "- ";
            break;
        case 5: text.assign(33, dot); break;
        case 6:
            // Ten pairs, an extra dot, five pairs and a closing dash make 20 + 1 + 10 + 1 = 32
            // characters.
            for (int i = 0; i < 10; ++i) text += std::string("-") + dot;
            text += dot;
            for (int i = 0; i < 5; ++i) text += std::string("-") + dot;
            text += "-";
            break;
        case 7:
            for (int i = 0; i < 11; ++i) text += std::string("-") + dot + dot;
            break;
        case 8: return CString("INSIDEFRAME");
        default: break;
    }
    return CString(text.c_str());
}

int CapOfIndex(int index)
{
    static const int caps[] = {0, 0x100, 0x200};
    return index >= 0 && index < 3 ? caps[index] : -1;
}

int IndexOfCap(int cap)
{
    for (int i = 0; i < 3; ++i)
        if (CapOfIndex(i) == cap) return i;
    return -1;
}

int JoinOfIndex(int index)
{
    static const int joins[] = {0, 0x1000, 0x2000};
    return index >= 0 && index < 3 ? joins[index] : -1;
}

int IndexOfJoin(int join)
{
    for (int i = 0; i < 3; ++i)
        if (JoinOfIndex(i) == join) return i;
    return -1;
}

int PenWidthFromUnit(double shown, int unit)
{
    const double units = SCalcul::UnitToDevice(shown, 10000.0, unit);
    // Truncation alone would turn a result such as 29.9999999999 into 29; the nudge away from zero
    // makes it 30, while 29.5 still gives 29.
    return static_cast<int>(std::trunc(units + (units >= 0 ? 1e-6 : -1e-6)));
}
