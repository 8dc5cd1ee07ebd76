// The dialogs of the shape commands: concentric circles, breaking circles,
// the pie chart and the template puzzle.  Each keeps its values in a small
// model without any window; the dialog shows it and takes its edits back.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"
#include "platform/types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace pavrino::app {

// Texts of the dialogs.
inline constexpr unsigned int kStrConcCaption = 91400;
inline constexpr unsigned int kStrBreakCaption = 91410;
inline constexpr unsigned int kStrPieCaption = 91420;
inline constexpr unsigned int kStrPuzzleCaption = 91440;

// ---------------------------------------------------------------------------
// Concentric circles

struct ConcentricValues {
  double thickness = 0.0;  // display unit
  int count = 0;
  bool outside = false;
  bool inside = false;
};

class SCirConcDlg : public FramedDialog {
 public:
  explicit SCirConcDlg(QWidget* parent = nullptr);
  void SetValues(double thickness, int count, bool outside, bool inside);
  void GetValues(double& thickness, int& count, bool& outside, bool& inside) const;
  const ConcentricValues& Values() const { return values_; }

  QLineEdit* ThicknessEdit() const { return thickness_; }
  QLineEdit* CountEdit() const { return count_; }
  QCheckBox* OutsideCheck() const { return outside_; }
  QCheckBox* InsideCheck() const { return inside_; }
  QPushButton* OkButton() const { return ok_; }

  // Takes the edits; text that is no number keeps the dialog open.
  void accept() override;

 private:
  void Show();
  ConcentricValues values_;
  QLineEdit* thickness_;
  QLineEdit* count_;
  QCheckBox* outside_;
  QCheckBox* inside_;
  QPushButton* ok_;
};

// ---------------------------------------------------------------------------
// Breaking circles

struct BreakValues {
  int number = 0;
  bool closed = false;
  double spacing = 0.1;  // display unit in the edit, document units after OK

  // What OK makes of the typed values: negatives become 0 and the spacing
  // goes into document units.
  void Finish(int displayUnit);
};

class CDlgBreakCercle : public FramedDialog {
 public:
  explicit CDlgBreakCercle(QWidget* parent = nullptr);
  const BreakValues& Values() const { return values_; }
  QLineEdit* NumberEdit() const { return number_; }
  QLineEdit* SpacingEdit() const { return spacing_; }
  QCheckBox* ClosedCheck() const { return closed_; }
  QPushButton* OkButton() const { return ok_; }
  void accept() override;

 private:
  BreakValues values_;
  QLineEdit* number_;
  QLineEdit* spacing_;
  QCheckBox* closed_;
  QPushButton* ok_;
};

// ---------------------------------------------------------------------------
// Pie chart

// The entries of the chart as the dialog's list keeps them.
class PieChartModel {
 public:
  struct Entry {
    std::string text;  // the list line
    COLORREF colour = RGB(128, 128, 128);
    std::string legend;
  };

  // "<< Add": a value above 0 goes at the end with grey and "Legend n";
  // false when refused.
  bool Add(double value, int decimals);
  // "Modify": the line of the selection becomes the value, written as
  // "<< Add" writes it.
  bool Modify(int index, double value, int decimals);
  // "Delete": the entry goes; the first entry is selected then (or none).
  bool Remove(int index);
  void SetLegend(int index, const std::string& legend);
  void SetColour(int index, COLORREF colour);

  // "%" and "Numeric" each toggle, but one of the two always stays on.
  void TogglePercent();
  void ToggleNumeric();

  const std::vector<Entry>& Entries() const { return entries_; }
  bool percentOn = false;
  bool numericOn = true;
  bool includeValues = true;
  bool includeLegend = false;
  bool frame = false;
  std::string title;
  std::string legendFormat = "Legend %d";

  // What OK hands over: the values (each line read as a number), colours,
  // legends and the label flags.
  std::vector<double> Values() const;
  bool ShowsNumbers() const { return includeValues && numericOn; }
  bool ShowsPercent() const { return includeValues && percentOn; }

 private:
  std::vector<Entry> entries_;
};

class CDlgMakeTarte : public FramedDialog {
 public:
  explicit CDlgMakeTarte(QWidget* parent = nullptr);
  PieChartModel& Model() { return model_; }

  QLineEdit* ValueEdit() const { return value_; }
  QListWidget* List() const { return list_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* ModifyButton() const { return modify_; }
  QPushButton* DeleteButton() const { return delete_; }
  QCheckBox* IncludeValuesCheck() const { return includeValues_; }
  QCheckBox* IncludeLegendCheck() const { return includeLegend_; }
  QRadioButton* NumericButton() const { return numeric_; }
  QRadioButton* PercentButton() const { return percent_; }
  QLineEdit* LegendEdit() const { return legend_; }
  QLineEdit* TitleEdit() const { return title_; }
  QCheckBox* FrameCheck() const { return frame_; }
  QLabel* Swatch() const { return swatch_; }
  QPushButton* OkButton() const { return ok_; }

  void OnAdd();
  void OnModify();
  void OnDelete();
  // The colour chooser of the selected entry (a test replaces it).
  void SetColourChooser(std::function<std::optional<COLORREF>(COLORREF)> chooser) {
    chooser_ = std::move(chooser);
  }
  void OnSwatchClicked();
  void accept() override;
  void reject() override;

 private:
  void Refresh();
  void ShowSelection();
  PieChartModel model_;
  QLineEdit* value_;
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* modify_;
  QPushButton* delete_;
  QCheckBox* includeValues_;
  QCheckBox* includeLegend_;
  QRadioButton* numeric_;
  QRadioButton* percent_;
  QLineEdit* legend_;
  QLineEdit* title_;
  QCheckBox* frame_;
  QLabel* swatch_;
  QPushButton* ok_;
  std::function<std::optional<COLORREF>(COLORREF)> chooser_;
};

// ---------------------------------------------------------------------------
// Template puzzle

// Pieces along each side for an entry of the list "2x2" ... "16x16".
int PuzzlePiecesForIndex(int index);

class Puzzle : public FramedDialog {
 public:
  explicit Puzzle(QWidget* parent = nullptr);
  int PiecesPerSide() const { return pieces_; }
  QComboBox* Pieces() const { return combo_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  int pieces_ = 2;
  QComboBox* combo_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace pavrino::app
