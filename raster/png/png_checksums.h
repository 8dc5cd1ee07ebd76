#pragma once
// The two check values of a PNG file: the CRC-32 that closes every chunk
// (reflected polynomial 0xEDB88320) and the Adler-32 that closes the
// compressed image data (modulus 65521).

#include <cstddef>
#include <cstdint>

class PngCrc32 {
public:
    // Feeds bytes into a running value that starts at 0xFFFFFFFF; the
    // chunk's check value is the complement of the result.
    static std::uint32_t Update(std::uint32_t crc, const unsigned char* data, std::size_t n);
    // The finished check value of one buffer.
    static std::uint32_t Of(const unsigned char* data, std::size_t n) { return ~Update(0xFFFFFFFFu, data, n); }
};

class PngAdler32 {
public:
    void Reset() { m_a = 1; m_b = 0; }
    void Add(unsigned char byte)
    {
        m_a += byte;
        if (m_a >= kModulus) m_a -= kModulus;
        m_b += m_a;
        if (m_b >= kModulus) m_b -= kModulus;
    }
    void Add(const unsigned char* data, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) Add(data[i]);
    }
    std::uint32_t Value() const { return (m_b << 16) | m_a; }

private:
    static constexpr std::uint32_t kModulus = 65521;
    std::uint32_t m_a = 1;
    std::uint32_t m_b = 0;
};
