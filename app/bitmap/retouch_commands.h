// The Bitmap-menu commands Retouch and Soften: they make the retouch tool
// current in its clone or soften mode and open its option window.
#pragma once

#include <QDialog>
#include <QPointer>

#include "app/shell/command_router.h"

class QGroupBox;
class QSlider;
class QSpinBox;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kImageRetouch = 33274;
inline constexpr CommandId kImageSoften = 33298;
}  // namespace cmd

// The retouch tool's option window: the brush size of the current mode and,
// when softening, the smoothing strength.  Changing a value passes it to the
// tool at once (bringing the tool back when another one is current).
class CDlgAdoucir : public QDialog {
  Q_OBJECT

 public:
  explicit CDlgAdoucir(QWidget* parent);
  void Open(int mode, int dimension, int strength);
  void SetMode(int mode, int dimension, int strength);
  void SetDimension(int value);
  void SetStrength(int value);
  void SaveAndClose();
  int PanelMode() const { return m_mode; }
  int PanelDimension() const { return m_dimension; }
  int PanelStrength() const { return m_strength; }

 protected:
  void accept() override;  // Enter: brings the tool back, the window stays
  void reject() override;  // Escape or the close box: ends the retouching

 private:
  void OnDimensionChange(int value);
  void OnStrengthReleased();
  void BringToolBack();
  void ShowStrength(bool shown);
  void PutValues();
  void SaveValues() const;

  int m_mode = 1;
  int m_dimension = 0;
  int m_strength = 0;
  bool m_filling = false;
  QSpinBox* m_spin = nullptr;
  QGroupBox* m_strengthGroup = nullptr;
  QSlider* m_slider = nullptr;
};

void DeclareRetouchCommands();
void InstallRetouchCommands(CChildFrame* child);

}  // namespace pavrino::app
