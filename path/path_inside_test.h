// The inside test of a path's outline (even-odd, horizontal ray), made ready
// once for many points: the outline is flattened once, as the test of a
// single point flattens it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/types.h"

class EPath;

class PathInsideTest {
public:
    // The path must not change while the test is used.
    explicit PathInsideTest(EPath& path);
    ~PathInsideTest();
    PathInsideTest(const PathInsideTest&) = delete;
    PathInsideTest& operator=(const PathInsideTest&) = delete;
    bool Contains(int x, int y) const;

private:
    int left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
    std::unique_ptr<EPath> flat_;
    std::vector<std::pair<CPoint, bool>> starts_;  // each contour's start, and whether it closes
    std::vector<std::pair<int, int>> contours_;    // the flattened contours' points, [begin, end)
};
