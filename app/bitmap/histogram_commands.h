// The commands over every selected image at once: the mask filter, the
// histogram calibration and the histogram display.
#pragma once

namespace pavrino::app {

class CChildFrame;

inline constexpr unsigned kCmdMaskFilter = 33224;
inline constexpr unsigned kCmdHistogramCalibration = 33217;
inline constexpr unsigned kCmdShowHistogram = 33216;

void DeclareHistogramCommands();
void InstallHistogramCommands(CChildFrame* child);

}  // namespace pavrino::app
