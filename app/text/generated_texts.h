// Texts the program makes for the user: a price laid out with its cents
// raised ("Formatage de chiffre", command 33076), a run of numbered texts
// ("Production de chiffre", command 33305), and a text stretched over the
// selection box (the vectorisation panel's "Remplace Texte").
#pragma once

#include <optional>
#include <vector>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SElem;
class SView;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kFormatNumbers = 33076;
inline constexpr CommandId kProduceNumbers = 33305;
}  // namespace cmd

// ---------------------------------------------------------------------------
// Prices

// How the cents of a price are shown: after the removed point, after a
// comma, or followed by a cent sign; the raised part is half as high.
enum class PriceMode { kPoint = 0, kComma = 1, kCents = 2 };

// The characters of the new text and the index the raising works from.
struct PriceLayout {
  CString text;
  int index = 0;
};

// The price as typed ("12.99"; a comma counts as the decimal mark): in the
// point mode the mark is removed and the index is the first digit after it;
// in the comma mode the mark becomes the digit 1, which keeps the comma's
// place, and the index is that digit; in the cents mode an "A" is added, the
// cent sign to be. Nothing when the price is empty, or, for the point and
// comma modes, when it lacks digits before or after its mark.
std::optional<PriceLayout> LayOutPrice(const CString& typed, PriceMode mode);

// The "Formatage de chiffre" dialog: the price and its mode.
class CFormatChiffre : public FramedDialog {
 public:
  explicit CFormatChiffre(QWidget* parent = nullptr);
  CString m_price;
  PriceMode m_mode = PriceMode::kPoint;

  QLineEdit* PriceEdit() const { return price_; }
  QRadioButton* ModeButton(PriceMode mode) const { return modes_[static_cast<int>(mode)]; }
  QPushButton* OkButton() const { return ok_; }
  // Shows m_price and m_mode.
  void Preset();
  // Refuses a price the chosen mode cannot lay out, saying why.
  void accept() override;

 private:
  QLineEdit* price_;
  QRadioButton* modes_[3] = {};
  QPushButton* ok_;
};

// The price formatting on the text the text tool types, or on the first
// selected text with the selection tool (the dialog shows its characters);
// without one, a new text at the document origin in the current font. One
// undo step. Returns the text changed or made, null when cancelled.
SElem* FormatNumbers(SView& view, QWidget* parent);

// ---------------------------------------------------------------------------
// Numbered texts

struct NumberRun {
  int start = 1, end = 1, step = 1;
  int spacingX = 2500, spacingY = 2500;  // document units between the cells
  CString prefix, suffix;
  double height = 0.3;                   // character height, document units
  bool border = false;                   // a frame round each cell
};

// One text per number from start to end (down from start when end is
// below it) by step: the prefix, the number and the suffix, in the current
// font. They are laid out in rows across the page from its top-left corner,
// in cells as wide as the widest text and as high as the characters, the
// spacing between the cells; with border, each cell gets a rectangle. One
// undo step; the new elements are selected. Returns how many texts.
int ProduceNumbers(SView& view, const NumberRun& run);

// The "Production de chiffre" dialog (lengths in the display unit).
class DProductionchiffre : public FramedDialog {
 public:
  explicit DProductionchiffre(QWidget* parent = nullptr);
  int m_start = 1, m_end = 1, m_step = 1;
  CString m_prefix, m_suffix;
  double m_spacingX = 0, m_spacingY = 0, m_height = 0;
  bool m_border = false;

  // Shows the members in the fields.
  void Preset();
  // The edit of a control id (3983, 4116, 3876, 4117, 3882, 4120, 4118,
  // 4806); the check box is Border().
  QLineEdit* Edit(int id) const;
  QCheckBox* Border() const { return border_; }
  QPushButton* OkButton() const { return ok_; }
  // Takes the fields back; refuses what is not a number, a step below 1 and
  // a run of more numbers than the program makes at once.
  void accept() override;

 private:
  std::vector<std::pair<int, QLineEdit*>> edits_;
  QCheckBox* border_;
  QPushButton* ok_;
};

// The most numbers one run makes.
inline constexpr int kMostNumbers = 10000;

// ---------------------------------------------------------------------------
// A text over the selection

// A new text of the characters in the current font, stretched so that its
// box is the selection's box (pens and template frames included): one undo
// step; the selection itself is left as it is. Returns the new text, null
// when nothing is selected or the text is empty.
SElem* AddTextFittedToSelection(SView& view, const CString& text);

void DeclareGeneratedTextCommands();
void InstallGeneratedTextCommands(CChildFrame* child);

}  // namespace pavrino::app
