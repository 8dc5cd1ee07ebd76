// Work split over the drawing threads: heavy per-element steps that do not
// paint (warping thousands of outlines, say) run where the painting runs.
#pragma once

#include <functional>

// Runs fn(0) ... fn(count - 1) on the drawing threads and the caller, and
// returns when all are done. Each index runs once; the order is not fixed.
// fn must not paint nor call back here.
void RunOnDrawingThreads(int count, const std::function<void(int)>& fn);
