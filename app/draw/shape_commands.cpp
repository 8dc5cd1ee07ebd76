/*
 * Carries out the menu commands for circles, pie charts, templates, markers and print permission
 * on the drawing shown in a child window. InstallShapeCommands ties command ids to handlers that
 * look the view up when the command runs. The handlers that ask the user something leave the
 * drawing alone on cancel; the editing ones then change elements through the document, mark it
 * modified and repaint. Two function-local statics, the template path provider and the folder
 * opener, stand in for desktop dialogs and are shared by all windows. InstallShapeServices is
 * separate from any window and fills the hooks that the shape classes call.
 */
#include "app/draw/shape_commands.h"
#include "app/path/path_tools_commands.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <memory>

#include "app/shell/app_settings.h"
#include "app/shell/child_frame.h"
#include "app/shell/progress_dialog.h"
#include "app/draw/shape_dialogs.h"
#include "app/draw/shape_pictures.h"
#include "app/draw/shape_texts.h"
#include "app/draw/template_dialogs.h"
#include "app/shell/texts.h"
#include "cutting/engine/element_cut.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/template.h"
#include "elements/shapes/template_file.h"
#include "geometry/helpers.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/message.h"
#include "view/view.h"
#include "view/view_widget.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace fs = std::filesystem;

namespace {

// Returned by reference so that SetTemplatePathProvider can assign to it. It starts empty, which
// AskTemplatePath takes to mean the ordinary file dialog.
TemplatePathProvider& PathProvider() {
  static TemplatePathProvider provider;
  return provider;
}

// The desktop's file manager on a folder.
bool OpenFolderOnDesktop(const fs::path& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

// Starts with the desktop's opener, and SetFolderOpener puts that back when given none, so
// OnEditTemplates can call it without testing for an empty function.
std::function<bool(const fs::path&)>& FolderOpener() {
  static std::function<bool(const fs::path&)> opener = OpenFolderOnDesktop;
  return opener;
}

// The document's list can still hold erased elements, so a loop over it has to test for that as
// well as for selection.
bool LiveSelected(SElem* e) { return !e->m_erased && e->IsSelected(); }

// An empty rectangle is dropped here, so callers need not check whether they gathered any area.
void RepaintDocRect(SDoc& doc, SView& view, const CRect& r) {
  if (r.IsRectEmpty()) return;
  doc.InvalidateDocRect(&view, r.left, r.top, r.right, r.bottom);
}

CRect Bounds(SElem* e, bool withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  return r;
}

// An empty side counts as nothing rather than as a point to include, so a loop can start from an
// empty area and add bounds one by one.
CRect Unite(const CRect& a, const CRect& b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  CRect u;
  u.UnionRect(a, b);
  return u;
}

// A provider replaces the dialog completely: its answer is returned as it stands, without the
// extension handling below. An empty name from the dialog means the user cancelled.
std::optional<fs::path> AskTemplatePath(QWidget* parent, bool save) {
  if (PathProvider()) return PathProvider()(save);
  const QString dir = QString::fromStdString(TemplateFolder().string());
  const QString filter = QText(91450) + " (*.gbt)";
  const QString name = save ? QFileDialog::getSaveFileName(parent, QString(), dir, filter)
                            : QFileDialog::getOpenFileName(parent, QString(), dir, filter);
  if (name.isEmpty()) return std::nullopt;
  fs::path p(name.toStdString());
  // Only a bare name gets the extension: "plan" becomes "plan.gbt", while "plan.txt" is kept.
  if (save && p.extension().empty()) p += ".gbt";
  return p;
}

// Puts the detail in place of the first %s by plain text replacement, so a percent sign inside the
// detail has no special effect. A text without %s is shown without the detail.
void Report(unsigned int id, const std::string& detail) {
  std::string text = AppText(id);
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, detail);
  AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// Holds the same ten ids that InstallShapeCommands attaches; a command added there belongs in this
// list too.
const std::vector<CommandId>& ShapeCommands() {
  static const std::vector<CommandId> commands = {
      cmd::kConcentricCircles, cmd::kBreakCircles,      cmd::kPieChart,      cmd::kPrintPermission,
      cmd::kMarkers,           cmd::kCleanMemory,       cmd::kWriteTemplateFile, cmd::kReadTemplateFile,
      cmd::kEditTemplates,     cmd::kTemplatePuzzle};
  return commands;
}

// Passing an empty provider brings the file dialog back.
void SetTemplatePathProvider(TemplatePathProvider provider) { PathProvider() = std::move(provider); }
void SetFolderOpener(std::function<bool(const fs::path&)> opener) {
  // None given: the desktop's again, so that the command always opens one.
  FolderOpener() = opener ? std::move(opener) : OpenFolderOnDesktop;
}
fs::path TemplateFolder() { return Folders().program / "Template"; }

// ---------------------------------------------------------------------------
// Circles

void OnConcentricCircles(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  SCirConcDlg dlg(parent);
  // The proposed thickness is 500 in drawing units, converted for display; the value typed is
  // converted back after the dialog closes.
  dlg.SetValues(view.ToDisplayUnit(500), 1, true, false);
  if (dlg.exec() != QDialog::Accepted) return;
  double thickness = 0;
  int count = 0;
  bool outside = false, inside = false;
  dlg.GetValues(thickness, count, outside, inside);
  thickness = view.FromDisplayUnit(thickness);
  SElem* circle = doc->GetTopSelectedCircle();
  if (!circle) return;
  doc->SaveElementForUndo(circle, false, 2635, true);
  CRect rect = Bounds(circle, true);
  // Each offset is measured from the original circle, not from the ring before: a thickness of 500
  // and a count of 3 give 500, 1000 and 1500.
  for (int i = 1; i <= count; ++i)
    doc->MakeConcentricCircles(rect, &view, false, i * thickness, outside, inside, circle, 0, -1);
  doc->SetModified(TRUE);
  RepaintDocRect(*doc, view, rect);
}

void OnBreakCircles(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  CDlgBreakCercle dlg(parent);
  if (dlg.exec() != QDialog::Accepted) return;
  BreakValues values = dlg.Values();
  // Finish must run before the values are used. A count of zero or less then ends the command
  // before anything is saved for undo.
  values.Finish(g_displayUnit);
  if (values.number <= 0) return;
  // True only for the first circle saved, so that the circles broken by one command share one undo
  // step.
  bool first = true;
  for (auto it = doc->m_elements.begin(); it != doc->m_elements.end(); ++it) {
    SElem* e = *it;
    if (!LiveSelected(e) || !e->IsCircle()) continue;
    doc->SaveElementForUndo(e, true, 2562, first);
    first = false;
    auto* circle = static_cast<ECircle*>(e);
    // The circle was already saved for undo, so when it cannot be broken its own undo step takes
    // that back.
    if (!circle->BreakCircle(doc, &view, values.number, values.spacing, values.closed)) e->UndoStep(0);
    const CRect r = Bounds(e, true);
    RepaintDocRect(*doc, view, r);
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  doc->SetModified(TRUE);
  view.DiscardTracker();
}

void OnPieChart(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  CDlgMakeTarte dlg(parent);
  if (dlg.exec() != QDialog::Accepted) return;
  const PieChartModel& model = dlg.Model();
  PieChartData data;
  data.values = model.Values();
  // Colours and legends are filled in the same pass, so the same index in both lists belongs to
  // the same entry.
  for (const auto& e : model.Entries()) {
    data.colours.push_back(e.colour);
    data.legends.push_back(CString::FromUtf8(e.legend));
  }
  data.closed = 1;
  data.includeValues = model.ShowsNumbers();
  data.percent = model.ShowsPercent();
  data.includeLegend = model.includeLegend;
  data.frame = model.frame;
  data.title = CString::FromUtf8(model.title);
  bool processed = false;
  // The circles are gathered first so that the element list is not being walked while MakePieChart
  // works on the document.
  std::vector<SElem*> circles;
  for (SElem* e : doc->m_elements)
    if (LiveSelected(e) && e->IsCircle()) circles.push_back(e);
  for (SElem* e : circles) {
    // Set before the attempt: a selected circle whose chart fails still prevents the free-standing
    // chart below.
    processed = true;
    // A circle gives way to its chart only when a chart was made.
    if (static_cast<ECircle*>(e)->MakePieChart(doc, &view, data)) {
      RepaintDocRect(*doc, view, Bounds(e, true));
      doc->SaveElementForUndo(e, true, 2406, false);
    }
  }
  if (!processed) {
    // With no circle selected, a temporary one supplies the geometry and is never added to the
    // document. It lies 20000 units right of the drawing and is 20000 wide: bounds ending at x
    // 50000 place it from 70000 to 90000. Normalizing first makes sure that right is the larger x.
    CRect b = doc->GetDocumentBounds(true, false);
    b.NormalizeRect();
    ECircle temp(b.right + 20000, b.bottom, b.right + 40000, b.bottom + 20000);
    temp.MakePieChart(doc, &view, data);
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  doc->SetModified(TRUE);
  view.DiscardTracker();
  view.InvalidateArea(nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Memory, markers, print permission

void OnCleanMemory(SView& view) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  doc->CleanMemory();
  view.InvalidateArea(nullptr, TRUE);
}

// This is a setting of the view, not of the drawing, so the document is not marked modified.
void OnToggleMarkers(SView& view) {
  view.m_showReferencePoints = view.m_showReferencePoints ? 0 : 1;
  view.InvalidateArea(nullptr, TRUE);
}

void OnPrintPermission(SView& view) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  CRect area;
  bool changed = false;
  for (SElem* e : doc->m_elements) {
    if (!LiveSelected(e)) continue;
    area = Unite(area, Bounds(e, false));
    // Each element is flipped on its own, so a mixed selection stays mixed with the roles
    // exchanged.
    e->SetPrintable(e->IsPrintable() ? 0 : 1);
    changed = true;
  }
  if (!changed) return;
  // A changed permission is a change of the drawing: it is saved.
  doc->SetModified(TRUE);
  area.NormalizeRect();
  RepaintDocRect(*doc, view, area);
}

// ---------------------------------------------------------------------------
// Templates

void OnEditTemplates() {
  EnsureDirectory(CStringFromPath(TemplateFolder()));
  FolderOpener()(TemplateFolder());
}

void OnReadTemplateFile(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  // Created beforehand so that the dialog has an existing folder to start in.
  EnsureDirectory(CStringFromPath(TemplateFolder()));
  const auto path = AskTemplatePath(parent, false);
  if (!path) return;
  // The whole file is read before anything of the drawing changes.
  TemplateFile file;
  try {
    file = ReadTemplateFile(*path);
  } catch (const CException& e) {
    Report(91451, e.GetErrorMessage().ToUtf8());
    return;
  }
  CRect area;
  bool erased = false;
  // Reading a file replaces the templates of the whole drawing, whether selected or not; other
  // elements stay.
  for (SElem* e : doc->m_elements) {
    if (e->m_erased || !e->IsTemplate()) continue;
    area = Unite(area, Bounds(e, false));
    doc->SaveElementForUndo(e, true, 2438, true);
    erased = true;
  }
  // The cast drops any fraction left after scaling: 21.0 in the file becomes 210000.
  doc->m_pageWidth = static_cast<int>(file.pageWidth * 10000.0);
  doc->m_pageHeight = static_cast<int>(file.pageHeight * 10000.0);
  // The first new template opens an undo step only if no old one was erased; otherwise the
  // additions continue the step already begun.
  bool first = !erased;
  for (CTemplate* t : MakeTemplates(file)) {
    doc->AddElement(t, first);
    first = false;
    area = Unite(area, Bounds(t, false));
  }
  doc->SetModified(TRUE);
  area.NormalizeRect();
  RepaintDocRect(*doc, view, area);
  // The page size may have changed as well, which the area of the templates does not cover.
  view.InvalidateArea(nullptr, TRUE);
}

void OnWriteTemplateFile(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  EnsureDirectory(CStringFromPath(TemplateFolder()));
  const auto path = AskTemplatePath(parent, true);
  if (!path) return;
  CProgressDlg progress(91453);
  progress.Create(parent);
  progress.SetRange(0, static_cast<int>(doc->m_elements.size()));
  progress.SetPos(0);
  // Each element is asked about in a moment: the window takes the events in
  // only now and then, however many elements the drawing holds.
  int done = 0;
  bool cancelled = false;
  // Once set, the cancelled flag stays set, so every later call of this callback also returns
  // false to the builder.
  const TemplateFile file = BuildTemplateFile(doc->m_elements, doc->m_pageWidth, doc->m_pageHeight, &view, [&] {
    progress.SetPos(++done);
    if (progress.PollCancel()) cancelled = true;
    return !cancelled;
  });
  // Catches a cancel that arrived after the last callback.
  if (!cancelled && progress.PollCancel()) cancelled = true;
  progress.DestroyWindow();
  if (cancelled) return;  // nothing is written
  try {
    WriteFileAtomically(*path, [&](CFile& f) {
      CArchive ar(&f, CArchive::store);
      WriteTemplateFile(ar, file);
      // Closing flushes the archive's buffer into the file while f is still open, and lets a write
      // error reach the catch below.
      ar.Close();
    });
  } catch (const CException& e) {
    Report(91452, e.GetErrorMessage().ToUtf8());
  }
}

// Returns the number chosen in the dialog; it does not tell whether a puzzle was made.
std::optional<int> OnTemplatePuzzle(SView& v, QWidget* parent) {
  Puzzle dlg(parent);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  MakeJigsawPuzzle(v, dlg.PiecesPerSide());
  return dlg.PiecesPerSide();
}

// ---------------------------------------------------------------------------
// Installation

void InstallShapeCommands(CChildFrame* child) {
  // Looked up at every call instead of being stored, so a handler sees the window's current view,
  // or null when there is none.
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  auto doc = [view]() -> SDoc* {
    SView* v = view();
    return v ? v->GetDocument() : nullptr;
  };
  // The inner handler copies view and fn because it outlives this function. Without a view the
  // command does nothing.
  auto onView = [child, view](CommandId id, std::function<void(SView&, QWidget*)> fn) {
    child->OnCommand(id, [child, view, fn] {
      if (SView* v = view()) fn(*v, child);
    });
  };
  onView(cmd::kConcentricCircles, OnConcentricCircles);
  onView(cmd::kBreakCircles, OnBreakCircles);
  onView(cmd::kPieChart, OnPieChart);
  onView(cmd::kCleanMemory, [](SView& v, QWidget*) { OnCleanMemory(v); });
  onView(cmd::kReadTemplateFile, OnReadTemplateFile);
  onView(cmd::kWriteTemplateFile, OnWriteTemplateFile);
  onView(cmd::kMarkers, [](SView& v, QWidget*) { OnToggleMarkers(v); });
  onView(cmd::kPrintPermission, [](SView& v, QWidget*) { OnPrintPermission(v); });
  onView(cmd::kTemplatePuzzle, [](SView& v, QWidget* p) { OnTemplatePuzzle(v, p); });
  // Attached directly instead of through onView, since opening the template folder needs no
  // drawing.
  child->OnCommand(cmd::kEditTemplates, [] { OnEditTemplates(); });

  // Rings and breaks are made of a selected circle: without one the
  // entries wait.
  for (CommandId id : {cmd::kConcentricCircles, cmd::kBreakCircles})
    child->OnUpdate(id, [doc](CmdUI& ui) {
      SDoc* d = doc();
      ui.Enable(d && d->IsCircleSelected());
    });
  child->OnUpdate(cmd::kWriteTemplateFile, [doc](CmdUI& ui) {
    SDoc* d = doc();
    ui.Enable(d && !d->m_elements.empty());
  });
  child->OnUpdate(cmd::kPrintPermission, [doc](CmdUI& ui) {
    SDoc* d = doc();
    ui.Enable(d && d->HasSelection());
  });
  child->OnUpdate(cmd::kMarkers, [view](CmdUI& ui) {
    SView* v = view();
    ui.Enable(v != nullptr);
    // The null test comes first because this handler also runs when the window has no view.
    ui.SetCheck(v && v->m_showReferencePoints);
  });
  // Cutting a picture into a puzzle needs a selected bitmap.
  child->OnUpdate(cmd::kTemplatePuzzle, [doc](CmdUI& ui) {
    SDoc* d = doc();
    ui.Enable(d && (d->m_selectionKinds & kSelBitmap) != 0);
  });
}

void InstallShapeServices() {
  cutting::InstallElementCut();
  InstallTemplateDialogs();
  InstallShapePictureService();
  InstallShapeTextService();
  // Answers every request with Arial and reports success, whatever the caller passed in.
  CTemplate::TrueTypeFallback() = [](LOGFONTA* lf, CString* name) {
    *lf = LOGFONTA{};
    lf->lfWeight = 400;
    lf->lfOutPrecision = 3;
    lf->lfClipPrecision = 2;
    lf->lfQuality = 1;
    lf->lfPitchAndFamily = 0x22;
    // Copies at most one byte less than the array holds; the structure was zeroed above, so the
    // name stays null-terminated.
    std::strncpy(lf->lfFaceName, "Arial", sizeof lf->lfFaceName - 1);
    *name = "Arial";
    return true;
  };
}

}  // namespace pavrino::app
