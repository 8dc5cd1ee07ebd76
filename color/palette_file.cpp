/*
 * Converts a palette between its stored bytes and a PaletteFileData, in memory first and on disk
 * second. Reading loads the whole file, then parses it into a scratch object that reaches the
 * caller only when every step has succeeded. Writing builds all the bytes in memory before the
 * target is touched. Archive and file exceptions caught here become a false result or a
 * PaletteFileError, which PaletteFileErrorText turns into a message.
 */
#include "color/palette_file.h"

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/strings.h"

namespace {

// Smallest stored entry: a colour and two empty strings.
constexpr std::size_t kMinEntryBytes = 4 + 1 + 1;

// Fills d as it reads, so a throw part way leaves it half filled; the caller must pass an object
// it can discard.
void ReadInto(CArchive& ar, PaletteFileData& d)
{
    std::int32_t count = 0;
    ar >> count;
    d.countRead = count;
    // |INT_MIN| does not fit an int: counts are taken as 64-bit values.
    const std::int64_t n = count < 0 ? -static_cast<std::int64_t>(count) : count;
    if (count < 0) {
        std::int32_t version = 0;
        ar >> version;
        d.formatVersion = version;
    }
    // The check comes before reserve so that a damaged count cannot ask for a huge allocation:
    // 1000 entries need at least 6000 remaining bytes.
    ar.CheckCount(static_cast<ULONGLONG>(n), kMinEntryBytes);
    d.entries.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        PalInfo p;
        DWORD color = 0;
        ar >> color;
        p.color = color;
        ar >> p.name >> p.group;
        d.entries.push_back(std::move(p));
    }
    // A count of -2 means two entries followed by the map; a count of 2 ends after the entries,
    // and bytes after them are not looked at.
    if (count < 0) {
        const ULONGLONG pairs = ar.ReadCount();
        // Each pair takes two colours of 4 bytes.
        ar.CheckCount(pairs, 8);
        for (ULONGLONG i = 0; i < pairs; ++i) {
            DWORD from = 0, to = 0;
            ar >> from >> to;
            SetColorMapping(d.map, from, to);
        }
    }
}

}  // namespace

bool ParsePaletteBytes(const std::uint8_t* data, std::size_t size, PaletteFileData& out)
{
    PaletteFileData d;
    try {
        CArchive ar(data, size);
        ReadInto(ar, d);
    } catch (const CException&) {
        return false;
    }
    out = std::move(d);
    return true;
}

PaletteFileError ReadPaletteFile(const std::filesystem::path& path, PaletteFileData& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return PaletteFileError::CannotOpen;
    // Stream buffer iterators copy raw bytes without skipping white space; the extra parentheses
    // keep the line from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return PaletteFileError::CannotOpen;
    if (bytes.empty()) return PaletteFileError::Empty;
    return ParsePaletteBytes(bytes.data(), bytes.size(), out) ? PaletteFileError::None : PaletteFileError::Damaged;
}

std::vector<std::uint8_t> PaletteFileBytes(const std::vector<PalInfo>& entries, const ColorMapPairs& map,
                                           int formatVersion)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<std::int32_t>(-static_cast<std::int64_t>(entries.size()));
        ar << static_cast<std::int32_t>(formatVersion);
        for (const PalInfo& p : entries) ar << static_cast<DWORD>(p.color) << p.name << p.group;
        const ColorMapPairs ordered = ColorMapFileOrder(map);
        ar.WriteCount(ordered.size());
        for (const auto& [from, to] : ordered) ar << static_cast<DWORD>(from) << static_cast<DWORD>(to);
        ar.Close();
    }
    const std::vector<BYTE>& data = file.Data();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

PaletteFileError WritePaletteFile(const std::filesystem::path& path, const std::vector<PalInfo>& entries,
                                  const ColorMapPairs& map, int formatVersion)
{
    const std::vector<std::uint8_t> bytes = PaletteFileBytes(entries, map, formatVersion);
    try {
        WriteFileAtomically(path, [&](CFile& f) { f.Write(bytes.data(), static_cast<UINT>(bytes.size())); });
    } catch (const CException&) {
        return PaletteFileError::CannotWrite;
    }
    return PaletteFileError::None;
}

CString PaletteFileErrorText(PaletteFileError error, const std::filesystem::path& path)
{
    UINT id = 0;
    switch (error) {
        case PaletteFileError::None: return CString();
        case PaletteFileError::CannotOpen: id = IDS_PALETTE_CANNOT_OPEN; break;
        case PaletteFileError::Damaged: id = IDS_PALETTE_DAMAGED; break;
        case PaletteFileError::CannotWrite: id = IDS_PALETTE_CANNOT_WRITE; break;
        case PaletteFileError::Empty: id = IDS_PALETTE_EMPTY; break;
    }
    CString text = LoadStringId(id);
    const CString name = CString::FromUtf8(path.string());
    const int at = text.Find("%s");
    if (at < 0) return text + " " + name;
    // Only the first marker is replaced, and at + 2 steps over its two characters: in "Cannot open
    // %s." the marker is at 12 and the tail starts at 14.
    return text.Left(at) + name + text.Mid(at + 2);
}
