#pragma once
// The cell grid of the centre-line tracer: one cell per byte of an 8-bit
// pixel buffer (rows x stride, row 0 at the top). A cell holds ink (a dark
// pixel still present) and a mark (to be removed at the end of the current
// thinning round). The outer frame never holds ink.

#include <functional>
#include <vector>

#include "platform/types.h"

class EBitmap;

class CenterLineGrid {
public:
    // Dark pixels are bytes of value 0; everything else is background.
    CenterLineGrid(const BYTE* buffer, int rows, int stride);

    int Rows() const { return m_rows; }
    int Stride() const { return m_stride; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_stride && y < m_rows; }
    bool Ink(int x, int y) const { return Inside(x, y) && m_ink[Index(x, y)] != 0; }
    bool Marked(int x, int y) const { return Inside(x, y) && m_marked[Index(x, y)] != 0; }
    void SetInk(int x, int y, bool ink)
    {
        if (Inside(x, y)) m_ink[Index(x, y)] = ink ? 1 : 0;
    }
    // The number of neighbours (of the eight) that hold ink.
    int InkNeighbours(int x, int y) const;

    // Thins the ink to a one-pixel skeleton: rounds of marking until a round
    // marks nothing. The number of rounds run.
    int Thin();
    // Runs one thinning round; the number of cells it removed.
    int ThinOnce();

    // The buffer as the tracer leaves it: 0 where a cell still has ink, 255
    // elsewhere.
    void WriteBack(BYTE* buffer) const;

private:
    int Index(int x, int y) const { return y * m_stride + x; }
    bool ShouldMark(int x, int y) const;

    int m_rows = 0;
    int m_stride = 0;
    std::vector<unsigned char> m_ink;
    std::vector<unsigned char> m_marked;
};

// The pixel lines followed over a thinned grid, in the order found. Each line
// is a list of (column, row) points. The grid loses the ink of the pixels
// the lines took.
std::vector<std::vector<CPoint>> FollowSkeletonLines(CenterLineGrid& grid);

// The filter run on the pixel buffer before thinning when "Preference"
// "Use Clean" is set: (the image element, source, destination holding a copy
// of the source, rows, stride, "Clean Tol"); false when the user cancelled.
// The despeckle filter of the tracing is installed here from the start; with
// none installed the buffer is traced as it is.
using CenterLineCleaner = std::function<bool(EBitmap&, const BYTE*, BYTE*, int, int, int)>;
CenterLineCleaner& CenterLineCleanerHook();

// What the tracing shows meanwhile: a status-bar prompt by string id (2717
// before, 57345 after) and the wait cursor (true on, false off). Installed by
// the application; unset means nothing is shown.
struct CenterLineFeedback {
    std::function<void(unsigned stringId)> prompt;
    std::function<void(bool on)> wait;
};
CenterLineFeedback& CenterLineFeedbackHooks();
