#pragma once
// One record of the document's measuring command, in display units.

struct CMesureInfo {
    double length = 0.0;
    double surface = 0.0;
    double angle = 0.0;
};
