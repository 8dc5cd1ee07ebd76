/*
 * Starts three tools on the selection of a drawing window: circular copy, justification on a guide
 * line and copying of properties. Declaring the commands also gives two of the tools callbacks
 * that open dialogs, so the tools ask for values without building any Qt window themselves.
 * Installing then binds run and update handlers to one window. A run handler makes its tool
 * current first and only then finishes the set-up, with a start point, the view scales or the
 * choice of properties. That choice travels from the profile into the check boxes, back to the
 * profile on acceptance, and on to the tool.
 */
#include "app/edit/copy_tools_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "platform/strings.h"
#include "tools/tool_copyprop.h"
#include "tools/effects/lettering_copy.h"
#include "tools/tool_copyrot.h"
#include "tools/tool_just.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

bool HasSelection(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  return doc && doc->HasSelection();
}

// The cast is unchecked: the tool registered under this id has to exist and be a SToolCopyRotate.
SToolCopyRotate& CircularCopyTool() { return *static_cast<SToolCopyRotate*>(FindTool(kToolCopyRotate)); }

void StartCircularCopy(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = DocumentOf(child);
  if (w == nullptr || doc == nullptr) return;
  SView& view = w->View();
  SetCurrentTool(&view, nullptr, kToolCopyRotate, TRUE);
  // The reference point is the lower-left corner of the selection box.
  const CRect box = doc->GetSelectionBounds(false, 0, false);
  CircularCopyTool().Start(&view, CPoint(box.left, box.top));
}

void StartJustification(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  if (w == nullptr) return;
  SView& view = w->View();
  SetCurrentTool(&view, nullptr, kToolJust, TRUE);
  // The tool gets the scales the view has at this moment.
  static_cast<SToolJust*>(FindTool(kToolJust))->SetScales(view.m_sx, view.m_sy);
}

void StartCopyProperties(CChildFrame* child) {
  SViewWidget* w = child->DrawingView();
  if (w == nullptr) return;
  SView& view = w->View();
  SetCurrentTool(&view, nullptr, kToolCopyPropri, TRUE);
  // A refused choice goes back to the selection tool, so cancelling does not leave the copy tool
  // current.
  if (!static_cast<SToolCopyPropri*>(FindTool(kToolCopyPropri))->ChooseProperties())
    SetCurrentTool(&view, nullptr, kToolSel, TRUE);
}

}  // namespace

// ------------------------------------------------------------ the dialog

CDlgCpPropriete::CDlgCpPropriete(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setObjectName("CDlgCpPropriete");
  setWindowTitle(QText(copy_text::kCaption));
  ProfileStore& p = ProgramProfile();
  // With nothing stored yet, all four values are 0 and the boxes start unticked.
  m_fill = p.GetInt("Preference", "CPF", 0);
  m_penColor = p.GetInt("Preference", "CPP", 0);
  m_pen = p.GetInt("Preference", "CPS", 0);
  m_text = p.GetInt("Preference", "CPT", 0);
  auto* column = new QVBoxLayout(this);
  // Boxes appear in the order of the calls below. Any non-zero value ticks the box: a stored 5
  // shows as ticked and is written back as 1 on acceptance.
  auto box = [this, column](unsigned text, const char* name, int value) {
    auto* b = new QCheckBox(QText(text), this);
    b->setObjectName(name);
    b->setChecked(value != 0);
    column->addWidget(b);
    return b;
  };
  fill_ = box(copy_text::kFill, "check4084", m_fill);
  penColor_ = box(copy_text::kPenColor, "check4083", m_penColor);
  text_ = box(copy_text::kText, "check4055", m_text);
  pen_ = box(copy_text::kPen, "check4087", m_pen);
  auto* hint = new QLabel(QText(copy_text::kHint), this);
  hint->setObjectName("static4086");
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QText(copy_text::kAccept), this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QText(copy_text::kCancel), this);
  cancel->setObjectName("cancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  column->addLayout(row);
  // accept is virtual, so this connection reaches the override below, which saves the choices.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the boxes into the public members, which the caller reads once exec has returned, and
// stores them for next time. Cancelling bypasses this, leaving members and profile as they were.
void CDlgCpPropriete::accept() {
  m_fill = fill_->isChecked() ? 1 : 0;
  m_penColor = penColor_->isChecked() ? 1 : 0;
  m_text = text_->isChecked() ? 1 : 0;
  m_pen = pen_->isChecked() ? 1 : 0;
  FramedDialog::accept();
  ProfileStore& p = ProgramProfile();
  p.WriteInt("Preference", "CPF", m_fill);
  p.WriteInt("Preference", "CPP", m_penColor);
  p.WriteInt("Preference", "CPS", m_pen);
  p.WriteInt("Preference", "CPT", m_text);
}

// ------------------------------------------------------------ commands

void DeclareCopyToolCommands() {
  for (CommandId id : {cmd::kCircularCopy, cmd::kJustifyOnGuide, cmd::kCopyProperties}) Router().Declare(id);
  // Returning false on cancel leaves value as the tool passed it.
  SToolCopyRotate::SetValuePrompt([](UINT caption, double& value) {
    SDlgGetReal prompt(QString::fromStdString(LoadStringId(caption).ToUtf8()), value, QApplication::activeWindow());
    if (prompt.exec() != QDialog::Accepted) return false;
    value = prompt.GetValue();
    return true;
  });
  InstallLetteringCopy();
  // The choice is filled in only after acceptance; on cancel it stays untouched and the tool gets
  // false.
  SToolCopyPropri::SetChooser([](SToolCopyPropri::Choice& choice) {
    CDlgCpPropriete dlg(QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    choice.penColor = dlg.m_penColor;
    choice.fill = dlg.m_fill;
    choice.text = dlg.m_text;
    choice.pen = dlg.m_pen;
    return true;
  });
}

// The handlers hold the bare window pointer and look up its view and document at each call, so
// they follow whatever the window holds then.
void InstallCopyToolCommands(CChildFrame* child) {
  child->OnCommand(cmd::kCircularCopy, [child] { StartCircularCopy(child); });
  child->OnUpdate(cmd::kCircularCopy, [child](CmdUI& ui) {
    ui.Enable(HasSelection(child));
    if (GetCurrentToolId() == kToolCopyRotate) {
      ui.SetCheck(true);
      return;
    }
    // Reached only while another tool is current.
    ui.SetCheck(false);
    // Left without its own deactivation: the handles go.
    if (CircularCopyTool().HandlesShown() && child->DrawingView())
      CircularCopyTool().HideHandles(&child->DrawingView()->View());
  });
  child->OnCommand(cmd::kJustifyOnGuide, [child] { StartJustification(child); });
  child->OnUpdate(cmd::kJustifyOnGuide, [child](CmdUI& ui) {
    const GuideLines& g = child->Guides();
    // One guide in either direction is enough: one vertical and no horizontal enables the command,
    // provided something is selected.
    ui.Enable(HasSelection(child) && (!g.Vertical().empty() || !g.Horizontal().empty()));
    ui.SetCheck(GetCurrentToolId() == kToolJust);
  });
  child->OnCommand(cmd::kCopyProperties, [child] { StartCopyProperties(child); });
  child->OnUpdate(cmd::kCopyProperties, [child](CmdUI& ui) { ui.Enable(HasSelection(child)); });
}

}  // namespace pavrino::app
