/*
 * Writes and reads tagged blocks through a borrowed CFile. The typed calls on both sides go
 * through Raw, so values are stored in the machine's own byte layout, and the reader's bounds
 * check sits in one place. A reader calls NextBlock first, then either reads the payload or calls
 * SkipBlockBody.
 */
#include "color/block_io.h"

#include <cstring>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file.h"

void BlockWriter::BeginBlock(int level)
{
    Raw("DEB", 3);
    Int(level);
    Int(0);
}

void BlockWriter::EndBlock() { Raw("FIN", 3); }
void BlockWriter::Int(int v) { Raw(&v, sizeof v); }
void BlockWriter::Float(float v) { Raw(&v, sizeof v); }
void BlockWriter::Double(double v) { Raw(&v, sizeof v); }
void BlockWriter::Raw(const void* data, UINT size)
{
    if (size) m_file->Write(data, size);
}

std::uint64_t BlockReader::Remaining() const
{
    const std::uint64_t length = m_file->GetLength();
    const std::uint64_t position = m_file->GetPosition();
    // A position beyond the end gives 0, since the unsigned subtraction would wrap to a huge
    // count.
    return position < length ? length - position : 0;
}

void BlockReader::Raw(void* data, UINT size)
{
    // Checked before reading, so an oversized request leaves the destination untouched.
    if (size > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
    const UINT got = size ? m_file->Read(data, size) : 0;
    if (got != size) throw CArchiveException(CArchiveException::endOfFile);
    m_lastCount = static_cast<int>(got);
}

int BlockReader::Int()
{
    int v = 0;
    Raw(&v, sizeof v);
    return v;
}

float BlockReader::Float()
{
    float v = 0;
    Raw(&v, sizeof v);
    return v;
}

double BlockReader::Double()
{
    double v = 0;
    Raw(&v, sizeof v);
    return v;
}

bool BlockReader::NextBlock()
{
    char mark[3];
    Raw(mark, 3);
    if (std::memcmp(mark, "FIN", 3) == 0) return false;
    // Any other three bytes open a block.
    m_level = Int();
    m_length = Int();
    return true;
}

void BlockReader::SkipBlockBody()
{
    // The sign is tested before the cast, and the length is bounded before the buffer is
    // allocated.
    if (m_length < 0 || static_cast<std::uint64_t>(m_length) > Remaining())
        throw CArchiveException(CArchiveException::endOfFile);
    std::vector<char> skip(static_cast<size_t>(m_length));
    if (m_length) Raw(skip.data(), static_cast<UINT>(m_length));
    else m_lastCount = 0;
}
