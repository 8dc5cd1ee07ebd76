/*
 * Turns indented text into menu trees and accelerator tables, keeps one merged set for the
 * program, and cuts trees down to the commands a caller accepts. ParseMenuData goes through the
 * text line by line with a stack of open popups and fills a MenuData. ProgramMenus runs it over
 * the files on first use, merges the results under a mutex and hands out a reference to the shared
 * set; ReloadProgramMenus only clears the loaded flag, so the reading waits for the next
 * ProgramMenus call. PruneMenu and MenuCommands recurse over a tree and leave it unchanged.
 */
#include "app/shell/menu_data.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/shell/error_log.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits on runs of spaces.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    const std::size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    s.remove_prefix(start);
    const std::size_t end = s.find(' ');
    out.push_back(s.substr(0, end));
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return out;
}

// Accepts a whole word of decimal digits from 1 to 4294967295; on failure out keeps its value. Ten
// digits fit the 64-bit v, so 4294967296 is read in full and refused by the range test instead of
// wrapping to 0.
bool Number(std::string_view s, unsigned& out) {
  if (s.empty() || s.size() > 10) return false;
  unsigned long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v == 0 || v > 0xFFFFFFFFull) return false;
  out = static_cast<unsigned>(v);
  return true;
}

// One level of nesting during a parse. The children pointer leads into the tree being built, so
// the vector holding that popup's node must not grow while the level is open.
struct Open {
  int indent;       // of the popup's own line (0 for the menu)
  std::vector<MenuNode>* children;
  int childIndent;  // of its entries, -1 until the first
};

// Blank lines are kept so that the caller's count matches the file: three lines with an empty one
// in the middle give three views. The views point into text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

bool ParseMenuData(std::string_view text, MenuData& data, std::string& error) {
  enum class Block { kNone, kMenu, kAccelerators } block = Block::kNone;
  std::vector<Open> stack;            // open popups (the menu itself at the bottom)
  std::vector<Accelerator>* accels = nullptr;
  int accelIndent = -1;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  for (std::string_view line : Lines(text)) {
    ++lineNo;
    // Cut before the tab test, so a tab inside a remark does no harm; it also means that the keys
    // of an accelerator cannot contain this character.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (Trim(line).empty()) continue;
    if (line.find('\t') != std::string_view::npos) return fail("tab character (indent with spaces)");
    const int indent = static_cast<int>(line.find_first_not_of(' '));
    const std::vector<std::string_view> words = Words(line);
    if (indent == 0) {
      unsigned id = 0;
      if (words.size() != 2 || !Number(words[1], id)) return fail("expected \"menu <id>\" or \"accelerators <id>\"");
      stack.clear();
      accels = nullptr;
      accelIndent = -1;
      if (words[0] == "menu") {
        if (data.menus.count(id)) return fail("menu " + std::to_string(id) + " defined twice");
        block = Block::kMenu;
        stack.push_back({0, &data.menus[id], -1});
      } else if (words[0] == "accelerators") {
        if (data.accelerators.count(id)) return fail("accelerators " + std::to_string(id) + " defined twice");
        block = Block::kAccelerators;
        accels = &data.accelerators[id];
      } else {
        return fail("unknown block \"" + std::string(words[0]) + "\"");
      }
      continue;
    }
    if (block == Block::kNone) return fail("entry outside a menu");
    if (block == Block::kAccelerators) {
      if (accelIndent < 0) accelIndent = indent;
      if (indent != accelIndent) return fail("accelerators are not nested");
      unsigned id = 0;
      if (words.size() != 2 || !Number(words[1], id)) return fail("expected \"<keys> <command id>\"");
      accels->push_back({std::string(words[0]), id});
      continue;
    }
    // Menu entries: close the popups this line is not inside.
    while (stack.size() > 1 && indent <= stack.back().indent) stack.pop_back();
    // With a popup at indent 2 and its entries at 4, a line at 2 has closed the popup and becomes
    // its sibling; a line at 3 is still inside it and fails below, as 3 is not 4.
    Open& parent = stack.back();
    if (parent.childIndent < 0) parent.childIndent = indent;
    if (indent != parent.childIndent) return fail("indentation does not match the entries above it");
    std::vector<MenuNode>& siblings = *parent.children;
    MenuNode node;
    node.line = lineNo;
    if (words.size() == 1 && words[0] == "-") {
      node.kind = MenuNode::Kind::kSeparator;
    } else if (words.size() == 2 && words[0] == "popup") {
      node.kind = MenuNode::Kind::kPopup;
      if (!Number(words[1], node.titleId)) return fail("popup needs the string id of its title");
    } else if (words.size() == 1) {
      node.kind = MenuNode::Kind::kCommand;
      if (!Number(words[0], node.id)) return fail("not a command id: \"" + std::string(words[0]) + "\"");
    } else {
      return fail("expected a command id, \"-\" or \"popup <title id>\"");
    }
    siblings.push_back(std::move(node));
    // Points at the stored node, as the local one has been moved from. The pointer holds because
    // siblings can grow again only after a line at this indent has popped the level.
    if (siblings.back().kind == MenuNode::Kind::kPopup) stack.push_back({indent, &siblings.back().children, -1});
  }
  return true;
}

namespace {

std::mutex g_menusLock;
bool g_menusLoaded = false;
MenuData g_menus;

}  // namespace

// The lock covers the loading, not the caller's use of the returned reference. A folder that
// cannot be read gives an empty set, which is kept until a reload.
const MenuData& ProgramMenus() {
  std::lock_guard<std::mutex> lock(g_menusLock);
  if (g_menusLoaded) return g_menus;
  g_menusLoaded = true;
  g_menus = MenuData();
  const std::filesystem::path folder = ProgramDataDir() / "menus";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".menu") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Parsed apart from the shared set, because a failed parse leaves behind what came before the
    // error; this way a bad file adds nothing.
    MenuData one;
    std::string error;
    if (!ParseMenuData(text.str(), one, error)) {
      ErrorLog::LogError(file.filename().string() + ", " + error);
      continue;
    }
    // A menu id found in two files keeps the entries of the first by name, while accelerator
    // tables with the same id are joined in file order.
    for (auto& [id, entries] : one.menus) g_menus.menus.emplace(id, std::move(entries));
    for (auto& [id, keys] : one.accelerators) {
      auto& table = g_menus.accelerators[id];
      table.insert(table.end(), keys.begin(), keys.end());
    }
  }
  return g_menus;
}

// References handed out earlier stay bound to the same object, whose contents the next
// ProgramMenus call replaces; pointers to its nodes must not be kept across that.
void ReloadProgramMenus() {
  std::lock_guard<std::mutex> lock(g_menusLock);
  g_menusLoaded = false;
}

std::vector<MenuNode> PruneMenu(const std::vector<MenuNode>& entries, const std::function<bool(CommandId)>& keep) {
  std::vector<MenuNode> out;
  for (const MenuNode& n : entries) {
    switch (n.kind) {
      case MenuNode::Kind::kCommand:
        if (keep(n.id)) out.push_back(n);
        break;
      // For 10, -, 11, -, 12 with 11 refused, the second separator finds the first at the back and
      // is dropped, leaving 10, -, 12.
      case MenuNode::Kind::kSeparator:
        // Only between two entries that stay.
        if (!out.empty() && out.back().kind != MenuNode::Kind::kSeparator) out.push_back(n);
        break;
      case MenuNode::Kind::kPopup: {
        MenuNode popup = n;
        popup.children = PruneMenu(n.children, keep);
        // A pruned list cannot consist of separators alone, so one that is not empty leads to at
        // least one command.
        if (!popup.children.empty()) out.push_back(std::move(popup));
        break;
      }
    }
  }
  if (!out.empty() && out.back().kind == MenuNode::Kind::kSeparator) out.pop_back();
  return out;
}

std::vector<CommandId> MenuCommands(const std::vector<MenuNode>& entries) {
  std::vector<CommandId> out;
  for (const MenuNode& n : entries) {
    if (n.kind == MenuNode::Kind::kCommand) out.push_back(n.id);
    if (n.kind == MenuNode::Kind::kPopup) {
      const auto inner = MenuCommands(n.children);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

unsigned ContextMenuTextId(unsigned menuId, CommandId id) {
  // Computed in 64 bits so that a large menu id cannot wrap onto another string: menu 2029 with
  // command 57 asks for 202900057, and falls back to the shared menu text when no such string
  // exists.
  const unsigned long long own = static_cast<unsigned long long>(menuId) * 100000ull + id;
  if (own <= 0xFFFFFFFFull && HasStringId(static_cast<UINT>(own))) return static_cast<unsigned>(own);
  return kMenuTextBase + id;
}

}  // namespace pavrino::app
