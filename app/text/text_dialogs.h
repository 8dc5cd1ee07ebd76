// The dialogs of the text element: the fast text edition (the whole text as
// plain text with its font, height, alignment and case tools, read from or
// saved to a text file), its find box, the number and spacing of copies of
// a text, the placement of a text on a circle and the text-on-path panel.
#pragma once

#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"
#include "platform/types.h"

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace pavrino::app {

// Texts of the dialogs.
inline constexpr unsigned int kStrFastTextCaption = 93001;
inline constexpr unsigned int kStrHeightLabel = 93002;
inline constexpr unsigned int kStrFontButton = 93003;
inline constexpr unsigned int kStrOpenButton = 93004;
inline constexpr unsigned int kStrSaveButton = 93005;
inline constexpr unsigned int kStrAcceptButton = 93006;
inline constexpr unsigned int kStrCancelButton = 93007;
inline constexpr unsigned int kStrFindCaption = 93008;
inline constexpr unsigned int kStrMatchCase = 93009;
inline constexpr unsigned int kStrWholeWord = 93010;
inline constexpr unsigned int kStrFindNext = 93011;
inline constexpr unsigned int kStrFindClose = 93012;
inline constexpr unsigned int kStrCopiesCaption = 93013;
inline constexpr unsigned int kStrCopiesCount = 93014;
inline constexpr unsigned int kStrCopiesSpacing = 93015;
inline constexpr unsigned int kStrCircleCaption = 93016;
inline constexpr unsigned int kStrRadius = 93017;
inline constexpr unsigned int kStrPathCaption = 93018;
inline constexpr unsigned int kStrPathTop = 93019;
inline constexpr unsigned int kStrPathBottom = 93020;
inline constexpr unsigned int kStrPathLeft = 93021;
inline constexpr unsigned int kStrPathRight = 93022;
inline constexpr unsigned int kStrPathPosition = 93023;
inline constexpr unsigned int kStrPathInside = 93024;
inline constexpr unsigned int kStrPathDirection = 93025;
inline constexpr unsigned int kStrPathShift = 93026;
inline constexpr unsigned int kStrPathDistance = 93027;
inline constexpr unsigned int kStrPathApply = 93028;
inline constexpr unsigned int kStrPathSeparate = 93029;
inline constexpr unsigned int kStrTextFileFilter = 93030;
inline constexpr unsigned int kStrCannotReadFile = 93031;
inline constexpr unsigned int kStrCannotWriteFile = 93032;
inline constexpr unsigned int kStrCirclePlacements = 93033;
inline constexpr unsigned int kStrAlignment = 93034;
inline constexpr unsigned int kStrOkButton = 93035;
inline constexpr unsigned int kStrCopyButton = 93036;
inline constexpr unsigned int kStrCutButton = 93037;
inline constexpr unsigned int kStrPasteButton = 93038;
inline constexpr unsigned int kStrUpperButton = 93039;
inline constexpr unsigned int kStrLowerButton = 93040;
inline constexpr unsigned int kStrFindButton = 93041;
inline constexpr unsigned int kStrAlignLeft = 93042;
inline constexpr unsigned int kStrAlignCentre = 93043;
inline constexpr unsigned int kStrAlignRight = 93044;
inline constexpr unsigned int kStrMoveTextCaption = 93045;
inline constexpr unsigned int kStrMoveTextRelative = 93046;
inline constexpr unsigned int kStrMoveTextAbsolute = 93047;

namespace textdlg {

// Height units of the fast text dialog, in the order of its list.
enum HeightUnit { kCm = 0, kInch = 1, kPoint = 2, kPica = 3, kPixel = 4, kMm = 5 };

// A height from one unit to another: through inches, rounded to `decimals`
// (to whole numbers for points, picas and pixels); 0 becomes 1.
double ConvertUnit(double value, int from, int to, double pixelsPerInch, int decimals);

// The text of the edit box's lines with CR line breaks. A non-empty line
// after the first is preceded by a CR and then the white space at the end
// of everything so far is trimmed; an empty line after the first adds a CR.
CString TextFromLines(const QStringList& lines);

// Where the search text next occurs in `text` at or after `from`; -1 when
// it does not. Case is ignored unless asked for. A whole word is one that
// no letter, digit or underscore touches on either side: the start and end
// of the text, blanks, line breaks and punctuation all bound it.
int FindText(const QString& text, int from, const QString& search, bool matchCase, bool wholeWord);

// Windows-1252 bytes to the edit box's text and back (CR LF or CR line
// breaks become the box's line breaks).
QString ToBoxText(const CString& text);
CString FromBoxText(const QString& text);

}  // namespace textdlg

class CDlgFindText;

// The fast text edition dialog. The caller fills the public fields before
// exec() and reads them back after an accepted dialog.
class SDlgFastTexte : public FramedDialog {
 public:
  explicit SDlgFastTexte(QWidget* parent = nullptr);
  ~SDlgFastTexte() override;

  // ---- given by the caller ----
  CString m_text;                   // CR LF line breaks in, CR out
  double m_height = 0.0;            // inches in; see accept()
  COLORREF m_fontColor = 0;
  std::optional<LOGFONTA> m_font;   // the font shown in the box
  CString m_fontName;               // full name of the font
  int m_fontChosen = 0;             // 1 once a font is picked (the caller may preset it)
  // ---- given back ----
  LOGFONTA m_chosenFont{};
  std::vector<CString> m_texts;     // one entry per accepted dialog
  std::vector<int> m_alignments;    // 1 left, 3 centre, 2 right
  int m_heightEdited = 0;
  int m_displayUnit = 0;
  int m_unitIndex = -1;
  int m_alignment = 0;              // radio index 0..2
  double m_initialHeight = 0.0;

  // Fills the controls from the fields (exec() calls it first).
  void OnInitDialog();
  int exec() override;

  void OnUnitCloseUp();
  void OnFont();
  void OnUpperCase();
  void OnLowerCase();
  void OnCopyText();
  void OnCutText();
  void OnPasteText();
  void OnFind();
  void OnOpenFile();
  void OnSaveFile();
  void accept() override;
  void reject() override;

  QPlainTextEdit* Edit() const { return edit_; }
  QLineEdit* HeightEdit() const { return heightEdit_; }
  QComboBox* UnitList() const { return units_; }
  QRadioButton* AlignButton(int i) const { return align_[static_cast<std::size_t>(i)]; }
  QPushButton* Button(int id) const;  // by the control ids of the resource
  CDlgFindText* FindDialog() const { return find_; }
  double PixelsPerInch() const;

  // The font picked in the font dialog: its LOGFONT, size in tenths of a
  // point and colour; false on cancel.
  struct FontChoice {
    LOGFONTA font{};
    int pointTenths = 0;
    COLORREF colour = 0;
  };
  using FontChooser = std::function<bool(QWidget* parent, FontChoice& choice)>;
  // A text file to read (save false) or write; empty on cancel.
  using FileAsker = std::function<QString(QWidget* parent, bool save)>;
  // Null restores the system dialogs.
  static void SetFontChooser(FontChooser chooser);
  static void SetFileAsker(FileAsker asker);

 private:
  void ReadControls();
  void WriteControls();
  void ChangeCase(bool upper);
  void SetEditFont(const LOGFONTA& lf);
  void CloseFind();

  QPlainTextEdit* edit_;
  QLineEdit* heightEdit_;
  QComboBox* units_;
  std::array<QRadioButton*, 3> align_{};
  std::vector<std::pair<int, QPushButton*>> buttons_;
  QPointer<CDlgFindText> find_;
};

// The find box of the fast text dialog (modeless).
class CDlgFindText : public QDialog {
 public:
  CDlgFindText(QPlainTextEdit* target, QWidget* parent);
  void OnFindNext();

  QLineEdit* SearchEdit() const { return search_; }
  QCheckBox* MatchCaseBox() const { return matchCase_; }
  QCheckBox* WholeWordBox() const { return wholeWord_; }
  QPushButton* NextButton() const { return next_; }

 private:
  QPointer<QPlainTextEdit> target_;
  QLineEdit* search_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QPushButton* next_;
};

// How many copies of a text and how far apart (inches).
class CopieTexte : public FramedDialog {
 public:
  explicit CopieTexte(QWidget* parent = nullptr);
  double m_count = 0.0;
  double m_spacing = 0.0;
  int exec() override;
  void accept() override;
  QLineEdit* CountEdit() const { return count_; }
  QLineEdit* SpacingEdit() const { return spacing_; }

 private:
  QLineEdit* count_;
  QLineEdit* spacing_;
};

// "Déplacer le texte": a position (absolute) or an offset (relative), in
// the display unit, y upwards.
class MoveText : public FramedDialog {
 public:
  explicit MoveText(QWidget* parent = nullptr);
  double m_x = 0.0;
  double m_y = 0.0;
  int m_mode = -1;  // 0 relative, 1 absolute
  int exec() override;
  void accept() override;
  QLineEdit* XEdit() const { return x_; }
  QLineEdit* YEdit() const { return y_; }
  QRadioButton* RelativeButton() const { return relative_; }
  QRadioButton* AbsoluteButton() const { return absolute_; }

 private:
  QLineEdit* x_;
  QLineEdit* y_;
  QRadioButton* relative_;
  QRadioButton* absolute_;
};

// The radius and one of six placements of a text on a circle.
class DDEcritureEnCercle : public FramedDialog {
 public:
  explicit DDEcritureEnCercle(QWidget* parent = nullptr);
  int m_start = 0;
  int m_side = 0;
  int m_reverse = 0;
  int m_step = 0;
  double m_radius = 0.0;  // display unit
  int exec() override;
  void accept() override;
  // The placement buttons by their control ids 3271, 3272, 3270, 3274, 3509, 3273.
  QRadioButton* Placement(int id) const;
  QLineEdit* RadiusEdit() const { return radius_; }
  // The four values of a placement button.
  static void PlacementValues(int id, int& start, int& side, int& reverse, int& step);

 private:
  QLineEdit* radius_;
  std::vector<std::pair<int, QRadioButton*>> placements_;
};

// The modeless text-on-path panel. It drives the fitting through its three
// receivers, called after the handler that triggers them has returned.
class DEcritureEnCercle : public FramedDialog {
 public:
  explicit DEcritureEnCercle(QWidget* parent = nullptr);

  int m_position = 0;       // 0 top, 1 bottom, 2 left, 3 right
  int m_pathDirection = 1;  // box 4082
  int m_inside = 0;
  double m_shift = 0.0;     // inches along the path
  double m_distance = 0.0;  // inches from the path
  int m_spinning = 0;
  int m_shiftFocus = 0;
  int m_distanceFocus = 0;

  std::function<void()> onApply;     // fit the text with the panel's values
  std::function<void()> onSeparate;  // separate the text from its path
  std::function<void()> onClose;     // the panel asks its owner to close it

  void SetPosition(int position, int pathDirection);
  void ResetControls();
  // Shows the values a text laid on a path keeps (offsets in inches).
  void ShowValues(int position, int pathDirection, int inside, double shift, double distance);
  void Apply();
  void OnSeparate();
  void accept() override;  // Enter: applies from the two boxes, else closes
  void reject() override;

  QRadioButton* PositionButton(int position) const { return positions_[static_cast<std::size_t>(position)]; }
  QCheckBox* DirectionBox() const { return direction_; }
  QCheckBox* InsideBox() const { return inside_; }
  QLineEdit* ShiftEdit() const { return shiftEdit_; }
  QLineEdit* DistanceEdit() const { return distanceEdit_; }
  QSpinBox* ShiftSpin() const { return shiftSpin_; }
  QSpinBox* DistanceSpin() const { return distanceSpin_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* SeparateButton() const { return separate_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void WriteBoxes();
  void SpinChanged(bool shift, int value);
  std::array<QRadioButton*, 4> positions_{};
  QCheckBox* direction_;
  QCheckBox* inside_;
  QLineEdit* shiftEdit_;
  QLineEdit* distanceEdit_;
  QSpinBox* shiftSpin_;
  QSpinBox* distanceSpin_;
  int shiftSpinLast_ = 0;
  int distanceSpinLast_ = 0;
  QPushButton* apply_;
  QPushButton* separate_;
};

}  // namespace pavrino::app
