// The majority filter run before tracing: a pixel with too few neighbours of
// its own colour takes the colour most frequent among its eight neighbours.
// One form works in place on the element's picture, the other from one 8-bit
// buffer into another.
#include <algorithm>

#include "raster/bitmap.h"

namespace {

// Neighbour order of the vote and its tie-break: the left column top to
// bottom, the pixel above, the pixel below, the right column top to bottom.
constexpr int kNx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kNy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

template <class T>
T MajorityVote(const T (&n)[8], T own)
{
    int bestCount = 0;
    int best = 0;
    for (int i = 0; i < 8; ++i) {
        int count = 0;
        for (int j = 0; j < 8; ++j)
            if (n[j] == n[i]) ++count;
        if (count > bestCount || (count == bestCount && n[i] == own)) {
            bestCount = count;
            best = i;
        }
    }
    return n[best];
}

}  // namespace

bool EBitmap::DespeckleColors(int level, COLORREF frameColour, CProgressSink* progress)
{
    RasterImage& image = m_pImage->m_bitmap;
    const int w = image.Width(), h = image.Height();
    if (w < 3 || h < 3) return true;
    level = std::clamp(level, 1, 7);
    if (progress) progress->SetRange(0, w);
    for (int x = 0; x < w; ++x) {
        image.SetPixelColor(x, 0, frameColour);
        image.SetPixelColor(x, h - 1, frameColour);
    }
    for (int y = 1; y < h - 1; ++y) {
        image.SetPixelColor(0, y, frameColour);
        image.SetPixelColor(w - 1, y, frameColour);
    }
    for (int x = 1; x < w - 1; ++x) {
        if (progress) {
            progress->StepIt();
            if (progress->PollCancel()) return false;
        }
        for (int y = 1; y < h - 1; ++y) {
            if (progress && progress->PollCancel()) return false;
            const COLORREF own = image.GetPixelColor(x, y);
            COLORREF n[8];
            int equal = 0;
            for (int i = 0; i < 8; ++i) {
                n[i] = image.GetPixelColor(x + kNx[i], y + kNy[i]);
                if (n[i] == own) ++equal;
            }
            if (equal < level) image.SetPixelColor(x, y, MajorityVote(n, own));
        }
        if (progress && progress->PollCancel()) return false;
    }
    return true;
}

bool EBitmap::CleanPixelBuffer(const BYTE* source, BYTE* dest, int rows, int stride, int tolerance,
                               CProgressSink* progress)
{
    if (rows < 3 || stride < 3) return true;
    tolerance = std::clamp(tolerance, 1, 7);
    if (progress) {
        progress->SetRange(0, stride);
        progress->StepIt();
    }
    const auto cancelled = [&] { return progress && progress->PollCancel(); };
    for (int x = 1; x < stride - 1; ++x) {
        if (progress) progress->StepIt();
        if (cancelled()) return false;
        for (int y = 1; y < rows - 1; ++y) {
            if (cancelled()) return false;
            const BYTE own = source[static_cast<std::size_t>(y) * stride + x];
            BYTE n[8];
            int equal = 0;
            for (int i = 0; i < 8; ++i) {
                n[i] = source[static_cast<std::size_t>(y + kNy[i]) * stride + x + kNx[i]];
                if (n[i] == own) ++equal;
            }
            if (cancelled()) return false;
            const BYTE value = equal > tolerance ? own : MajorityVote(n, own);
            if (cancelled()) return false;
            dest[static_cast<std::size_t>(y) * stride + x] = value;
        }
        if (cancelled()) return false;
    }
    if (progress) progress->StepIt();
    return true;
}
