/*
 * Runs the path tools of a drawing window: two small dialogs, the commands that open them or act
 * on the selection, and a function that lays jigsaw lines over a picture. The caller fills a
 * dialog's public fields, exec copies them into the edits, and accept writes them back only when
 * both pass their range check. Values then go to the program's settings, and for drill points on
 * to the document. Commands that change paths go through RunOnView, which keeps the selection
 * state, tracker and screen in step.
 */
#include "app/path_tools_commands.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/bez_config_dialog.h"
#include "app/child_frame.h"
#include "app/profile_port.h"
#include "app/texts.h"
#include "document/doc.h"
#include "offset/path_commands.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/picture.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

QString Q(unsigned id) { return QString::fromStdString(AppText(id)); }

void Refuse(const std::string& utf8) { AfxMessageBox(CString::FromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

// Each pass replaces the first "%s" still in the text, so lo fills the first placeholder and hi
// the second; a text with fewer placeholders ends the loop early.
std::string Range(const char* lo, const char* hi) {
  std::string text = AppText(kStrRangeMessage);
  for (const char* s : {lo, hi}) {
    const auto p = text.find("%s");
    if (p == std::string::npos) break;
    text.replace(p, 2, s);
  }
  return text;
}

// A number typed in the field within [lo, hi]; refused with the standard
// message otherwise (the field gets the focus back).
std::optional<double> ReadInRange(QLineEdit* edit, double lo, double hi, const char* loText, const char* hiText) {
  const auto v = ParseDoubleText(edit->text().toStdString());
  if (!v) {
    Refuse(AppText(kStrEnterNumber));
  } else if (*v < lo || *v > hi) {
    // Both bounds are accepted. loText and hiText are only for the message and must be kept equal
    // to lo and hi by hand.
    Refuse(Range(loText, hiText));
  } else {
    return v;
  }
  edit->setFocus();
  return std::nullopt;
}

QPushButton* AddButtons(QDialog* dlg, QGridLayout* grid, int row, unsigned okText) {
  auto* ok = new QPushButton(Q(okText), dlg);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(Q(91614), dlg);
  cancel->setObjectName("cancel");
  grid->addWidget(ok, row, 0);
  grid->addWidget(cancel, row, 1);
  // accept is virtual, so this connection reaches the dialog's own override and its range checks.
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  return ok;
}

SView* ViewOf(CChildFrame* child) {
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  return w ? &w->View() : nullptr;
}

// The child must not be null; without a view or document the body is not run. The tracker comes
// down before the body changes elements, and is rebuilt after the selection kinds are recomputed,
// so it matches the selection the body leaves.
void RunOnView(CChildFrame* child, const std::function<void(SDoc&, SView&)>& body) {
  SViewWidget* w = child->DrawingView();
  SView* view = ViewOf(child);
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  view->RemoveTracker();
  body(*doc, *view);
  doc->RecomputeSelectionKinds(doc->m_elements);
  view->RebuildTracker();
  w->RedrawAll();
}

void DrillPoints(CChildFrame* child) {
  ProfileStore& p = ProgramProfile();
  PointPage dlg(child);
  // The setting is kept in ten-thousandths of an inch: the default 1000 shows as 0.1, and an
  // accepted 0.25 is stored as 2500.
  dlg.spacing = p.GetInt("Piercing", "Distance", 1000) / 10000.0;
  if (dlg.exec() != QDialog::Accepted) return;
  p.WriteInt("Piercing", "Distance", static_cast<int>(dlg.spacing * 10000));
  const double spacing = dlg.spacing * 10000.0;
  // The number of passes is not stored, so the dialog starts from the field's default of 1 each
  // time.
  const int passes = dlg.passes;
  RunOnView(child, [&](SDoc& doc, SView& view) { MakeDrillPoints(doc, &view, spacing, passes, 0.0); });
}

// Only the two settings change here; no document is touched or redrawn. They are stored as
// integers, so an accepted 32.5 is kept as 32.
void Tolerance(CChildFrame* child) {
  ProfileStore& p = ProgramProfile();
  PathTolerance dlg(child);
  dlg.arcTolerance = p.GetInt("Preference", "TolArc", 32);
  dlg.segmentTolerance = p.GetInt("Preference", "TolSeg", 30);
  if (dlg.exec() != QDialog::Accepted) return;
  p.WriteInt("Preference", "TolArc", static_cast<int>(dlg.arcTolerance));
  p.WriteInt("Preference", "TolSeg", static_cast<int>(dlg.segmentTolerance));
}

}  // namespace

PointPage::PointPage(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setObjectName("PointPage");
  setWindowTitle(Q(path_tool_text::kDrillCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Q(path_tool_text::kDrillSpacing), this), 0, 0);
  spacing_ = new QLineEdit(this);
  spacing_->setObjectName("edit3770");
  grid->addWidget(spacing_, 0, 1);
  grid->addWidget(new QLabel(Q(path_tool_text::kDrillPasses), this), 1, 0);
  passes_ = new QLineEdit(this);
  passes_->setObjectName("edit3297");
  grid->addWidget(passes_, 1, 1);
  AddButtons(this, grid, 2, path_tool_text::kApply);
}

// Overwrites the edits with the current fields, so a caller sets spacing and passes before
// calling.
int PointPage::exec() {
  spacing_->setText(QString::number(spacing));
  passes_->setText(QString::number(passes));
  return FramedDialog::exec();
}

void PointPage::accept() {
  const auto s = ReadInRange(spacing_, 0.001, 1000.0, "0.001", "1000");
  if (!s) return;
  const auto n = ReadInRange(passes_, 1, 100, "1", "100");
  if (!n) return;
  // Fields are assigned only after both edits pass; a refusal returns earlier, leaving the dialog
  // open and the fields as they were. A fractional count is truncated: 2.7 gives 2.
  spacing = *s;
  passes = static_cast<int>(*n);
  FramedDialog::accept();
}

PathTolerance::PathTolerance(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setObjectName("PathTolerance");
  setWindowTitle(Q(path_tool_text::kToleranceCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Q(path_tool_text::kToleranceArc), this), 0, 0);
  arc_ = new QLineEdit(this);
  arc_->setObjectName("edit3368");
  grid->addWidget(arc_, 0, 1);
  grid->addWidget(new QLabel(Q(path_tool_text::kToleranceSegment), this), 1, 0);
  segment_ = new QLineEdit(this);
  segment_->setObjectName("edit3369");
  grid->addWidget(segment_, 1, 1);
  AddButtons(this, grid, 2, 91613);
}

int PathTolerance::exec() {
  arc_->setText(QString::number(arcTolerance));
  segment_->setText(QString::number(segmentTolerance));
  return FramedDialog::exec();
}

void PathTolerance::accept() {
  const auto a = ReadInRange(arc_, 2, 400, "2", "400");
  if (!a) return;
  const auto s = ReadInRange(segment_, 1, 400, "1", "400");
  if (!s) return;
  // As in PointPage, neither tolerance changes unless both are in range.
  arcTolerance = *a;
  segmentTolerance = *s;
  FramedDialog::accept();
}

bool MakeJigsawPuzzle(SView& view, int pieces) {
  SDoc* doc = view.GetDocument();
  if (doc == nullptr) return false;
  // The first live selected bitmap in element order is used; further selected pictures are
  // ignored.
  SElem* picture = nullptr;
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsSelected() && e->IsBitmap()) {
      picture = e;
      break;
    }
  // The command is greyed without a selected picture.
  if (picture == nullptr) return false;
  CRect b;
  picture->GetBounds(&b, FALSE);
  // The template is inset by 100 units on each side, with min and max making the edges independent
  // of the rectangle's orientation. Edges 0 and 1000 give 100 and 900; a picture 200 units or less
  // in either direction leaves nothing and returns false.
  const int left = std::min(ElemLeft(b), ElemRight(b)) + 100, right = std::max(ElemLeft(b), ElemRight(b)) - 100;
  const int bottom = std::min(ElemBottom(b), ElemTop(b)) + 100, top = std::max(ElemBottom(b), ElemTop(b)) - 100;
  if (right <= left || top <= bottom) return false;
  EPath scratch;
  std::vector<EPath*> lines;
  scratch.BuildJigsawLines(pieces, pieces, ElemRect(left, bottom, right, top), lines);
  auto* group = new EPicture(0);
  for (EPath* line : lines) {
    // Lines only: nothing of the template is filled.
    line->SetBrushStyle(5, 0);
    group->AdoptElement(line);
  }
  // Runs after the last line is adopted, so the bounds cover them all.
  group->RecalcBounds(1);
  // Clearing the selection first leaves the new group as the only selected element.
  doc->DeselectAll(&view);
  group->Select(1);
  doc->AddElement(group, true);
  doc->RecomputeSelectionKinds(doc->m_elements);
  CRect g;
  group->GetBounds(&g, TRUE);
  doc->InvalidateDocRect(&view, ElemLeft(g), ElemBottom(g), ElemRight(g), ElemTop(g));
  doc->SetModified(TRUE);
  return true;
}

void DeclarePathToolCommands() {
  for (CommandId id : {cmd::kPathTolerance, cmd::kEquidistantPoints, cmd::kEraseIntersections})
    Router().Declare(id);
}

void InstallPathToolCommands(CChildFrame* child) {
  // Shared by both commands that work on selected paths: greyed without a view, a document or a
  // selection.
  auto selection = [child](CmdUI& ui) {
    SView* v = ViewOf(child);
    SDoc* doc = v ? v->GetDocument() : nullptr;
    ui.Enable(doc && doc->HasSelection());
  };
  child->OnCommand(cmd::kEquidistantPoints, [child] { DrillPoints(child); });
  child->OnUpdate(cmd::kEquidistantPoints, selection);
  child->OnCommand(cmd::kEraseIntersections, [child] {
    RunOnView(child, [](SDoc& doc, SView& view) { EraseSelfIntersections(doc, &view); });
  });
  child->OnUpdate(cmd::kEraseIntersections, selection);
  child->OnCommand(cmd::kPathTolerance, [child] { Tolerance(child); });
  child->OnUpdate(cmd::kPathTolerance, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
