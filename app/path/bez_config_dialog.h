// The Bezier resolution settings: rounds and tolerance of the curve fitting,
// plus the segment length and maximal angle the program keeps. The values
// live in the program-wide fitting settings and are never saved.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"

class QLabel;
class QPushButton;

namespace pavrino::app {

namespace cmd {
inline constexpr CommandId kBezierResolution = 33189;
}  // namespace cmd

// Texts of the dialog.
inline constexpr unsigned int kStrEnterInteger = 90230;
inline constexpr unsigned int kStrBezCaption = 90231;
inline constexpr unsigned int kStrBezIterations = 90232;
inline constexpr unsigned int kStrBezResolution = 90233;
inline constexpr unsigned int kStrBezSegmentLength = 90234;
inline constexpr unsigned int kStrBezMaxAngle = 90235;
inline constexpr unsigned int kStrBezReset = 90236;
inline constexpr unsigned int kStrBezOk = 90237;

// The four values without any window.
struct BezierResolution {
  double maxAngle = 0.0;
  double resolution = 0.0;
  double segmentLength = 0.0;
  int iterations = 0;

  // The values of the fitting settings of the moment.
  static BezierResolution FromGlobals();
  // What "reset" shows: 5 rounds and a tolerance of BezierFitScale / 60,
  // which differ from the values the program starts with.
  static BezierResolution Defaults();
  // Writes angle, tolerance, segment length and rounds to the settings.
  void ApplyToGlobals() const;
};

// The fields of the dialog, in the order of their edits.
enum class BezField { kIterations, kResolution, kSegmentLength, kMaxAngle };

// Reads the texts of the four edits. On failure nothing is taken and the
// field in error is returned; the number must fill the whole text (blanks
// around it are allowed) and be finite, the rounds an integer of int range.
// No other range applies.
struct BezParse {
  std::optional<BezierResolution> values;
  BezField badField = BezField::kIterations;
};
BezParse ParseBezierTexts(const std::string& iterations, const std::string& resolution,
                          const std::string& segmentLength, const std::string& maxAngle);

// A number and a whole number typed, read as every window reads them
// (TypedNumber, TypedInteger).
std::optional<double> ParseDoubleText(const std::string& text);
std::optional<int> ParseIntText(const std::string& text);

// The modal dialog. OK takes the edits into its fields (or complains about
// the first one that holds no number and stays open); the caller writes them
// back with GetValues only when the dialog was accepted.
class CBezConfig : public FramedDialog {
 public:
  CBezConfig(QWidget* parent, double maxAngle, double resolution, double segmentLength,
             int iterations);

  void GetValues(double& maxAngle, double& resolution, double& segmentLength,
                 int& iterations) const;
  const BezierResolution& Values() const { return values_; }

  QLineEdit* Edit(BezField f) const { return edits_[static_cast<std::size_t>(f)]; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ResetButton() const { return reset_; }
  QPushButton* CancelButton() const { return cancel_; }

  void OnReset();
  void accept() override;

 private:
  void ShowValues();
  BezierResolution values_;
  std::array<QLineEdit*, 4> edits_{};
  std::array<QString, 4> shown_;  // texts as last filled in
  QPushButton* ok_;
  QPushButton* reset_;
  QPushButton* cancel_;
};

// Opens the dialog on the current settings and writes them back on OK.
// Returns whether the dialog was accepted.
bool EditBezierResolution(QWidget* parent);

}  // namespace pavrino::app
