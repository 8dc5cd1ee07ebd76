#pragma once
// The pen and brush panel's tables: the pen style list (both ways), the cap,
// join and hatch choices, and the "Normale" width.

#include <array>

#include "platform/cstring.h"
#include "platform/types.h"

inline constexpr int kPenStyleLines = 9;
inline constexpr int kNormalPenWidth = 30;  // document units

// The pen style of a line of the list: 0, 5, 7, 8, 1, 2, 3, 4, 6.
int PenStyleOfLine(int line);
// The line showing a pen style (anything unknown: line 0).
int LineOfPenStyle(int style);
// The text of a line (Windows-1252): strings 2921 and 2752 for the first two.
CString PenStyleLineText(int line);

// Cap radios: 0 round, 0x100 square, 0x200 flat; join radios: 0 round,
// 0x1000 bevel, 0x2000 miter.  -1 for a value without a radio.
int CapOfIndex(int index);
int IndexOfCap(int cap);
int JoinOfIndex(int index);
int IndexOfJoin(int join);
// The five hatch radios in order ("D L-R", "Croiser diagonale", "Verticale",
// "Croiser", "U L-R"): hatches 3, 5, 1, 4, 2.
inline constexpr std::array<int, 5> kHatchOfRadio = {3, 5, 1, 4, 2};

// A width typed in a display unit as whole document units, rounded toward
// zero; a value that is a whole number of units but for the last bits of the
// decimal conversion (0.0762 mm is 30 units) keeps that number.
int PenWidthFromUnit(double shown, int unit);

// String ids of the list.
enum : UINT { IDS_PEN_SOLID_LINE = 2921, IDS_PEN_NULL_LINE = 2752 };
