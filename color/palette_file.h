#pragma once
// Palette files (.pal).  The current form: the count as -N, a format version
// (2), N entries (colour, name, group name as archived strings), then the
// colour map (a count, then key and value colours).  The older form: a count
// N >= 0 and the entries only.  A count of 0 reads as the older form.
//
// Palette files come from outside: the reader checks every count against the
// bytes that remain and either yields the whole file or nothing.  The writer
// goes through a temporary file and renames it over the target, so a failed
// write leaves the old file as it was.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "color/palette_entry.h"
#include "platform/cstring.h"

struct PaletteFileData {
    int countRead = 0;      // the count field as stored (negative: current form)
    int formatVersion = 0;  // 0 for the older form
    std::vector<PalInfo> entries;
    ColorMapPairs map;      // empty for the older form
    bool CurrentForm() const { return countRead < 0; }
};

// Empty: the file holds no colour. The reader says so of a file of no
// byte; the colour library (the palette window's Load) of one whose count is
// 0 too, and the palette window then keeps its palette.
enum class PaletteFileError { None, CannotOpen, Damaged, CannotWrite, Empty };

// Reads a whole palette from bytes; false (data untouched) when damaged.
bool ParsePaletteBytes(const std::uint8_t* data, std::size_t size, PaletteFileData& out);
// Reads a palette file; on failure data is untouched and the error says why.
// A file of no byte is Empty; one whose count is 0 reads as an older form
// without entry (None).
PaletteFileError ReadPaletteFile(const std::filesystem::path& path, PaletteFileData& out);

// The bytes of a palette file: -(entries), version, the entries, the map in
// the order of ColorMapFileOrder.
std::vector<std::uint8_t> PaletteFileBytes(const std::vector<PalInfo>& entries, const ColorMapPairs& map,
                                           int formatVersion);
PaletteFileError WritePaletteFile(const std::filesystem::path& path, const std::vector<PalInfo>& entries,
                                  const ColorMapPairs& map, int formatVersion);

// The message of a failure, naming the file (Windows-1252, from the string
// table); empty for None.
CString PaletteFileErrorText(PaletteFileError error, const std::filesystem::path& path);

// String ids of the palette file messages.
enum : UINT {
    IDS_PALETTE_CANNOT_OPEN = 92201,
    IDS_PALETTE_DAMAGED = 92202,
    IDS_PALETTE_CANNOT_WRITE = 92203,
    IDS_PALETTE_EMPTY = 92204,
};
