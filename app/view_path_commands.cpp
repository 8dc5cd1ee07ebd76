// The Path menu's commands of a drawing window: groups, closing and joining
// open paths, direction and conversions of the selected paths, properties.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/view_commands.h"
#include "platform/strings.h"
#include "document/doc.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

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
constexpr CommandId kProperties = 33188;
constexpr CommandId kGroupTransparent = 33223;
constexpr CommandId kBreakAll = 33304;

constexpr CommandId kBackward = 33163;
constexpr CommandId kForward = 33164;
constexpr CommandId kToBack = 33165;
constexpr CommandId kToFront = 33166;

bool HasSelectedGroup(const SDoc& doc) { return doc.IsGroupSelected() != 0; }

// The element list as the properties dialog shows it: one line each.
void ShowLinesDialog(QWidget* parent, const std::vector<CString>& lines) {
  QDialog dialog(parent);
  // The command id also serves as the id of its string. Only the part after the last line break
  // becomes the title: "Shows the list\nProperties" gives "Properties", and a string without a
  // break is used whole.
  dialog.setWindowTitle(QString::fromStdString(LoadStringId(kProperties).ToUtf8()).section('\n', -1));
  // The layout, the text and the buttons are children of the dialog, which is on the stack, so
  // they are freed with it on return.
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

}  // namespace

// Frame around each command that changes the drawing. The tracker goes first because the body may
// replace or regroup the elements it surrounds. The selection kinds are recomputed afterwards, as
// the selection may now be of another kind, for instance a circle turned into segments; only then
// are the marks rebuilt and the view repainted.
void ViewCommands::RunPathCommand(const std::function<void(SDoc&, SView&)>& body) {
  SView& v = View();
  v.RemoveTracker();
  body(Doc(), v);
  Doc().RecomputeSelectionKinds(Doc().m_elements);
  // With another tool the tracker stays removed.
  if (GetCurrentToolId() == kToolSel) v.RebuildTracker();
  v.InvalidateArea(nullptr, TRUE);
}

// Gives each command its action and the condition that enables its entry. The actions that change
// the drawing go through RunPathCommand, so a new one should too, or its tracker and selection
// kinds go stale.
void ViewCommands::AddPathCommands() {
  // widget_ is tested first in these conditions, so the document is not asked for anything when
  // there is no widget.
  auto selection = [this](CmdUI& ui) { ui.Enable(widget_ && Doc().HasSelection()); };
  auto pathSelected = [this](CmdUI& ui) { ui.Enable(widget_ && Doc().IsPathSelected()); };
  auto groupSelected = [this](CmdUI& ui) { ui.Enable(widget_ && HasSelectedGroup(Doc())); };
  // The count covers the elements of the whole drawing, not the selected ones: one selected
  // element out of three enables the entry.
  auto groupable = [this](CmdUI& ui) {
    ui.Enable(widget_ && Doc().HasSelection() && Doc().m_elements.size() > 1);
  };
  // For entries enabled even with nothing selected; their actions cannot count on a selection.
  auto always = [](CmdUI& ui) { ui.Enable(true); };

  OnCommand(kGroup, [this] { RunPathCommand([](SDoc& d, SView& v) { d.GroupSelection(0, &v, 0); }); });
  OnUpdate(kGroup, groupable);
  // Differs from plain grouping only in the last argument, 1 instead of 0.
  OnCommand(kGroupTransparent,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.GroupSelection(0, &v, 1); }); });
  OnUpdate(kGroupTransparent, groupable);
  OnCommand(kBreakGroup, [this] { RunPathCommand([](SDoc& d, SView& v) { d.BreakGroups(&v, 0); }); });
  OnUpdate(kBreakGroup, groupSelected);
  // The same call as for kBreakGroup, with 1 instead of 0, under the same condition.
  OnCommand(kBreakAll, [this] { RunPathCommand([](SDoc& d, SView& v) { d.BreakGroups(&v, 1); }); });
  OnUpdate(kBreakAll, groupSelected);

  // Joining records its step and keeps the absorbed paths for Undo.
  OnCommand(kJoinPathEnds,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.JoinPathEnds(&v, 1, true); }); });
  OnUpdate(kJoinPathEnds, always);
  // This call gets no view, so the repaint comes from RunPathCommand alone.
  OnCommand(kCloseAllPaths, [this] { RunPathCommand([](SDoc& d, SView&) { d.JoinAllOpenPaths(); }); });
  OnUpdate(kCloseAllPaths, always);
  OnCommand(kCloseSelectedPaths,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.CloseSelectedPaths(&v); }); });
  OnUpdate(kCloseSelectedPaths, pathSelected);

  // The four order commands need a selection but no particular kind, so they also serve texts and
  // groups.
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
  // Wider than pathSelected: circles and ellipses can become segments too, while the conversion to
  // curves below is offered for paths only.
  OnUpdate(kToSegments, [this](CmdUI& ui) {
    ui.Enable(widget_ &&
              (Doc().IsPathSelected() || Doc().IsCircleSelected() || Doc().IsEllipseSelected()));
  });
  OnCommand(kToBeziers,
            [this] { RunPathCommand([](SDoc& d, SView& v) { d.ConvertSelectionToBeziers(&v); }); });
  OnUpdate(kToBeziers, pathSelected);
  OnCommand(kToSmallSegments, [this] {
    RunPathCommand([](SDoc& d, SView& v) { d.SplitSelectionIntoSmallSegments(&v); });
  });
  OnUpdate(kToSmallSegments, pathSelected);
  OnCommand(kSimplifyPath, [this] { RunPathCommand([](SDoc& d, SView& v) { d.SimplifySelectedPaths(&v); }); });
  OnUpdate(kSimplifyPath, pathSelected);

  // Runs outside RunPathCommand, as it only shows the elements: the tracker stays in place and no
  // repaint is asked for. s_showLines chooses between the document's own display and the list
  // dialog, which takes the top-level window as its parent.
  OnCommand(kProperties, [this] {
    if (SDoc::s_showLines)
      Doc().ShowProperties(&View());
    else
      ShowLinesDialog(widget_ ? widget_->window() : nullptr, Doc().PropertyLines(&View()));
  });
  OnUpdate(kProperties, always);
}

}  // namespace pavrino::app
