#include "color/widgets/pen_brush_panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <climits>
#include <cmath>

#include "color/color_profile.h"
#include "color/pen_defaults.h"
#include "color/pen_styles.h"
#include "color/widgets/color_services.h"
#include "document/services.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "view/view.h"
#include "platform/qt_text.h"

namespace {

// The message that an outline's width cannot be below zero.
constexpr unsigned kStrNegativeWidth = 95300;
// The message that a miter limit cannot be below one, the least the outline
// drawing takes (a miter never shorter than the line is wide).
constexpr unsigned kStrMiterBelowOne = 95301;
constexpr float kLeastMiterLimit = 1.0f;

QString Utf8(const CString& s) { return QString::fromStdString(s.ToUtf8()); }

const char* const kCapPictures[3] = {"cap-round", "cap-square", "cap-flat"};
const char* const kJoinPictures[3] = {"join-round", "join-bevel", "join-miter"};
const char* const kHatchPictures[5] = {"hatch-bdiagonal", "hatch-diagcross", "hatch-vertical", "hatch-cross",
                                       "hatch-fdiagonal"};
const char* const kStylePictures[7] = {"pen-solid", "pen-dash", "pen-dot", "pen-dashdot",
                                       "pen-dashdotdot", "pen-none", "pen-insideframe"};

}  // namespace

// A window from the start, so that the place it is moved to below is that of
// its frame, as the place written when it closes is.
CSetupPenBrush::CSetupPenBrush(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("PenBrushPanel");
  setWindowTitle(ColorText(2348));
  setFixedSize(300, 270);
  m_tabs = new QTabBar(this);
  m_tabs->addTab(ColorText(2348));
  m_tabs->addTab(ColorText(2349));
  m_tabs->setGeometry(8, 6, 284, 26);

  // ---- pen page ----
  m_styles = new QListWidget(this);
  m_styles->setObjectName("styleList");
  m_styles->setGeometry(12, 40, 168, 130);
  for (int i = 0; i < kPenStyleLines; ++i) m_styles->addItem(Utf8(PenStyleLineText(i)));
  auto* widthGroup = new QGroupBox(ColorText(92300), this);
  widthGroup->setGeometry(188, 36, 104, 70);
  m_width = new QLineEdit(this);
  m_width->setObjectName("width");
  m_width->setGeometry(196, 54, 88, 20);
  m_normal = new QPushButton(ColorText(92301), this);
  m_normal->setGeometry(196, 78, 88, 22);
  auto* joinGroup = new QGroupBox(ColorText(92302), this);
  joinGroup->setGeometry(12, 176, 168, 50);
  auto* capGroup = new QGroupBox(ColorText(92303), this);
  capGroup->setGeometry(188, 112, 104, 114);
  m_miter = new QLineEdit(this);
  m_miter->setObjectName("miter");
  m_miter->setGeometry(128, 196, 44, 20);
  m_caps = new QButtonGroup(this);
  m_joins = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* cap = new QRadioButton(this);
    cap->setIcon(QIcon(QString::fromStdString(ColorPicture(kCapPictures[i]).string())));
    cap->setIconSize(QSize(28, 20));
    cap->setGeometry(198, 132 + 30 * i, 84, 26);
    m_caps->addButton(cap, i);
    auto* join = new QRadioButton(this);
    join->setIcon(QIcon(QString::fromStdString(ColorPicture(kJoinPictures[i]).string())));
    join->setIconSize(QSize(20, 20));
    join->setGeometry(20 + 36 * i, 194, 34, 26);
    m_joins->addButton(join, i);
    m_penPage << cap << join;
  }
  m_apply = new QPushButton(ColorText(92304), this);
  m_apply->setGeometry(188, 234, 104, 26);
  m_preview = QRect(12, 232, 40, 30);
  m_penPage << m_styles << widthGroup << m_width << m_normal << joinGroup << capGroup << m_miter << m_apply;

  // ---- brush page ----
  auto* typeGroup = new QGroupBox(ColorText(92305), this);
  typeGroup->setGeometry(12, 40, 280, 56);
  m_brushType = new QButtonGroup(this);
  auto* solid = new QRadioButton(ColorText(92306), this);
  solid->setGeometry(24, 62, 120, 24);
  auto* hatched = new QRadioButton(ColorText(92307), this);
  hatched->setGeometry(156, 62, 120, 24);
  m_brushType->addButton(solid, 0);
  m_brushType->addButton(hatched, 1);
  auto* hatchGroup = new QGroupBox(ColorText(92308), this);
  hatchGroup->setGeometry(12, 102, 280, 120);
  m_hatches = new QButtonGroup(this);
  const unsigned hatchTexts[5] = {92309, 92310, 92311, 92312, 92313};
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(ColorText(hatchTexts[i]), this);
    r->setIcon(QIcon(QString::fromStdString(ColorPicture(kHatchPictures[i]).string())));
    r->setIconSize(QSize(20, 20));
    r->setGeometry(24 + 136 * (i % 2), 122 + 32 * (i / 2), 130, 28);
    m_hatches->addButton(r, i);
    m_brushPage << r;
  }
  m_brushPage << typeGroup << solid << hatched << hatchGroup;

  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int page) { ShowPage(page); });
  connect(m_styles, &QListWidget::currentRowChanged, this, [this](int line) {
    if (m_ready) OnPenStyleList(line);
  });
  connect(m_caps, &QButtonGroup::idClicked, this, [this](int i) { OnCap(i); });
  connect(m_joins, &QButtonGroup::idClicked, this, [this](int i) { OnJoin(i); });
  connect(m_brushType, &QButtonGroup::idClicked, this, [this](int i) { OnBrushType(i); });
  connect(m_hatches, &QButtonGroup::idClicked, this, [this](int i) { OnHatch(i); });
  connect(m_normal, &QPushButton::clicked, this, [this] { OnNormalWidth(); });
  connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
  auto restart = [this](bool& pending) {
    m_timer->stop();
    pending = true;
    m_timer->start(1000);
  };
  connect(m_width, &QLineEdit::textEdited, this, [this, restart] { restart(m_widthPending); });
  connect(m_miter, &QLineEdit::textEdited, this, [this, restart] { restart(m_miterPending); });
  // The panel left before a field's second is up (a click on another shape
  // in the drawing among others) gives what was typed to the shapes it was
  // typed for, before the click chooses others. Within the panel the second
  // runs on (Apply takes the fields itself).
  for (QLineEdit* field : {m_width, m_miter})
    connect(field, &QLineEdit::editingFinished, this, [this] {
      if (!m_timer->isActive()) return;
      if (QWidget* next = QApplication::focusWidget(); next && isAncestorOf(next)) return;
      m_timer->stop();
      OnTimer();
    });

  // Initial state.
  RefreshWidth();
  m_miter->setText(LanguageNumber(static_cast<double>(PenPanelMiterLimit), 6));
  if (const int cap = IndexOfCap(PenPanelCap); cap >= 0) m_caps->button(cap)->setChecked(true);
  if (const int join = IndexOfJoin(PenPanelJoin); join >= 0) m_joins->button(join)->setChecked(true);
  if (CurrentBrush.lbStyle == BS_SOLID) m_brushType->button(0)->setChecked(true);
  if (CurrentBrush.lbStyle == BS_HATCHED) m_brushType->button(1)->setChecked(true);
  // The hatch radios show the current hatch.
  for (int i = 0; i < 5; ++i)
    if (kHatchOfRadio[static_cast<std::size_t>(i)] == static_cast<int>(CurrentBrush.lbHatch))
      m_hatches->button(i)->setChecked(true);
  ShowPage(0);
  // The panel comes back where it was last closed; the first time, whoever
  // opens it places it (over the drawing), not at the screen's corner.
  ColorProfile& profile = GetColorProfile();
  const int x = profile.GetInt("Settings", "SEE_X_PB", INT_MIN), y = profile.GetInt("Settings", "SEE_Y_PB", INT_MIN);
  if (x != INT_MIN && y != INT_MIN) move(x, y);
  m_styles->setCurrentRow(LineOfPenStyle(static_cast<int>(CurrentPen.lopnStyle)));
  m_ready = true;
}

CSetupPenBrush::~CSetupPenBrush() = default;

QRadioButton* CSetupPenBrush::HatchRadio(int i) const { return static_cast<QRadioButton*>(m_hatches->button(i)); }
QRadioButton* CSetupPenBrush::CapRadio(int i) const { return static_cast<QRadioButton*>(m_caps->button(i)); }
QRadioButton* CSetupPenBrush::JoinRadio(int i) const { return static_cast<QRadioButton*>(m_joins->button(i)); }
QRadioButton* CSetupPenBrush::BrushTypeRadio(int i) const {
  return static_cast<QRadioButton*>(m_brushType->button(i));
}

SView* CSetupPenBrush::ActiveView() const {
  return ColorServices().activeView ? ColorServices().activeView() : nullptr;
}

void CSetupPenBrush::FocusView(SView* view) {
  if (view) view->Host().SetFocus();
}

void CSetupPenBrush::RefreshWidth() {
  m_width->setText(LanguageNumber(SCalcul::DeviceToUnit(CurrentPen.lopnWidth.x, 10000.0, g_displayUnit), 6));
}

void CSetupPenBrush::ShowCurrentPenStyle() {
  const bool ready = m_ready;
  m_ready = false;
  m_styles->setCurrentRow(LineOfPenStyle(static_cast<int>(CurrentPen.lopnStyle)));
  m_ready = ready;
  update(m_preview.adjusted(-10, -10, 10, 10));
}

void CSetupPenBrush::OnPenStyleList(int line) {
  if (line < 0) return;
  const int style = PenStyleOfLine(line);
  const OpenPaletteLink& palette = OpenPalette();
  if (palette.setOutlineOn) {
    if (style == PS_NULL)
      palette.setOutlineOn(false);
    else if (static_cast<int>(CurrentPen.lopnStyle) == PS_NULL)
      palette.setOutlineOn(true);
  }
  CurrentPen.lopnStyle = static_cast<UINT>(style);
  if (palette.syncPenStyle) palette.syncPenStyle();
  if (SView* view = ActiveView()) {
    view->ApplyPenStyle();
    FocusView(view);
  }
  update(m_preview.adjusted(-10, -10, 10, 10));
}

void CSetupPenBrush::OnCap(int index) {
  PenPanelCap = CapOfIndex(index);
  if (SView* view = ActiveView()) {
    view->ApplyLineCap();
    FocusView(view);
  }
}

void CSetupPenBrush::OnJoin(int index) {
  PenPanelJoin = JoinOfIndex(index);
  if (SView* view = ActiveView()) {
    view->ApplyLineJoin();
    // The round and miter joins leave the focus on the panel.
    if (index == 1) FocusView(view);
  }
}

void CSetupPenBrush::OnTimer() {
  SView* view = ActiveView();
  if (m_widthPending) {
    m_widthPending = false;
    bool ok = false;
    const double v = TypedNumber(m_width->text(), &ok);
    if (!ok) {
      AfxMessageBox(92259, MB_OK | MB_ICONEXCLAMATION);
    } else if (v < 0) {
      AfxMessageBox(kStrNegativeWidth, MB_OK | MB_ICONEXCLAMATION);
    } else {
      CurrentPen.lopnWidth.x = PenWidthFromUnit(v, g_displayUnit);
      // A width above the thinnest ends the outlines-only display, which
      // draws every pen one pixel wide: the width given is seen at once.
      const bool outlinesOnly = WireframeMode;
      if (CurrentPen.lopnWidth.x > kNormalPenWidth) WireframeMode = false;
      if (view) {
        view->ApplyPenWidth();
        if (outlinesOnly && !WireframeMode) view->InvalidateArea(nullptr, TRUE);
      }
    }
  }
  if (m_miterPending) {
    m_miterPending = false;
    bool ok = false;
    const float v = static_cast<float>(TypedNumber(m_miter->text(), &ok));
    if (!ok) {
      AfxMessageBox(92259, MB_OK | MB_ICONEXCLAMATION);
    } else if (v < kLeastMiterLimit) {
      AfxMessageBox(kStrMiterBelowOne, MB_OK | MB_ICONEXCLAMATION);
    } else {
      PenPanelMiterLimit = v;
      if (view) view->ApplyMiterLimit();
    }
  }
}

void CSetupPenBrush::OnNormalWidth() {
  const double shown = SCalcul::DeviceToUnit(kNormalPenWidth, 10000.0, g_displayUnit);
  m_width->setText(LanguageNumber(shown, 6));
  CurrentPen.lopnWidth.x = PenWidthFromUnit(shown, g_displayUnit);
  m_ready = false;
  m_styles->setCurrentRow(0);
  m_ready = true;
  if (SView* view = ActiveView()) {
    view->ApplyPenWidth();
    FocusView(view);
  }
}

void CSetupPenBrush::OnApply() {
  // Apply takes both fields as they are: what was typed is not taken, nor
  // refused, a second time when its second is up.
  m_timer->stop();
  m_widthPending = m_miterPending = false;
  bool okWidth = false, okMiter = false;
  const double w = TypedNumber(m_width->text(), &okWidth);
  const float miter = static_cast<float>(TypedNumber(m_miter->text(), &okMiter));
  if (!okWidth || !okMiter) {
    AfxMessageBox(92259, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (w < 0) {
    AfxMessageBox(kStrNegativeWidth, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (miter < kLeastMiterLimit) {
    AfxMessageBox(kStrMiterBelowOne, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CurrentPen.lopnWidth.x = PenWidthFromUnit(w, g_displayUnit);
  PenPanelMiterLimit = miter;
  SView* view = ActiveView();
  if (!view) return;
  view->ApplyPenWidth();
  GetColorProfile().WriteInt("Preference", "DefaultPenSize", static_cast<int>(CurrentPen.lopnWidth.x));
  view->ApplyMiterLimit();
  const int cap = m_caps->checkedId(), join = m_joins->checkedId();
  if (cap >= 0) PenPanelCap = CapOfIndex(cap);
  if (join >= 0) PenPanelJoin = JoinOfIndex(join);
  view->ApplyLineCap();
  view->ApplyLineJoin();
  FocusView(view);
}

void CSetupPenBrush::EnableHatches() {
  const bool on = m_tabs->currentIndex() == 1 && m_brushType->checkedId() == 1;
  for (QAbstractButton* b : m_hatches->buttons()) b->setEnabled(on);
}

void CSetupPenBrush::OnBrushType(int index) {
  SView* view = ActiveView();
  if (index == 1) {
    if (CurrentBrush.lbStyle == BS_HATCHED) return;
    CurrentBrush.lbStyle = BS_HATCHED;
  } else {
    if (CurrentBrush.lbStyle == BS_SOLID) return;
    CurrentBrush.lbStyle = BS_SOLID;
  }
  EnableHatches();
  if (const OpenPaletteLink& palette = OpenPalette(); palette.syncBrushStyle) palette.syncBrushStyle();
  if (view) {
    view->m_pendingBrushStyle = 1;
    view->ApplyPendingAttributes();
    if (index == 1) view->ApplyBrushHatch();
    else view->InvalidateArea(nullptr, TRUE);
    FocusView(view);
  }
}

void CSetupPenBrush::OnHatch(int radio) {
  CurrentBrush.lbHatch = kHatchOfRadio[static_cast<std::size_t>(radio)];
  CurrentBrush.lbStyle = BS_HATCHED;
  if (SView* view = ActiveView()) {
    view->m_pendingBrushStyle = 1;
    view->ApplyPendingAttributes();
    view->ApplyBrushHatch();
    FocusView(view);
  }
}

void CSetupPenBrush::ShowPage(int page) {
  for (QWidget* w : m_penPage) w->setVisible(page == 0);
  for (QWidget* w : m_brushPage) w->setVisible(page == 1);
  setWindowTitle(ColorText(page == 0 ? 2348 : 2349));
  EnableHatches();
  update(m_preview.adjusted(-10, -10, 10, 10));
}

void CSetupPenBrush::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  if (ColorServices().paintFrame) ColorServices().paintFrame(p, rect(), 8, 3);
  if (m_tabs->currentIndex() != 0) return;
  // The style preview: a sunken frame and the picture of the current style.
  const QRect r = m_preview;
  p.setPen(QColor(128, 128, 128));
  p.drawLine(r.left() - 2, r.top() - 2, r.right() + 2, r.top() - 2);
  p.drawLine(r.left() - 2, r.top() - 2, r.left() - 2, r.bottom() + 2);
  p.setPen(Qt::white);
  p.drawLine(r.left() - 2, r.bottom() + 2, r.right() + 2, r.bottom() + 2);
  p.drawLine(r.right() + 2, r.top() - 2, r.right() + 2, r.bottom() + 2);
  p.setPen(Qt::black);
  p.drawLine(r.left() - 1, r.top() - 1, r.right() + 1, r.top() - 1);
  p.drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() + 1);
  const int style = static_cast<int>(CurrentPen.lopnStyle);
  if (style >= 0 && style <= 6)
    p.drawPixmap(r.topLeft(), QIcon(QString::fromStdString(ColorPicture(kStylePictures[style]).string())).pixmap(24, 24));
}

void CSetupPenBrush::mousePressEvent(QMouseEvent* e) {
  if (m_tabs->currentIndex() == 0 && m_preview.contains(e->position().toPoint()))
    if (SView* view = ActiveView()) view->ApplyPenStyle();
  QWidget::mousePressEvent(e);
}

void CSetupPenBrush::EndPanel() {
  if (m_ended) return;
  m_ended = true;
  ColorProfile& profile = GetColorProfile();
  profile.WriteInt("Settings", "SEE_X_PB", window()->pos().x());
  profile.WriteInt("Settings", "SEE_Y_PB", window()->pos().y());
  m_timer->stop();
  if (ColorServices().postClose) ColorServices().postClose(kMsgPenBrush);
}

void CSetupPenBrush::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    EndPanel();
    return;
  }
  QWidget::keyPressEvent(e);
}

void CSetupPenBrush::closeEvent(QCloseEvent* e) {
  e->ignore();  // the main window ends the panel
  EndPanel();
}
