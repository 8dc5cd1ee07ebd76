#include "color/color_conv.h"

#include <algorithm>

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
            return RGB(ch(255 - (first + black)), ch(255 - (second + black)), ch(255 - (third + black)));
        default:
            return RGB(ch(first), ch(second), ch(third));
    }
}

CString FormatComponents(int mode, COLORREF c)
{
    const ColorComponents v = ComponentsOf(mode, c);
    CString text;
    switch (mode) {
        case kDisplayRgb:
            text.Format("R: %u, V: %u, B: %u", v.first, v.second, v.third);
            break;
        case kDisplayCmy:
            text.Format("C: %u, M: %u, J: %u", v.first, v.second, v.third);
            break;
        case kDisplayCmyk:
            text.Format("C: %u, M: %u, J: %u, N: %u", v.first, v.second, v.third, v.black);
            break;
        default:
            break;
    }
    return text;
}
