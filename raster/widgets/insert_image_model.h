#pragma once
// What the insert-image dialog does with its picture, without the window:
// fitting the shown part into the display area, the crop rectangle the user
// moves and resizes (its proportions follow the frame's), mirror, flip,
// quarter turn, zoom in and out, and cropping on Accept. Coordinates are
// pixels of the display widget.

#include <array>
#include <filesystem>

#include "platform/gfx/raster_image.h"
#include "platform/imaging/image_codec.h"

class InsertImageModel {
public:
    // The display area (the image's part of the dialog) and the template
    // frame in document units (left, bottom, right, top slots); an empty
    // frame makes the crop follow the shown part's proportions.
    void SetDisplayArea(const CRect& area) { m_area = area; }
    void SetFrame(const CRect& frame) { m_frame = frame; }
    void SetImage(RasterImage image) { m_image = std::move(image); }
    // Start state: the whole image fitted, the crop on it.
    void Init();

    bool HasImage() const { return m_image.IsAllocated(); }
    const RasterImage& Image() const { return m_image; }
    RasterImage TakeImage();

    // The rectangle of the display area that a source of that size fills.
    CRect Fit(int width, int height) const;
    // The crop rectangle in image pixels (the shown part when not zoomed in).
    CRect MapCropToImage(bool wholeWhenNotZoomed) const;
    // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, -1 none.
    int HitCorner(CPoint p) const;
    std::array<CRect, 4> Handles() const;

    void Press(CPoint p);
    void Release();
    // True when the crop rectangle changed.
    bool Drag(CPoint p);

    void Mirror();
    void Flip();
    void QuarterTurn();
    bool ZoomIn();
    void ZoomOut();
    // Keeps only the cropped part of the image (nothing when unchanged).
    void Accept();
    void Cancel() { m_image.Free(); }
    // Loads a file at the smaller of its depth and the screen's; a failed
    // load leaves no image. *cutShort (when given) tells a file whose data
    // stops before its end, loaded with what it holds.
    imaging::CodecError LoadFile(const std::filesystem::path& path, int screenDepth = 24, bool* cutShort = nullptr);

    const CRect& Area() const { return m_area; }
    const CRect& Crop() const { return m_crop; }
    const CRect& Fitted() const { return m_fitted; }
    const CRect& Source() const { return m_source; }
    bool Zoomed() const { return m_zoomed; }
    bool Moving() const { return m_moving; }
    int ActiveCorner() const { return m_corner; }
    bool LoadedFromFile() const { return m_loadedFromFile; }
    bool FixedSize() const { return m_fixedSize; }
    void SetFixedSize(bool on) { m_fixedSize = on; }
    const CRect& Frame() const { return m_frame; }

private:
    CRect WholeImage() const { return CRect(0, 0, m_image.Width(), m_image.Height()); }
    void ShowWhole();
    double Ratio() const;

    CRect m_area, m_crop, m_fitted, m_source, m_frame;
    CPoint m_last;
    bool m_moving = false;
    bool m_zoomed = false;
    int m_corner = -1;
    bool m_loadedFromFile = false;
    bool m_fixedSize = false;
    RasterImage m_image;
};
