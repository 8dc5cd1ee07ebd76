#include "raster/png/png_huffman.h"

#include <algorithm>

#include "platform/cstring.h"

namespace {

// Sizes of the unlimited tree stay far below this: a block holds at most
// 16385 counted symbols.
constexpr int kMaxTreeSize = 32;

}  // namespace

PngHuffmanEncoder::PngHuffmanEncoder() = default;
PngHuffmanEncoder::~PngHuffmanEncoder() = default;

void PngHuffmanEncoder::Clear() { m_frequencies.fill(0); }

void PngHuffmanEncoder::Count(int symbol)
{
    if (symbol < 0 || symbol >= kSymbols) throw CString("HUFFMAN Index out of range");
    ++m_frequencies[symbol];
}

void PngHuffmanEncoder::Lookup(int symbol, unsigned& code, int& length) const
{
    if (symbol < 0 || symbol >= kSymbols) throw CString("HUFFMAN Index Out of Range");
    if (m_lengths[symbol] == 0) throw CString("INTERNAL ERROR - Missing Huffman Code");
    code = m_codes[symbol];
    length = m_lengths[symbol];
}

void PngHuffmanEncoder::BuildCodes(int limit)
{
    m_lengths.fill(0);
    m_codes.fill(0);
    const std::array<std::uint32_t, kSymbols> counted = m_frequencies;
    auto& f = m_frequencies;
    std::array<int, kSymbols> size{};
    std::array<int, kSymbols> chain;  // next symbol of the same subtree, -1 at the end
    chain.fill(-1);

    // Merge the two least frequent subtrees until one is left; ties go to the
    // later symbol. Every symbol of a merged subtree grows one bit deeper.
    for (;;) {
        int c1 = -1, c2 = -1;
        for (int s = 0; s < kSymbols; ++s) {
            if (f[s] == 0) continue;
            if (c1 < 0 || f[s] <= f[c1]) {
                c2 = c1;
                c1 = s;
            } else if (c2 < 0 || f[s] <= f[c2]) {
                c2 = s;
            }
        }
        if (c2 < 0) {
            if (c1 >= 0 && size[c1] == 0) size[c1] = 1;  // a single symbol
            break;
        }
        f[c1] += f[c2];
        f[c2] = 0;
        int s = c1;
        for (;;) {
            ++size[s];
            if (chain[s] < 0) break;
            s = chain[s];
        }
        chain[s] = c2;
        for (s = c2; s >= 0; s = chain[s]) ++size[s];
    }

    // How many symbols have each size; then push the sizes above the limit
    // up into it, keeping the code complete.
    std::array<int, kMaxTreeSize + 1> count{};
    for (int s = 0; s < kSymbols; ++s)
        if (size[s] > 0) ++count[std::min(size[s], kMaxTreeSize)];
    for (int s = kMaxTreeSize; s > limit; --s) {
        while (count[s] > 0) {
            int j = s - 2;
            while (j > 0 && count[j] == 0) --j;
            if (j <= 0) throw CString("Invalid Huffman Code Generated");
            count[s] -= 2;
            count[s - 1] += 1;
            count[j + 1] += 2;
            count[j] -= 1;
        }
    }

    // The symbols by their tree size, then by number; the lengths are handed
    // out in that order, the shortest first. Every one of the 286 symbols
    // may take part.
    std::array<int, kSymbols> listed{};
    int n = 0;
    for (int sz = 1; sz <= kMaxTreeSize; ++sz)
        for (int s = 0; s < kSymbols; ++s)
            if (size[s] == sz) listed[n++] = s;
    int at = 0;
    for (int len = 1; len <= limit; ++len)
        for (int k = 0; k < count[len]; ++k) {
            if (at >= n) throw CString("Invalid Huffman Code Generated");
            m_lengths[listed[at++]] = static_cast<std::uint8_t>(len);
        }
    if (at != n) throw CString("Invalid Huffman Code Generated");

    // Checks of the result.
    std::array<int, kSymbols> seen{};
    for (int i = 0; i < n; ++i)
        if (++seen[listed[i]] > 1) throw CString("INTERNAL ERROR - Duplicate Huffman Value");
    for (int s = 0; s < kSymbols; ++s) {
        if (counted[s] == 0) continue;
        if (seen[s] == 0) throw CString("INTERNAL ERROR - Missing Huffman Value");
        if (m_lengths[s] == 0) throw CString("INTERNAL ERROR - Missing Huffman Code Size");
    }
    for (int s = 0; s < kSymbols; ++s)
        if (m_lengths[s] > limit) throw CString("INTERNAL ERROR - Invalid Huffman Range");

    // Canonical codes: shorter codes first, and within one length the codes
    // grow with the symbol number.
    std::array<unsigned, kMaxTreeSize + 2> next{};
    std::array<int, kMaxTreeSize + 1> perLength{};
    for (int s = 0; s < kSymbols; ++s) ++perLength[m_lengths[s]];
    perLength[0] = 0;
    unsigned code = 0;
    for (int len = 1; len <= limit; ++len) {
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
    }
    std::array<unsigned, kSymbols> plain{};
    for (int s = 0; s < kSymbols; ++s)
        if (m_lengths[s]) plain[s] = next[m_lengths[s]]++;
    // No two symbols share a code (they would if the lengths broke the
    // prefix rule): the last code of each length must fit in it.
    for (int len = 1; len <= limit; ++len)
        if (perLength[len] && next[len] > (1u << len)) throw CString("INTERNAL ERROR - Duplicate Huffman Code");

    for (int s = 0; s < kSymbols; ++s) {
        unsigned r = 0;
        for (int b = 0; b < m_lengths[s]; ++b) r |= ((plain[s] >> b) & 1u) << (m_lengths[s] - 1 - b);
        m_codes[s] = static_cast<std::uint16_t>(r);
    }
}
