#pragma once
// The colour read-out under the cursor: one, five or nine pixels around the
// point, averaged (sums divided, rounding toward zero), shown as cyan,
// magenta, yellow with black taken out, or as blue, red, green.

#include <functional>
#include <vector>

#include "platform/types.h"

// Sample points of a sample size (0: the point; 1: the point and its four
// neighbours; 2: the 3 x 3 square); none for another size.
std::vector<CPoint> ReadoutSamplePoints(int sampleSize, int x, int y);

struct ReadoutValues {
    int first = 0, second = 0, third = 0;  // C-K, M-K, Y-K; or B, R, G
    int black = 0;                         // K (CMYK only)
    bool operator==(const ReadoutValues&) const = default;
};

// Averages the samples; a pixel that cannot be read (CLR_INVALID) counts as
// white. False (values unchanged) when there is no sample.
bool ComputeReadout(const std::vector<COLORREF>& samples, bool cmyk, ReadoutValues& out);

// Reads the pixels of a sample size around (x, y) through a pixel reader and
// averages them.
bool ReadColorsAt(const std::function<COLORREF(int, int)>& pixel, int sampleSize, int x, int y, bool cmyk,
                  ReadoutValues& out);
