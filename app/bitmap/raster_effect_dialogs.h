// The image-effect dialogs: special effects and colour adjustment (a live
// preview that can be zoomed by clicks and is clipped to the image's region),
// the paint effect (five previews side by side) and the noise amount.
// Each works on its own copies; the element's picture changes only through
// ApplyToImage / Apply after the dialog was accepted.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <string>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/gfx/raster_image.h"
#include "raster/dialogs/effect_preview.h"
#include "raster/dialogs/effect_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace pavrino::app {

// Texts of the dialogs (string ids).
namespace effect_text {
inline constexpr unsigned kEffectsCaption = 2158000;
inline constexpr unsigned kDirections = 2158001;  // 8 texts: 2158001 .. 2158008
inline constexpr unsigned kEmboss = 2158010;
inline constexpr unsigned kSoften = 2158011;
inline constexpr unsigned kSharpen = 2158012;
inline constexpr unsigned kNoiseReduction = 2158013;
inline constexpr unsigned kGrey = 2158014;
inline constexpr unsigned kContrastStretch = 2158015;
inline constexpr unsigned kReset = 2158016;
inline constexpr unsigned kApply = 2158017;
inline constexpr unsigned kCancel = 2158018;
inline constexpr unsigned kPercent = 2158019;
inline constexpr unsigned kDepth = 2158020;
inline constexpr unsigned kSize = 2158021;
inline constexpr unsigned kColourCaption = 2119000;
inline constexpr unsigned kSaturation = 2119001;
inline constexpr unsigned kGamma = 2119002;
inline constexpr unsigned kContrast = 2119003;
inline constexpr unsigned kBrightness = 2119004;
inline constexpr unsigned kQuit = 2119005;
inline constexpr unsigned kPaintCaption = 2188000;
inline constexpr unsigned kZone = 2188001;
inline constexpr unsigned kAccept = 2188002;
inline constexpr unsigned kPreviews = 2188003;
inline constexpr unsigned kPaintReset = 2188004;
inline constexpr unsigned kNoiseCaption = 2143000;
inline constexpr unsigned kAllChannels = 2143001;
inline constexpr unsigned kRed = 2143002;
inline constexpr unsigned kGreen = 2143003;
inline constexpr unsigned kBlue = 2143004;
inline constexpr unsigned kPlane = 2143005;
inline constexpr unsigned kAmount = 2143006;
inline constexpr unsigned kOk = 2143007;
inline constexpr unsigned kNoiseCancel = 2143008;
}  // namespace effect_text

// Up and down arrows that step a number (wrapping is the owner's).
class CUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit CUpDown(QWidget* parent);
  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }
 signals:
  void Stepped(int delta);

 private:
  QToolButton* up_;
  QToolButton* down_;
};

// What the special-effects and colour dialogs share: the source and working
// copies (bottom-up), the region outlines, the fitted preview, the zoom by
// clicks and the painting.
class EffectPreviewDialog : public FramedDialog {
 public:
  EffectPreviewDialog(QWidget* parent, int frameLines);

  // The dialog's own copies of the picture; an unallocated one is ignored.
  void SetSource(const RasterImage& image);
  // The same, with the region outlines in the picture's pixels, rows from
  // its lower edge; they clip the preview.
  void SetSourceWithOutlines(const RasterImage& image, const effects::Outlines& outlines);
  // Runs the chosen settings on the picture (the element's full one).
  void ApplyToImage(RasterImage& image);
  void ReleaseImages();

  const RasterImage& Working() const { return working_; }
  const RasterImage& Source() const { return source_; }
  const effects::Outlines& OutlineList() const { return outlines_; }
  const effects::PreviewZoom& Zoom() const { return zoom_; }
  // Where the preview is painted (client pixels); empty without a picture.
  CRect PreviewRect() const;
  // How many times the chain ran on the preview.
  int RenderCount() const { return renders_; }

 protected:
  virtual void ReadControls() = 0;
  virtual void RunChain(RasterImage& image) const = 0;
  void RedrawPreview();
  void ResetZoom();
  QWidget* Placeholder() const { return placeholder_; }
  // Says why the box's text is refused (the standard message, `refusal`),
  // gives the box the focus back with its text selected, and answers false;
  // true when `refusal` is empty. When applying, a box refused an instant
  // ago as it was left is not said twice.
  bool Takes(QLineEdit* box, const std::string& refusal, bool applying = false);
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 public:
  // Cancel frees the copies.
  void reject() override;

 private:
  void RenderPreview();
  RasterImage source_, working_;
  effects::Outlines outlines_;
  effects::PreviewZoom zoom_;
  bool skipRender_ = false;
  int renders_ = 0;
  bool saying_ = false;
  const QLineEdit* saidBox_ = nullptr;
  QElapsedTimer saidAt_;
  QWidget* placeholder_;
};

class CEffectsSpeciaux : public EffectPreviewDialog {
 public:
  explicit CEffectsSpeciaux(QWidget* parent = nullptr);
  const effects::SpecialEffects& Settings() const { return fx_; }

 protected:
  void ReadControls() override;
  void RunChain(RasterImage& image) const override { fx_.Apply(image); }

 private:
  void FillControls();
  void OnSlider(int position);
  void OnSharpenBoxLeft();
  void OnNoiseSizeLeft();
  void OnNoiseClicked();
  void Reset();
  effects::SpecialEffects fx_;
  QComboBox* direction_;
  QLineEdit* depth_;
  QPushButton* emboss_;
  QLineEdit* softenSize_;
  QPushButton* soften_;
  QSlider* slider_;
  QLineEdit* sharpen_;
  QLineEdit* noiseSize_;
  QPushButton* noise_;
  QPushButton* grey_;
  QPushButton* contrast_;
};

class CFiltreBitmap : public EffectPreviewDialog {
 public:
  explicit CFiltreBitmap(QWidget* parent = nullptr);
  const effects::ColourAdjustment& Settings() const { return adj_; }

 protected:
  void ReadControls() override;
  void RunChain(RasterImage& image) const override { adj_.Apply(image); }

 private:
  enum Which { kSat, kGam, kCon, kBri };
  void FillControls();
  void SetSliders();
  void OnSlider(Which w, int position);
  void OnBoxLeft(Which w);
  void Reset();
  double& Value(Which w);
  bool& Flag(Which w);
  effects::ColourAdjustment adj_;
  std::array<QSlider*, 4> sliders_{};
  std::array<QLineEdit*, 4> boxes_{};
};

class CDlgOilyField : public FramedDialog {
 public:
  explicit CDlgOilyField(QWidget* parent = nullptr);
  // Copies the picture (and clones the outlines); 0 for an unallocated one.
  int SetImage(const RasterImage& image, const effects::Outlines* outlines);
  // Runs the paint effect with the chosen zone on the picture.
  bool Apply(RasterImage& image) const;
  int ChosenZone() const { return chosen_; }
  int Zone() const { return zone_; }
  std::array<int, 5> Labels() const;
  CRect PreviewRectAt(int i) const { return previews_[static_cast<size_t>(i)]; }
  QLineEdit* ZoneEdit() const { return zoneEdit_; }
  CUpDown* Spin() const { return spin_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 public:
  // Accept keeps the zone; both free the copy.
  void accept() override;
  void reject() override;

 private:
  void OnZoneChanged();
  void OnZoneSpin(int delta);
  void OnReset();
  void UpdateLabels();
  void FitPreviews();
  RasterImage image_;
  effects::Outlines outlines_;
  std::array<CRect, 5> previews_{};
  std::array<QWidget*, 5> frames_{};
  std::array<QLabel*, 5> labels_{};
  int step_ = 1;
  int zone_ = effects::kMinZone;
  int chosen_ = effects::kMinZone;
  bool updating_ = false;
  QLineEdit* zoneEdit_;
  CUpDown* spin_;
};

class CNoise : public FramedDialog {
 public:
  explicit CNoise(QWidget* parent = nullptr);
  int GetAmount() const { return amount_; }
  int GetChannel() const { return channel_; }
  QLineEdit* AmountEdit() const { return amountEdit_; }

 public:
  void accept() override;

 private:
  void OnAmountChange();
  int amount_ = 0;
  int channel_ = 0;
  bool initialising_ = true;
  QLineEdit* amountEdit_;
  CUpDown* spin_;
  QButtonGroup* channels_;
};

}  // namespace pavrino::app
