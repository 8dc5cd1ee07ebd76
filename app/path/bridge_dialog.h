// The small modeless window of the stencil bridge: the width of the band,
// in the display unit, written to the profile as the user types it. The
// line-cutting tool reads the width back from the profile at each bridge.
#pragma once

#include <QLineEdit>

#include "app/shell/dialogs_kit_qt.h"

namespace pavrino::app {

namespace bridge_text {
inline constexpr unsigned kCaption = 961468;  // "Stencil attachement"
inline constexpr unsigned kWidth = 961469;    // "Bridge largeur"
inline constexpr unsigned kHint = 961470;     // "Attention tracer un segment entre deux chemins"
}  // namespace bridge_text

class Bridge : public FramedDialog {
 public:
  explicit Bridge(QWidget* parent);
  QLineEdit* WidthEdit() const { return width_; }
  // Width in the display unit: shown in the field (the profile is written
  // only when the user changes the field).
  void SetWidth(double displayWidth);
  double Width() const { return value_; }

 private:
  // Reads the field back; a number between 0 and 111111 goes to "Settings"
  // "Bridge" in document units, truncated.
  void OnChange();

  QLineEdit* width_;
  double value_ = 0.0;
  bool setting_ = false;
};

// The one window, or null when it is not open.
Bridge* BridgeWindow();
// Opens the window (once, over the parent) showing the width of "Settings"
// "Bridge" (document units, default 1500) in the display unit.
Bridge* ShowBridgeWindow(QWidget* parent);
// Hides the window when it is open.
void HideBridgeWindow();
// The display unit changed: the window, when there is one, shows the width
// of the profile in the new unit.
void ShowBridgeWidthInDisplayUnit();

}  // namespace pavrino::app
