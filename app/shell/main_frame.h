// The main window: the document windows in an MDI area, the tool bars with
// their saved layout, the status bar with its panes and clock, and the slots
// of the modeless panels.
#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "app/shell/bars.h"
#include "app/shell/command_router.h"
#include "app/shell/command_ui.h"
#include "app/shell/menu_data.h"

class QLabel;
class QMenu;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolBar;

namespace pavrino::app {

class CChildFrame;

// The Tools palette: docked at the left of the drawings (it can float);
// once it has its size (the resize flag cleared) the user cannot change it,
// but docked it follows the height of the window's side. Where that side is
// too short for one column of tools (a laptop screen), the tools fold into
// as many columns as they need, side by side, so that every tool stays in
// view; floating, they stand in one column.
class FixToolBar : public QDockWidget {
 public:
  // bar: the palette's bar, holding every tool while they fit one column.
  FixToolBar(const QString& title, QToolBar* bar, QWidget* parent);
  bool ResizeFlag() const { return resizeFlag_; }
  void ClearResizeFlag();
  // The columns the tools stand in now, the palette's bar first.
  const std::vector<QToolBar*>& Columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FitButtons();
  // The tools dealt into as many columns as the palette's height needs;
  // false when they stand as they should already.
  bool Fold();
  QToolBar* NewColumn();
  bool resizeFlag_ = true;
  std::vector<QToolBar*> columns_;
  bool folding_ = false;
};

class CMainFrame : public QMainWindow, public CommandTarget {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Creates the bars, status bar, timers and menus; false when one failed.
  bool Create();

  CommandBinder& Commands() { return *binder_; }
  QMdiArea* MdiArea() const { return mdi_; }
  // The active document window, null when none.
  CChildFrame* ActiveChild() const;
  // Where the floating panels open: the active drawing, else the empty
  // area of the drawing windows, else the main window.
  QWidget* DrawingArea() const;
  std::vector<CChildFrame*> Children() const;
  QMdiSubWindow* AddChild(CChildFrame* child);

  // Bars.
  QWidget* BarWidget(Bar bar) const;
  // The bar's buttons (the Tools palette's first column: see FixToolBar).
  QToolBar* ToolBar(Bar bar) const;
  bool IsBarVisible(Bar bar) const;
  void ShowControlBar(Bar bar, bool show);
  void EnableBars(bool enable);
  void RememberVisibleBars();
  // After printing: each bar shown or hidden as it was when remembered.
  void RestoreVisibleBars();
  bool WasBarVisible(unsigned n) const { return pavrino::app::WasBarVisible(visibleMask_, n); }
  std::uint32_t VisibleMask() const { return visibleMask_; }
  void ShowAndDockBar(Bar bar);
  void HideTopRowOptionBars();
  void OnResetBars();
  void OnDefaultBars();
  // The Tools palette docked at the left of the drawings, below the bars.
  void DockPalette();
  void SaveBarState();
  bool LoadBarState();

  // Status bar.
  void SetSizePaneText(const QString& text);
  void SetPositionPaneText(const QString& text);
  void UpdateClockPane();
  QString PaneText(unsigned id) const;
  // A pane of the status bar shown greyed (disabled) or normal.
  void SetPaneEnabled(unsigned id, bool enabled);
  bool PaneEnabled(unsigned id) const;
  bool ClockShown() const { return clockShown_; }
  bool StatusBarShown() const { return statusShown_; }

  // Runs a command after the current event has been handled.
  void PostCommand(CommandId id);

  // Menus from data: the menu bar (the document menu while a drawing is
  // active, the frame's own menu without) and the context menus of the tools.
  unsigned CurrentMenuId() const;
  void RebuildMenus();
  // A context menu resource as the program shows it (null when none of its
  // commands exists); the caller owns it.
  QMenu* BuildContextMenu(unsigned menuId, QWidget* parent = nullptr);
  void ShowContextMenu(unsigned menuId, QPoint global, QWidget* parent = nullptr);

  // Modeless panels: one slot per closing message; closing deletes the panel.
  void SetPanel(unsigned message, QWidget* panel);
  // Opens the panel of a slot unless it is open: made by the factory with the
  // frame as parent, shown beside the frame, the frame stays active. Returns
  // the panel (the open one when there was one).
  QWidget* OpenPanel(unsigned message, const std::function<QWidget*(QWidget* parent)>& factory);
  QWidget* Panel(unsigned message) const;
  void PostClosePanel(unsigned message);
  void ClosePanel(unsigned message);

  // Makes the colour palette window: the frame closes it while minimised
  // and brings it back when restored.
  void SetColorPaletteFactory(std::function<QWidget*(QWidget* parent)> f) { paletteFactory_ = std::move(f); }

  // Asked before the window closes (modified documents); false keeps it open.
  void SetCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
  // Asked before a document window closes; false keeps it open.
  void SetChildCloseGuard(std::function<bool(CChildFrame*)> guard) { childGuard_ = std::move(guard); }
  // Files dropped on the window.
  void SetDropHandler(std::function<void(const std::string&)> h) { dropHandler_ = std::move(h); }
  // Called when the window has closed.
  void SetClosedHandler(std::function<void()> h) { closed_ = std::move(h); }
  // Called when a document window becomes the active one.
  void SetChildActivated(std::function<void(CChildFrame*)> h) { childActivated_ = std::move(h); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void RegisterCommands();
  void CreateBars();
  void CreateStatusBar();
  void BindAccelerators();
  void FillMenu(QMenu* menu, const std::vector<MenuNode>& entries, unsigned contextMenu);
  void ListWindowsIn(QMenu* menu);
  void OnToggleStatusBar();
  void OnToggleClock();
  void OnToolBarDialog();
  void DockAt(Bar bar, DockSide side);

  CommandBinder* binder_;
  QMdiArea* mdi_;
  std::map<Bar, QToolBar*> toolbars_;
  FixToolBar* palette_ = nullptr;
  std::map<unsigned, QLabel*> panes_;
  QTimer* clockTimer_ = nullptr;
  QTimer* longTimer_ = nullptr;
  std::uint32_t visibleMask_ = 0;
  unsigned menuId_ = 0;
  bool statusShown_ = true;
  bool clockShown_ = true;
  std::map<unsigned, QPointer<QWidget>> panels_;
  std::function<bool()> closeGuard_;
  std::function<void()> closed_;
  std::function<bool(CChildFrame*)> childGuard_;
  std::function<void(const std::string&)> dropHandler_;
  std::function<QWidget*(QWidget*)> paletteFactory_;
  std::function<void(CChildFrame*)> childActivated_;
};

}  // namespace pavrino::app
