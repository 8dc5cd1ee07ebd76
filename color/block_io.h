#pragma once
// Tagged attribute blocks on a plain file: "DEB", an int level, an int length
// (written 0), a payload, "FIN".  Every read is bounded by what remains in the
// file: a short read or a length beyond the end raises CArchiveException
// (endOfFile) instead of reading past the data or looping for ever.

#include <cstdint>

#include "platform/types.h"

class CFile;

class BlockWriter {
public:
    explicit BlockWriter(CFile* file) : m_file(file) {}
    void BeginBlock(int level);  // "DEB", level, 0
    void EndBlock();             // "FIN"
    void Int(int v);
    void Float(float v);
    void Double(double v);
    void Raw(const void* data, UINT size);

private:
    CFile* m_file;
};

class BlockReader {
public:
    explicit BlockReader(CFile* file) : m_file(file) {}
    // Reads the next mark: false at "FIN", else reads the level and the length.
    bool NextBlock();
    int Level() const { return m_level; }
    int Length() const { return m_length; }
    int Int();
    float Float();
    double Double();
    void Raw(void* data, UINT size);
    // Discards the number of bytes the block's length announces.
    void SkipBlockBody();
    // Bytes that remain in the file.
    std::uint64_t Remaining() const;
    // Byte count of the last read.
    int LastCount() const { return m_lastCount; }

private:
    CFile* m_file;
    int m_level = 0;
    int m_length = 0;
    int m_lastCount = 0;
};
