#include "formats/postscript/ps_reader.h"

namespace {
constexpr std::size_t kChunk = 64 * 1024;
}

PsByteReader::PsByteReader(std::vector<BYTE> bytes) : m_memory(true), m_buffer(std::move(bytes))
{
    m_end = m_buffer.size();
}

bool PsByteReader::Open(const std::filesystem::path& path, CFileException* error)
{
    Close();
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite, error))
        return false;
    m_buffer.assign(kChunk, 0);
    m_pos = m_end = m_consumed = 0;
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
    const UINT got = m_file.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    m_end = got;
    return got > 0;
}

void PsByteReader::SeekToBegin()
{
    if (m_memory) {
        m_pos = 0;
        return;
    }
    if (!m_file.IsOpen())
        return;
    m_file.SeekToBegin();
    m_pos = m_end = m_consumed = 0;
}
