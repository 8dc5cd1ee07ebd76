/*
 * Assembles EMF and WMF files in memory for the import tests to read back. A builder's constructor
 * writes the header with zeros where totals belong, chained calls append records to the same byte
 * vector, and Finish appends the closing record (optional for EMF), fills in the totals and
 * returns a copy. Finish comes last, since its totals cover only what was appended before it.
 * Record contents are not checked, which lets tests write damaged records on purpose.
 */
#include "formats/tests/metafile_builder.h"

#include <algorithm>

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    // Low byte first; bits above the sixteenth are dropped, so a negative coordinate cast to
    // unsigned keeps its 16-bit two's complement form: -1 becomes FF FF.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

namespace {

// Overwrites four bytes in place, low byte first; at + 3 must already lie inside the vector, as
// nothing is grown here.
void Patch32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

EmfBuilder::EmfBuilder(int frameRight, int frameBottom)
{
    Put32(m_bytes, 1);    // EMR_HEADER
    Put32(m_bytes, 108);  // size
    for (int v : {0, 0, -1, -1})  // bounds: not known
        Put32(m_bytes, static_cast<std::uint32_t>(v));
    for (int v : {0, 0, frameRight, frameBottom})
        Put32(m_bytes, static_cast<std::uint32_t>(v));
    Put32(m_bytes, 0x464D4520);  // " EMF"
    Put32(m_bytes, 0x10000);     // version
    Put32(m_bytes, 0);           // bytes (patched)
    Put32(m_bytes, 0);           // records (patched)
    // Stays 1 whatever objects the records create; a test that needs a larger count changes byte
    // 56 of the finished file itself.
    Put16(m_bytes, 1);           // handles
    Put16(m_bytes, 0);
    Put32(m_bytes, 0);  // description
    Put32(m_bytes, 0);
    Put32(m_bytes, 0);  // palette entries
    // The reference device: a screen of 96 pixels an inch (1920 by 960
    // pixels over 508 by 254 millimetres).
    Put32(m_bytes, 1920);  // device pixels
    Put32(m_bytes, 960);
    Put32(m_bytes, 508);  // device millimetres
    Put32(m_bytes, 254);
    // The fields above end at byte 88; twenty zero bytes bring the header to the 108 it declares,
    // so the first record starts where a reader expects it.
    while (m_bytes.size() < 108)
        m_bytes.push_back(0);
}

// The four offsets are fixed places in the header, so this may be called before or after records
// are added, as long as Finish has not yet returned its copy.
EmfBuilder& EmfBuilder::Device(int pixelsX, int pixelsY, int millimetresX, int millimetresY)
{
    Patch32(m_bytes, 72, static_cast<std::uint32_t>(pixelsX));
    Patch32(m_bytes, 76, static_cast<std::uint32_t>(pixelsY));
    Patch32(m_bytes, 80, static_cast<std::uint32_t>(millimetresX));
    Patch32(m_bytes, 84, static_cast<std::uint32_t>(millimetresY));
    return *this;
}

EmfBuilder& EmfBuilder::Record(std::uint32_t type, const std::vector<std::int32_t>& words)
{
    Put32(m_bytes, type);
    // The size counts the type and size words too: one parameter gives 8 + 4 = 12 bytes.
    Put32(m_bytes, static_cast<std::uint32_t>(8 + 4 * words.size()));
    for (std::int32_t w : words)
        Put32(m_bytes, static_cast<std::uint32_t>(w));
    ++m_records;
    return *this;
}

// The size is written as given, without padding, so callers keep the length a multiple of four;
// Poly and Text pad their own bodies.
EmfBuilder& EmfBuilder::Raw(std::uint32_t type, const std::vector<std::uint8_t>& bytes)
{
    Put32(m_bytes, type);
    Put32(m_bytes, static_cast<std::uint32_t>(8 + bytes.size()));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    ++m_records;
    return *this;
}

EmfBuilder& EmfBuilder::Poly(std::uint32_t type, const std::vector<std::pair<int, int>>& points)
{
    const bool small = type >= 85 && type <= 91;
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);  // bounds
    Put32(b, static_cast<std::uint32_t>(points.size()));
    for (const auto& [x, y] : points) {
        if (small) {
            Put16(b, static_cast<std::uint32_t>(x));
            Put16(b, static_cast<std::uint32_t>(y));
        } else {
            Put32(b, static_cast<std::uint32_t>(x));
            Put32(b, static_cast<std::uint32_t>(y));
        }
    }
    while (b.size() % 4)
        b.push_back(0);
    return Raw(type, b);
}

EmfBuilder& EmfBuilder::Text(int x, int y, const std::u16string& text)
{
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);       // bounds
    Put32(b, 1);           // graphics mode
    Put32(b, 0);           // scales
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(x));
    Put32(b, static_cast<std::uint32_t>(y));
    Put32(b, static_cast<std::uint32_t>(text.size()));
    // 8 bytes of type and size plus the 68 bytes of fixed fields written here; adding or removing
    // a field moves the string and changes this number.
    Put32(b, 76);  // string offset from the record start
    Put32(b, 0);   // options
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    Put32(b, 0);  // dx offset
    for (char16_t c : text)
        Put16(b, c);
    // An odd number of characters leaves the body two bytes short of a 32-bit boundary: "H" takes
    // 68 + 2 bytes, padded to 72.
    while (b.size() % 4)
        b.push_back(0);
    return Raw(84, b);
}

EmfBuilder& EmfBuilder::Font(int height, const std::u16string& face, std::uint32_t handle)
{
    std::vector<std::uint8_t> b;
    Put32(b, handle);  // object index
    Put32(b, static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    for (int i = 0; i < 8; ++i)
        b.push_back(0);
    // The face name fills exactly 32 UTF-16 units: shorter names are padded with zeros, longer
    // ones cut.
    for (std::size_t i = 0; i < 32; ++i)
        Put16(b, i < face.size() ? face[i] : 0);
    // Adds two records to the count, the creation and the selection of the same handle.
    return Raw(82, b).Record(37, {static_cast<std::int32_t>(handle)});
}

std::vector<std::uint8_t> EmfBuilder::Finish(bool withEof)
{
    if (withEof)
        Record(14, {0, 16, 20});
    Patch32(m_bytes, 48, static_cast<std::uint32_t>(m_bytes.size()));
    Patch32(m_bytes, 52, m_records);
    return m_bytes;
}

WmfBuilder::WmfBuilder(int unitsPerInch, int left, int top, int right, int bottom)
{
    Put32(m_bytes, 0x9AC6CDD7);
    Put16(m_bytes, 0);
    for (int v : {left, top, right, bottom})
        Put16(m_bytes, static_cast<std::uint32_t>(v));
    Put16(m_bytes, static_cast<std::uint32_t>(unitsPerInch));
    Put32(m_bytes, 0);
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words written so far, so it must be computed
    // before it is appended itself.
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<std::uint16_t>(m_bytes[i] | (m_bytes[i + 1] << 8));
    Put16(m_bytes, sum);
    // 22 here, the length of the placeable header; Finish measures its offsets and the file size
    // from this point.
    m_header = m_bytes.size();
    Put16(m_bytes, 1);
    Put16(m_bytes, 9);
    Put16(m_bytes, 0x0300);
    Put32(m_bytes, 0);  // size in words (patched)
    Put16(m_bytes, 8);  // objects
    Put32(m_bytes, 0);  // largest record
    Put16(m_bytes, 0);
}

WmfBuilder::WmfBuilder()
{
    m_header = 0;
    Put16(m_bytes, 1);
    Put16(m_bytes, 9);
    Put16(m_bytes, 0x0300);
    Put32(m_bytes, 0);
    Put16(m_bytes, 8);
    Put32(m_bytes, 0);
    Put16(m_bytes, 0);
}

WmfBuilder& WmfBuilder::Record(std::uint16_t function, const std::vector<std::int16_t>& params)
{
    // WMF sizes count 16-bit words: two for the size, one for the function, then the parameters.
    Put32(m_bytes, static_cast<std::uint32_t>(3 + params.size()));
    m_largest = std::max<std::uint32_t>(m_largest, static_cast<std::uint32_t>(3 + params.size()));
    Put16(m_bytes, function);
    for (std::int16_t p : params)
        Put16(m_bytes, static_cast<std::uint16_t>(p));
    return *this;
}

WmfBuilder& WmfBuilder::RecordBytes(std::uint16_t function, const std::vector<std::uint8_t>& params)
{
    std::vector<std::uint8_t> p = params;
    // Sizes are in whole words, so an odd byte count gets a zero byte: 5 bytes become 6, a record
    // of 6 words.
    if (p.size() % 2)
        p.push_back(0);
    Put32(m_bytes, static_cast<std::uint32_t>(3 + p.size() / 2));
    m_largest = std::max<std::uint32_t>(m_largest, static_cast<std::uint32_t>(3 + p.size() / 2));
    Put16(m_bytes, function);
    m_bytes.insert(m_bytes.end(), p.begin(), p.end());
    return *this;
}

std::vector<std::uint8_t> WmfBuilder::Finish()
{
    // The terminator goes in first, so the size counts its 3 words and the largest record is at
    // least 3.
    Record(0x0000, {});
    Patch32(m_bytes, m_header + 6, static_cast<std::uint32_t>((m_bytes.size() - m_header) / 2));
    Patch32(m_bytes, m_header + 12, m_largest);  // the largest record, in words
    return m_bytes;
}
