/*
 * Holds the editing state behind the colour lists. ColorOrderList works on one copy of the order
 * and keeps a second for Reset. ColorLibrary reads a file into m_palette, gathers entries into
 * m_working, and saves that list with m_map; MergeLibraryIntoPalette then carries the gathered
 * entries into a palette.
 */
#include "color/color_lists.h"

#include <algorithm>
#include <cctype>

#include "color/color_conv.h"
#include "color/palette.h"

void ColorOrderList::Open(const std::vector<COLORREF>& colors)
{
    m_colors = colors;
    m_saved = colors;
}

int ColorOrderList::MoveUp(int sel)
{
    if (sel < 1 || sel >= static_cast<int>(m_colors.size())) return sel;
    std::swap(m_colors[static_cast<std::size_t>(sel)], m_colors[static_cast<std::size_t>(sel - 1)]);
    return sel - 1;
}

int ColorOrderList::MoveDown(int sel)
{
    if (sel < 0 || sel + 1 >= static_cast<int>(m_colors.size())) return sel;
    std::swap(m_colors[static_cast<std::size_t>(sel)], m_colors[static_cast<std::size_t>(sel + 1)]);
    return sel + 1;
}

std::vector<COLORREF> ColorOrderList::Accept()
{
    // With the saved copy gone, a later Reset would empty the list, so Open has to come first
    // again.
    m_saved.clear();
    return m_colors;
}

std::vector<COLORREF> ColorOrderList::Cancel()
{
    m_colors.clear();
    m_saved.clear();
    return {};
}

PaletteFileError ColorLibrary::Open(const std::filesystem::path& path)
{
    PaletteFileData data;
    PaletteFileError error = ReadPaletteFile(path, data);
    // A file without a colour has nothing to offer: said as such.
    if (error == PaletteFileError::None && data.entries.empty()) error = PaletteFileError::Empty;
    // Cleared before the error test, so a failed read leaves no entries of the previous file; the
    // map and the count change only on success.
    m_palette.clear();
    if (error != PaletteFileError::None) return error;
    m_palette = std::move(data.entries);
    m_map = std::move(data.map);
    // The count can arrive negative; only its magnitude is kept.
    m_countRead = data.countRead < 0 ? -data.countRead : data.countRead;
    return error;
}

CString ColorLibrary::ListText(const PalInfo& entry)
{
    return entry.name.IsEmpty() ? FormatComponents(kDisplayRgb, entry.color) : ColorPalette::ShownName(entry);
}

namespace {
bool BeginsWithNoCase(const CString& text, const CString& prefix)
{
    if (prefix.GetLength() > text.GetLength()) return false;
    return text.Left(prefix.GetLength()).CompareNoCase(prefix.GetString()) == 0;
}
}  // namespace

void ColorLibrary::AddSelected(const std::vector<int>& indexes)
{
    for (int i : indexes) {
        if (i < 0 || i >= static_cast<int>(m_palette.size())) continue;
        const PalInfo& entry = m_palette[static_cast<std::size_t>(i)];
        const CString text = ListText(entry);
        // The test is one-way: with "Red dark" in the list "Red" is refused, but with "Red" there
        // "Red dark" is still added. Entries added earlier in this loop count too.
        const bool found = std::any_of(m_working.begin(), m_working.end(),
                                       [&](const PalInfo& w) { return BeginsWithNoCase(ListText(w), text); });
        if (!found) m_working.push_back(entry);
    }
}

void ColorLibrary::RemoveSelected(const std::vector<int>& indexes)
{
    // Each removal shifts later entries down by one, so k corrects the index: for 1 and 3, the
    // second erase is at 2. This relies on ascending order.
    int k = 0;
    for (int s : indexes) {
        const int at = s - k;
        if (at >= 0 && at < static_cast<int>(m_working.size())) m_working.erase(m_working.begin() + at);
        ++k;
    }
}

void ColorLibrary::AddAll() { m_working = m_palette; }

void ColorLibrary::Cancel()
{
    m_palette.clear();
    m_working.clear();
    m_map.clear();
}

void ColorLibrary::AddColor(const PalInfo& entry, COLORREF mapped)
{
    m_working.push_back(entry);
    // The entry is appended without a duplicate check, but the map keeps one target per colour, so
    // the latest one wins.
    SetColorMapping(m_map, entry.color, mapped);
}

PaletteFileError ColorLibrary::Save(const std::filesystem::path& path) const
{
    return WritePaletteFile(path, m_working, m_map, m_formatVersion);
}

bool MergeLibraryIntoPalette(const ColorLibrary& library, std::vector<PalInfo>& palette)
{
    // Looks at the palette as it grows, so a colour repeated in the library is taken once.
    auto absent = [&](COLORREF c) {
        return std::none_of(palette.begin(), palette.end(), [c](const PalInfo& p) { return p.color == c; });
    };
    const std::size_t before = palette.size();
    if (library.IsReplacePalette()) {
        // Leaves before the clear, so replacing with an empty library keeps the palette.
        if (library.GetCount() == 0) return false;
        palette.clear();
        for (const PalInfo& e : library.m_working)
            if (absent(e.color)) palette.push_back(e);
        for (PalInfo& p : palette) p.rect.SetRectEmpty();
        return true;
    }
    for (const PalInfo& e : library.m_working)
        if (absent(e.color)) palette.push_back(e);
    // This path only appends, so a changed size is enough to tell.
    return palette.size() != before;
}
