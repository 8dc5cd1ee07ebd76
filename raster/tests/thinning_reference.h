/*
 * Thins the dark shapes of a byte image to narrow lines by peeling off edge cells in rounds. The
 * constructor copies the dark cells into ink, and Thin repeats ThinOnce until a round marks
 * nothing. ThinOnce asks ShouldMark about each ink cell, and marks set earlier in the round
 * influence later answers, so the scan order is part of the result. The thinned shape is left in
 * ink; the caller's buffer is only read.
 */
#pragma once
// A straightforward thinning to compare the centre-line grid with: every
// round visits every inner cell, column by column and top to bottom in each
// column, with the marking rule written out plainly over a grid of its own.
// Slow on purpose; only tests and benchmarks use it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace thinning_reference {

// A marked cell keeps its ink until its round ends, and between rounds marked is all zero.
struct Grid {
    int rows = 0, stride = 0;
    std::vector<std::uint8_t> ink, marked;

    // Dark pixels are bytes of value 0; the outer frame never holds ink.
    Grid(const std::uint8_t* buffer, int r, int s) : rows(r), stride(s)
    {
        ink.assign(static_cast<std::size_t>(rows) * stride, 0);
        marked.assign(ink.size(), 0);
        for (int y = 1; y < rows - 1; ++y)
            for (int x = 1; x < stride - 1; ++x) ink[At(x, y)] = buffer[At(x, y)] == 0;
    }
    std::size_t At(int x, int y) const { return static_cast<std::size_t>(y) * stride + x; }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < stride && y < rows; }
    // Cells outside the grid count as blank, so ShouldMark can look two cells away without range
    // checks of its own.
    bool Ink(int x, int y) const { return In(x, y) && ink[At(x, y)]; }
    bool Marked(int x, int y) const { return In(x, y) && marked[At(x, y)]; }

    // The ring counter-clockwise from east: index 2 east, 3 north-east, 4
    // north, 5 north-west, 6 west, 7 south-west, 8 south, 9 south-east, and
    // 10 east again.
    bool ShouldMark(int x, int y) const
    {
        static const int dx[11] = {0, 0, 1, 1, 0, -1, -1, -1, 0, 1, 1};
        static const int dy[11] = {0, 0, 0, -1, -1, -1, 0, 1, 1, 1, 0};
        bool in[11] = {}, mk[11] = {}, fr[11] = {};
        for (int i = 2; i <= 10; ++i) {
            in[i] = Ink(x + dx[i], y + dy[i]);
            mk[i] = Marked(x + dx[i], y + dy[i]);
            fr[i] = in[i] && !mk[i];
        }
        int a = 0, b = 0, c = 0, crossings = 0;
        for (int i = 2; i <= 9; ++i) {
            b += in[i];
            c += fr[i];
        }
        // Counts the separate ink runs around the cell. Ink only at north-east and south-west
        // gives 2, so the cell is a bridge and stays; a fully surrounded cell gives 0 and stays
        // too.
        for (int i : {2, 4, 6, 8}) {
            a += fr[i];
            if (!in[i] && (in[i + 1] || in[i + 2])) ++crossings;
        }
        // With north already marked and west blank, an unmarked north-west cell could lose its
        // link if this cell went as well. The west guard is the same rule a quarter turn on.
        bool guardNorth = !(mk[4] && fr[5] && !in[6]);
        bool guardWest = !(mk[6] && fr[7] && !in[8]);
        if (c == 1 && b == 3 && guardWest && mk[6] && mk[7]) guardWest = false;
        // With 5 to 9 blank and b at 3, the ink is exactly east, north-east and north.
        if (c == 2 && b == 3 && !in[7] && !in[8] && !in[6] && !in[5] && !in[9] && guardWest && y > 2 && in[2] &&
            mk[4])
            guardWest = Marked(x, y - 2);
        if (!(a <= 3 && c >= 1 && b >= 2 && crossings == 1 && guardNorth && guardWest)) return false;
        int first = 0;
        for (int i = 2; i <= 9 && !first; ++i)
            if (!fr[i]) first = i;
        int start = 0;
        if (first)
            for (int i = first; i <= 9 && !start; ++i)
                if (fr[i]) start = i;
        // No start means the unmarked ink is a single run from east, such as 2 and 3 alone, so
        // nothing can come apart.
        if (!start) return true;
        int count = 1, index = start, last = start;
        // Walks the unmarked ring cells, cutting the corner between direct neighbours, which touch
        // diagonally. With only 4 and 6 unmarked it jumps from 4 to 6, count reaches c = 2, and
        // the cell may go.
        for (int k = 0; k < 9 && count < c; ++k) {
            const int next = index + 1;
            if (fr[next]) {
                if (last != next) {
                    ++count;
                    index = last = next;
                    if (index == 10) index = 2;
                }
                continue;
            }
            int jump = 0;
            if (index == 2 && fr[4]) jump = 4;
            else if (index == 4 && fr[6]) jump = 6;
            else if (index == 6 && fr[8]) jump = 8;
            else if (index == 8 && fr[2]) jump = 10;
            if (!jump) break;
            if (last != jump) {
                ++count;
                index = last = jump;
                if (index == 10) index = 2;
            }
        }
        // Here the ink is east, north, north-west and west. If all are unmarked, the walk goes 4,
        // 5, 6 and stops at 3 of 4, so without this case the cell would stay.
        if (y < rows - 3 && x < stride - 3 && b == 4 && !in[3] && in[4] && in[5] && in[6] && !in[8] && !in[9] &&
            !in[7] && !Ink(x + 2, y - 1) && !Ink(x + 2, y) && !Ink(x + 2, y + 1))
            count = c;
        return count == c;
    }

    int ThinOnce()
    {
        int n = 0;
        for (int x = 1; x <= stride - 2; ++x)
            for (int y = 1; y <= rows - 2; ++y)
                if (ink[At(x, y)] && ShouldMark(x, y)) {
                    marked[At(x, y)] = 1;
                    ++n;
                }
        // Ink is cleared only now, so the whole round judges the same ink.
        for (std::size_t i = 0; i < ink.size(); ++i)
            if (marked[i]) ink[i] = marked[i] = 0;
        return n;
    }

    // The closing round that marks nothing is counted, so a blank grid returns 1; one with two
    // rows or fewer returns 0.
    int Thin()
    {
        int rounds = 0;
        while (rows > 2 && stride > 2) {
            ++rounds;
            if (!ThinOnce()) break;
        }
        return rounds;
    }
};

}  // namespace thinning_reference
