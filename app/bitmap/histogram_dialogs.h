// The histogram dialog (the histograms, statistics and colour planes of the
// images handed to it, one at a time) and the mask effect dialog (the choice
// of a mask and of the way it is combined into the selected images).
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/gfx/raster_image.h"
#include "raster/dialogs/histogram.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pavrino::app {

class CUpDown;

namespace hist_text {
inline constexpr unsigned kHistogramCaption = 2187000;
inline constexpr unsigned kColourPlane = 2187001;
inline constexpr unsigned kRed = 2187002;  // 4 texts: red, green, blue, all
inline constexpr unsigned kInformation = 2187006;
inline constexpr unsigned kLowest = 2187007;
inline constexpr unsigned kHighest = 2187008;
inline constexpr unsigned kMedian = 2187009;
inline constexpr unsigned kPeak = 2187010;
inline constexpr unsigned kOk = 2187011;
inline constexpr unsigned kMaskCaption = 2190000;
inline constexpr unsigned kMaskTypes = 2190001;
inline constexpr unsigned kOperation = 2190002;
inline constexpr unsigned kOptions = 2190003;
inline constexpr unsigned kInvertMask = 2190004;
inline constexpr unsigned kInvertImage = 2190005;
inline constexpr unsigned kCustomColour = 2190006;
inline constexpr unsigned kStep = 2190007;
inline constexpr unsigned kApply = 2190008;
inline constexpr unsigned kCancel = 2190009;
// The operation names, in the order they are compared with the selection.
inline constexpr unsigned kOperationNames[10] = {2577, 2575, 2576, 2573, 2574, 2572, 2571, 2568, 2569, 2570};
}  // namespace hist_text

class CDlgHistogramme : public FramedDialog {
 public:
  explicit CDlgHistogramme(QWidget* parent = nullptr);

  // Adds one image (its histograms and tinted planes are made now); an
  // unallocated picture adds nothing.
  void AddImage(const RasterImage& image);

  int Count() const { return static_cast<int>(records_.size()); }
  int Current() const { return current_; }
  int Channel() const { return channel_; }
  const histogram::Counts& Counts(int image, int channel) const;
  // The statistics as shown: highest, lowest, median, peak.
  QString HighestText() const;
  QString LowestText() const;
  QString MedianText() const;
  QString PeakText() const;
  CRect HistogramArea() const { return histArea_; }
  CRect ImageRect() const { return imageRect_; }
  CRect RampArea() const { return rampArea_; }
  // The picture shown for the channel (a plane or the image).
  const RasterImage& DisplayImage() const;
  // Where bin i of the histogram is drawn.
  int BinX(int i) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;

 public:
  void accept() override;
  void reject() override;

 private:
  struct HistInfo {
    std::array<histogram::Counts, 4> counts{};
    RasterImage image;
    std::array<RasterImage, 3> planes;  // blue, green, red
  };
  void OnChannel(int channel);
  void OnNext();
  void OnPrevious();
  void ChangeCurrent();
  void UpdateStatistics();
  void ComputeImageRect();
  void InvalidateChannelAreas();
  void UpdateBrowseButtons();
  void ReleaseRecords();
  void DrawHistogram(class QPainter& p) const;

  CRect histArea_, imageArea_, imageRect_, rampArea_;
  std::vector<HistInfo> records_;
  int current_ = -1;
  int channel_ = 0;
  histogram::Statistics stats_{};
  bool hasStats_ = false;
  QWidget* histPlace_;
  QWidget* rampPlace_;
  QWidget* imagePlace_;
  QPushButton* next_;
  QPushButton* previous_;
  std::array<QLabel*, 4> values_{};  // highest, lowest, median, peak
  QButtonGroup* channels_;
};

class CDlgMaskEffect : public FramedDialog {
 public:
  explicit CDlgMaskEffect(QWidget* parent = nullptr);

  // Fills a mask bitmap (the size of the target image) with the chosen mask
  // and sets the combine flags.
  void BuildMask(RasterImage& mask);
  void ReleaseCustomMask();
  int CombineFlags() const { return flags_; }
  int OperationCode() const { return operation_; }
  int MaskType() const { return type_; }
  int Step() const { return step_; }
  bool HasCustomMask() const { return custom_.IsAllocated(); }
  CRect FrameRect(int type) const { return frames_[static_cast<size_t>(type)]; }
  // Asks for the mask file; false when nothing was loaded.
  bool LoadCustomMask();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 public:
  void accept() override;
  void reject() override;

 private:
  void OnOperationChanged();
  void OnOptions();
  void ShowOptions(bool shown);
  void OnStepSpin(int delta);
  void OnStepChanged();
  void InvalidateFrame(int type);
  void ReadControls();
  int FullWidth() const;
  int CollapsedWidth() const;

  std::array<CRect, 4> frames_{};
  std::array<QWidget*, 4> framePlaces_{};
  std::vector<QWidget*> optionWidgets_;  // the options panel and its controls
  int widening_ = 0;                     // of the options panel, for its texts
  int type_ = 0;
  RasterImage custom_;
  int flags_ = 768;
  int operation_ = 768;
  bool invertMask_ = false;
  bool optionsShown_ = false;
  bool customColour_ = false;
  int step_ = 255;
  bool invertImage_ = false;
  QComboBox* operations_;
  QPushButton* options_;
  QGroupBox* optionsBox_;
  QCheckBox* invertMaskBox_;
  QCheckBox* invertImageBox_;
  QCheckBox* customColourBox_;
  QLineEdit* stepEdit_;
  CUpDown* spin_;
};

}  // namespace pavrino::app
