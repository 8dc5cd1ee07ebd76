// The cut settings of one run: speed, pressure, material, weeding, feed, tool
// option, passes and router values. Loaded from and saved to the profile
// section "PlotterInfo".
#pragma once

#include "platform/types.h"

class CCutInfo {
 public:
  CCutInfo();
  virtual ~CCutInfo();

  void LoadSettings();
  void SaveSettings() const;

  double m_resolution = 5;
  int m_speed = 30;
  int m_colour = 294072;
  int m_allColours = 1;
  double m_materialWidth = 14.0;  // display units
  int m_copies = 1;
  int m_feedAfterCut = 0;
  int m_weed = 0;
  int m_cutDefault = 0;
  int m_pressure = 100;  // -1: no pressure command
  int m_option = -1;     // speed option index, -1 none
  int m_panel = -1;      // panel code, -1 none (not stored)
  int m_passes = 1;
  double m_depth = 1.0;
  BYTE m_noDepthObject = 0;  // not stored
  BYTE m_engraving = 0;      // not stored
  int m_xySpeed = 10;
  int m_zSpeed = 10;
  double m_engraveHeight = 1.0;
  RECT m_jobRect{};  // document units (not stored); the weeding frame is built on it
  double m_weedSpacing = 0.25;  // inches
  int m_flag89 = 0;  // send the router XY and Z speeds when the port opens (not stored)
};

namespace cutting {
using ::CCutInfo;

// Display units in one inch for the application's unit setting (0 cm,
// 1 inch, 2 point, 3 pica, 4 pixel, 5 mm); an unknown unit counts as inches.
double UnitsPerInch(int unit);
}  // namespace cutting
