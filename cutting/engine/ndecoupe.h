// One cut job: turns pen-up and pen-down moves, paths, ellipses, circles and
// drill points into the command stream of one cutter and writes it to the
// cutter's output (serial port, parallel or USB printer-class device, file,
// raw print queue, vendor USB road).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cutting/engine/cut_path.h"
#include "cutting/engine/cut_settings.h"
#include "cutting/engine/output_device.h"
#include "cutting/engine/plotter_library.h"
#include "platform/types.h"

class EPath;
class SElem;

namespace cutting {

// Process-wide output state shared with the cut run and the direct sends.
extern std::unique_ptr<OutputDevice> g_port;  // open serial, parallel or file output
extern std::string g_portName;                // copy of the job's port name

// Ellipse and circle elements as the cutting sees them: their bounds.
struct CutShape {
  RECT bounds{};
  double routerDepth = 0.0;  // the element's engraving depth, 0 when none
};

// printf-style formatting of one number with a format of the job.
std::string FormatWith(const std::string& format, double value);

}  // namespace cutting

class NDecoupe {
 public:
  using CutPath_t = cutting::CutPath;
  using PInformation = cutting::PInformation;
  using OutputDevice = cutting::OutputDevice;
  using CutShape = cutting::CutShape;

  NDecoupe(CCutInfo* settings, int unitsPerInch, int unitMode, int plotterNumber, int pageFeed,
           int spare);
  virtual ~NDecoupe();
  NDecoupe(const NDecoupe&) = delete;
  NDecoupe& operator=(const NDecoupe&) = delete;

  // Framing.
  int BeginJob(CCutInfo* settings, int unitsPerInch, int noOutput);
  int BeginFileJob(const std::string& path, CCutInfo* settings, int unitsPerInch);
  bool EndJob(CCutInfo* settings, bool final);

  // Configuration and families.
  bool LoadCutterConfig();
  bool LoadFamilyTemplates(PInformation& record);

  // Command strings.
  static std::string DecodeEscapes(std::string text);
  bool SplitMoveTemplate();
  bool SplitDrawTemplate();
  bool SplitPressureTemplate(const std::string& pressureTemplate);
  void ExpandPressure(std::string& text) const;
  void ExpandPressureWith(std::string* text, const std::string& value, std::string* result) const;
  void ExpandZPlaceholders(std::string& text) const;
  bool ExpandZLift(std::string& text) const;
  bool ExpandZDepth(std::string& text) const;
  // "%z" of a plunge to `depth` (display unit, below the surface) for a
  // path that carries a depth of its own.
  bool ExpandZDepthTo(std::string& text, double depth) const;
  // The text of a router height (display unit) in a lift or plunge command:
  // in the unit of the coordinates on a G-code router, in the profile's Z
  // steps on the others.
  std::string ZText(double length) const;
  // A router's tool taken out of the work before a travel, and into it
  // before a cut, when the stream may have left it on the other side: the
  // lift and plunge commands of the model, written only when they change
  // the tool's height. The plunge goes to `m_zPlunge` when a path set one,
  // else to the panel's depth. Cutters without them write nothing.
  void LiftTool();
  void PlungeTool();
  // The lift or the plunge was written: where the tool is now.
  void ToolLifted() { m_zState = ZState::up; }
  void ToolPlunged(const std::string& plunge) {
    m_zState = ZState::down;
    m_zPlunge = plunge;
  }
  // The model speaks G-code ("GCODE", "GCODEND").
  bool IsGcode() const { return m_model == "GCODE" || m_model == "GCODEND"; }
  bool SendPressureAndSpeed();
  static int FindLast2(const std::string& text, const std::string& token);
  static int FindLast3(const std::string& text, const std::string& token);

  // Output.
  bool OpenPort(CCutInfo* settings, bool noInitStrings, bool overlapped);
  bool WriteData(const std::string& text, int flag = 1);
  bool WriteBytes(int count, const char* bytes);
  bool WriteFtdi(const std::string& text);
  bool ClosePort();
  // Asks the job to stop between two commands; the tool is then parked at
  // home and the end string sent before the output closes.
  void RequestAbort();
  bool StartSpoolJob();
  bool EndSpoolJob();

  // USB roads.
  bool OpenFtdi(CCutInfo* settings);
  bool WriteSummaUsb(const std::string& text);
  bool WriteGraphtecUsb(const std::string& text);
  bool SetupGraphtecUsb(PInformation* info);
  std::string SelectDriverPlotter(const std::string& model, const std::string& current);
  // Cancels the queued jobs of a print queue (at most jobCount of them).
  void CancelPrinterJobs(const std::string& printer, int jobCount);
  // The plotter file named by config.cfg in the folder: the selected entry
  // when its file exists, else the last entry whose file exists; empty when
  // there is none.
  static std::string ReadPlotterFileList(const std::string& folder);

  // Moves.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void RaiseAndMoveTo(int x, int y);
  void SendMove(int x, int y);
  void SendDraw(int x, int y);
  void SplitMove(int dx, int dy, int step);
  static void SplitMoveInto(int dx, int dy, int step, std::vector<CPoint>* out);
  void SendArc(int sx, int sy, int ex, int ey, int direction, int cx, int cy);
  void SendRouterSpeeds(int xySpeed, int zSpeed);
  void SendRouterDepth(double depth, double lift);
  // A depth kept in inches (a drill point's) in the display unit the job
  // takes its depths in.
  double DepthFromInches(double inches) const;
  // A length of the display unit in inches.
  double InchesFromDisplayUnit(double length) const;

  // True when the cutter's language takes a list of points after one
  // pen-down command (HP-GL, DM/PL, GP-GL): only then may the circles and
  // the overcut chain their points. One point a command (PREART, IOLINE,
  // G-code, the ZEPHRA packets) keeps a command a point.
  bool TakesCoordinateLists() const;

  // Element cutting.
  void CutPath(cutting::CutPath* path);
  // Cuts a path element of the drawing: its nodes, closed flag, pen style and
  // depth go through the path cutting above, and the element keeps the
  // geometry as cut (start point, overcut), as the cut list expects.
  void CutPath(EPath* path);
  void CutEllipse(const CutShape& ellipse, int x1, int y1, int x2, int y2);
  // The ellipse and circle elements of the drawing, by their bounds.
  void CutEllipse(SElem* ellipse, int x1, int y1, int x2, int y2);
  void CutCircle(SElem* circle, int x1, int y1, int x2, int y2);
  void CutCircle(const CutShape& circle, int x1, int y1, int x2, int y2);
  void CutDrillPoint(int x, int y, double depth, double lift, int reserved);
  void CutPolygon(const CPoint* points, int lastIndex);
  void CutOpenPolygon(const CPoint* points, int lastIndex);
  int CutPolylines(const CPoint* points, const int* runLengths, int runCount);
  int CutPolylines2(const CPoint* points, const int* runLengths, int runCount);
  void CutRectangle(const RECT& r);
  void FeedAndReturn(const RECT& r);
  int PathToMoves(cutting::CutPath* path);
  // True when an arc node can go out as one G-code arc: its radius spans at
  // least ten units of the printed grid, and its end does not print as its
  // start (which reads as a whole turn) unless it is one. Other arcs are
  // flattened.
  bool ArcPrintsWhole(const CPoint& start, const CPoint& centre, const CPoint& end) const;
  void CutDashed(cutting::CutPath* path);

  // Curve flattening.
  static int SampleBezier(const POINT* controlPoints, int controlCount, POINT* out,
                          int sampleCount);
  int CurveSegmentCount(const POINT* controlPoints, int controlCount);
  int CurveSplitPlan(const POINT* controlPoints, int controlCount, int* e1, int* e2, int* e3,
                     int* m1, int* m2, int* m3);
  bool PreparePathForCut(cutting::CutPath* path);

  // Panels and small commands.
  RECT PanelRect(int panelCode);
  static int ClipSegmentToRect(const RECT* r, POINT p, POINT q, POINT* inA, POINT* inB,
                               POINT* outA, POINT* outB, POINT* outC, POINT* outD);
  int ClippedLineTo(const POINT* from, const POINT* to);
  void SendKnifeAngle(int x, int y, int dx, int dy);
  void SelectTool(const CCutInfo* info);
  void OrientKnife();
  void UseMoveTemplatesForDraws();

  // ZEPHRA stream.
  void SendZephraMove(int kind, int x, int y);
  static std::string HexString(int value);
  static void SplitHexWord(int value, std::string* high, std::string* low);
  static BYTE HexDigitValue(char c);
  // First coordinate, in steps, that the ZEPHRA stream cannot carry.
  static constexpr int kZephraLimit = 131072;
  static BYTE EncodeHexPair(char first, char second);
  // The substitution table (256 bytes, a permutation), loaded once from
  // cutting/zephra_table.txt of the program folder; the built-in table is
  // used when the file is missing or not a permutation.
  static const std::array<BYTE, 256>& ZephraTable();
  static bool LoadZephraTable(const std::string& path, std::array<BYTE, 256>* table,
                              std::string* error);

  // ---- members ----
  int m_pathRepeat = 1;
  int m_brontelResolution = 1000;
  int m_strokePointCount = 0;
  int m_addSpaceGap = 0;
  int m_lineState = 0;
  double m_knifeAngle = 0;
  int m_inAbortMove = 0;
  int m_jobStart = 1;
  int m_tiledOutput = 0;
  int m_outputIsFile = 0;
  int m_cadlink = 0;
  BYTE m_lastPointOfPath = 0;
  BYTE m_routerDepthSent = 0;  // a plunge depth has gone to the router in this job
  BYTE m_drawChainOpen = 0;
  BYTE m_repeatMode = 0;
  BYTE m_penDownPending = 0;
  BYTE m_addSpace = 0;
  CPoint m_home;
  int m_speedControl = 0;
  int m_speedDelay = 0;
  int m_panelLines = 0;
  std::vector<CPoint> m_pointBuf;
  std::vector<CPoint> m_strokePoints;
  BYTE m_isNT = 1;
  std::string m_printerName;
  std::string m_family;
  std::string m_graphtecDll;
  int m_zephraCount = 1;
  BYTE m_zephraLastPoint[4] = {0, 0, 0, 0};
  void* m_hWndPanel = nullptr;
  BYTE m_prevEndsComma = 0;
  std::string m_prevCommand;
  RECT m_elementBounds{};
  std::string m_numberFormat = "%.0f";
  std::string m_xySeparator = ",";
  double m_coordDivisor = 1.0;
  int m_unitsPerMil = 10;
  int m_maxStep = 25000;
  double m_mediaLength = 62000.0;
  double m_scaleX = 40.0;
  double m_scaleY = 40.0;
  int m_m16 = 0;
  int m_curveMode = 0;
  int m_lastCurvePoint = 0;
  int m_bufferWholeJob = 1;
  int m_pageFeed = 0;
  int m_lptOutput = 0;
  int m_useSpooler = 0;
  int m_rebuildPaths = 0;
  int m_swapXY = 0;
  RECT m_material{};
  int m_routerRotate = 0;
  int m_abort = 0;
  // The stop was asked for (Esc, the panel's abort, the wait window), not
  // caused by a failed write: the job still parks the tool and sends its end
  // string, between two whole commands.
  int m_userAbort = 0;
  // Some of the job has reached the output: a write failing after that
  // stops a job the cutter has begun.
  int m_sentSome = 0;
  // The output is a cut file (BeginFileJob), not a cutter.
  int m_fileJob = 0;
  // BeginFileJob could not make the file (m_lastError says why); nothing
  // was said to the user yet.
  int m_fileNotMade = 0;
  int m_stopKnown = 0;
  CPoint m_stopPosition;
  // The whole-job buffer is being written to the port.
  int m_draining = 0;
  // Where each buffered command starts and the tool position before it, so
  // that a stopped drain knows where the tool is.
  struct BufferMark {
    size_t offset;
    CPoint position;
  };
  std::vector<BufferMark> m_bufferMarks;
  int m_noOutput = 0;
  int m_pressure = 100;
  int m_speed = 30;
  double m_materialWidth = 14.0;
  int m_maxX = 0;
  BYTE m_flattenState = 1;
  int m_ignoreLimits = 0;
  int m_plotterNumber = 1;
  std::string m_outBuffer;
  int m_outBufferLength = 0;
  int m_unitMode = 1;
  int m_panelMode = 1;
  double m_originY = 0;
  double m_originX = 0;
  RECT m_panelRect{};
  int m_panel = -1;
  CPoint m_lastPoint;
  std::string m_model;
  PInformation m_info;
  int m_units = 2;
  double m_resolutionX = 10.0;
  double m_resolutionY = 1.0;
  CPoint m_current;
  int m_relativeMoves = 1;
  std::string m_initString = "IN;PU;";
  std::string m_endString = ";\nPU;!PG 0;";
  std::string m_speedPrefix;
  BYTE m_isJsi = 0, m_isDika = 0, m_isSumma = 0, m_isApd = 0, m_isRaven = 0, m_isGraphtec = 0,
       m_isRoland = 0, m_isDgi = 0, m_isBrontel = 0, m_isPreart = 0, m_isMinicut = 0,
       m_isRedsail = 0, m_isDriverCutter = 0, m_isGraphtecPro1 = 0, m_isIoline = 0;
  std::string m_moveTemplate = "PU;PR%d,%d;";
  std::string m_zLiftTemplate;
  std::string m_zPlungeTemplate;
  // The router's tool as the stream left it (unknown until a lift or a
  // plunge is written) and the plunge of the path being cut (empty: the
  // panel's depth).
  enum class ZState : BYTE { unknown, up, down };
  ZState m_zState = ZState::unknown;
  std::string m_zPlunge;
  BYTE m_rolandLike = 0;
  std::unique_ptr<OutputDevice> m_hWritePipe;
  std::unique_ptr<OutputDevice> m_hReadPipe;
  std::unique_ptr<OutputDevice> m_hUsb;
  char m_replyBuf[16] = {};
  int m_hUsbLib = 0;  // the vendor USB layer is in use
  std::string m_movePrefix;
  std::string m_moveSuffix;
  std::string m_drawPrefix;
  std::string m_drawTemplate = "PD%ld,%ld;";
  std::string m_drawSuffix;
  std::string m_curveHead = "P";
  std::string m_curveEndHead = "F";
  std::string m_pageTemplate;
  int m_hasPressureTemplate = 0;
  std::string m_pressurePrefix;
  std::string m_pressureSuffix;
  std::string m_speedOptions[9];
  int m_baud = 9600;
  BYTE m_dataBits = 8;
  BYTE m_parity = 0;
  BYTE m_stopBits = 1;
  std::string m_port = "COM2";
  BYTE m_rollMode = 0;
  int m_lastRollX = -999999;
  int m_upRollSpeed = 1;
  int m_downRollSpeed = 1;
  int m_option = 0;
  CPoint* m_workPoints = nullptr;  // curve samples (20)
  double* m_workValues = nullptr;  // chord deviations (20)
  int m_targetX = 0;
  int m_targetY = 0;

  // Devices of the job: FTDI converter, raw print job.
  std::unique_ptr<OutputDevice> m_ftHandle;
  std::unique_ptr<OutputDevice> m_hPrinter;

  // Called between writes; returns true when the user pressed Esc.
  std::function<bool()> m_pumpMessages;
  // Time limit of the SUMMA reply wait, milliseconds.
  int m_summaWaitLimitMs = 30000;
  // Last device error text, for the caller's report.
  std::string m_lastError;

 private:
  void ConvertTarget(int x, int y, int* X, int* Y, int* Xs, int* Ys);
  // Number divisor, format and separator of the G-code models.
  void SetGcodeNumbers();
  std::string FormatNumber(double v) const;
  std::string FormatPair(int px, int py) const;
  // Relative output: the printed move from one step position to another on
  // one axis, carrying the rounding of the printed numbers.
  std::string FormatStep(long long from, long long to) const;
  // One coordinate pair of a move: the point itself in absolute output; in
  // relative output the move from *base, which then advances by it.
  std::string FormatEntry(CPoint* base, int px, int py) const;
  bool PortIsParallel() const;
  bool RawWrite(const char* data, size_t size);
  // The output failed with `error`: said to the user, and the job stops.
  void OutputFailed(const std::string& error);
  bool DrainBuffer();
  bool RefuseOversizeZephra(const CCutInfo* settings);
  void NoteStopPosition();
  bool EndStoppedJob();
  void WriteZephraHeader();
  void WriteZephraPacket(const BYTE packet[5]);
};

namespace cutting {
using ::NDecoupe;
}  // namespace cutting
