#include "app/shell/view_commands.h"

#include <QGuiApplication>

#include "app/shell/child_drawing.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/error_log.h"
#include "app/shell/progress_dialog.h"
#include "app/edit/program_clipboard.h"
#include "app/text/text_commands.h"
#include "app/bitmap/web_commands.h"
#include "color/pen_defaults.h"
#include "color/pen_style_notice.h"
#include "document/clipboard.h"
#include "document/doc.h"
#include "document/doc_clipboard.h"
#include "document/fonts.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "text/text_line.h"
#include "text/vlm_font.h"
#include "tools/tool.h"
#include "tools/tool_sel.h"
#include "tools/tool_shape.h"
#include "tools/tool_bez.h"
#include "tools/tool_zoom.h"
#include "tools/tool_node.h"
#include "tools/tool_replace.h"
#include "tools/tool_man.h"
#include "tools/tool_erase.h"
#include "tools/tool_snap.h"
#include "tools/tool_color.h"
#include "tools/effects/tool_tex.h"
#include "view/file_commands.h"
#include "view/view.h"
#include "view/view_dc.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// While the text tool is current, Cut and Copy are its: they take the
// characters highlighted in the text being typed.
bool TextToolCurrent() { return GetCurrentToolId() == kToolTex; }

// Command ids of the view.
constexpr CommandId kZoomPrevious = 33111;
constexpr CommandId kZoomAll = 33112;
constexpr CommandId kZoomAllWithPage = 33113;
constexpr CommandId kZoomSmall = 33114;
constexpr CommandId kZoomSelection = 33265;
constexpr CommandId kRedraw = 33092;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kSelectAll = 33090;
constexpr UINT kPastedFontMissing = 98878;  // a pasted drawing names a vector font that is missing
constexpr UINT kClipboardLogEntry = 93303;  // the error log's entry of a damaged pasted drawing
constexpr CommandId kDrawSegment = 33063;
constexpr CommandId kSegmentFromPath = 33064;
constexpr CommandId kDrawArc = 33068;
constexpr CommandId kArcFromPath = 33069;
constexpr CommandId kReplaceBySegment = 33065;
constexpr CommandId kReplaceByArc = 33070;
constexpr CommandId kDrawRectangle = 33058;
constexpr CommandId kDrawStar = 33059;
constexpr CommandId kDrawPolygon = 33060;
constexpr CommandId kDrawEllipse = 33061;
constexpr CommandId kDrawCircle = 33062;
constexpr CommandId kPolygonSettings = 33194;
constexpr CommandId kStarSettings = 33199;
constexpr CommandId kOrthogonalMode = 33195;
constexpr CommandId kFreehandClosed = 33072;
constexpr CommandId kFreehandFromPath = 33073;
constexpr CommandId kZoomWindow = 33110;
constexpr CommandId kMeasure = 33094;
constexpr CommandId kMoveStart = 33153;
constexpr CommandId kPointEditing = 33109;
constexpr CommandId kBreakSegment = 33066;
constexpr CommandId kBreakArc = 33071;
constexpr CommandId kEraseElement = 33093;
constexpr CommandId kEraseAndClose = 33174;
constexpr CommandId kScissors = 33179;
constexpr CommandId kJoinEnds = 33074;
constexpr CommandId kSeparateEnds = 33075;
constexpr CommandId kVerticalHorizontal = 33067;
constexpr CommandId kJoinOnce = 33190;
constexpr CommandId kSeparateOnce = 33191;
constexpr CommandId kVerticalHorizontalOnce = 33193;
constexpr CommandId kBreakAndMoveOnce = 33192;
constexpr CommandId kColourWithBrush = 33172;
constexpr CommandId kKissCutLine = 33379;
constexpr CommandId kAddMiddlePoint = 33405;

// The pen style of kiss-cut lines: cut through the vinyl only, not its backing.
constexpr UINT kKissCutPenStyle = 7;

// Captions of the star and polygon prompts.
constexpr UINT kStrHowManyPoints = 2673;
constexpr UINT kStrHowManySides = 2512;

// What the log says when the user stops a Cut or Copy.
// The error log's line when the user cancels, in the program's language.
constexpr UINT kCancelledByUser = 90238;

}  // namespace

const std::vector<CommandId>& DocumentCommandIds() {
  static const std::vector<CommandId> ids = {cmd::kFileSave, cmd::kFileSaveAs, cmd::kFileClose};
  return ids;
}

void ViewCommands::Declare() {
  // A view target without a window registers every handler and runs none.
  ViewCommands prototype(nullptr);
  for (CommandId id : DocumentCommandIds()) Router().Declare(id);
}

ViewCommands::ViewCommands(SViewWidget* widget, Host host) : widget_(widget), host_(std::move(host)) {
  // ---- zoom ----
  OnCommand(kZoomAll, [this] { View().OnZoomAll(); });
  OnUpdate(kZoomAll, [this](CmdUI& ui) { ui.Enable(HasLiveElement(&Doc())); });
  OnCommand(kZoomAllWithPage, [this] { View().OnZoomAllWithPage(); });
  OnUpdate(kZoomAllWithPage, [](CmdUI& ui) { ui.Enable(true); });
  OnCommand(kZoomSmall, [this] { View().OnZoomSmall(); });
  OnUpdate(kZoomSmall, [this](CmdUI& ui) { ui.Enable(HasLiveElement(&Doc())); });
  OnCommand(kZoomSelection, [this] { View().OnZoomSelection(); });
  OnUpdate(kZoomSelection, [this](CmdUI& ui) { ui.Enable(Doc().HasSelection()); });
  OnCommand(kZoomPrevious, [this] { View().OnZoomPrevious(); });
  OnUpdate(kZoomPrevious, [this](CmdUI& ui) { ui.Enable(!View().ZoomHistory().empty()); });
  OnCommand(kRedraw, [this] { View().InvalidateArea(nullptr, TRUE); });

  // ---- selection ----
  OnCommand(kSelectAll, [this] { OnSelectAll(); });
  OnUpdate(kSelectAll, [this](CmdUI& ui) { ui.Enable(HasLiveElement(&Doc())); });
  OnCommand(cmd::kDeselectAll, [this] { Doc().DeselectAll(&View()); });
  OnUpdate(cmd::kDeselectAll, [this](CmdUI& ui) { ui.Enable(Doc().HasSelection()); });

  // ---- tools ----
  OnCommand(kSelectionTool, [this] { OnSelectionTool(); });
  OnUpdate(kSelectionTool, [](CmdUI& ui) {
    auto* sel = dynamic_cast<SToolSel*>(FindTool(kToolSel));
    ui.SetCheck(GetCurrentToolId() == kToolSel && !(sel && sel->SelectByColor()));
  });
  OnCommand(kDrawSegment, [this] { SwitchTool(kToolSeg, true); });
  OnUpdate(kDrawSegment, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolSeg); });
  OnCommand(kSegmentFromPath, [this] {
    ShowBar(Bar::kSegment);
    SwitchTool(kToolSegFrom, true);
  });
  OnUpdate(kSegmentFromPath, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolSegFrom); });
  OnCommand(kDrawArc, [this] { SwitchTool(kToolArc, false); });
  OnUpdate(kDrawArc, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolArc); });
  OnCommand(kArcFromPath, [this] {
    ShowBar(Bar::kArc);
    SwitchTool(kToolArcFrom, true);
  });
  OnUpdate(kArcFromPath, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolArcFrom); });
  // A stretch of a path between two nodes replaced by a segment (F2) or by
  // an arc through a third point (F3).
  OnCommand(kReplaceBySegment, [this] {
    ShowBar(Bar::kSegment);
    SwitchTool(kToolTwoPointSegment, true);
  });
  OnUpdate(kReplaceBySegment, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolTwoPointSegment); });
  OnCommand(kReplaceByArc, [this] {
    ShowBar(Bar::kArc);
    SwitchTool(kToolThreePointArc, false);
  });
  OnUpdate(kReplaceByArc, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolThreePointArc); });

  // ---- shapes ----
  auto checkTool = [this](CommandId id, int tool) {
    OnUpdate(id, [tool](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == tool); });
  };
  OnCommand(kDrawRectangle, [this] {
    ShowBar(Bar::kPolygon);
    SwitchTool(kToolRec, true);
  });
  checkTool(kDrawRectangle, kToolRec);
  OnCommand(kDrawStar, [this] {
    SwitchTool(kToolSta, false);
    auto* star = static_cast<SToolSta*>(FindTool(kToolSta));
    star->m_vertices = StarVerticesFor(AskNumber(kStrHowManyPoints, star->m_vertices / 2));
  });
  checkTool(kDrawStar, kToolSta);
  OnCommand(kDrawPolygon, [this] {
    SwitchTool(kToolPol, false);
    auto* polygon = static_cast<SToolPol*>(FindTool(kToolPol));
    polygon->m_sides = PolygonSidesFor(AskNumber(kStrHowManySides, polygon->m_sides));
  });
  checkTool(kDrawPolygon, kToolPol);
  // The same prompts from the tools' context menus, without a tool change.
  OnCommand(kStarSettings, [this] {
    auto* star = static_cast<SToolSta*>(FindTool(kToolSta));
    star->m_vertices = StarVerticesFor(AskNumber(kStrHowManyPoints, star->m_vertices / 2));
  });
  OnUpdate(kStarSettings, [](CmdUI& ui) { ui.Enable(true); });
  OnCommand(kPolygonSettings, [this] {
    auto* polygon = static_cast<SToolPol*>(FindTool(kToolPol));
    polygon->m_sides = PolygonSidesFor(AskNumber(kStrHowManySides, polygon->m_sides));
  });
  OnUpdate(kPolygonSettings, [](CmdUI& ui) { ui.Enable(true); });
  // The segment tools keep to horizontal and vertical lines while it is on.
  OnCommand(kOrthogonalMode, [this] {
    if (widget_) View().m_orthogonal = View().m_orthogonal ? 0 : 1;
  });
  OnUpdate(kOrthogonalMode, [this](CmdUI& ui) {
    ui.Enable(widget_ != nullptr);
    ui.SetCheck(widget_ && View().m_orthogonal != 0);
  });
  OnCommand(kDrawEllipse, [this] {
    ShowBar(Bar::kCircle);
    SwitchTool(kToolEll, true);
  });
  checkTool(kDrawEllipse, kToolEll);
  OnCommand(kDrawCircle, [this] { SwitchTool(kToolCir, false); });
  checkTool(kDrawCircle, kToolCir);

  // ---- freehand ----
  OnCommand(kFreehandClosed, [this] {
    ShowBar(Bar::kCurve);
    SwitchTool(kToolBez, true);
  });
  checkTool(kFreehandClosed, kToolBez);
  OnCommand(kFreehandFromPath, [this] { SwitchTool(kToolBezFrom, false); });
  checkTool(kFreehandFromPath, kToolBezFrom);

  // ---- zoom window and measure ----
  OnCommand(kZoomWindow, [this] {
    ShowBar(Bar::kZoom);
    SwitchTool(kToolZoo, true);
  });
  checkTool(kZoomWindow, kToolZoo);
  OnCommand(kMeasure, [this] { SwitchTool(kToolMea, false); });
  checkTool(kMeasure, kToolMea);
  OnCommand(kMoveStart, [this] { SwitchTool(kToolMoveStart, false); });
  checkTool(kMoveStart, kToolMoveStart);
  OnCommand(kPointEditing, [this] {
    ShowBar(Bar::kManipulation);
    if (GetCurrentToolId() == kToolMan) return;
    SwitchTool(kToolMan, false);
    View().InvalidateArea(nullptr, TRUE);  // the node marks
  });
  checkTool(kPointEditing, kToolMan);
  OnCommand(kBreakSegment, [this] {
    SwitchTool(kToolBrise, false);
    auto* tool = static_cast<SToolBrise*>(FindTool(kToolBrise));
    tool->m_mode = 0;
    tool->SetOneShot(false);
  });
  OnUpdate(kBreakSegment, [](CmdUI& ui) {
    auto* tool = static_cast<SToolBrise*>(FindTool(kToolBrise));
    ui.SetCheck(GetCurrentToolId() == kToolBrise && tool->m_mode == 0);
  });
  // The same tool on an arc: a click splits it into two arcs of its circle.
  // The insertion mode stays as the last command left it.
  OnCommand(kBreakArc, [this] {
    SwitchTool(kToolBrise, false);
    static_cast<SToolBrise*>(FindTool(kToolBrise))->SetOneShot(false);
  });
  OnUpdate(kBreakArc, [](CmdUI& ui) {
    auto* tool = static_cast<SToolBrise*>(FindTool(kToolBrise));
    ui.SetCheck(GetCurrentToolId() == kToolBrise && tool->m_mode == 0);
  });
  // The break tool putting its node at the middle of the segment pressed,
  // wherever along it the press falls.
  OnCommand(kAddMiddlePoint, [this] {
    SwitchTool(kToolBrise, false);
    auto* tool = static_cast<SToolBrise*>(FindTool(kToolBrise));
    tool->m_mode = 1;
    tool->SetOneShot(false);
  });
  OnUpdate(kAddMiddlePoint, [](CmdUI& ui) {
    auto* tool = static_cast<SToolBrise*>(FindTool(kToolBrise));
    ui.SetCheck(GetCurrentToolId() == kToolBrise && tool->m_mode == 1);
  });
  // The segment tool drawing kiss-cut lines: the new segments take the
  // kiss-cut pen until another tool is chosen (leaving a tool puts a
  // kiss-cut current pen back to solid).
  OnCommand(kKissCutLine, [this] {
    SwitchTool(kToolSeg, true);
    CurrentPen.lopnStyle = kKissCutPenStyle;
    NoteCurrentPenStyleChanged();
  });
  OnUpdate(kKissCutLine, [](CmdUI& ui) { ui.Enable(true); });

  // ---- eraser and scissors ----
  auto eraser = [](int mode) {
    auto* tool = static_cast<SToolEra*>(FindTool(kToolEra));
    tool->SetCloseMode(mode);
  };
  OnCommand(kEraseElement, [this, eraser] {
    // Chosen again in erase-and-close mode it only goes back to plain erasing.
    if (GetCurrentToolId() == kToolEra && static_cast<SToolEra*>(FindTool(kToolEra))->CloseMode() != 0) {
      eraser(0);
      return;
    }
    if (GetCurrentToolId() != kToolEra) SwitchTool(kToolEra, false);
    eraser(0);
    ShowBar(Bar::kErase);
  });
  OnUpdate(kEraseElement, [](CmdUI& ui) {
    ui.SetCheck(GetCurrentToolId() == kToolEra && static_cast<SToolEra*>(FindTool(kToolEra))->CloseMode() == 0);
  });
  OnCommand(kEraseAndClose, [this, eraser] {
    SwitchTool(kToolEra, false);
    eraser(1);
  });
  OnUpdate(kEraseAndClose, [](CmdUI& ui) {
    ui.SetCheck(GetCurrentToolId() == kToolEra && static_cast<SToolEra*>(FindTool(kToolEra))->CloseMode() == 1);
  });
  OnCommand(kScissors, [this] { SwitchTool(kToolSiceau, false); });
  checkTool(kScissors, kToolSiceau);

  // ---- colouring with the current brush ----
  // Chosen again, it only brings its bar back.
  OnCommand(kColourWithBrush, [this] {
    if (GetCurrentToolId() == kToolCol)
      ShowBar(Bar::kColour);
    else
      SwitchTool(kToolCol, false);
  });
  checkTool(kColourWithBrush, kToolCol);

  // ---- joining, separating and straightening path nodes ----
  // From the point-editing context menu each serves once, then point
  // editing comes back.
  auto pathTool = [this](int id, bool once) {
    SwitchTool(id, false);
    if (auto* t = dynamic_cast<SToolEndsInRect*>(FindTool(id))) t->SetOneShot(once);
    if (auto* t = dynamic_cast<SToolVtH*>(FindTool(id))) t->SetOneShot(once);
    if (auto* t = dynamic_cast<SToolBrise*>(FindTool(id))) t->SetOneShot(once);
  };
  OnCommand(kJoinEnds, [pathTool] { pathTool(kToolSnp, false); });
  checkTool(kJoinEnds, kToolSnp);
  OnCommand(kSeparateEnds, [pathTool] { pathTool(kToolUns, false); });
  checkTool(kSeparateEnds, kToolUns);
  OnCommand(kVerticalHorizontal, [pathTool] { pathTool(kToolVtH, false); });
  checkTool(kVerticalHorizontal, kToolVtH);
  OnCommand(kJoinOnce, [pathTool] { pathTool(kToolSnp, true); });
  OnCommand(kSeparateOnce, [pathTool] { pathTool(kToolUns, true); });
  OnCommand(kVerticalHorizontalOnce, [pathTool] { pathTool(kToolVtH, true); });
  OnCommand(kBreakAndMoveOnce, [pathTool] { pathTool(kToolBrise, true); });

  // ---- edit ----
  // A step puts back copies of the elements it changes: the text tool lets
  // go of a text that is no longer in the drawing.
  // The drawing an undone or redone step leaves is unsaved work: closing
  // asks for it, as after any other change.
  OnCommand(cmd::kEditUndo, [this] {
    const int step = Doc().m_undoStep;
    View().OnEditUndo();
    TextToolObject().ForgetMissingTexts(&Doc());
    if (Doc().m_undoStep != step) Doc().SetModified(TRUE);
  });
  OnUpdate(cmd::kEditUndo, [this](CmdUI& ui) {
    const bool can = Doc().m_undoStep > 0;
    ui.Enable(can);
    ui.SetText((can ? Doc().GetUndoMenuText() : LoadStringId(IDS_UNDO_NONE)).ToUtf8());
  });
  OnCommand(cmd::kEditRedo, [this] {
    // The document repaints what the step changes.
    SView& v = View();
    if (LeavesToolForHistory(GetCurrentToolId())) SetCurrentTool(&v, nullptr, kToolSel, TRUE);  // sources back first
    if (STool* tool = FindTool(GetCurrentToolId())) tool->BeforeHistoryStep(&v);
    v.RemoveTracker();
    const int step = Doc().m_undoStep;
    Doc().Redo(&v);
    TextToolObject().ForgetMissingTexts(&Doc());
    if (Doc().m_undoStep != step) Doc().SetModified(TRUE);
    if (GetCurrentToolId() == kToolSel) v.RebuildTracker();
  });
  OnUpdate(cmd::kEditRedo, [this](CmdUI& ui) {
    ui.Enable(Doc().m_redoSteps > 0);
    ui.SetText(Doc().GetRedoMenuText().ToUtf8());
  });
  OnCommand(cmd::kEditCopy, [this] { Copy(); });
  // With the text tool current they take the highlighted characters.
  const auto canCopy = [this] {
    return TextToolCurrent() ? TextToolObject().HasTextSelection() : Doc().HasSelection();
  };
  OnUpdate(cmd::kEditCopy, [canCopy](CmdUI& ui) { ui.Enable(canCopy()); });
  OnCommand(cmd::kEditCut, [this] { Cut(); });
  OnUpdate(cmd::kEditCut, [canCopy](CmdUI& ui) { ui.Enable(canCopy()); });
  OnCommand(cmd::kEditPaste, [this] { Paste(); });
  OnUpdate(cmd::kEditPaste, [](CmdUI& ui) { ui.Enable(ProgramClipboard::Get().CanPaste() || ClipboardHasImage() || ClipboardHasText());
  });

  AddPathCommands();
}

SView& ViewCommands::View() const { return widget_->View(); }

SDoc& ViewCommands::Doc() const { return *widget_->View().GetDocument(); }

void ViewCommands::ShowBar(Bar bar) const {
  if (host_.showAndDockBar) host_.showAndDockBar(bar);
}

void ViewCommands::SwitchTool(int id, bool unlessCurrent) {
  if (unlessCurrent && GetCurrentToolId() == id) return;
  SetCurrentTool(&View(), nullptr, id, TRUE);
}

double ViewCommands::AskNumber(UINT caption, double initial) const {
  // Whatever button closes the prompt, the value it holds is read back:
  // Cancel gives the initial value.
  SDlgGetReal prompt(QString::fromStdString(LoadStringId(caption).ToUtf8()), initial,
                     widget_ ? widget_->window() : nullptr);
  prompt.exec();
  return prompt.GetValue();
}

void ViewCommands::OnSelectionTool() {
  auto* sel = dynamic_cast<SToolSel*>(FindTool(kToolSel));
  if (GetCurrentToolId() == kToolSel) {
    if (sel && sel->SelectByColor()) {
      sel->SetSelectByColor(0);
      return;
    }
    ShowBar(Bar::kSelection);
    return;
  }
  ShowBar(Bar::kSelection);
  SetCurrentTool(&View(), nullptr, kToolSel, TRUE);
  if (sel) sel->SetSelectByColor(0);
  View().RebuildTracker();
  if (auto dc = View().CreateClientDC()) {
    View().OnPrepareDC(dc.get());
    View().DrawTracker(dc.get());
  }
}

void ViewCommands::OnSelectAll() {
  if (GetCurrentToolId() != kToolSel) {
    ShowBar(Bar::kSelection);
    SetCurrentTool(&View(), nullptr, kToolSel, TRUE);
  }
  View().RemoveTracker();
  Doc().SelectAll();
  View().RebuildTracker();
  if (auto dc = View().CreateClientDC()) {
    View().OnPrepareDC(dc.get());
    View().DrawTracker(dc.get());
  }
}

bool ViewCommands::WriteSelection(const std::vector<SElem*>& selected, std::vector<std::uint8_t>& bytes,
                                  bool& written) {
  written = false;
  SElemList list(selected.begin(), selected.end());
  // The progress window: it takes the events in only now and then, however
  // many elements are copied.
  CProgressDlg progress(IDS_CLIPBOARD_TRANSFER);
  const bool shown = progress.Create(widget_ ? widget_->window() : nullptr);
  progress.SetRange(0, static_cast<int>(list.size()) + 1);
  int done = 0;
  bool cancelled = false;
  auto keepGoing = [&] {
    ++done;
    if (shown) {
      progress.SetPos(done);
      if (progress.PollCancel()) cancelled = true;
    }
    return !cancelled;
  };
  ClipboardRecord record;
  try {
    if (!WriteClipboardRecord(list, record, keepGoing)) cancelled = true;
  } catch (const CException& e) {
    // The elements go to the internal clipboard instead.
    ErrorLog::LogError(e.GetErrorMessage().Left(255).GetString());
    auto internal = std::make_unique<Clipboard>();
    for (SElem* element : selected) internal->AddCopy(element);
    ProgramClipboard::Get().SetInternal(std::move(internal));
    if (shown) progress.DestroyWindow();
    return true;
  }
  if (shown && !cancelled && progress.PollCancel()) cancelled = true;
  if (shown) progress.DestroyWindow();
  if (cancelled) {
    ErrorLog::LogError(LoadStringId(kCancelledByUser).GetString());
    return false;
  }
  bytes = std::move(record.bytes);
  written = true;
  return true;
}

void ViewCommands::CopyTypedCharacters(bool cut) {
  SToolTex& tool = TextToolObject();
  tool.ForgetMissingTexts(&Doc());
  std::unique_ptr<ETextLine> characters(tool.CopySelectedCharacters());
  if (!characters) return;
  std::vector<std::uint8_t> bytes;
  bool written = false;
  if (!WriteSelection(std::vector<SElem*>{characters.get()}, bytes, written)) return;
  if (cut) {
    SView& v = View();
    auto dc = v.CreateClientDC();
    if (dc) v.OnPrepareDC(dc.get());
    tool.DeleteSelection(&v, dc.get());
  }
  if (written) ProgramClipboard::Get().PutRecord(bytes);
}

void ViewCommands::Copy() {
  ProgramClipboard::Get().Reset();
  if (TextToolCurrent()) {
    CopyTypedCharacters(false);
    return;
  }
  const std::vector<SElem*> selected = Doc().SelectedLiveElements();
  if (selected.empty()) return;
  std::vector<std::uint8_t> bytes;
  bool written = false;
  if (WriteSelection(selected, bytes, written) && written) ProgramClipboard::Get().PutRecord(bytes);
}

void ViewCommands::Cut() {
  ProgramClipboard::Get().Reset();
  if (TextToolCurrent()) {
    CopyTypedCharacters(true);
    return;
  }
  SDoc& doc = Doc();
  const CRect bounds = doc.GetSelectionBounds(false, 0, true);
  const std::vector<SElem*> selected = doc.SelectedLiveElements();
  if (selected.empty()) return;
  std::vector<std::uint8_t> bytes;
  bool written = false;
  // Nothing is erased unless the elements are safe in one clipboard or the other.
  if (!WriteSelection(selected, bytes, written)) return;
  SView& v = View();
  doc.EraseCutSelection(&v);
  if (GetCurrentToolId() == kToolSel) v.RebuildTracker();
  if (written) ProgramClipboard::Get().PutRecord(bytes);
  if (!bounds.IsRectNull()) {
    CRect device = v.DocToDevRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    device.NormalizeRect();
    device.InflateRect(20, 20);
    v.InvalidateArea(&device, TRUE);
  }
}

void ViewCommands::Paste() {
  SView& v = View();
  SDoc& doc = Doc();
  ProgramClipboard& clip = ProgramClipboard::Get();
  v.RemoveTracker();
  if (const auto record = clip.Record()) {
    SElemList read;
    std::string why;
    // A paste asks nothing: a vector font the pasted drawing names and this
    // computer lacks is replaced by the standard one, and the user is told
    // once, after the paste.
    const std::vector<CString> pendingBefore = vlm::PendingMissingFonts();
    bool pasted = false;
    {
      vlm::NoDialogScope noDialog;
      pasted = ReadClipboardRecord(reinterpret_cast<const std::uint8_t*>(record->constData()),
                                   static_cast<std::size_t>(record->size()), read, &why);
      if (pasted && TextToolCurrent()) {
        // Copied texts go into the text being typed, at its caret (with no
        // text being typed they are dropped); the other elements are pasted.
        SToolTex& tool = TextToolObject();
        tool.ForgetMissingTexts(&doc);
        for (auto it = read.begin(); it != read.end();) {
          if (!(*it)->IsTextLine()) {
            ++it;
            continue;
          }
          std::unique_ptr<SElem> copied(*it);
          it = read.erase(it);
          if (tool.EditedText()) {
            const CString chars = copied->GetTextLine()->GetString();
            ViewDC dc(v);
            tool.PasteText(&v, dc.get(), std::string(chars.GetString(), static_cast<std::size_t>(chars.GetLength())));
          }
        }
        if (!read.empty()) doc.PasteElements(&v, read);
      } else if (pasted) {
        doc.PasteElements(&v, read);
      }
    }
    const std::vector<CString> missing = vlm::RefuseNewPendingFonts(pendingBefore);
    if (!missing.empty()) {
      std::string names;
      for (const CString& path : missing) {
        const std::string name = CDocFonts::FileNamePart(path).str();
        names += (names.empty() ? "" : ", ") + name;
      }
      CString text = LoadStringId(kPastedFontMissing);
      if (text.IsEmpty()) text = "The vector font %s is missing: the pasted drawing uses the standard font in its place.";
      std::string message = text.str();
      const auto at = message.find("%s");
      if (at != std::string::npos) message.replace(at, 2, names);
      AfxMessageBox(CString(message), MB_OK | MB_ICONINFORMATION);
    }
    if (!pasted) {
      // Damaged: nothing is pasted and the drawing stays as it was.
      CString entry;
      entry.Format(LoadStringId(kClipboardLogEntry).GetString(), why.c_str());
      ErrorLog::LogError(entry.GetString());
    }
  } else if (Clipboard* internal = clip.Internal()) {
    std::vector<SElem*> items;
    for (int i = 0; i <= internal->GetLastIndex(); ++i) items.push_back(internal->GetItem(i));
    doc.PasteElementCopies(&v, items);
  } else if (const auto metafile = clip.Metafile()) {
    // Another program's drawing: its metafile as one group.
    filecmd::PasteMetafileBytes(&v, doc, std::vector<BYTE>(metafile->begin(), metafile->end()));
  } else if (ClipboardHasImage()) {
    // A picture (a screen capture, a web picture): a new image.
    const int dpi = widget_ ? widget_->logicalDpiX() : 96;
    if (EBitmap* image = PasteClipboardImage(doc, dpi)) {
      CRect area;
      image->GetBounds(&area, TRUE);
      doc.InvalidateDocRect(&v, area.left, area.top, area.right, area.bottom);
    }
  } else if (ClipboardHasText()) {
    PasteClipboardText(v, nullptr);
  }
  // The document has repainted the pasted elements.
  if (GetCurrentToolId() == kToolSel) v.RebuildTracker();
}

}  // namespace pavrino::app
