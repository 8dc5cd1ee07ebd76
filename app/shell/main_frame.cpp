#include "app/shell/main_frame.h"
#include "app/bitmap/image_commands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStyle>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <ctime>
#include <map>

#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/shell/menu_data.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/standard_icons.h"
#include "app/shell/texts.h"
#include "cutting/engine/cut_env.h"
#include "view/view_widget.h"
#include "view/window_fit.h"

namespace pavrino::app {

namespace {

CRect ToCRect(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

Qt::ToolBarArea AreaOf(DockSide side) {
  switch (side) {
    case DockSide::kLeft: return Qt::LeftToolBarArea;
    case DockSide::kRight: return Qt::RightToolBarArea;
    case DockSide::kBottom: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

constexpr unsigned kLongTimerMs = 1800000;

// Refreshes the commands' states before a key of the window is matched
// against the accelerators. The window's Alt+letter keys come before the
// menu bar's letters: Alt+D duplicates although "&Dessiner" is underlined
// on D, and the menus stay reachable with Alt alone, F10 or the mouse.
class KeyStateRefresher : public QObject {
 public:
  KeyStateRefresher(QWidget* window, CommandBinder& binder, std::map<int, CommandId> altKeys)
      : QObject(window), window_(window), binder_(binder), altKeys_(std::move(altKeys)) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_) return false;
    if (e->type() == QEvent::ShortcutOverride) binder_.UpdateAll();
    // Only while the window itself has the keys: no menu open, no dialog.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const auto it =
        altKeys_.find(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())).toCombined());
    if (it == altKeys_.end()) return false;
    // Taking the override keeps the menu bar from seeing the key; the key
    // press that follows runs the command.
    e->accept();
    if (e->type() == QEvent::KeyPress && !key->isAutoRepeat()) binder_.Action(it->second)->trigger();
    return true;
  }

 private:
  QWidget* window_;
  CommandBinder& binder_;
  std::map<int, CommandId> altKeys_;
};
constexpr unsigned kMsgColorPalette = 0x416;
constexpr unsigned kMsgPenBrush = 0x417;
}  // namespace

FixToolBar::FixToolBar(const QString& title, QToolBar* bar, QWidget* parent) : QDockWidget(title, parent) {
  setObjectName("ToolsPaletteFrame");
  auto* holder = new QWidget(this);
  holder->setObjectName("ToolsPaletteColumns");
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(bar, 0, Qt::AlignTop);
  columns_.push_back(bar);
  setWidget(holder);
  connect(this, &QDockWidget::topLevelChanged, this, [this] {
    if (!resizeFlag_) FitButtons();
  });
}

void FixToolBar::ClearResizeFlag() {
  resizeFlag_ = false;
  FitButtons();
}

void FixToolBar::resizeEvent(QResizeEvent* e) {
  QDockWidget::resizeEvent(e);
  if (!resizeFlag_ && !isFloating() && e->size().height() != e->oldSize().height() && Fold()) FitButtons();
}

QToolBar* FixToolBar::NewColumn() {
  QToolBar* first = columns_.front();
  auto* column = new QToolBar(first->windowTitle(), widget());
  column->setObjectName(first->objectName() + QString::number(columns_.size() + 1));
  column->setOrientation(Qt::Vertical);
  column->setMovable(false);
  column->setIconSize(first->iconSize());
  column->layout()->setSpacing(first->layout()->spacing());
  static_cast<QHBoxLayout*>(widget()->layout())->addWidget(column, 0, Qt::AlignTop);
  return column;
}

bool FixToolBar::Fold() {
  if (folding_ || columns_.empty() || (!isFloating() && !isVisible())) return false;
  QList<QAction*> tools;
  for (QToolBar* c : columns_) tools += c->actions();
  if (tools.isEmpty()) return false;
  // Tools a column holds: all of them floating or where the side is tall
  // enough; else as many as its height takes, the columns kept even.
  int per = static_cast<int>(tools.size());
  if (!isFloating()) {
    QToolBar* first = columns_.front();
    QWidget* button = first->widgetForAction(first->actions().value(0));
    const int step = std::max(1, button ? button->sizeHint().height() : first->iconSize().height() + 6);
    const int own = std::max(0, first->sizeHint().height() - static_cast<int>(first->actions().size()) * step);
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, this) + 2;
    const int fits = std::max(1, (height() - frame - own) / step);
    const int columns = (static_cast<int>(tools.size()) + fits - 1) / fits;
    per = (static_cast<int>(tools.size()) + columns - 1) / columns;
  }
  bool same = true;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const int from = std::min(static_cast<int>(c) * per, static_cast<int>(tools.size()));
    const int to = std::min(from + per, static_cast<int>(tools.size()));
    same = same && columns_[c]->actions() == tools.mid(from, to - from);
  }
  if (same && static_cast<int>(columns_.size()) * per >= tools.size()) return false;
  folding_ = true;
  for (QToolBar* c : columns_)
    for (QAction* a : c->actions()) c->removeAction(a);
  for (int i = 0; i < tools.size(); ++i) {
    const std::size_t c = static_cast<std::size_t>(i / per);
    if (c == columns_.size()) columns_.push_back(NewColumn());
    columns_[c]->addAction(tools[i]);
  }
  while (columns_.size() > 1 && columns_.back()->actions().isEmpty()) {
    delete columns_.back();
    columns_.pop_back();
  }
  for (std::size_t c = 1; c < columns_.size(); ++c) columns_[c]->show();
  // The sizes the layouts keep of the columns and of their holder are
  // worked out again now: the palette's size is set from them next.
  for (QToolBar* c : columns_) c->updateGeometry();
  widget()->layout()->invalidate();
  widget()->updateGeometry();
  folding_ = false;
  return true;
}

void FixToolBar::FitButtons() {
  // The size of its buttons. Floating, the palette keeps it; docked, it
  // keeps its width and takes the height of the window's side, its tools
  // folded into as many columns as that height needs.
  Fold();
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QSize size = sizeHint();
  if (widget()) size.setHeight(std::max(size.height(), widget()->sizeHint().height() + 2));
  if (isFloating()) {
    setFixedSize(size);
    return;
  }
  setFixedWidth(size.width());
  if (widget()) setMinimumHeight(widget()->minimumSizeHint().height() + 2);
}

CMainFrame::CMainFrame() : binder_(new CommandBinder(Router(), this)), mdi_(new QMdiArea(this)) {
  ShareStandardIcons();
  setObjectName("MainFrame");
  setWindowTitle("Pavrino");
  mdi_->setBackground(QColor(128, 128, 128));
  setCentralWidget(mdi_);
  // The clock follows the active document window; the area itself adds the
  // maximised window's name to the title ("Pavrino - [name]"). The menu bar
  // is the document menu while a drawing is active, the frame's own without.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
    UpdateClockPane();
    RebuildMenus();
    if (auto* child = sw ? dynamic_cast<CChildFrame*>(sw->widget()) : nullptr; child && childActivated_)
      childActivated_(child);
  });
}

CMainFrame::~CMainFrame() {
  // The document windows closing with the frame activate no other.
  disconnect(mdi_, &QMdiArea::subWindowActivated, this, nullptr);
  for (auto& [msg, panel] : panels_) delete panel.data();
}

bool CMainFrame::Create() {
  // The frame's own commands first: the bars and menus show declared commands.
  RegisterCommands();
  CreateBars();
  CreateStatusBar();
  RebuildMenus();
  BindAccelerators();
  if (toolbars_.size() != static_cast<std::size_t>(kBarCount - 1) || !palette_) return false;

  // Saved layout: positions; then each start shows its standard set of bars.
  const bool loaded = LoadBarState();
  for (const auto& info : BarTable()) {
    if (info.bar == Bar::kStatusBar) continue;
    if (info.keepsSavedVisibility) {
      if (!loaded) ShowControlBar(info.bar, false);
      continue;
    }
    ShowControlBar(info.bar, info.shownAtStart);
  }

  clockTimer_ = new QTimer(this);
  connect(clockTimer_, &QTimer::timeout, this, [this] { UpdateClockPane(); });
  clockTimer_->start(1000);
  longTimer_ = new QTimer(this);
  connect(longTimer_, &QTimer::timeout, this, [this] {
    UpdateClockPane();
    longTimer_->start(kLongTimerMs);  // re-arms itself
  });
  longTimer_->start(kLongTimerMs);
  UpdateClockPane();
  binder_->StartIdleUpdates();
  return true;
}

void CMainFrame::RegisterCommands() {
  OnCommand(cmd::kToggleStatusBar, [this] { OnToggleStatusBar(); });
  OnUpdate(cmd::kToggleStatusBar, [this](CmdUI& ui) { ui.SetCheck(statusBar()->isVisibleTo(this)); });
  OnCommand(cmd::kToggleClock, [this] { OnToggleClock(); });
  OnUpdate(cmd::kToggleClock, [this](CmdUI& ui) { ui.SetCheck(clockShown_); });
  OnCommand(cmd::kToolBarDialog, [this] { OnToolBarDialog(); });
  OnUpdate(cmd::kToolBarDialog, [](CmdUI& ui) { ui.Enable(true); });
  OnCommand(cmd::kResetBars, [this] { OnResetBars(); });
  OnCommand(cmd::kDefaultBars, [this] { OnDefaultBars(); });
  OnCommand(cmd::kJustificationBar, [this] {
    if (IsBarVisible(Bar::kJustification))
      ShowControlBar(Bar::kJustification, false);
    else
      ShowAndDockBar(Bar::kJustification);
  });
  OnUpdate(cmd::kJustificationBar, [this](CmdUI& ui) {
    // Greyed while the bar has no command to show.
    QToolBar* bar = ToolBar(Bar::kJustification);
    ui.Enable(bar && !bar->actions().isEmpty());
    ui.SetCheck(IsBarVisible(Bar::kJustification));
  });
  OnCommand(cmd::kWindowCascade, [this] {
    // Qt stacks the drawings at their smallest, a corner of ruler each; as
    // a cascade does, each takes all the room its place in the stack
    // leaves, the last one reaching the area's far corner.
    mdi_->cascadeSubWindows();
    const QRect area = mdi_->viewport()->rect();
    QPoint last(0, 0);
    QList<QMdiSubWindow*> stacked;
    for (QMdiSubWindow* w : mdi_->subWindowList())
      if (w->isVisible() && !w->isMinimized()) {
        stacked << w;
        last.setX(std::max(last.x(), w->x()));
        last.setY(std::max(last.y(), w->y()));
      }
    const QSize room(area.width() - last.x(), area.height() - last.y());
    for (QMdiSubWindow* w : stacked) w->resize(room.expandedTo(w->minimumSizeHint()));
  });
  OnCommand(cmd::kWindowTile, [this] { mdi_->tileSubWindows(); });
  OnCommand(cmd::kAppExit, [this] { close(); });
}

void CMainFrame::CreateBars() {
  for (const auto& info : BarTable()) {
    if (info.bar == Bar::kStatusBar) continue;
    const QString caption = info.captionString ? QText(info.captionString) : QString(info.name);
    auto* tb = new QToolBar(caption, this);
    tb->setObjectName(info.name);
    tb->setIconSize(QSize(info.imageWidth, info.imageHeight));
    tb->setAllowedAreas(info.topOnly ? Qt::TopToolBarArea : Qt::AllToolBarAreas);
    // Only the commands the program has; a separator only between two of them.
    bool separate = false;
    for (unsigned id : info.buttons) {
      if (id == 0) {
        separate = !tb->actions().isEmpty();
        continue;
      }
      if (!Router().IsDeclared(id)) continue;
      if (separate) tb->addSeparator();
      separate = false;
      QAction* a = binder_->Action(id);
      // The picture at each bar size the command appears in (drawn when the
      // bar first paints it).
      const QIcon icon = a->icon();
      const QSize size(info.imageWidth, info.imageHeight);
      const QList<QSize> known = icon.availableSizes();
      if (!icon.isNull() && known.indexOf(size) < 0) {
        std::vector<QSize> sizes(known.begin(), known.end());
        sizes.push_back(size);
        a->setIcon(CommandPicture(id, sizes));
      }
      tb->addAction(a);
    }
    if (info.bar == Bar::kToolsPalette) {
      // The palette sits at the left of the drawings, below the bars, at
      // the size of its buttons; its title runs down its side, so that it
      // is read whole. The user may float it or put it on the right.
      tb->setOrientation(Qt::Vertical);
      tb->setMovable(false);
      tb->layout()->setSpacing(0);
      palette_ = new FixToolBar(caption, tb, this);
      palette_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
      palette_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
      DockPalette();
      palette_->ClearResizeFlag();
      palette_->hide();
    }
    toolbars_[info.bar] = tb;
  }
  for (Bar b : CreationDockOrder()) DockAt(b, Info(b).dock);
}

void CMainFrame::DockPalette() {
  if (!palette_) return;
  palette_->setFloating(false);
  addDockWidget(Qt::LeftDockWidgetArea, palette_, Qt::Vertical);
}

void CMainFrame::DockAt(Bar bar, DockSide side) {
  if (bar == Bar::kToolsPalette || bar == Bar::kStatusBar) return;
  QToolBar* tb = toolbars_.at(bar);
  addToolBar(Info(bar).topOnly ? Qt::TopToolBarArea : AreaOf(side), tb);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* sb = statusBar();
  sb->setObjectName("StatusBar");
  for (const auto& pane : StatusPanes()) {
    if (pane.id == 0) continue;
    auto* l = new QLabel(this);
    l->setObjectName(QString("pane%1").arg(pane.id));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The key-lock indicators in the program's language (their texts are
    // the tables' under their own ids).
    const bool indicator = pane.id >= 59137 && pane.id <= 59139;
    const QString text = indicator && HasStringId(pane.id) ? QText(pane.id) : QString(pane.prototype);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(text) + 8);
    l->setAlignment(Qt::AlignCenter);
    // Lock-key state is not available on every platform: the indicators show greyed.
    if (indicator) {
      l->setText(text);
      l->setEnabled(false);
    }
    sb->addPermanentWidget(l);
    panes_[pane.id] = l;
  }
}

void CMainFrame::FillMenu(QMenu* menu, const std::vector<MenuNode>& entries, unsigned contextMenu) {
  for (const MenuNode& n : entries) {
    switch (n.kind) {
      case MenuNode::Kind::kSeparator:
        menu->addSeparator();
        break;
      case MenuNode::Kind::kPopup: {
        QMenu* sub = menu->addMenu(QText(n.titleId));
        FillMenu(sub, n.children, contextMenu);
        break;
      }
      case MenuNode::Kind::kCommand: {
        const unsigned textId = contextMenu ? ContextMenuTextId(contextMenu, n.id) : kMenuTextBase + n.id;
        if (textId == kMenuTextBase + n.id) {
          menu->addAction(binder_->Action(n.id));
          break;
        }
        // The context menu's own text for the command: an action of the menu.
        QAction* own = binder_->Action(n.id);
        auto* a = new QAction(QText(textId), menu);
        a->setData(n.id);
        a->setStatusTip(own->statusTip());
        a->setShortcuts(own->shortcuts());
        a->setShortcutContext(Qt::WidgetShortcut);  // the window's action takes the key
        connect(a, &QAction::triggered, own, &QAction::trigger);
        menu->addAction(a);
        break;
      }
    }
  }
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { binder_->UpdateMenu(menu); });
}

unsigned CMainFrame::CurrentMenuId() const { return ActiveChild() ? kDocumentMenu : kFrameMenu; }

void CMainFrame::RebuildMenus() {
  const unsigned id = CurrentMenuId();
  if (id == menuId_) return;
  menuId_ = id;
  menuBar()->clear();
  const auto& menus = ProgramMenus().menus;
  const auto it = menus.find(id);
  if (it == menus.end()) return;
  const std::vector<MenuNode> shown =
      PruneMenu(it->second, [](CommandId c) { return Router().IsDeclared(c); });
  for (const MenuNode& popup : shown) {
    if (popup.kind != MenuNode::Kind::kPopup) continue;  // the bar holds popups only
    QMenu* m = menuBar()->addMenu(QText(popup.titleId));
    FillMenu(m, popup.children, 0);
    const bool windowMenu = std::any_of(popup.children.begin(), popup.children.end(), [](const MenuNode& n) {
      return n.kind == MenuNode::Kind::kCommand && n.id == cmd::kWindowCascade;
    });
    if (windowMenu) ListWindowsIn(m);
  }
}

void CMainFrame::ListWindowsIn(QMenu* menu) {
  // The Window menu ends with the open drawings, numbered, under the names
  // their windows show, the active one checked; made again each time the
  // menu opens.
  static const char* const kEntry = "pavrinoWindowEntry";
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* a : menu->actions())
      if (a->property(kEntry).toBool()) {
        menu->removeAction(a);
        a->deleteLater();
      }
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty()) return;
    menu->addSeparator()->setProperty(kEntry, true);
    QMdiSubWindow* active = mdi_->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* sw : windows) {
      ++number;
      QString name = sw->windowTitle();
      name.replace('&', "&&");  // an ampersand of the name is no mnemonic
      const QString prefix = number <= 9 ? QString("&%1 ").arg(number) : QString("%1 ").arg(number);
      QAction* a = menu->addAction(prefix + name);
      a->setProperty(kEntry, true);
      a->setCheckable(true);
      a->setChecked(sw == active);
      const QPointer<QMdiSubWindow> target(sw);
      connect(a, &QAction::triggered, this, [this, target] {
        if (target) mdi_->setActiveSubWindow(target);
      });
    }
  });
}

void CMainFrame::BindAccelerators() {
  const auto& tables = ProgramMenus().accelerators;
  const auto it = tables.find(kAcceleratorTable);
  if (it == tables.end()) return;
  std::map<CommandId, QList<QKeySequence>> keys;
  for (const Accelerator& a : it->second) {
    if (!Router().IsDeclared(a.id)) continue;
    const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(a.keys), QKeySequence::PortableText);
    if (!seq.isEmpty()) keys[a.id].append(seq);
  }
  std::map<int, CommandId> altKeys;
  for (const auto& [id, seqs] : keys) {
    binder_->BindKeys(id, seqs);
    addAction(binder_->Action(id));  // the keys work wherever the focus is in the window
    for (const QKeySequence& seq : seqs) {
      if (seq.count() != 1) continue;
      const QKeyCombination k = seq[0];
      if (k.keyboardModifiers() == Qt::AltModifier && k.key() >= Qt::Key_A && k.key() <= Qt::Key_Z) altKeys[k.toCombined()] = id;
    }
  }
  // A key runs its command when the command is available at that moment: the
  // states are brought up to date before the keys are matched.
  qApp->installEventFilter(new KeyStateRefresher(this, *binder_, std::move(altKeys)));
}

QMenu* CMainFrame::BuildContextMenu(unsigned menuId, QWidget* parent) {
  const auto& menus = ProgramMenus().menus;
  const auto it = menus.find(menuId);
  if (it == menus.end()) return nullptr;
  const std::vector<MenuNode> shown =
      PruneMenu(it->second, [](CommandId c) { return Router().IsDeclared(c); });
  if (shown.empty()) return nullptr;
  auto* menu = new QMenu(parent ? parent : this);
  menu->setObjectName(QString("ContextMenu%1").arg(menuId));
  FillMenu(menu, shown, menuId);
  return menu;
}

void CMainFrame::ShowContextMenu(unsigned menuId, QPoint global, QWidget* parent) {
  QMenu* menu = BuildContextMenu(menuId, parent);
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(global);
}

CChildFrame* CMainFrame::ActiveChild() const {
  QMdiSubWindow* sw = mdi_->activeSubWindow();
  if (!sw) sw = mdi_->currentSubWindow();
  return sw ? dynamic_cast<CChildFrame*>(sw->widget()) : nullptr;
}

std::vector<CChildFrame*> CMainFrame::Children() const {
  std::vector<CChildFrame*> out;
  for (QMdiSubWindow* sw : mdi_->subWindowList())
    if (auto* c = dynamic_cast<CChildFrame*>(sw->widget())) out.push_back(c);
  return out;
}

QMdiSubWindow* CMainFrame::AddChild(CChildFrame* child) {
  QMdiSubWindow* sw = mdi_->addSubWindow(child);
  sw->setAttribute(Qt::WA_DeleteOnClose);
  sw->setWindowTitle(child->Title());
  sw->installEventFilter(this);
  // The drawing is laid out and drawn once, at the size it is shown at: the
  // bars and panels take their places first, and the window is shown, then
  // maximised, before its contents come in (shown with it, they would take
  // each size on the way and draw the whole drawing at each).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  child->hide();
  sw->showMaximized();
  child->setGeometry(sw->contentsRect());
  child->show();
  mdi_->setActiveSubWindow(sw);
  UpdateClockPane();
  return sw;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
  if (!dropHandler_) return;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) dropHandler_(url.toLocalFile().toStdString());
  e->acceptProposedAction();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Close) {
    if (auto* sw = qobject_cast<QMdiSubWindow*>(watched)) {
      auto* child = dynamic_cast<CChildFrame*>(sw->widget());
      if (child && childGuard_ && !childGuard_(child)) {
        e->ignore();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

QWidget* CMainFrame::BarWidget(Bar bar) const {
  if (bar == Bar::kStatusBar) return const_cast<CMainFrame*>(this)->statusBar();
  if (bar == Bar::kToolsPalette) return palette_;
  auto it = toolbars_.find(bar);
  return it == toolbars_.end() ? nullptr : it->second;
}

QToolBar* CMainFrame::ToolBar(Bar bar) const {
  auto it = toolbars_.find(bar);
  return it == toolbars_.end() ? nullptr : it->second;
}

bool CMainFrame::IsBarVisible(Bar bar) const {
  QWidget* w = BarWidget(bar);
  return w && w->isVisibleTo(const_cast<CMainFrame*>(this));
}

void CMainFrame::ShowControlBar(Bar bar, bool show) {
  if (QWidget* w = BarWidget(bar)) w->setVisible(show);
}

void CMainFrame::EnableBars(bool enable) {
  for (Bar b : EnableBarsOrder())
    if (QWidget* w = BarWidget(b)) w->setEnabled(enable);
  if (QWidget* w = BarWidget(Bar::kLogoDatabase)) w->setEnabled(false);
}

void CMainFrame::RememberVisibleBars() {
  visibleMask_ = VisibleBarsMask([this](Bar b) { return IsBarVisible(b); });
}

void CMainFrame::RestoreVisibleBars() {
  for (unsigned n = 0; n <= 21; ++n) {
    Bar bar;
    if (BarOfVisibleIndex(n, bar)) ShowControlBar(bar, WasBarVisible(n));
  }
}

void CMainFrame::HideTopRowOptionBars() {
  QToolBar* standard = ToolBar(Bar::kStandard);
  for (Bar b : TopRowOptionBars()) {
    QToolBar* tb = ToolBar(b);
    if (!tb || !IsBarVisible(b)) continue;
    if (toolBarArea(tb) != Qt::TopToolBarArea) continue;  // floating or on another side
    QRect s = standard->geometry();
    s.setWidth(standard->sizeHint().width());
    if (SitsInStandardRow(b, ToCRect(tb->geometry()), ToCRect(s))) tb->hide();
  }
}

void CMainFrame::ShowAndDockBar(Bar bar) {
  HideTopRowOptionBars();
  if (IsBarVisible(bar)) return;
  QToolBar* tb = ToolBar(bar);
  QToolBar* standard = ToolBar(Bar::kStandard);
  if (!tb || !standard) return;
  const QRect frame = rect();
  tb->show();
  // The last bar of a row stretches over it: its buttons end at its size hint.
  const QRect r = standard->geometry();
  if (r.x() + standard->sizeHint().width() >= frame.width()) return;
  // Into the Standard bar's row, right of it.
  addToolBar(Qt::TopToolBarArea, tb);
  tb->show();
}

void CMainFrame::OnResetBars() {
  const std::vector<std::pair<Bar, DockSide>> order = {
      {Bar::kStandard, DockSide::kTop},     {Bar::kManipulation, DockSide::kLeft},
      {Bar::kSegment, DockSide::kRight},    {Bar::kArc, DockSide::kRight},
      {Bar::kCurve, DockSide::kRight},      {Bar::kCircle, DockSide::kRight},
      {Bar::kPolygon, DockSide::kRight},    {Bar::kZoom, DockSide::kRight},
      {Bar::kClipArt, DockSide::kRight},    {Bar::kColour, DockSide::kRight},
      {Bar::kSelection, DockSide::kRight},  {Bar::kText, DockSide::kRight},
      {Bar::kErase, DockSide::kRight},      {Bar::kJustification, DockSide::kRight},
      {Bar::kBitmapTools, DockSide::kRight}, {Bar::kDimensionLines, DockSide::kRight},
      {Bar::kWeb, DockSide::kRight},        {Bar::kFontMaker, DockSide::kRight},
      {Bar::kLogoDatabase, DockSide::kTop}, {Bar::kEngraving, DockSide::kRight}};
  for (const auto& [b, side] : order) {
    const bool visible = IsBarVisible(b);
    DockAt(b, side);
    ShowControlBar(b, b == Bar::kClipArt ? true : visible);
  }
}

void CMainFrame::OnDefaultBars() {
  const std::vector<std::pair<Bar, DockSide>> order = {
      {Bar::kStandard, DockSide::kTop},     {Bar::kManipulation, DockSide::kLeft},
      {Bar::kSegment, DockSide::kRight},    {Bar::kArc, DockSide::kRight},
      {Bar::kCurve, DockSide::kRight},      {Bar::kCircle, DockSide::kRight},
      {Bar::kPolygon, DockSide::kRight},    {Bar::kZoom, DockSide::kRight},
      {Bar::kClipArt, DockSide::kRight},    {Bar::kColour, DockSide::kRight},
      {Bar::kSelection, DockSide::kRight},  {Bar::kText, DockSide::kRight},
      {Bar::kErase, DockSide::kRight},      {Bar::kJustification, DockSide::kRight},
      {Bar::kBitmapTools, DockSide::kRight}, {Bar::kWeb, DockSide::kRight},
      {Bar::kLogoDatabase, DockSide::kTop}, {Bar::kDimensionLines, DockSide::kRight},
      {Bar::kEngraving, DockSide::kRight}};
  for (const auto& [b, side] : order) DockAt(b, side);
  DockPalette();
  for (Bar b : {Bar::kStandard, Bar::kToolsPalette, Bar::kClipArt}) ShowControlBar(b, true);
  for (Bar b : {Bar::kSegment, Bar::kManipulation, Bar::kArc, Bar::kCurve, Bar::kCircle, Bar::kPolygon,
                Bar::kZoom, Bar::kSelection, Bar::kText, Bar::kErase, Bar::kColour, Bar::kJustification,
                Bar::kBitmapTools, Bar::kWeb, Bar::kDimensionLines, Bar::kLogoDatabase, Bar::kEngraving})
    ShowControlBar(b, false);
}

void CMainFrame::SaveBarState() {
  QStringList names;
  for (const auto& info : BarTable())
    if (info.bar != Bar::kStatusBar) names << info.name;
  names << "ToolsPaletteFrame";
  ProfileStore& p = ProgramProfile();
  p.WriteString("PavrinoCraft", "Bars", names.join(',').toStdString());
  p.WriteString("PavrinoCraft", "Layout", saveState().toBase64().toStdString());
}

bool CMainFrame::LoadBarState() {
  ProfileStore& p = ProgramProfile();
  const QString names = QString::fromStdString(p.GetString("PavrinoCraft", "Bars", ""));
  std::vector<std::string> list;
  for (const QString& n : names.split(',', Qt::SkipEmptyParts))
    if (n != "ToolsPaletteFrame") list.push_back(n.toStdString());
  if (!VerifyBarNames(list)) return false;
  const QByteArray state =
      QByteArray::fromBase64(QByteArray::fromStdString(p.GetString("PavrinoCraft", "Layout", "")));
  return !state.isEmpty() && restoreState(state);
}

void CMainFrame::SetSizePaneText(const QString& text) {
  if (auto* l = panes_[kPaneSize]) l->setText(text);
}

void CMainFrame::SetPositionPaneText(const QString& text) {
  if (auto* l = panes_[kPanePosition]) l->setText(text);
}

void CMainFrame::SetPaneEnabled(unsigned id, bool enabled) {
  if (auto it = panes_.find(id); it != panes_.end() && it->second) it->second->setEnabled(enabled);
}

bool CMainFrame::PaneEnabled(unsigned id) const {
  auto it = panes_.find(id);
  return it != panes_.end() && it->second && it->second->isEnabled();
}

QString CMainFrame::PaneText(unsigned id) const {
  auto it = panes_.find(id);
  return it == panes_.end() ? QString() : it->second->text();
}

void CMainFrame::UpdateClockPane() {
  if (!clockShown_) return;
  QLabel* clock = panes_[kPaneClock];
  if (!clock) return;
  CChildFrame* child = ActiveChild();
  if (!child) {
    clock->setText(QTime::currentTime().toString("hh:mmAP"));
    return;
  }
  long long span = static_cast<long long>(std::time(nullptr) - child->StartTime());
  if (span < 0) span = 0;
  clock->setText(QString::asprintf("%02lld:%02lld:%02lld", (span / 3600) % 24, (span / 60) % 60, span % 60));
}

void CMainFrame::OnToggleStatusBar() {
  statusShown_ = !statusShown_;
  statusBar()->setVisible(statusShown_);
  if (!statusShown_) {
    clockShown_ = false;
    if (QLabel* clock = panes_[kPaneClock]) clock->setEnabled(false);
  }
}

void CMainFrame::OnToggleClock() {
  clockShown_ = !clockShown_;
  if (QLabel* clock = panes_[kPaneClock]) clock->setEnabled(clockShown_);
  UpdateClockPane();
}

void CMainFrame::OnToolBarDialog() {
  ToolBarManagement dlg(*this);
  dlg.exec();
}

void CMainFrame::PostCommand(CommandId id) {
  QMetaObject::invokeMethod(this, [id] { Router().Execute(id); }, Qt::QueuedConnection);
}

void CMainFrame::SetPanel(unsigned message, QWidget* panel) { panels_[message] = panel; }

QWidget* CMainFrame::OpenPanel(unsigned message,
                              const std::function<QWidget*(QWidget* parent)>& factory) {
  if (QWidget* open = Panel(message)) return open;
  QWidget* panel = factory(this);
  if (!panel) return nullptr;
  if (auto* dock = qobject_cast<QDockWidget*>(panel)) {
    // A docking panel (the colour palette) sits on the main window's side and can float.
    addDockWidget(Qt::RightDockWidgetArea, dock);
  } else {
    panel->setWindowFlags(panel->windowFlags() | Qt::Tool);
  }
  panels_[message] = panel;
  panel->show();
  // A dialog opens centred on the main window; a panel that did not place
  // itself (at the place it had last time) opens over the drawing.
  if (!qobject_cast<QDockWidget*>(panel) && !qobject_cast<QDialog*>(panel) && !panel->testAttribute(Qt::WA_Moved))
    PlaceAtTopRightOf(panel, DrawingArea());
  activateWindow();
  panel->setFocus();
  if (message == kMsgColorPalette) ProgramProfile().WriteInt("Preference", "ShowColorPalette", 1);
  return panel;
}

QWidget* CMainFrame::DrawingArea() const {
  if (CChildFrame* child = ActiveChild())
    return child->DrawingView() ? static_cast<QWidget*>(child->DrawingView()) : child;
  if (mdi_) return mdi_->viewport();
  return const_cast<CMainFrame*>(this);
}

QWidget* CMainFrame::Panel(unsigned message) const {
  auto it = panels_.find(message);
  return it == panels_.end() ? nullptr : it->second.data();
}

void CMainFrame::PostClosePanel(unsigned message) {
  QMetaObject::invokeMethod(this, [this, message] { ClosePanel(message); }, Qt::QueuedConnection);
}

void CMainFrame::ClosePanel(unsigned message) {
  auto it = panels_.find(message);
  if (it == panels_.end() || !it->second) return;
  delete it->second.data();
  it->second = nullptr;
  if (message == kMsgColorPalette) ProgramProfile().WriteInt("Preference", "ShowColorPalette", 0);
  if (message == kMsgPenBrush) ProgramProfile().WriteInt("Preference", "ShowPenBrush", 0);
}

void CMainFrame::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  if (isMinimized()) {
    ClosePanel(kMsgColorPalette);  // records ShowColorPalette 0
  } else if (paletteFactory_ && !Panel(kMsgColorPalette)) {
    OpenPanel(kMsgColorPalette, paletteFactory_);  // records 1
  }
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  if (closeGuard_ && !closeGuard_()) {
    e->ignore();
    return;
  }
  if (clockTimer_) clockTimer_->stop();
  if (longTimer_) longTimer_->stop();
  for (auto& [msg, panel] : panels_) {
    delete panel.data();
    panel = nullptr;
  }
  // A cutting station keeps the bars it was set up with.
  if (!cutting::CutEnv().cutStationMode) SaveBarState();
  e->accept();
  QMainWindow::closeEvent(e);
  if (closed_) closed_();
}

}  // namespace pavrino::app
