// The vectorisation panel: a small window that goes with the automatic
// vectorisation of a picture.  It chooses how the whole-image click fits the
// traced outlines (Bezier curves, Bezier curves after a second thinning
// run, or corners and arcs), refits the selected traced outlines with that
// choice, and has buttons that make the vectorising tool or the colour
// resolution and intensity tools current.
#pragma once

#include <QString>

#include "app/shell/dialogs_kit_qt.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SToolTakeColBmp;
class SView;
class SViewWidget;

namespace pavrino::app {

class CVectorization : public FramedDialog {
 public:
  enum : int {
    kBezier = 4936,
    kCourbe = 4938,
    kCornerDetection = 5004,
    kTransformSelection = 4990,
    kVectorizeButton = 4940,
    kResolutionButton = 4942,
    kIntensityButton = 4944,
    // Kept hidden: the text edit and the button that puts its text over the
    // selection.
    kTextEdit = 4823,
    kReplaceText = 4946,
  };

  explicit CVectorization(QWidget* parent);
  ~CVectorization() override;

  // Links the panel to a drawing window (null: none); the tool is the
  // vectorising tool.
  void SetViewWidget(SViewWidget* widget);
  SView* View() const { return m_view; }

  // Shows the fitting of the corner mode (corner detection or Bezier) on the
  // radio buttons and sets the tool's flags to match.
  void InitCurveMode();

  void OnBezier();
  void OnCourbe();
  void OnDetectionCoin();
  void OnTransformSelection();
  void OnVectorizeButton();
  void OnResolutionButton();
  void OnIntensityButton();
  // A text of the hidden edit's characters, stretched over the selection box.
  void OnReplaceText();

  // The control of that id (radio or push button); null for another id.
  QAbstractButton* Control(int id) const;

  SToolTakeColBmp* m_tool = nullptr;
  SView* m_view = nullptr;
  int m_cornerMode = 0;
  QString m_text;

 private:
  // Links the panel to the main window's drawing in front, when there is one.
  void FollowActiveDrawing();
  void MakeCurrent(int toolId);

  QRadioButton* bezier_ = nullptr;
  QRadioButton* courbe_ = nullptr;
  QRadioButton* corner_ = nullptr;
  QPushButton* transform_ = nullptr;
  QPushButton* vectorize_ = nullptr;
  QPushButton* resolution_ = nullptr;
  QPushButton* intensity_ = nullptr;
  QLineEdit* textEdit_ = nullptr;
  QPushButton* replaceText_ = nullptr;
  SViewWidget* widget_ = nullptr;
};

// The one panel, null until automatic vectorisation first opens it; the
// main window destroys it when it closes.
inline CVectorization* g_pVectorizationPanel = nullptr;

}  // namespace pavrino::app
