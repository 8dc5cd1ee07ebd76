// Menus and accelerator tables as data (data/menus/*.menu; the format is
// described in data/menus/README.md). A menu resource is a tree of popups,
// commands and separators; an accelerator table binds keys to commands. What
// the program shows is the tree pruned to the commands that exist: entries of
// commands nobody handles are left out, and so are the separators and popups
// that leaves without purpose. No Qt here, so the data is tested headless.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/command_router.h"

namespace pavrino::app {

struct MenuNode {
  enum class Kind { kCommand, kSeparator, kPopup };
  Kind kind = Kind::kCommand;
  CommandId id = 0;        // kCommand: the command
  unsigned titleId = 0;    // kPopup: string id of its title
  int line = 0;            // where it stands in its file (messages)
  std::vector<MenuNode> children;  // kPopup
};

struct Accelerator {
  std::string keys;  // portable key text: "Ctrl+Z", "F4", "Shift+F2", "PgUp"
  CommandId id = 0;
};

struct MenuData {
  std::map<unsigned, std::vector<MenuNode>> menus;  // resource id -> its entries
  std::map<unsigned, std::vector<Accelerator>> accelerators;  // table id -> keys
};

// Adds the menus and tables of one file's text to data. False with a message
// naming the line on the first error; data then holds what came before it.
bool ParseMenuData(std::string_view text, MenuData& data, std::string& error);

// The program's menus: every *.menu file of the data folder's menus/, read
// once (in name order). A file that does not parse is logged and skipped.
const MenuData& ProgramMenus();
// Reads the files again (tests point the data folder elsewhere).
void ReloadProgramMenus();

// The entries whose commands keep(id) accepts; separators at either end of a
// popup and doubled ones are dropped, and popups left empty.
std::vector<MenuNode> PruneMenu(const std::vector<MenuNode>& entries,
                                const std::function<bool(CommandId)>& keep);

// Every command id the entries name, popups included, in order.
std::vector<CommandId> MenuCommands(const std::vector<MenuNode>& entries);

// Resource ids of the program's menus.
inline constexpr unsigned kFrameMenu = 1;       // no document window open
inline constexpr unsigned kDocumentMenu = 2029; // a drawing is active
inline constexpr unsigned kAcceleratorTable = 1;

// The text a command shows in a context menu: string menu x 100000 + command
// when a table has one, else the command's menu text (100000 + command).
unsigned ContextMenuTextId(unsigned menuId, CommandId id);

}  // namespace pavrino::app
