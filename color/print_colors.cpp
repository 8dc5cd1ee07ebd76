/*
 * Finds the map that translates a colour for printing by trying three sources in order at each
 * call. The first source present decides alone: a colour missing from the document's map comes
 * back unchanged and is not looked up in the palettes. The open palette is a borrowed pointer, so
 * it must be reset before that palette is destroyed.
 */
#include "color/print_colors.h"

#include "color/color_profile.h"
#include "color/palette.h"

namespace {

const ColorPalette* g_open = nullptr;
std::function<const ColorMapPairs*()> g_activeMap;

// The profile's palette, for printing while no palette window is open.
const ColorPalette& ProfilePalette()
{
    static ColorPalette palette;
    static CString loadedFrom;
    static bool loaded = false;
    const CString name = GetColorProfile().GetString("Settings", "Palette", "");
    // The flag forces the first load even if the name equals loadedFrom's initial value.
    if (!loaded || name != loadedFrom) {
        palette = ColorPalette();
        palette.LoadProfilePalette();
        loadedFrom = name;
        loaded = true;
    }
    return palette;
}

}  // namespace

void SetOpenColorPalette(const ColorPalette* palette) { g_open = palette; }
const ColorPalette* GetOpenColorPalette() { return g_open; }
void SetActiveDocumentColorMap(std::function<const ColorMapPairs*()> provider) { g_activeMap = std::move(provider); }

COLORREF TranslateColor(COLORREF c)
{
    if (g_activeMap) {
        if (const ColorMapPairs* map = g_activeMap()) return LookUpColorMapping(*map, c);
    }
    if (g_open) return g_open->TranslateColor(c);
    return ProfilePalette().TranslateColor(c);
}
