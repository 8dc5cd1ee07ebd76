// The cutting panel's window: the cutter list, speed, pressure and knife
// offset, the colour swatches, the options and the cut and back buttons.
// Everything it does goes through the headless panel (cutting/panel).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <vector>
#include <memory>

#include "cutting/panel/color_cut.h"

class CDC;
class FittingScrollArea;
class QCheckBox;
class QLineEdit;
class QListWidget;
class SView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QScrollBar;
class QTimer;

namespace cutting {

// Control ids of the panel; the strings of their texts are 200000 + id.
enum : unsigned {
  kIdsPanelCaption = 2183,
  kIdsAllColoursTip = 2017,
  kIdsCutTip = 2953,
  kIdsSwatchTip = 2025,
  kIdcPlotterList = 3524,
  kIdcWeed = 3528,
  kIdcToFile = 3529,
  kIdcFeed = 3530,
  kIdcSwatches = 3533,
  kIdcAllColours = 3535,
  kIdcKnifeOffset = 4364,
  kIdcPressure = 4848,
  kIdcSpeed = 4849,
  kIdcCut = 1,
  kIdcBack = 2,
  kIdsLabelBase = 200000,
  kIdsCutFileTitle = 203600,
  kIdsOptionsCaption = 2132,
  kIdcOptions = 3536,
  kIdcWeedDistance = 3284,
  kIdcCurveResolution = 3286,
  kIdcPanelOverlap = 3287,
  kIdcUseSpooler = 3288,
  kIdcPanelCutLine = 3299,
  kIdcSortByPosition = 3300,
  kIdcMoveToOrigin = 3301,
  kIdcStartOrientation = 4384,
  kIdcSpeedControl = 5039,
  kIdcOk = 9001,
  kIdcCancel = 9002,
  kIdcAbort = 3523,
  kIdcSizeText = 3525,
  kIdcMirror = 3526,
  kIdcRotate = 3527,
  kIdcScrollRight = 3532,
  kIdcScrollLeft = 3534,
  kIdcMaterialWidth = 3539,
  kIdcPanelList = 3542,
  kIdcTestCut = 4211,
  kIdsTestCutTip = 2016,
  kIdsWaitCaption = 2126,
  kIdcCancelCut = 3221,
  kIdcMedia = 4842,
  kIdcAddMedia = 4880,
  kIdcSelectionOnly = 3531,
  kIdsAddMediaCaption = 4044,
  kIdcMediaName = 4960,
  kIdcMediaSpeed = 4229,
  kIdcMediaThickness = 4867,
  kIdcMediaOffset = 4987,
  kIdcOriginalMedia = 4882,
  kIdcJogPlusY = 4844,
  kIdcJogMinusY = 4845,
  kIdcJogPlusX = 4760,
  kIdcJogMinusX = 4847,
  kIdcScrollH = 4800,
  kIdcScrollV = 4801,
  kIdcPageFeed = 54,
  kIdcPause = 3545,
  kIdcLandscape = 4248,
  kIdcZStep = 3538,
  kIdcZStepLabel = 3541,
  kIdsTipsCaption = 3360,
  kIdcShowTips = 4831,
  kIdsTipsText = 3361,      // 3361..3366: the texts of the tips dialog
  kIdsTipsGroup = 3371,     // 3372..3375: its group titles
  kIdsContinue = 3546,
  kIdsTips = 3547,
  kIdsSteps = 3548,
  kIdcZSpeed = 4281,
  kIdcXySpeed = 4285,
  kIdcZUp = 4289,
  kIdcZDown = 4293,
  kIdcBitSize = 3544,
  kIdcUseDepth = 4587,
  kIdcDepthList = 4670,
  kIdcZSpeedLabel = 4279,
  kIdcXySpeedLabel = 4283,
  kIdcZUpLabel = 4287,
  kIdcZDownLabel = 4291,
  kIdcBitSizeLabel = 4712,
  kIdcPassesLabel = 4288,
  kIdcAas = 4770,
  kIdcReadMarks = 4843,
  kIdcMarkWidth = 4841,
  kIdcMarkHeight = 4840,
  kIdsCropMarkCaption = 4006,
  kIdcOffsetX = 4775,
  kIdcOffsetY = 4776,
  kIdcMicroX = 4778,
  kIdcMicroY = 4779,
  kIdsOffsetGroup = 4777,
  kIdsMicroGroup = 4781,
  kIdsRaftCaption = 4902,
  kIdsRaftText = 4903,      // 4903..4907
  kIdsLaserCaption = 4910,
  kIdsNext = 4911,
  kIdsLaserOffset = 4912,
  kIdsShowMe = 4913,
  kIdcPlotterSetting = 4737,
  kIdcFlatGlass = 4730,
  kIdcHelp = 5019,
  kIdcZoomIn = 4253,
  kIdcZoomOut = 4264,
  kIdcZoomAll = 4266,
};

// The Jaguar III Accu-Aligning System: the origin offset of the marks (for
// information) and the micro-adjustment of the origin, with a preview of
// the adjustment (one pixel per 20 units, X right, Y up).
class CCropMark : public QDialog {
 public:
  explicit CCropMark(QWidget* parent = nullptr);
  QDoubleSpinBox* m_offsetX = nullptr;
  QDoubleSpinBox* m_offsetY = nullptr;
  // Whole steps; a decimal typed (with a comma or a point) is cut off when
  // the dialog is confirmed.
  QDoubleSpinBox* m_microX = nullptr;
  QDoubleSpinBox* m_microY = nullptr;
  QWidget* preview = nullptr;
  QPushButton* okButton = nullptr;
  // Centre of the preview's circle and of the adjusted cross, in the
  // preview's pixels.
  QPoint CircleCentre() const;
  QPoint CrossCentre() const;
};

// The cutter could not read the registration marks: what to check.
class CRaftWarning : public QDialog {
 public:
  explicit CRaftWarning(QWidget* parent = nullptr);
  QPushButton* okButton = nullptr;
};

// The laser offset of the Drovast cutters: the stored one, else the
// laser's own (84, 10). The close box keeps the offset shown at opening.
class OFFSETSETUP : public QDialog {
 public:
  explicit OFFSETSETUP(QWidget* parent = nullptr);
  QSpinBox* m_offsetX = nullptr;
  QSpinBox* m_offsetY = nullptr;
  QPushButton* okButton = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  int shownX_ = 0, shownY_ = 0;
};

// The push button of the jog arrows: it reports the press and the release
// of the left button, each as one command; the panel tells them apart by
// m_held, which it sets on a press and clears on the release.
class CButtonUp : public QPushButton {
 public:
  explicit CButtonUp(QWidget* parent = nullptr);
  int m_held = 0;
  std::function<void()> command;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// "Cutting Tips" of the Brontel cutters; its box stops the automatic showing.
class BrontelTips : public QDialog {
 public:
  explicit BrontelTips(QWidget* parent = nullptr);
  int m_showTips = 1;
  QCheckBox* showTips = nullptr;
  QPushButton* okButton = nullptr;

 protected:
  void accept() override;
};

// The row of colour swatches: one square per layer, the chosen ones framed
// and ticked; a click (Shift adds) chooses the layers. The mouse over it
// sets the panel's colour-name text (named tells it changed).
class SwatchRow : public QWidget {
 public:
  SwatchRow(CColorCut* panel, std::function<void()> changed, std::function<void()> named, QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void HoverAt(QPoint at);

  CColorCut* panel_;
  std::function<void()> changed_, named_;
};

// The cutting and engraving options: weeding distance, curve resolution,
// panel overlap, spooler, sorting, panel cut lines, origin, knife offset,
// start orientation and speed control.
class CDExtraDecoupe : public QDialog {
 public:
  explicit CDExtraDecoupe(QWidget* parent = nullptr);
  void Show(const ExtraOptions& o);
  // The values shown, with the hidden ones of the options given.
  ExtraOptions Read(ExtraOptions o) const;

  QDoubleSpinBox* weedDistance = nullptr;
  QSpinBox* curveResolution = nullptr;
  QDoubleSpinBox* panelOverlap = nullptr;
  QCheckBox* useSpooler = nullptr;
  QCheckBox* sortByPosition = nullptr;
  QCheckBox* panelCutLine = nullptr;
  QCheckBox* moveToOrigin = nullptr;
  QSpinBox* knifeOffset = nullptr;
  QCheckBox* startOrientation = nullptr;
  QSpinBox* speedControl = nullptr;
  QPushButton* okButton = nullptr;

 private:
  // The weeding distance and the panel overlap as shown, in the display
  // unit: a value left as it was keeps its inches exactly.
  double shownWeed_ = 0, shownOverlap_ = 0;
};

// A new media row: its name, kind, speed, thickness and knife offset; or
// the family's built-in media again.
class VIzoMedia : public QDialog {
 public:
  VIzoMedia(const AddMediaFamily& family, QWidget* parent = nullptr);
  MediaSet Row() const;
  bool RestoreDefaults() const { return restore_; }

  QLineEdit* name = nullptr;
  QComboBox* kindCombo = nullptr;
  QSlider* speed = nullptr;
  QSlider* thickness = nullptr;
  QSlider* offset = nullptr;
  QPushButton* originalButton = nullptr;
  QPushButton* okButton = nullptr;
  QLabel* picture = nullptr;  // the chosen kind's picture

 private:
  AddMediaFamily family_;
  int kind_ = 0;
  int picture_ = 0;
  bool restore_ = false;
};

// Shown while a job's whole buffer goes to the cutter; its button stops it.
class CWaitCutting : public QDialog {
 public:
  explicit CWaitCutting(QWidget* parent = nullptr);
  bool Cancelled() const { return cancelled_; }
  QPushButton* cancelButton = nullptr;

 protected:
  void reject() override;  // Esc: the same as the button

 private:
  bool cancelled_ = false;
  std::function<void()> onCancel_;
  friend class CColorCutDialog;
};

class CColorCutDialog : public QDialog {
 public:
  // The panel of the document; redraw repaints the drawing's view, askFile
  // gives the name of a cut file (empty: cancelled; null: a save dialog).
  CColorCutDialog(SDoc* doc, std::function<void()> redraw, QWidget* parent = nullptr,
                  std::function<std::string()> askFile = nullptr);
  ~CColorCutDialog() override;

  CColorCut& Panel() { return *panel_; }
  // Shows the model's members in the controls and back.
  void ShowMembers();
  void ReadControls();
  // "Découper": the run with the controls' values; the result of the last run.
  // A job larger than the material first asks which panel to cut (GetPannel).
  void Cut();
  // "Options": the options dialog, stored when confirmed.
  void OnOptions();
  // "Ajout Media": a new row, or the built-in media again.
  void OnAddMedia();
  CColorCut::RunResult LastResult() const { return last_; }
  // False when no cutter could be set up: the panel then holds nothing of
  // the drawing, and whoever opened it turns to the cutter set-up.
  bool Ready() const { return ready_; }
  // Gives the drawing back and closes (refused while a job runs).
  bool ClosePanel();
  // The alignment check (4211).
  void TestCut();
  // "Rotation" / "Miroir" changed.
  void OnOrientation();
  // The material width changed: panels computed again, list and view shown;
  // the width field shows the width the panels took unless the user is
  // typing in it (showWidth false).
  void RefreshPanels(bool showWidth = true);
  // The weeding frame and the panel grid, drawn over the drawing once,
  // after its elements.
  void DrawOverlay(CDC* dc, const SView& view);
  // The wait window of the job being drained (null when none).
  CWaitCutting* WaitWindow() const { return wait_; }

  QComboBox* plotterList = nullptr;
  QComboBox* mediaCombo = nullptr;
  QPushButton* addMediaButton = nullptr;
  QSlider* speedSlider = nullptr;
  QSlider* pressureSlider = nullptr;
  QSpinBox* knifeOffset = nullptr;
  QCheckBox* allColours = nullptr;
  QCheckBox* toFile = nullptr;
  QCheckBox* weed = nullptr;
  QCheckBox* feed = nullptr;
  SwatchRow* swatches = nullptr;
  QLabel* colourName = nullptr;  // the name of the colour under the mouse
  QPushButton* cutButton = nullptr;
  QPushButton* backButton = nullptr;
  QPushButton* optionsButton = nullptr;
  QLabel* speedValue = nullptr;
  QLabel* pressureValue = nullptr;
  QCheckBox* rotate = nullptr;
  QCheckBox* mirror = nullptr;
  QCheckBox* selectionOnly = nullptr;
  // "Station de découpe": the program works as a cutting station (only the
  // selection is cut, placed at the material's corner; the panel opens
  // again after "Retour"); kept for the next start.
  QCheckBox* station = nullptr;
  void OnStation(bool on);
  // The user closed the panel ("Retour", Esc): whoever opened it may open
  // it again (a cutting station does).
  std::function<void()> onReturned;
  QLabel* sizeText = nullptr;
  QDoubleSpinBox* materialWidth = nullptr;
  QListWidget* panelList = nullptr;
  QPushButton* abortButton = nullptr;
  QPushButton* testButton = nullptr;
  QPushButton* scrollLeft = nullptr;
  QPushButton* scrollRight = nullptr;
  // Direct control of the cutter.
  CButtonUp* jogPlusY = nullptr;
  CButtonUp* jogMinusY = nullptr;
  CButtonUp* jogPlusX = nullptr;
  CButtonUp* jogMinusX = nullptr;
  QScrollBar* scrollH = nullptr;
  QScrollBar* scrollV = nullptr;
  QPushButton* pageFeed = nullptr;
  QPushButton* pauseButton = nullptr;
  QCheckBox* landscape = nullptr;
  QDoubleSpinBox* zStep = nullptr;
  QLabel* zStepLabel = nullptr;
  // Zoom buttons: the drawing's view zooms in a step, out a step, or all.
  QPushButton* zoomIn = nullptr;
  QPushButton* zoomOut = nullptr;
  QPushButton* zoomAll = nullptr;
  std::function<void(unsigned button)> onZoom;
  // "Plotter setting": the cutter set-up of the program; true when the
  // user confirmed it, false when it was cancelled.
  QPushButton* plotterSetting = nullptr;
  std::function<bool()> onPlotterSetting;
  // The cutter set-up was run (from the panel or from the program's menu):
  // the panel reads the installed cutters again and shows and uses the
  // chosen one as it is now set up.
  void FollowCutterSetup();
  // "Flat Glass": the modeless Flat Glass window over the drawing's view
  // (flatGlassParent, set by whoever opens the panel), made at the first
  // press and shown again on later ones; it goes when the panel closes.
  QPushButton* flatGlass = nullptr;
  QWidget* flatGlassParent = nullptr;
  void OnFlatGlass();
  QDialog* FlatGlassWindow() const;
  // The pictures of the chosen media's kind (or tool) and of the cutter's
  // family or media orientation; cleared when the panel chose none.
  QLabel* mediaPicture = nullptr;
  QLabel* cutterPicture = nullptr;
  // "Aide": the program's help page at the cutting panel's part.
  QPushButton* helpButton = nullptr;
  std::function<void()> onHelp;
  // Registration.
  QPushButton* aasButton = nullptr;
  QPushButton* readMarks = nullptr;
  QDoubleSpinBox* markWidth = nullptr;
  QDoubleSpinBox* markHeight = nullptr;
  QLabel* markWidthLabel = nullptr;   // "Largeur", beside its field
  QLabel* markHeightLabel = nullptr;  // "Hauteur"
  void OnRegistration();
  void OnReadRegistration();
  // Router and engraving controls.
  QSpinBox* zSpeed = nullptr;
  QDoubleSpinBox* xySpeed = nullptr;
  QDoubleSpinBox* zUp = nullptr;
  QDoubleSpinBox* zDown = nullptr;
  QDoubleSpinBox* bitSize = nullptr;
  QCheckBox* useDepth = nullptr;
  QListWidget* depthList = nullptr;
  QWidget* routerBox = nullptr;
  QTimer* bitTimer = nullptr;
  // Every control but the row of "Découper", "Annuler", "Alignement",
  // "Options" and "Retour": as large as what it holds, it scrolls only when the screen is
  // too short (or too narrow) for the whole panel, the row below staying
  // in view.
  FittingScrollArea* controlsArea = nullptr;
  // The panel within a room of the screen (frame and title not counted):
  // the controls scroll past what the room leaves them. Called as the panel
  // shows, with the room its screen has.
  void FitInto(QSize room);
  void setVisible(bool visible) override;
  // Shows the router set or the cutter set of controls.
  void ShowRouterControls(bool router);
  // "Pause" / "Tips": the tips of the Brontel cutters, or the pause.
  void OnPause();
  // The tips dialog at the first openings of a Brontel panel.
  void ShowTipsAtStart();
  // A message the Brontel cutter posted to the panel.
  void OnCutportMessage(unsigned message, int wParam, long lParam);

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Jog(CButtonUp* button, void (CColorCut::*handler)(int&));
  void DestroyFlatGlass();
  QPointer<QDialog> flatGlassWnd_;  // gone with the view too
  SDoc* doc_ = nullptr;
  int guardDepth_ = 0;
  // An arrow's job is being written: arrow commands that come meanwhile
  // (the window takes its events while a job waits) run after it, in turn.
  bool jogging_ = false;
  std::vector<std::function<void()>> pendingJogs_;
  void SetUpFamily();
  // The controls set up for the cutter chosen: its family, marks, media,
  // material width and panels.
  void ShowChosenCutter();
  // The distances between the drawing's registration marks, in the mark
  // fields of a Graphtec cutter (when the cutter is chosen: a medium chosen
  // later keeps what the user typed).
  void ShowMarkDistances();
  void ShowPictures();
  void FillMedia();
  std::string AskCutFile();
  // The panel choice dialog of a cut: the code of the panel chosen, -1 none.
  int ChoosePanel(const RECT& jobRect);
  // The panel list shows the panels chosen for the run.
  void ShowPanelSelection();
  // Runs one job of the panel with the other windows' input held off.
  template <class F>
  CColorCut::RunResult Guarded(F run);
  void Pump(bool draining);
  std::function<void()> redraw_;
  CWaitCutting* wait_ = nullptr;
  std::unique_ptr<CColorCut> panel_;
  std::function<std::string()> askFile_;
  CColorCut::RunResult last_ = CColorCut::RunResult::cancelled;
  bool ready_ = false;
};

}  // namespace cutting
