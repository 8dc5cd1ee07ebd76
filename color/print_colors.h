#pragma once
// The colour that printing uses for a drawing colour: the active document
// window's colour map decides; without a document window, the palette
// window's map; without a palette window, the map of the palette the profile
// names, loaded once and again when the profile names another palette.  A
// colour without an entry prints as itself.

#include <functional>

#include "color/palette_entry.h"

class ColorPalette;

COLORREF TranslateColor(COLORREF c);

// The palette of the open palette window (null while it is closed).
void SetOpenColorPalette(const ColorPalette* palette);
const ColorPalette* GetOpenColorPalette();
// The colour map of the active document window, null when none is active.
void SetActiveDocumentColorMap(std::function<const ColorMapPairs*()> provider);
