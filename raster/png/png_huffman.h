#pragma once
// Huffman codes of one Deflate block: symbol counts in, code lengths limited
// to a maximum and canonical codes out, the codes stored bit-reversed over
// their length so that they can be written least significant bit first.
// Failures are thrown as a CString carrying their text.

#include <array>
#include <cstdint>

class PngHuffmanEncoder {
public:
    static constexpr int kSymbols = 286;

    PngHuffmanEncoder();
    virtual ~PngHuffmanEncoder();

    void Clear();
    // Throws "HUFFMAN Index out of range" for a symbol above 285.
    void Count(int symbol);
    // Lengths and codes from the counts, no length above limit. The counts
    // are used up: call Clear before counting the next block.
    void BuildCodes(int limit);
    // The code (bit-reversed) and its length. Throws for a symbol of 286 or
    // more and for a symbol that has no code.
    void Lookup(int symbol, unsigned& code, int& length) const;

    int Length(int symbol) const { return m_lengths[symbol]; }
    std::uint32_t Frequency(int symbol) const { return m_frequencies[symbol]; }

private:
    std::array<std::uint32_t, kSymbols> m_frequencies{};
    std::array<std::uint8_t, kSymbols> m_lengths{};
    std::array<std::uint16_t, kSymbols> m_codes{};
};
