// The small path tools of the Path menu: drill points along the selected
// paths, the clean-up of self-crossing loops, the arc and segment tolerance
// of the path conversions, and the jigsaw template over a picture.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>

class QCheckBox;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"

class CChildFrame;
class SView;

namespace pavrino::app {

namespace cmd {
inline constexpr CommandId kPathTolerance = 33128;
inline constexpr CommandId kEquidistantPoints = 33388;
inline constexpr CommandId kEraseIntersections = 33422;
inline constexpr CommandId kPathOrientation = 33356;
inline constexpr CommandId kCutOrder = 33378;
}  // namespace cmd

// Texts of these windows (data/strings/offset.*.tsv).
namespace path_tool_text {
inline constexpr unsigned kDrillCaption = 91670;
inline constexpr unsigned kDrillSpacing = 91671;
inline constexpr unsigned kDrillPasses = 91672;
inline constexpr unsigned kApply = 91673;
inline constexpr unsigned kToleranceCaption = 91674;
inline constexpr unsigned kToleranceArc = 91675;
inline constexpr unsigned kToleranceSegment = 91676;
inline constexpr unsigned kPenCaption = 91677;
inline constexpr unsigned kStitchCaption = 91678;
inline constexpr unsigned kStitchRadius = 91679;
inline constexpr unsigned kStitchSpace = 91680;
inline constexpr unsigned kStitchColours = 91681;
inline constexpr unsigned kScissorCaption = 91682;
inline constexpr unsigned kScissorPatterns = 91683;
inline constexpr unsigned kScissorSize = 91684;
}  // namespace path_tool_text

// The special pen sheet: "Poinçonnage" (drill points: spacing in inches and
// passes), "Couture" (circles: radius and space in inches, random colours)
// and "Ciseau" (scissor edges: a preset or three patterns, and the size).
// Run as a dialog, each page's Apply button closes the sheet with that page
// chosen; floating in its frame (the special-pen command), Apply hands the
// sheet to the applier and the sheet stays, and Cancel hides the frame.
class PenSpecial : public FramedDialog {
 public:
  enum Page { kPunching = 0, kStitching = 1, kScissors = 2 };
  explicit PenSpecial(QWidget* parent = nullptr);
  int page = kPunching;
  double spacing = 0.1;
  int passes = 1;
  double radius = 0.2;
  double space = 0.0;
  bool randomColours = true;
  int preset = 0;
  int sizeSteps = 1;  // the size in steps of 0.4 inch
  std::string digits, sides, shapes;
  QTabWidget* Pages() const { return tabs_; }
  QLineEdit* SpacingEdit() const { return spacing_; }
  QLineEdit* PassesEdit() const { return passes_; }
  QLineEdit* RadiusEdit() const { return radius_; }
  QLineEdit* SpaceEdit() const { return space_; }
  QCheckBox* ColourBox() const { return colours_; }
  QListWidget* Presets() const { return presets_; }
  QLineEdit* DigitsEdit() const { return digits_; }
  QLineEdit* SidesEdit() const { return sides_; }
  QLineEdit* ShapesEdit() const { return shapes_; }
  QSlider* SizeSlider() const { return size_; }
  QPushButton* ApplyButton(int page) const { return apply_[page]; }
  int exec() override;
  // Shows the values in the fields.
  void Load();
  // Set for the floating sheet: what Apply does with the chosen page.
  std::function<void(PenSpecial&)> onApply;

 protected:
  void reject() override;

 private:
  void Apply(int page);
  QTabWidget* tabs_;
  QLineEdit* spacing_;
  QLineEdit* passes_;
  QLineEdit* radius_;
  QLineEdit* space_;
  QCheckBox* colours_;
  QListWidget* presets_;
  QLineEdit* digits_;
  QLineEdit* sides_;
  QLineEdit* shapes_;
  QSlider* size_;
  QPushButton* apply_[3];
};

// The three patterns of a scissor preset (list index; any other index as 0).
void ScissorPreset(int index, std::string& digits, std::string& sides, std::string& shapes);
// The first length of the scissor pen for a position of the size slider
// (document units).
double ScissorPenSize(int steps);

// "Tolérance Arc et Segment": the arc tolerance (2 to 400) and the segment
// tolerance (1 to 400) of the path conversions.
class PathTolerance : public FramedDialog {
 public:
  explicit PathTolerance(QWidget* parent = nullptr);
  double arcTolerance = 0.0;
  double segmentTolerance = 0.0;
  QLineEdit* ArcEdit() const { return arc_; }
  QLineEdit* SegmentEdit() const { return segment_; }
  int exec() override;
  void accept() override;

 private:
  QLineEdit* arc_;
  QLineEdit* segment_;
};

// The jigsaw template of pieces x pieces over the selected picture, added
// as one group with undo. False when no picture is selected.
bool MakeJigsawPuzzle(SView& view, int pieces);

void DeclarePathToolCommands();
void InstallPathToolCommands(CChildFrame* child);

}  // namespace pavrino::app
