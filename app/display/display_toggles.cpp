/*
 * Gives each drawing window its display switches and its filled or hollow commands. The ids are
 * declared with the router without needing a window; the handlers are installed per child frame
 * and look the view up again at each call. The switches flip an int flag on that window's SView,
 * except wireframe, which flips a global, and then update the status bar pane or repaint. The
 * matching update handlers read the same state back for the tick.
 */
#include "app/display/display_toggles.h"

#include "app/shell/app_settings.h"
#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/strings.h"
#include "view/selection_attributes.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kStrGridDimension = 2777;

// A new switch needs its id here as well as its handlers in InstallDisplayToggles; the two fill
// commands are declared apart.
constexpr CommandId kToggles[] = {cmd::kShowSize, cmd::kShowPage, cmd::kShowCoordinates, cmd::kShowConstruction,
                                  cmd::kShowConstructionButton,
                                  cmd::kShowGrid, cmd::kShowWireframe, cmd::kShowElementOrder};

// Asks for the grid step (in the display unit) before the grid is shown.
// Whatever button closes the prompt, its value is kept; a cancelled prompt
// gives back the step as it was, fraction included.
void AskGridStep(SViewWidget* w) {
  ViewSettings& v = GetViewSettings();
  SDlgGetReal prompt(QString::fromStdString(LoadStringId(kStrGridDimension).ToUtf8()), v.gridStep, w->window());
  prompt.exec();
  // Stored before the conversion below, which reads it: a step worth half an inch becomes 5000 at
  // 10000 per inch and is kept as 0.5.
  v.gridStep = prompt.GetValue();
  // The profile keeps the same step in inches.
  Prefs().gridSpacing = SCalcul::UnitToDevice(v.gridStep, 10000.0, g_displayUnit) / 10000.0;
}

}  // namespace

void DeclareDisplayToggles() {
  for (CommandId id : kToggles) Router().Declare(id);
  Router().Declare(cmd::kFillSelection);
  Router().Declare(cmd::kUnfillSelection);
}

void InstallDisplayToggles(CChildFrame* child) {
  // Captures only the frame, so a drawing view that is absent gives null instead of a stale
  // pointer.
  auto view = [child]() -> SView* {
    SViewWidget* w = child->DrawingView();
    return w ? &w->View() : nullptr;
  };
  // Makes the update handler for one flag from a pointer to member. The view lambda is copied into
  // it, since this local is gone by the time the handler runs.
  auto check = [view](int SView::*flag) {
    return [view, flag](CmdUI& ui) {
      SView* v = view();
      ui.Enable(v != nullptr);
      ui.SetCheck(v && (v->*flag) != 0);
    };
  };
  child->OnCommand(cmd::kShowSize, [child, view] {
    SView* v = view();
    if (!v) return;
    v->m_showSize = !v->m_showSize;
    if (CMainFrame* f = child->MainFrame()) f->SetPaneEnabled(kPaneSize, v->m_showSize != 0);
    // Comes last so that it sees the new flag and the pane already switched.
    v->ShowSelectionSize();
  });
  child->OnUpdate(cmd::kShowSize, check(&SView::m_showSize));
  child->OnCommand(cmd::kShowCoordinates, [child, view] {
    SView* v = view();
    if (!v) return;
    v->m_showCoords = !v->m_showCoords;
    if (CMainFrame* f = child->MainFrame()) f->SetPaneEnabled(kPanePosition, v->m_showCoords != 0);
  });
  child->OnUpdate(cmd::kShowCoordinates, check(&SView::m_showCoords));
  child->OnCommand(cmd::kShowPage, [view] {
    SView* v = view();
    if (!v || !v->GetDocument()) return;
    v->m_showPage = !v->m_showPage;
    SDoc* doc = v->GetDocument();
    // The same rectangle is repainted for on and off: the page from the origin, in document units.
    CRect page(0, 0, doc->m_pageWidth, doc->m_pageHeight);
    page.NormalizeRect();
    doc->InvalidateDocRect(v, page.left, page.top, page.right, page.bottom);
  });
  child->OnUpdate(cmd::kShowPage, check(&SView::m_showPage));
  auto toggleConstruction = [view] {
    SView* v = view();
    if (!v || !v->GetDocument()) return;
    v->m_showConstruction = !v->m_showConstruction;
    CRect b = v->GetDocument()->GetSelectionBounds(false, 0, false);
    b.NormalizeRect();
    // The flag is already flipped here, so an empty box skips only the repaint.
    if (b.IsRectEmpty()) return;
    CRect d = v->DocToDevRect(b.left, b.top, b.right, b.bottom);
    // Must precede the inflation: if the conversion turns the y axis over, top lies below bottom
    // and InflateRect would shrink the height.
    d.NormalizeRect();
    // Adds 20 device units on each side, so a 100 x 50 area is repainted as 140 x 90.
    d.InflateRect(20, 20);
    v->InvalidateArea(&d, TRUE);
  };
  for (CommandId id : {cmd::kShowConstruction, cmd::kShowConstructionButton}) {
    child->OnCommand(id, toggleConstruction);
    child->OnUpdate(id, check(&SView::m_showConstruction));
  }
  child->OnCommand(cmd::kShowGrid, [child, view] {
    SView* v = view();
    if (!v) return;
    // Asked only when switching on, and before the repaint, which then uses the new step.
    // Cancelling the prompt does not stop the grid from being shown.
    if (!v->m_showGrid) AskGridStep(child->DrawingView());
    v->m_showGrid = !v->m_showGrid;
    v->InvalidateArea(nullptr, TRUE);
  });
  child->OnUpdate(cmd::kShowGrid, check(&SView::m_showGrid));
  child->OnCommand(cmd::kShowWireframe, [view] {
    SView* v = view();
    if (!v) return;
    // Not a member of SView, so check() cannot serve it and it has an update handler of its own.
    WireframeMode = !WireframeMode;
    v->InvalidateArea(nullptr, TRUE);
  });
  child->OnUpdate(cmd::kShowWireframe, [view](CmdUI& ui) {
    ui.Enable(view() != nullptr);
    ui.SetCheck(WireframeMode);
  });
  // The drawing order: each element's rank written at its start point.
  child->OnCommand(cmd::kShowElementOrder, [view] {
    SView* v = view();
    if (!v) return;
    v->m_showElementOrder = !v->m_showElementOrder;
    v->InvalidateArea(nullptr, TRUE);
  });
  child->OnUpdate(cmd::kShowElementOrder, check(&SView::m_showElementOrder));
  // Solid (0) or hollow (1) fill for the selection: one undo step, as every
  // other change of the brush.
  for (const auto& [id, style] : {std::pair{cmd::kFillSelection, 0}, std::pair{cmd::kUnfillSelection, 1}}) {
    // A plain copy, because a lambda cannot capture a structured binding before C++20.
    const int brushStyle = style;
    child->OnCommand(id, [view, brushStyle] {
      SView* v = view();
      if (!v || !v->GetDocument() || !v->GetDocument()->HasSelection()) return;
      GetSelectionAttributes().ApplyBrushStyle(*v, brushStyle);
      v->GetDocument()->InvalidateSelectionBounds(v);
    });
    child->OnUpdate(id, [view](CmdUI& ui) {
      SView* v = view();
      ui.Enable(v && v->GetDocument() && v->GetDocument()->HasSelection());
    });
  }
}

}  // namespace pavrino::app
