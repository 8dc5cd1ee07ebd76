#pragma once
// A buffered byte reader over a file for the PostScript import: the header
// scan and the tokenizer read one byte at a time, served from a buffer.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/file.h"

class PsByteReader {
public:
    PsByteReader() = default;
    // A reader over bytes in memory (tests, the fuzz target).
    explicit PsByteReader(std::vector<BYTE> bytes);

    // Opens the file for reading; false when it cannot be opened.
    bool Open(const std::filesystem::path& path, CFileException* error = nullptr);
    void Close();
    bool IsOpen() const { return m_memory || m_file.IsOpen(); }

    // The next byte, or -1 at the end.  A read error throws CFileException.
    int Get()
    {
        if (m_pos < m_end)
            return m_buffer[m_pos++];
        return Fill() ? m_buffer[m_pos++] : -1;
    }
    // The next byte without consuming it, or -1.
    int Peek()
    {
        if (m_pos < m_end)
            return m_buffer[m_pos];
        return Fill() ? m_buffer[m_pos] : -1;
    }
    // Back to the first byte (of the PostScript section of a DOS EPS file).
    void SeekToBegin();
    // Back to a position this reader delivered before (Position()).
    void SeekTo(std::size_t position);
    // A DOS EPS file (a binary header giving where its PostScript lies,
    // followed by TIFF or metafile previews) is read from its PostScript
    // section only; true when the file had such a header.  Reading starts
    // again at the beginning of what is read.
    bool SkipBinaryHeader();
    // Called as each block of the file is read, with the bytes read so far:
    // false ends the reading there, as the end of the file would.
    void OnBlock(std::function<bool(std::size_t)> onBlock) { m_onBlock = std::move(onBlock); }
    // Bytes consumed so far.
    std::size_t Position() const { return m_consumed + m_pos; }

private:
    bool Fill();

    CFile m_file;
    bool m_memory = false;
    std::vector<BYTE> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_consumed = 0;  // bytes of the buffers before the current one
    std::size_t m_begin = 0;     // where reading starts
    std::size_t m_limit = static_cast<std::size_t>(-1);  // where it ends
    std::function<bool(std::size_t)> m_onBlock;
};
