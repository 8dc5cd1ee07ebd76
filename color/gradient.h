#pragma once
// SGradient: the gradient fill of a shape: colour stops, a kind (linear,
// circular, rectangular or a tiled image), an angle and a banding level.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/archive.h"
#include "platform/types.h"

class CFile;
class CDC;
class DeviceMap;
class RasterImage;

// The texture of an image gradient: pixel rows as stored in files.
struct SGradientImage {
    bool allocated = false;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int colorOrder = 0;
    int viewPerspective = 1;  // 1 top-down rows, 4 bottom-up rows
    int xResolution = 0;
    int yResolution = 0;
    std::vector<BYTE> palette;            // 1024 bytes for 8 bits per pixel or less
    std::vector<std::vector<BYTE>> rows;  // height rows of RowBytes() bytes

    // Bytes of one row: bits per pixel / 8 x width, rounded up.
    int RowBytes() const;
    void Create(int w, int h, int bpp, int order, const std::vector<BYTE>* pal, int perspective);
    void Release();
    void FlipVertical();
    void ReverseHorizontal();
};

// The texture as a raster image, top row first (null when it holds no pixels).
std::unique_ptr<RasterImage> GradientTextureImage(const SGradientImage& image);

class SGradient : public CObject {
    DECLARE_SERIAL(SGradient)

public:
    // One colour stop, stored raw as 16 bytes.
    struct ColorDisplay {
        double m_position = 0.0;
        COLORREF m_color = 0;
        std::int32_t m_reserved = 0;
    };
    static_assert(sizeof(ColorDisplay) == 16, "a stop is a 16-byte record");

    enum Kind { Linear = 0, Circular = 1, OldRectangular = 2, Rectangular = 4, Image = 5 };

    SGradient();
    SGradient(const SGradient& other);
    SGradient& operator=(const SGradient&) = delete;
    ~SGradient() override;

    void Serialize(CArchive& ar) override;
    // Reads tagged blocks up to the end tag; returns 0.
    virtual int ReadFromFile(CFile* file, int* count);
    virtual void WriteToFile(CFile* file, int flag);

    SGradient* Clone() const;
    void CopyFrom(const SGradient& source);
    void BuildColorRamp(int length, int r1, int g1, int b1, int r2, int g2, int b2,
                        std::vector<DWORD>* ramp, BOOL append) const;
    static RECT GetRampBounds(RECT rect);
    void Mirror(BOOL leftToRight, BOOL topToBottom);
    void Rotate(double degrees);

    // ---- drawing (the caller has already clipped to the outline) ----
    // Fills a device rectangle of dc; resolution, when given, is the
    // (horizontal, vertical) dots per inch of the bitmap drawn into; view
    // is used by the image kind only.
    void Draw(const DeviceMap* view, CDC* dc, RECT* rect, const int* resolution = nullptr);
    // The same on a context whose y runs up the page, as the metafile
    // export's: the gradient stands the way the screen shows it.
    void DrawUpward(const DeviceMap* view, CDC* dc, RECT* rect);
    void DrawLinear(CDC* dc, RECT* rect);
    void DrawCircular(CDC* dc, RECT* rect);
    void DrawRectangular(CDC* dc, RECT* rect);
    // Printing: drawn into a 24-bit raster first, then painted.
    void PrintLinear(CDC* printer, CDC* bitmapDC, RasterImage* bitmap, RECT* rect);
    void PrintRectangular(CDC* printer, CDC* bitmapDC, RasterImage* bitmap, RECT* rect);
    int PrintCircular(CDC* printer, RECT* rect);
    void DrawImage(const DeviceMap* view, CDC* dc, RECT* rect);
    void DrawImageAtResolution(const DeviceMap* view, CDC* dc, RECT* rect, const int* resolution);

    std::vector<ColorDisplay> m_colors;
    int m_kind = 0;
    int m_tile = 1;
    int m_loadLevel = 0;
    CSize m_imageSize;
    SGradientImage m_image;
    int m_angle = 0;
    int m_level = 0;
    int m_levelMax = 50;

private:
    void LoadImageBlock(CArchive& ar, bool extended);
    void StoreImageBlock(CArchive& ar, bool extended);
    void LoadOldImageBlock(CArchive& ar);
    void OrientationFix();
};

