// The compressor of the PNG writer: greedy longest-match parsing over a
// 32 KB window with hash chains that start afresh at every block, and one
// dynamic-Huffman Deflate block per 16384 parsed entries.

#include <algorithm>
#include <utility>
#include <vector>

#include "raster/png/png_huffman.h"
#include "raster/png/png_writer.h"

namespace {

// Window and ring sizes are powers of two, so an AND with size minus one wraps a position, even a
// negative one: (0 - 1) & 511 is 511.
constexpr int kWindowMask = 32767;
constexpr int kRingMask = 511;
constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;
// Steps (literals or matches) between two looks at the progress window's
// Cancel button, besides the look before every block.
constexpr int kStepsPerPoll = 4096;

const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Deflate sends the lengths of the code-length code in this order, so that zeros at its end can be
// left out.
const int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Index 0..28 of the length code (symbol 257 + index) of a match length.
int LengthIndex(int length)
{
    // Searching down from the top gives 258 its own index 28, while 257 lands on 27 with 30 left
    // over. A length below 3 would run off the start of the table.
    int i = 28;
    while (kLengthBase[i] > length) --i;
    return i;
}

// Distance code 0..29: the first whose range reaches the distance.
int DistanceIndex(int distance)
{
    // The bound of 29 keeps the look at the next base inside the table. Distance 100 gives 13,
    // since 97 <= 100 < 129.
    int i = 0;
    while (i < 29 && kDistanceBase[i + 1] <= distance) ++i;
    return i;
}

// One symbol of the coded sequence; extra is the value of the repeat bits and is written for
// symbols 17 and 18 only.
struct LengthSymbol {
    int symbol;
    int extra;
};

// Run-length coding of a sequence of code lengths: lengths as themselves,
// runs of three zeros or more as symbol 17 (3..10) or 18 (11..138).
void RunLengthCode(const PngHuffmanEncoder& coder, int count, std::vector<LengthSymbol>& out)
{
    int i = 0;
    while (i < count) {
        const int len = coder.Length(i);
        if (len != 0) {
            out.push_back({len, 0});
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < count && coder.Length(i + run) == 0) ++run;
        if (run <= 2) {
            for (int k = 0; k < run; ++k) out.push_back({0, 0});
            i += run;
            continue;
        }
        // 150 zeros become symbol 18 with 127 (138 zeros), then symbol 18 with 1 (the other 12).
        const int t = std::min(run, 138);
        if (t <= 10)
            out.push_back({17, t - 3});
        else
            out.push_back({18, t - 11});
        i += t;
    }
}

}  // namespace

// The column is set past the end of any row, so that the first FeedByte loads row 0. The row
// buffer must have its size and the Adler sum must be reset before this call, because filling the
// ring already draws image bytes through FeedByte.
void PngWriter::ResetCompressor()
{
    m_currentRow = -1;
    m_column = static_cast<std::size_t>(-1);
    m_endFlag = 0;
    std::fill(m_window.begin(), m_window.end(), 0);
    m_ringCursor = 0;
    m_windowCursor = 0;
    FillLookahead(kRingSize);
}

// Refills the n slots just behind the cursor, oldest first, so callers move the cursor past the
// used slots before the call. With the cursor at 0 and n = 512 that is the whole ring. After the
// last pixel the slots take kEndMarker, which equals no byte value.
void PngWriter::FillLookahead(int n)
{
    for (int k = n; k > 0; --k) {
        const int slot = (m_ringCursor - k) & kRingMask;
        const int b = FeedByte();
        m_ring[static_cast<std::size_t>(slot)] = b < 0 ? kEndMarker : static_cast<std::uint16_t>(b);
    }
}

// Packs the low five bits of three entries into 0..32767, the index range of m_heads: bytes 1, 2,
// 3 give 1 + 64 + 3072 = 3137. Different bytes can share a bucket, so FindMatch compares the bytes
// themselves.
int PngWriter::HashAt(int p) const
{
    return (m_ring[static_cast<std::size_t>(p & kRingMask)] & 31) |
           (m_ring[static_cast<std::size_t>((p + 1) & kRingMask)] & 31) << 5 |
           (m_ring[static_cast<std::size_t>((p + 2) & kRingMask)] & 31) << 10;
}

// Makes window position w the head of list h. A position reused after the window has wrapped may
// still be linked in its old list and must be unhooked there first, or that list would run on into
// the new one.
void PngWriter::MoveToBucket(int w, int h)
{
    const int old = m_nodeBucket[static_cast<std::size_t>(w)];
    if (old >= 0) {
        const int prev = m_nodePrev[static_cast<std::size_t>(w)], next = m_nodeNext[static_cast<std::size_t>(w)];
        if (prev < 0)
            m_heads[static_cast<std::size_t>(old)] = next;
        else
            m_nodeNext[static_cast<std::size_t>(prev)] = next;
        if (next >= 0) m_nodePrev[static_cast<std::size_t>(next)] = prev;
    }
    const int first = m_heads[static_cast<std::size_t>(h)];
    m_nodeNext[static_cast<std::size_t>(w)] = first;
    m_nodePrev[static_cast<std::size_t>(w)] = -1;
    if (first >= 0) m_nodePrev[static_cast<std::size_t>(first)] = w;
    m_heads[static_cast<std::size_t>(h)] = w;
    m_nodeBucket[static_cast<std::size_t>(w)] = h;
}

// Walks the bucket from the nearest position outwards; both results stay 0 when no match of three
// bytes or more turns up. Twelve equal bytes at the start of a block become three literals, a
// match of 3 at distance 3 and one of 6 at distance 6.
void PngWriter::FindMatch(int& length, int& distance) const
{
    length = 0;
    distance = 0;
    const std::uint16_t* ring = m_ring.data();
    const BYTE* window = m_window.data();
    const int rc = m_ringCursor, wc = m_windowCursor;
    int visited = 0;
    for (int p = m_heads[static_cast<std::size_t>(HashAt(rc))]; p >= 0 && visited < kChainLimit;
         p = m_nodeNext[static_cast<std::size_t>(p)], ++visited) {
        // A match ends before it reaches the window cursor: it is at most
        // as long as its distance, so nearer positions cannot beat the best.
        const int d = (wc - p) & kWindowMask;
        // This also drops d = 0, the position about to be overwritten, whose byte lies a full
        // window back.
        if (d <= length) continue;
        // A longer match must agree at this offset too, so one comparison can reject a candidate
        // before the full scan.
        if (ring[(rc + length) & kRingMask] != window[(p + length) & kWindowMask]) continue;
        const int most = std::min(kMaxMatch, d);
        int j = 0;
        while (j < most && ring[(rc + j) & kRingMask] == window[(p + j) & kWindowMask]) ++j;
        // Only a strictly longer match replaces the best, so among equal lengths the nearest
        // stays.
        if (j >= kMinMatch && j > length) {
            length = j;
            distance = d;
            if (length == kMaxMatch) break;
        }
    }
}

BOOL PngWriter::FillBlock()
{
    // No position of an earlier block is a candidate.
    std::fill(m_heads.begin(), m_heads.end(), -1);
    // Cleared together with the heads: a leftover bucket number would make MoveToBucket unlink a
    // position from a list that no longer exists.
    std::fill(m_nodeBucket.begin(), m_nodeBucket.end(), -1);
    m_blockCount = 0;
    // A match takes two entries, so a round starts only while two are free.
    while (m_blockCount < kBlockCapacity - 1 && m_ring[static_cast<std::size_t>(m_ringCursor)] != kEndMarker) {
        int length, distance;
        FindMatch(length, distance);
        if (++m_stepsSincePoll >= kStepsPerPoll) {
            m_stepsSincePoll = 0;
            PollCancel();
        }
        if (length == 0) {
            const std::uint16_t b = m_ring[static_cast<std::size_t>(m_ringCursor)];
            // The hash reads the ring at its cursor, so the position is listed before the cursors
            // move.
            MoveToBucket(m_windowCursor, HashAt(m_ringCursor));
            m_window[static_cast<std::size_t>(m_windowCursor)] = static_cast<BYTE>(b);
            m_block[static_cast<std::size_t>(m_blockCount++)] = b;
            m_literalCoder->Count(b);
            m_ringCursor = (m_ringCursor + 1) & kRingMask;
            m_windowCursor = (m_windowCursor + 1) & kWindowMask;
            FillLookahead(1);
        } else {
            // Each position of the match enters the hash lists. The ring can wait for its refill
            // until after the loop: 258 used entries and the two more that HashAt reads stay
            // within 512.
            for (int k = 0; k < length; ++k) {
                MoveToBucket(m_windowCursor, HashAt(m_ringCursor));
                m_window[static_cast<std::size_t>(m_windowCursor)] =
                    m_window[static_cast<std::size_t>((m_windowCursor - distance) & kWindowMask)];
                m_ringCursor = (m_ringCursor + 1) & kRingMask;
                m_windowCursor = (m_windowCursor + 1) & kWindowMask;
            }
            // Literals are stored as 0..255 and lengths as 259..514, which is how WriteBlockData
            // tells them apart; the distance follows in the next entry.
            m_block[static_cast<std::size_t>(m_blockCount++)] = static_cast<std::uint16_t>(256 + length);
            m_block[static_cast<std::size_t>(m_blockCount++)] = static_cast<std::uint16_t>(distance);
            m_literalCoder->Count(257 + LengthIndex(length));
            m_distanceCoder->Count(DistanceIndex(distance));
            FillLookahead(length);
        }
    }
    // The end-of-block symbol must be counted too, or its Lookup in WriteBlockData would throw.
    m_literalCoder->Count(256);
    return m_ring[static_cast<std::size_t>(m_ringCursor)] == kEndMarker;
}

void PngWriter::WriteBlockHeader(BOOL last)
{
    int nl = 257;
    for (int s = PngHuffmanEncoder::kSymbols - 1; s >= 257; --s)
        if (m_literalCoder->Length(s)) {
            nl = s + 1;
            break;
        }
    // A block without matches still sends one distance length, a zero, because the field holds nd
    // - 1.
    int nd = 1;
    for (int s = 29; s >= 1; --s)
        if (m_distanceCoder->Length(s)) {
            nd = s + 1;
            break;
        }

    std::vector<LengthSymbol> literals, distances;
    RunLengthCode(*m_literalCoder, nl, literals);
    RunLengthCode(*m_distanceCoder, nd, distances);
    m_codeLengthCoder->Clear();
    for (const auto& s : literals) m_codeLengthCoder->Count(s.symbol);
    for (const auto& s : distances) m_codeLengthCoder->Count(s.symbol);
    // The limit is 7 because each of these lengths is written in three bits.
    m_codeLengthCoder->BuildCodes(7);

    int k = 19;
    while (k > 4 && m_codeLengthCoder->Length(kCodeLengthOrder[k - 1]) == 0) --k;

    PutBits(last ? 1u : 0u, 1);
    PutBits(2, 2);
    PutBits(static_cast<unsigned>(nl - 257), 5);
    PutBits(static_cast<unsigned>(nd - 1), 5);
    PutBits(static_cast<unsigned>(k - 4), 4);
    for (int i = 0; i < k; ++i) PutBits(static_cast<unsigned>(m_codeLengthCoder->Length(kCodeLengthOrder[i])), 3);
    for (const auto* seq : {&literals, &distances})
        for (const auto& s : *seq) {
            unsigned code;
            int len;
            m_codeLengthCoder->Lookup(s.symbol, code, len);
            PutBits(code, len);
            if (s.symbol == 17) PutBits(static_cast<unsigned>(s.extra), 3);
            if (s.symbol == 18) PutBits(static_cast<unsigned>(s.extra), 7);
        }
}

void PngWriter::WriteBlockData()
{
    unsigned code;
    int len;
    for (int i = 0; i < m_blockCount; ++i) {
        const int v = m_block[static_cast<std::size_t>(i)];
        if (v < 256) {
            m_literalCoder->Lookup(v, code, len);
            PutBits(code, len);
            continue;
        }
        // Length 20 has index 12: symbol 269, then 20 - 19 = 1 in two bits. Distance 100 has code
        // 13, then 100 - 97 = 3 in five bits.
        const int length = v - 256;
        const int distance = m_block[static_cast<std::size_t>(++i)];
        const int li = LengthIndex(length);
        m_literalCoder->Lookup(257 + li, code, len);
        PutBits(code, len);
        if (kLengthExtra[li]) PutBits(static_cast<unsigned>(length - kLengthBase[li]), kLengthExtra[li]);
        const int di = DistanceIndex(distance);
        m_distanceCoder->Lookup(di, code, len);
        PutBits(code, len);
        if (kDistanceExtra[di]) PutBits(static_cast<unsigned>(distance - kDistanceBase[di]), kDistanceExtra[di]);
    }
    m_literalCoder->Lookup(256, code, len);
    PutBits(code, len);
}
