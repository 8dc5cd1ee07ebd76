#pragma once
// PngWriter: writes 24-bit colour images, with an optional alpha plane and
// nine text values, as PNG files.  Failures are thrown as a CString carrying
// their text; a file that cannot be written completely is not left behind.

#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class PngWriter {
public:
    // Text values, written as tEXt chunks in this order under the keywords
    // "Title", "Author", "Description", "Copyright", "Software",
    // "Disclaimer", "Warning", "Source" and "Comment"; empty ones are left out.
    CString m_title, m_author, m_description, m_copyright, m_software, m_disclaimer, m_warning, m_source,
        m_comment;

    // rows: height rows of width x 3 bytes (red, green, blue). Throws
    // "Image 24 bits couleur seulement pour le PNG" unless bitsPerPixel is
    // 24, "Image vide. Aucun PNG de créer" without rows.
    void SetImage(const BYTE* rows, int width, int height, int bitsPerPixel);
    // alpha: height rows of width bytes. Does nothing unless the writer holds
    // an image of that size and depth is 8; then every pixel gets its alpha.
    void SetAlpha(const BYTE* alpha, int width, int height, int depth);
    // Signature, header, texts, compressed image data, end.
    void WriteFile(const CString& path);
    // The same bytes in memory.
    std::vector<BYTE> Encode() const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Channels() const { return m_channels; }

private:
    std::vector<BYTE> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
};
