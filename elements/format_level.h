#pragma once
// Program-wide state of element loading and saving.

#include <cmath>

#include "color/format_level.h"

// Set when an element of the file being loaded carried schema 0: every later
// element of that file is read with the old layout.  The document clears it
// when the load ends.
inline bool g_oldFileFlag = false;

// Set by the document when a file is opened with the keep-level-103 option.
inline bool g_keep103Flag = false;

// Set by the import command around the import of a document through the
// image open dialog: stored images read their compressed pixels whenever the
// stored compression flag is set, whatever their depth.
inline bool g_importCompressionRule = false;
// Set by the import command for another kind of imported document: elements
// take the archive schema as their level without the 103/104 adjustment.
inline bool g_importLevelFlag = false;

// Document units per inch in archives (coordinates are stored in inches).
inline constexpr double kDocUnitsPerInch = 10000.0;

// A stored coordinate brought back to whole document units (already
// multiplied out of inches and known to fit an int).  Units were divided into
// inches when stored, so a quotient that comes back a hair below (or above) a
// whole unit is that unit, not the one before it; values of other programs
// that fall between two units are cut toward zero.
inline int StoredUnitsToInt(double units)
{
    // The nearest whole unit, halves away from zero (std::round's answer)
    // without a library call per coordinate read: in the int range the cut
    // toward zero and the fraction it leaves are exact.
    const double cut = static_cast<double>(static_cast<int>(units));
    const double fraction = units - cut;
    const double nearest = fraction >= 0.5 ? cut + 1 : fraction <= -0.5 ? cut - 1 : cut;
    const double off = units - nearest;
    if (off < 1e-4 && off > -1e-4) return static_cast<int>(nearest);
    return static_cast<int>(units);
}
