// The small dialogs of the weld, contour and path operation commands: the
// resolution of "Create double line", the quality of the cut preparation,
// and the shadow parameters; and the progress window as the welds use it.
#pragma once

#include <QColor>
#include <QPointer>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "path/path_booleans.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pavrino::app {

class CProgressDlg;

namespace cmd {
inline constexpr CommandId kWeld = 33204;
inline constexpr CommandId kContour = 33098;
inline constexpr CommandId kPathIntersection = 33160;
inline constexpr CommandId kPathUnion = 33161;
inline constexpr CommandId kPathShadow = 33162;
inline constexpr CommandId kPathDifference = 33289;
inline constexpr CommandId kCreateDoubleLine = 33266;
inline constexpr CommandId kPrepareForCut = 33368;
inline constexpr CommandId kColourTrapping = 33102;
// The shadow of the whole selection through the shadow dialog.
inline constexpr CommandId kShadowSelection = 33498;
// The selected paths with a wide pen turned into the outlines of their strokes.
inline constexpr CommandId kPensToDoubleLines = 33419;
}  // namespace cmd

// Texts of the offset commands' windows (data/strings/offset.*.tsv).
namespace offset_text {
inline constexpr unsigned kResolutionCaption = 91610;
inline constexpr unsigned kResolutionLabel = 91611;
inline constexpr unsigned kResolutionHint = 91612;
inline constexpr unsigned kOk = 91613;
inline constexpr unsigned kCancel = 91614;
inline constexpr unsigned kQualityCaption = 91615;
inline constexpr unsigned kQualityLow = 91616;
inline constexpr unsigned kQualityMedium = 91617;
inline constexpr unsigned kQualityHigh = 91618;
inline constexpr unsigned kQualityGlue = 91619;
inline constexpr unsigned kQualityGroup = 91620;
inline constexpr unsigned kShadowCaption = 91621;
inline constexpr unsigned kShadowColour = 91622;
inline constexpr unsigned kShadowHorizontal = 91623;
inline constexpr unsigned kShadowVertical = 91624;
inline constexpr unsigned kShadowInside = 91625;
inline constexpr unsigned kShadowDirection = 91626;
inline constexpr unsigned kOperationCaption = 91630;
inline constexpr unsigned kPickPath = 91631;
inline constexpr unsigned kClose = 91632;
inline constexpr unsigned kContourCaption = 91640;
inline constexpr unsigned kContourThickness = 91641;
inline constexpr unsigned kContourCount = 91642;
inline constexpr unsigned kContourOutside = 91643;
inline constexpr unsigned kContourInside = 91644;
inline constexpr unsigned kContourOnly = 91645;
inline constexpr unsigned kContourLimit = 91646;
inline constexpr unsigned kContourMiter = 91647;
inline constexpr unsigned kContourRound = 91648;
inline constexpr unsigned kContourBevel = 91649;
inline constexpr unsigned kContourApply = 91650;
inline constexpr unsigned kContourSeparateText = 91652;
inline constexpr unsigned kContourGradient = 2385;  // "Dégradé", shared with the fill names
inline constexpr unsigned kContourCorners = 91651;
inline constexpr unsigned kContourSort = 98000;
// The caption of colour trapping's width prompt.
inline constexpr unsigned kTrapWidthCaption = 91653;
inline constexpr unsigned kTipThickness = 2030;
inline constexpr unsigned kTipCount = 2968;
inline constexpr unsigned kTipOutside = 2043;
inline constexpr unsigned kTipInside = 2970;
inline constexpr unsigned kTipContourOnly = 2972;
inline constexpr unsigned kTipLimit = 2045;
inline constexpr unsigned kTipApply = 2975;
inline constexpr unsigned kTipSwatch = 2977;
// The string table's own ids.
inline constexpr unsigned kOperationRoot = 2491;
inline constexpr unsigned kOperationIntersection = 2492;
inline constexpr unsigned kOperationUnion = 2493;
inline constexpr unsigned kOperationShadow = 2551;
inline constexpr unsigned kOperationDifference = 2806;
inline constexpr unsigned kConvertToPath = 2511;
inline constexpr unsigned kNothingSelected = 2442;
}  // namespace offset_text

// Resolution (dots per inch) of "Create double line": 50 to 600.
class CResolution : public FramedDialog {
 public:
  explicit CResolution(QWidget* parent = nullptr);
  int resolution = 0;
  QLineEdit* Edit() const { return edit_; }
  void accept() override;
  int exec() override;

 private:
  QLineEdit* edit_;
};

// Quality (1 low, 2 medium, 3 high) of the cut preparation, and whether the
// overlap gluing runs. Each quality button confirms.
class SetQualite : public FramedDialog {
 public:
  explicit SetQualite(QWidget* parent = nullptr);
  int quality = 2;
  int overlapGlue = 0;
  int exec() override;
  QPushButton* QualityButton(int quality) const;
  QCheckBox* GlueBox() const { return glue_; }

 private:
  void Choose(int q);
  QPushButton* buttons_[3];
  QCheckBox* glue_;
};

// The shadow parameters: colour, distances (display unit), direction and
// the inside option.
class CShadowDlg : public FramedDialog {
 public:
  explicit CShadowDlg(QWidget* parent = nullptr);
  double distanceX = 0.25;  // inches until shown
  double distanceY = 0.25;
  int direction = 2;
  int inside = 0;
  COLORREF color = 255;

  COLORREF GetColor() const { return color; }
  int GetInside() const { return inside; }
  // The offset vector in document units for the given display-unit
  // converter (display length -> document units).
  CPoint ComputeOffset(double (*fromDisplayUnit)(double)) const;
  int exec() override;
  void accept() override;
  QLineEdit* HorizontalEdit() const { return dx_; }
  QLineEdit* VerticalEdit() const { return dy_; }
  QCheckBox* InsideBox() const { return inside_; }
  QButtonGroup* Directions() const { return directions_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ChooseColour();
  QLineEdit* dx_;
  QLineEdit* dy_;
  QCheckBox* inside_;
  QButtonGroup* directions_;
  QPushButton* swatch_;
};

// The offset vector of a shadow direction (table of the shadow dialog), in
// document units, each component rounded after its sign is applied.
CPoint ShadowOffset(int direction, bool inside, double x, double y);

// The progress window as the welds use it. An operation may show several
// one after the other (its stages): the window that was active when the
// first came is active again as each goes.
class QtOperationProgress : public OperationProgress {
 public:
  explicit QtOperationProgress(QWidget* owner) : owner_(owner) {}
  ~QtOperationProgress() override;
  bool Open(unsigned captionId, int lower, int upper) override;
  void SetPos(int pos) override;
  void Step() override;
  bool PollCancel() override;
  void Close() override;

 private:
  QWidget* owner_;
  QPointer<QWidget> activeBefore_;
  CProgressDlg* dialog_ = nullptr;
  int lower_ = 0, upper_ = 100, pos_ = 0;
};

}  // namespace pavrino::app
