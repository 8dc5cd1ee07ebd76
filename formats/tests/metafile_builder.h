#pragma once
// Enhanced and Windows metafiles built record by record from the published
// layouts, for the import's tests.

#include <cstdint>
#include <string>
#include <vector>

// EMF: a header record, then records of 32-bit words, then EMR_EOF.
class EmfBuilder {
public:
    // frame in hundredths of a millimetre (left, top, right, bottom).
    explicit EmfBuilder(int frameRight = 2540, int frameBottom = 2540);
    // The reference device's size in pixels and millimetres (a screen of
    // 96 pixels an inch unless set).
    EmfBuilder& Device(int pixelsX, int pixelsY, int millimetresX, int millimetresY);
    EmfBuilder& Record(std::uint32_t type, const std::vector<std::int32_t>& words);
    // A record of raw bytes after the type and size.
    EmfBuilder& Raw(std::uint32_t type, const std::vector<std::uint8_t>& bytes);
    // A POLY* record with 32-bit (or 16-bit for the *16 types) points.
    EmfBuilder& Poly(std::uint32_t type, const std::vector<std::pair<int, int>>& points);
    EmfBuilder& Text(int x, int y, const std::u16string& text);
    // The font of that handle made, then selected.
    EmfBuilder& Font(int height, const std::u16string& face, std::uint32_t handle = 1);
    std::vector<std::uint8_t> Finish(bool withEof = true);

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_records = 1;
};

// WMF: the placeable header (when given units per inch), the metafile
// header, records of 16-bit words (the function, then its parameters as
// the layout orders them).
class WmfBuilder {
public:
    WmfBuilder(int unitsPerInch, int left, int top, int right, int bottom);  // placeable
    WmfBuilder();                                                            // plain
    WmfBuilder& Record(std::uint16_t function, const std::vector<std::int16_t>& params);
    WmfBuilder& RecordBytes(std::uint16_t function, const std::vector<std::uint8_t>& params);
    std::vector<std::uint8_t> Finish();

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_header = 0;
    std::uint32_t m_largest = 0;
};

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v);
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v);
