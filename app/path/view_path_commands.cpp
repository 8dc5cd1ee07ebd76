// The Path menu's commands of a drawing window: groups, closing and joining
// open paths, direction and conversions of the selected paths, properties.

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QThread>

#include "app/path/bridge_dialog.h"
#include "app/path/measurement_dialog.h"
#include "app/file/file_commands_qt.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/profile_port.h"
#include "app/path/round_corner_dialog.h"
#include "app/text/text_commands.h"
#include "elements/shapes/circle.h"
#include "app/shell/view_commands.h"
#include "platform/strings.h"
#include "document/doc.h"
#include "document/doc_tangent.h"
#include "offset/bridge_doc.h"
#include "offset/path_commands.h"
#include "tools/tool.h"
#include "tools/tool_node.h"
#include "tools/tool_color.h"
#include "tools/tool_seg.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Binds menu command ids to operations on the window's document and decides when each menu entry
// is enabled or checked. AddPathCommands registers the handlers; most of the edits pass through
// RunPathCommand, which takes the selection tracker away, runs the document call, then refreshes
// the selection state and the view. The line-cutting tool and the rectangle eraser reach the
// document another way, through callbacks installed in shared tool state, so those callbacks take
// the view as an argument. Measurements and the simulation work on a client DC of the view and do
// without RunPathCommand.
constexpr CommandId kBreakGroup = 33145;
constexpr CommandId kGroup = 33146;
constexpr CommandId kJoinPathEnds = 33147;
constexpr CommandId kCloseAllPaths = 33148;
constexpr CommandId kCloseSelectedPaths = 33149;
constexpr CommandId kReversePaths = 33152;
constexpr CommandId kToSegments = 33154;
constexpr CommandId kToBeziers = 33155;
constexpr CommandId kToSmallSegments = 33156;
constexpr CommandId kSimplifyPath = 33159;
constexpr CommandId kToBeziersAndSegments = 33157;
constexpr CommandId kMergeShortSegments = 33158;
constexpr CommandId kToArcs = 2900;
constexpr CommandId kSmoothSmallAngles = 4235;
constexpr CommandId kProperties = 33188;
constexpr CommandId kGroupTransparent = 33223;
constexpr CommandId kBreakAll = 33304;
constexpr CommandId kMaskBackground = 33401;
constexpr CommandId kCancelMask = 33402;
constexpr CommandId kTangentTool = 33276;
constexpr CommandId kRouterBitTangents = 33277;

constexpr CommandId kMeasurements = 2919;
constexpr CommandId kShowOpenPaths = 33150;
constexpr CommandId kShowDirections = 33151;
constexpr CommandId kSimulation = 33316;
constexpr CommandId kCutStraightLine = 33252;
constexpr CommandId kSuperWeed = 33300;
constexpr CommandId kStencilBridge = 33311;

constexpr CommandId kBackward = 33163;
constexpr CommandId kForward = 33164;
constexpr CommandId kToBack = 33165;
constexpr CommandId kToFront = 33166;

bool HasSelectedGroup(const SDoc& doc) { return doc.IsGroupSelected() != 0; }

// The element list as the properties dialog shows it: one line each.
void ShowLinesDialog(QWidget* parent, const std::vector<CString>& lines) {
  // The child widgets belong to the dialog, which lives on the stack, so they go with it when this
  // function returns. The call blocks until the user closes the window.
  QDialog dialog(parent);
  // The command's string can hold several parts separated by newlines; section with -1 takes the
  // last one, so "a\nb" gives "b", and a string without a newline is used whole.
  dialog.setWindowTitle(QString::fromStdString(LoadStringId(kProperties).ToUtf8()).section('\n', -1));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QPlainTextEdit(&dialog);
  text->setReadOnly(true);
  QStringList all;
  for (const CString& line : lines) all << QString::fromStdString(line.ToUtf8());
  text->setPlainText(all.join('\n'));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.resize(420, 480);
  dialog.exec();
}

// The document answers the line-cutting tool and the rectangle of the
// erasers; each answer says whether the drawing changed.
void InstallDocumentToolOperations() {
  // The operations object is shared by the whole program, so each installation writes over the one
  // before. The callbacks capture nothing and find the document through the view they are given,
  // which is why repeating the installation for another window does no harm to the first.
  LineCutOperations& ops = GetLineCutOperations();
  ops.cutAlongLine = [](SView* view, CDC* dc, CPoint a, CPoint b, int) {
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return false;
    // CutClosedShapesAlongLine is not asked for a result here: a change is recognised by the undo
    // step moving. With the step at 4 before the call, 4 afterwards reports false and 5 reports
    // true. An operation that edits without moving the step would be reported as no change.
    const int steps = doc->m_undoStep;
    doc->CutClosedShapesAlongLine(view, dc, a.x, a.y, b.x, b.y);
    return doc->m_undoStep != steps;
  };
  ops.superWeed = [](SView* view, CDC* dc, CPoint a, CPoint b) {
    SDoc* doc = view ? view->GetDocument() : nullptr;
    // Here the document's own return value says whether something was added, so the undo step
    // isn't compared. A missing view or document answers false.
    return doc && doc->AddWeedLines(view, dc, a.x, a.y, b.x, b.y) != 0;
  };
  InstallStencilBridge();
  InstallCutOrderServices();
  ops.cutBridge = [](SView* view, CDC* dc, CPoint a, CPoint b, int join) {
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return false;
    // Same test as for the straight cut: the bridge counts as made only if the undo step differs
    // after the call.
    const int steps = doc->m_undoStep;
    doc->MakeBridge(view, dc, a.x, a.y, b.x, b.y, join);
    return doc->m_undoStep != steps;
  };
  ops.deactivated = [] { HideBridgeWindow(); };
  // The rectangle arrives in device coordinates and is handed on unconverted, so EraseInRect gets
  // the view along with it.
  SetRectEraser([](SView* view, CDC*, const CRect& device) {
    if (SDoc* doc = view ? view->GetDocument() : nullptr) doc->EraseInRect(view, device);
  });
}

// Gives null when no tool is found under the id or when it has another type; callers have to test
// the result.
SToolCiseauFerme* LineCutTool() { return dynamic_cast<SToolCiseauFerme*>(FindTool(kToolCiseauFerme)); }

// True only when the line-cutting tool is current and both flags match. The pairs used below are
// 0,0 for the plain cut, 1,0 for weeding and 0,1 for the bridge, so at most one of the three menu
// entries is checked at a time.
bool LineCutModeIs(int weed, int bridge) {
  SToolCiseauFerme* t = LineCutTool();
  return GetCurrentToolId() == kToolCiseauFerme && t && t->m_superWeed == weed && t->m_bridge == bridge;
}

// Sleeps on the calling thread, which handles no events meanwhile. The argument must not be
// negative, since the cast to unsigned would turn it into a very long wait.
void PauseSimulation(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

}  // namespace

// A replaceable pointer, read each time the simulation command runs, so another wait function can
// be put in its place without registering the commands again.
void (*ViewCommands::s_simulationWait)(int) = PauseSimulation;

// The frame around an edit. The tracker goes first because the body may move, replace or delete
// the elements it surrounds. The selection kinds are recomputed after the body, since the enabling
// tests depend on what is selected, and the tracker comes back only if the selection tool is
// current. The whole view is then invalidated, whether or not the body changed something.
void ViewCommands::RunPathCommand(const std::function<void(SDoc&, SView&)>& body) {
  SView& v = View();
  v.RemoveTracker();
  body(Doc(), v);
  Doc().RecomputeSelectionKinds(Doc().m_elements);
  if (GetCurrentToolId() == kToolSel) v.RebuildTracker();
  v.InvalidateArea(nullptr, TRUE);
}

// Handlers capture this and look up the document when they run, so they follow the window's
// current document but must not outlive this object. The enabling tests check widget_ before they
// touch the document, and the order of the && operands matters for that.
void ViewCommands::AddPathCommands() {
  auto selection = [this](CmdUI& ui) { ui.Enable(widget_ && Doc().HasSelection()); };
  auto pathSelected = [this](CmdUI& ui) { ui.Enable(widget_ && Doc().IsPathSelected()); };
  auto groupSelected = [this](CmdUI& ui) { ui.Enable(widget_ && HasSelectedGroup(Doc())); };
  // The second condition counts the elements of the drawing, not the selected ones: one selected
  // element out of two enables the entry, while a drawing with a single element never does.
  auto groupable = [this](CmdUI& ui) {
    ui.Enable(widget_ && Doc().HasSelection() && Doc().m_elements.size() > 1);
  };
  auto always = [](CmdUI& ui) { ui.Enable(true); };
  InstallDocumentToolOperations();

  // The line-cutting tool in its plain and weeding modes: asked again in the
  // mode it is in, it shows the segment bar instead.
  auto lineCut = [this](int weed, int bridge) {
    // The test comes before the switch, because afterwards the tool would already be in the
    // requested mode and a second request could not be told from a first.
    if (LineCutModeIs(weed, bridge)) {
      ShowBar(Bar::kSegment);
      return;
    }
    // The flags are written after the tool is made current, so the requested mode is what remains
    // whatever the activation did to them. Both are written each time: going from weeding to the
    // bridge must clear the first as well as set the second.
    SetCurrentTool(&View(), nullptr, kToolCiseauFerme, TRUE);
    if (SToolCiseauFerme* t = LineCutTool()) {
      t->m_superWeed = weed;
      t->m_bridge = bridge;
    }
  };
  OnCommand(kCutStraightLine, [lineCut] { lineCut(0, 0); });
  OnUpdate(kCutStraightLine, [](CmdUI& ui) { ui.SetCheck(LineCutModeIs(0, 0)); });
  OnCommand(kSuperWeed, [lineCut] { lineCut(1, 0); });
  OnUpdate(kSuperWeed, [](CmdUI& ui) { ui.SetCheck(LineCutModeIs(1, 0)); });
  // The stencil bridge: the tool in its bridge mode, and the window of the
  // band's width over the view (opened again, it shows the profile's width).
  OnCommand(kStencilBridge, [this, lineCut] {
    // Asked again in bridge mode, lineCut only shows the segment bar, but the window below is
    // still opened, which brings it back after the user has closed it.
    lineCut(0, 1);
    ShowBridgeWindow(widget_);
  });
  OnUpdate(kStencilBridge, [](CmdUI& ui) { ui.SetCheck(LineCutModeIs(0, 1)); });

  // The last argument is the only difference between the two grouping commands: 0 here, 1 for the
  // transparent group.
  OnCommand(kGroup, [this] { RunPathCommand([](SDoc& d, SView& v) { d.GroupSelection(0, &v, 0); }); });
  OnUpdate(kGroup, groupable);
  OnCommand(kGroupTransparent,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.GroupSelection(0, &v, 1); }); });
  OnUpdate(kGroupTransparent, groupable);
  // The flag is 0 for breaking groups and 1 for the "break all" command; both need a selected
  // group.
  OnCommand(kBreakGroup, [this] { RunPathCommand([](SDoc& d, SView& v) { d.BreakGroups(&v, 0); }); });
  OnUpdate(kBreakGroup, groupSelected);
  OnCommand(kBreakAll, [this] { RunPathCommand([](SDoc& d, SView& v) { d.BreakGroups(&v, 1); }); });
  OnUpdate(kBreakAll, groupSelected);
  // The bottom element of the selection clips the others; it says so itself
  // when fewer than two elements are selected.
  OnCommand(kMaskBackground, [this] { RunPathCommand([](SDoc& d, SView& v) { d.MaskSelection(&v); }); });
  OnUpdate(kMaskBackground, [this](CmdUI& ui) { ui.Enable(widget_ != nullptr); });
  OnCommand(kCancelMask, [this] { RunPathCommand([](SDoc& d, SView& v) { d.CancelSelectionMasks(&v); }); });
  OnUpdate(kCancelMask, [this](CmdUI& ui) { ui.Enable(widget_ && Doc().HasMaskedGroup()); });

  // Joining records its step and keeps the absorbed paths for Undo.
  OnCommand(kJoinPathEnds,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.JoinPathEnds(&v, 1, true); }); });
  OnUpdate(kJoinPathEnds, always);
  // Works on the drawing's open paths rather than on the selection, so it takes no view and its
  // entry stays enabled with nothing selected.
  OnCommand(kCloseAllPaths, [this] { RunPathCommand([](SDoc& d, SView&) { d.JoinAllOpenPaths(); }); });
  OnUpdate(kCloseAllPaths, always);
  OnCommand(kCloseSelectedPaths,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.CloseSelectedPaths(&v); }); });
  OnUpdate(kCloseSelectedPaths, pathSelected);

  OnCommand(kBackward, [this] { RunPathCommand([](SDoc& d, SView& v) { d.SendSelectionBackward(&v); }); });
  OnUpdate(kBackward, selection);
  OnCommand(kForward, [this] { RunPathCommand([](SDoc& d, SView& v) { d.BringSelectionForward(&v); }); });
  OnUpdate(kForward, selection);
  OnCommand(kToBack, [this] { RunPathCommand([](SDoc& d, SView& v) { d.SendSelectionToBack(&v); }); });
  OnUpdate(kToBack, selection);
  OnCommand(kToFront, [this] { RunPathCommand([](SDoc& d, SView& v) { d.BringSelectionToFront(&v); }); });
  OnUpdate(kToFront, selection);

  OnCommand(kReversePaths,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.ReverseSelectedPaths(&v); }); });
  OnUpdate(kReversePaths, always);
  OnCommand(kToSegments,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.ConvertSelectionToSegments(&v); }); });
  // Circles and ellipses are accepted here besides paths, unlike the conversion to Béziers below,
  // which asks for a selected path.
  OnUpdate(kToSegments, [this](CmdUI& ui) {
    ui.Enable(widget_ &&
              (Doc().IsPathSelected() || Doc().IsCircleSelected() || Doc().IsEllipseSelected()));
  });
  OnCommand(kToBeziers,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.ConvertSelectionToBeziers(&v); }); });
  OnUpdate(kToBeziers, pathSelected);
  // Router cutting: the tangent tool leads in and out where the user
  // clicks; the command does it on every selected path with the router bit.
  OnCommand(kTangentTool, [this] { SwitchTool(kToolTangente, false); });
  OnUpdate(kTangentTool, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolTangente); });
  OnCommand(kRouterBitTangents,
            [this] { RunPathCommand([](SDoc& d, SView& v) { ApplyTangentToSelectedPaths(d, &v); }); });
  OnUpdate(kRouterBitTangents, pathSelected);
  OnCommand(kToSmallSegments, [this] {
    RunPathCommand([](SDoc& d, SView& v) { d.SplitSelectionIntoSmallSegments(&v); });
  });
  OnUpdate(kToSmallSegments, pathSelected);
  OnCommand(kSimplifyPath, [this] { RunPathCommand([](SDoc& d, SView& v) { d.SimplifySelectedPaths(&v); }); });
  OnUpdate(kSimplifyPath, pathSelected);
  // Fitting arcs and merging segments take the tolerances of "Tolérance du
  // chemin" as they are at the time.
  OnCommand(kToArcs, [this] {
    // Read inside the handler, so a changed setting applies to the next run; 32 is used when the
    // profile has no value. The number is captured by value for the body.
    const int tolerance = ProgramProfile().GetInt("Preference", "TolArc", 32);
    RunPathCommand([tolerance](SDoc& d, SView& v) { d.ConvertSelectionToArcs(&v, tolerance); });
  });
  OnUpdate(kToArcs, pathSelected);
  OnCommand(kMergeShortSegments, [this] {
    const int tolerance = ProgramProfile().GetInt("Preference", "TolSeg", 30);
    RunPathCommand([tolerance](SDoc& d, SView& v) { d.MergeSelectedShortSegments(&v, tolerance); });
  });
  OnUpdate(kMergeShortSegments, pathSelected);
  OnCommand(kToBeziersAndSegments, [this] {
    RunPathCommand([](SDoc& d, SView& v) { d.ConvertSelectionToBeziersAndSegments(&v); });
  });
  // Selected texts become the paths of their letters in the same step.
  OnUpdate(kToBeziersAndSegments, [this](CmdUI& ui) {
    ui.Enable(widget_ && (Doc().IsPathSelected() || Doc().IsTextSelected()));
  });
  // "Smooth small angles" opens its settings window; the window's
  // "Appliquer" sends the smoothing to the active drawing.
  OnCommand(kSmoothSmallAngles, [this] {
    // The cast gives null when there is no widget or the top window is not a main frame, and that
    // null is passed on.
    ShowRoundCornerDialog(dynamic_cast<CMainFrame*>(widget_ ? widget_->window() : nullptr));
  });
  OnUpdate(kSmoothSmallAngles, pathSelected);
  OnCommand(kMsgSmoothSmallAngles, [this] {
    // Qt keeps override cursors on a stack, so this call and the restore below must stay paired,
    // with no early return between them.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    RunPathCommand([](SDoc& d, SView& v) { d.SmoothSmallAngles(&v); });
    QGuiApplication::restoreOverrideCursor();
  });

  // The measurements of the selected paths and circles.
  OnCommand(kMeasurements, [this] {
    // The document calls back through static hooks to show its records. This one runs the dialog
    // to its end and returns whether the user asked for the table to be added to the drawing.
    SDoc::s_measurementDialog = [this](DocView*, const std::vector<CMesureInfo>& records) {
      DMesureData dialog(records, widget_ ? widget_->window() : nullptr);
      // The export starts where the drawing's file is (or the last folder used).
      std::filesystem::path drawing;
      // Climbs from the view's widget to the nearest enclosing child frame. If there is none, the
      // path stays empty and FileStartFolder gets an empty path.
      for (QWidget* w = widget_; w; w = w->parentWidget())
        if (auto* child = dynamic_cast<CChildFrame*>(w)) {
          drawing = child->Document().Path();
          break;
        }
      dialog.SetExportFolder(FileStartFolder(drawing));
      dialog.exec();
      return dialog.AddRequested();
    };
    SDoc::s_addTableText = [this](DocView*, const CString& text) {
      // The table goes through the clipboard as a pasted text does.
      QGuiApplication::clipboard()->setText(QString::fromStdString(text.ToUtf8()));
      PasteClipboardText(View(), dynamic_cast<CMainFrame*>(widget_ ? widget_->window() : nullptr));
    };
    SView& v = View();
    auto dc = v.CreateClientDC();
    if (dc) v.OnPrepareDC(dc.get());
    Doc().ShowMeasurements(&v, dc.get());
    // The hooks are static and hold this, so they are set only for the length of the call; left in
    // place, they could be used after the window is gone.
    SDoc::s_measurementDialog = nullptr;
    SDoc::s_addTableText = nullptr;
  });
  OnUpdate(kMeasurements, [this](CmdUI& ui) {
    ui.Enable(widget_ && (Doc().IsPathSelected() || Doc().IsCircleSelected()));
  });

  // Marks of the open paths' ends and of the paths' directions.
  OnCommand(kShowOpenPaths, [this] {
    View().m_showOpenPaths = View().m_showOpenPaths ? 0 : 1;
    View().InvalidateArea(nullptr, TRUE);
  });
  OnUpdate(kShowOpenPaths, [this](CmdUI& ui) { ui.SetCheck(widget_ && View().m_showOpenPaths != 0); });
  OnCommand(kShowDirections, [this] {
    View().m_showDirections = View().m_showDirections ? 0 : 1;
    View().InvalidateArea(nullptr, TRUE);
  });
  OnUpdate(kShowDirections, [this](CmdUI& ui) { ui.SetCheck(widget_ && View().m_showDirections != 0); });

  // The blade runs along the selection, then the directions show.
  OnCommand(kSimulation, [this] {
    // The simulation draws straight into the client DC. No invalidation follows, as the repaint
    // would cover the directions drawn at the end.
    SView& v = View();
    v.RemoveTracker();
    auto dc = v.CreateClientDC();
    if (!dc) return;
    v.OnPrepareDC(dc.get());
    QtOperationProgress progress(widget_ ? widget_->window() : nullptr);
    Doc().SimulateCutting(&v, dc.get(), &progress, s_simulationWait);
    Doc().DrawPathDirections(&v, dc.get());
  });
  OnUpdate(kSimulation, [this](CmdUI& ui) { ui.Enable(widget_ && Doc().HasSelection()); });

  OnCommand(kProperties, [this] {
    // With a hook installed the document presents its properties itself; otherwise the lines are
    // fetched and shown in the plain dialog above.
    if (SDoc::s_showLines)
      Doc().ShowProperties(&View());
    else
      ShowLinesDialog(widget_ ? widget_->window() : nullptr, Doc().PropertyLines(&View()));
  });
  OnUpdate(kProperties, always);
}

}  // namespace pavrino::app
