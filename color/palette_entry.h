#pragma once
// PalInfo: one palette entry (a colour with its name and the name of the
// palette it came from), held by the palette window, by each document window
// with its document, by the colour library and by the colour lists.  Copies
// are deep.  Palette files carry only the colour and the two names.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

struct PalInfo {
    COLORREF color = 0;
    CString name;   // empty: unnamed (its component text is shown instead)
    CString group;  // the palette it came from
    CRect rect;     // empty in every entry created; stored with documents only
    double value = 0.0;

    bool operator==(const PalInfo&) const = default;
};

// An entry of a colour with its names (rectangle empty, value 0).
inline PalInfo MakePalInfo(COLORREF color, const char* name = "", const char* group = "")
{
    PalInfo p;
    p.color = color;
    p.name = name;
    p.group = group;
    return p;
}

// A colour translation map: pairs (colour, colour that stands for it when
// printing), one per key, in the order the keys were first set.
using ColorMapPairs = std::vector<std::pair<COLORREF, COLORREF>>;

// Sets the value of a key, replacing an earlier value (its place stays).
void SetColorMapping(ColorMapPairs& map, COLORREF from, COLORREF to);
// The value of a key, or the colour itself when the map has no entry.
COLORREF LookUpColorMapping(const ColorMapPairs& map, COLORREF c);
// The pairs in the order the program's files write them: the order in which
// a hash map of 17 buckets (bucket of a key: (key >> 4) mod 17) hands out its
// associations, bucket by bucket, newest association of a bucket first.
ColorMapPairs ColorMapFileOrder(const ColorMapPairs& map);
