#pragma once
// Program-wide state of element loading and saving.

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
