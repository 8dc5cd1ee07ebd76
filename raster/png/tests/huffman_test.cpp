// The code builder of a Deflate block: lengths, canonical codes, the length
// limit, and the messages of its failures.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <queue>

#include "png_peer.h"
#include "platform/cstring.h"
#include "raster/png/png_huffman.h"

namespace {

constexpr int N = PngHuffmanEncoder::kSymbols;

void Fill(PngHuffmanEncoder& h, const std::map<int, int>& counts)
{
    h.Clear();
    for (const auto& [symbol, n] : counts)
        for (int i = 0; i < n; ++i) h.Count(symbol);
}

// The code as written to the stream, most significant bit first.
unsigned Plain(const PngHuffmanEncoder& h, int symbol)
{
    unsigned code;
    int len;
    h.Lookup(symbol, code, len);
    unsigned r = 0;
    for (int b = 0; b < len; ++b) r |= ((code >> b) & 1u) << (len - 1 - b);
    return r;
}

// The smallest total of count x length any prefix code reaches.
std::uint64_t OptimalCost(const std::map<int, int>& counts)
{
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> q;
    for (const auto& [s, n] : counts)
        if (n > 0) q.push(static_cast<std::uint64_t>(n));
    if (q.size() < 2) return q.empty() ? 0 : q.top();
    std::uint64_t cost = 0;
    while (q.size() > 1) {
        const auto a = q.top();
        q.pop();
        const auto b = q.top();
        q.pop();
        cost += a + b;
        q.push(a + b);
    }
    return cost;
}

// Checks that hold for every built code: lengths only for counted symbols
// and within the limit, a complete prefix code (more than one symbol), codes
// growing with the symbol number within a length and with the length.
void ExpectSoundCode(const PngHuffmanEncoder& h, const std::map<int, int>& counts, int limit, const std::string& name)
{
    double kraft = 0.0;
    int coded = 0;
    for (int s = 0; s < N; ++s) {
        const bool counted = counts.count(s) && counts.at(s) > 0;
        EXPECT_EQ(h.Length(s) > 0, counted) << name << " symbol " << s;
        EXPECT_LE(h.Length(s), limit) << name;
        if (h.Length(s)) {
            kraft += 1.0 / double(1u << h.Length(s));
            ++coded;
        }
    }
    if (coded > 1) {
        EXPECT_DOUBLE_EQ(kraft, 1.0) << name;
    }
    for (int a = 0; a < N; ++a) {
        if (!h.Length(a)) continue;
        for (int b = a + 1; b < N; ++b) {
            if (!h.Length(b)) continue;
            const int la = h.Length(a), lb = h.Length(b);
            const unsigned ca = Plain(h, a), cb = Plain(h, b);
            if (la == lb) {
                EXPECT_LT(ca, cb) << name << ' ' << a << ' ' << b;
            }
            // Neither is a prefix of the other.
            const int l = std::min(la, lb);
            EXPECT_NE(ca >> (la - l), cb >> (lb - l)) << name << ' ' << a << ' ' << b;
        }
    }
}

}  // namespace

TEST(PngHuffman, SmallCodesWorkedByHand)
{
    struct Case {
        const char* name;
        std::map<int, int> counts;
        std::map<int, std::pair<int, unsigned>> expected;  // symbol: length, code (most significant bit first)
    };
    const Case cases[] = {
        // 1+1 -> 2, 2+2 -> 4, 4+4: the two rare symbols three deep.
        {"skewed", {{0, 1}, {1, 1}, {2, 2}, {3, 4}}, {{3, {1, 0b0}}, {2, {2, 0b10}}, {0, {3, 0b110}}, {1, {3, 0b111}}}},
        {"even", {{10, 5}, {11, 5}, {12, 5}, {13, 5}}, {{10, {2, 0b00}}, {11, {2, 0b01}}, {12, {2, 0b10}}, {13, {2, 0b11}}}},
        // One symbol alone gets a one-bit code.
        {"single", {{5, 7}}, {{5, {1, 0b0}}}},
        {"two", {{256, 1}, {0, 9}}, {{0, {1, 0b0}}, {256, {1, 0b1}}}},
    };
    PngHuffmanEncoder h;
    for (const Case& c : cases) {
        Fill(h, c.counts);
        h.BuildCodes(15);
        for (int s = 0; s < N; ++s) {
            const auto it = c.expected.find(s);
            if (it == c.expected.end()) {
                EXPECT_EQ(h.Length(s), 0) << c.name << " symbol " << s;
                continue;
            }
            EXPECT_EQ(h.Length(s), it->second.first) << c.name << " symbol " << s;
            EXPECT_EQ(Plain(h, s), it->second.second) << c.name << " symbol " << s;
        }
    }
    // Nothing counted: an empty code.
    h.Clear();
    h.BuildCodes(15);
    for (int s = 0; s < N; ++s) EXPECT_EQ(h.Length(s), 0);
}

TEST(PngHuffman, CodesAreOptimalCompleteAndCanonical)
{
    // Random count tables of a few to all 286 symbols (a block can use every
    // literal, the end of block and all 29 length codes).
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        const auto noise = NoiseBytes(2 * N, seed);
        std::map<int, int> counts;
        const int used = seed == 30 ? N : 2 + static_cast<int>(noise[0]) % (N - 2);
        for (int i = 0; i < used; ++i) {
            const int s = seed == 30 ? i : (noise[1 + i] + 31 * i) % N;
            counts[s] += 1 + noise[N + i] % 60;
        }
        PngHuffmanEncoder h;
        Fill(h, counts);
        h.BuildCodes(15);
        const std::string name = "seed " + std::to_string(seed);
        ExpectSoundCode(h, counts, 15, name);
        std::uint64_t cost = 0;
        for (const auto& [s, n] : counts) cost += static_cast<std::uint64_t>(n) * h.Length(s);
        EXPECT_EQ(cost, OptimalCost(counts)) << name;
    }
}

TEST(PngHuffman, LengthsAreLimited)
{
    // Fibonacci counts make the deepest trees: without a limit the rarest
    // symbols would need n - 1 bits.
    struct Case {
        int symbols, limit;
    };
    for (const Case c : {Case{20, 15}, Case{25, 15}, Case{19, 7}, Case{12, 7}}) {
        std::map<int, int> counts;
        int a = 1, b = 1;
        for (int i = 0; i < c.symbols; ++i) {
            counts[3 * i] = a;
            const int next = a + b;
            a = b;
            b = next;
        }
        PngHuffmanEncoder h;
        Fill(h, counts);
        h.BuildCodes(c.limit);
        const std::string name = std::to_string(c.symbols) + " symbols, limit " + std::to_string(c.limit);
        ExpectSoundCode(h, counts, c.limit, name);
        int deepest = 0;
        for (int s = 0; s < N; ++s) deepest = std::max(deepest, h.Length(s));
        EXPECT_EQ(deepest, c.limit) << name;
    }
}

TEST(PngHuffman, FailuresCarryTheirMessages)
{
    PngHuffmanEncoder h;
    Fill(h, {{1, 3}, {2, 1}});
    h.BuildCodes(15);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { h.Count(286); }, "HUFFMAN Index out of range"},
        {[&] { h.Count(-1); }, "HUFFMAN Index out of range"},
        {[&] {
             unsigned c;
             int l;
             h.Lookup(286, c, l);
         },
         "HUFFMAN Index Out of Range"},
        {[&] {
             unsigned c;
             int l;
             h.Lookup(0, c, l);
         },
         "INTERNAL ERROR - Missing Huffman Code"},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << "no failure for " << message;
        } catch (const CString& e) {
            EXPECT_EQ(e, CString(message));
        }
    }
    // Symbol 285 is the last one counted.
    EXPECT_NO_THROW(h.Count(285));
}
