#pragma once
// PngWriter: writes a 24-bit colour image, with an optional 8-bit mask as its
// alpha channel and up to nine text values, as a PNG file compressed by its
// own Deflate encoder. Use one writer per file: SetImage, MergeAlpha if
// wanted, the texts, Write.
//
// Failures are thrown as a CString carrying their text. Write builds the file
// beside its target and puts it in place only when it is complete, so that a
// failed or cancelled write leaves no partial file and leaves an earlier file
// of that name as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"
#include "raster/png/png_checksums.h"

class OperationProgress;
class PngHuffmanEncoder;

class PngWriter {
public:
    // The nine text chunks, written in this order under the keywords "Title",
    // "Author", "Description", "Copyright", "Software", "Disclaimer",
    // "Warning", "Source" and "Comment"; an empty value writes no chunk.
    CString m_title, m_author, m_description, m_copyright, m_software, m_disclaimer, m_warning, m_source,
        m_comment;

    PngWriter();
    virtual ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // pixels: height rows of width x 3 bytes (red, green, blue), top row
    // first. Throws "Image 24 bits couleur seulement pour le PNG" unless
    // bitsPerPixel is 24, "Image vide. Aucun PNG de créer" without pixels or
    // with a size that is not positive.
    void SetImage(const BYTE* pixels, int width, int height, int bitsPerPixel);
    // mask: height rows of width bytes. Ignored unless an image is set and
    // the mask has its size and 8 bits per pixel; then every pixel takes the
    // mask byte at its place as alpha.
    void MergeAlpha(const BYTE* mask, int width, int height, int bitsPerPixel);
    // TRUE when the file is complete; FALSE, with nothing written, when it
    // cannot be created. Other failures are thrown.
    BOOL Write(const CString& path);
    BOOL Write(const std::filesystem::path& path);
    // The same bytes, in memory.
    std::vector<BYTE> Encode();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool HasAlpha() const { return m_alpha != 0; }

    // Where the progress window of a write comes from (the program installs
    // one at start; without it a write shows none and cannot be cancelled).
    using ProgressFactory = std::function<std::unique_ptr<OperationProgress>()>;
    static void SetProgressFactory(ProgressFactory factory);
    // The progress this write reports to and asks for a cancel, in place
    // of the factory's window: a write done away from the window's thread
    // is given one that only passes the news on.
    void UseProgress(std::unique_ptr<OperationProgress> progress);

protected:
    // ---- the compressor ----
    static constexpr int kWindowSize = 32768;
    static constexpr int kRingSize = 512;
    static constexpr int kBlockCapacity = 16384;
    static constexpr int kChainLimit = 128;
    static constexpr int kChunkSize = 8192;
    static constexpr std::uint16_t kEndMarker = 0xFFFF;

    // The coders, hash tables, block buffer and row buffer of one write.
    void PrepareCompressor();
    void ResetCompressor();
    void FillLookahead(int n);
    BOOL FillBlock();
    void WriteBlockHeader(BOOL last);
    void WriteBlockData();
    void PutBits(unsigned value, int n);
    void NextByte();

    int m_blockCount = 0;
    std::vector<BYTE> m_rowBuffer;
    int m_ringCursor = 0;
    int m_windowCursor = 0;
    int m_currentRow = -1;
    std::size_t m_column = 0;
    int m_endFlag = 0;
    std::vector<BYTE> m_window;
    std::vector<std::uint16_t> m_ring;
    std::vector<std::uint16_t> m_block;
    std::unique_ptr<PngHuffmanEncoder> m_distanceCoder, m_literalCoder, m_codeLengthCoder;
    // Hash chains: one node per window position, in at most one bucket;
    // buckets list positions most recent first.
    std::vector<int> m_nodeNext, m_nodePrev, m_nodeBucket, m_heads;

    // Called while the image is compressed; the test of a cancel.
    void PollCancel();

private:
    void Run(const std::function<void(const BYTE*, std::size_t)>& out);
    int FeedByte();
    void FlushChunk();
    void StartChunk(const char type[4]);
    void WriteTextChunks();
    void MoveToBucket(int position, int bucket);
    int HashAt(int ringPosition) const;
    void FindMatch(int& length, int& distance) const;
    void SetProgress(int percent);

    std::vector<BYTE> m_pixels;
    double m_bytesPerPixel = 0.0;
    int m_bitsPerPixel = 0;
    int m_width = 0;
    int m_height = 0;
    int m_alpha = 0;
    int m_bitPosition = 0;
    int m_chunkLength = 0;
    char m_chunkType[4] = {'I', 'D', 'A', 'T'};
    std::vector<BYTE> m_chunk;
    PngAdler32 m_adler;
    std::function<void(const BYTE*, std::size_t)> m_out;
    std::unique_ptr<OperationProgress> m_progress;
    int m_progressShown = -1;
    int m_stepsSincePoll = 0;
};
