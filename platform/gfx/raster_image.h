// Our pixel container for raster work: 1, 4, 8, 24 or 32 bits per pixel,
// an optional palette, a resolution, top-down or bottom-up row storage and
// BGR or RGB byte order, with the operations the drawing code needs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/dc.h"

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

enum : int { VIEW_TOP_LEFT = 1, VIEW_BOTTOM_LEFT = 4 };
enum class ColorOrder { RGB = 0, BGR = 1 };

// How Combine mixes the source into the destination, channel by channel.
enum class CombineMode {
  Copy,            // d = s
  Add,             // d = min(255, d + s)
  SubtractSource,  // d = max(0, d - s)
  SubtractDest,    // d = max(0, s - d)
  Multiply,        // d = d * s / 255
  And, Or, Xor,
  Average          // d = (d + s) / 2
};

class CImageDC;

class RasterImage {
 public:
  RasterImage() = default;

  // Allocates cleared pixels (index 0 / black). Palette images without a
  // palette get a grey ramp (1 bit: black and white).
  bool Create(int width, int height, int bitsPerPixel, ColorOrder order = ColorOrder::BGR,
              int viewPerspective = VIEW_TOP_LEFT, const std::vector<RGBQUAD>* palette = nullptr);
  void Free();

  bool IsAllocated() const { return m_width > 0; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitsPerPixel() const { return m_bpp; }
  int BytesPerLine() const { return m_stride; }
  int XResolution() const { return m_xres; }
  int YResolution() const { return m_yres; }
  void SetResolution(int x, int y) { m_xres = x; m_yres = y; }
  int ViewPerspective() const { return m_view; }
  ColorOrder Order() const { return m_order; }
  const std::vector<RGBQUAD>& Palette() const { return m_palette; }
  bool SetPalette(const std::vector<RGBQUAD>& palette);

  // Row y counted from the top of the picture, whatever the storage order.
  BYTE* ScanLine(int y);
  const BYTE* ScanLine(int y) const;
  // Raw storage (rows in storage order).
  const std::vector<BYTE>& Bits() const { return m_bits; }

  COLORREF GetPixelColor(int x, int y) const;  // CLR_INVALID outside
  bool SetPixelColor(int x, int y, COLORREF color);
  int GetPixelIndex(int x, int y) const;  // palette images; -1 otherwise

  bool Fill(COLORREF color);
  // A new image holding the rectangle (clipped to this image).
  bool CopyRect(RasterImage& out, const CRect& rect) const;
  // Converts to another depth. Down to 8 bits: a 256-colour palette
  // (6 x 6 x 6 cube and a grey ramp); 4 bits: the 16 standard colours;
  // 1 bit: black and white by luminance.
  // Given `goOn`, it is told how far the change is (in percent) row after
  // row and stops it, the image unchanged and false answered, once it
  // answers false.
  bool ChangeColorResolution(int bitsPerPixel, const std::function<bool(int percent)>& goOn = {});
  bool ChangeColorOrder(ColorOrder order);
  bool ChangeViewPerspective(int viewPerspective);
  // Mixes the source rectangle (sx, sy, w, h) into this image at (dx, dy).
  bool Combine(int dx, int dy, int w, int h, const RasterImage& src, int sx, int sy, CombineMode mode);
  // Averages each pixel with its neighbours in a dimension x dimension box.
  bool Smooth(int dimension);
  bool Flip();     // top to bottom
  bool Reverse();  // left to right

  // Paints the image (or its src rectangle) stretched onto dst of the dc.
  bool Paint(CDC& dc, const CRect& dst, const CRect* src = nullptr, const CRect* clip = nullptr,
             DWORD rop = SRCCOPY) const;
  // A device context drawing on this image; the pixels are written back
  // when it is released or destroyed.
  std::unique_ptr<CImageDC> CreateDC();

  // File input and output through the toolkit's image readers. A failed
  // load leaves the image unchanged and answers false with a reason.
  bool Load(const std::string& path, std::string* error = nullptr);
  bool Save(const std::string& path, const char* format = nullptr, int quality = -1,
            std::string* error = nullptr) const;
  static std::vector<std::string> ReadableFormats();
  static std::vector<std::string> WritableFormats();

  bool operator==(const RasterImage& o) const;

 private:
  int storageRow(int y) const { return m_view == VIEW_TOP_LEFT ? y : m_height - 1 - y; }
  int m_width = 0, m_height = 0, m_bpp = 0, m_stride = 0;
  int m_xres = 96, m_yres = 96;
  int m_view = VIEW_TOP_LEFT;
  ColorOrder m_order = ColorOrder::BGR;
  std::vector<RGBQUAD> m_palette;
  std::vector<BYTE> m_bits;
};

class CImageDC : public CDC {
 public:
  explicit CImageDC(RasterImage& image);
  ~CImageDC() override;
  // Writes the pixels back to the image and detaches (drawing then stops).
  void Release();
  // Detaches without writing anything back: what was drawn is dropped and
  // the image keeps the pixels it had (a picture given up halfway).
  void Abandon();

 private:
  RasterImage* m_image;
};
