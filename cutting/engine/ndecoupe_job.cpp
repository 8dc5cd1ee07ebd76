// The frame of a cut job: construction, start on the cutter's port or on a
// file, and the end sequence (weeding frame, panel lines, feed, end string,
// closing and releasing the output).
#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/usb_cutters.h"
#include "path/path_settings.h"

using namespace cutting;

NDecoupe::NDecoupe(CCutInfo* settings, int unitsPerInch, int unitMode, int plotterNumber,
                   int pageFeed, int /*spare*/) {
  m_unitsPerMil = unitsPerInch / 1000;
  m_unitMode = unitMode;
  m_plotterNumber = plotterNumber;
  m_pageFeed = pageFeed;
  m_pointBuf.reserve(10);
  if (settings) {
    m_pressure = settings->m_pressure;
    m_speed = settings->m_speed;
    m_panel = settings->m_panel;
    m_materialWidth = settings->m_materialWidth;
  }
  CutEnvironment& env = CutEnv();
  if (CutResolution < 1) CutResolution = 1;
  m_upRollSpeed = env.ProfileInt("Cut", "UproolSpeed", 1);
  m_downRollSpeed = env.ProfileInt("Cut", "DnroolSpeed", 1);
}

NDecoupe::~NDecoupe() = default;

namespace {
bool IsAristo(const std::string& m) {
  return m == "ARISTO AR20" || m == "ARISTO AG50" || m == "ARISTO AG75" || m == "ARISTO AG130" ||
         m == "ARISTOGRAPH 50";
}
}  // namespace

bool NDecoupe::RefuseOversizeZephra(const CCutInfo* settings) {
  // The ZEPHRA stream carries 16-bit halved coordinates: a job reaching
  // 131072 steps cannot be sent, and is refused before anything moves.
  if (m_model != "ZEPHRA" || settings == nullptr) return false;
  const RECT& r = settings->m_jobRect;
  const double x = std::max(std::abs(static_cast<double>(r.left)), std::abs(static_cast<double>(r.right)));
  const double y = std::max(std::abs(static_cast<double>(r.top)), std::abs(static_cast<double>(r.bottom)));
  const double steps = std::max(x * m_scaleX, y * m_scaleY);
  if (steps < kZephraLimit) return false;
  // %1: the largest number of steps the stream carries.
  std::string text = CutString(98914);
  const auto at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(kZephraLimit - 1));
  m_lastError = text;
  CutEnv().Message(m_lastError);
  return true;
}

int NDecoupe::BeginJob(CCutInfo* settings, int unitsPerInch, int noOutput) {
  m_inAbortMove = 0;
  m_noOutput = noOutput;
  m_jobStart = 1;
  m_routerDepthSent = 0;
  if (unitsPerInch < 1) unitsPerInch = 1;
  const int option = settings ? settings->m_option : -1;
  m_tiledOutput = option != 5;
  m_option = option;
  if (!LoadCutterConfig()) return 0;
  if (m_isRaven && option == 1) m_addSpaceGap = 0;
  if (m_model == "M16") m_m16 = 1;
  if (m_isBrontel) {
    m_scaleX = m_scaleY = m_brontelResolution * 40.0 / 1016 / unitsPerInch * 25.4;
  } else {
    m_scaleX = m_resolutionX / unitsPerInch * 25.4;
    m_scaleY = m_resolutionY / unitsPerInch * 25.4;
  }
  m_mediaLength = std::trunc(m_mediaLength * m_resolutionX);
  if (settings && settings->m_panel > -1) m_panelRect = PanelRect(settings->m_panel);
  if (!m_hasPressureTemplate && settings) settings->m_pressure = -1;
  if (RefuseOversizeZephra(settings)) return 0;
  const int result = OpenPort(settings, noOutput != 0, true) ? 1 : 0;
  m_lineState = 0;
  if (m_model == "ZEPHRA") {
    m_relativeMoves = 0;
    const char b = static_cast<char>(0xFB);
    WriteBytes(1, &b);
  }
  if (IsAristo(m_model)) {
    m_coordDivisor = 39.4;
    m_numberFormat = "%.2f";
    m_xySeparator = "Y";
  }
  return result;
}

int NDecoupe::BeginFileJob(const std::string& path, CCutInfo* settings, int unitsPerInch) {
  m_option = settings ? settings->m_option : -1;
  m_lptOutput = 1;
  m_port = "LPT1";
  m_inAbortMove = 0;
  m_jobStart = 1;
  m_routerDepthSent = 0;
  LoadCutterConfig();
  if (m_isRaven && m_option == 1) m_addSpaceGap = 0;
  if (unitsPerInch < 1) unitsPerInch = 1;
  m_scaleX = m_resolutionX / unitsPerInch * 25.4;
  m_scaleY = m_resolutionY / unitsPerInch * 25.4;
  m_mediaLength = std::trunc(m_mediaLength * m_resolutionX);
  m_panelRect = PanelRect(settings ? settings->m_panel : -1);
  if (!m_hasPressureTemplate && settings) settings->m_pressure = -1;
  if (RefuseOversizeZephra(settings)) return 0;
  std::string error;
  g_port = CreateOutputFile(path, &error);
  g_portName = m_port;
  if (IsAristo(m_model)) {
    m_coordDivisor = 39.4;
    m_numberFormat = "%.2f";
    m_xySeparator = "Y";
  }
  SetGcodeNumbers();
  m_cadlink = m_model == "CADLINK FASTBOARD";
  m_tiledOutput = (m_option != 5) && m_cadlink;
  if (!g_port) {
    m_lastError = error;
    m_fileNotMade = 1;
    return 0;
  }
  m_fileJob = 1;
  m_lineState = 0;
  ExpandZPlaceholders(m_initString);
  if (m_model == "M16") m_m16 = 1;
  SelectTool(settings);
  return 1;
}

namespace {
double InchesPerDisplayUnit(int unit) {
  switch (unit) {
    case 0: return 1 / 2.54;
    case 1: return 1;
    case 2: return 1 / 72.0;
    case 3: return 1 / 6.0;
    case 5: return 1 / 25.4;
    default: return 10;
  }
}
}  // namespace

bool NDecoupe::EndStoppedJob() {
  // A stop asked for by the user: no frame, no panel lines, no feed. What
  // reached the cutter ends cleanly: pen up, home, end string.
  m_lineState = 0;
  if (m_bufferWholeJob && !PortIsParallel() && !m_hPrinter) {
    // Nothing left the buffer yet: the cutter has not moved.
    m_outBuffer.clear();
    m_bufferMarks.clear();
  } else if (!m_noOutput && (g_port || m_hPrinter)) {
    // (A print job takes its commands as they come, never through the buffer.)
    NoteStopPosition();
    m_abort = 0;
    m_inAbortMove = 1;
    m_current = m_lastPoint = m_stopPosition;
    if (m_model == "ZEPHRA") {
      m_lineState = 0;
      const char end[2] = {static_cast<char>(0xA0), 0x0D};
      RaiseAndMoveTo(m_home.x, m_home.y);
      WriteBytes(2, end);
    } else if (!m_isBrontel) {
      RaiseAndMoveTo(m_home.x, m_home.y);
      WriteData(m_endString, 1);
    }
    m_inAbortMove = 0;
    m_abort = 1;
  }
  m_current = m_home;
  return true;
}

bool NDecoupe::EndJob(CCutInfo* settings, bool final) {
  const bool stopped = m_abort && m_userAbort;
  if (stopped) EndStoppedJob();
  m_lineState = 0;
  double w = 0;
  if (!stopped) {
  if (settings && settings->m_weed && final) {
    w = m_unitsPerMil * settings->m_weedSpacing * 1000;
    const int g = static_cast<int>(w);
    RECT r = settings->m_jobRect;
    r.left -= g;
    r.top -= g;
    r.right += g;
    r.bottom += g;
    CutRectangle(r);
  }
  if (m_panelLines && final) {
    const int code = settings ? settings->m_panel : m_panel;
    const int row = code / 100, column = code % 100;
    const double W = 10000 * m_materialWidth * InchesPerDisplayUnit(m_unitMode);
    if (m_panelLines == 1 || m_panelLines == 3) {
      const int y = static_cast<int>(row * W - 2);
      MoveTo(0, y);
      const int x = static_cast<int>(((column - 1) * m_panelRect.right + m_maxX) * 40 /
                                     m_resolutionX * 10);
      LineTo(x, y);
    }
    if (m_panelLines == 2 || m_panelLines == 3) {
      const int y = static_cast<int>((row - 1) * W + 2);
      MoveTo(0, y);
      // The same conversion as the far line, so both lines end together
      // whatever the cutter's steps per millimetre.
      const int x = static_cast<int>(((column - 1) * m_panelRect.right + m_maxX) * 40 /
                                     m_resolutionX * 10);
      LineTo(x, y);
    }
  }
  bool fed = false;
  auto pageCommand = [&] {
    double n;
    if (m_pageTemplate.compare(0, 2, "F%") == 0) {
      n = std::trunc((m_mediaLength * 10 * 2.54 - m_maxX) / m_resolutionX);
    } else {
      n = m_maxX;
      fed = true;
    }
    std::string source = m_pageTemplate, command;
    ExpandPressureWith(&source, FormatWith(m_numberFormat, n / m_coordDivisor), &command);
    // A cutter without a page command (G-code, DM/PL without feed, ...)
    // still needs its end of job: an empty command does not stand for it.
    // (A Brontel cutter's end is a move back to the origin, which would
    // take the feed back.)
    if (command.empty() && !m_isBrontel) fed = false;
    m_lineState = 0;
    if (!m_noOutput) WriteData(command, 1);
  };
  if (m_pageFeed && final) {
    // To the far end of the job on the base line: a difference in relative
    // output, the point itself in absolute output.
    LiftTool();
    if (m_relativeMoves) {
      SendMove(m_maxX - m_lastPoint.x, -m_lastPoint.y);
    } else {
      SendMove(m_maxX, 0);
    }
    pageCommand();
  } else if (settings && settings->m_feedAfterCut && final) {
    double v = std::trunc(m_maxX * 10.0);
    if (m_model == "ROLAND PNC-1000 CAMM-1/24") v = m_maxX;
    v = std::trunc(v + w);
    m_current = m_lastPoint;
    if (m_isMinicut) v = -v;
    if (m_model == "M16") {
      RaiseAndMoveTo(m_home.x, m_home.y);
    } else {
      RaiseAndMoveTo(static_cast<int>(v), 0);
    }
    pageCommand();
    m_current = CPoint(0, 0);
  } else if (!m_noOutput) {
    m_current = m_lastPoint;
    RaiseAndMoveTo(m_home.x, m_home.y);
  }
  m_current = m_home;
  if (m_model == "ZEPHRA") {
    m_lineState = 0;
    const char end[2] = {static_cast<char>(0xA0), 0x0D};
    WriteBytes(2, end);
  } else if (!fed) {
    if (m_isBrontel) {
      m_strokePoints.push_back(CPoint(0, 0));
      SendMove(0, 0);
    } else if (!m_noOutput) {
      WriteData(m_endString, 1);
    }
  }
  }
  if (!m_noOutput) ClosePort();
  if ((m_isApd || m_isRedsail || m_isDriverCutter) && m_port == "USB") {
    if (!m_lptOutput) m_ftHandle.reset();
    return true;
  }
  if (m_isSumma && m_port == "USB") {
    if (!m_lptOutput) {
      m_hReadPipe.reset();
      m_hWritePipe.reset();
      m_hUsbLib = 0;
    }
    return true;
  }
  if (m_isGraphtec && m_port == "USB") {
    m_hWritePipe.reset();
    m_hUsb.reset();
    m_hUsbLib = 0;
    return true;
  }
  if ((m_port == "USB" && !m_isBrontel) || m_useSpooler) return EndSpoolJob();
  return true;
}

