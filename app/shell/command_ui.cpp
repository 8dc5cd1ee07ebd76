/*
 * Keeps one QAction per command id, sends its triggers to the router and brings the router's state
 * back to it. An action is built on first request and cached. A trigger runs the before-command
 * hook, asks for fresh state, executes the command and refreshes the cached actions. The same
 * refresh runs from a timer, while a single menu is refreshed through the ids its actions carry as
 * data.
 */
#include "app/shell/command_ui.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

#include "app/shell/command_pictures.h"
#include "app/shell/texts.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

CommandBinder::CommandBinder(CommandRouter& router, QObject* parent)
    : QObject(parent), router_(router) {}

std::pair<QString, QString> CommandBinder::SplitMenuText(const QString& text) {
  const int tab = text.indexOf('\t');
  if (tab < 0) return {text, QString()};
  return {text.left(tab), text.mid(tab + 1)};
}

std::pair<QString, QString> CommandBinder::SplitPrompt(const QString& text) {
  const int nl = text.indexOf('\n');
  if (nl < 0) return {text, text};
  return {text.left(nl), text.mid(nl + 1)};
}

QAction* CommandBinder::Action(CommandId id) {
  if (auto it = actions_.find(id); it != actions_.end()) return it->second;
  auto* a = new QAction(this);
  const auto [prompt, tip] = SplitPrompt(QText(id));
  const QString menu = QString::fromStdString(MenuText(id));
  if (!menu.isEmpty())
    a->setText(menu);
  else
    a->setText(tip.isEmpty() ? QString::number(id) : tip);
  a->setStatusTip(prompt);
  // The menu text serves when the prompt is empty or ends at its line break: "&Ouvrir\tCtrl+O"
  // gives the tool tip "Ouvrir".
  a->setToolTip(tip.isEmpty() ? SplitMenuText(a->text()).first.remove('&') : tip);
  const QIcon icon = CommandPicture(id);
  if (!icon.isNull()) a->setIcon(icon);
  a->setIconVisibleInMenu(false);  // menus show texts only
  // UpdateMenu reads the id back from here.
  a->setData(id);
  connect(a, &QAction::triggered, this, [this, id] {
    // The state may have changed since the last idle update, and changes
    // again when a drag under way ends first.
    router_.BeforeCommand(id);
    if (!router_.Update(id).enabled) return;
    router_.Execute(id);
    // Shows new checks and labels at once instead of at the next timer tick.
    UpdateAll();
  });
  actions_[id] = a;
  return a;
}

void CommandBinder::BindKeys(CommandId id, const QList<QKeySequence>& keys) {
  QAction* a = Action(id);
  // Replaces the keys set earlier; it does not add to them.
  a->setShortcuts(keys);
  a->setShortcutContext(Qt::WindowShortcut);
}

void CommandBinder::Apply(QAction* a, const CmdUI& ui) {
  if (a->isEnabled() != ui.enabled) a->setEnabled(ui.enabled);
  // Checkable is only turned on here. A later state without a check leaves the action checkable
  // but unchecked.
  if (ui.checkable && !a->isCheckable()) a->setCheckable(true);
  if (a->isCheckable() && a->isChecked() != ui.checked) a->setChecked(ui.checked);
  if (ui.text) {
    const QString text = QString::fromStdString(*ui.text);
    if (a->text() != text) a->setText(text);
    // An entry relabelled to nothing (an unused recent-file slot) is not shown.
    a->setVisible(!SplitMenuText(text).first.isEmpty());
  }
}

void CommandBinder::UpdateAll() {
  for (auto& [id, a] : actions_) Apply(a, router_.Update(id));
}

void CommandBinder::UpdateMenu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    bool ok = false;
    const CommandId id = a->data().toUInt(&ok);
    // Separators and other actions without a numeric id fail the conversion and are left alone.
    if (ok && id) Apply(a, router_.Update(id));
  }
}

void CommandBinder::StartIdleUpdates(int intervalMs) {
  // A later call only restarts the timer with the new interval, so the timeout is never connected
  // twice.
  if (!idle_) {
    idle_ = new QTimer(this);
    connect(idle_, &QTimer::timeout, this, [this] { UpdateAll(); });
  }
  idle_->start(intervalMs);
}

}  // namespace pavrino::app
