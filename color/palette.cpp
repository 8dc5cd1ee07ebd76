/*
 * Fills a list of named colours from a built-in table or a palette file, answers colour queries on
 * it and writes it out. A profile entry names the source: LoadProfilePalette reads it and goes
 * through LoadPaletteFile for a file, while SaveDefaultPalette points it at the file it writes.
 * Built-in names are stored as text in the language of the moment, and ShownName turns them into
 * the current one when they are shown.
 */
#include "color/palette.h"

#include <cmath>
#include <system_error>

#include "color/color_conv.h"
#include "color/color_profile.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace {

// Empty means that no folder was set, and PaletteFolder falls back to the user data folder.
std::filesystem::path g_paletteFolder;

struct BuiltIn {
    BYTE r, g, b;
    UINT name;
};
// The order here is the order of the entries. Each colour occurs once, so ShownName can match at
// most one row.
constexpr BuiltIn kBuiltIn[] = {
    {255, 255, 255, 2379}, {255, 0, 0, 2381},     {0, 255, 255, 2374}, {255, 0, 255, 2375}, {192, 192, 192, 2372},
    {128, 128, 128, 2373}, {0, 128, 128, 2370},   {128, 0, 128, 2371}, {0, 128, 0, 2376},   {0, 0, 128, 2377},
    {255, 255, 0, 2368},   {0, 0, 0, 2378},       {0, 255, 0, 2380},
};

}  // namespace

std::filesystem::path PaletteFolder()
{
    return g_paletteFolder.empty() ? UserDataDir() / "Palette" : g_paletteFolder;
}

void SetPaletteFolder(const std::filesystem::path& folder) { g_paletteFolder = folder; }

std::filesystem::path DefaultPaletteFile() { return PaletteFolder() / "DEFAULT.pal"; }

int ColorDistance(COLORREF a, COLORREF b)
{
    const double dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b), db = GetBValue(a) - GetBValue(b);
    // Black to (20, 20, 20) is 34.64 and gives 34, which HasNearColor accepts; (20, 20, 21) gives
    // 35, which it does not.
    return static_cast<int>(std::sqrt(dr * dr + dg * dg + db * db));
}

std::vector<PalInfo> ColorPalette::BuiltInEntries()
{
    std::vector<PalInfo> out;
    const CString group = LoadStringId(IDS_PALETTE_DEFAULT_GROUP);
    for (const BuiltIn& e : kBuiltIn) {
        PalInfo p;
        p.color = RGB(e.r, e.g, e.b);
        p.name = LoadStringId(e.name);
        p.group = group;
        out.push_back(std::move(p));
    }
    return out;
}

void ColorPalette::LoadBuiltInPalette() { m_entries = BuiltInEntries(); }

CString ColorPalette::ShownName(const PalInfo& entry)
{
    if (entry.name.IsEmpty()) return entry.name;
    for (const BuiltIn& e : kBuiltIn) {
        // Colour and name must both match, so a built-in red that was renamed keeps its own name.
        if (RGB(e.r, e.g, e.b) != entry.color) continue;
        for (const char* language : {"fr", "en"})
            if (entry.name == LoadStringIdIn(e.name, language)) return LoadStringId(e.name);
    }
    return entry.name;
}

void ColorPalette::FillBuiltInPalette(std::vector<PalInfo>& out)
{
    out = BuiltInEntries();
    m_insertPos = 0;
}

bool ColorPalette::LoadPaletteFile(const std::filesystem::path& path)
{
    PaletteFileData data;
    const PaletteFileError error = ReadPaletteFile(path, data);
    if (error == PaletteFileError::CannotOpen) {
        LoadBuiltInPalette();
        // Counts as success, so LoadProfilePalette needs its own fallback only for damaged files.
        return true;
    }
    if (error != PaletteFileError::None) {
        AfxMessageBox(PaletteFileErrorText(error, path), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_entries = std::move(data.entries);
    for (const auto& [from, to] : data.map) SetColorMapping(m_map, from, to);
    return true;
}

void ColorPalette::LoadProfilePalette()
{
    const CString name = GetColorProfile().GetString("Settings", "Palette", "");
    if (name.IsEmpty() || name.CompareNoCase(kBuiltInPaletteName) == 0) {
        LoadBuiltInPalette();
        return;
    }
    // A damaged file leaves what the palette held; an empty palette (start-up)
    // then takes the built-in colours.
    if (!LoadPaletteFile(std::filesystem::path(name.GetString())) && m_entries.empty()) LoadBuiltInPalette();
}

void ColorPalette::LoadProfilePalette(std::vector<PalInfo>& out)
{
    out.clear();
    // This object's own entries are replaced too, not only the caller's list.
    LoadProfilePalette();
    out = m_entries;
}

bool ColorPalette::IsColorAbsent(COLORREF c) const
{
    for (const PalInfo& p : m_entries)
        if (p.color == c) return false;
    return true;
}

bool ColorPalette::HasNearColor(COLORREF c) const
{
    for (const PalInfo& p : m_entries)
        if (ColorDistance(p.color, c) < 35) return true;
    return false;
}

bool ColorPalette::AddDocumentColor(const PalInfo& entry)
{
    // The colour alone decides what is a duplicate: an entry with a new name for a known colour is
    // refused.
    if (static_cast<int>(m_entries.size()) >= kMaxDocumentColors || !IsColorAbsent(entry.color)) return false;
    m_entries.push_back(entry);
    return true;
}

CString ColorPalette::GetColorName(COLORREF c) const
{
    if (m_entries.empty()) return CString();
    for (const PalInfo& p : m_entries) {
        if (p.color != c) continue;
        if (!p.name.IsEmpty()) return ShownName(p);
        // The first entry of the colour decides: if it has no name, the components are shown even
        // when a later entry of that colour has one.
        break;
    }
    return FormatComponents(m_displayMode, c);
}

CString ColorPalette::GetSwatchTipText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return CString();
    const PalInfo& p = m_entries[static_cast<std::size_t>(index)];
    return p.name.IsEmpty() ? FormatComponents(m_displayMode, p.color) : ShownName(p);
}

PaletteFileError ColorPalette::WritePalette(const std::filesystem::path& path) const
{
    // The pairs in m_map are not written; each colour maps to itself in the file.
    ColorMapPairs identity;
    for (const PalInfo& p : m_entries) SetColorMapping(identity, p.color, p.color);
    return WritePaletteFile(path, m_entries, identity, m_formatVersion);
}

bool ColorPalette::SaveDefaultPalette()
{
    std::error_code ec;
    std::filesystem::create_directories(PaletteFolder(), ec);
    const std::filesystem::path file = DefaultPaletteFile();
    // If the write then fails, the profile already names this file; when it cannot be opened,
    // LoadPaletteFile gives the built-in palette.
    GetColorProfile().WriteString("Settings", "Palette", CString(file.string()));
    const PaletteFileError error = WritePalette(file);
    if (error == PaletteFileError::None) return true;
    AfxMessageBox(PaletteFileErrorText(error, file), MB_OK | MB_ICONEXCLAMATION);
    return false;
}
