// The dialog of one word effect: a box per word the user may change, a
// preview of the effect on a small copy of the picture, OK and Cancel.
#pragma once

#include <QDialog>
#include <vector>

#include "raster/dialogs/kit_records.h"

class QLabel;
class QSpinBox;

namespace pavrino::app {

class CKitEffectDialog : public QDialog {
 public:
  // record must stay alive while the dialog is open; OK writes the boxes
  // into it.
  CKitEffectDialog(QWidget* parent, const kit::Description& description, kit::Record* record,
                   const RasterImage& source);
  const kit::Description& Description() const { return m_description; }
  // The box of the word at offset (named "word<offset>").
  QSpinBox* Box(int offset) const;
  // The preview as last rendered.
  const RasterImage& Preview() const { return m_preview; }

 protected:
  void accept() override;

 private:
  void Render();
  kit::Record Edited() const;

  kit::Description m_description;
  kit::Record* m_record;
  RasterImage m_small;
  RasterImage m_preview;
  std::vector<QSpinBox*> m_boxes;
  QLabel* m_picture = nullptr;
};

// Shows the dialog of the effect over parent for the record's picture;
// kit::kAccepted when the user accepted (the record then holds the
// choices), 0 otherwise.
int RunKitDialog(QWidget* parent, kit::Effect effect, kit::Record* record);

// The runners by effect.
inline int RunColourResolutionDialog(QWidget* parent, kit::Record* r) {
  return RunKitDialog(parent, kit::Effect::ColourResolution, r);
}
inline int RunTintDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Tint, r); }
inline int RunIntensityDetectDialog(QWidget* parent, kit::Record* r) {
  return RunKitDialog(parent, kit::Effect::IntensityDetect, r);
}
inline int RunSwirlDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Swirl, r); }
inline int RunWaveDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Wave, r); }
inline int RunWindDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Wind, r); }
inline int RunEmbossDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Emboss, r); }
inline int RunMosaicDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Mosaic, r); }
inline int RunPolarDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Polar, r); }
inline int RunZoomWaveDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::ZoomWave, r); }
inline int RunRadialWaveDialog(QWidget* parent, kit::Record* r) {
  return RunKitDialog(parent, kit::Effect::RadialWave, r);
}
inline int RunWaveShearDialog(QWidget* parent, kit::Record* r) {
  return RunKitDialog(parent, kit::Effect::WaveShear, r);
}
inline int RunBendingDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Bending, r); }
inline int RunFreeHandWaveDialog(QWidget* parent, kit::Record* r) {
  return RunKitDialog(parent, kit::Effect::FreeHandWave, r);
}

}  // namespace pavrino::app
