// Binds command ids to Qt actions: menus, tool-bar buttons and shortcuts
// trigger the router, and the router's update handlers enable, check and
// relabel the actions before a menu opens and while the program is idle.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <map>

#include "app/shell/command_router.h"

class QAction;
class QMenu;
class QTimer;

namespace pavrino::app {

class CommandBinder : public QObject {
 public:
  explicit CommandBinder(CommandRouter& router, QObject* parent = nullptr);

  // The one action of a command id (created on first use): label from the
  // menu text (with the key it shows after a tab), status prompt and tool tip
  // from the prompt, picture from the command's icon. Keys come from the
  // accelerator table (BindKeys), never from the label.
  QAction* Action(CommandId id);
  // Gives the command's action its keys, active in the window it is added to.
  void BindKeys(CommandId id, const QList<QKeySequence>& keys);
  bool Has(CommandId id) const { return actions_.count(id) != 0; }
  // Runs the update handlers of every bound command.
  void UpdateAll();
  void UpdateMenu(QMenu* menu);
  // Idle refresh of tool-bar buttons.
  void StartIdleUpdates(int intervalMs = 250);

  // "&Nouveau\tCtrl+N" -> ("&Nouveau", "Ctrl+N").
  static std::pair<QString, QString> SplitMenuText(const QString& text);
  // "prompt\ntip" -> (prompt, tip); without "\n" the tip is the prompt.
  static std::pair<QString, QString> SplitPrompt(const QString& text);

 private:
  void Apply(QAction* a, const CmdUI& ui);
  CommandRouter& router_;
  std::map<CommandId, QAction*> actions_;
  QTimer* idle_ = nullptr;
};

}  // namespace pavrino::app
