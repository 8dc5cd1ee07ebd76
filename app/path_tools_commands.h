// The small path tools of the Path menu: drill points along the selected
// paths, the clean-up of self-crossing loops, the arc and segment tolerance
// of the path conversions, and the jigsaw template over a picture.
#pragma once

#include <QLineEdit>

#include "app/command_router.h"
#include "app/dialogs_kit_qt.h"

class CChildFrame;
class SView;

namespace pavrino::app {

namespace cmd {
inline constexpr CommandId kPathTolerance = 33128;
inline constexpr CommandId kEquidistantPoints = 33388;
inline constexpr CommandId kEraseIntersections = 33422;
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
}  // namespace path_tool_text

// "Poinçonnage": the spacing of the drill points (inches) and the number of
// passes.
class PointPage : public FramedDialog {
 public:
  explicit PointPage(QWidget* parent = nullptr);
  double spacing = 0.1;
  int passes = 1;
  QLineEdit* SpacingEdit() const { return spacing_; }
  QLineEdit* PassesEdit() const { return passes_; }
  int exec() override;
  void accept() override;

 private:
  QLineEdit* spacing_;
  QLineEdit* passes_;
};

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
