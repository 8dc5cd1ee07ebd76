#include "app/shell/child_frame.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>

#include "app/shell/app_settings.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/main_frame.h"
#include "app/path/offset_commands.h"
#include "app/edit/transform_commands.h"
#include "app/shell/profile_port.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "app/shell/view_commands.h"
#include "tools/tool.h"
#include "view/view_widget.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace {
constexpr QPoint kNoMark(-32768, -32768);

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

// ---------------------------------------------------------------- rulers

CMyCDialogBar::CMyCDialogBar(CChildFrame& frame, bool vertical, QWidget* parent)
    : QWidget(parent), frame_(frame), vertical_(vertical), mark_(INT_MIN) {
  if (vertical)
    setFixedWidth(kRulerThickness);
  else
    setFixedHeight(kRulerThickness + 4);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(236, 233, 216));
  setPalette(pal);
}

void CMyCDialogBar::SetMark(int pos) {
  if (pos == mark_) return;
  mark_ = pos;
  update();
}

namespace {
// A label as the user reads it; the red ones (below 0) with a minus.
QString ShownLabel(const RulerLabel& l) {
  const QString text = QString::fromStdString(l.text).trimmed();
  return l.negative ? "-" + text : text;
}
}  // namespace

void CMyCDialogBar::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter p(this);
  const int W = width(), H = height();
  QFont f = font();
  f.setPixelSize(10);
  p.setFont(f);
  const QFontMetrics fm(f);
  auto extent = [&](const std::string& s) {
    return std::pair<int, int>{fm.horizontalAdvance(QString::fromStdString(s)), fm.height()};
  };
  const ViewMapping& m = frame_.View()->Mapping();
  const int unit = CChildFrame::DisplayUnit();
  labels_.clear();
  p.setPen(Qt::black);
  if (vertical_) {
    p.drawLine(0, 0, 0, H);
    p.setPen(Qt::white);
    p.drawLine(2, 0, 2, H);
    const RulerLayout l = LayoutVerticalRuler(m, unit, kUnitsPerInch);
    p.setPen(Qt::black);
    for (const auto& t : l.ticks) p.drawLine(W, t.pos, W - t.length, t.pos);
    std::size_t last = l.labels.size();
    for (const auto& g : PlaceVerticalLabels(l, 0, W, extent)) {
      if (g.label != last) labels_.emplace_back(l.labels[g.label].pos, ShownLabel(l.labels[g.label]));
      last = g.label;
      p.setPen(l.labels[g.label].negative ? QColor(255, 0, 0) : QColor(0, 0, 0));
      p.drawText(g.x, g.y + fm.ascent(), QString::fromStdString(g.text));
    }
  } else {
    p.drawLine(0, 0, W, 0);
    p.drawLine(0, 0, 0, H + 1);
    p.setPen(Qt::white);
    p.drawLine(2, 1, W, 1);
    p.drawLine(0, H - 1, W, H - 1);
    p.drawLine(2, 1, 2, H);
    const RulerLayout l = LayoutHorizontalRuler(m, unit, kUnitsPerInch);
    p.setPen(Qt::black);
    for (const auto& t : l.ticks) {
      const int x = t.pos + kRulerThickness;
      p.drawLine(x, H, x, H - t.length);
    }
    for (const auto& g : PlaceHorizontalLabels(l, kRulerThickness, H, extent)) {
      labels_.emplace_back(l.labels[g.label].pos, ShownLabel(l.labels[g.label]));
      p.setPen(l.labels[g.label].negative ? QColor(255, 0, 0) : QColor(0, 0, 0));
      p.drawText(g.x, g.y + fm.ascent(), QString::fromStdString(g.text));
    }
  }
  if (mark_ != INT_MIN) {
    p.setPen(QPen(Qt::black, 1));
    if (vertical_)
      p.drawLine(3, mark_, 15, mark_);
    else
      p.drawLine(mark_, 3, mark_, 15);
  }
}

void CMyCDialogBar::mousePressEvent(QMouseEvent* e) {
  // Both rulers start 20 pixels left of the view: the horizontal one runs
  // above the vertical one, which is 20 pixels wide.
  const QPoint pt = e->position().toPoint();
  const QPoint viewPt(pt.x() - kRulerThickness, pt.y());
  const CPoint doc = frame_.DevToDoc(viewPt);
  if (e->button() == Qt::LeftButton) {
    if (vertical_)
      frame_.AddGuide(false, 0, doc.y);
    else
      frame_.AddGuide(true, 0, doc.x);
  }
  QWidget::mousePressEvent(e);
}

// ---------------------------------------------------------------- drawing area

PageArea::PageArea(CChildFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setMouseTracking(true);
  setMinimumSize(120, 90);
}

void PageArea::SetMapping(const ViewMapping& m) {
  mapping_ = m;
  fitted_ = true;
  frame_.AttachView();
  update();
}

void PageArea::FitPage() {
  const double pw = std::max(1, frame_.Document().PageWidth());
  const double ph = std::max(1, frame_.Document().PageHeight());
  const int margin = 30;
  const int w = std::max(1, width() - 2 * margin), h = std::max(1, height() - 2 * margin);
  const double scale = std::max(pw / w, ph / h);
  mapping_.scaleX = mapping_.scaleY = scale;
  mapping_.clientWidth = width();
  mapping_.clientHeight = height();
  mapping_.originX = -(width() * scale - pw) / 2;
  mapping_.originY = -(height() * scale - ph) / 2;
}

void PageArea::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!fitted_) {
    FitPage();
  } else if (!frame_.DrawingView()) {
    // A drawing's view gives its own client size (the area also holds the
    // scroll bars).
    mapping_.clientWidth = width();
    mapping_.clientHeight = height();
  }
  frame_.AttachView();
}

void PageArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(168, 168, 168));
  const int l = mapping_.DocToDevX(0), r = mapping_.DocToDevX(frame_.Document().PageWidth());
  const int b = mapping_.DocToDevY(0), t = mapping_.DocToDevY(frame_.Document().PageHeight());
  const QRect page(QPoint(l, t), QPoint(r, b));
  p.fillRect(page.translated(4, 4), QColor(96, 96, 96));
  p.fillRect(page, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(page);
  // Guides strictly inside the visible area, dotted in their colour.
  const int left = mapping_.DevToDocX(0), right = mapping_.DevToDocX(width());
  const int bottom = mapping_.DevToDocY(height()), top = mapping_.DevToDocY(0);
  for (const auto& g : frame_.Guides().Vertical()) {
    if (!(g.position > left && g.position < right)) continue;
    p.setPen(QPen(ToQColor(g.colour), 1, Qt::DotLine));
    const int x = mapping_.DocToDevX(g.position);
    p.drawLine(x, 0, x, height());
  }
  for (const auto& g : frame_.Guides().Horizontal()) {
    if (!(g.position > bottom && g.position < top)) continue;
    p.setPen(QPen(ToQColor(g.colour), 1, Qt::DotLine));
    const int y = mapping_.DocToDevY(g.position);
    p.drawLine(0, y, width(), y);
  }
  frame_.EnsureRulersDrawn();
}

void PageArea::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const CPoint d = frame_.DevToDoc(e->position().toPoint());
    drag_ = frame_.HitTestGuides(d.x, d.y, mapping_.scaleX, mapping_.scaleY);
  }
  QWidget::mousePressEvent(e);
}

void PageArea::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  frame_.DrawCursorMarks(pt);
  const CPoint d = frame_.DevToDoc(pt);
  if (drag_ != std::pair<int, int>{-1, -1}) {
    frame_.SetGuidePositions(drag_.first, drag_.second, d.x, d.y);
    update();
  }
  if (CMainFrame* mf = frame_.MainFrame()) {
    const int unit = CChildFrame::DisplayUnit();
    mf->SetPositionPaneText(QString("%1,%2")
                                .arg(DeviceToUnit(d.x, kUnitsPerInch, unit), 0, 'f', Prefs().precision)
                                .arg(DeviceToUnit(d.y, kUnitsPerInch, unit), 0, 'f', Prefs().precision));
  }
  QWidget::mouseMoveEvent(e);
}

void PageArea::mouseReleaseEvent(QMouseEvent* e) {
  if (drag_ != std::pair<int, int>{-1, -1}) {
    const CPoint d = frame_.DevToDoc(e->position().toPoint());
    frame_.SetGuidePositions(drag_.first, drag_.second, d.x, d.y);
    drag_ = {-1, -1};
    update();
  }
  QWidget::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------- child frame

namespace {
CChildFrame::GuideDialog& GuideDialogSlot() {
  static CChildFrame::GuideDialog dialog;
  return dialog;
}
}  // namespace

void CChildFrame::SetGuideDialog(GuideDialog dialog) { GuideDialogSlot() = std::move(dialog); }

void CChildFrame::ReplaceGuides(const GuideLines& guides) {
  guides_ = guides;
  area_->update();
  if (view_) view_->RedrawAll();
}

// The drawing's view fills the page area; the frame answers its guide and
// ruler calls and follows its mapping.
void CChildFrame::AttachView(SDoc& doc) {
  view_ = new SViewWidget(&doc, area_);
  auto* layout = new QGridLayout(area_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 0, 0);
  // The scroll bars beside and under the view, as a scrolling window has
  // them: they show where the view is in its scroll range and scroll it by
  // its own steps.
  vScroll_ = new QScrollBar(Qt::Vertical, area_);
  hScroll_ = new QScrollBar(Qt::Horizontal, area_);
  layout->addWidget(vScroll_, 0, 1);
  layout->addWidget(hScroll_, 1, 0);
  for (QScrollBar* bar : {vScroll_, hScroll_}) {
    bar->setFocusPolicy(Qt::NoFocus);
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { OnScrollAction(bar, action); });
  }
  ViewFrameHooks hooks;
  hooks.guides = [this] {
    std::vector<ViewGuide> all;
    for (const BaseLine& g : guides_.Vertical()) all.push_back({true, g.position, g.colour});
    for (const BaseLine& g : guides_.Horizontal()) all.push_back({false, g.position, g.colour});
    return all;
  };
  hooks.hitTestGuides = [this](int x, int y, double sx, double sy) { return HitTestGuides(x, y, sx, sy); };
  hooks.setGuidePositions = [this](int i, int j, int x, int y) { SetGuidePositions(i, j, x, y); };
  hooks.snapRectToGuides = [this](CRect& r) { SnapRectToGuides(r); };
  hooks.trackRulerMarkers = [this](QPoint p) { DrawCursorMarks(p); };
  hooks.openGuideDialog = [this] { OnGuideLines(); };
  hooks.openPageSettings = [this] { Execute(33010); };  // Configuration > Page
  hooks.leftButtonReleased = [this](QPoint p) {
    OffsetViewReleased(*this, p);
    TransformViewReleased(*this);
  };
  hooks.focusGained = [this] {
    OffsetViewFocused(*this);
    TransformViewFocused(*this);
  };
  hooks.attachView = [this] {
    const SView& v = view_->View();
    ViewMapping m;
    // The origin to the fraction of a unit the view draws with: at the
    // closest zoom a unit is more than a pixel.
    m.originX = v.OriginX();
    m.originY = v.OriginY();
    m.scaleX = v.m_sx;
    m.scaleY = v.m_sy;
    m.clientWidth = v.m_clientW;
    m.clientHeight = v.m_flipH;
    area_->SetMapping(m);
    DrawRulers();
    SyncScrollBars();
  };
  // The pointer's coordinates and the selection's size, as the view reads
  // them out in the display unit.
  hooks.coordinatesText = [this](const QString& text) {
    if (main_) main_->SetPositionPaneText(text);
  };
  hooks.sizeText = [this](const QString& text) {
    if (main_) main_->SetSizePaneText(text);
  };
  hooks.showContextMenu = [this](int menuId, QPoint global) {
    if (main_) main_->ShowContextMenu(static_cast<unsigned>(menuId), global, view_);
  };
  // However the selection tool became current (the end of a trace, a panel
  // opening or closing), its bar shows as when the user chooses the tool; a
  // bar already showing (the tools palette shows it first) stays as it is.
  // A drag on the frame's rotation handle passes through the rotation tool
  // and back without the user leaving the selection tool: a bar the user
  // closed stays closed.
  hooks.toolChanged = [this](int id) {
    if (id == kToolSel && !view_->View().m_rotationDrag && main_ && !main_->IsBarVisible(Bar::kSelection))
      main_->ShowAndDockBar(Bar::kSelection);
  };
  // The Edit menu's Undo and Redo, as their entries run them: nothing while
  // they are greyed.
  hooks.historyKey = [this](bool redo) {
    if (main_) main_->Commands().Action(redo ? cmd::kEditRedo : cmd::kEditUndo)->trigger();
  };
  view_->SetFrameHooks(std::move(hooks));
  ViewCommands::Host host;
  host.showAndDockBar = [this](Bar bar) {
    if (main_) main_->ShowAndDockBar(bar);
  };
  viewCommands_ = std::make_unique<ViewCommands>(view_, std::move(host));
}

CommandTarget* CChildFrame::ViewTarget() const { return viewCommands_.get(); }

// The range runs to the scroll total less the window (further when the view
// has scrolled past it by its line steps); a click on an arrow or in the
// trough moves one line, as the view's page size is its line size.
void CChildFrame::SyncScrollBars() {
  if (!view_ || !hScroll_ || !vScroll_) return;
  const SView& v = view_->View();
  auto sync = [](QScrollBar* bar, int total, int client, int line, int pos) {
    const QSignalBlocker block(bar);
    bar->setRange(0, std::max({0, total - client, pos}));
    bar->setSingleStep(std::max(1, line));
    bar->setPageStep(std::max(1, line));
    bar->setValue(pos);
  };
  sync(hScroll_, v.m_scrollTotal.cx, v.m_clientW, v.m_scrollLine.cx, v.m_scrollPos.x);
  sync(vScroll_, v.m_scrollTotal.cy, v.m_clientH, v.m_scrollLine.cy, v.m_scrollPos.y);
}

void CChildFrame::OnScrollAction(QScrollBar* bar, int action) {
  if (!view_) return;
  SView& v = view_->View();
  const bool vertical = bar == vScroll_;
  int code = -1;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: break;  // to the start or the end: the view does not scroll there
  }
  if (code >= 0) {
    if (vertical)
      v.OnVScroll(code, bar->sliderPosition());
    else
      v.OnHScroll(code, bar->sliderPosition());
  }
  // The bar stays where the view is, whether it scrolled or refused to.
  const QSignalBlocker block(bar);
  bar->setSliderPosition(vertical ? v.m_scrollPos.y : v.m_scrollPos.x);
}

void CChildFrame::OnGuideLines() {
  if (!GuideDialogSlot()) return;
  const GuideLines before = guides_;
  GuideLines edited = guides_;
  bool magnetic = Prefs().lineMagnetism;
  if (GuideDialogSlot()(*this, edited, magnetic)) {
    Prefs().lineMagnetism = magnetic;
    ReplaceGuides(edited);
  } else {
    ReplaceGuides(before);
  }
}

CChildFrame::CChildFrame(std::unique_ptr<ShellDocument> doc, CMainFrame* main, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)), main_(main), startTime_(std::time(nullptr)) {
  showRulers_ = ProgramProfile().GetInt("Preference", "ShowRules", 1) != 0;
  ResetCursorMarks();
  area_ = new PageArea(*this, this);
  hRuler_ = new CMyCDialogBar(*this, false, this);
  vRuler_ = new CMyCDialogBar(*this, true, this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(hRuler_, 0, 0, 1, 2);
  grid->addWidget(vRuler_, 1, 0);
  grid->addWidget(area_, 1, 1);
  hRuler_->setVisible(showRulers_);
  vRuler_->setVisible(showRulers_);
  setWindowTitle(Title());
  if (auto* sdoc = dynamic_cast<SDocDocument*>(doc_.get())) AttachView(sdoc->Doc());

  OnCommand(cmd::kGuideLines, [this] { OnGuideLines(); });
  OnUpdate(cmd::kGuideLines, [](CmdUI& ui) { ui.Enable(static_cast<bool>(GuideDialogSlot())); });
  // Every guide goes, for good; there is nothing to remove without one.
  OnCommand(cmd::kRemoveGuideLines, [this] { ReplaceGuides(GuideLines()); });
  OnUpdate(cmd::kRemoveGuideLines, [this](CmdUI& ui) {
    ui.Enable(!guides_.Vertical().empty() || !guides_.Horizontal().empty());
  });
  OnCommand(cmd::kToggleRulers, [this] { OnToggleRulers(); });
  OnUpdate(cmd::kToggleRulers, [this](CmdUI& ui) { ui.SetCheck(showRulers_); });
}

CChildFrame::~CChildFrame() {
  ProgramProfile().WriteInt("Preference", "ShowRules", showRulers_ ? 1 : 0);
}

QString CChildFrame::Title() const {
  if (doc_->Path().empty())
    return doc_->NewName().empty() ? QText(kStrUntitled) : QString::fromStdString(doc_->NewName());
  return QString::fromStdString(doc_->Path().filename().string());
}

int CChildFrame::DisplayUnit() { return Prefs().displayUnit; }

CPoint CChildFrame::DevToDoc(QPoint p) const {
  const ViewMapping& m = area_->Mapping();
  return {m.DevToDocX(p.x()), m.DevToDocY(p.y())};
}

void CChildFrame::OnToggleRulers() {
  showRulers_ = !showRulers_;
  hRuler_->setVisible(showRulers_);
  vRuler_->setVisible(showRulers_);
}

void CChildFrame::AttachView() { rulersDrawn_ = false; }

void CChildFrame::EnsureRulersDrawn() {
  if (!rulersDrawn_) {
    DrawRulers();
    rulersDrawn_ = true;
  }
}

void CChildFrame::DrawRulers() {
  if (!showRulers_) return;
  hRuler_->update();
  vRuler_->update();
}

void CChildFrame::ResetCursorMarks() {
  lastVMark_ = kNoMark;
  lastHMark_ = kNoMark;
}

void CChildFrame::DrawCursorMarks(QPoint viewPoint) {
  if (!showRulers_) return;
  const QPoint global = area_->mapToGlobal(viewPoint);
  const QPoint inV = vRuler_->mapFromGlobal(global);
  if (inV.y() < 0) return;
  if (inV != lastVMark_) {
    vRuler_->SetMark(inV.y());
    lastVMark_ = inV;
  }
  const QPoint inH = hRuler_->mapFromGlobal(global);
  if (inH != lastHMark_) {
    hRuler_->SetMark(inH.x());
    lastHMark_ = inH;
  }
}

void CChildFrame::SetGuidePositions(int i, int j, int x, int y) { guides_.SetPositions(i, j, x, y); }

void CChildFrame::AddGuide(bool vertical, COLORREF colour, double position) {
  guides_.Add(vertical, colour, position);
  area_->update();
  if (view_) view_->RedrawAll();
}

}  // namespace pavrino::app
