// The colour palette window: the current fill and outline colours with their
// shade bars and off switches, the colour plane, the palette's swatches in
// groups of twelve, the palette tools with the colour's components as
// numbers, and the pen style and width.  Clicks set the current colours; the
// change reaches the selection of the active view 200 ms later (1 s after
// typed components), so that quick clicks apply once.  The window owns the
// palette and its colour map; every document window keeps a copy of the
// palette, which the window refreshes after each change.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <filesystem>

#include "color/palette.h"
#include "elements/services.h"
#include "platform/gfx/raster_image.h"

class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;
class SView;

// Control ids of the window (the dialog template's).
enum PaletteControl : int {
  kCtlPlane = 3895, kCtlOutlineSwatch = 3897, kCtlFillSwatch = 4132, kCtlFillBar = 3899, kCtlOutlineBar = 4138,
  kCtlOutlineOff = 3903, kCtlFillOff = 4134, kCtlToolColumn = 3905, kCtlSwatchGroup = 4144,
  kCtlGradient = 4146, kCtlScreenPick = 3907, kCtlMenu = 3918, kCtlSwatchToggle = 4231, kCtlToolToggle = 4265,
  kCtlSave = 3204, kCtlLoad = 3205, kCtlReset = 3207, kCtlDefault = 3208, kCtlErase = 4121,
  kCtlComp1 = 3913, kCtlComp2 = 3912, kCtlComp3 = 3911, kCtlCompK = 3910,
  kCtlLabel1 = 3914, kCtlLabel2 = 3915, kCtlLabel3 = 3916, kCtlLabelK = 3917,  // the components' letters
  kCtlScroll = 4899, kCtlBrush = 33177, kCtlUp = 3789, kCtlDown = 3790,
  kCtlSolidPen = 4888, kCtlPenStyle7 = 33371, kCtlNoPen = 4897, kCtlWidthSlider = 4901, kCtlWidthEdit = 4889,
  kCtlPiercing = 4984, kCtlApply = 3816,
};

// Commands of the palette menu.
enum PaletteMenuCommand : int {
  kMenuSwatches = 33272, kMenuTools = 33267, kMenuGradientSetup = 33271, kMenuAddSelection = 33278,
  kMenuReplaceBySelection = 33279, kMenuPenRescale = 33273, kMenuFillToPen = 33018, kMenuPenToFill = 33024,
  kMenuRgb = 33268, kMenuCmy = 33269, kMenuCmyk = 33270,
};

// Which cursor the window shows.
enum class PaletteCursor { Ordinary, Pick, Eraser, ColorTool };

class CDlgColorSetting : public QWidget, public ElemColorNames {
 public:
  explicit CDlgColorSetting(QWidget* parent = nullptr);
  ~CDlgColorSetting() override;

  // ---- the palette (others call these) ----
  ColorPalette& Palette() { return m_pal; }
  const std::vector<PalInfo>& Entries() const { return m_pal.m_entries; }
  void LoadBuiltInPalette();
  void FillBuiltInPalette(std::vector<PalInfo>& out) { m_pal.FillBuiltInPalette(out); }
  void LoadProfilePalette(std::vector<PalInfo>& out);
  // A document's own palette; keeps the shown group when it still exists.
  void SetPalette(const std::vector<PalInfo>& source);
  void PushPaletteToDocument();
  bool AddDocumentColor(const PalInfo& entry);
  CString GetColorName(COLORREF c) const override { return m_pal.GetColorName(c); }
  void AddColorIfMissing(COLORREF c) override;
  COLORREF TranslateColor(COLORREF c) const { return m_pal.TranslateColor(c); }
  void SetBaseCount(int n) { m_pal.m_baseCount = n; }

  // ---- from the selection tool, the view and the pen panel ----
  void ShowSelectionColors(SView* view);
  void SyncPenWidthSlider();
  // The display unit changed from `before`: the width shown (and the
  // slider, which counts thousandths of the unit) is the same length in the
  // new unit. The current pen is left as it is.
  void ShowPenWidthInUnitAfter(int before);
  void SyncPenStyle();
  void SyncBrushStyle();
  // The current pen's style changed elsewhere: the outline-off box and the
  // style kept for switching the outline back on follow it.
  void ShowCurrentPenStyle();
  void SetOutlineOn(bool on);
  void SetFillOn(bool on);

  // ---- display ----
  void SetDisplayMode(int mode);
  int DisplayMode() const { return m_pal.m_displayMode; }
  void ShowComponents(int mode, bool fill);
  void ToggleToolColumn();
  void ToggleSwatchGroup();
  bool ToolColumnShown() const { return m_toolColumnShown; }
  bool SwatchesShown() const { return m_swatchesShown; }
  int ShownGroup() const { return m_shownGroup; }
  bool UpEnabled() const;
  bool DownEnabled() const;
  QString ToolTipAt(QPoint client) const;
  QString GetSwatchTipText(int index) const;

  // ---- commands ----
  void OnSavePalette();
  void OnLoadPalette();
  void OnResetPalette();
  void OnDefaultPalette();
  void SaveDefaultPalette();
  void OnPreviousColors();
  void OnNextColors();
  void OnGradientMode(bool on);
  void OnEraseMode(bool on);
  void OnScreenPickMode(bool on);
  void TakeSelectionColors(bool replace);
  void OnMenuCommand(int id);
  void OnSolidPen();
  void OnPenStyle7();
  void OnNoPen();
  void OnPenWidthChange();
  // A width typed in the box: shown and the next shapes' at once, given to
  // the selection a second after the last key.
  void OnPenWidthTyped();
  // The width the box holds made the current one; false when it holds no
  // width (not a number, or below zero).
  bool TakeTypedWidth();
  // The pen width box shows the current width in the display unit.
  void ShowPenWidth();
  void OnApply();
  void ApplyPendingColors();
  // Closes the window as Escape or Enter would (IDCANCEL 2, IDOK 1).
  void EndWindow(int result);
  // The palette menu, built with its check marks (shown by the "»" button).
  QMenu* BuildPaletteMenu();

  // ---- state (read by tests and the program) ----
  int EditTarget() const { return m_editTarget; }
  bool FillOff() const { return m_fillOff; }
  bool OutlineOff() const { return m_outlineOff; }
  bool FillPending() const { return m_fillPending; }
  bool OutlinePending() const { return m_outlinePending; }
  bool GradientMode() const { return m_gradientMode; }
  bool EraseMode() const { return m_eraseMode; }
  bool ScreenPickMode() const { return m_screenPickMode; }
  bool ApplyTimerRunning() const;
  // The delay before pending colours go to the selection.
  const QTimer* ApplyTimer() const { return m_applyTimer; }
  int InsertPosition() const { return m_pal.m_insertPos; }
  std::array<int, 4> Components() const { return m_components; }
  double PenWidthShown() const { return m_penWidth; }
  int SliderPosition() const;
  PaletteCursor Cursor() const { return m_cursor; }
  bool PlaneOnWhite() const { return m_planeOnWhite; }

  // ---- geometry (client pixels) ----
  QRect ControlRect(int id) const;
  QRect SwatchSlot(int slot) const;
  bool SlotShown(int slot) const;
  QWidget* Control(int id) const;
  // The whole window painted as on screen.
  QImage Render();
  // Rebuilt colour plane and shade bars are counted (tests, benchmarks).
  int PlaneBuilds() const { return m_planeBuilds; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateControls();
  void LayOut();
  void RefreshButtons();
  void WriteProfile();
  void PaintAll(QImage& image);
  void PaintFrames(QImage& image);
  void PaintSwatchesInto(QImage& image);
  void DrawBevel(QImage& image, const CRect& r, int state);
  void DrawShadeMarker(CDC* dc, bool fill);
  void DrawOffCross(CDC* dc, bool fill);
  void DrawSelectionFrame(QImage& image, const CRect& r, bool target);
  const RasterImage& Plane();
  const RasterImage& ShadeBar(bool fill);
  void FreeColorPlane();
  void FreeShadeBar(bool fill);

  // Current colours.
  void SetFillColor(COLORREF c, bool showComponents = true);
  void SetOutlineColor(COLORREF c, bool showComponents = true);
  void MarkFillPending();
  void MarkOutlinePending();
  void ScheduleApply(int ms);
  int CurrentToolId() const;
  SView* ActiveView() const;
  bool HasDocumentWindow() const;

  // Mouse helpers.
  int HitSlot(QPoint p) const;  // slot index, -1 for none
  bool RemoveSwatchAt(QPoint p);
  COLORREF PlanePixel(QPoint p);
  COLORREF BarPixel(bool fill, int y);
  bool ReadScreenPixel(QPoint global, COLORREF& c) const;
  void AddAfterPick(COLORREF c, bool atInsertPosition, const char* group);
  void AdvanceInsertPosition();
  void SetCursorKind(PaletteCursor k);
  void UpdateComponentEdits();
  void OnComponentChange();

  ColorPalette m_pal;
  int m_savedPenStyle = 0, m_savedBrushStyle = 0;
  int m_scrollPos = 1;
  bool m_brushStylePending = false, m_penStylePending = false;
  QTimer* m_applyTimer = nullptr;
  // A typed pen width goes to the selection a second after the last key.
  QTimer* m_widthTimer = nullptr;
  QRect m_dragGhost;
  RasterImage m_plane, m_fillBar, m_outlineBar;
  bool m_planeBuilt = false, m_fillBarBuilt = false, m_outlineBarBuilt = false;
  int m_planeBuilds = 0;
  int m_editTarget = 1;
  bool m_outlinePressed = false, m_fillPressed = false;
  bool m_planeOnWhite = false;
  bool m_fillOff = false, m_outlineOff = false;
  bool m_fillShadeDrag = false, m_outlineShadeDrag = false;
  bool m_swatchesShown = true, m_toolColumnShown = false;
  bool m_outlinePending = false, m_fillPending = false;
  double m_fillLightness = 0.5, m_outlineLightness = 0.5;
  int m_shownGroup = 0;
  int m_savedPenRescale = 0, m_selectionCount = 0;
  bool m_initialised = false;
  std::array<int, 4> m_components{};  // first, second, third, K
  bool m_gradientMode = false, m_eraseMode = false, m_screenPickMode = false;
  double m_penWidth = 0.0;
  QSize m_normalSize;
  PaletteCursor m_cursor = PaletteCursor::Ordinary;
  bool m_writingEdits = false;
  bool m_ended = false;

  std::map<int, QWidget*> m_controls;
  QLabel* m_labels[4] = {};
  QLineEdit* m_edits[4] = {};
  QScrollBar* m_scroll = nullptr;
  QSlider* m_slider = nullptr;
  QLineEdit* m_widthEdit = nullptr;
};
