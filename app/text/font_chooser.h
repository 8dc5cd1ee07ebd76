// The font chooser: a TrueType face and style installed on the computer or
// one of the program's vector fonts of the font folder, the size in the
// display unit and the text. The caller presets it, runs it and reads the
// choice after OK; Cancel leaves the caller's values as they were.
#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"
#include "platform/types.h"
#include "text/text_settings.h"

class CDC;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace fonts {
class InstalledFonts;
}

namespace pavrino::app {

inline constexpr unsigned int kStrChooserCaption = 92400;     // "Police"
inline constexpr unsigned int kStrChooserTrueType = 92401;    // "TrueType"
inline constexpr unsigned int kStrChooserVector = 92402;      // "Pavrino"
inline constexpr unsigned int kStrChooserHeight = 92403;      // "Hauteur"
inline constexpr unsigned int kStrChooserText = 92404;        // "Texte "
inline constexpr unsigned int kStrChooserPreview = 92405;     // "Visualiser"
inline constexpr unsigned int kStrChooserFonts = 92406;       // "Police"
inline constexpr unsigned int kStrChooserAccept = 92407;      // "Accepter"
inline constexpr unsigned int kStrChooserCancel = 92408;      // "Annuler"
inline constexpr unsigned int kStrNoTrueTypeFont = 2446;
inline constexpr unsigned int kStrNoVectorFontFolder = 2445;
// The error log's lines for the same, in the program's language.
inline constexpr unsigned int kStrNoTrueTypeFontLog = 92428;
inline constexpr unsigned int kStrNoVectorFontLog = 92429;
inline constexpr unsigned int kStrChooserSearch = 92425;     // "Rechercher"
inline constexpr unsigned int kStrChooserCatalogue = 92426;  // "&Catalogue"
inline constexpr unsigned int kStrSearchFontFolder = 2845;   // "Recherche du répertoire des polices de découpe."
inline constexpr unsigned int kStrInsertFontDisc = 2662;     // "Veuillez mettre votre CD de polices dans le lecteur."

// The improved display of vector fonts (on at start-up): the chooser shows
// them rendered by a text element rather than drawn glyph by glyph.
int& ImprovedDisplay();

// The application's font folder: where the whole program looks for vector
// fonts.
std::filesystem::path AppFontFolder();
void SetAppFontFolder(const std::filesystem::path& folder);

class CDlgPolice : public FramedDialog {
 public:
  explicit CDlgPolice(QWidget* parent = nullptr, fonts::InstalledFonts* fonts = nullptr);
  ~CDlgPolice() override;

  // ---- set by the caller before the dialog is shown ----
  LOGFONTA m_lf{};       // the TrueType font of the current text
  int m_underline = 0;
  int m_strikeOut = 0;
  CString m_text;        // the text box; read back after OK

  // Size in inches, TrueType flag, sample text, font name (full name or
  // vector font path), font folder, display unit.
  void SetInitialFont(double size, int trueType, const CString& sample, const CString& fontName,
                      const std::filesystem::path& fontFolder, int unit);
  // After OK: size in inches, TrueType flag, font name (TrueType: the
  // style's full name; vector: the font as CDocFonts::VectorFontName names
  // it) and description.
  void GetChosenFont(double& size, int& trueType, CString& fontName, LOGFONTA& lf) const;
  static double ConvertUnit(double value, int from, int to);

  // The preview box: the sample text in the TrueType style, as large as it
  // fits; or the big character and the sample line of the vector font.
  void PaintPreview(CDC* dc, const CRect& box);
  double FitTrueTypeHeight(CDC* dc, const CRect& box, double& height, double& width);
  void DrawTrueTypePreview(CDC* dc, const CRect& box);
  void DrawVectorPreview(CDC* dc, const CRect& box);
  // The text set in the vector font by a real text element, drawn into a
  // bitmap at 100 dots per inch and fitted, centred, into the box.
  void DrawRenderedPreview(CDC* dc, const CString& text, const CRect& box);
  // A character typed to the dialog itself becomes the big character.
  void OnChar(char c);
  // The character grid: digits, capitals or small letters measured for the
  // TrueType preview's height.
  void OnGridNumbers() { SetGrid('0', '9', 1, 1); }
  void OnGridCapitals() { SetGrid('A', 'Z', 3, 0); }
  void OnGridSmallLetters() { SetGrid('a', 'z', 3, 0); }
  void InvalidatePreviews(bool big, bool sample);
  // What the last rendered preview painted: its destination in the box.
  CRect RenderedDestination() const { return renderedDestination_; }

  int exec() override;
  void OnInitDialog();
  void OnTrueTypeMode();
  void OnVectorMode();
  void OnFaceSelected();
  void OnStyleSelected();
  void OnTextChange();
  void accept() override;
  void reject() override;
  // "Search": another folder becomes the font folder. "&Catalogue": the
  // fonts of the font disc's folder are listed; the one chosen is copied into
  // the font folder at OK (never over a file there).
  void OnSearchFolder();
  void OnFontCd();
  int CopyFontFromCd();

  // ---- state (read by tests and the preview) ----
  int m_mode = 0;             // 0 TrueType, 1 vector fonts
  CString m_fontName;
  std::filesystem::path m_fontFolder;  // the folder of the vector fonts listed
  double m_size = 0.0;        // display unit
  double m_initialSize = 0.0; // inches
  int m_sizeEdited = 0;
  int m_unit = 1;
  CString m_unitName;
  CString m_sample;
  CString m_bigChar;
  std::vector<ENUMLOGFONTEXA> m_installed;
  std::vector<ENUMLOGFONTEXA> m_styles;
  std::map<CString, CString> m_nameMap;  // display name -> file name
  std::map<CString, CString> m_pathMap;  // upper-case font name (as chosen) -> display name
  int m_mapValid = 0;
  std::filesystem::path m_savedFontFolder;  // the font folder before the disc was listed
  int m_cdFlag = 0;                         // the list shows the disc's fonts
  // The hidden character grid.
  int m_gridMode = 0;
  char m_gridFirst = 'A', m_gridLast = 'Z';
  int m_gridRows = 1;
  int m_gridFlag = 0;

  QListWidget* FaceList() const { return faces_; }
  QListWidget* StyleList() const { return styles_; }
  QLineEdit* SizeEdit() const { return sizeEdit_; }
  QPlainTextEdit* TextEdit() const { return textEdit_; }
  QPushButton* TrueTypeButton() const { return trueTypeButton_; }
  QPushButton* VectorButton() const { return vectorButton_; }
  QPushButton* SearchButton() const { return searchButton_; }
  QPushButton* CatalogueButton() const { return catalogueButton_; }

 private:
  bool FillTrueTypeList();
  bool FillVectorList();
  void RefillVectorList();
  void SelectFaceStartingWith(const CString& prefix);
  void ListStyles(const ENUMLOGFONTEXA& entry);
  void WriteControls();
  bool ReadControls();
  fonts::InstalledFonts& Fonts() const;
  void SetGrid(char first, char last, int rows, int flag);
 protected:
  void keyPressEvent(QKeyEvent* e) override;
 private:

  fonts::InstalledFonts* fonts_;
  QPushButton* trueTypeButton_ = nullptr;
  QPushButton* vectorButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QPushButton* catalogueButton_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QListWidget* faces_ = nullptr;
  QListWidget* styles_ = nullptr;
  QLineEdit* sizeEdit_ = nullptr;
  QLabel* unitLabel_ = nullptr;
  QPlainTextEdit* textEdit_ = nullptr;
  QGroupBox* preview_ = nullptr;
  bool writing_ = false;
  std::filesystem::path unreadableFont_;  // told once, not at every repaint
  CRect renderedDestination_;
  QWidget* sampleBox_ = nullptr;
};

}  // namespace pavrino::app
