// The font identification window: the user selects the outline of one
// letter in the drawing, says which character it is, and the fonts of the
// signature package whose letter is closest are listed with their likeness.
// Further letters refine the list; a candidate's sample characters are shown
// below, and "Perfect Match" adds its letter in place of the drawn one.
// One modeless window for the whole program (command 33358 opens and closes
// it).
#pragma once

#include <QPointer>
#include <QRect>
#include <filesystem>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/text/font_commands.h"
#include "fonts/letter_capture.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class SDoc;

namespace pavrino::app {

class CMainFrame;

inline constexpr unsigned kMsgFontIdentification = 0x422;

// The window's texts (dialog 3032).
inline constexpr unsigned int kStrIdentificationCaption = 3032001;       // "Recherche de polices  "
inline constexpr unsigned int kStrIdentificationSearch = 3032002;        // "Recherche"
inline constexpr unsigned int kStrIdentificationCancel = 3032003;        // "Cancel"
inline constexpr unsigned int kStrIdentificationResults = 3032004;       // "Résultats"
inline constexpr unsigned int kStrIdentificationNewSearch = 3032005;     // "Nouvelle recherche"
inline constexpr unsigned int kStrIdentificationPerfectMatch = 3032006;  // "Perfect Match"
inline constexpr unsigned int kStrIdentificationAllFonts = 3032007;      // "Visualiser toutes les polices"
inline constexpr unsigned int kStrIdentificationSearched = 3032008;      // "Caractere(s) en recherche-->"
inline constexpr unsigned int kStrIdentificationSelection = 3032009;     // "Votre sélection"

// The candidates kept from one search to the next while the window is open.
std::vector<fonts::ListeFonte>& IdentificationCandidates();

class RecherchePolice : public FramedDialog, public fonts::IdentificationHost, public fonts::SearchProgress {
 public:
  static constexpr const char* kSampleText = "ABCDEFGHIJKLMNOPQRSTUVWabcdefghijklmnopqrstuvw1234567890";
  static constexpr int kGrowth = 150;

  explicit RecherchePolice(CMainFrame* mainFrame, QWidget* parent = nullptr);
  ~RecherchePolice() override;

  // The open window, or null.
  static RecherchePolice* Instance();
  // Command 33358: opens the window, or closes the open one.
  static void Toggle(CMainFrame* mainFrame);

  void OnOK();
  void OnCancel();
  void OnNewSearch();
  void OnShowAllFonts();
  void OnListSelChange();
  void OnPerfectMatch();
  void OnLetterChange();
  void OnCharacterButton(char c);
  // Button 4401: the vectorising tool becomes current, set up to trace a
  // letter from a picture.
  void OnTraceFromBitmap();

  // IdentificationHost.
  CString Letter() const override { return m_letter; }
  std::filesystem::path PackagePath() const override { return m_packagePath; }
  void ClearList() override;
  void AddLine(const CString& line, const CString& name) override;
  void SelectFirstLine() override;
  fonts::SearchProgress* Progress() override { return this; }
  std::vector<fonts::ListeFonte>& Candidates() override { return IdentificationCandidates(); }
  // SearchProgress.
  void Begin(int steps) override;
  void Step() override;
  void End() override;

  void SetPackagePath(const std::filesystem::path& p) { m_packagePath = p; }

  // For the tests and the selection tool.
  QPushButton* CharacterButton(char c) const;
  QLineEdit* LetterEdit() const { return letterEdit_; }
  QListWidget* ResultList() const { return list_; }
  QProgressBar* ProgressBar() const { return progress_; }
  QPushButton* SearchButton() const { return search_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* NewSearchButton() const { return newSearch_; }
  QPushButton* PerfectMatchButton() const { return perfect_; }
  QPushButton* AllFontsButton() const { return allFonts_; }
  QPushButton* PictureButton() const { return picture_; }
  QPushButton* TraceButton() const { return trace_; }
  QLabel* SearchedLettersLabel() const { return searchedLabel_; }
  const CString& SearchedLetters() const { return m_searched; }
  const std::vector<CString>& CandidateNames() const { return m_names; }
  QRect PreviewRect() const { return m_previewRect; }
  int CurrentRecord() const { return m_currentRecord; }
  bool Grown() const { return m_grown != 0; }
  // Characters the sample grid drew at its last painting.
  int SampleCharactersDrawn() const { return samplesDrawn_; }
  void RepaintPreview();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void reject() override { OnCancel(); }

 private:
  SDoc* ActiveDocument() const;
  void DrawSelectionPreview(class QPainter& p);
  void DrawSampleGrid(class QPainter& p);
  void WriteControls();
  // The strip below the results where a candidate's samples are drawn.
  void InvalidateSampleGrid();

  int m_gridBaseline = 0;
  int m_gridRight = 0;
  QRect m_previewRect;
  CMainFrame* m_mainFrame;
  unsigned char m_grown = 0;
  std::filesystem::path m_packagePath;
  QRect m_initialClient;
  int m_currentRecord = -1;
  std::vector<CString> m_names;
  CString m_letter = "G";
  CString m_searched;

  QLineEdit* letterEdit_ = nullptr;
  QListWidget* list_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* newSearch_ = nullptr;
  QPushButton* perfect_ = nullptr;
  QPushButton* allFonts_ = nullptr;
  QPushButton* picture_ = nullptr;
  QPushButton* trace_ = nullptr;
  QLabel* searchedLabel_ = nullptr;
  std::vector<QPushButton*> charButtons_;
  QTimer* selectionWatch_ = nullptr;
  unsigned long long selectionStamp_ = 0;
  bool writing_ = false;
  int samplesDrawn_ = 0;
};

}  // namespace pavrino::app
