// Whole PNG files from the writer, read back by libpng and zlib: the chunk
// layout, pixels with and without alpha, the text chunks, the failures and
// what is left on disk after them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "path/path_booleans.h"
#include "platform/file.h"
#include "platform/strings.h"
#include "png_peer.h"
#include "raster/png/png_checksums.h"
#include "raster/png/png_writer.h"

namespace fs = std::filesystem;

namespace {

// PNG and zlib store numbers with the most significant byte first. The caller makes sure that four
// bytes exist from at onwards.
std::uint32_t BigEndian(const std::vector<BYTE>& d, std::size_t at)
{
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) | d[at + 3];
}

std::uint32_t AdlerOf(const std::vector<BYTE>& bytes)
{
    PngAdler32 a;
    a.Add(bytes.data(), bytes.size());
    return a.Value();
}

// The uncompressed stream: each row behind a filter byte 0.
std::vector<BYTE> RowStream(const std::vector<BYTE>& pixels, int width, int height, int channels)
{
    // Filter type 0 leaves the row bytes as they are, so the result has height x (stride + 1)
    // bytes. The one pixel 200, 100, 50 becomes 0, 200, 100, 50.
    std::vector<BYTE> out;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        out.push_back(0);
        out.insert(out.end(), pixels.begin() + static_cast<long>(stride * y), pixels.begin() + static_cast<long>(stride * (y + 1)));
    }
    return out;
}

// The IDAT chunks as the writer cuts them: 8192 bytes each but the last
// (and the one before it when the Adler-32 did not fit behind the data).
void ExpectIdatLayout(const std::vector<PngChunk>& chunks, const std::string& name)
{
    std::vector<std::size_t> sizes;
    for (const PngChunk& c : chunks)
        if (c.type == "IDAT") sizes.push_back(c.data.size());
    ASSERT_FALSE(sizes.empty()) << name;
    std::size_t total = 0;
    for (std::size_t s : sizes) total += s;
    const std::size_t stream = total - 4;  // before the Adler-32
    const std::size_t rest = stream % 8192;
    // Round brackets matter here: stream / 8192 elements of value 8192. With braces it would be a
    // list of two numbers.
    std::vector<std::size_t> expected(stream / 8192, 8192);
    // Examples: a stream of 16384 gives 8192, 8192, 4; one of 8190 gives 8190, 4; one of 100 gives
    // 104. At a rest of 8188 the checksum would just fill the chunk to 8192, yet the layout
    // expected here still puts it in a chunk of its own.
    if (rest == 0) {
        expected.push_back(4);
    } else if (rest >= 8188) {
        expected.push_back(rest);
        expected.push_back(4);
    } else {
        expected.push_back(rest + 4);
    }
    EXPECT_EQ(sizes, expected) << name;
}

// The channels change at different rates, so swapped channels or a swapped x and y show up. With
// seed 0 the pixel at x = 1, y = 0 is 1, 2, 3 and the one at x = 0, y = 1 is 3, 2, 1. Values wrap
// at 256.
std::vector<BYTE> Gradient(int w, int h, int channels, int seed)
{
    std::vector<BYTE> p(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                p[(static_cast<std::size_t>(y) * w + x) * channels + c] = static_cast<BYTE>((x * (c + 1) + y * (3 - c) + seed) & 0xFF);
    return p;
}

// Photo-like: smooth shading plus a little noise.
std::vector<BYTE> Photo(int w, int h, std::uint32_t seed)
{
    auto p = Gradient(w, h, 3, 0);
    const auto noise = NoiseBytes(p.size(), seed);
    // Half of a byte is at most 127 and the noise at most 15, so the sum stays at 142 or less and
    // cannot wrap.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<BYTE>(p[i] / 2 + (noise[i] & 15));
    return p;
}

// Kept outside FakeProgress because the progress object is handed over in a unique_ptr; the test
// can still read the record after that object is gone.
struct Recorded {
    std::vector<int> positions;
    int polls = 0;
    bool opened = false, closed = false;
    // polls is raised before it is compared, so it starts at 1 and the default -1 means no cancel.
    int cancelAt = -1;
};

class FakeProgress : public OperationProgress {
public:
    explicit FakeProgress(Recorded& r) : m_r(r) {}
    bool Open(unsigned captionId, int lower, int upper) override
    {
        // The arguments are folded into the flag: opened stays false when the caption or the range
        // 0 to 100 differs from what is expected.
        m_r.opened = captionId == 0 && lower == 0 && upper == 100;
        return true;
    }
    void SetPos(int pos) override { m_r.positions.push_back(pos); }
    void Step() override {}
    // True for exactly one call, the one numbered cancelAt. Later calls would answer false again,
    // so a writer that ignored the answer would run on and the count of polls would give it away.
    bool PollCancel() override { return ++m_r.polls == m_r.cancelAt; }
    void Close() override { m_r.closed = true; }

private:
    Recorded& m_r;
};

// The factory is a static setting of PngWriter and would reach into later tests; the destructor
// takes it away even when a test leaves early. The lambda holds a reference, so the Recorded must
// outlive the scope.
struct ProgressScope {
    explicit ProgressScope(Recorded& r)
    {
        PngWriter::SetProgressFactory([&r] { return std::make_unique<FakeProgress>(r); });
    }
    ~ProgressScope() { PngWriter::SetProgressFactory(nullptr); }
};

}  // namespace

TEST(PngWriter, OnePixelFile)
{
    const BYTE pixel[3] = {200, 100, 50};
    PngWriter w;
    w.SetImage(pixel, 1, 1, 24);
    const auto file = w.Encode();
    const auto chunks = ReadChunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const auto& c : chunks) EXPECT_TRUE(c.crcOk) << c.type;
    // Width 1 and height 1 in four bytes each, then bit depth 8, colour type 2 (RGB), and 0 for
    // compression, filter and interlace method.
    const std::vector<BYTE> ihdr{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, ihdr);
    EXPECT_TRUE(chunks[2].data.empty());
    const auto& idat = chunks[1].data;
    // Guards the fixed indexes below and the size() - 4 of the checksum, which would wrap round on
    // a shorter vector.
    ASSERT_GE(idat.size(), 8u);
    // The zlib header: Deflate with a 32 KB window. Read as one number, 0x789C = 30876 = 31 x 996,
    // the multiple of 31 the format demands.
    EXPECT_EQ(idat[0], 0x78);
    EXPECT_EQ(idat[1], 0x9C);
    // One block, the last, dynamic codes; no match, so HDIST 0.
    EXPECT_EQ(idat[2] & 7, 0b101);
    // HDIST follows the 3 header bits and the 5 bits of HLIT, so it is the low five bits of the
    // block's second byte. The value 0 stands for one distance code.
    EXPECT_EQ(((idat[3] << 8 | idat[2]) >> 8) & 31, 0);
    const std::vector<BYTE> stream{0, 200, 100, 50};
    // The checksum is taken over the uncompressed stream, so the filter byte counts as well as the
    // three colour bytes.
    EXPECT_EQ(BigEndian(idat, idat.size() - 4), AdlerOf(stream));
    std::vector<BYTE> inflated;
    std::string error;
    ASSERT_TRUE(Inflate(idat, inflated, &error)) << error;
    EXPECT_EQ(inflated, stream);
}

TEST(PngWriter, ImagesComeBackThroughLibpng)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<BYTE> rgb;
        bool alpha;
    };
    const auto flat = [](int w, int h) { return std::vector<BYTE>(static_cast<std::size_t>(w) * h * 3, 0x5A); };
    const Case cases[] = {
        {"1x1", 1, 1, {9, 8, 7}, false},
        {"1x1 alpha", 1, 1, {9, 8, 7}, true},
        {"odd width", 7, 3, Gradient(7, 3, 3, 1), false},
        {"odd width alpha", 13, 5, Gradient(13, 5, 3, 2), true},
        {"one column", 1, 700, Gradient(1, 700, 3, 3), false},
        // Several blocks each.
        {"noise", 300, 200, NoiseBytes(300 * 200 * 3, 5), false},
        {"noise alpha", 257, 129, NoiseBytes(257 * 129 * 3, 6), true},
        {"photo", 640, 480, Photo(640, 480, 7), false},
        {"flat", 900, 700, flat(900, 700), false},
        {"flat alpha", 500, 300, flat(500, 300), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngWriter w;
        w.SetImage(c.rgb.data(), c.w, c.h, 24);
        // Declared outside the if because the expected pixels are built from it again after
        // decoding.
        std::vector<BYTE> mask;
        if (c.alpha) {
            mask = NoiseBytes(static_cast<std::size_t>(c.w) * c.h, 11);
            w.MergeAlpha(mask.data(), c.w, c.h, 8);
        }
        const auto file = w.Encode();
        const DecodedPng d = DecodeWithLibpng(file);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, c.w);
        EXPECT_EQ(d.height, c.h);
        EXPECT_EQ(d.bitDepth, 8);
        // In PNG, colour type 6 is RGB with alpha and 2 is plain RGB.
        EXPECT_EQ(d.colourType, c.alpha ? 6 : 2);
        std::vector<BYTE> expected = c.rgb;
        // The mask byte goes behind the three colour bytes: a pixel 9, 8, 7 with mask m is
        // expected as 9, 8, 7, m.
        if (c.alpha) {
            expected.clear();
            for (std::size_t i = 0; i < mask.size(); ++i) {
                expected.insert(expected.end(), c.rgb.begin() + static_cast<long>(3 * i), c.rgb.begin() + static_cast<long>(3 * i + 3));
                expected.push_back(mask[i]);
            }
        }
        EXPECT_TRUE(d.pixels == expected);
        const auto chunks = ReadChunks(file);
        for (const auto& ch : chunks) EXPECT_TRUE(ch.crcOk) << ch.type;
        ExpectIdatLayout(chunks, c.name);
        // zlib agrees on the stream and its Adler-32.
        std::vector<BYTE> inflated;
        ASSERT_TRUE(Inflate(JoinedIdat(chunks), inflated));
        EXPECT_TRUE(inflated == RowStream(expected, c.w, c.h, c.alpha ? 4 : 3));
    }
}

TEST(PngWriter, FlatImagesShrinkAndNoiseStaysNearItsSize)
{
    // A flat image is all matches of 128 bytes (the search stops at the 128
    // most recent positions): a few bits for a length and a distance symbol
    // and 12 extra bits for each 128 bytes, under 2 % of the raw size.
    const int w = 1000, h = 1000;
    std::vector<BYTE> flat(static_cast<std::size_t>(w) * h * 3, 0xC8);
    PngWriter a;
    a.SetImage(flat.data(), w, h, 24);
    const auto small = a.Encode();
    // The raw size is 3,000,000 bytes, so the file has to stay under 60,000.
    EXPECT_LT(small.size() * 50, flat.size()) << small.size();
    // Noise cannot be compressed: the literal codes are about 8 bits.
    const auto noise = NoiseBytes(flat.size(), 3);
    PngWriter b;
    b.SetImage(noise.data(), w, h, 24);
    const auto big = b.Encode();
    // The lower bound holds because chunk framing and code tables come on top of data that does
    // not shrink; the upper one allows 60,000 bytes for them.
    EXPECT_GT(big.size(), noise.size());
    EXPECT_LT(big.size(), noise.size() + noise.size() / 50);
}

TEST(PngWriter, NineTextChunksInOrderBeforeTheImage)
{
    const BYTE px[6] = {1, 2, 3, 4, 5, 6};
    PngWriter w;
    w.SetImage(px, 2, 1, 24);
    // The list is in the order expected in the file. It points at the writer's own members, so w
    // has to stay where it is while the list is in use.
    const std::vector<std::pair<std::string, CString*>> fields = {
        {"Title", &w.m_title},         {"Author", &w.m_author},         {"Description", &w.m_description},
        {"Copyright", &w.m_copyright}, {"Software", &w.m_software},     {"Disclaimer", &w.m_disclaimer},
        {"Warning", &w.m_warning},     {"Source", &w.m_source},         {"Comment", &w.m_comment}};
    // Filled in reverse order, so the order in the file is the writer's own.
    for (std::size_t i = fields.size(); i-- > 0;)
        *fields[i].second = CString(fields[i].first + " value \xE9t\xE9 " + std::to_string(i));
    auto chunks = ReadChunks(w.Encode());
    // IHDR, nine tEXt, one IDAT and IEND. The fixed indexes 10 and 11 below depend on the small
    // image fitting into one IDAT.
    ASSERT_EQ(chunks.size(), 1u + 9u + 1u + 1u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(chunks[1 + i].type, "tEXt");
        const std::string body(chunks[1 + i].data.begin(), chunks[1 + i].data.end());
        // Keyword, one zero byte, value, and no zero at the end. The separator is built with a
        // count because a "\0" literal would add nothing to a std::string.
        EXPECT_EQ(body, fields[i].first + std::string(1, '\0') + fields[i].second->str());
    }
    EXPECT_EQ(chunks[10].type, "IDAT");
    EXPECT_EQ(chunks[11].type, "IEND");
    // A second Encode on the same writer: the result must not depend on what the first call left
    // behind. The third, after two fields are emptied, has to drop just those chunks.
    const DecodedPng d = DecodeWithLibpng(w.Encode());
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.texts.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(d.texts[i].first, fields[i].first);
        EXPECT_EQ(d.texts[i].second, fields[i].second->str());
    }
    // Empty values write no chunk.
    w.m_author.Empty();
    w.m_warning.Empty();
    chunks = ReadChunks(w.Encode());
    int texts = 0;
    for (const auto& c : chunks) texts += c.type == "tEXt";
    EXPECT_EQ(texts, 7);
}

TEST(PngWriter, IdatChunksAreCutAtTheAdlerBoundaries)
{
    // Look for images whose stream before the Adler-32 fills its last IDAT
    // exactly, or leaves 8188 to 8191 bytes in it; the layout rule holds for
    // every size on the way.
    bool exact = false, nearlyFull = false;
    // Encodes one row of noise and returns the length of the zlib stream without its Adler-32. The
    // seed is the width, so each width gives the same size on every run. The chunks are passed out
    // for the layout checks.
    const auto streamSize = [](int w, std::vector<PngChunk>& chunks) {
        const auto px = NoiseBytes(static_cast<std::size_t>(w) * 3, static_cast<std::uint32_t>(w));
        PngWriter writer;
        writer.SetImage(px.data(), w, 1, 24);
        chunks = ReadChunks(writer.Encode());
        std::size_t total = 0;
        for (const auto& c : chunks)
            if (c.type == "IDAT") total += c.data.size();
        return total - 4;
    };
    std::vector<PngChunk> chunks;
    const double bytesPerPixel = double(streamSize(3000, chunks)) / 3000.0;
    // Around each multiple of 8192 the sizes of noise rows scatter by a few
    // bytes from one width to the next.
    for (int k = 1; k <= 12 && !(exact && nearlyFull); ++k) {
        // The measured rate turns a target size into a width. At 3.1 bytes a pixel, for example, k
        // = 2 gives 16384 / 3.1, so the widths 5225 to 5345 around 5285 are tried.
        const int centre = static_cast<int>(8192.0 * k / bytesPerPixel);
        for (int w = centre - 60; w <= centre + 60 && !(exact && nearlyFull); ++w) {
            const std::size_t rest = streamSize(w, chunks) % 8192;
            if (rest == 0 && !exact) {
                exact = true;
                ExpectIdatLayout(chunks, "exact " + std::to_string(w));
                // IEND is the last chunk, so size() - 2 is the last IDAT and size() - 3 the one
                // before it. The last holds nothing but the checksum here.
                EXPECT_EQ(chunks[chunks.size() - 2].data.size(), 4u);
            }
            if (rest >= 8188 && !nearlyFull) {
                nearlyFull = true;
                ExpectIdatLayout(chunks, "nearly full " + std::to_string(w));
                EXPECT_EQ(chunks[chunks.size() - 2].data.size(), 4u);
                EXPECT_EQ(chunks[chunks.size() - 3].data.size(), rest);
            }
            // The layout is checked on a sample of the widths, while the inflate below runs for
            // each width tried.
            if (w % 7 == 0) ExpectIdatLayout(chunks, std::to_string(w));
            std::vector<BYTE> inflated;
            ASSERT_TRUE(Inflate(JoinedIdat(chunks), inflated)) << w;
        }
    }
    // Without these two checks the test would pass even if the search had met neither boundary.
    EXPECT_TRUE(exact);
    EXPECT_TRUE(nearlyFull);
}

TEST(PngWriter, RefusedImagesAndIgnoredMasks)
{
    const BYTE px[12] = {};
    struct Case {
        const char* name;
        const BYTE* pixels;
        int w, h, bits;
        const char* message;
    };
    // The second row breaks two rules at once, no pixels and a wrong depth, and fixes which
    // message wins: the depth has to be tested first.
    const Case cases[] = {
        {"32 bits", px, 2, 2, 32, "Image 24 bits couleur seulement pour le PNG"},
        {"depth before pixels", nullptr, 2, 2, 8, "Image 24 bits couleur seulement pour le PNG"},
        {"no pixels", nullptr, 2, 2, 24, "Image vide. Aucun PNG de créer"},
        {"no width", px, 0, 2, 24, "Image vide. Aucun PNG de créer"},
        {"negative height", px, 2, -1, 24, "Image vide. Aucun PNG de créer"},
        {"no pixels, in English", nullptr, 2, 2, 24, "Empty image. No PNG created"},
    };
    // The language outlives the test, so it is put back by a destructor, which also runs when the
    // test is left early.
    struct Restore {
        ~Restore() { SetStringLanguage(CString()); }  // back to the setting
    } restore;
    for (const Case& c : cases) {
        // The row's name picks the language: a new row with an English message needs "English" in
        // its name.
        SetStringLanguage(std::string(c.name).find("English") == std::string::npos ? "fr" : "en");
        PngWriter w;
        try {
            w.SetImage(c.pixels, c.w, c.h, c.bits);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CString& e) {
            // The expected texts are UTF-8 in this source and hold accents, so they go through
            // FromUtf8 before the comparison.
            EXPECT_EQ(e, CString::FromUtf8(c.message)) << c.name;
        }
    }
    PngWriter empty;
    EXPECT_THROW(empty.Encode(), CString);

    // A mask that does not fit the image is ignored.
    const BYTE mask[6] = {1, 2, 3, 4, 5, 6};
    struct MaskCase {
        const char* name;
        const BYTE* mask;
        int w, h, bits;
        bool taken;
    };
    // One property is wrong per refused row. The array has six bytes so that the 3 x 2 mask is
    // fully backed by memory.
    const MaskCase masks[] = {
        {"fits", mask, 2, 2, 8, true},  {"wider", mask, 3, 2, 8, false}, {"shorter", mask, 2, 1, 8, false},
        {"16 bits", mask, 2, 2, 16, false}, {"none", nullptr, 2, 2, 8, false},
    };
    for (const MaskCase& m : masks) {
        PngWriter w;
        w.SetImage(px, 2, 2, 24);
        w.MergeAlpha(m.mask, m.w, m.h, m.bits);
        EXPECT_EQ(w.HasAlpha(), m.taken) << m.name;
        const DecodedPng d = DecodeWithLibpng(w.Encode());
        ASSERT_TRUE(d.ok) << m.name;
        EXPECT_EQ(d.colourType, m.taken ? 6 : 2) << m.name;
        // 2 x 2 pixels take 16 bytes with alpha and 12 without, so an ignored mask must leave the
        // pixels three bytes long.
        EXPECT_EQ(d.pixels.size(), m.taken ? 16u : 12u) << m.name;
    }
}

TEST(PngWriter, ASecondMaskIsIgnored)
{
    // Once merged, the pixels are four bytes long: a second mask must not
    // read them as three-byte pixels.
    const BYTE px[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // The value 9 occurs neither in the first mask nor in the pixels, so a single byte taken from
    // the second mask would show in the result.
    const BYTE first[4] = {1, 2, 3, 4}, second[4] = {9, 9, 9, 9};
    PngWriter w;
    w.SetImage(px, 2, 2, 24);
    w.MergeAlpha(first, 2, 2, 8);
    w.MergeAlpha(second, 2, 2, 8);
    const DecodedPng d = DecodeWithLibpng(w.Encode());
    ASSERT_TRUE(d.ok) << d.error;
    const std::vector<BYTE> expected{10, 20, 30, 1, 40, 50, 60, 2, 70, 80, 90, 3, 100, 110, 120, 4};
    EXPECT_EQ(d.pixels, expected);
}

TEST(PngWriter, FailedWritesLeaveNoFileAndKeepTheOldOne)
{
    const auto dir = ScratchDir("failures");
    const BYTE px[6] = {1, 2, 3, 4, 5, 6};
    auto fresh = [&] {
        auto w = std::make_unique<PngWriter>();
        w->SetImage(px, 2, 1, 24);
        return w;
    };

    // A folder that does not exist: FALSE, nothing thrown, nothing written.
    {
        auto w = fresh();
        const fs::path p = dir / "missing" / "a.png";
        // A file that cannot be opened is reported by the return value, unlike the failures
        // further down, which throw a CString.
        EXPECT_EQ(w->Write(CStringFromPath(p)), FALSE);
        EXPECT_FALSE(fs::exists(p));
    }
    // The longest text value is taken; one byte more fails.
    {
        auto w = fresh();
        const fs::path p = dir / "longest.png";
        w->m_comment = CString(std::string(8192 - 7 - 1, 'x'));  // "Comment" + zero + text = 8192
        EXPECT_EQ(w->Write(CStringFromPath(p)), TRUE);
        const DecodedPng d = DecodeWithLibpng(ReadWholeFile(p));
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.texts.size(), 1u);
        EXPECT_EQ(d.texts[0].second.size(), 8184u);
    }
    const fs::path kept = dir / "kept.png";
    {
        auto w = fresh();
        ASSERT_EQ(w->Write(CStringFromPath(kept)), TRUE);
    }
    const auto before = ReadWholeFile(kept);
    // Counts the folder's entries. Two are there at this point, longest.png and kept.png, so a
    // temporary file left by a failed write would make three.
    const auto filesIn = [&] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    };
    const int filesBefore = filesIn();
    struct Case {
        const char* name;
        std::function<void(PngWriter&)> spoil;
        const char* language;
        const char* message;
        int cancelAt;
    };
    // In the first row "Title", the zero byte and 8187 characters make 5 + 1 + 8187 = 8193, one
    // more than the 8192 that fit.
    const Case cases[] = {
        {"text too long", [](PngWriter& w) { w.m_title = CString(std::string(8192 - 5, 'y')); }, "fr",
         "tEXt Value Too Long", -1},
        // Cancel at the first look (before the first block) and in the middle,
        // the reason in the program's language.
        {"cancel at once", [](PngWriter&) {}, "fr", "Exportation PNG annulé par l'usager", 1},
        {"cancel later", [](PngWriter&) {}, "fr", "Exportation PNG annulé par l'usager", 3},
        {"cancel at once, in English", [](PngWriter&) {}, "en", "PNG export cancelled by the user", 1},
    };
    struct Restore {
        ~Restore() { SetStringLanguage(CString()); }  // back to the setting
    } restore;
    for (const Case& c : cases) {
        SetStringLanguage(c.language);
        Recorded rec;
        rec.cancelAt = c.cancelAt;
        // Declared before the writer and so destroyed after it: the record and the factory are
        // still there when the writer goes.
        ProgressScope scope(rec);
        // The image for the late cancel is big enough for several looks.
        PngWriter w;
        const auto big = NoiseBytes(600 * 400 * 3, 1);
        w.SetImage(big.data(), 600, 400, 24);
        c.spoil(w);
        try {
            w.Write(CStringFromPath(kept));
            ADD_FAILURE() << c.name << ": written";
        } catch (const CString& e) {
            EXPECT_EQ(e, CString::FromUtf8(c.message)) << c.name;
        }
        // Equal counts show that the writer stopped at the first yes and did not ask again. The
        // text failure has no cancel point, so its count is left open.
        if (c.cancelAt > 0) {
            EXPECT_EQ(rec.polls, c.cancelAt) << c.name;
        }
        EXPECT_TRUE(ReadWholeFile(kept) == before) << c.name << ": the earlier file changed";
        EXPECT_EQ(filesIn(), filesBefore) << c.name << ": a file was left behind";
    }
}

TEST(PngWriter, ProgressRunsFromZeroToOneHundred)
{
    // Lives outside the inner block because Close is expected when the writer is destroyed, and
    // the record is read after that.
    Recorded rec;
    {
        ProgressScope scope(rec);
        const auto px = Photo(300, 250, 4);
        PngWriter w;
        w.SetImage(px.data(), 300, 250, 24);
        EXPECT_FALSE(w.Encode().empty());
        EXPECT_FALSE(rec.closed);  // the window stays until the writer goes
    }
    EXPECT_TRUE(rec.opened);
    EXPECT_TRUE(rec.closed);
    ASSERT_GE(rec.positions.size(), 50u);
    EXPECT_EQ(rec.positions.front(), 0);
    EXPECT_EQ(rec.positions.back(), 100);
    // Strictly growing: a position that has not changed must not be reported again.
    for (std::size_t i = 1; i < rec.positions.size(); ++i) EXPECT_GT(rec.positions[i], rec.positions[i - 1]);
    // Cancel was looked at before every block and within them.
    EXPECT_GT(rec.polls, 10);
}

TEST(PngWriter, PngcheckAcceptsTheFile)
{
    // The exit status of the help call may be non-zero even where the tool exists, so the test is
    // skipped only if the shell cannot find the command either.
    if (std::system("pngcheck -h > /dev/null 2>&1") != 0 && std::system("command -v pngcheck > /dev/null") != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    const auto dir = ScratchDir("pngcheck");
    const auto px = Photo(123, 77, 9);
    const auto mask = NoiseBytes(123 * 77, 2);
    PngWriter w;
    w.SetImage(px.data(), 123, 77, 24);
    w.MergeAlpha(mask.data(), 123, 77, 8);
    w.m_title = "Enseigne";
    w.m_software = "Pavrino";
    const fs::path p = dir / "checked.png";
    ASSERT_EQ(w.Write(CStringFromPath(p)), TRUE);
    // The output is thrown away and the exit status alone decides. The file has alpha and two text
    // chunks, so those parts are checked along with the image data.
    const std::string command = "pngcheck -q '" + p.string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
