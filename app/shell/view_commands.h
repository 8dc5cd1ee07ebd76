// The commands a drawing window's view takes: the first target of the router
// while the window is active. Zooms, redraw, the tools that exist, and the
// Edit menu's Undo, Redo, Cut, Copy and Paste.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/shell/bars.h"
#include "app/shell/command_router.h"

class SDoc;
class SElem;
class SView;
class SViewWidget;

namespace pavrino::app {

class ViewCommands : public CommandTarget {
 public:
  // What the view asks of the main frame.
  struct Host {
    std::function<void(Bar)> showAndDockBar;  // an option bar of a tool
  };

  explicit ViewCommands(SViewWidget* widget, Host host = {});

  // Makes the commands of drawing windows known to the program before any
  // window exists, so that their menu entries, buttons and keys are there
  // from the start (greyed while no drawing is open).
  static void Declare();
  // Paces the cut simulation (milliseconds); tests put their own.
  static void (*s_simulationWait)(int milliseconds);

  // The Edit commands, also reachable without the router.
  void Copy();
  void Cut();
  void Paste();

 private:
  SView& View() const;
  SDoc& Doc() const;
  void ShowBar(Bar bar) const;
  void SwitchTool(int id, bool unlessCurrent);
  // The one-number prompt with a caption from the string table.
  double AskNumber(UINT caption, double initial) const;
  void OnSelectionTool();
  void OnSelectAll();
  // The Path menu's commands on the selection (app/view_path_commands.cpp).
  void AddPathCommands();
  void RunPathCommand(const std::function<void(SDoc&, SView&)>& body);
  // Writes the selected elements as the clipboard record; false when the user
  // cancelled. A record that could not be written leaves the elements in
  // the internal clipboard and bytes empty.
  bool WriteSelection(const std::vector<SElem*>& selected, std::vector<std::uint8_t>& bytes, bool& written);
  // Copy and Cut of the characters highlighted in the text being typed.
  void CopyTypedCharacters(bool cut);

  SViewWidget* widget_;
  Host host_;
};

// Drawing windows' commands the document takes (Save, Save As, Close).
const std::vector<CommandId>& DocumentCommandIds();

}  // namespace pavrino::app
