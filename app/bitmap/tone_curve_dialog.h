// "Table de couleurs": the tone-curve editor. Four ink curves (cyan,
// magenta, yellow, black) are shaped with the mouse over a grid; each gives
// a look-up table whose effect shows at once in a preview of the picture and
// in a ramp under the grid. The curves can be kept in and read from .lut
// files of the program folder's "lut" folder.
#pragma once

#include <QDialog>
#include <QImage>
#include <filesystem>
#include <vector>

#include "raster/tools/tone_curves.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pavrino::app {

class Clut : public QDialog {
 public:
  explicit Clut(QWidget* parent = nullptr);

  // The picture to preview (a top-down copy is kept) and its region
  // outlines (pixel polygons, y upward from the bottom row); an unallocated
  // picture leaves the dialog without one.
  void SetImage(const RasterImage& picture, const std::vector<std::vector<CPoint>>& outlines = {});
  // The built-in sample picture, for use without an image.
  void LoadSampleImage();

  ToneCurves& Curves() { return curves_; }
  const ToneCurves& Curves() const { return curves_; }

  // Where the curves, the ramp and the preview are drawn (client pixels).
  CRect CurveArea() const;
  CRect RampArea() const;
  CRect PreviewArea() const;
  bool PreviewShown() const { return previewOn_; }

  QRadioButton* ChannelButton(int channel) const { return channels_[channel]; }
  QPushButton* ResetButton() const { return reset_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* OpenButton() const { return open_; }
  QPushButton* PreviewButton() const { return preview_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLineEdit* InputPercent() const { return inputPercent_; }
  QLineEdit* OutputPercent() const { return outputPercent_; }

  // The folder of the .lut files, made when missing.
  static std::filesystem::path LutFolder();
  // The file dialogs of the two buttons.
  void OnSave();
  void OnOpen();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void OnChannel(int channel);
  void OnReset();
  void OnTogglePreview();
  void ShowPercents();
  void TablesChanged();
  void DrawCurve(class QPainter& p, int channel) const;
  void DrawGrid(QPainter& p) const;
  void DrawRamp(QPainter& p) const;
  void DrawPreview(QPainter& p);

  ToneCurves curves_;
  RasterImage source_;
  std::vector<std::vector<CPoint>> outlines_;
  QImage previewImage_;
  bool previewDirty_ = true;
  bool previewOn_ = true;
  int fullWidth_ = 0;

  QRadioButton* channels_[5] = {};
  QPushButton* reset_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* preview_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLineEdit* inputPercent_ = nullptr;
  QLineEdit* outputPercent_ = nullptr;
};

// Opens the editor for the tone-curve tool (installed once at start-up).
void InstallToneCurveEditor();

}  // namespace pavrino::app
