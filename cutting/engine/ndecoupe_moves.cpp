// Pen-up and pen-down moves: conversion to cutter steps, splitting, REPEAT
// chaining, the tangential knife, prefeed, G-code arcs and router commands.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/cut_geometry.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/usb_cutters.h"
#include "geometry/scalcul.h"

using namespace cutting;

namespace {
// Truncation toward zero that does not lose a whole unit to rounding noise:
// 1 cm is 400 steps, not the 399 that 0.3937... x 1016 truncates to.
int TruncSteps(double v) {
  const double nudge = v >= 0 ? 1e-7 : -1e-7;
  return static_cast<int>(v + nudge);
}
}  // namespace

std::string NDecoupe::FormatNumber(double v) const { return FormatWith(m_numberFormat, v); }

std::string NDecoupe::FormatPair(int px, int py) const {
  return FormatNumber(px / m_coordDivisor) + m_xySeparator + FormatNumber(py / m_coordDivisor);
}

// The number sent for a relative move from step from to step to on one axis:
// the difference of the two positions as printed, so that printed moves add
// up to the printed position exactly. With a divisor of 1 that is to - from;
// with G-code inches (three decimals), rounding every move on its own would
// let the error grow along a job.
std::string NDecoupe::FormatStep(long long from, long long to) const {
  if (m_coordDivisor == 1.0) return FormatNumber(static_cast<double>(to - from));
  auto printed = [&](long long v) {
    const std::string text = FormatNumber(static_cast<double>(v) / m_coordDivisor);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    return back;
  };
  return FormatNumber(printed(to) - printed(from) + 0.0);  // + 0.0: no "-0.000"
}

std::string NDecoupe::FormatEntry(CPoint* base, int px, int py) const {
  if (!m_relativeMoves) return FormatPair(px, py);
  const CPoint from = *base;
  *base = CPoint(from.x + px, from.y + py);
  return FormatStep(from.x, base->x) + m_xySeparator + FormatStep(from.y, base->y);
}

void NDecoupe::ConvertTarget(int x, int y, int* X, int* Y, int* Xs, int* Ys) {
  m_targetX = x;
  m_targetY = y;
  double dx, dy;
  if (m_swapXY) {
    dx = y * m_scaleX;
    dy = x * m_scaleY;
  } else {
    dx = x * m_scaleX;
    dy = y * m_scaleY;
  }
  if (m_isMinicut) dx = -dx;
  *X = TruncSteps(dx);
  *Y = TruncSteps(dy);
  *Xs = *X + SCalcul::Round(-m_originX);
  *Ys = *Y + SCalcul::Round(-m_originY);
}

namespace {
void UpdateExtent(NDecoupe& j, int X, int Y) {
  if (j.m_swapXY) {
    if (Y > j.m_maxX) j.m_maxX = Y;
  } else if (!j.m_isMinicut) {
    if (X > j.m_maxX) j.m_maxX = X;
  } else if (X < j.m_maxX) {
    j.m_maxX = X;
  }
}
}  // namespace

void NDecoupe::LiftTool() {
  if (m_zState == ZState::up) return;
  std::string lift = m_zLiftTemplate;
  if (!ExpandZLift(lift)) return;
  m_lineState = 0;
  WriteData(lift, 1);
  ToolLifted();
}

void NDecoupe::PlungeTool() {
  if (m_zState == ZState::down) return;
  std::string plunge = m_zPlunge;
  if (plunge.empty()) {
    plunge = m_zPlungeTemplate;
    if (!ExpandZDepth(plunge)) return;
  }
  m_lineState = 0;
  WriteData(plunge, 1);
  ToolPlunged(m_zPlunge);
}

void NDecoupe::MoveTo(int x, int y) {
  int X, Y, Xs, Ys;
  ConvertTarget(x, y, &X, &Y, &Xs, &Ys);
  if (m_panel == -1) UpdateExtent(*this, X, Y);
  if (m_panelMode && m_panel >= 0) {
    m_current = CPoint(Xs, Ys);
    return;
  }
  // A router travels out of the work (dashes, frames, lines and feeds send
  // their moves without a lift of their own).
  LiftTool();
  m_lineState = 0;
  if (m_relativeMoves) {
    SendMove(Xs - m_current.x, Ys - m_current.y);
  } else {
    SendMove(Xs, Ys);
  }
  m_current = CPoint(Xs, Ys);
}

void NDecoupe::LineTo(int x, int y) {
  int X, Y, Xs, Ys;
  ConvertTarget(x, y, &X, &Y, &Xs, &Ys);
  if (m_panelMode && m_panel >= 0) {
    const POINT from = m_current;
    const POINT to{Xs, Ys};
    ClippedLineTo(&from, &to);
    return;
  }
  UpdateExtent(*this, X, Y);
  PlungeTool();
  if (m_relativeMoves) {
    SendDraw(Xs - m_current.x, Ys - m_current.y);
  } else {
    SendDraw(Xs, Ys);
  }
  m_current = m_lastPoint = CPoint(Xs, Ys);
}

void NDecoupe::RaiseAndMoveTo(int x, int y) {
  m_lineState = 0;
  std::string lift = m_zLiftTemplate;
  if (ExpandZLift(lift)) {
    WriteData(lift, 1);
    ToolLifted();
  }
  const int d = 10000 / 1000;
  int X = m_swapXY ? y / d : x / d;
  const int Y = m_swapXY ? x / d : y / d;
  if (m_isMinicut) X = -X;
  if (m_relativeMoves) {
    SendMove(X - m_current.x, Y - m_current.y);
  } else {
    SendMove(X, Y);
  }
  m_current = CPoint(X, Y);
}

void NDecoupe::SplitMoveInto(int dx, int dy, int step, std::vector<CPoint>* out) {
  out->clear();
  if (step < 20) step = 20;
  if (std::abs(dx) < step && std::abs(dy) < step) {
    out->push_back(CPoint(dx, dy));
    return;
  }
  bool xMajor;
  if (std::abs(dx) != std::abs(dy)) {
    xMajor = std::abs(dx) > std::abs(dy);
  } else {
    xMajor = dx < dy;
  }
  const int major = xMajor ? dx : dy;
  const int minor = xMajor ? dy : dx;
  const int M = std::abs(major), N = std::abs(minor);
  const int G = major > 0 ? 1 : -1;
  const int H = minor > 0 ? 1 : -1;
  const int c = M / step;
  int sumMajor = 0, sumMinor = 0;
  const int incMinor = static_cast<int>(static_cast<double>(H) * step * N / M);
  for (int i = 0; i < c; ++i) {
    const int a = step * G;
    out->push_back(xMajor ? CPoint(a, incMinor) : CPoint(incMinor, a));
    sumMajor += a;
    sumMinor += incMinor;
  }
  const int restMajor = major - sumMajor, restMinor = minor - sumMinor;
  out->push_back(xMajor ? CPoint(restMajor, restMinor) : CPoint(restMinor, restMajor));
}

void NDecoupe::SplitMove(int dx, int dy, int step) { SplitMoveInto(dx, dy, step, &m_pointBuf); }

void NDecoupe::SendMove(int x, int y) {
  if (m_isBrontel && !m_abort) {
    if (!m_strokePoints.empty()) {
      const int n = static_cast<int>(m_strokePoints.size());
      std::vector<int> pairs;
      pairs.reserve(m_strokePoints.size() * 2);
      for (const CPoint& p : m_strokePoints) {
        pairs.push_back(static_cast<int>(p.y / m_coordDivisor));
        pairs.push_back(static_cast<int>(p.x / m_coordDivisor));
      }
      CutEnv().Sleep(100);
      Cutport& cutter = BrontelLibrary();
      cutter.SendStroke(pairs.data(), n);
      m_strokePointCount += n;
      m_strokePoints.clear();
      if (!cutter.Connected()) {
        // A cutter that is gone or stopped answering takes no more strokes:
        // the job stops here, once, and says why.
        m_abort = 1;
        m_lastError = cutter.LastError();
        CutEnv().Message(CutportText(98964, cutter));
        return;
      }
    }
    m_strokePoints.push_back(CPoint(x, y));
    return;
  }
  m_drawChainOpen = 0;
  m_lastPointOfPath = 0;
  CPoint P = m_current;
  bool rebase = false;
  std::string knife;
  if (m_cadlink) {
    double a = m_knifeAngle;
    if (a > 180) {
      a -= 360;
      m_knifeAngle = a;
    }
    knife = FormatNumber(-a * 100 / 90) + ",";
    m_knifeAngle = 0;
    if (m_tiledOutput == 0) knife = "0,";
    if (m_relativeMoves) {
      SplitMove(x, y, m_maxStep);
    } else {
      SplitMove(x - P.x, y - P.y, m_maxStep);
      rebase = true;
    }
  } else {
    m_pointBuf.clear();
    const int absX = m_relativeMoves ? P.x + x : x;
    if (m_panel != -1 && m_rollMode && !m_isBrontel && absX > m_lastRollX) {
      m_lastRollX = absX;
      const int u = m_upRollSpeed;
      if (m_relativeMoves) {
        SplitMoveInto(x, y, u * (u - 1) * 15, &m_pointBuf);
      } else {
        SplitMoveInto(x - P.x, y - P.y, u * (u - 1) * 15, &m_pointBuf);
        rebase = true;
      }
    } else {
      m_pointBuf.push_back(CPoint(x, y));
    }
  }
  const std::vector<CPoint> entries = m_pointBuf;
  CPoint base = m_current;  // where each relative entry starts
  for (size_t i = 0; i < entries.size(); ++i) {
    int px = entries[i].x, py = entries[i].y;
    if (rebase) {
      px += P.x;
      py += P.y;
    }
    P = CPoint(px, py);
    std::string command = m_movePrefix;
    if (m_cadlink) command += i == 0 ? knife : std::string("0,");
    command += FormatEntry(&base, px, py) + m_moveSuffix;
    if (m_curveMode && m_m16) {
      m_lineState = 0;
      WriteData(command, 1);
      command = (m_lastCurvePoint ? m_curveEndHead : m_curveHead) + "0,0" + m_drawSuffix;
    }
    if (m_model == "ZEPHRA") {
      SendZephraMove(0, px, py);
    } else {
      m_lineState = 0;
      WriteData(command, 1);
    }
  }
}

void NDecoupe::SendDraw(int x, int y) {
  if (m_isBrontel) {
    m_strokePoints.push_back(CPoint(x, y));
    return;
  }
  const bool chain = m_repeatMode && m_panel == -1;
  if (m_lineState == 1) {
    if (m_relativeMoves ? (x == 0 && y == 0) : (x == m_current.x && y == m_current.y)) {
      // A pen-down move that does not move the tool is dropped, except at the
      // last point of a chained path: the points before it left the list
      // open, and a zero-length draw with the draw suffix closes it.
      if (chain && m_lastPointOfPath && !(m_m16 && m_curveMode) && m_model != "ZEPHRA") {
        const std::string knife = m_cadlink ? "0," : "";  // no knife turn
        CPoint base = m_current;
        WriteData(knife + FormatEntry(&base, x, y) + m_drawSuffix, 1);
        m_lineState = 1;
      }
      return;
    }
  }
  CPoint P = m_current;
  bool rebase = false;
  int s = -1;
  std::string knife;
  if (m_cadlink) {
    const int vx = m_relativeMoves ? x : x - P.x;
    const int vy = m_relativeMoves ? y : y - P.y;
    const double D = SCalcul::RadToDeg(SCalcul::GetAngle(0, 0, vx, vy));
    const double t = D - m_knifeAngle;
    double g;
    if (std::fabs(t) <= 180) {
      g = t * 100 / 90;
    } else if (t > 0) {
      g = -(360 - std::fabs(t)) * 100 / 90;
    } else {
      g = (360 - std::fabs(t)) * 100 / 90;
    }
    knife = FormatNumber(g) + ",";
    m_knifeAngle = D;
    if (m_tiledOutput == 0) knife = "0,";
    SplitMove(vx, vy, m_maxStep);
    rebase = !m_relativeMoves;
  } else {
    m_pointBuf.clear();
    const CPoint E = m_relativeMoves ? CPoint(P.x + x, P.y + y) : CPoint(x, y);
    if (m_panel != -1 && m_rollMode && !m_isBrontel && E.x > m_lastRollX) {
      if (m_model.find("ROLAND") != std::string::npos || m_rolandLike) {
        const double L = SCalcul::Distance(P.x, P.y, E.x, E.y);
        const double beyond = E.x == P.x ? static_cast<double>(E.x - m_lastRollX)
                                         : L - (m_lastRollX - P.x) * L / (E.x - P.x);
        CPoint C = E;
        geo::ExtendSegment(P.x, P.y, &C, -beyond);
        const CPoint a(C.x - P.x, C.y - P.y), b(E.x - C.x, E.y - C.y);
        if (a.x != 0 || a.y != 0) m_pointBuf.push_back(a);
        if (b.x != 0 || b.y != 0) m_pointBuf.push_back(b);
        s = static_cast<int>(m_pointBuf.size()) - 1;
        rebase = !m_relativeMoves;
      } else {
        const int d = m_downRollSpeed;
        if (m_relativeMoves) {
          SplitMoveInto(x, y, d * (d - 1) * 15, &m_pointBuf);
        } else {
          SplitMoveInto(E.x - P.x, E.y - P.y, d * (d - 1) * 15, &m_pointBuf);
          rebase = true;
        }
      }
      m_lastRollX = E.x;
    } else {
      m_pointBuf.push_back(CPoint(x, y));
    }
  }
  const std::vector<CPoint> entries = m_pointBuf;
  CPoint base = m_current;  // where each relative entry starts
  for (size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int>(i) == s)
      WriteData(m_speedPrefix + std::to_string(m_downRollSpeed) + " " + m_drawSuffix, 1);
    int px = entries[i].x, py = entries[i].y;
    const bool zeroEntry = px == 0 && py == 0;
    if (rebase) {
      px += P.x;
      py += P.y;
    }
    P = CPoint(px, py);
    std::string body;
    if (m_cadlink) body = i == 0 ? knife : std::string("0,");
    body += FormatEntry(&base, px, py);
    std::string command;
    if (m_m16 && m_curveMode) {
      command = (m_lastCurvePoint ? m_curveEndHead : m_curveHead) + body + m_drawSuffix;
    } else if (chain && !m_lastPointOfPath) {
      if (m_drawChainOpen) {
        command = (m_relativeMoves && zeroEntry && !rebase) ? std::string() : body + ",";
      } else {
        command = m_drawPrefix + body + ",";
      }
    } else if (chain) {
      command = (m_lineState == 0 ? m_drawPrefix : std::string()) + body + m_drawSuffix;
    } else {
      command = m_drawPrefix + body + m_drawSuffix;
    }
    if (m_model == "ZEPHRA") {
      SendZephraMove(1, px, py);
    } else {
      WriteData(command, 1);
      m_lineState = 1;
    }
    if (static_cast<int>(i) == s && m_option >= 0 && m_option <= 8)
      WriteData(m_speedOptions[m_option], 1);
  }
}

void NDecoupe::SendArc(int sx, int sy, int ex, int ey, int direction, int cx, int cy) {
  // Steps as the moves convert them, then their panel shift, so that start,
  // end and centre sit in the frame of the tool's position.
  const int shiftX = SCalcul::Round(-m_originX), shiftY = SCalcul::Round(-m_originY);
  sx = TruncSteps(sx * m_scaleX) + shiftX;
  ex = TruncSteps(ex * m_scaleX) + shiftX;
  cx = TruncSteps(cx * m_scaleX) + shiftX;
  sy = TruncSteps(sy * m_scaleY) + shiftY;
  ey = TruncSteps(ey * m_scaleY) + shiftY;
  cy = TruncSteps(cy * m_scaleY) + shiftY;
  // The end is relative to the start in relative output and the point itself
  // in absolute output (G90), as for the moves. The centre (I, J) is always
  // relative to the start; both are differences of printed positions, so
  // start, end and centre lie on the printed grid and the radius holds.
  const std::string x = m_relativeMoves ? FormatStep(sx, ex) : FormatNumber(ex / m_coordDivisor);
  const std::string y = m_relativeMoves ? FormatStep(sy, ey) : FormatNumber(ey / m_coordDivisor);
  const std::string command = std::string(direction == 1 ? "G02X" : "G03X") + x + "Y" + y + "I" +
                              FormatStep(sx, cx) + "J" + FormatStep(sy, cy) + m_drawSuffix;
  m_lineState = 0;
  WriteData(command, 1);
  m_current = CPoint(ex, ey);
  m_lastPoint = m_current;
}

void NDecoupe::SendRouterSpeeds(int a, int b) {
  if (m_model == "ROLAND PNC-2300") {
    WriteData("VS" + std::to_string(a) + ";", 1);
    WriteData("!VZ" + std::to_string(b) + ";", 1);
  } else if (m_model == "APD ROUTER" || m_model == "MIMAKI ME 500") {
    WriteData("VS" + std::to_string(a) + ";", 1);
    WriteData("VZ" + std::to_string(b) + ";", 1);
  }
}

namespace {
// Inches per display unit for router depths; pixels are taken at 96 per inch
// and unknown units as inches.
double InchesPerUnit(int unit) {
  switch (unit) {
    case 0: return 0.39370078740157477;
    case 1: return 1;
    case 2: return 0.013888888888888888;
    case 3: return 0.16666666666666666;
    case 4: return 1.0 / 96.0;
    case 5: return 0.03937007874015748;
    default: return 1;
  }
}
}  // namespace

double NDecoupe::DepthFromInches(double inches) const { return inches / InchesPerUnit(m_unitMode); }

double NDecoupe::InchesFromDisplayUnit(double length) const { return length * InchesPerUnit(m_unitMode); }

void NDecoupe::SendRouterDepth(double depth, double lift) {
  const double f = InchesPerUnit(m_unitMode);
  // The commands take the depth below the surface, however it was written.
  depth = std::fabs(depth);
  char buf[96];
  if (m_model == "ROLAND PNC-2300") {
    std::snprintf(buf, sizeof buf, "!PZ-%d,%d;", TruncSteps(depth * 100 * 25.4 * f),
                  TruncSteps(lift * 100 * 25.4 * f));
    WriteData(buf, 1);
    m_routerDepthSent = 1;
  } else if (m_model == "APD ROUTER") {
    std::snprintf(buf, sizeof buf, "ZU%d;ZD-%d;", TruncSteps(lift * 1016 * f),
                  TruncSteps(depth * 1016 * f));
    WriteData(buf, 1);
    m_routerDepthSent = 1;
  }
}

