// The dimension-marker tool: places dimension lines by clicks. Horizontal,
// vertical and aligned dimensions take three clicks (the two measured points,
// then the place of the dimension line); the angular dimension takes four
// (the vertex, a point on each side, then the radius of the arc). A dashed
// preview follows the pointer; clicks near a path's node end point snap to
// it, and Shift keeps the second point level or plumb with the first.
//
// The tool also owns the settings of new dimension lines (decimals, unit,
// unit text, dynamic distance, label font and height), kept in the profile
// section "LineCote"; the two setting commands apply them to the selected
// dimension lines as well.
#pragma once

#include <functional>

#include "platform/cstring.h"
#include "platform/types.h"
#include "tools/tool.h"

inline constexpr int kToolMarkerDim = 44;

class CLignesCotes;
class SDoc;

class SToolMarkerDim : public STool {
 public:
  enum Mode : int { kHorizontal = 0, kVertical = 1, kAligned = 2, kAngular = 3 };

  SToolMarkerDim();

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolMarkerDim"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Resets the gesture and reads the settings from the profile; the label
  // font is looked up among the installed fonts and the substitutions.
  void LoadSettings();
  // Progress of the clicks: 0 -> 2 -> 3 -> 1 -> 0.
  void NextStep();
  // The path node end point nearest to p within 0.1 inch (the first of
  // equally near ones), else p itself.
  CPoint SnapToNode(SView* view, CPoint p) const;
  // The dashed preview (and the arc of an angle) in the raster operation.
  void DrawPreview(SView* view, CDC* dc, int rop);

  // The most decimals a dimension shows.
  static constexpr int kMostDecimals = 8;
  // The settings a dialog edits: decimals (1 to 8), unit (0 cm, 1 inch,
  // 2 point, 3 pica), unit written after the value, dynamic distance.
  struct Settings {
    int precision = 3;
    int unit = 1;
    int writeUnit = 1;
    int dynamic = 1;
  };
  // Shows the settings; true after OK with the values changed in place.
  using SettingsDialog = std::function<bool(Settings&)>;
  // The label font: height in inches, TrueType flag, face name or vector
  // font path, and the TrueType description; the unit the height is shown in.
  struct FontChoice {
    double height = 0.3;
    int trueType = 1;
    CString name;
    LOGFONTA logFont{};
    int unit = 1;
  };
  using FontDialog = std::function<bool(FontChoice&)>;
  void SetSettingsDialog(SettingsDialog dialog) { m_settingsDialog = std::move(dialog); }
  void SetFontDialog(FontDialog dialog) { m_fontDialog = std::move(dialog); }

  // Asks for the settings; on OK the tool, the selected dimension lines of
  // the view's document (when a view is given) and the profile take them.
  bool EditSettings(SView* view);
  // Asks for the label font likewise.
  bool ChooseFont(SView* view);

  // ---- state ----
  CPoint m_a{0, 0};   // start of the dimension line (angle: arc end on the first side)
  CPoint m_b{0, 0};   // end of the dimension line (angle: arc end on the second side)
  CPoint m_p1{0, 0};  // first measured point (angle: a point of the first side)
  CPoint m_p2{0, 0};  // second measured point (angle: a point of the second side)
  CPoint m_v{0, 0};   // vertex of an angle
  int m_mode = kHorizontal;
  int m_step = 0;
  int m_precision = 3;
  int m_unit = 1;
  int m_writeUnit = 1;
  int m_dynamic = 1;
  double m_labelHeight = 0.3;
  int m_arcClockwise = 0;
  int m_trueType = 1;
  CString m_fontName{"Arial"};
  LOGFONTA m_logFont{};

 private:
  // Shift keeps the pointer (client pixels) level or plumb with P1.
  CPoint Constrained(SView* view, UINT flags, int x, int y) const;
  // A and B through a document point, for the linear modes.
  void PlaceThrough(CPoint c);
  // A and B on the two sides at the distance r from the vertex.
  void PlaceOnSides(double r);
  void CreateLinear(SView* view);
  void CreateAngular(SView* view);
  void Add(SView* view, CLignesCotes* dimension);
  void ResetFont();

  SettingsDialog m_settingsDialog;
  FontDialog m_fontDialog;
};

// The program's dimension-marker tool (registered under its id on first use).
SToolMarkerDim& MarkerDimTool();
