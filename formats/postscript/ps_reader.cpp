/*
 * Serves bytes one at a time from memory or from a file read in blocks, within the section from
 * m_begin to m_limit. Get and Peek call Fill when the buffer runs out, and Fill adds the finished
 * block to m_consumed, so Position stays an offset from the start of the file. SkipBinaryHeader
 * sets the section and expects a reader that still stands at the start.
 */
#include "formats/postscript/ps_reader.h"

namespace {
constexpr std::size_t kChunk = 64 * 1024;
}

PsByteReader::PsByteReader(std::vector<BYTE> bytes) : m_memory(true), m_buffer(std::move(bytes))
{
    m_end = m_buffer.size();
}

bool PsByteReader::SkipBinaryHeader()
{
    BYTE h[12];
    int n = 0;
    for (; n < 12; ++n) {
        const int c = Get();
        if (c < 0)
            break;
        h[n] = static_cast<BYTE>(c);
    }
    bool binary = false;
    if (n == 12 && h[0] == 0xC5 && h[1] == 0xD0 && h[2] == 0xD3 && h[3] == 0xC6) {
        auto le = [&](int at) {
            // Lowest byte first: 1E 00 00 00 gives 30.
            return static_cast<std::size_t>(h[at]) | static_cast<std::size_t>(h[at + 1]) << 8 |
                   static_cast<std::size_t>(h[at + 2]) << 16 | static_cast<std::size_t>(h[at + 3]) << 24;
        };
        const std::size_t offset = le(4), length = le(8);
        const std::size_t size = m_memory ? m_buffer.size() : static_cast<std::size_t>(m_file.GetLength());
        if (offset >= 12 && offset <= size) {
            m_begin = offset;
            // A length past the end is cut: size 1000, offset 30 and length 5000 give a limit of
            // 1000.
            m_limit = offset + std::min(length, size - offset);
            binary = true;
        }
    }
    // The probe consumed up to 12 bytes, so the reader rewinds with or without a header.
    SeekToBegin();
    return binary;
}

bool PsByteReader::Open(const std::filesystem::path& path, CFileException* error)
{
    Close();
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite, error))
        return false;
    m_buffer.assign(kChunk, 0);
    m_pos = m_end = m_consumed = 0;
    // A section set for an earlier file must not carry over.
    m_begin = 0;
    m_limit = static_cast<std::size_t>(-1);
    return true;
}

void PsByteReader::Close()
{
    if (m_file.IsOpen())
        m_file.Abort();
    if (!m_memory) {
        m_buffer.clear();
        m_pos = m_end = m_consumed = 0;
    }
}

bool PsByteReader::Fill()
{
    if (m_memory || !m_file.IsOpen())
        return false;
    m_consumed += m_end;
    m_pos = m_end = 0;
    if (m_consumed >= m_limit)
        return false;
    const std::size_t want = std::min(m_buffer.size(), m_limit - m_consumed);
    const UINT got = m_file.Read(m_buffer.data(), static_cast<UINT>(want));
    // Returning before m_end is set leaves the buffer empty, so Get reports the end.
    if (got > 0 && m_onBlock && !m_onBlock(m_consumed + got))
        return false;
    m_end = got;
    return got > 0;
}

void PsByteReader::SeekToBegin()
{
    if (m_memory) {
        m_pos = std::min(m_begin, m_buffer.size());
        m_end = std::min(m_buffer.size(), m_limit);
        return;
    }
    if (!m_file.IsOpen())
        return;
    m_file.Seek(static_cast<LONGLONG>(m_begin), CFile::begin);
    m_pos = m_end = 0;
    m_consumed = m_begin;
}

void PsByteReader::SeekTo(std::size_t position)
{
    // Rereads from the beginning, so the cost grows with the position.
    SeekToBegin();
    while (Position() < position && Get() >= 0) {
    }
}
