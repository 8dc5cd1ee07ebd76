// Looking up a point in a list of objects that each refer to a point with
// double coordinates (x, y).
#pragma once

#include <list>

#include "platform/types.h"

// The first entry whose point lies exactly on (x, y): its place goes to
// *position and the answer is 1.  Otherwise 0 with *position at the list's
// end.  Empty entries are passed over.
template <class PointT>
BOOL FindPointInList(const std::list<PointT*>& list, typename std::list<PointT*>::const_iterator* position, int x,
                     int y)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        const PointT* p = *it;
        if (p && p->x == static_cast<double>(x) && p->y == static_cast<double>(y)) {
            if (position)
                *position = it;
            return 1;
        }
    }
    if (position)
        *position = list.end();
    return 0;
}
