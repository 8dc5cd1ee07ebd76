#pragma once
// The palette of the colour palette window: its entries in display order, its
// colour map (the colour that stands for a palette colour when printing), and
// the queries other parts of the program make: colour names, component texts,
// near colours and colour translation.  Palettes come from the built-in
// "Velmora" colours, from a palette file named in the profile ("Settings"
// "Palette"), or from what the user adds.

#include <filesystem>
#include <vector>

#include "color/palette_entry.h"
#include "color/palette_file.h"
#include "platform/cstring.h"
#include "platform/types.h"

// String ids of the palette.
enum : UINT {
    IDS_PALETTE_DEFAULT_GROUP = 2367,  // "Défaut": group of the built-in entries
};

inline constexpr const char* kBuiltInPaletteName = "Velmora";
inline constexpr const char* kUserColorGroup = "Velmora";  // group of colours the user adds
inline constexpr int kMaxDocumentColors = 255;

class ColorPalette {
public:
    ColorPalette() = default;

    // The 13 built-in entries ("Blanc", "Rouge", ... in the current language).
    static std::vector<PalInfo> BuiltInEntries();
    // Replaces the entries with the built-in ones; the map is not touched.
    void LoadBuiltInPalette();
    // Replaces a caller's list with the built-in entries; insert position 0.
    void FillBuiltInPalette(std::vector<PalInfo>& out);

    // Replaces the entries with the file's and merges its map (current form).
    // A file that cannot be opened gives the built-in palette. A damaged file
    // is reported in a message box naming it and changes nothing; answers
    // false then.
    bool LoadPaletteFile(const std::filesystem::path& path);
    // Loads the palette the profile names (empty or "Velmora", in any case:
    // the built-in one).
    void LoadProfilePalette();
    // The same, then copies the entries into a caller's list.
    void LoadProfilePalette(std::vector<PalInfo>& out);
    // Replaces the entries with a copy of a document's list.
    void SetPalette(const std::vector<PalInfo>& source) { m_entries = source; }

    bool IsColorAbsent(COLORREF c) const;
    // Some entry lies at an RGB distance (truncated) below 35.
    bool HasNearColor(COLORREF c) const;
    // Appends a colour met while a document loads: only when absent and while
    // the palette holds fewer than 255 entries. True when appended.
    bool AddDocumentColor(const PalInfo& entry);
    // The name an entry shows: a built-in colour that still bears its
    // built-in name in either language (a palette kept by a drawing or a
    // file from a session in the other language) shows this language's name;
    // every other name as it is stored.
    static CString ShownName(const PalInfo& entry);
    // Name of the first entry of that colour, else its component text in the
    // display mode; empty when the palette is empty.
    CString GetColorName(COLORREF c) const;
    // Name of an entry, or its component text when it has none ("" past the end).
    CString GetSwatchTipText(int index) const;
    // The colour that stands for c when printing (the palette's own map).
    COLORREF TranslateColor(COLORREF c) const { return LookUpColorMapping(m_map, c); }

    // Writes the entries with an identity map (one pair per distinct colour)
    // at the format version.
    PaletteFileError WritePalette(const std::filesystem::path& path) const;
    // The default palette file: <palette folder>/DEFAULT.pal (folder created
    // when missing); the profile is set to its path before it is written.
    // Write errors are reported in a message box.
    bool SaveDefaultPalette();

    std::vector<PalInfo> m_entries;
    ColorMapPairs m_map;
    int m_formatVersion = 2;
    int m_insertPos = 0;
    int m_baseCount = 0;
    int m_displayMode = 0;
};

// The folder of palette files ("\Palette" and "\palette" of the program
// folder are one folder).  Defaults to <user data>/Palette.
std::filesystem::path PaletteFolder();
void SetPaletteFolder(const std::filesystem::path& folder);
std::filesystem::path DefaultPaletteFile();

// Truncated RGB distance between two colours.
int ColorDistance(COLORREF a, COLORREF b);
