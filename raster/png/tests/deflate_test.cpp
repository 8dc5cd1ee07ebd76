// The parsing of the row stream into Deflate blocks: matches, where blocks
// end, what a new block may refer to, and a block that uses every symbol.
#include <gtest/gtest.h>

#include <vector>

#include "png_peer.h"
#include "raster/png/png_huffman.h"
#include "raster/png/png_writer.h"

namespace {

// Runs the compressor block by block on the writer's image and keeps each
// block's entries.
class BlockProbe : public PngWriter {
public:
    struct Entry {
        int literal = -1;  // or a match:
        int length = 0, distance = 0;
    };
    struct Block {
        std::vector<Entry> entries;
        int rawEntries = 0;
        bool last = false;
        std::vector<std::uint32_t> literalCounts;
    };

    std::vector<Block> Parse()
    {
        PrepareCompressor();
        ResetCompressor();
        std::vector<Block> blocks;
        for (;;) {
            m_literalCoder->Clear();
            m_distanceCoder->Clear();
            Block b;
            b.last = FillBlock();
            b.rawEntries = m_blockCount;
            for (int i = 0; i < m_blockCount; ++i) {
                const int v = m_block[static_cast<std::size_t>(i)];
                if (v < 256)
                    b.entries.push_back({v, 0, 0});
                else
                    b.entries.push_back({-1, v - 256, m_block[static_cast<std::size_t>(++i)]});
            }
            for (int s = 0; s < PngHuffmanEncoder::kSymbols; ++s) b.literalCounts.push_back(m_literalCoder->Frequency(s));
            blocks.push_back(std::move(b));
            if (blocks.back().last) return blocks;
        }
    }
};


// Bytes 1..254 in which no three consecutive bytes appear twice.
class UniqueTriples {
public:
    UniqueTriples() : m_seen(1u << 24, false), m_noise(NoiseBytes(1u << 20, 99)) {}
    BYTE Next()
    {
        for (;;) {
            const BYTE b = static_cast<BYTE>(1 + m_noise[m_at++ % m_noise.size()] % 254);
            if (m_count >= 2) {
                const std::size_t key = (std::size_t(m_p2) << 16) | (std::size_t(m_p1) << 8) | b;
                if (m_seen[key]) continue;
                m_seen[key] = true;
            }
            m_p2 = m_p1;
            m_p1 = b;
            ++m_count;
            return b;
        }
    }
    std::vector<BYTE> Take(std::size_t n)
    {
        std::vector<BYTE> out(n);
        for (auto& b : out) b = Next();
        return out;
    }

private:
    std::vector<bool> m_seen;
    std::vector<BYTE> m_noise;
    std::size_t m_at = 0;
    BYTE m_p1 = 0, m_p2 = 0;
    std::size_t m_count = 0;
};

}  // namespace

TEST(PngDeflate, ARunStartsWithLiteralsAndDoublesItsMatches)
{
    // 200 black pixels: the filter byte and 600 zeros, 601 equal bytes.
    const std::vector<BYTE> row(600, 0);
    BlockProbe probe;
    probe.SetImage(row.data(), 200, 1, 24);
    const auto blocks = probe.Parse();
    ASSERT_EQ(blocks.size(), 1u);
    const auto& e = blocks[0].entries;
    // No match reaches before the first byte: three literals. Then each
    // match copies all that came before it (a match never overlaps what it
    // produces), until the 128 most recent positions limit the search.
    std::vector<std::pair<int, int>> expected;  // length, distance; (-1, byte) for a literal
    for (int i = 0; i < 3; ++i) expected.push_back({-1, 0});
    int done = 3;
    for (int len = 3; len <= 96; len *= 2) {
        expected.push_back({len, len});
        done += len;
    }
    while (601 - done >= 128) {
        expected.push_back({128, 128});
        done += 128;
    }
    expected.push_back({601 - done, 601 - done});  // the tail, stopped by the end of the data
    ASSERT_EQ(e.size(), expected.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (expected[i].first < 0) {
            EXPECT_EQ(e[i].literal, 0) << i;
        } else {
            EXPECT_EQ(e[i].length, expected[i].first) << i;
            EXPECT_EQ(e[i].distance, expected[i].second) << i;
        }
    }
    EXPECT_TRUE(blocks[0].last);
    EXPECT_EQ(blocks[0].literalCounts[0], 3u);
    EXPECT_EQ(blocks[0].literalCounts[256], 1u);
}

TEST(PngDeflate, BlocksEndWhenFullAndForgetEarlierBlocks)
{
    // Two equal rows of bytes without a repeated triple. Small rows share one
    // block, and the second row is copied from the first.
    {
        UniqueTriples gen;
        const auto s = gen.Take(3000);
        std::vector<BYTE> rows(s);
        rows.insert(rows.end(), s.begin(), s.end());
        BlockProbe probe;
        probe.SetImage(rows.data(), 1000, 2, 24);
        const auto blocks = probe.Parse();
        ASSERT_EQ(blocks.size(), 1u);
        int copied = 0;
        for (const auto& en : blocks[0].entries)
            if (en.literal < 0) {
                EXPECT_EQ(en.distance, 3001);
                copied += en.length;
            }
        EXPECT_EQ(copied, 3001);  // the second row with its filter byte
    }
    // Rows of 16383 bytes: the first block ends after 16383 literals, one
    // byte short of the first row's end; the second row repeats the first,
    // still in the window, but a new block has no candidates from before it.
    UniqueTriples gen;
    const auto s = gen.Take(3 * 5461);
    std::vector<BYTE> rows(s);
    rows.insert(rows.end(), s.begin(), s.end());
    BlockProbe probe;
    probe.SetImage(rows.data(), 5461, 2, 24);
    const auto blocks = probe.Parse();
    ASSERT_EQ(blocks.size(), 3u);
    const int sizes[3] = {16383, 16383, 2};
    std::size_t offset = 0;
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(blocks[b].rawEntries, sizes[b]) << "block " << b;
        EXPECT_EQ(blocks[b].last, b == 2);
        for (std::size_t i = 0; i < blocks[b].entries.size(); ++i) {
            // Every entry is the next byte of the stream as a literal.
            const std::size_t at = offset + i;  // position in 0 S 0 S
            const std::size_t row = at / 16384, col = at % 16384;
            const int byte = col == 0 ? 0 : s[col - 1];
            ASSERT_EQ(blocks[b].entries[i].literal, byte) << "block " << b << " entry " << i << " row " << row;
        }
        offset += blocks[b].entries.size();
    }
    EXPECT_EQ(offset, 2u * 16384u);
}

TEST(PngDeflate, OneBlockCanUseEveryLiteralAndLengthSymbol)
{
    // All byte values (0 as the filter byte, 255 as a separator, the rest in
    // the literal text) and one copy of each length code's shortest length.
    const int lengths[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    UniqueTriples gen;
    const auto text = gen.Take(4000);
    std::vector<BYTE> row(text);
    std::size_t from = 0;
    for (int len : lengths) {
        row.push_back(255);
        row.insert(row.end(), text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(from + len));
        from += static_cast<std::size_t>(len) + 7;
    }
    while (row.size() % 3) row.push_back(255);
    BlockProbe probe;
    probe.SetImage(row.data(), static_cast<int>(row.size() / 3), 1, 24);
    const auto blocks = probe.Parse();
    ASSERT_EQ(blocks.size(), 1u);
    for (int s = 0; s < PngHuffmanEncoder::kSymbols; ++s) EXPECT_GT(blocks[0].literalCounts[s], 0u) << "symbol " << s;

    // The block is written with all 286 codes, and zlib reads it back.
    PngWriter writer;
    writer.SetImage(row.data(), static_cast<int>(row.size() / 3), 1, 24);
    const auto chunks = ReadChunks(writer.Encode());
    std::vector<BYTE> inflated;
    std::string error;
    ASSERT_TRUE(Inflate(JoinedIdat(chunks), inflated, &error)) << error;
    std::vector<BYTE> stream{0};
    stream.insert(stream.end(), row.begin(), row.end());
    EXPECT_EQ(inflated, stream);
    // HLIT, bits 3 to 7 of the first block byte: 286 - 257.
    const auto idat = JoinedIdat(chunks);
    EXPECT_EQ((idat[2] >> 3) & 31, 29);
}
