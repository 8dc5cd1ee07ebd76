#pragma once
// The lists behind the colour dialogs: the colour order of the trapping
// command ("Dessous" first, "Dessus" last) and the colour library's two lists
// (the colours of a palette file and the working list gathered from them).

#include <filesystem>
#include <vector>

#include "color/palette_entry.h"
#include "color/palette_file.h"
#include "platform/types.h"

// The order of a drawing's colours, moved one place at a time.
class ColorOrderList {
public:
    // The dialog opens on the caller's list.
    void Open(const std::vector<COLORREF>& colors);
    // Moves the colour at sel one place toward the first; the new selection,
    // or sel unchanged when it cannot move (first, or none selected).
    int MoveUp(int sel);
    int MoveDown(int sel);
    // Back to the order the dialog opened with.
    void Reset() { m_colors = m_saved; }
    // OK keeps the order; Cancel empties it.
    std::vector<COLORREF> Accept();
    std::vector<COLORREF> Cancel();
    const std::vector<COLORREF>& Colors() const { return m_colors; }

private:
    std::vector<COLORREF> m_colors;
    std::vector<COLORREF> m_saved;
};

// The colour library: the entries of one palette file, the working list the
// user gathers from them, the file's colour map and the replace flag.  Also
// the palette file writer of the palette window (AddColor, then Save).
class ColorLibrary {
public:
    // Reads the file into the palette list and the map; the working list is
    // left alone.  A file that cannot be read gives an empty palette list.
    PaletteFileError Open(const std::filesystem::path& path);

    // The text a list shows for an entry: its name (a built-in colour's in
    // the program's language), else its component text.
    static CString ListText(const PalInfo& entry);

    // Adds the palette entries at the given indexes (ascending) to the working
    // list, each unless an item of the working list begins with its text
    // (case ignored).
    void AddSelected(const std::vector<int>& indexes);
    // Removes the working entries at the given indexes (ascending).
    void RemoveSelected(const std::vector<int>& indexes);
    void AddAll();
    void EraseAll() { m_working.clear(); }
    void ToggleReplace() { m_replace = !m_replace; }
    // Cancel drops everything.
    void Cancel();

    // Writer use: an entry and its mapped colour.
    void AddColor(const PalInfo& entry, COLORREF mapped);
    void SetFormatVersion(int version) { m_formatVersion = version; }
    PaletteFileError Save(const std::filesystem::path& path) const;

    int GetCount() const { return static_cast<int>(m_working.size()); }
    const PalInfo& GetEntry(int index) const { return m_working.at(static_cast<std::size_t>(index)); }
    bool IsReplacePalette() const { return m_replace; }

    std::vector<PalInfo> m_palette;
    std::vector<PalInfo> m_working;
    ColorMapPairs m_map;
    int m_countRead = 0;
    int m_formatVersion = 2;
    bool m_replace = false;
};

// Merges a library's working list into a palette as the palette window's
// Load command does: with replace (and a non-empty list) the palette is
// emptied first; entries whose colour is already in it are skipped; every
// entry's rectangle is emptied with replace.  True when the palette changed.
bool MergeLibraryIntoPalette(const ColorLibrary& library, std::vector<PalInfo>& palette);
