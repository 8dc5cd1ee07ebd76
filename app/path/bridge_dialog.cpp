/*
 * Ties one modeless window to a profile entry: typing a width converts it from display units and
 * stores it, while showing the window or changing the unit reads the entry back and refills the
 * field. A flag shared by the refill and the change handler tells the two directions apart.
 */
#include "app/path/bridge_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/qtext.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/profile.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// Becomes null by itself when the window is deleted, so the next show builds a new one.
QPointer<Bridge>& Instance() {
  static QPointer<Bridge> window;
  return window;
}

constexpr double kMaxWidth = 111111.0;

}  // namespace

Bridge::Bridge(QWidget* parent) : FramedDialog(parent) {
  setObjectName("bridge");
  setWindowTitle(QText(bridge_text::kCaption));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  width_ = new QLineEdit(this);
  width_->setObjectName("5032");
  auto* form = new QFormLayout;
  form->addRow(QText(bridge_text::kWidth), width_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  auto* hint = new QLabel(QText(bridge_text::kHint), this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  connect(width_, &QLineEdit::textChanged, this, [this] { OnChange(); });
}

void Bridge::SetWidth(double displayWidth) {
  value_ = displayWidth;
  // setText emits textChanged at once; without the flag, the text rounded to six digits would
  // overwrite the profile.
  setting_ = true;
  width_->setText(LanguageDecimals(QString::number(displayWidth, 'g', 6)));
  setting_ = false;
}

void Bridge::OnChange() {
  if (setting_) return;
  bool ok = false;
  const double v = TypedNumber(width_->text(), &ok);
  // Half-typed or out-of-range text keeps the last accepted width; 0 and 111111 themselves pass.
  if (!ok || v < 0.0 || v > kMaxWidth) return;
  value_ = v;
  const double units = SCalcul::UnitToDevice(v, 10000.0, g_displayUnit);
  // A result of 1499.97 is stored as 1499.
  WriteProfileInt("Settings", "Bridge", static_cast<int>(std::trunc(units)));
}

Bridge* BridgeWindow() { return Instance().data(); }

namespace {
double ProfileWidthInDisplayUnit() {
  const int units = static_cast<int>(GetProfileInt("Settings", "Bridge", 1500));
  return SCalcul::DeviceToUnit(units, 10000.0, g_displayUnit);
}
}  // namespace

Bridge* ShowBridgeWindow(QWidget* parent) {
  QPointer<Bridge>& window = Instance();
  if (!window) {
    window = new Bridge(parent);
    window->setWindowFlag(Qt::Tool);
  }
  window->SetWidth(ProfileWidthInDisplayUnit());
  window->show();
  window->raise();
  return window.data();
}

void HideBridgeWindow() {
  if (Bridge* w = BridgeWindow()) w->hide();
}

void ShowBridgeWidthInDisplayUnit() {
  // The display unit must already be switched, as the conversion reads it here.
  if (Bridge* w = BridgeWindow()) w->SetWidth(ProfileWidthInDisplayUnit());
}

}  // namespace pavrino::app
