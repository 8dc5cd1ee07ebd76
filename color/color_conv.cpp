/*
 * Converts colours to component values and back, and formats them as labelled text.
 * FormatComponents joins the values of ComponentsOf with the labels of ComponentLetter;
 * ColorFromComponents goes the other way, from typed numbers to a colour.
 */
#include "color/color_conv.h"

#include <algorithm>
#include <string>

#include "platform/strings.h"

ColorComponents ComponentsOf(int mode, COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    ColorComponents out;
    switch (mode) {
        case kDisplayRgb:
            out = {static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 0};
            break;
        case kDisplayCmy:
            out = {static_cast<BYTE>(255 - r), static_cast<BYTE>(255 - g), static_cast<BYTE>(255 - b), 0};
            break;
        case kDisplayCmyk: {
            // Black is the smallest of the three inks, so at least one ink drops to 0. RGB(200,
            // 100, 50) has inks 55, 155, 205, giving k = 55 and 0, 100, 150, 55.
            const int k = std::min({255 - r, 255 - g, 255 - b});
            out = {static_cast<BYTE>(255 - r - k), static_cast<BYTE>(255 - g - k), static_cast<BYTE>(255 - b - k),
                   static_cast<BYTE>(k)};
            break;
        }
        default:
            break;
    }
    return out;
}

COLORREF ColorFromComponents(int mode, int first, int second, int third, int black)
{
    auto ch = [](int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); };
    switch (mode) {
        case kDisplayCmy:
            return RGB(ch(255 - first), ch(255 - second), ch(255 - third));
        case kDisplayCmyk:
            // Black is added back to each ink: 0, 100, 150 with 55 returns 200, 100, 50. Sums
            // above 255 go negative and clamp to 0.
            return RGB(ch(255 - (first + black)), ch(255 - (second + black)), ch(255 - (third + black)));
        // Any other mode is read as RGB, whereas ComponentsOf gives zeros for it.
        default:
            return RGB(ch(first), ch(second), ch(third));
    }
}

CString ComponentLetter(int mode, int index)
{
    static const UINT kRgb[4] = {IDS_COMPONENT_R, IDS_COMPONENT_G, IDS_COMPONENT_B, IDS_COMPONENT_K};
    static const UINT kInks[4] = {IDS_COMPONENT_C, IDS_COMPONENT_M, IDS_COMPONENT_Y, IDS_COMPONENT_K};
    // Without the string tables: the letters of the French window.
    static const char* const kRgbLetters[4] = {"R", "V", "B", "N"};
    static const char* const kInkLetters[4] = {"C", "M", "J", "N"};
    if (index < 0 || index > 3)
        return CString();
    // Every mode except RGB takes the ink letters.
    const bool rgb = mode == kDisplayRgb;
    CString letter = LoadStringId((rgb ? kRgb : kInks)[index]);
    return letter.IsEmpty() ? CString((rgb ? kRgbLetters : kInkLetters)[index]) : letter;
}

CString FormatComponents(int mode, COLORREF c)
{
    // Tested first, because ComponentsOf would yield zeros that look like a real colour.
    if (mode != kDisplayRgb && mode != kDisplayCmy && mode != kDisplayCmyk)
        return CString();
    const ColorComponents v = ComponentsOf(mode, c);
    const BYTE values[4] = {v.first, v.second, v.third, v.black};
    std::string text;
    for (int i = 0; i < (mode == kDisplayCmyk ? 4 : 3); ++i) {
        if (i > 0)
            text += ", ";
        text += ComponentLetter(mode, i).str() + ": " + std::to_string(values[i]);
    }
    return CString(text.c_str());
}
