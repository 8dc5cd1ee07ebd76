/*
 * Connects the arrow, registration-mark and visual-spacing menu commands to their drawing tools.
 * DeclareEffectToolCommands makes the command ids known to the router and gives the mark tool its
 * stored shape and the dialog that asks for another; InstallEffectToolCommands then binds the
 * handlers to one child frame. A handler fetches the frame's drawing view, gives up quietly
 * without one, switches the current tool, prepares it where needed and redraws. For spacing,
 * TextToSpace first decides whether a plain text or a compound path is to be worked on.
 */
#include "app/draw/effect_tool_commands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/text/spacing_panel.h"
#include "app/text/text_on_path.h"
#include "app/shell/texts.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/superpath.h"
#include "platform/profile.h"
#include "document/doc.h"
#include "text/text_line.h"
#include "tools/effects/tool_arrow.h"
#include "tools/effects/tool_espacement.h"
#include "tools/effects/tool_registre.h"
#include "view/view_widget.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace {

constexpr CommandId kArrow = 33245;
constexpr CommandId kRegistrationMark = 33299;
constexpr CommandId kVisualSpacing = 2899;
// The same tool on the same text without its panel.
constexpr CommandId kVisualSpacingAlone = 33183;
constexpr unsigned kStrChooseMark = 2303;
constexpr unsigned kStrAccept = 2303001;

// The picture of a mark shape, drawn from the mark itself.
QPixmap MarkPicture(int kind, int size) {
  // Scales the mark into a square picture with a 2 pixel margin, taking 5000 mark units as the
  // full side, and turns y over because Qt counts it downwards. At size 40 the factor is 36 / 5000
  // = 0.0072, so the point (5000, 5000) lands at (38, 2) and (0, 0) at (2, 38).
  CRegistre mark(0);
  mark.BuildMarks(kind, {}, {});
  QPainterPath path;
  const double k = (size - 4) / 5000.0;
  auto at = [&](const CPoint& p) { return QPointF(2 + p.x * k, size - 2 - p.y * k); };
  for (size_t i = 0; i < mark.m_points.size(); ++i) {
    const BYTE kind = mark.m_nodeKinds[i];
    if (kind == CRegistre::kMove) {
      path.moveTo(at(mark.m_points[i]));
    } else if (kind == CRegistre::kBezier && i + 2 < mark.m_points.size()) {
      path.cubicTo(at(mark.m_points[i]), at(mark.m_points[i + 1]), at(mark.m_points[i + 2]));
      // A curve takes three points at once: two are skipped here and the loop's own step passes
      // the third.
      i += 2;
    } else {
      path.lineTo(at(mark.m_points[i]));
    }
  }
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x26, 0x35, 0x44), 1.5));
  painter.drawPath(path);
  return picture;
}

SViewWidget* ViewOf(CChildFrame* child) { return child ? child->DrawingView() : nullptr; }

// What the spacing tool takes: with the selection tool, the selected text,
// else the text being typed (of minLetters characters at least), else the
// selected one; a text laid along a path brings its compound path, which is
// taken instead.
struct SpacingTarget {
  ETextLine* text = nullptr;
  CSuperPath* compound = nullptr;
  explicit operator bool() const { return text || compound; }
};

SpacingTarget TextToSpace(SViewWidget* w, int minLetters = 2) {
  SpacingTarget t;
  SDoc* doc = w ? w->View().GetDocument() : nullptr;
  if (!doc) return t;
  SElem* owner = nullptr;
  SElem* edited = w->View().CurrentToolId() == kToolSel ? nullptr : doc->FindTextInEditMode();
  if (edited) {
    ETextLine* text = edited->GetTextLine();
    // A typed text that is too short ends the search with an empty target; the selected text is
    // not tried in its place. With the default of 2 a single letter is refused, with 0 no length
    // is.
    if (text && text->GetCount() < minLetters) return t;
    owner = doc->FindCompoundPath(text);
    if (!owner) owner = edited;
  } else {
    owner = doc->FindSelectedTextOwner();
  }
  if (owner && owner->IsSuperPath()) {
    t.compound = static_cast<CSuperPath*>(owner);
  } else if (owner) {
    t.text = owner->GetTextLine();
  } else if (CSuperPath* selected = GetSelectedCompoundPath(*doc)) {
    // A selected compound path counts only when it carries a fitted text that has a text line.
    if (selected->m_fittedText && selected->m_fittedText->GetTextLine()) t.compound = selected;
  }
  return t;
}

}  // namespace

CDlgRegistre::CDlgRegistre(int markKind, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QText(kStrChooseMark));
  auto* group = new QButtonGroup(this);
  auto* row = new QHBoxLayout;
  for (int kind = 1; kind <= 5; ++kind) {
    auto* b = new QRadioButton(this);
    b->setIcon(QIcon(MarkPicture(kind, 40)));
    b->setIconSize(QSize(40, 40));
    group->addButton(b, kind);
    row->addWidget(b);
    shapes_[kind - 1] = b;
  }
  // Button ids run from 1 while the array runs from 0. A kind outside 1 to 5 leaves every button
  // unchecked, and MarkKind answers 0 until one is chosen.
  if (markKind >= 1 && markKind <= 5) shapes_[markKind - 1]->setChecked(true);
  auto* accept = new QPushButton(QText(kStrAccept), this);
  accept->setDefault(true);
  connect(accept, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(accept, 0, Qt::AlignRight);
}

int CDlgRegistre::MarkKind() const {
  for (int kind = 1; kind <= 5; ++kind)
    if (shapes_[kind - 1]->isChecked()) return kind;
  return 0;
}

void DeclareEffectToolCommands() {
  ArrowTool();
  SToolRegistre& marks = RegistreTool();
  marks.SetMarkKind(static_cast<int>(GetProfileInt("Cut", "Reg", 1)));
  marks.SetStyleChooser([](int current) {
    CDlgRegistre dlg(current, QApplication::activeWindow());
    // Cancelling gives 0, the same answer as accepting with no shape chosen.
    return dlg.exec() == QDialog::Accepted ? dlg.MarkKind() : 0;
  });
  Router().Declare(kArrow);
  Router().Declare(kRegistrationMark);
  SpacingTool();
  Router().Declare(kVisualSpacing);
  Router().Declare(kVisualSpacingAlone);
}

void InstallEffectToolCommands(CChildFrame* child) {
  child->OnCommand(kArrow, [child] {
    SViewWidget* w = ViewOf(child);
    if (!w) return;
    SetCurrentTool(&w->View(), nullptr, kToolArrow, TRUE);
    ArrowTool().ResetShape(1);
    w->RedrawAll();
  });
  child->OnUpdate(kArrow, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolArrow); });
  child->OnCommand(kRegistrationMark, [child] {
    SViewWidget* w = ViewOf(child);
    if (!w) return;
    w->View().RemoveTracker();
    SetCurrentTool(&w->View(), nullptr, kToolRegistre, TRUE);
    w->RedrawAll();
  });
  child->OnUpdate(kRegistrationMark, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolRegistre); });
  child->OnCommand(kVisualSpacing, [child] {
    SViewWidget* w = ViewOf(child);
    if (!w || GetCurrentToolId() == kToolEspacement) return;
    // The target is sought before the tool changes, because TextToSpace reads the current tool:
    // with the selection tool it passes over a text in edit mode, and after the switch it would
    // take that one.
    const SpacingTarget target = TextToSpace(w);
    if (!target) return;
    SetCurrentTool(&w->View(), nullptr, kToolEspacement, TRUE);
    if (target.compound) {
      // Along a path the letter handle alone; no panel.
      if (SDoc* doc = w->View().GetDocument()) {
        // Leaves the compound path as the sole selection, then brings the document's selection
        // kinds up to date with it.
        doc->DeselectAll(&w->View());
        target.compound->Select(TRUE);
        doc->RecomputeSelectionKinds(doc->m_elements);
      }
      SpacingTool().AttachCompound(&w->View(), target.compound);
    } else {
      SpacingTool().AttachText(&w->View(), nullptr, 1, target.text);
      OpenSpacingPanel(&w->View(), w);
    }
    w->RedrawAll();
  });
  // The spacing handles straight on the text, without the panel.
  child->OnCommand(kVisualSpacingAlone, [child] {
    SViewWidget* w = ViewOf(child);
    if (!w || GetCurrentToolId() == kToolEspacement) return;
    const SpacingTarget target = TextToSpace(w, 0);
    if (!target) return;
    SetCurrentTool(&w->View(), nullptr, kToolEspacement, TRUE);
    if (target.compound)
      SpacingTool().AttachCompound(&w->View(), target.compound);
    else
      SpacingTool().AttachText(&w->View(), nullptr, 1, target.text);
    w->RedrawAll();
  });
  child->OnUpdate(kVisualSpacing, [child](CmdUI& ui) {
    const bool current = GetCurrentToolId() == kToolEspacement;
    // Stays enabled while the spacing tool is active, even if the text would no longer qualify;
    // otherwise it needs a target under the same two-letter rule as the command.
    ui.Enable(current || static_cast<bool>(TextToSpace(ViewOf(child))));
    ui.SetCheck(current);
  });
}

}  // namespace pavrino::app
