// The picture edition panel: a small floating window that gathers three
// tools working on the pictures under the mouse (painting shapes into the
// pixels, tracing a region into an outline, replacing a colour) with a list
// of modes beside each and a tolerance shared by the two that compare
// colours.  The main window keeps at most one; Bitmap > Vectorisation >
// Edition opens it, "< QUITTER >" or Escape closes it.
#pragma once

#include <QPointer>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace pavrino::app {

class CMainFrame;

class CEditionBitmap : public FramedDialog {
 public:
  enum : int {
    kPaintButton = 3140,
    kVectorButton = 3142,
    kColourButton = 3143,
    kSpin = 3145,
    kShapeList = 3146,
    kZoneList = 3147,
    kModeList = 3148,
    kToleranceBox = 3149,
  };
  // The spin's range; it wraps at either end.
  static constexpr int kSpinLow = 0, kSpinHigh = 500;

  explicit CEditionBitmap(CMainFrame* frame);
  ~CEditionBitmap() override;

  QToolButton* Button(int id) const;
  QComboBox* List(int id) const;
  QLineEdit* ToleranceBox() const { return m_box; }
  QToolButton* SpinArrow(bool up) const { return up ? m_up : m_down; }
  QAbstractButton* QuitButton() const;

  double Tolerance() const { return m_tolerance; }
  int SpinPosition() const { return m_spinPosition; }
  const CString& ShapeName() const { return m_shapeName; }
  const CString& ZoneName() const { return m_zoneName; }
  const CString& ModeName() const { return m_modeName; }

  // A tool button pressed: that tool becomes current with its list's mode.
  void OnToolButton(int id);
  // A list left (or a choice made in it): its mode goes to its tool, the
  // current tool stays.
  void OnListChosen(int id);
  // The tolerance box left: the typed value goes to the two colour tools.
  void OnToleranceDone();
  // The spin moved by delta from its position: the box shows the sum.
  void OnSpinDelta(int delta);

 protected:
  void accept() override;  // "< QUITTER >"
  void reject() override;  // Escape
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FillControls();
  void Leave();

  QPointer<CMainFrame> m_frame;
  QToolButton* m_vector = nullptr;
  QToolButton* m_colour = nullptr;
  QToolButton* m_paint = nullptr;
  QComboBox* m_modeList = nullptr;
  QComboBox* m_shapeList = nullptr;
  QComboBox* m_zoneList = nullptr;
  QLineEdit* m_box = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
  double m_tolerance = 0.0;
  int m_spinPosition = 0;
  CString m_shapeName;
  CString m_zoneName;
  CString m_modeName;
  bool m_leaving = false;
};

// The open panel, or null.
CEditionBitmap* EditionPanel();
// Hides the panel when it is open (opening the Contour Cut panel does).
void HideEditionPanel();

// The main window's command that opens the panel; checked while it exists.
void DeclareEditionPanelCommand();
void InstallEditionPanelCommand(CMainFrame* frame);
// What the main window does when the panel asks to be closed: the panel
// goes and the pointer is cleared.
void CloseEditionPanel();

}  // namespace pavrino::app
