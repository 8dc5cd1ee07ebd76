#pragma once
// Colour components as the palette window shows and takes them: RGB, CMY
// (the inverted channels) or CMYK (black taken out of the three inks).

#include "platform/cstring.h"
#include "platform/types.h"

enum ColorDisplayMode : int { kDisplayRgb = 0, kDisplayCmy = 1, kDisplayCmyk = 2 };

// The four component values of a colour in a display mode: R, G, B, 0 in
// RGB; C, M, Y, 0 in CMY; C, M, Y, K in CMYK (all 0 in another mode).
struct ColorComponents {
    BYTE first = 0, second = 0, third = 0, black = 0;
    bool operator==(const ColorComponents&) const = default;
};
ColorComponents ComponentsOf(int mode, COLORREF c);

// The colour of typed components: RGB(a, b, c) in RGB; CMY: each channel
// 255 minus its ink; CMYK: each channel max(0, 255 - (ink + K)).
COLORREF ColorFromComponents(int mode, int first, int second, int third, int black);

// The letters of the components in the program's language, as the palette
// window labels its edits: R, V, B (R, G, B in English) in RGB; C, M, J
// (C, M, Y) in CMY and CMYK; the fourth, black, N (K).  Index 0 to 3.
enum : UINT {
    IDS_COMPONENT_R = 92261, IDS_COMPONENT_G = 92262, IDS_COMPONENT_B = 92263, IDS_COMPONENT_C = 92264,
    IDS_COMPONENT_M = 92265, IDS_COMPONENT_Y = 92266, IDS_COMPONENT_K = 92267
};
CString ComponentLetter(int mode, int index);

// The components with their letters: "R: %d, V: %d, B: %d" (RGB),
// "C: %d, M: %d, J: %d" (CMY), "C: %d, M: %d, J: %d, N: %d" (CMYK), with
// the letters of the program's language; empty in any other mode.
CString FormatComponents(int mode, COLORREF c);
