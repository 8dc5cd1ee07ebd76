/*
 * Carries out the path tool commands on the drawing of a child frame, and builds the puzzle
 * template over a picture. InstallPathToolCommands binds the commands; those that change the
 * selection go through RunOnView, which brackets the work with the removal and rebuilding of the
 * tracker. The special-pen sheet takes a longer path: Load fills its fields, Apply checks them and
 * stores them in its members, and onApply hands the sheet to ApplyPen, which saves the settings in
 * the program profile and runs the pen. Tolerances are only stored in the profile.
 */
#include "app/path/path_tools_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/property_frames.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "offset/path_commands.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "raster/picture.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

void Refuse(const std::string& utf8) { AfxMessageBox(CString::FromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

// A number typed in the field within [lo, hi]; refused with the standard
// message otherwise, its bounds in the language's decimals (the field gets
// the focus back).
std::optional<double> ReadInRange(QLineEdit* edit, double lo, double hi, const char* loText, const char* hiText) {
  // Both bounds are inclusive. loText and hiText are what the message shows, so they must name the
  // same values as lo and hi. An empty result means the user has already been told, and the caller
  // only has to return.
  const auto v = TypedNumber(edit->text());
  if (!v) {
    Refuse(AppText(kStrEnterNumber));
  } else if (*v < lo || *v > hi) {
    Refuse(EnterNumberBetween(LanguageDecimals(loText).toStdString(), LanguageDecimals(hiText).toStdString()));
  } else {
    return v;
  }
  edit->setFocus();
  return std::nullopt;
}

QPushButton* AddButtons(QDialog* dlg, QGridLayout* grid, int row, unsigned okText) {
  auto* ok = new QPushButton(QText(okText), dlg);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QText(91614), dlg);
  cancel->setObjectName("cancel");
  grid->addWidget(ok, row, 0);
  grid->addWidget(cancel, row, 1);
  // accept and reject are virtual, so the buttons reach the dialog's own overrides; PathTolerance
  // relies on this to check its fields before it closes.
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  return ok;
}

void RunOnView(CChildFrame* child, const std::function<void(SDoc&, SView&)>& body) {
  SViewWidget* w = child->DrawingView();
  SView* view = ViewOf(child);
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  // The tracker goes before the body can change or replace the selected elements. Afterwards the
  // selection kinds are recomputed first, then the tracker is rebuilt and the view redrawn.
  // Without a view or document the body does not run.
  view->RemoveTracker();
  body(*doc, *view);
  doc->RecomputeSelectionKinds(doc->m_elements);
  view->RebuildTracker();
  w->RedrawAll();
}

void LoadPenValues(PenSpecial& dlg) {
  ProfileStore& p = ProgramProfile();
  // The profile holds whole numbers at different scales: Distance counts ten-thousandths and the
  // other two lengths thousandths, so the defaults 1000 and 200 read as 0.1 and 0.2. ApplyPen must
  // write with the same factors.
  dlg.spacing = p.GetInt("Piercing", "Distance", 1000) / 10000.0;
  dlg.radius = p.GetInt("Piercing", "Radius", 200) / 1000.0;
  dlg.space = p.GetInt("Piercing", "Space", 0) / 1000.0;
  dlg.randomColours = p.GetInt("Piercing", "Color", 1) != 0;
}

// The chosen page's pen on the selection of the drawing.
void ApplyPen(CChildFrame* child, const PenSpecial& dlg) {
  ProfileStore& p = ProgramProfile();
  if (dlg.page == PenSpecial::kPunching) {
    // The stored value is cut to a whole number but the run uses the exact one: a spacing of
    // 0.12345 is stored as 1234, while the points are made with 1234.5. The number of passes is
    // not stored.
    p.WriteInt("Piercing", "Distance", static_cast<int>(dlg.spacing * 10000));
    const double spacing = dlg.spacing * 10000.0;
    const int passes = dlg.passes;
    RunOnView(child, [&](SDoc& doc, SView& view) { MakeDrillPoints(doc, &view, spacing, passes, 0.0); });
    return;
  }
  SpecialPen pen;
  if (dlg.page == PenSpecial::kStitching) {
    p.WriteInt("Piercing", "Radius", static_cast<int>(dlg.radius * 1000));
    p.WriteInt("Piercing", "Space", static_cast<int>(dlg.space * 1000));
    p.WriteInt("Piercing", "Color", dlg.randomColours ? 1 : 0);
    pen.size = dlg.radius * 10000.0;
    pen.gap = dlg.space * 10000.0;
    pen.randomColours = dlg.randomColours;
  } else {
    pen.size = ScissorPenSize(dlg.sizeSteps);
    pen.digits = CString::FromUtf8(dlg.digits);
    pen.sides = CString::FromUtf8(dlg.sides);
    pen.shapes = CString::FromUtf8(dlg.shapes);
    if (pen.digits.IsEmpty()) return;
  }
  RunOnView(child, [&](SDoc& doc, SView& view) { ApplySpecialPen(doc, &view, pen); });
}

// The sheet floats in the main frame's special-pen frame, made once and shown
// again when hidden; each Apply works on the drawing active at that moment.
void SpecialPenCommand(CChildFrame* child) {
  CMainFrame* main = child->MainFrame();
  // The sheet outlives the command that made it, so its handler holds the main frame and not this
  // child, which may be closed by then. LoadPenValues must come before Load, which copies the
  // members into the fields; exec, which would also call Load, is not used on this path.
  ShowPenSpecial(main, [main](QWidget* parent) -> QWidget* {
    auto* sheet = new PenSpecial(parent);
    LoadPenValues(*sheet);
    sheet->Load();
    sheet->onApply = [main](PenSpecial& s) {
      if (CChildFrame* active = main->ActiveChild()) ApplyPen(active, s);
    };
    return sheet;
  });
}

void Tolerance(CChildFrame* child) {
  ProfileStore& p = ProgramProfile();
  PathTolerance dlg(child);
  dlg.arcTolerance = p.GetInt("Preference", "TolArc", 32);
  dlg.segmentTolerance = p.GetInt("Preference", "TolSeg", 30);
  if (dlg.exec() != QDialog::Accepted) return;
  // Both tolerances are stored as whole numbers with the fraction dropped, so 32.7 is kept as 32.
  // Cancelling leaves the profile untouched.
  p.WriteInt("Preference", "TolArc", static_cast<int>(dlg.arcTolerance));
  p.WriteInt("Preference", "TolSeg", static_cast<int>(dlg.segmentTolerance));
}

}  // namespace

// Converts slider steps to ten-thousandths of an inch: one step gives about 157.5, and the
// slider's limit of 10 gives about 1574.8.
double ScissorPenSize(int steps) {
  // Each step of the size slider is 0.4 mm.
  return steps * 0.4 / 25.4 * 10000.0;
}

void ScissorPreset(int index, std::string& digits, std::string& sides, std::string& shapes) {
  static const char* const kPresets[8][3] = {
      {"826", "111", "000"},       {"44", "11", "22"},          {"44", "11", "00"},
      {"44", "00", "00"},          {"646", "101", "000"},       {"4242", "0101", "0000"},
      {"64468", "10110", "20002"}, {"624", "111", "222"}};
  // An index outside 0 to 7 falls back to the first preset. This covers the -1 that a list reports
  // when no row is current.
  const int i = index >= 0 && index < 8 ? index : 0;
  digits = kPresets[i][0];
  sides = kPresets[i][1];
  shapes = kPresets[i][2];
}

PenSpecial::PenSpecial(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setObjectName("PenSpecial");
  setWindowTitle(QText(path_tool_text::kPenCaption));
  auto* outer = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  // Every page's title shows whole, with no scroll arrows: the tabs are as
  // wide as their titles need in the program's font, and the sheet (and the
  // frame around it) grows to them where the frame's 220 pixels are too few;
  // the pages' fields widen with it.
  tabs_->setUsesScrollButtons(false);
  outer->addWidget(tabs_);
  auto page = [this](unsigned caption) {
    auto* w = new QWidget(tabs_);
    tabs_->addTab(w, QText(caption));
    return new QGridLayout(w);
  };
  // Each button passes its page's constant to Apply, so the page applied does not depend on which
  // tab is in front.
  auto applyButton = [this](QGridLayout* grid, int row, int index) {
    apply_[index] = new QPushButton(QText(path_tool_text::kApply), grid->parentWidget());
    apply_[index]->setObjectName(QString("apply%1").arg(index));
    // Under the fields at the right, spanning the labels' column too: the
    // button's width is no floor for the fields' column, which the labels
    // of the narrow frame leave room for.
    grid->addWidget(apply_[index], row, 0, 1, 2, Qt::AlignRight);
    connect(apply_[index], &QPushButton::clicked, this, [this, index] { Apply(index); });
  };

  QGridLayout* punch = page(path_tool_text::kDrillCaption);
  punch->addWidget(new QLabel(QText(path_tool_text::kDrillSpacing)), 0, 0);
  spacing_ = new QLineEdit;
  spacing_->setObjectName("edit3770");
  punch->addWidget(spacing_, 0, 1);
  punch->addWidget(new QLabel(QText(path_tool_text::kDrillPasses)), 1, 0);
  passes_ = new QLineEdit;
  passes_->setObjectName("edit3297");
  punch->addWidget(passes_, 1, 1);
  applyButton(punch, 2, kPunching);

  QGridLayout* stitch = page(path_tool_text::kStitchCaption);
  stitch->addWidget(new QLabel(QText(path_tool_text::kStitchRadius)), 0, 0);
  radius_ = new QLineEdit;
  radius_->setObjectName("edit4978");
  stitch->addWidget(radius_, 0, 1);
  stitch->addWidget(new QLabel(QText(path_tool_text::kStitchSpace)), 1, 0);
  space_ = new QLineEdit;
  space_->setObjectName("edit4982");
  stitch->addWidget(space_, 1, 1);
  colours_ = new QCheckBox(QText(path_tool_text::kStitchColours));
  stitch->addWidget(colours_, 2, 0, 1, 2);
  applyButton(stitch, 3, kStitching);

  QGridLayout* scissors = page(path_tool_text::kScissorCaption);
  presets_ = new QListWidget;
  // Rows are added in preset order, so the list's current row can be used directly as the index
  // for ScissorPreset. The loop bound must match the size of its table.
  for (int i = 0; i < 8; ++i) {
    std::string d, si, sh;
    ScissorPreset(i, d, si, sh);
    presets_->addItem(QString::fromStdString(d + " " + si + " " + sh));
  }
  scissors->addWidget(presets_, 0, 0, 1, 2);
  auto* patterns = new QLabel(QText(path_tool_text::kScissorPatterns));
  patterns->setWordWrap(true);
  scissors->addWidget(patterns, 1, 0, 1, 2);
  digits_ = new QLineEdit;
  sides_ = new QLineEdit;
  shapes_ = new QLineEdit;
  auto* row = new QHBoxLayout;
  for (QLineEdit* e : {digits_, sides_, shapes_}) row->addWidget(e);
  scissors->addLayout(row, 2, 0, 1, 2);
  scissors->addWidget(new QLabel(QText(path_tool_text::kScissorSize)), 3, 0);
  size_ = new QSlider(Qt::Horizontal);
  size_->setRange(1, 10);
  scissors->addWidget(size_, 3, 1);
  applyButton(scissors, 4, kScissors);

  auto* cancel = new QPushButton(QText(91614), this);
  cancel->setObjectName("cancel");
  outer->addWidget(cancel);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int PenSpecial::exec() {
  Load();
  return FramedDialog::exec();
}

void PenSpecial::reject() {
  // With onApply set, the sheet lives inside a frame: closing hides that frame and keeps the sheet
  // with its typed values. Otherwise it is a plain dialog and is cancelled as usual.
  if (onApply) {
    if (window() != this) window()->hide();  // the frame keeps the sheet
    return;
  }
  FramedDialog::reject();
}

// Copies the members into the widgets. The three pattern fields are left alone, so while the
// digits field is empty the chosen preset stays in force.
void PenSpecial::Load() {
  // In the language's decimals ("0,1" in French); Apply reads either mark.
  spacing_->setText(LanguageDecimals(QString::number(spacing)));
  passes_->setText(QString::number(passes));
  radius_->setText(LanguageDecimals(QString::number(radius)));
  space_->setText(LanguageDecimals(QString::number(space)));
  colours_->setChecked(randomColours);
  presets_->setCurrentRow(preset);
  size_->setValue(sizeSteps);
}

void PenSpecial::Apply(int index) {
  // Both fields of a page are read before either member is set, so a refused entry leaves the
  // earlier values whole. A fractional number of passes is cut: 2.7 runs as 2.
  if (index == kPunching) {
    const auto s = ReadInRange(spacing_, 0.001, 1000.0, "0.001", "1000");
    if (!s) return;
    const auto n = ReadInRange(passes_, 1, 100, "1", "100");
    if (!n) return;
    spacing = *s;
    passes = static_cast<int>(*n);
  } else if (index == kStitching) {
    const auto r = ReadInRange(radius_, 0.001, 100.0, "0.001", "100");
    if (!r) return;
    const auto g = ReadInRange(space_, 0.0, 100.0, "0", "100");
    if (!g) return;
    radius = *r;
    space = *g;
    randomColours = colours_->isChecked();
  } else {
    // The user's own patterns, or the chosen preset when the digits are empty.
    digits = digits_->text().trimmed().toStdString();
    sides = sides_->text().trimmed().toStdString();
    shapes = shapes_->text().trimmed().toStdString();
    preset = presets_->currentRow();
    // The preset replaces all three strings, so sides or shapes typed without digits are not used.
    if (digits.empty()) ScissorPreset(preset, digits, sides, shapes);
    sizeSteps = size_->value();
  }
  // Must be set before onApply runs, because ApplyPen chooses the pen by it.
  page = index;
  if (onApply) {
    onApply(*this);
    return;
  }
  FramedDialog::accept();
}

PathTolerance::PathTolerance(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setObjectName("PathTolerance");
  setWindowTitle(QText(path_tool_text::kToleranceCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QText(path_tool_text::kToleranceArc), this), 0, 0);
  arc_ = new QLineEdit(this);
  arc_->setObjectName("edit3368");
  grid->addWidget(arc_, 0, 1);
  grid->addWidget(new QLabel(QText(path_tool_text::kToleranceSegment), this), 1, 0);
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
  // Neither tolerance is stored until both have passed, and a refusal returns before the base
  // accept, which keeps the dialog open with the focus in the refused field.
  const auto a = ReadInRange(arc_, 2, 400, "2", "400");
  if (!a) return;
  const auto s = ReadInRange(segment_, 1, 400, "1", "400");
  if (!s) return;
  arcTolerance = *a;
  segmentTolerance = *s;
  FramedDialog::accept();
}

// Lays a group of puzzle lines over the first selected bitmap that is not erased. A false return
// means the drawing has not been changed. It does not go through RunOnView, so it refreshes the
// selection kinds and the display itself.
bool MakeJigsawPuzzle(SView& view, int pieces) {
  SDoc* doc = view.GetDocument();
  if (doc == nullptr) return false;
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
  // The bounds are put in order by min and max, then drawn in by 100 units on each side: a picture
  // from 0 to 10000 gets lines between 100 and 9900. A picture 200 units wide or high, or less,
  // leaves no room and is refused below.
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
    // The group takes over the lines, so its bounds can be computed only after the last one is in.
    group->AdoptElement(line);
  }
  group->RecalcBounds(1);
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
  // These are the same ids that InstallPathToolCommands binds; a command added to one place is
  // needed in the other.
  for (CommandId id : {cmd::kPathTolerance, cmd::kEquidistantPoints, cmd::kEraseIntersections, cmd::kPathOrientation,
                       cmd::kCutOrder})
    Router().Declare(id);
}

void InstallPathToolCommands(CChildFrame* child) {
  // Looks up the view at each update instead of keeping it, so the command is disabled when the
  // child has no view, no document or no selection.
  auto selection = [child](CmdUI& ui) {
    SView* v = ViewOf(child);
    SDoc* doc = v ? v->GetDocument() : nullptr;
    ui.Enable(doc && doc->HasSelection());
  };
  child->OnCommand(cmd::kEquidistantPoints, [child] { SpecialPenCommand(child); });
  child->OnUpdate(cmd::kEquidistantPoints, selection);
  child->OnCommand(cmd::kEraseIntersections, [child] {
    RunOnView(child, [](SDoc& doc, SView& view) { EraseSelfIntersections(doc, &view); });
  });
  child->OnUpdate(cmd::kEraseIntersections, selection);
  child->OnCommand(cmd::kPathOrientation, [child] {
    RunOnView(child, [](SDoc& doc, SView& view) { OrientPathsForCutting(doc, &view); });
  });
  child->OnUpdate(cmd::kPathOrientation, selection);
  // The selection in cut order: innermost outlines first, nested outlines
  // turning in alternate directions.
  child->OnCommand(cmd::kCutOrder, [child] {
    // The wait cursor is set outside RunOnView, so it also covers the redraw and is restored when
    // RunOnView returns early for want of a document.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunOnView(child, [](SDoc& doc, SView& view) { doc.SortForColorCut(&view, 0, 0, 1); });
    QApplication::restoreOverrideCursor();
  });
  child->OnUpdate(cmd::kCutOrder, selection);
  child->OnCommand(cmd::kPathTolerance, [child] { Tolerance(child); });
  // Enabled even with nothing selected, since the command edits stored settings and not the
  // drawing.
  child->OnUpdate(cmd::kPathTolerance, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
