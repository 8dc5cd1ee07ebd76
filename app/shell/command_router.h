// Command ids and their routing. Menus, tool bars and accelerators send a
// command id; the router offers it to the command targets of the active
// window in order (view, document, child frame, main frame, application)
// and the first target with a handler takes it. Before a menu opens and while
// the program is idle, update handlers decide whether each command is enabled,
// checked and how it is labelled. No Qt here, so the routing is tested headless.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pavrino::app {

using CommandId = unsigned int;

// The state an update handler fills in for one command.
struct CmdUI {
  CommandId id = 0;
  bool enabled = true;
  bool checked = false;
  bool checkable = false;            // an update handler set the check state
  std::optional<std::string> text;  // new label (UTF-8) when set

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) {
    checked = on;
    checkable = true;
  }
  void SetText(std::string t) { text = std::move(t); }
};

// Something that can take commands: registers handlers by id or id range.
// Registering a handler also makes the command known to the program (see
// CommandRouter::Declare): its menu entries, buttons and keys appear.
class CommandTarget {
 public:
  using Handler = std::function<void(CommandId)>;
  using UpdateHandler = std::function<void(CmdUI&)>;

  virtual ~CommandTarget() = default;

  void OnCommand(CommandId id, std::function<void()> fn);
  void OnCommandRange(CommandId first, CommandId last, Handler fn);
  void OnUpdate(CommandId id, UpdateHandler fn);
  void OnUpdateRange(CommandId first, CommandId last, UpdateHandler fn);

  bool HasCommand(CommandId id) const;
  bool HasUpdate(CommandId id) const;
  // Runs the handler; false when this target has none for the id.
  bool Execute(CommandId id);
  // Runs the update handler; false when this target has none for the id.
  bool Update(CmdUI& ui);

 private:
  struct Range {
    CommandId first, last;
  };
  const Handler* FindHandler(CommandId id) const;
  const UpdateHandler* FindUpdate(CommandId id) const;

  std::map<CommandId, Handler> handlers_;
  std::vector<std::pair<Range, Handler>> rangeHandlers_;
  std::map<CommandId, UpdateHandler> updates_;
  std::vector<std::pair<Range, UpdateHandler>> rangeUpdates_;
};

// Offers commands to the chain of targets of the moment. The chain is asked
// for at every call, so it follows the active window; null entries (no view,
// no document) are skipped.
class CommandRouter {
 public:
  using ChainProvider = std::function<std::vector<CommandTarget*>()>;

  void SetChain(ChainProvider provider) { chain_ = std::move(provider); }
  std::vector<CommandTarget*> Chain() const;

  // Runs the first handler along the chain; false when nobody takes the id.
  // What is set with SetBeforeCommand runs first.
  bool Execute(CommandId id);

  // Runs before every command, ahead of the check that it is available: a
  // drag under way in a drawing ends there, and a gesture waiting for a
  // click is given up, so that the command finds the drawing as the drag
  // leaves it and without what the gesture put in.
  void SetBeforeCommand(std::function<void(CommandId)> fn) { before_ = std::move(fn); }
  void BeforeCommand(CommandId id) const {
    if (before_) before_(id);
  }

  // The first update handler along the chain decides. Without any, a command
  // is enabled exactly when some target along the chain handles it.
  CmdUI Update(CommandId id) const;

  // The commands the program has: those some target has a handler for, or
  // will have once its window exists (drawing windows declare theirs at
  // start-up). Menus, bars and keys show only declared commands.
  void Declare(CommandId id) { declared_.insert(id); }
  bool IsDeclared(CommandId id) const { return declared_.count(id) != 0; }
  const std::set<CommandId>& Declared() const { return declared_; }

  // Commands held back whatever their handlers say: those of menus greyed
  // while an edit runs, which their keys must not reach either. An empty
  // set holds nothing; with `lasting` given, the hold lapses once it says
  // false (the drawing of the edit closed).
  void Hold(std::set<CommandId> ids, std::function<bool()> lasting = {}) {
    held_ = std::move(ids);
    lasting_ = std::move(lasting);
  }
  bool IsHeld(CommandId id) const { return held_.count(id) != 0 && (!lasting_ || lasting_()); }

 private:
  ChainProvider chain_;
  std::function<void(CommandId)> before_;
  std::set<CommandId> declared_;
  std::set<CommandId> held_;
  std::function<bool()> lasting_;
};

// The program's router (menus, bars and accelerators of the main window).
CommandRouter& Router();

// Standard command ids used by the shell.
namespace cmd {
inline constexpr CommandId kFileNew = 57600;
inline constexpr CommandId kFileOpen = 57601;
inline constexpr CommandId kFileClose = 57602;
inline constexpr CommandId kFileSave = 57603;
inline constexpr CommandId kFileSaveAs = 57604;
inline constexpr CommandId kFilePrintSetup = 57606;
inline constexpr CommandId kFilePrint = 57607;
inline constexpr CommandId kFileMruFirst = 57616;
inline constexpr CommandId kFileMruLast = 57631;
inline constexpr CommandId kEditUndo = 57643;
inline constexpr CommandId kEditRedo = 33040;
inline constexpr CommandId kEditCut = 57635;
inline constexpr CommandId kEditCopy = 57634;
inline constexpr CommandId kEditPaste = 57637;
inline constexpr CommandId kAppExit = 57665;
inline constexpr CommandId kAppAbout = 57664;
inline constexpr CommandId kHelpTopics = 57667;
inline constexpr CommandId kHelp = 57670;
inline constexpr CommandId kWindowCascade = 57650;
inline constexpr CommandId kWindowTile = 57651;
inline constexpr CommandId kCloseAll = 33209;
inline constexpr CommandId kTipStartup = 2019;
inline constexpr CommandId kTipOfTheDay = 2020;
inline constexpr CommandId kToggleStatusBar = 59393;
inline constexpr CommandId kToggleClock = 33050;
inline constexpr CommandId kToggleRulers = 33048;
inline constexpr CommandId kGuideLines = 33222;
inline constexpr CommandId kRemoveGuideLines = 33458;
inline constexpr CommandId kToolBarDialog = 33410;
inline constexpr CommandId kResetBars = 33246;
inline constexpr CommandId kDefaultBars = 33264;
inline constexpr CommandId kJustificationBar = 33291;
inline constexpr CommandId kToggleColorPalette = 33047;
inline constexpr CommandId kPenBrush = 33288;
inline constexpr CommandId kBitmapEdit = 33127;
inline constexpr CommandId kContourCut = 33448;
inline constexpr CommandId kDeselectAll = 33091;
}  // namespace cmd

// Menu item texts live in the string tables under this base plus the command
// id; the command id itself holds the status-bar prompt ("prompt\ntool tip").
inline constexpr unsigned int kMenuTextBase = 100000;

}  // namespace pavrino::app
