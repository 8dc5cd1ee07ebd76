/*
 * Carries out the move, copy, scale and transform commands of a drawing window. Declaration
 * registers the command ids with the router and gives the tools their prompts and the letter-key
 * callback, with no drawing window needed; installation then ties handlers and enabling rules to
 * one window. The dialog commands share a path: show stored or measured values in the display
 * unit, convert the answers back, call the document and redraw. The panel belongs to the main
 * frame, so the drawing windows share it and it has to be attached to the view in use.
 */
#include "app/edit/transform_commands.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <optional>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/text/text_value_dialogs.h"
#include "app/edit/transform_dialogs.h"
#include "app/edit/transform_panel.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "platform/strings.h"
#include "platform/gfx/dc.h"
#include "tools/tool_circle.h"
#include "tools/tool_round.h"
#include "tools/tool_sel.h"
#include "tools/tool_visual.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// The selection box without pens and templates, in element layout: left,
// bottom (in top), right, top (in bottom).
CRect SelectionBox(SDoc& doc) { return doc.GetSelectionBounds(false, 0, false); }

// The cast drops the fraction toward zero, so 12.9 gives 12 and -12.9 gives -12. The value must
// fit an int, since the cast is undefined outside that range.
int Truncated(double v) { return static_cast<int>(v); }

void MultipleCopies(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  if (doc == nullptr || !doc->HasSelection()) return;
  SViewWidget* w = child->DrawingView();
  SView& view = w->View();
  ProfileStore& p = ProgramProfile();
  const int count = p.GetInt("Preference", "NBCp", 1);
  // "SVCp" keeps the gap across (between copies side by side), "SHCp" the
  // gap up, as every profile of the program has them.
  const int gapX = p.GetInt("Preference", "SVCp", 2500);
  const int gapY = p.GetInt("Preference", "SHCp", 2500);
  // The count is raised to at least 1 before the cast, because a negative profile value would turn
  // into a huge unsigned number.
  CMultiplyDlg dlg(child, static_cast<unsigned>(std::max(count, 1)), view.ToDisplayUnit(gapX), view.ToDisplayUnit(gapY));
  // The dialog takes the angle in degrees but hands it back in radians once accepted.
  dlg.m_angle = p.GetInt("Preference", "ACp", 10);
  dlg.m_radius = view.ToDisplayUnit(p.GetInt("Preference", "RCp", 100000));
  if (dlg.exec() != QDialog::Accepted) return;
  const int newGapY = Truncated(view.FromDisplayUnit(dlg.m_verticalSpacing));
  const int newGapX = Truncated(view.FromDisplayUnit(dlg.m_horizontalSpacing));
  const int radius = Truncated(view.FromDisplayUnit(dlg.m_radius));
  p.WriteInt("Preference", "SVCp", newGapX);
  p.WriteInt("Preference", "SHCp", newGapY);
  p.WriteInt("Preference", "NBCp", static_cast<int>(dlg.m_count));
  // The profile keeps whole degrees, so 22.6 is stored as 23, while the circle below uses the
  // unrounded angle. Rounding also absorbs the small error of going to radians and back.
  p.WriteInt("Preference", "ACp", static_cast<int>(std::lround(SCalcul::RadToDeg(dlg.m_angle))));
  p.WriteInt("Preference", "RCp", radius);
  const int n = static_cast<int>(dlg.m_count);
  if (dlg.m_orientation == CMultiplyDlg::kCircle) {
    const CRect b = SelectionBox(*doc);
    // The circle is given by two points: one lying a radius to the left of the box's centre, and
    // that centre itself. With a box from 0 to 2000 across and a radius of 5000, cx is 1000 and
    // the first point is at -4000.
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    doc->MultipleCopiesOnCircle(&view, n, cx - radius, cy, cx, cy, dlg.m_angle, true);
  } else {
    // The vertical gap goes before the horizontal one here, the reverse of the dialog's
    // constructor.
    doc->MultipleCopiesInLine(&view, n, newGapY, newGapX, dlg.m_orientation);
  }
  w->RedrawAll();
}

// "Échelle réelle": the user gives the real width of the selection and the
// whole drawing is rescaled by the ratio, in one undo step.
void ScaleToRealSize(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  if (doc == nullptr || !doc->HasSelection()) return;
  SViewWidget* w = child->DrawingView();
  SView& view = w->View();
  const CRect b = SelectionBox(*doc);
  CEchelleReel dlg(child);
  dlg.m_selectionWidth = view.ToDisplayUnit(std::abs(b.right - b.left));
  if (dlg.exec() != QDialog::Accepted) return;
  if (doc->ApplyRealScale(&view, dlg.m_finalWidth)) {
    view.RebuildTracker();
    w->RedrawAll();
  }
}

// The typed point stands for the selection's lower-left corner, or for its centre when centre is
// set. The document is given the corner in both cases.
void MoveToPoint(CChildFrame* child, bool centre) {
  SDoc* doc = DocumentOf(child);
  if (doc == nullptr || !doc->HasSelection()) return;
  SViewWidget* w = child->DrawingView();
  SView& view = w->View();
  const CRect b = SelectionBox(*doc);
  const int left = b.left, bottom = b.top, right = b.right, top = b.bottom;
  const int shownX = centre ? (left + right) / 2 : left;
  const int shownY = centre ? (bottom + top) / 2 : bottom;
  CMoveAbsolu dlg(child, view.ToDisplayUnit(shownX), view.ToDisplayUnit(shownY));
  if (dlg.exec() != QDialog::Accepted) return;
  double x = 0, y = 0;
  dlg.GetPoint(x, y);
  int tx = Truncated(view.FromDisplayUnit(x));
  int ty = Truncated(view.FromDisplayUnit(y));
  if (centre) {
    // Goes from the typed centre to the lower-left corner by taking off half the width and half
    // the height. For a box 1000 wide and 400 high, a centre typed at (5000, 3000) gives (4500,
    // 2800).
    tx += (left - right) / 2;
    ty -= (top - bottom) / 2;
  }
  doc->MoveSelectionTo(&view, tx, ty, true);
  w->RedrawAll();
}

// One panel at a time: opened in the mode, or switched to it when open.
// xFirst (the selection tool's letter keys) chooses the position field that
// takes the focus, and the panel takes the keys typed next; the menu
// entries leave both as they are.
void OpenTransformPanel(CChildFrame* child, int mode, std::optional<bool> xFirst = std::nullopt) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* w = child->DrawingView();
  if (frame == nullptr || w == nullptr) return;
  auto* panel = dynamic_cast<STransformDlg*>(frame->Panel(kMsgTransformPanel));
  if (panel) {
    if (xFirst) panel->SetXFirst(*xFirst);
    // An open panel may still be attached to another drawing's view, so it is attached to this one
    // before the mode changes.
    panel->AttachView(w);
    if (panel->isHidden() || panel->isMinimized()) panel->showNormal();
    panel->SetMode(mode);
    panel->raise();
  } else {
    frame->OpenPanel(kMsgTransformPanel, [frame, w, mode, xFirst](QWidget* parent) {
      auto* made = new STransformDlg(parent, [frame] { frame->PostClosePanel(kMsgTransformPanel); });
      if (xFirst) made->SetXFirst(*xFirst);
      made->Open(w, mode);
      return made;
    });
    // Looked up again because the pointer made in the factory does not leave it. If it is still
    // null, the focus step is skipped.
    panel = dynamic_cast<STransformDlg*>(frame->Panel(kMsgTransformPanel));
  }
  if (!panel || !xFirst) return;
  // Once the main window's own activation is through, the panel is the
  // active window, its field of the mode holding the focus.
  QPointer<STransformDlg> guard(panel);
  // A zero delay runs this after control returns to the event loop. Naming the panel as context
  // drops the call if the panel is destroyed first.
  QTimer::singleShot(0, panel, [guard, mode] {
    if (!guard) return;
    guard->activateWindow();
    guard->SetMode(mode);
  });
}

// The window of the drawing a view belongs to.
CChildFrame* ChildOfView(SView* view) {
  // Climbs from the view's widget through its parents. With no view, or a host that is no
  // SViewWidget, the loop body does not run and the result is null.
  auto* w = view ? dynamic_cast<SViewWidget*>(&view->Host()) : nullptr;
  for (QWidget* p = w; p != nullptr; p = p->parentWidget())
    if (auto* child = dynamic_cast<CChildFrame*>(p)) return child;
  return nullptr;
}

STransformDlg* PanelOf(CChildFrame& child) {
  CMainFrame* frame = child.MainFrame();
  return frame ? dynamic_cast<STransformDlg*>(frame->Panel(kMsgTransformPanel)) : nullptr;
}

struct PanelCommand {
  CommandId id;
  int mode;
};
constexpr PanelCommand kPanelCommands[5] = {
    {cmd::kTransformPosition, STransformDlg::kPosition}, {cmd::kTransformWidth, STransformDlg::kWidth},
    {cmd::kTransformHeight, STransformDlg::kHeight},     {cmd::kTransformCondense, STransformDlg::kCondense},
    {cmd::kTransformMirror, STransformDlg::kMirror},
};

// The visual transformation tool made current in one of its modes.
void StartVisualTransform(CChildFrame* child, int mode) {
  SViewWidget* w = child->DrawingView();
  if (w == nullptr) return;
  SView& view = w->View();
  // The device context is prepared for the view before a tool sees it. It is released when the
  // function ends, so the raw pointers are good only during these calls.
  auto dc = view.CreateClientDC();
  if (dc) view.OnPrepareDC(dc.get());
  // Only the orthogonal mode passes the context along with the tool change; the other modes pass
  // null. Begin follows once the tool is current and receives the context in each mode.
  SetCurrentTool(&view, mode == SToolVisualTrans::kOrthogonal ? dc.get() : nullptr, kToolVisualTrans, TRUE);
  VisualTransTool().Begin(&view, dc.get(), mode);
  w->update();
}

struct VisualCommand {
  CommandId id;
  int mode;
};
constexpr VisualCommand kVisualCommands[3] = {
    {cmd::kVisualRotate, SToolVisualTrans::kRotation},
    {cmd::kVisualSkew, SToolVisualTrans::kSkew},
    {cmd::kVisualOrthogonal, SToolVisualTrans::kOrthogonal},
};

}  // namespace

void DeclareTransformCommands() {
  for (CommandId id : {cmd::kMultipleCopies, cmd::kMoveToPoint, cmd::kMoveCentreToPoint, cmd::kRealScale})
    Router().Declare(id);
  for (const VisualCommand& c : kVisualCommands) Router().Declare(c.id);
  Router().Declare(cmd::kPathToCircle);
  Router().Declare(cmd::kCircleThreePoints);
  Router().Declare(cmd::kRoundCorner);
  // The radius of the round-corner tool is typed in the one-value prompt.
  SToolRoundCorner::SetRadiusPrompt([](double& value) {
    SDlgGetReal prompt(QString::fromStdString(LoadStringId(2409).ToUtf8()), value, QApplication::activeWindow());
    if (prompt.exec() != QDialog::Accepted) return false;
    value = prompt.GetValue();
    return true;
  });
  // The pivot of the rotation tool is typed in the move-to-point dialog.
  SToolVisualTrans::SetPointPrompt([](double& x, double& y) {
    // The coordinates go in and out without conversion, unlike in MoveToPoint. They are
    // overwritten only on OK.
    CMoveAbsolu dlg(QApplication::activeWindow(), x, y);
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.GetPoint(x, y);
    return true;
  });
  for (const PanelCommand& c : kPanelCommands) Router().Declare(c.id);
  // The selection tool's letter keys ("Outils > Transformer" lists them).
  g_openTransformPanel = [](SView* view, int mode, bool xFirst) {
    // A plain bool always fills the optional, so false still takes the focus, whereas the menu
    // path leaves the optional empty. A view with no drawing window is ignored.
    if (CChildFrame* child = ChildOfView(view)) OpenTransformPanel(child, mode, xFirst);
  };
}

void TransformViewReleased(CChildFrame& child) {
  if (STransformDlg* panel = PanelOf(child)) panel->RefreshFromSelection();
}

void TransformDisplayChanged(CMainFrame& frame) {
  if (auto* panel = dynamic_cast<STransformDlg*>(frame.Panel(kMsgTransformPanel))) panel->RefreshFromSelection();
}

void TransformViewFocused(CChildFrame& child) {
  if (STransformDlg* panel = PanelOf(child)) panel->AttachView(child.DrawingView());
}

void InstallTransformCommands(CChildFrame* child) {
  // Disables the entry without a selection. The three dialog functions check again for themselves;
  // the panel opens without such a check.
  auto withSelection = [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->HasSelection());
  };
  child->OnCommand(cmd::kMultipleCopies, [child] { MultipleCopies(child); });
  child->OnUpdate(cmd::kMultipleCopies, withSelection);
  child->OnCommand(cmd::kMoveToPoint, [child] { MoveToPoint(child, false); });
  child->OnUpdate(cmd::kMoveToPoint, withSelection);
  child->OnCommand(cmd::kMoveCentreToPoint, [child] { MoveToPoint(child, true); });
  child->OnUpdate(cmd::kMoveCentreToPoint, withSelection);
  child->OnCommand(cmd::kRealScale, [child] { ScaleToRealSize(child); });
  child->OnUpdate(cmd::kRealScale, withSelection);
  for (const PanelCommand& c : kPanelCommands) {
    const int mode = c.mode;
    child->OnCommand(c.id, [child, mode] { OpenTransformPanel(child, mode); });
    child->OnUpdate(c.id, withSelection);
  }
  child->OnCommand(cmd::kRoundCorner, [child] {
    SViewWidget* w = child->DrawingView();
    if (w != nullptr && GetCurrentToolId() != kToolRoundCorner)
      SetCurrentTool(&w->View(), nullptr, kToolRoundCorner, TRUE);
  });
  child->OnUpdate(cmd::kRoundCorner, [child](CmdUI& ui) {
    ui.Enable(DocumentOf(child) != nullptr);
    ui.SetCheck(GetCurrentToolId() == kToolRoundCorner);
  });
  // The path-to-circle tool in its two modes; choosing one empties its clicks.
  for (const auto& [id, mode] : {std::pair{cmd::kPathToCircle, int{SToolPathToCircle::kConvert}},
                                 std::pair{cmd::kCircleThreePoints, int{SToolPathToCircle::kThreePoints}}}) {
    const int toolMode = mode;
    child->OnCommand(id, [child, toolMode] {
      SViewWidget* w = child->DrawingView();
      if (w == nullptr) return;
      auto* tool = static_cast<SToolPathToCircle*>(FindTool(kToolPathToCircle));
      if (GetCurrentToolId() != kToolPathToCircle) SetCurrentTool(&w->View(), nullptr, kToolPathToCircle, TRUE);
      tool->SetMode(toolMode);
    });
    child->OnUpdate(id, [child, toolMode](CmdUI& ui) {
      ui.Enable(DocumentOf(child) != nullptr);
      auto* tool = static_cast<SToolPathToCircle*>(FindTool(kToolPathToCircle));
      // Both entries share one tool, so the id alone would check the two of them; the mode tells
      // them apart.
      ui.SetCheck(GetCurrentToolId() == kToolPathToCircle && tool->Mode() == toolMode);
    });
  }
  for (const VisualCommand& c : kVisualCommands) {
    const int mode = c.mode;
    child->OnCommand(c.id, [child, mode] { StartVisualTransform(child, mode); });
    child->OnUpdate(c.id, [child, mode](CmdUI& ui) {
      SDoc* doc = DocumentOf(child);
      // Rotation and skew need a selection to act on; the orthogonal mode needs only a document.
      ui.Enable(doc && (mode == SToolVisualTrans::kOrthogonal || doc->HasSelection()));
      // Only the orthogonal entry sets a check mark; the other two leave theirs untouched.
      if (mode == SToolVisualTrans::kOrthogonal)
        ui.SetCheck(GetCurrentToolId() == kToolVisualTrans && VisualTransTool().Mode() == mode);
    });
  }
}

}  // namespace pavrino::app
