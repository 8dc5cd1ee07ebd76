#pragma once
// What the gradient editor edits, without its window: the colour stops and
// the stop bar under the preview on which every inner stop is a small
// triangle that the user drags, duplicates (Shift), drags off to delete or
// recolours; the number-of-colours field; the kind, angle, banding level and
// texture image; the reset.  Positions are percent along the gradient.

#include <string>
#include <vector>

#include "color/gradient.h"
#include "platform/gfx/raster_image.h"
#include "platform/types.h"

namespace imaging {
enum class CodecError;
}

class GradientStops {
public:
    using Stop = SGradient::ColorDisplay;

    // Three stops: black at 0, the current fill colour at 50, white at 100.
    explicit GradientStops(COLORREF middle);

    // ---- the stop bar (client pixels) ----
    void SetBar(const CRect& bar) { m_bar = bar; }
    const CRect& Bar() const { return m_bar; }
    int StopX(double position) const;
    int MidLine() const { return m_bar.top + (m_bar.bottom - m_bar.top) / 2 + 2; }
    // The marker triangle of a stop (3 points) and its wider hit region.
    void MarkerPoints(int index, POINT out[3]) const;
    bool HitsMarker(int index, int x, int y) const;
    // The area to repaint after a change of the bar: grown by 5 pixels.
    CRect BarRepaintArea() const;

    // ---- mouse on the bar ----
    // Left button down; true when the preview and bar must be repainted.
    bool OnLButtonDown(int x, int y, bool shift);
    // Mouse move: with the left button and a selected stop, moves it (inside
    // the bar) or clamps it to 0 or 100 (outside); true when the marker moved.
    bool OnMouseMove(int x, int y, bool leftButton);
    // Left button up: a stop dragged off the bar and released between its
    // ends is deleted; the inner stops are sorted.  True when something changed.
    bool OnLButtonUp(int x, int y);
    // Double-click: the inner stop under the point, -1 when none.
    int OnDoubleClick(int x, int y);
    void SetStopColor(int index, COLORREF c);

    // ---- fields ----
    // The number-of-colours field: fewer removes the stop at index 1 (never
    // an end stop), more inserts one between stops 0 and 1.
    void SetNumberOfColors(int n);
    // 361 -> 1, -5 -> 355, 360 stays.
    static int WrapAngle(int angle);
    void Reset();

    // Takes stops, angle, kind, level, image and tile from a gradient.
    void LoadFromGradient(const SGradient& g);
    // Gives a gradient the edited stops, kind, angle, level and image.
    void StoreToGradient(SGradient& g) const;
    // Sorts the inner stops by position, keeping the order of equal ones.
    void SortInnerStops();

    std::vector<Stop> m_stops;
    int m_selected = -1;
    bool m_moved = false;
    int m_kind = 0;
    int m_angle = 0;
    int m_level = 0;
    int m_tile = 1;
    int m_numberOfColors = 0;
    bool m_imageLoaded = false;
    RasterImage m_image;
    int m_imageWidth = 0, m_imageHeight = 0;

private:
    CRect m_bar;
};

// Loads a texture image file: size in document units when the file names its
// resolution, else in pixels.  When it cannot be read, why, and the image and
// sizes are left as they were.
imaging::CodecError LoadGradientTexture(const std::string& path, RasterImage& image, int* width, int* height);
// SGradient's own image record and the raster image, both ways.
void GradientImageToRaster(const SGradientImage& from, RasterImage& to);
void RasterToGradientImage(const RasterImage& from, SGradientImage& to);
