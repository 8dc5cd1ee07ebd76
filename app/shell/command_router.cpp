/*
 * Keeps command handlers by id or id range in each target and sends a command to the first target
 * in the chain that has one. Registering a command handler also declares its ids to the shared
 * router. Update handlers are looked up separately and decide how a command is shown.
 */
#include "app/shell/command_router.h"

namespace pavrino::app {

void CommandTarget::OnCommand(CommandId id, std::function<void()> fn) {
  handlers_[id] = [fn = std::move(fn)](CommandId) { fn(); };
  Router().Declare(id);
}

void CommandTarget::OnCommandRange(CommandId first, CommandId last, Handler fn) {
  rangeHandlers_.push_back({{first, last}, std::move(fn)});
  // The id >= first test ends the loop should ++id wrap round to a smaller value.
  for (CommandId id = first; id >= first && id <= last; ++id) Router().Declare(id);
}

void CommandTarget::OnUpdate(CommandId id, UpdateHandler fn) { updates_[id] = std::move(fn); }

void CommandTarget::OnUpdateRange(CommandId first, CommandId last, UpdateHandler fn) {
  rangeUpdates_.push_back({{first, last}, std::move(fn)});
}

// An exact id beats a range, and of overlapping ranges the one registered first wins. The pointer
// leads into the containers, so a later registration can invalidate it.
const CommandTarget::Handler* CommandTarget::FindHandler(CommandId id) const {
  if (auto it = handlers_.find(id); it != handlers_.end()) return &it->second;
  for (const auto& [r, fn] : rangeHandlers_)
    if (id >= r.first && id <= r.last) return &fn;
  return nullptr;
}

const CommandTarget::UpdateHandler* CommandTarget::FindUpdate(CommandId id) const {
  if (auto it = updates_.find(id); it != updates_.end()) return &it->second;
  for (const auto& [r, fn] : rangeUpdates_)
    if (id >= r.first && id <= r.last) return &fn;
  return nullptr;
}

bool CommandTarget::HasCommand(CommandId id) const { return FindHandler(id) != nullptr; }
bool CommandTarget::HasUpdate(CommandId id) const { return FindUpdate(id) != nullptr; }

bool CommandTarget::Execute(CommandId id) {
  const Handler* h = FindHandler(id);
  if (!h) return false;
  // Copy: the handler may replace its own registration or destroy the target.
  Handler fn = *h;
  fn(id);
  return true;
}

bool CommandTarget::Update(CmdUI& ui) {
  const UpdateHandler* h = FindUpdate(ui.id);
  if (!h) return false;
  (*h)(ui);
  return true;
}

std::vector<CommandTarget*> CommandRouter::Chain() const {
  std::vector<CommandTarget*> out;
  if (!chain_) return out;
  for (CommandTarget* t : chain_())
    if (t) out.push_back(t);
  return out;
}

bool CommandRouter::Execute(CommandId id) {
  BeforeCommand(id);
  // Returns straight after a handler ran, so the later pointers, which it may have made stale, are
  // not touched.
  for (CommandTarget* t : Chain())
    if (t->Execute(id)) return true;
  return false;
}

CmdUI CommandRouter::Update(CommandId id) const {
  CmdUI ui;
  ui.id = id;
  const auto chain = Chain();
  // The first update handler decides, even when an earlier target would execute the command; a
  // held command is disabled whatever that handler set.
  for (CommandTarget* t : chain)
    if (t->Update(ui)) {
      if (IsHeld(id)) ui.enabled = false;
      return ui;
    }
  bool handled = false;
  for (CommandTarget* t : chain)
    if (t->HasCommand(id)) {
      handled = true;
      break;
    }
  ui.enabled = handled && !IsHeld(id);
  return ui;
}

CommandRouter& Router() {
  static CommandRouter router;
  return router;
}

}  // namespace pavrino::app
