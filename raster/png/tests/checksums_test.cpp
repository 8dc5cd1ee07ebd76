// The two check values against published values and against zlib's own.
#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "png_peer.h"
#include "raster/png/png_checksums.h"

namespace {

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::uint32_t AdlerOf(const std::string& s)
{
    // A fresh object for each text, since the sums live in the object. For "a" the low sum is 1 +
    // 97 = 98 = 0x62 and the high sum 0 + 98, which gives the 0x00620062 of the table below; with
    // no bytes the starting value 1 comes back.
    PngAdler32 a;
    a.Add(Bytes(s), s.size());
    return a.Value();
}

}  // namespace

TEST(PngChecksums, KnownValues)
{
    struct Case {
        std::string text;
        std::uint32_t crc, adler;
    };
    const Case cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"a", 0xE8B7BE43u, 0x00620062u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"IEND", 0xAE426082u, 0x02D70121u},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PngCrc32::Of(Bytes(c.text), c.text.size()), c.crc) << '"' << c.text << '"';
        EXPECT_EQ(AdlerOf(c.text), c.adler) << '"' << c.text << '"';
    }
}

TEST(PngChecksums, LongInputsAgreeWithZlib)
{
    // Long enough for both Adler sums to wrap round their modulus many times,
    // and the running CRC fed in runs of uneven lengths.
    struct Case {
        const char* name;
        std::vector<unsigned char> data;
    };
    const Case cases[] = {
        {"noise", NoiseBytes(300000, 7)},
        {"all 0xFF", std::vector<unsigned char>(200000, 0xFF)},
        {"zeros", std::vector<unsigned char>(70000, 0)},
    };
    for (const Case& c : cases) {
        // Update works on the raw running register: it starts as all ones and is inverted after
        // the last run, in the comparison below. zlib's crc32 does both inversions itself and so
        // starts from 0.
        std::uint32_t crc = 0xFFFFFFFFu;
        PngAdler32 adler;
        std::size_t at = 0, run = 1;
        while (at < c.data.size()) {
            const std::size_t n = std::min(run, c.data.size() - at);
            crc = PngCrc32::Update(crc, c.data.data() + at, n);
            adler.Add(c.data.data() + at, n);
            at += n;
            // Runs of 1, 4, 13, 40, 121 bytes and so on; the min above cuts the last one to what
            // is left, so no byte is skipped or fed twice.
            run = run * 3 + 1;
        }
        EXPECT_EQ(~crc, static_cast<std::uint32_t>(::crc32(0, c.data.data(), static_cast<uInt>(c.data.size()))))
            << c.name;
        EXPECT_EQ(adler.Value(), static_cast<std::uint32_t>(::adler32(1, c.data.data(), static_cast<uInt>(c.data.size()))))
            << c.name;
    }
    PngAdler32 reset;
    reset.Add(7);
    reset.Reset();
    EXPECT_EQ(reset.Value(), 1u);
}
