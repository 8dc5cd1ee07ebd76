// Process-wide state of the text element: the settings new text takes (the
// text operations write them back), the output values of printing and export,
// and the services the text reaches above it (fonts, the text tool, the
// caret of the document).
#pragma once

#include <filesystem>
#include <vector>

#include "elements/display_settings.h"
#include "geometry/matrice.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CDC;
class ElemView;

// ---- current-text settings ----
struct CurrentTextSettings {
  CurrentTextSettings() { transform.SetIdentity(); }
  Matrice transform;            // start transform of the first character of a new text
  double lineSpacing = 1.2;
  double letterSpacing = 0.12;
  double heightScale = 1.0;
  double xScale = 1.0;
  double yScale = 1.0;
  double wordSpacing = 1.0;
  double slant = 0.0;           // degrees
  int fontKind = 1;             // 1 TrueType, 0 vector font
  CString fontName;             // face name, or the vector font's file path
  LOGFONTA trueTypeFont{};      // font of new TrueType text
  int capitalHeight = 1;        // "Preference" / "TrueType Height"
  double height = 1.0;          // height of new text, inches
};
CurrentTextSettings& TextSettings();
// Back to the start-up values (tests).
void ResetTextSettings();
// The size of new text, a character scale (inches): the default height and
// the start transform of the text tool's next text, which keeps its
// direction. Sizes of 0 or less change nothing.
void SetNewTextSize(double size);
// The start-up choice of the font: the default vector font when its font file
// and index file are in the vector-font folder, else the first installed face
// named "ARIAL", else the first installed TrueType face.
void InitTextFontSettings(const CString& defaultVectorFont = CString("Helve.vlm"));
// The face of the LOGFONT as a CString.
CString FaceNameOf(const LOGFONTA& font);
void SetFaceName(LOGFONTA& font, const CString& face);

// Tab stops ("Preference" / "TABULATEUR", document units).
int TabInterval();

// ---- output of printing and export ----
// Document units per logical unit of the printer or export context.
inline double OutputScaleDivisor = 1.0;
// Set while the view prints with measures (the one flag of that print,
// which dimension lines clear for their label): printed texts write the
// place and size of each line beside it.
inline int& PrintMeasuresMode = RescalePrintMode;

// ---- id of the text tool among the tools ----
inline constexpr int kTextToolId = 3;

// ---- fonts: what the text needs of the font system ----
struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont{};
  char elfFullName[64] = {};
  char elfStyle[32] = {};
  char elfScript[32] = {};
};
static_assert(sizeof(ENUMLOGFONTEXA) == 188);

class TextFontServices {
 public:
  virtual ~TextFontServices() = default;
  // The installed styles (all faces for an empty face name).
  virtual void EnumFontFaces(const CString& face, std::vector<ENUMLOGFONTEXA>& out);
  // 1 with the record when a face of that name is installed; otherwise 0 with
  // the first installed font in the record (untouched when none is installed).
  virtual int FindInstalledFont(const LOGFONTA& font, ENUMLOGFONTEXA* out);
  // Found in the substitution list: the stored replacement and 0. Not found:
  // the name is added with the record given as its replacement, and 1.
  virtual int FindFontSubstitute(const CString& name, ENUMLOGFONTEXA* record);
  // The missing vector-font dialog: true with the replacement's path when
  // the user picks one.
  virtual bool AskMissingVectorFont(const CString& fileName, const CString& path,
                                    const std::filesystem::path& folder, CString* replacement);
  // Forgets the substitution list (tests, a new session).
  void ClearSubstitutes() { m_substitutes.clear(); }

 private:
  std::vector<std::pair<CString, ENUMLOGFONTEXA>> m_substitutes;
};
TextFontServices& FontServices();
void SetFontServices(TextFontServices* services);  // null: the default

// ---- the text tool, as the text's style setters and drawing see it ----
class TextToolState {
 public:
  virtual ~TextToolState() = default;
  virtual int FirstSelected() const = 0;  // -1 when nothing is selected
  virtual int LastSelected() const = 0;
  // Draws the selection highlight again in the context's raster operation.
  virtual void RedrawSelection(ElemView* view, CDC* dc) = 0;
};
TextToolState* TextTool();
void SetTextTool(TextToolState* tool);

// A client context on the screen for measuring when no view gives one.
CDC* ScreenMeasureDC();

// The Insert key's toggle: typing inserts when set and overwrites otherwise.
inline bool InsertModeOn = true;

// ---- the caret of the text being edited (the document's text cursor) ----
// A line drawn in XOR: drawing it twice leaves nothing. It exists while a
// text is being edited.
class STextCursor {
 public:
  void SetLine(int x1, int y1, int x2, int y2) {
    m_line[0] = x1;
    m_line[1] = y1;
    m_line[2] = x2;
    m_line[3] = y2;
  }
  const int* Line() const { return m_line; }
  // Draws the line once in XOR: shows it when it is off the screen, takes it
  // away when it is on.
  void Draw(ElemView* view, CDC* dc);
  // A repaint of the view draws it again over the fresh picture while it is
  // on the screen (or not drawn yet), never while an edit has taken it away
  // to show it again after the change: the repaint may come in between.
  void Repaint(ElemView* view, CDC* dc);
  // Whether the line is on the screen now.
  bool Shown() const { return m_shown; }

 private:
  void Stroke(ElemView* view, CDC* dc) const;
  int m_line[4] = {0, 0, 0, 0};
  bool m_drawn = false;    // drawn or repainted at least once
  bool m_shown = false;
  bool m_drawing = false;  // within Draw
};
// The cursor of the text being edited, null when no text is edited.
STextCursor* ActiveTextCursor();
// Creates the cursor (when none exists) for a text being edited.
STextCursor* CreateTextCursor();
void DestroyTextCursor();
// Sets the cursor's line (document units) and draws it once in XOR, when a
// cursor exists and a context is given.
void MoveTextCursor(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2);

// The document of the active view, for operations that add elements without
// being given a document (the confirmation of a text distortion).
class SDoc;
inline SDoc* (*ActiveTextDocument)() = nullptr;
