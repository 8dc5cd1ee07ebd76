#pragma once
// Buffered character reading of a reader's text file: one character at a
// time as the scanners want it, read from the file in large blocks (a CR LF
// pair arrives as one line feed, as the text file gives it).

#include <functional>
#include <vector>

#include "formats/fichier_imp.h"

class CharSource {
public:
    explicit CharSource(CFichierImp& reader) : m_reader(reader), m_buffer(64 * 1024) {}

    // The next character as 0..255, or -1 at the end of the file.
    int Get()
    {
        if (m_pos == m_len && !Fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }
    int Peek()
    {
        if (m_pos == m_len && !Fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos]);
    }
    // Gives the last character back (only one, right after Get).
    void Unget()
    {
        if (m_pos > 0)
            --m_pos;
    }
    // Forgets what was read ahead (after the file was moved back).
    void Reset()
    {
        m_pos = m_len = 0;
        m_total = 0;
        m_end = false;
    }
    // Called as each block is read, with the bytes read so far: false ends
    // the reading there, as the end of the file would.
    void OnBlock(std::function<bool(unsigned long long)> onBlock) { m_onBlock = std::move(onBlock); }
    // Bytes handed out so far.
    unsigned long long Consumed() const { return m_total - (m_len - m_pos); }

private:
    bool Fill()
    {
        if (m_end || !m_reader.m_file.IsOpen())
            return false;
        const UINT got = m_reader.m_file.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
        if (got == 0) {
            m_end = true;
            return false;
        }
        m_pos = 0;
        m_len = got;
        m_total += got;
        if (m_onBlock && !m_onBlock(m_total)) {
            m_end = true;
            m_len = 0;
            return false;
        }
        return true;
    }

    CFichierImp& m_reader;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    unsigned long long m_total = 0;
    bool m_end = false;
    std::function<bool(unsigned long long)> m_onBlock;
};
