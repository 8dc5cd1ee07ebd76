/*
 * Frames an image as PNG chunks and drives the Deflate compressor, handing finished bytes to a
 * callback that fills a file or a vector. Run fixes the order: signature, header, texts, image
 * data, end chunk. Pixels are pulled: the compressor asks FeedByte for its next byte, and PutBits
 * packs the resulting codes into m_chunk, which FlushChunk sends out with its length and CRC. Text
 * chunks share that buffer, so they must be finished before the image data begins.
 */
#include "raster/png/png_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "path/path_booleans.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/strings.h"
#include "raster/png/png_huffman.h"
#include "raster/raster_strings.h"

namespace {

const BYTE kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// One factory for all writers, built at the first call, so it can be installed before any writer
// exists.
PngWriter::ProgressFactory& Factory()
{
    static PngWriter::ProgressFactory factory;
    return factory;
}

void PutBigEndian(BYTE* at, std::uint32_t v)
{
    at[0] = static_cast<BYTE>(v >> 24);
    at[1] = static_cast<BYTE>(v >> 16);
    at[2] = static_cast<BYTE>(v >> 8);
    at[3] = static_cast<BYTE>(v);
}

}  // namespace

void PngWriter::SetProgressFactory(ProgressFactory factory) { Factory() = std::move(factory); }

// Run calls Open only on a window from the factory; a progress given here is used as it comes.
void PngWriter::UseProgress(std::unique_ptr<OperationProgress> progress) { m_progress = std::move(progress); }

PngWriter::PngWriter()
    : m_window(kWindowSize, 0), m_ring(kRingSize, 0), m_chunk(kChunkSize, 0)
{
}

PngWriter::~PngWriter()
{
    if (m_progress) m_progress->Close();
}

void PngWriter::SetImage(const BYTE* pixels, int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 24) throw LoadStringId(IDS_PNG_WRITER_24_BITS_ONLY);
    if (!pixels || width <= 0 || height <= 0) throw LoadStringId(IDS_PNG_EMPTY_IMAGE);
    // The casts come before the product, so that it is not computed in int.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    try {
        m_pixels.assign(pixels, pixels + bytes);
    } catch (const std::bad_alloc&) {
        throw LoadStringId(IDS_PNG_NO_MEMORY_PIXELS);
    }
    m_width = width;
    m_height = height;
    m_bitsPerPixel = 24;
    m_bytesPerPixel = 3.0;
    m_alpha = 0;
}

void PngWriter::MergeAlpha(const BYTE* mask, int width, int height, int bitsPerPixel)
{
    // The m_alpha test turns away a second mask: the loop below reads three bytes per pixel, but
    // merged pixels have four.
    if (m_pixels.empty() || m_alpha || !mask || width != m_width || height != m_height || bitsPerPixel != 8) return;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<BYTE> merged;
    try {
        merged.resize(n * 4);
    } catch (const std::bad_alloc&) {
        throw LoadStringId(IDS_PNG_NO_MEMORY_ALPHA_BUFFER);
    }
    // Pixel 2 moves from bytes 6..8 to 8..10, and its mask byte goes to 11.
    for (std::size_t i = 0; i < n; ++i) {
        merged[4 * i] = m_pixels[3 * i];
        merged[4 * i + 1] = m_pixels[3 * i + 1];
        merged[4 * i + 2] = m_pixels[3 * i + 2];
        merged[4 * i + 3] = mask[i];
    }
    m_pixels.swap(merged);
    m_bytesPerPixel += 1.0;
    m_alpha = 1;
}

BOOL PngWriter::Write(const CString& path) { return Write(PathFromCString(path)); }

BOOL PngWriter::Write(const std::filesystem::path& path)
{
    if (m_pixels.empty()) throw LoadStringId(IDS_PNG_EMPTY_IMAGE);
    std::unique_ptr<AtomicFileWriter> file;
    try {
        // Only a failure to create the file gives FALSE; later ones are thrown.
        file = std::make_unique<AtomicFileWriter>(path);
    } catch (const CException&) {
        return FALSE;
    }
    try {
        Run([&](const BYTE* data, std::size_t n) { file->File().Write(data, static_cast<UINT>(n)); });
        // Reached only when Run has delivered the whole image, as a cancel or an error leaves by
        // exception.
        file->Commit();
    } catch (const CString&) {
        file.reset();  // the unfinished file goes
        throw;
    } catch (const CException& e) {
        file.reset();
        char message[255];
        if (!e.GetErrorMessage(message, sizeof message)) throw LoadStringId(IDS_PNG_WRITE_ERROR);
        throw CString(message);
    }
    return TRUE;
}

std::vector<BYTE> PngWriter::Encode()
{
    if (m_pixels.empty()) throw LoadStringId(IDS_PNG_EMPTY_IMAGE);
    std::vector<BYTE> bytes;
    Run([&](const BYTE* data, std::size_t n) { bytes.insert(bytes.end(), data, data + n); });
    return bytes;
}

void PngWriter::PrepareCompressor()
{
    try {
        m_distanceCoder = std::make_unique<PngHuffmanEncoder>();
        m_literalCoder = std::make_unique<PngHuffmanEncoder>();
        m_codeLengthCoder = std::make_unique<PngHuffmanEncoder>();
        m_nodeNext.assign(kWindowSize, -1);
        m_nodePrev.assign(kWindowSize, -1);
        m_nodeBucket.assign(kWindowSize, -1);
        m_heads.assign(kWindowSize, -1);
        m_block.assign(kBlockCapacity, 0);
        // Holds the pixel bytes alone; FeedByte supplies the filter byte of each row itself.
        m_rowBuffer.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_bytesPerPixel), 0);
    } catch (const std::bad_alloc&) {
        throw LoadStringId(IDS_PNG_NO_MEMORY_BLOCK);
    }
}

void PngWriter::Run(const std::function<void(const BYTE*, std::size_t)>& out)
{
    m_out = out;
    PrepareCompressor();
    std::fill(m_chunk.begin(), m_chunk.end(), 0);
    m_chunkLength = 0;
    m_bitPosition = 0;

    m_out(kSignature, sizeof kSignature);

    BYTE header[4 + 4 + 13 + 4];
    PutBigEndian(header, 13);
    std::memcpy(header + 4, "IHDR", 4);
    PutBigEndian(header + 8, static_cast<std::uint32_t>(m_width));
    PutBigEndian(header + 12, static_cast<std::uint32_t>(m_height));
    header[16] = 8;
    header[17] = m_alpha ? 6 : 2;
    header[18] = header[19] = header[20] = 0;
    // The CRC covers the type and the 13 data bytes, 17 in all, but not the length field.
    PutBigEndian(header + 21, PngCrc32::Of(header + 4, 17));
    m_out(header, sizeof header);

    WriteTextChunks();

    // Must precede ResetCompressor, which already feeds the first image bytes into the sum.
    m_adler.Reset();
    StartChunk("IDAT");
    ResetCompressor();
    // The zlib header: Deflate with a 32 KB window, and a second byte that makes the pair a
    // multiple of 31 (0x789C = 30876 = 996 x 31).
    m_chunk[0] = 0x78;
    m_chunk[1] = 0x9C;
    m_chunkLength = 2;

    if (!m_progress && Factory()) {
        m_progress = Factory()();
        if (m_progress && !m_progress->Open(0, 0, 100)) m_progress.reset();
    }
    // Filling the ring may already have reported a percentage to a progress set by UseProgress; -1
    // lets the 0 through again.
    m_progressShown = -1;
    SetProgress(0);
    m_stepsSincePoll = 0;

    // Each block is parsed in full first, because its codes depend on the counts and must be sent
    // before the data.
    for (;;) {
        PollCancel();
        m_literalCoder->Clear();
        m_distanceCoder->Clear();
        const BOOL last = FillBlock();
        m_literalCoder->BuildCodes(15);
        m_distanceCoder->BuildCodes(15);
        WriteBlockHeader(last);
        WriteBlockData();
        if (last) break;
    }
    SetProgress(100);

    // Closes the last, partly filled byte, since the Adler-32 starts on a byte boundary.
    NextByte();
    // With 8188 bytes or more in the buffer, the four check bytes go into a further IDAT chunk.
    if (m_chunkLength + 4 >= kChunkSize) FlushChunk();
    PutBigEndian(&m_chunk[m_chunkLength], m_adler.Value());
    m_chunkLength += 4;
    FlushChunk();

    StartChunk("IEND");
    FlushChunk();
    m_out = nullptr;
}

void PngWriter::WriteTextChunks()
{
    const std::pair<const char*, const CString*> texts[] = {
        {"Title", &m_title},         {"Author", &m_author},   {"Description", &m_description},
        {"Copyright", &m_copyright}, {"Software", &m_software}, {"Disclaimer", &m_disclaimer},
        {"Warning", &m_warning},     {"Source", &m_source},   {"Comment", &m_comment}};
    for (const auto& [keyword, value] : texts) {
        if (value->IsEmpty()) continue;
        const std::size_t keyLength = std::strlen(keyword);
        const std::size_t textLength = static_cast<std::size_t>(value->GetLength());
        if (keyLength > 79) throw CString("tEXt Keyword Too Long");
        // A text is not split over chunks: under "Comment" it may have at most 8192 - 7 - 1 = 8184
        // characters.
        if (keyLength + 1 + textLength > static_cast<std::size_t>(kChunkSize)) throw CString("tEXt Value Too Long");
        StartChunk("tEXt");
        std::memcpy(m_chunk.data(), keyword, keyLength);
        m_chunk[keyLength] = 0;
        std::memcpy(m_chunk.data() + keyLength + 1, value->GetString(), textLength);
        m_chunkLength = static_cast<int>(keyLength + 1 + textLength);
        FlushChunk();
    }
}

// Only notes the type, which stays for later chunks until changed; FlushChunk does the writing.
void PngWriter::StartChunk(const char type[4]) { std::memcpy(m_chunkType, type, 4); }

void PngWriter::FlushChunk()
{
    BYTE head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(m_chunkLength));
    std::memcpy(head + 4, m_chunkType, 4);
    std::uint32_t crc = PngCrc32::Update(0xFFFFFFFFu, head + 4, 4);
    m_out(head, 8);
    if (m_chunkLength > 0) {
        crc = PngCrc32::Update(crc, m_chunk.data(), static_cast<std::size_t>(m_chunkLength));
        m_out(m_chunk.data(), static_cast<std::size_t>(m_chunkLength));
    }
    BYTE tail[4];
    PutBigEndian(tail, ~crc);
    m_out(tail, 4);
    m_bitPosition = 0;
    m_chunkLength = 0;
    // PutBits ORs its bits in, so the buffer has to be zero.
    std::fill(m_chunk.begin(), m_chunk.end(), 0);
}

// Writes the low n bits of value, lowest first. With six bits of a byte used, the four bits of 13
// (1101) split: 01 fills the top of this byte, 11 starts the next. A full byte stays at position 8
// until more bits come.
void PngWriter::PutBits(unsigned value, int n)
{
    while (n > 0) {
        if (m_bitPosition == 8) NextByte();
        const int k = std::min(n, 8 - m_bitPosition);
        m_chunk[static_cast<std::size_t>(m_chunkLength)] |=
            static_cast<BYTE>((value & ((1u << k) - 1)) << m_bitPosition);
        m_bitPosition += k;
        value >>= k;
        n -= k;
    }
}

void PngWriter::NextByte()
{
    if (m_bitPosition == 0) return;
    if (++m_chunkLength == kChunkSize) {
        FlushChunk();
        StartChunk("IDAT");
    }
    m_chunk[static_cast<std::size_t>(m_chunkLength)] = 0;
    m_bitPosition = 0;
}

// Delivers the uncompressed stream: a 0 before each row, then its bytes, and -1 from the end on.
// Each byte enters the Adler sum here, once, however it is compressed later.
int PngWriter::FeedByte()
{
    if (m_endFlag) return -1;
    if (m_column >= m_rowBuffer.size()) {
        if (++m_currentRow >= m_height) {
            m_endFlag = 1;
            return -1;
        }
        SetProgress(static_cast<int>(static_cast<long long>(m_currentRow) * 100 / m_height));
        std::memcpy(m_rowBuffer.data(), m_pixels.data() + static_cast<std::size_t>(m_currentRow) * m_rowBuffer.size(),
                    m_rowBuffer.size());
        m_column = 0;
        m_adler.Add(0);  // filter type None
        return 0;
    }
    const BYTE b = m_rowBuffer[m_column++];
    m_adler.Add(b);
    return b;
}

void PngWriter::SetProgress(int percent)
{
    if (!m_progress || percent == m_progressShown) return;
    m_progressShown = percent;
    m_progress->SetPos(percent);
}

void PngWriter::PollCancel()
{
    // The exception unwinds Run, and Write then discards its unfinished file.
    if (m_progress && m_progress->PollCancel()) throw LoadStringId(IDS_PNG_CANCELLED);
}
