// The effect property sheet ("TransFormation"): the floating frame whose
// four tabs drive the effects on the selection of the active drawing:
// contour, shadow, perspective and 3-D rotation, at these fixed indexes.
// Leaving a tab ends what its tool was showing.
#pragma once

#include <functional>

#include "app/shell/dialogs_kit_qt.h"

class QTabWidget;
class SViewWidget;

namespace pavrino::app {

class CMainFrame;
class CContourPanel;
class CMyPropertyOmbrage;
class CMyPropertyPerspective3d;
class CRotation3dPage;

inline constexpr unsigned kMsgPropertySheet = 0x44F;

class CMyPropertySheet : public FramedDialog {
 public:
  enum Page { kContourPage = 0, kShadowPage = 1, kPerspectivePage = 2, kRotationPage = 3 };
  using ViewSource = std::function<SViewWidget*()>;
  CMyPropertySheet(ViewSource activeView, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  CContourPanel* Contour() const { return contour_; }
  CMyPropertyOmbrage* Shadow() const { return shadow_; }
  CMyPropertyPerspective3d* Perspective() const { return perspective_; }
  CRotation3dPage* Rotation() const { return rotation_; }
  void SetActivePage(int index);
  int ActivePage() const;

 protected:
  void reject() override;

 private:
  // What leaving a tab ends.
  void Leave(int index);
  ViewSource activeView_;
  QTabWidget* tabs_;
  CContourPanel* contour_;
  CMyPropertyOmbrage* shadow_;
  CMyPropertyPerspective3d* perspective_;
  CRotation3dPage* rotation_;
  int current_ = 0;
};

// The sheet of the main frame, or null while it is closed.
CMyPropertySheet* PropertySheet(const CMainFrame* frame);
// Shows the sheet in its floating frame (made when needed, at the top-right
// corner of the active drawing) with the page active.
CMyPropertySheet* ShowPropertySheet(CMainFrame* frame, int page);
// Hides the sheet's frame, ending what its page was showing.
void HidePropertySheet(CMainFrame* frame);

}  // namespace pavrino::app
