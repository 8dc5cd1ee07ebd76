/*
 * Computes a CRC-32 one byte at a time through a 256-entry table; the caller holds the running
 * value, so data may arrive in several pieces.
 */
#include "raster/png/png_checksums.h"

#include <array>

namespace {

// Built once, on first use.
const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Shifts out one bit, applying the polynomial when it was 1.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

std::uint32_t PngCrc32::Update(std::uint32_t crc, const unsigned char* data, std::size_t n)
{
    const auto& table = CrcTable();
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
