#pragma once
// The cell grid of the centre-line tracer: one cell per byte of an 8-bit
// pixel buffer (rows x stride, row 0 at the top). A cell holds ink (a dark
// pixel still present) and a mark (to be removed at the end of the current
// thinning round). The outer frame never holds ink.

#include <cstdint>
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
    bool Ink(int x, int y) const { return Inside(x, y) && (m_cells[Index(x, y)] & kInk) != 0; }
    bool Marked(int x, int y) const { return Inside(x, y) && (m_cells[Index(x, y)] & kMark) != 0; }
    void SetInk(int x, int y, bool ink)
    {
        if (!Inside(x, y)) return;
        unsigned char& c = m_cells[Index(x, y)];
        c = static_cast<unsigned char>(ink ? c | kInk : c & ~kInk);
        m_seeded = false;  // the border cells are gathered again
    }
    // The number of neighbours (of the eight) that hold ink.
    int InkNeighbours(int x, int y) const;

    // Thins the ink to a one-pixel skeleton: rounds of marking until a round
    // marks nothing. The number of rounds run.
    int Thin();
    // Runs one thinning round; the number of cells it removed. A round
    // visits the inner cells column by column, top to bottom in each
    // column, a cell's mark seen by the cells visited after it; only the
    // cells that may change are visited (see ThinOnce), which gives the
    // same result as visiting all of them.
    int ThinOnce();

    // The buffer as the tracer leaves it: 0 where a cell still has ink, 255
    // elsewhere.
    void WriteBack(BYTE* buffer) const;

private:
    // The bits of a cell.
    enum : unsigned char { kInk = 1, kMark = 2, kQueued = 4 };
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_stride) + static_cast<std::size_t>(x);
    }
    bool ShouldMark(int x, int y) const;
    // The cells of the next round: every inner cell with ink beside a cell
    // without.
    void GatherBorderCells();
    // Queues inner cell (x, y) with ink for the next round, once.
    void QueueForNextRound(int x, int y);
    static std::uint64_t Key(int x, int y)
    {
        return static_cast<std::uint64_t>(x) << 32 | static_cast<std::uint32_t>(y);
    }
    static int KeyX(std::uint64_t key) { return static_cast<int>(key >> 32); }
    static int KeyY(std::uint64_t key) { return static_cast<int>(key & 0xFFFFFFFFu); }

    int m_rows = 0;
    int m_stride = 0;
    std::vector<unsigned char> m_cells;
    // The cells the next round visits (column, row keys; sorted into
    // visiting order when the round starts), each also flagged kQueued.
    std::vector<std::uint64_t> m_next;
    bool m_seeded = false;
    // Working lists of a round, kept for their room: the cells it visits,
    // the rows of the next column reached through a mark, the cells it marks.
    std::vector<std::uint64_t> m_visit;
    std::vector<int> m_reached;
    std::vector<std::uint64_t> m_removed;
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
