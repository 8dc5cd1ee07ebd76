// CColorCut: the cutting panel without its window. It takes the document
// into cutting mode (the drawing held aside, cutting copies in the element
// list), lists the installed cutters and sets up the controls for the
// cutter's family, keeps the colour layers and the swatch row, fills the
// cut settings from the controls and runs the cut, to the cutter or to a
// file. The window (cutting/widgets) shows these members and calls these
// operations; tests drive them directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cutting/engine/cut_settings.h"
#include "cutting/engine/plotter_library.h"
#include "cutting/panel/media_sets.h"
#include "elements/elem.h"
#include "platform/types.h"

class SDoc;
class NDecoupe;

namespace cutting {

class OutputDevice;

// The controls' ranges and flags chosen by the family of the cutter.
struct FamilySetup {
  int pressureMin = 1, pressureMax = 33, pressurePos = 5;
  int speedMin = 1, speedMax = 10, speedPos = 5;
  int speed = 5;                // the panel's m_speed
  bool showLandscape = true;    // "Paysage"
  bool isDrovast = false, isRedsail = false, isSorvicGroup = false;
  bool isCreativePro = false, isMinicut = false, isMighty = false;
  bool isGraphtec = false, useGraphtecUsb = false;
  bool isBrontel = false, isJaguar = false;
  bool invertSpeed = false;     // the Minicut speed runs 8 minus the slider
};

// Set-up of the controls for a model record (family in string 16, model
// name in string 1).
FamilySetup SetupForFamily(const PInformation& record);

// A length in inches in the environment's display unit (CutEnv().unitMode).
double InchesInDisplayUnit(double inches);

// The values of the cutting and engraving options dialog.
struct ExtraOptions {
  int upRollSpeed = 0;
  int downRollSpeed = 0;
  double weedDistance = 0.25;  // inches
  int curveResolution = 0;
  double routerDepth = 0.0;
  int passes = 1;
  double routerLift = 0.0;
  double panelOverlap = 0.0;  // inches
  int zStep = 1;
  int useSpooler = 0;
  int sortByPosition = 0;
  int panelCutLine = 0;
  int moveMaterialToOrigin = 0;
  int knifeOffset = 0;
  int startOrientation = 0;
  int speedControl = 0;
};

// Printed squares standing for registration marks: three or four squares of
// 3 mm (1181.1 units) on the left or right edge of the drawing (the live
// elements given, groups looked into). True with the width and height of
// their union; four only count when their lower edges pair up.
bool FindRegistrationSquares(const SElemList& live, double& width, double& height);

class CColorCut {
 public:
  // What the window gives the panel: a repaint of the drawing, and where a
  // file job goes (an empty name cancels it).
  struct Hooks {
    std::function<void()> redrawView;
    std::function<std::string()> askCutFile;
    // Runs the window's pending events while a job is written; draining is
    // true while the whole-job buffer goes out (the wait window shows).
    std::function<void(bool draining)> pump;
    // The panel choice shown before a cut when the job needs panels, given
    // the job's bounds (document units, normalised): the code of the panel
    // chosen, or -1 when none was chosen.
    std::function<int(const RECT& jobRect)> choosePanel;
  };

  explicit CColorCut(SDoc* doc, Hooks hooks = {});
  ~CColorCut();  // gives the drawing back when it is still held
  // The window's answers, as given at construction (a script can take over).
  Hooks& WindowHooks() { return m_hooks; }
  CColorCut(const CColorCut&) = delete;
  CColorCut& operator=(const CColorCut&) = delete;

  // ---- set-up ----
  // Reads the profile options and the installed cutters (seeding the model
  // file when there is none) and sets the controls up for the first one.
  // False when no cutter can be listed.
  bool OnInitDialog();
  int PlotterCount() const { return static_cast<int>(m_plotters.size()); }
  const PInformation& Plotter(int i) const { return m_plotters.at(static_cast<size_t>(i)); }
  int SelectedPlotter() const { return m_plotterIndex; }
  void SelectPlotter(int index);
  const FamilySetup& Family() const { return m_family; }

  // ---- opening and closing ----
  // Holds the drawing aside, puts its cutting copies in the element list and
  // reads the colour layers. The undo labels and counters are kept.
  void OpenPanel();
  // Gives the drawing back exactly as it was (elements, undo labels and
  // counters, modified flag). Runs once whatever the road that closes the
  // panel; false when a job is running (the panel stays open).
  bool OnCancel();
  bool IsOpen() const { return m_open; }
  // The document went away with its window: forget it (nothing to give back).
  void Detach();

  // ---- layers ----
  const std::vector<COLORREF>& LayerColors() const { return m_layerColors; }
  const std::vector<COLORREF>& SelectedColors() const { return m_selectedColors; }
  bool IsColorSelected(COLORREF c) const;
  void AddSelectedColor(COLORREF c);
  // Swatch geometry in client pixels of the swatch row.
  void SetSwatchGeometry(int left, int top, int size);
  RECT SwatchRect(int k) const;  // k: 0 for the first painted swatch
  int SwatchFirst() const { return m_swatchFirst; }
  int SwatchEnd() const;
  void ScrollSwatches(int delta);  // "<<" and ">>"
  // Index into the layer colours of the painted swatch at the point, -1 none.
  int SwatchIndexAt(int x, int y) const;
  // A click on the swatch row: plain chooses only that layer, Shift adds it.
  void ClickSwatch(int x, int y, bool shift);
  // "Toutes les couleurs": every layer back in the element list.
  void OnAllColors();
  int CurrentLayer() const { return m_currentLayer; }
  // The name of a colour as the palette window gives it, from the drawing's
  // palette (the built-in colours when the drawing keeps none).
  CString ColorName(COLORREF c) const;
  // The mouse over the swatch row at (x, y): over a swatch the colour-name
  // text names its colour; elsewhere it names the first chosen colour, or
  // is empty when none is chosen. True when the text changed.
  bool HoverSwatchAt(int x, int y);
  const CString& ColorNameText() const { return m_colorNameText; }

  // ---- options ----
  // The options dialog's values as the profile and the panel hold them.
  ExtraOptions LoadOptions();
  // Stores the values confirmed in the options dialog and rebuilds the layers.
  void ApplyOptions(const ExtraOptions& o);
  // The knife orientation stroke ("StartOrientationCouteau") of the selected
  // cutter when the user never set it: 1 for the drag-knife families that
  // start with it, 0 for the others.
  int StartOrientationDefault() const;

  // ---- media sets ----
  // Reads the family's media file; a missing or empty one receives the
  // built-in table. A damaged file is reported, its readable rows shown,
  // and it is never written over.
  void LoadMediaSets();
  void WriteDefaultMediaSets();
  // Writes the list back (rows without a name leave the list).
  void SaveMediaSets();
  const std::vector<MediaSet>& MediaSets() const { return m_mediaSets; }
  int MediaIndex() const { return m_mediaIndex; }
  std::string MediaPath() const;
  // A row chosen: its speed, pressure and knife offset go to the controls.
  void SelectMedia(int index);
  // The picture beside the media list for a row's kind (its number kept in
  // m_bmpMedia; 0 none); a pen (kind 1) cuts without knife offset. The
  // Minicut and CreativePro families show their tools' pictures.
  void ShowMediaPicture(int kind);
  void ShowToolPicture(int kind);
  int m_bmpMedia = 0;
  // A new name committed for the chosen row; an empty name removes it.
  void RenameMedia(const std::string& name);
  // The knife offset typed for the chosen row (above 55 it becomes 35).
  void SetMediaKnifeOffset(int offset);
  // The knife offset typed in the panel: the chosen row's; with no row
  // chosen, the panel's own as typed (as the options take it), for the
  // cuts and the next opening.
  void SetKnifeOffset(int offset);
  bool MediaFileWritable() const { return m_mediaWritable; }
  // The add-media dialog confirmed: the built-in table again when asked,
  // then the new row when it has a name.
  void AddMedia(bool restoreDefaults, const MediaSet& row);
  AddMediaFamily AddMediaFamilyOf() const;

  // ---- cut settings ----
  void FillCutInfo(CCutInfo& info) const;

  // ---- placement, panels and overlay ----
  // "Rotation" and "Miroir" as ticked: undoes what was applied, applies
  // what is ticked, then moves the job to the material origin when asked.
  void ApplyOrientation();
  void RotateJob();
  void MirrorJob();
  // Moves the cutting copies so that the job's corner lands on the origin.
  void MoveJobToOrigin(bool enlargeByWeed);
  // The job's size in the display unit, as "w   x   h".
  void UpdateJobSizeText();
  const std::string& SizeText() const { return m_sizeText; }
  // Rows and columns of panels (last index, from 0) the job needs on the
  // material; fills the panel codes (row x 100 + column + 101).
  int ComputePanels(int& rows, int& columns);
  const std::vector<int>& PanelCodes() const { return m_panelCodes; }
  // The panels chosen for the run (codes of the panel list), in list order.
  std::vector<int> m_selectedPanels;
  // The material rectangle (one panel) in document units.
  CRect MediaRect() const { return m_mediaRect; }
  struct PanelCell {
    CRect rect;  // document units
    int code;
  };
  // The grid drawn in the view: one material rectangle per panel.
  std::vector<PanelCell> PanelCells() const;
  // The weeding frame in document units (job bounds widened by the distance).
  CRect WeedFrame() const;
  // 1 when the panel list holds the panel below (code + 100), plus 2 when it
  // holds the one above (code - 100).
  int PanelNeighbours(int code) const;
  // Orders the cutting copies by their left side.
  void SortCutPaths();
  // "Objet en sélection": only the copies selected in the drawing are cut
  // (false and a message when nothing is selected); unticked, every layer
  // comes back.
  bool OnSelectionOnly(bool tick);
  int m_selectionOnly = 0;

  // ---- the cut run ----
  // A job that needs panels (the panel list has codes) asks which panel to
  // cut through choosePanel; the code chosen joins the chosen panels, and
  // with no panel chosen the run cuts nothing (message 2710, noPanel).
  // A cutting station with nothing selected cuts nothing (message 2448,
  // nothingSelected).
  enum class RunResult { sent, busy, noPlotter, cancelled, failed, aborted, noPanel, nothingSelected };
  RunResult OnOK();
  NDecoupe* RunningJob() const { return m_job; }
  // The panel's abort: the running job stops between two commands.
  void Abort();
  bool AbortRequested() const { return m_abortRequested; }

  // ---- small jobs ----
  // Sends ready-made commands between the family's start and end strings.
  RunResult SendDirect(const std::string& commands);
  // The alignment check: the head travels to the job's right side and back.
  RunResult OnTestCut();
  // A key typed in the panel: an empty job (start and end strings).
  RunResult OnChar();
  std::string LastError() const { return m_lastError; }

  // ---- router and engraving settings ----
  // One engraving depth class of the drawing.
  struct Gravure {
    double depth = 0;
    int passes = 1;
  };
  // Router controls or cutter controls (the window shows them).
  void ShowRouterControls(bool router);
  // "Use depth object": copies of every layer again; ticked, the depth
  // classes of the drawing are listed ("0.50x3").
  void OnUseDepthObject(bool ticked);
  const std::vector<std::string>& DepthLines() const { return m_depthLines; }
  // A depth line chosen: only the copies of that depth are cut.
  void OnDepthSelect(int index);
  void OnZDownChange(double zDown);
  void OnZUpChange(double zUp);
  // The bit size (inches) as last typed; applied by ApplyBitSize.
  double m_bitSize = 0, m_lastBitSize = 0;
  int m_useDepthObject = 0;
  // Applies a changed bit size (limited to 0..0.5 inch): the copies are
  // made again and their closed outlines widened by the bit's radius.
  // False when the value did not change (the timer keeps waiting).
  bool ApplyBitSize();
  int BitRadius() const { return m_bitRadius; }

  // ---- registration ----
  // The two lengths (document units) that place the drawing's registration
  // marks: true when it holds exactly four marks that agree.
  // Four agreeing registration marks give their distances; a drawing with no
  // mark at all may stand printed squares for them (FindRegistrationSquares):
  // a = their height, b = their width.
  bool GetRegistrationMarks(double& a, double& b) const;
  // "AAS Jaguard" confirmed: the origin of the marks (x from b, y from a,
  // in 1/40 mm) goes to the cutter; the micro-adjustment is kept (whole
  // numbers, profile "Cut").
  RunResult SendRegistrationOrigin(double a, double b, double microX, double microY);
  static std::string AasOriginCommand(double a, double b);
  // The Graphtec mark reading for the distances between the marks (display
  // unit); standard set in 1/20 mm, Pro set in 1/40 mm.
  std::string MarkReadingCommand(double width, double height) const;
  // "Lecture registre" on a Graphtec cutter on USB: the reading command, then
  // (standard set) the cutter's status; true when the cutter says the marks
  // were not read. Nothing for a cutter on any other port.
  bool ReadGraphtecMarks();
  void StoreLaserOffset(int x, int y);
  double m_markWidth = 0, m_markHeight = 0;  // edits 4841, 4840 (display unit)
  int m_offsetX = 0, m_offsetY = 0;          // laser offsets of the Drovast cutters

  // ---- direct control ----
  // Messages of a handler when the Graphtec USB library, its entry or the
  // cutter's handle is missing.
  struct UsbMessages {
    std::string library, entry, handle;
  };
  // The jog buttons report their press and their release; held is the
  // button's own flag (clear: a press, set: the release). They move the
  // family cutters and the Graphtec cutters on USB (JogAvailable).
  void OnJogPlusY(int& held);   // 4844
  void OnJogMinusY(int& held);  // 4845
  void OnJogPlusX(int& held);   // 4760
  void OnJogMinusX(int& held);  // 4847
  // Scroll codes of the Minicut scroll bars (line or page, back or forward).
  enum ScrollCode { kLineBack = 0, kLineForward = 1, kPageBack = 2, kPageForward = 3, kOtherScroll = 8 };
  void OnVScroll(int code);
  void OnHScroll(int code);
  // The pressure and speed sliders let go: the cutter and the media row
  // take the value; with no row chosen, the cutter's own settings do.
  void OnPressureReleased(int position);
  void OnSpeedReleased(int position);
  // Start of a cut run: the Graphtec cutter receives pressure and speed.
  void SendForceAndSpeed();
  // Writes a command to the Graphtec USB pipe (one ETX more after "!").
  int WriteUsb(const std::string& text);
  void ClampSpeed(int& speed) const;
  // "Paysage" on or off: the family picture, and the Graphtec orientation.
  void ApplyCutterOrientation(bool landscape);
  // "Avance page": the media is fed out.
  void OnPageFeed();
  // "Pause" / "Continue" of a Brontel cutter; the new state.
  bool TogglePause();
  // A status the Brontel library posts: 12 head speed, 14 Z step value.
  int OnCutportStatus(int wParam, long lParam);
  // A message the Brontel library posts to the panel: the status, or one of
  // the notices it only acknowledges (1); 0 for any other message.
  int OnCutportMessage(unsigned message, int wParam, long lParam);
  // The cutter chosen in the list: a Brontel cutter is opened (and the one
  // left let go). False, with the cutter chosen before kept, when the
  // Brontel cutter does not open.
  bool OnPlotterChosen(int index);
  // The panel is idle: an open Brontel cutter is asked how it is (its
  // messages follow); a cutter that no longer answers is said once.
  void PollCutter();
  // Edit 3538 changed on a Brontel cutter whose device is open: the
  // pressure, limited to 1..2000, goes to the cutter (command 1 of the
  // Brontel library, value (pressure + 300) / 9).
  void OnPressureEditChange(double value);
  bool CutportReady() const { return m_cutportReady; }
  // The end of a run on a Brontel cutter: its strokes closed, the wait until
  // it has drawn them, then the media fed out when "Avancer" is ticked.
  void BrontelEndOfJob();
  // A held Graphtec jog stops (the mouse left the panel).
  void StopHeldJog(int& held);
  // The panel closes while an arrow is held: the head is stopped before
  // the connection goes.
  void StopHeadBeforeClosing();
  bool UsbOpen() const { return m_usbOpen != 0; }
  // The chosen cutter is connected by USB (port "USB").
  bool OnUsbPort() const;
  // The panel's cutters read again from the model file (after the cutter
  // set-up): the models added there join the list, and each keeps the port
  // given to it. The chosen cutter stays chosen and is set up again from
  // its record, with the material width the panel holds; were it gone from
  // the file, the list is kept as it was.
  void RereadPlotters();
  // The arrows can move the chosen cutter's head: a family cutter through
  // its commands, any other only over the Graphtec USB connection.
  bool JogAvailable() const;
  int m_jogTotalX = 0, m_jogTotalY = 0;
  std::string m_graphtecDllPath;
  bool m_pauseRequested = false;
  bool m_cutportReady = false;  // the Brontel device opened at set-up
  bool m_finishing = false;     // a Brontel cutter is finishing the run: nothing else is sent
  // Opens the Brontel cutter with this panel as its window and sends it the
  // pressure; says why when it does not open.
  bool ConnectBrontel();
  // A command record of the Brontel library: code, two parameters, a value.
  void SendCutportRecord(int code, int a, int b, std::int32_t value);
  // Waits the time given with the window's events running.
  void WaitPumping(int milliseconds);
  long m_headSpeed = 0;
  double m_zStep = 100;   // edit 3538 ("Pression" / "# steps:")
  int m_bmpCutter = 0;    // picture of the cutter family
  int m_landscape = 0;    // "Paysage"

  // Controls (the window writes them, the run reads them).
  int m_speedPos = 5;
  int m_pressurePos = 5;
  int m_knifeOffset = 0;       // "Couteau Offset"
  int m_jobKnifeOffset = 10;
  int m_toFile = 0;            // "Écrire sur fichier"
  int m_weed = 0;              // "Contour"
  int m_feedAfter = 0;         // "Avancer"
  int m_allColors = 1;         // "Toutes les couleurs"
  double m_materialWidth = 12.0;
  int m_toolIndex = -1;
  double m_weedSpacing = 0.15;
  double m_resolution = 40;
  double m_stepsPerMm = 40.0;
  double m_mediaLength = 62000.0;
  bool m_startOrientation = true;
  int m_routerRotate = 0;
  int m_isEngraver = 0;
  int m_speedControl = 0;
  int m_sortByPosition = 0, m_cutLinePanel = 0, m_moveToOrigin = 1;
  double m_zUp = 1.0, m_zDown = 0.0;
  int m_zSpeed = 1;        // router Z speed
  double m_xySpeed = 1.0;  // router XY speed
  int m_rotate = 0, m_mirror = 0;       // "Rotation", "Miroir"
  int m_rotated = 0, m_mirrored = 0;    // what is applied to the copies
  int m_showPanels = 1;
  int m_useRegistration = 0;
  int m_microX = 0, m_microY = 0;
  int m_panelRows = 0, m_panelColumns = 0;
  double m_jobWidth = 0, m_jobHeight = 0;

 private:
  // A job set up as the panel's small jobs and runs want it.
  std::unique_ptr<NDecoupe> MakeJob(CCutInfo* info, int adjacentNext);
  bool Pump();
  void PlaceAgain();
  // One job: to a file (path given) or to the cutter; passes of the list.
  RunResult RunJob(CCutInfo& info, NDecoupe& job, const std::string& path, int passes);
  void RebuildFromSelection();
  void RebuildCopies();  // the chosen layers' copies, not yet placed
  std::vector<std::string> m_depthLines;
  int m_bitRadius = 0;
  // The Graphtec USB connection of the direct controls: false, with the
  // handler's message, when the library or its entry is missing.
  bool OpenUsb(const UsbMessages& m);
  void CloseUsb();
  void SendBracketed(const std::string& commands);
  void JogFamily(int button, int& held);
  void JogGraphtec(int button, int& held, const UsbMessages& m);
  std::string PressureCommand(int p) const;
  std::string SpeedCommand(int s) const;
  void StoreInMediaRow(int pressure, int speed);
  // A row of the media list is the chosen one.
  bool MediaChosen() const { return m_mediaIndex >= 0 && m_mediaIndex < static_cast<int>(m_mediaSets.size()); }
  // The settings key of the chosen cutter's speed ("Speed") or pressure
  // ("Pressure") with no medium chosen, or of its medium ("Media"): each
  // cutter keeps its own, by its name and family.
  std::string CutterSettingKey(const char* what) const;
  // The chosen medium's row (-1: none) kept for this cutter, and as the
  // last choice on any.
  void RememberMedia(int index);
  void RefreshLayers(bool clearFirst);
  // The copies "Selected objects" unticked brings back, made when first read.
  SElemList& LayerList();
  void ClearLayerList();
  void ReadLayerColors();

  SDoc* m_doc;
  Hooks m_hooks;
  std::vector<PInformation> m_plotters;
  int m_plotterIndex = -1;
  FamilySetup m_family;
  bool m_open = false;
  SElemList m_layerList;
  bool m_layerListFromHeld = false;  // m_layerList is still to be made from the held drawing
  SElemList m_cutList;
  SElemList m_selectionList;
  std::vector<UINT> m_savedPositions;
  int m_savedX = 0, m_savedY = 0;
  BOOL m_savedModified = FALSE;
  std::vector<COLORREF> m_layerColors, m_allLayerColors, m_selectedColors;
  int m_currentLayer = -1;
  int m_swatchLeft = 0, m_swatchTop = 0, m_swatchSize = 0;
  int m_swatchFirst = 0, m_swatchVisible = 6;
  CString m_colorNameText;
  NDecoupe* m_job = nullptr;
  bool m_abortRequested = false;
  std::chrono::steady_clock::time_point m_lastPump{};
  std::string m_lastError;
  CRect m_jobRect, m_mediaRect;
  std::vector<int> m_panelCodes;
  std::string m_sizeText;
  std::vector<MediaSet> m_mediaSets;
  int m_mediaIndex = -1;
  bool m_mediaWritable = true;
  int m_usbOpen = 0;
  std::unique_ptr<OutputDevice> m_usbWrite, m_usbRead;
};

}  // namespace cutting
