#pragma once
// The format level that stores write: 71, 72, 80, 90 or 100 to 107.  The
// save-as command changes it for the duration of a save.  Kept here, below
// the element library, because the gradient record is written at it too.

inline int g_formatLevel = 107;

// True for the levels the element and gradient records know.
constexpr bool IsKnownFormatLevel(int level)
{
    return level == 71 || level == 72 || level == 80 || level == 90 || (level >= 100 && level <= 107);
}
