/*
 * Builds the tool window and turns its clicks into flags on the tool that m_tool points to, or
 * into a change of the current tool in a view. The fitting choice is held twice: in the tool's
 * three flags, which take effect at once, and in m_cornerMode, from which InitCurveMode() later
 * rebuilds both the flags and the radio buttons. Handlers that act on a drawing first link the
 * panel to the one in front, then work through m_view. Both m_view and m_tool may be null, so they
 * are tested before they are followed.
 */
#include "app/bitmap/vectorization_panel.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/shell/main_frame.h"
#include "app/text/generated_texts.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_effects_bmp.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Dialog units of the panel's font to pixels.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

QString Text(UINT id) { return StringIdText(id); }

// The panel's own texts.
constexpr UINT kStrTitle = 33126001, kStrConvert = 33126002, kStrBezier = 33126003, kStrCourbe = 33126004;
constexpr UINT kStrCorner = 33126005, kStrTransform = 33126006, kStrOk = 33126007, kStrCancel = 33126008;
constexpr UINT kStrReplaceText = 33126009;
constexpr UINT kTipVectorize = 2498;
constexpr UINT kTipResolution = 33120;
constexpr UINT kTipIntensity = 33132;
// Pictures of the tool buttons: those of the commands that do the same.
constexpr CommandId kPictureVectorize = 33126;
constexpr CommandId kPictureResolution = 33120;
constexpr CommandId kPictureIntensity = 33132;

}  // namespace

CVectorization::CVectorization(QWidget* parent) : FramedDialog(parent, 8, 3)
{
  setWindowTitle(Text(kStrTitle));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  // Dlu() works in integers, so 109 by 146 units become 163 by 237 pixels, the fractions dropped.
  setFixedSize(Dlu(0, 0, 109, 146).size());

  auto* group = new QGroupBox(Text(kStrConvert), this);
  // The radio buttons are children of the panel, not of this box, so box and buttons are placed in
  // the same coordinates.
  group->setGeometry(Dlu(7, 30, 95, 58));
  const auto radio = [this](int id, UINT text, int y) {
    auto* r = new QRadioButton(Text(text), this);
    r->setObjectName(QString::number(id));
    r->setGeometry(Dlu(15, y, 80, 12));
    // Qt refuses to uncheck the checked button of an auto-exclusive set, so InitCurveMode() could
    // not clear all three without this.
    r->setAutoExclusive(false);  // the program clears and sets them itself
    return r;
  };
  bezier_ = radio(kBezier, kStrBezier, 42);
  courbe_ = radio(kCourbe, kStrCourbe, 56);
  corner_ = radio(kCornerDetection, kStrCorner, 70);
  connect(bezier_, &QRadioButton::clicked, this, [this] { OnBezier(); });
  connect(courbe_, &QRadioButton::clicked, this, [this] { OnCourbe(); });
  connect(corner_, &QRadioButton::clicked, this, [this] { OnDetectionCoin(); });

  const auto push = [this](int id, const QString& text, QRect r) {
    auto* b = new QPushButton(text, this);
    // The id doubles as the object name, by which Control() finds the buttons it has no case for,
    // such as 1 and 2.
    b->setObjectName(QString::number(id));
    b->setGeometry(r);
    // Push buttons in a dialog are auto-default, and Enter would then press the one with the focus
    // instead of OK.
    b->setAutoDefault(false);
    return b;
  };
  transform_ = push(kTransformSelection, Text(kStrTransform), Dlu(15, 94, 80, 14));
  // Texts wider in the program's font than the room the panel was laid out
  // for: the radio buttons take the group's inner width, and the refit button
  // grows about its middle, within the panel.
  for (QRadioButton* r : {bezier_, courbe_, corner_})
    r->resize(std::max(r->width(), std::min(r->sizeHint().width(), group->geometry().right() - 4 - r->x())), r->height());
  if (const int need = ButtonWidthForText(transform_, transform_->text()); need > transform_->width()) {
    // The limit is 143 pixels: the panel's 163 less the group's left margin of 10 on both sides.
    const int w = std::min(need, width() - 2 * group->x());
    transform_->setGeometry(transform_->geometry().center().x() - w / 2, transform_->y(), w, transform_->height());
  }
  connect(transform_, &QPushButton::clicked, this, [this] { OnTransformSelection(); });

  const auto toolButton = [&](int id, CommandId picture, UINT tip, int x) {
    QPushButton* b = push(id, QString(), Dlu(x, 7, 22, 20));
    b->setIcon(CommandPicture(picture));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(Text(tip));
    return b;
  };
  vectorize_ = toolButton(kVectorizeButton, kPictureVectorize, kTipVectorize, 14);
  resolution_ = toolButton(kResolutionButton, kPictureResolution, kTipResolution, 43);
  intensity_ = toolButton(kIntensityButton, kPictureIntensity, kTipIntensity, 72);
  connect(vectorize_, &QPushButton::clicked, this, [this] { OnVectorizeButton(); });
  connect(resolution_, &QPushButton::clicked, this, [this] { OnResolutionButton(); });
  connect(intensity_, &QPushButton::clicked, this, [this] { OnIntensityButton(); });

  QPushButton* ok = push(1, Text(kStrOk), Dlu(7, 124, 45, 14));
  ok->setDefault(true);
  QPushButton* cancel = push(2, Text(kStrCancel), Dlu(57, 124, 45, 14));
  // Both only put the panel away.
  connect(ok, &QPushButton::clicked, this, &QDialog::hide);
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

  // The text edit and its replace button are part of the panel but never shown.
  textEdit_ = new QLineEdit(this);
  textEdit_->setObjectName(QString::number(kTextEdit));
  textEdit_->hide();
  replaceText_ = push(kReplaceText, Text(kStrReplaceText), Dlu(15, 110, 80, 14));
  replaceText_->hide();
  connect(replaceText_, &QPushButton::clicked, this, [this] { OnReplaceText(); });

  // The radio buttons at creation follow the one panel's corner mode.
  const int mode = g_pVectorizationPanel ? g_pVectorizationPanel->m_cornerMode : m_cornerMode;
  (mode ? corner_ : bezier_)->setChecked(true);
}

CVectorization::~CVectorization()
{
  // The shared pointer is cleared only by the panel it names; destroying another instance must not
  // unregister the one in use.
  if (g_pVectorizationPanel == this) g_pVectorizationPanel = nullptr;
}

// The widget and its view are borrowed. Passing null unlinks the panel, after which the drawing
// handlers find no view and do nothing to a drawing.
void CVectorization::SetViewWidget(SViewWidget* widget)
{
  // Without this, the later destruction of the previous widget would run its handler and clear the
  // link to the new one.
  if (widget_) disconnect(widget_, nullptr, this, nullptr);
  widget_ = widget;
  m_view = widget ? &widget->View() : nullptr;
  if (widget) {
    connect(widget, &QObject::destroyed, this, [this] {
      widget_ = nullptr;
      m_view = nullptr;
    });
  }
}

// The default branch searches push buttons only, so the OK, Cancel and replace buttons are found
// by name while kTextEdit gives null.
QAbstractButton* CVectorization::Control(int id) const
{
  switch (id) {
  case kBezier: return bezier_;
  case kCourbe: return courbe_;
  case kCornerDetection: return corner_;
  case kTransformSelection: return transform_;
  case kVectorizeButton: return vectorize_;
  case kResolutionButton: return resolution_;
  case kIntensityButton: return intensity_;
  default: return findChild<QPushButton*>(QString::number(id));
  }
}

void CVectorization::FollowActiveDrawing()
{
  // The panel stays up while the user goes to another drawing: it works on
  // the one in front, not on the one it was opened over.
  auto* frame = dynamic_cast<CMainFrame*>(parentWidget());
  CChildFrame* child = frame ? frame->ActiveChild() : nullptr;
  SViewWidget* widget = child ? child->DrawingView() : nullptr;
  // With no drawing in front the existing link is kept, and an unchanged widget is not connected
  // again.
  if (widget && widget != widget_) SetViewWidget(widget);
}

void CVectorization::OnReplaceText()
{
  FollowActiveDrawing();
  m_text = textEdit_->text();
  // The text goes over as UTF-8; m_text keeps it even when there is no view to put it in.
  if (m_view) AddTextFittedToSelection(*m_view, CString::FromUtf8(m_text.toStdString()));
}

void CVectorization::InitCurveMode()
{
  corner_->setChecked(false);
  bezier_->setChecked(false);
  courbe_->setChecked(false);
  // The registered panel's mode wins over this instance's own, so a second instance shows the same
  // choice.
  const CVectorization* panel = g_pVectorizationPanel ? g_pVectorizationPanel : this;
  const bool corners = panel->m_cornerMode != 0;
  (corners ? corner_ : bezier_)->setChecked(true);
  // The radio buttons are already right at this point; without a tool only its flags are left out.
  if (!m_tool) return;
  m_tool->m_cornerDetection = corners ? 1 : 0;
  m_tool->m_bezier = corners ? 0 : 1;
  m_tool->m_curve = 0;
}

// The radio buttons are exclusive: the one clicked is the one shown.
void CVectorization::OnBezier()
{
  corner_->setChecked(false);
  courbe_->setChecked(false);
  // With auto-exclusion off, clicking the button that is already checked unchecks it, so it is
  // checked again here.
  bezier_->setChecked(true);
  if (m_tool) {
    m_tool->m_cornerDetection = 0;
    m_tool->m_bezier = 1;
    m_tool->m_curve = 0;
  }
  m_cornerMode = 0;
}

// This choice is Bezier with m_curve added. It leaves m_cornerMode alone, so a later
// InitCurveMode() goes back to Bezier or corners, whichever was chosen last.
void CVectorization::OnCourbe()
{
  corner_->setChecked(false);
  bezier_->setChecked(false);
  courbe_->setChecked(true);
  if (m_tool) {
    m_tool->m_cornerDetection = 0;
    m_tool->m_bezier = 1;
    m_tool->m_curve = 1;
  }
}

void CVectorization::OnDetectionCoin()
{
  bezier_->setChecked(false);
  courbe_->setChecked(false);
  corner_->setChecked(true);
  if (m_tool) {
    m_tool->m_cornerDetection = 1;
    m_tool->m_bezier = 0;
    m_tool->m_curve = 0;
  }
  m_cornerMode = 1;
}

void CVectorization::OnTransformSelection()
{
  FollowActiveDrawing();
  // The refit needs both the tool, which holds the fitting flags, and the view, which holds the
  // selection.
  if (!m_tool || !m_view) return;
  m_tool->RefitSelectedPaths(m_view);
  if (widget_) widget_->RedrawAll();
}

void CVectorization::MakeCurrent(int toolId)
{
  FollowActiveDrawing();
  // A null view makes this a no-op, and the callers still set their tool's mode afterwards.
  if (m_view) SetCurrentTool(m_view, nullptr, toolId, TRUE);
}

void CVectorization::OnVectorizeButton()
{
  MakeCurrent(kToolColBmp);
  if (!m_tool) return;
  m_tool->m_wholeImage = 1;
  m_tool->m_cornerDetection = 0;
  m_tool->ShowPrompt();
}

void CVectorization::OnResolutionButton()
{
  // The effect tools have to be registered before one of them is asked for by its id.
  EnsureEffectToolsRegistered();
  MakeCurrent(kToolTransBmp);
  // The mode is set on the tool object itself, so it is set even when no drawing is linked.
  TransBmpTool().m_mode = 0;  // colour resolution
}

void CVectorization::OnIntensityButton()
{
  EnsureEffectToolsRegistered();
  MakeCurrent(kToolModifColorBmp);
  ModifColorBmpTool().m_mode = 2;  // intensity detection
}

}  // namespace pavrino::app
