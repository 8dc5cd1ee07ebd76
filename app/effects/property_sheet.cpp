/*
 * Builds the tabbed effect sheet and ties the life of an effect preview to the tab that drives it.
 * A tab change or a close goes through the same cleanup, which puts the selection tool back where
 * an effect tool was current, then redraws. The free functions find, show or hide the sheet inside
 * a main frame's floating frame; showing it first installs the factory that can build it.
 */
#include "app/effects/property_sheet.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/shell/child_frame.h"
#include "app/path/contour_panel.h"
#include "app/shell/main_frame.h"
#include "app/effects/perspective_page.h"
#include "app/shell/property_frames.h"
#include "app/shell/qtext.h"
#include "app/effects/rotation3d_panel.h"
#include "app/effects/shadow_page.h"
#include "app/shell/texts.h"
#include "tools/effects/tool_perspective.h"
#include "tools/effects/tool_rotation3d.h"
#include "tools/effects/tool_shadow.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrCaption = 2036;

}  // namespace

CMyPropertySheet::CMyPropertySheet(ViewSource activeView, QWidget* parent)
    : FramedDialog(parent), activeView_(std::move(activeView)) {
  setObjectName("CMyPropertySheet");
  setWindowTitle(QText(kStrCaption));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  // The pages copy the member, since the parameter was already moved from.
  contour_ = new CContourPanel(activeView_);
  shadow_ = new CMyPropertyOmbrage(activeView_);
  perspective_ = new CMyPropertyPerspective3d(activeView_);
  perspective_->colour = 0;  // black until the user picks a colour
  rotation_ = new CRotation3dPage(activeView_);
  // The pages become plain children of the tabs.
  tabs_->addTab(contour_, contour_->windowTitle());
  tabs_->addTab(shadow_, shadow_->windowTitle());
  tabs_->addTab(perspective_, perspective_->windowTitle());
  tabs_->addTab(rotation_, rotation_->windowTitle());
  // Connected after the tabs are added, because adding the first one emits currentChanged and
  // would run the cleanup during construction. The signal carries just the new index, so current_
  // remembers the old one: going from shadow to rotation calls Leave(1), then stores 3.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    Leave(current_);
    current_ = index;
  });
}

void CMyPropertySheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

int CMyPropertySheet::ActivePage() const { return tabs_->currentIndex(); }

void CMyPropertySheet::Leave(int index) {
  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  if (!w) return;
  SView& view = w->View();
  switch (index) {
    case kContourPage:
      view.PrepareToolSwitch(TRUE);
      break;
    case kShadowPage:
      // A shadow being edited goes with the shadow tool.
      if (GetCurrentToolId() == kToolShadow || ShadowTool().m_view) SetCurrentTool(&view, nullptr, kToolSel, TRUE);
      break;
    case kPerspectivePage:
      if (GetCurrentToolId() == kToolPerspective) SetCurrentTool(&view, nullptr, kToolSel, TRUE);
      // Runs whichever tool is current.
      PerspectiveTool().Disengage(&view);
      break;
    case kRotationPage:
      Rotation3dTool().EndPreview(&view);
      if (GetCurrentToolId() == kToolRotation3d) SetCurrentTool(&view, nullptr, kToolSel, TRUE);
      // Resets the sliders with their signals blocked, so this cannot start another rotation.
      rotation_->OnKillActive();
      break;
    default:
      break;
  }
  view.RebuildTracker();
  w->RedrawAll();
}

// The cleanup comes first, while the page being left is still known. Hiding keeps the sheet and
// its field values for the next showing.
void CMyPropertySheet::reject() {
  Leave(current_);
  // In its floating frame the sheet stays; the frame hides.
  if (auto* frame = dynamic_cast<CPropertyFrame*>(parentWidget())) {
    frame->hide();
    return;
  }
  FramedDialog::reject();
}

CMyPropertySheet* PropertySheet(const CMainFrame* frame) {
  CPropertyFrame* f = frame ? PropertyFrame(const_cast<CMainFrame*>(frame)) : nullptr;
  return f && f->isVisible() ? dynamic_cast<CMyPropertySheet*>(f->Sheet()) : nullptr;
}

CMyPropertySheet* ShowPropertySheet(CMainFrame* frame, int page) {
  if (!frame) return nullptr;
  if (!EffectSheetFactory()) {
    // The sheet works on the active drawing of the main frame of its frame.
    EffectSheetFactory() = [](QWidget* parent) -> QWidget* {
      // The factory is installed once and serves any main frame, so it finds its own through the
      // parent instead of capturing the caller's. The guarded pointer yields no view once that
      // frame is destroyed.
      QPointer<CMainFrame> main = dynamic_cast<CMainFrame*>(parent->parentWidget());
      if (!main) return nullptr;
      return new CMyPropertySheet(
          [main]() -> SViewWidget* {
            CChildFrame* active = main ? main->ActiveChild() : nullptr;
            return active ? active->DrawingView() : nullptr;
          },
          parent);
    };
  }
  CPropertyFrame* f = ShowPropertyFrame(frame);
  auto* sheet = f ? dynamic_cast<CMyPropertySheet*>(f->Sheet()) : nullptr;
  if (!sheet) return nullptr;
  // A real change of page runs Leave on the previous one through the tab signal.
  if (sheet->ActivePage() != page) sheet->SetActivePage(page);
  return sheet;
}

void HidePropertySheet(CMainFrame* frame) {
  // reject is protected here but public in QDialog; the virtual call still reaches the override. A
  // hidden sheet is not found, so a second call does nothing.
  if (CMyPropertySheet* sheet = PropertySheet(frame)) static_cast<QDialog*>(sheet)->reject();
}

}  // namespace pavrino::app
