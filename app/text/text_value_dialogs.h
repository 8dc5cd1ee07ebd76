// The value dialogs of the text commands: the rotation of texts (angle and
// centre), the spacing of texts (characters, words, lines, tab width) and
// the text measures ("Spécification sur le texte"). Each holds and checks its values; the command
// fills them before showing the dialog and reads them after OK.
#pragma once

#include <QWidget>
#include <functional>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QElapsedTimer;
class QLineEdit;
class QToolButton;

namespace pavrino::app {

inline constexpr unsigned int kStrRotationCaption = 92450;
inline constexpr unsigned int kStrRotationAngle = 92451;
inline constexpr unsigned int kStrRotationCentre = 92452;
inline constexpr unsigned int kStrDialogOk = 92453;
inline constexpr unsigned int kStrDialogCancel = 92454;
inline constexpr unsigned int kStrSpacingCaption = 92455;
inline constexpr unsigned int kStrSpacingBetween = 92456;
inline constexpr unsigned int kStrSpacingCharacters = 92457;
inline constexpr unsigned int kStrSpacingLines = 92458;
inline constexpr unsigned int kStrSpacingWords = 92459;
inline constexpr unsigned int kStrSpacingTab = 92460;
inline constexpr unsigned int kStrSpacingPercentOfHeight = 92461;
inline constexpr unsigned int kStrSpecCaption = 92462;
inline constexpr unsigned int kStrSpecHorizontal = 92463;
inline constexpr unsigned int kStrSpecVertical = 92464;
inline constexpr unsigned int kStrSpecLetterSpacing = 92465;
inline constexpr unsigned int kStrSpecHeight = 92466;
inline constexpr unsigned int kStrSpecItalic = 92467;
inline constexpr unsigned int kStrSpecLength = 92468;
inline constexpr unsigned int kStrSpecLineSpacing = 92469;
inline constexpr unsigned int kStrSpecLineSpacingPercent = 92470;
inline constexpr unsigned int kStrSpecMeasure = 92471;
inline constexpr unsigned int kStrSpecCondensation = 92472;
inline constexpr unsigned int kStrSpecFont = 92473;
inline constexpr unsigned int kStrSpecLineGroup = 92474;
inline constexpr unsigned int kStrRealScaleCaption = 92475;
inline constexpr unsigned int kStrRealScaleFinal = 92476;
inline constexpr unsigned int kStrRealScaleSelection = 92477;
inline constexpr unsigned int kStrRealScaleNote = 92478;

// Up and down arrows beside an edit. A click steps by one; held for the
// given time, by the fast step. The owner does the stepping.
class SpinArrows : public QWidget {
 public:
  SpinArrows(int fastAfterMs, int fastStep, QWidget* parent);
  ~SpinArrows() override;
  std::function<void(int)> onStep;  // +step for up, -step for down
  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }
  void SetFastStep(int step) { fastStep_ = step; }

 private:
  void Step(int direction);
  QToolButton* up_;
  QToolButton* down_;
  QElapsedTimer* held_;
  int fastAfterMs_, fastStep_;
};

// "Rotation": the angle (degrees, -360 to 360) and the centre of rotation
// in the display unit.
class DRotation : public FramedDialog {
 public:
  explicit DRotation(QWidget* parent = nullptr);
  double m_angle = 0.0;
  double m_centreY = 0.0;
  double m_centreX = 0.0;
  int exec() override;
  void accept() override;
  QLineEdit* AngleEdit() const { return angle_; }
  QLineEdit* XEdit() const { return x_; }
  QLineEdit* YEdit() const { return y_; }
  SpinArrows* AngleArrows() const { return angleArrows_; }
  SpinArrows* XArrows() const { return xArrows_; }
  SpinArrows* YArrows() const { return yArrows_; }

 private:
  void StepCentre(bool x, int step);
  QLineEdit* angle_;
  QLineEdit* x_;
  QLineEdit* y_;
  SpinArrows* angleArrows_;
  SpinArrows* xArrows_;
  SpinArrows* yArrows_;
};

// "Espacement du texte": the spacing between characters, lines and words
// in percent of the height, and the tab width in the display unit.
class DTextEspacement : public FramedDialog {
 public:
  explicit DTextEspacement(QWidget* parent = nullptr);
  int m_characters = 0;
  int m_lines = 0;
  double m_words = 0.0;
  float m_tab = 0.0f;
  int exec() override;
  void accept() override;
  QLineEdit* CharactersEdit() const { return characters_; }
  QLineEdit* LinesEdit() const { return lines_; }
  QLineEdit* WordsEdit() const { return words_; }
  QLineEdit* TabEdit() const { return tab_; }
  SpinArrows* CharactersArrows() const { return arrows_[0]; }
  SpinArrows* LinesArrows() const { return arrows_[1]; }
  SpinArrows* WordsArrows() const { return arrows_[2]; }
  SpinArrows* TabArrows() const { return arrows_[3]; }

 private:
  QLineEdit* characters_;
  QLineEdit* lines_;
  QLineEdit* words_;
  QLineEdit* tab_;
  SpinArrows* arrows_[4];
};

// "Spécification sur le texte": condensation (%), letter spacing, height,
// italic angle, length and line spacing (a length in the display unit and
// a percentage of the height, kept in step) of a text; the font and its
// kind shown only.
class CDLineSpecification : public FramedDialog {
 public:
  explicit CDLineSpecification(QWidget* parent = nullptr);
  double m_horizontal = 0.0;
  double m_vertical = 0.0;
  double m_letterSpacing = 0.0;
  CString m_font;
  double m_height = 0.0;
  double m_italic = 0.0;
  double m_length = 0.0;
  double m_spare = 0.0;
  CString m_fontKind;
  double m_lineSpacing = 0.0;
  double m_lineSpacingPercent = 0.0;
  int exec() override;
  void accept() override;
  QLineEdit* HorizontalEdit() const { return horizontal_; }
  QLineEdit* VerticalEdit() const { return vertical_; }
  QLineEdit* LetterSpacingEdit() const { return letter_; }
  QLineEdit* FontEdit() const { return font_; }
  QLineEdit* HeightEdit() const { return height_; }
  QLineEdit* ItalicEdit() const { return italic_; }
  QLineEdit* LengthEdit() const { return length_; }
  QLineEdit* FontKindEdit() const { return fontKind_; }
  QLineEdit* LineSpacingEdit() const { return lineSpacing_; }
  QLineEdit* LineSpacingPercentEdit() const { return percent_; }

 private:
  // A change of the line spacing, its percentage or the height.
  void KeepLineSpacing(int changed);
  QLineEdit* horizontal_;
  QLineEdit* vertical_;
  QLineEdit* letter_;
  QLineEdit* font_;
  QLineEdit* height_;
  QLineEdit* italic_;
  QLineEdit* length_;
  QLineEdit* fontKind_;
  QLineEdit* lineSpacing_;
  QLineEdit* percent_;
};

// "Échelle réelle": the width of the selection (shown only) and the width
// the user wants it to have, both in the display unit.
class CEchelleReel : public FramedDialog {
 public:
  explicit CEchelleReel(QWidget* parent = nullptr);
  double m_finalWidth = 0.0;
  double m_selectionWidth = 0.0;
  int exec() override;
  void accept() override;
  QLineEdit* FinalEdit() const { return final_; }
  QLineEdit* SelectionEdit() const { return selection_; }

 private:
  QLineEdit* final_;
  QLineEdit* selection_;
};

// A number rounded to the program's display precision.
double RoundToPrecision(double v);

}  // namespace pavrino::app
