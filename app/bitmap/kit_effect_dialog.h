// The dialog of one word effect: a box per word the user may change, a
// preview of the effect on a small copy of the picture, OK and Cancel.
#pragma once

#include <QDialog>
#include <vector>

#include "raster/dialogs/kit_records.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QSpinBox;

namespace pavrino::app {

class CKitEffectDialog : public QDialog {
 public:
  // record must stay alive while the dialog is open; OK writes the boxes
  // into it.
  // renderNow false: the dialog that derives from this one renders the
  // preview once its own boxes are in.
  CKitEffectDialog(QWidget* parent, const kit::Description& description, kit::Record* record,
                   const RasterImage& source, bool renderNow = true);
  const kit::Description& Description() const { return m_description; }
  // The box of the word at offset (named "word<offset>").
  QSpinBox* Box(int offset) const;
  // The list of a word chosen by name (named "word<offset>").
  QComboBox* Choice(int offset) const;
  // The preview as last rendered.
  const RasterImage& Preview() const { return m_preview; }

 protected:
  void accept() override;
  // Draws the effect of the edited record r on the reduced copy into
  // preview (already a copy of it).
  virtual void RenderInto(kit::Record& r, RasterImage& preview);
  void Render();
  kit::Record Edited() const;
  // The full picture and its reduced copy; the scale from one to the other.
  const RasterImage* Source() const { return m_record->bitmap; }
  const RasterImage& Small() const { return m_small; }
  double Scale() const;
  // The rows of boxes, for a derived dialog's own rows.
  QFormLayout* Form() const { return m_form; }
  kit::Record* Target() const { return m_record; }

 private:
  kit::Description m_description;
  kit::Record* m_record;
  RasterImage m_small;
  RasterImage m_preview;
  std::vector<QWidget*> m_inputs;
  QFormLayout* m_form = nullptr;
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
inline int RunPunchDialog(QWidget* parent, kit::Record* r) { return RunKitDialog(parent, kit::Effect::Punch, r); }
// On OK the record's folder holds the folder of pictures chosen.
inline int RunPicturizeDialog(QWidget* parent, kit::Record* r) {
  return RunKitDialog(parent, kit::Effect::Picturize, r);
}

}  // namespace pavrino::app
