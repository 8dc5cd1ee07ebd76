// Menus and keys from data, the pictures and texts of the commands, and the
// view's commands as the main window offers them.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest/QTest>
#include <fstream>
#include <map>
#include <set>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/shell/main_frame.h"
#include "app/shell/menu_data.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "app/testing/window_texts.h"
#include "path/path.h"
#include "tools/tool.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace menus_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- the data

TEST(MenuData, ParsesNestedPopupsSeparatorsAndKeys) {
  // Holds both kinds of block, a comment on its own line and one after an entry, and a blank line
  // between blocks. The leading blanks alone say what belongs to what: 33403 sits two blanks
  // deeper than popup 91020 and so becomes its child, while 57665 returns to the level of 57600.
  const char* text =
      "# comment\n"
      "menu 2029\n"
      "  popup 91000   # File\n"
      "    57600\n"
      "    -\n"
      "    popup 91020\n"
      "      33403\n"
      "    57665\n"
      "  popup 91001\n"
      "    57643\n"
      "\n"
      "menu 2182\n"
      "  33112\n"
      "accelerators 1\n"
      "  Ctrl+Z 57643\n"
      "  F4     33111\n";
  MenuData data;
  std::string error;
  ASSERT_TRUE(ParseMenuData(text, data, error)) << error;
  // The count is asserted before the lookup because the subscript adds an empty menu for an absent
  // id, which would hide that the block was never read.
  ASSERT_EQ(data.menus.count(2029), 1u);
  const auto& bar = data.menus[2029];
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[0].kind, MenuNode::Kind::kPopup);
  EXPECT_EQ(bar[0].titleId, 91000u);
  // The four children are 57600, the separator, popup 91020 and 57665. The nested 33403 counts
  // inside its own popup, not here.
  ASSERT_EQ(bar[0].children.size(), 4u);
  EXPECT_EQ(bar[0].children[1].kind, MenuNode::Kind::kSeparator);
  EXPECT_EQ(bar[0].children[2].titleId, 91020u);
  // MenuCommands flattens the tree in reading order and goes into nested popups, so 33403 comes
  // between 57600 and 57665. Separators and popup titles add nothing to the list.
  EXPECT_EQ(MenuCommands(bar), (std::vector<CommandId>{57600, 33403, 57665, 57643}));
  EXPECT_EQ(MenuCommands(data.menus[2182]), std::vector<CommandId>{33112});
  ASSERT_EQ(data.accelerators[1].size(), 2u);
  EXPECT_EQ(data.accelerators[1][1].keys, "F4");
  EXPECT_EQ(data.accelerators[1][1].id, 33111u);
}

TEST(MenuData, RefusesMalformedTextNamingTheLine) {
  struct Case {
    const char* what;
    const char* text;
    int line;
  };
  // The two sibling cases fix the indentation rule: the first child sets the level for the rest.
  // After a child at four blanks, one at six is refused because a command can't have children;
  // after a child at six, one at four is refused although it is still deeper than its popup at
  // two.
  const Case cases[] = {
      {"entry outside a menu", "  57600\n", 1},
      {"tab indentation", "menu 1\n\t57600\n", 2},
      {"not a number", "menu 1\n  popup 9\n    New\n", 3},
      {"popup without title", "menu 1\n  popup\n", 2},
      {"id zero", "menu 1\n  popup 9\n    0\n", 3},
      {"id too large", "menu 1\n  popup 9\n    99999999999\n", 3},
      {"deeper than its siblings", "menu 1\n  popup 9\n    57600\n      57601\n", 4},
      {"less deep than its siblings", "menu 1\n  popup 9\n      57600\n    57601\n", 4},
      {"unknown block", "menus 1\n", 1},
      {"menu twice", "menu 1\n  popup 9\nmenu 1\n", 3},
      {"nested keys", "accelerators 1\n  F4 33111\n    F5 33093\n", 3},
      {"key without command", "accelerators 1\n  F4\n", 2},
  };
  for (const Case& c : cases) {
    MenuData data;
    std::string error;
    EXPECT_FALSE(ParseMenuData(c.text, data, error)) << c.what;
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.what << ": " << error;
  }
}

TEST(MenuData, PruningDropsAbsentCommandsLoneSeparatorsAndEmptyPopups) {
  MenuData data;
  std::string error;
  // Popup 1 gathers the awkward places for a separator: first, doubled, last, and last inside a
  // nested popup. Popup 3 holds a single command, so it shows what happens to a popup whose
  // content goes away entirely.
  ASSERT_TRUE(ParseMenuData("menu 5\n"
                            "  popup 1\n"
                            "    -\n"
                            "    10\n"
                            "    -\n"
                            "    -\n"
                            "    11\n"
                            "    popup 2\n"
                            "      12\n"
                            "      -\n"
                            "    13\n"
                            "    -\n"
                            "  popup 3\n"
                            "    14\n",
                            data, error))
      << error;
  struct Case {
    std::set<CommandId> present;
    std::string shape;  // popups in (), separators as |
  };
  // Writes a menu tree as one short string, so that a case compares the whole structure at once
  // and a failure prints both shapes in readable form.
  auto shape = [](const std::vector<MenuNode>& nodes) {
    // The recursion goes through a std::function because a lambda can't call itself by name. It
    // captures that variable by reference, which holds since it is only called while the variable
    // is alive.
    std::function<std::string(const std::vector<MenuNode>&)> f = [&](const std::vector<MenuNode>& ns) {
      std::string s;
      for (const MenuNode& n : ns) {
        if (!s.empty()) s += ' ';
        if (n.kind == MenuNode::Kind::kSeparator) s += '|';
        if (n.kind == MenuNode::Kind::kCommand) s += std::to_string(n.id);
        if (n.kind == MenuNode::Kind::kPopup) s += "(" + f(n.children) + ")";
      }
      return s;
    };
    return f(nodes);
  };
  // With 11 and 13 present, popup 1 loses 10, and the three separators before 11 then stand at the
  // start and go too; popup 2 has lost 12 and vanishes, the last separator follows, and "(11 13)"
  // is left. With 10 and 13, the separators between them shrink to one. With 12 alone both
  // enclosing popups stay, giving "((12))".
  const Case cases[] = {
      {{10, 11, 12, 13, 14}, "(10 | 11 (12) 13) (14)"},
      {{11, 13}, "(11 13)"},
      {{10, 13}, "(10 | 13)"},
      {{12}, "((12))"},
      {{14}, "(14)"},
      {{}, ""},
  };
  // The cases share one parsed tree, and a later case needs commands that an earlier one dropped:
  // 10 is absent in the second and present in the third. Pruning must therefore return a new tree
  // and leave its input as it was.
  for (const Case& c : cases)
    EXPECT_EQ(shape(PruneMenu(data.menus[5], [&](CommandId id) { return c.present.count(id) != 0; })), c.shape);
}

// Every table of one language, read from the files (no fallback between them).
std::map<unsigned, std::string> Table(const char* lang) {
  std::map<unsigned, std::string> out;
  for (const auto& e : fs::directory_iterator(ProgramDataDir() / "strings")) {
    const std::string name = e.path().filename().string();
    // The ending, such as ".fr.tsv", is seven characters for a two-letter language. The length is
    // tested first because the unsigned subtraction would wrap on a shorter name and substr would
    // throw.
    if (name.size() < 7 || name.substr(name.size() - 7) != std::string(".") + lang + ".tsv") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // emplace doesn't overwrite, so an id met twice keeps the text that was read first.
    for (auto& entry : ParseStringTable(text)) out.emplace(entry.id, entry.text.ToUtf8());
  }
  return out;
}

// Checks the data files that come with the program rather than a text written here: the menus the
// program asks for by number, the order of the document menu, a title in each language for every
// popup, and no key given to two commands.
TEST(MenuData, ShippedMenusHaveEveryResourceAndTitlesInBothLanguages) {
  ReloadProgramMenus();
  const MenuData& data = ProgramMenus();
  for (unsigned id : {1u, 2029u})
    EXPECT_EQ(data.menus.count(id), 1u) << id;
  // These fourteen ids are the context menus that the tests below open through BuildContextMenu,
  // so a gap in the range would leave one of them with nothing to show.
  for (unsigned id = 2169; id <= 2182; ++id) EXPECT_EQ(data.menus.count(id), 1u) << id;
  // The document menu's popups, in order.
  std::vector<unsigned> titles;
  for (const MenuNode& n : data.menus.at(2029)) titles.push_back(n.titleId);
  EXPECT_EQ(titles, (std::vector<unsigned>{91000, 91001, 91002, 91003, 91004, 91005, 91006, 91007, 91008, 91009,
                                           91010}));
  const auto fr = Table("fr"), en = Table("en");
  EXPECT_EQ(fr.at(91006), "&Outils");
  EXPECT_EQ(en.at(91006), "&Tools");
  // Walks into nested popups as well, and looks each title up in both tables separately. Since
  // Table mixes no languages, a title translated only once fails here instead of being covered by
  // the other language.
  std::function<void(const std::vector<MenuNode>&)> titlesOf = [&](const std::vector<MenuNode>& nodes) {
    for (const MenuNode& n : nodes) {
      if (n.kind != MenuNode::Kind::kPopup) continue;
      EXPECT_TRUE(fr.count(n.titleId) && en.count(n.titleId)) << "popup title " << n.titleId;
      titlesOf(n.children);
    }
  };
  for (const auto& [id, nodes] : data.menus) titlesOf(nodes);
  // One command per key.
  std::set<std::string> keys;
  // Each key passes through QKeySequence before it is compared, so two spellings of the same key
  // count as one: "Shift+Ctrl+Z" and "Ctrl+Shift+Z" give the same string. insert reports false in
  // its second member when that string is already in the set.
  for (const Accelerator& a : data.accelerators.at(1))
    EXPECT_TRUE(keys.insert(QKeySequence::fromString(QString::fromStdString(a.keys)).toString().toStdString()).second)
        << a.keys;
  EXPECT_EQ(keys.count("F4"), 1u);
}

// ---------------------------------------------------------------- the window

CChildFrame* NewDrawing(COstravineApp& app) {
  // The answer to the dialog has to be set up before the command runs, because the command opens
  // the dialog modally and doesn't return until it is closed. The unit is chosen first, so 200 and
  // 100 are typed with millimetres already selected.
  WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
    d->UnitButton(PageUnit::kMm)->click();
    d->WidthEdit()->setText("200");
    d->HeightEdit()->setText("100");
    d->accept();
  });
  app.OnNewDrawing();
  // Lets the events that the new window has queued run before the active child is asked for. The
  // result can be null, which is why the callers assert it before they go on.
  QApplication::processEvents();
  return app.MainFrame()->ActiveChild();
}

// The cast is unchecked: it holds only for a child whose document is an SDocDocument, as with the
// ones NewDrawing makes.
SDoc& DocOf(CChildFrame* child) { return static_cast<SDocDocument&>(child->Document()).Doc(); }

// "Title>Sub>Entry" paths (titles without '&') of the commands of a menu bar.
std::map<CommandId, std::string> MenuPaths(QMenuBar* bar) {
  std::map<CommandId, std::string> out;
  // Carries the path of titles down the recursion and records a path only at a command. Separators
  // and hidden entries are passed over, but greyed ones are kept, so the result tells what is
  // shown and not what can be run.
  std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* m, const std::string& prefix) {
    for (QAction* a : m->actions()) {
      if (a->menu()) {
        walk(a->menu(), prefix + a->text().remove('&').toStdString() + ">");
      } else if (!a->isSeparator() && a->isVisible()) {
        // The text is split first to drop the key after the tab, so "&Annule\tCtrl+Z" in the
        // Edition popup gives "Edition>Annule". A command that stands in several popups keeps the
        // first path found.
        out.emplace(a->data().toUInt(), prefix + CommandBinder::SplitMenuText(a->text()).first.remove('&').toStdString());
      }
    }
  };
  for (QAction* a : bar->actions())
    if (a->menu()) walk(a->menu(), a->text().remove('&').toStdString() + ">");
  return out;
}

std::vector<std::string> BarTitles(QMenuBar* bar) {
  std::vector<std::string> out;
  for (QAction* a : bar->actions()) out.push_back(a->text().toStdString());
  return out;
}

// Goes through both states of the menu bar. Without a drawing the frame's short menu is up and has
// no Copy; opening a drawing swaps in the document menu, whose entries are then compared with the
// expected paths one by one.
TEST(MainMenu, BuiltFromDataWithOnlyTheCommandsThatExist) {
  Sandbox box("menus_data");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  // Without a drawing: the frame's own menu.
  EXPECT_EQ(f->CurrentMenuId(), kFrameMenu);
  EXPECT_EQ(BarTitles(f->menuBar()),
            (std::vector<std::string>{"&Fichier", "&Visualiser", "&Configuration", "&Aide"}));
  auto frameMenu = MenuPaths(f->menuBar());
  EXPECT_EQ(frameMenu.count(cmd::kEditCopy), 0u);
  EXPECT_EQ(frameMenu.at(cmd::kFileNew), "Fichier>Nouveau");

  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(f->CurrentMenuId(), kDocumentMenu);
  // Popups without any command of the program are absent.
  EXPECT_EQ(BarTitles(f->menuBar()), (std::vector<std::string>{"&Fichier", "&Edition", "&Visualiser", "&Dessiner",
                                                                "&Texte", "&Chemin",
                                                                "&Outils", "&Bitmap", "&Configuration",
                                                                "Fe&n\xC3\xAAtre", "&Aide"}));
  f->Commands().UpdateAll();  // as before a menu opens
  const auto paths = MenuPaths(f->menuBar());
  struct Case {
    CommandId id;
    const char* path;  // empty: not in the menus
  };
  // Some strings are cut in two after an accented letter because a hex escape takes in every hex
  // digit that follows. In "\xA9" "cran" the c would otherwise join the escape; "\xA9tablir" needs
  // no cut, since t is no hex digit.
  const Case cases[] = {
      {57600, "Fichier>Nouveau"},
      {57603, "Fichier>Enregistrer"},
      {57606, "Fichier>Configuration de l'impression..."},
      {57643, "Edition>Annule"},  // relabelled: nothing to undo
      {33040, "Edition>R\xC3\xA9tablir"},
      {57635, "Edition>Couper"},
      {57634, "Edition>Copier"},
      {57637, "Edition>Coller"},
      {33048, "Visualiser>R\xC3\xA8gles"},
      {33089, "Outils>Selection>S\xC3\xA9lection"},
      {33222, "Configuration>Ligne guide"},
      {33243, "Bitmap>Voir \xC3\xA0 l'\xC3\xA9" "cran"},
      {33209, "Fen\xC3\xAAtre>Fermer tout"},
      {33058, "Dessiner>Rectangle"},
      {33245, "Dessiner>Fl\xC3\xA8" "ches"},
      {33299, "Outils>Point de registre"},
      {33343, "Outils>Rotation 3D"},
      {33109, "Outils>Manipuler>D\xC3\xA9placer points"},
      {33204, "Outils>Soudure"},
      {33098, "Outils>Contour..."},
      {33162, "Chemin>Op\xC3\xA9ration>Ombrage"},
      {33146, "Chemin>Grouper"},
      {33152, "Chemin>Advance path option>Inverser"},
      {33165, "Chemin>Ordre>Arri\xC3\xA8re-plan"},
      {33159, "Chemin>Advance path option>Simplifier le chemin"},
      {2900, "Chemin>Advance path option>Convertir en arcs"},
      {33158, "Chemin>Advance path option>Fusionner les petits segments"},
      {33157, "Chemin>Advance path option>Convertir en courbes de B\xC3\xA9zier et en segments"},
      {4235, "Chemin>Advance path option>Arrondir les petits angles"},
      {33276, "Chemin>Engraving>Outits Tangenciel"},
      {33277, "Chemin>Engraving>Tangente"},
      {33090, "Outils>Selection>Tout s\xC3\xA9lectionner"},
      {33091, "Outils>Selection>D\xC3\xA9sactive tout"},
      {57607, "Fichier>Imprimer..."},
      // Shown, always greyed.
      {33400, "Fichier>Classification de plusieurs logos en PIC"},
      // Kept out of the Help menu: runs by its id.
      {33467, ""},
      // Only in context menus and bars.
      {33112, ""},
      {33063, ""},
  };
  for (const Case& c : cases) {
    const auto it = paths.find(c.id);
    if (*c.path == 0)
      EXPECT_EQ(it, paths.end()) << c.id;
    else if (it == paths.end())
      ADD_FAILURE() << c.id << " missing";
    else
      EXPECT_EQ(it->second, c.path) << c.id;
  }
  // Separators never start, end or double a popup.
  std::function<void(QMenu*)> separators = [&](QMenu* m) {
    const auto actions = m->actions();
    for (int i = 0; i < actions.size(); ++i) {
      if (!actions[i]->isSeparator()) {
        if (actions[i]->menu()) separators(actions[i]->menu());
        continue;
      }
      EXPECT_GT(i, 0) << m->title().toStdString();
      EXPECT_LT(i, actions.size() - 1) << m->title().toStdString();
      // A failed EXPECT doesn't stop the loop, so the index is tested again here. Without it a
      // separator in last place would lead to a read past the end of the list, just after the line
      // above reported it.
      if (i + 1 < actions.size()) { EXPECT_FALSE(actions[i + 1]->isSeparator()) << m->title().toStdString(); }
    }
  };
  for (QAction* a : f->menuBar()->actions()) separators(a->menu());
  // The drawing is marked unmodified before the frame closes, so that closing has no unsaved
  // change to ask about. The other tests that open a drawing end in the same way.
  child->Document().SetModified(false);
  f->close();
}

// Follows one path through its life (absent, added and selected, undone, redone) and compares the
// greyed commands at the first three stages. The last part does the same for the check marks of
// two tool commands.
TEST(MainMenu, UpdateHandlersGreyWhatIsUnavailable) {
  Sandbox box("menus_grey");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CommandBinder& b = f->Commands();
  // Drawing commands are there but greyed without a drawing.
  b.UpdateAll();
  for (CommandId id : {cmd::kEditUndo, cmd::kEditCopy, cmd::kEditCut, CommandId{33112}, CommandId{33113}})
    EXPECT_FALSE(b.Action(id)->isEnabled()) << id;
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  SDoc& doc = DocOf(child);
  // The clipboard belongs to the whole application and may still hold something from before.
  // Paste, 57637, is expected to be greyed, so it has to start empty.
  QApplication::clipboard()->clear();
  b.UpdateAll();
  struct State {
    CommandId id;
    bool enabled;
  };
  // Refreshes the actions before it reads them, because their enabled state is set by the update
  // and doesn't follow a change of the drawing by itself. The second argument only tells the
  // stages apart in a failure.
  auto check = [&](const std::vector<State>& states, const char* when) {
    b.UpdateAll();
    for (const State& s : states) EXPECT_EQ(b.Action(s.id)->isEnabled(), s.enabled) << s.id << " " << when;
  };
  // An empty drawing still has its page, so 33113, which zooms to everything with the page, is
  // available while 33112, which needs an object, is not. The path added below turns 33112 on, and
  // undoing it turns it off again.
  check({{57643, false}, {33040, false}, {57635, false}, {57634, false}, {57637, false}, {33112, false},
         {33113, true}, {33114, false}, {33265, false}, {33089, true}, {cmd::kFileSave, true}},
        "empty drawing");
  EXPECT_EQ(b.Action(cmd::kEditUndo)->text().toStdString(), "&Annule\tCtrl+Z");
  // The test keeps using this pointer after Undo and never deletes it. An undone insertion must
  // therefore leave the object in memory with m_erased set, so that Redo can bring back the same
  // one.
  auto* p = new EPath();
  p->SetGeometry({0, 1}, {CPoint(0, 0), CPoint(10000, 10000)});
  p->Select(TRUE);
  doc.AddElement(p, true);
  check({{57643, true}, {33040, false}, {57635, true}, {57634, true}, {57637, false}, {33112, true},
         {33114, true}, {33265, true}},
        "one selected path");
  // The label of Undo now carries the name of the step it would take back, set off by three
  // blanks. With nothing to undo it was the bare "&Annule", so the text depends on the drawing as
  // well as on the language.
  EXPECT_EQ(b.Action(cmd::kEditUndo)->text().toStdString(),
            "&Annule   Insertion d'un \xC3\xA9l\xC3\xA9ment\tCtrl+Z");
  CommandEntry(f, cmd::kEditUndo)->trigger();
  check({{57643, false}, {33040, true}, {57635, false}, {33112, false}}, "after Undo");
  EXPECT_TRUE(p->m_erased);
  EXPECT_EQ(b.Action(cmd::kEditRedo)->text().toStdString(),
            "&R\xC3\xA9tablir   Insertion d'un \xC3\xA9l\xC3\xA9ment\tCtrl+Y");
  CommandEntry(f, cmd::kEditRedo)->trigger();
  EXPECT_FALSE(p->m_erased);
  // Tool commands check the current tool.
  CommandEntry(f, 33068)->trigger();
  b.UpdateAll();
  EXPECT_EQ(GetCurrentToolId(), kToolArc);
  EXPECT_TRUE(b.Action(33068)->isChecked());
  EXPECT_FALSE(b.Action(33089)->isChecked());
  CommandEntry(f, 33089)->trigger();
  b.UpdateAll();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_TRUE(b.Action(33089)->isChecked());
  child->Document().SetModified(false);
  f->close();
}

// The entries of a context menu as "id text" lines.
std::vector<std::string> Entries(QMenu* m) {
  // The ampersands and the part after the tab are kept, so the expected lists below check the
  // underlined letters and the printed keys too.
  std::vector<std::string> out;
  for (QAction* a : m->actions())
    out.push_back(a->isSeparator() ? "-" : std::to_string(a->data().toUInt()) + " " + a->text().toStdString());
  return out;
}

// The same command may read differently in each menu: 33065 is "2 points segments" in menu 2178
// and "Remplace par un segment" in 2175. Whole lines are compared for that reason, not the ids
// alone. What follows the tab is not always a key either, as "(Snap)" and "ON/OFF" show.
TEST(ContextMenus, ShowTheToolsCommandsWithTheirOwnTexts) {
  Sandbox box("menus_context");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  struct Case {
    unsigned menu;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {2182,
       {"33112 Zoom tout", "33113 Zoom tout avec page", "33114 Zoom petit", "33265 Zoom s\xC3\xA9lection",
        "33111 Zoom pr\xC3\xA9" "c\xC3\xA9" "dent\tF4", "-", "33092 Redessiner l'\xC3\xA9" "cran\tF8"}},
      {2169, {"33068 Dessiner un arc", "33069 Ajouter un arc", "33070 3 points arc\tF3", "33071 Brise un arc", "-",
              "33188 Propri\xC3\xA9t\xC3\xA9s"}},
      {2178, {"33063 Dessiner un segment", "33064 Ajouter un segment", "33065 2 points segments\tF2",
              "33066 Casser un segment",
              "33067 Verticale Horizontale", "-", "33195 Mode orthogonal", "33188 Propri\xC3\xA9t\xC3\xA9s"}},
      {2174, {"33093 Effacer un objet\tF5", "33174 Effacer et fermer", "33175 Effacer par couleur", "-",
              "33092 Redessiner\tF8"}},
      {2175, {"33109 D\xC3\xA9placer point(s)\tF9", "33089 S\xC3\xA9lection", "-",
              "33065 Remplace par un segment\tF2", "33070 Remplacer par un arc\tF3", "33179 Couper",
              "33181 Arrondir un coin.", "33190 Joindre\t(Snap)", "33191 Disjoindre\t(Unsnap)",
              "33192 Briser et d\xC3\xA9placer", "33193 Verticale Horizontale", "-",
              "33148 Fermer tous les chemins",
              "33149 Fermer", "33150 Voir chemin ouvert\tON/OFF", "-", "33111 Zoom pr\xC3\xA9" "c\xC3\xA9" "dent\tF4", "33222 Ligne guide"}},
      {2170, {"33072 Dessiner un chemin ferm\xC3\xA9", "33073 Ajouter sur le dernier chemin",
              "33074 Joindre", "33075 Disjoindre", "-",
              "33189 R\xC3\xA9solution des courbes de B\xC3\xA9zier", "33188 Propri\xC3\xA9t\xC3\xA9s"}},
      {2172, {"33096 Visualisation couleur", "33271 Configuration du d\xC3\xA9grad\xC3\xA9", "-",
              "33163 Vers l'arri\xC3\xA8re\tPg Down", "33164 Vers l'avant\tPg Up",
              "33165 Arri\xC3\xA8re-plan\tShift + End", "33166 Premier plan\tShift + Home"}},
      {2179, {"33090 Tout s\xC3\xA9lectionner\tCtrl+A", "33091 D\xC3\xA9sactive tout\tCtrl+D",
              "33197 S\xC3\xA9lectionner suivant", "33198 S\xC3\xA9lectionner pr\xC3\xA9" "c\xC3\xA9" "dent",
              "33182 S\xC3\xA9lectionner selon la couleur", "-", "33041 Copier", "33307 Dupliquer\tAlt+D",
              "33105 Rotation\tCtrl+R", "33044 Hauteur\tH", "33045 Longeur\tL",
              "33086 Justification \xC3\xA0 gauche", "33087 Justification \xC3\xA0 droite",
              "33088 Justification au centre", "33211 Perspective", "-", "33328 Supprimer la s\xC3\xA9lection",
              "33341 Lock", "33342 UnLock", "33306 Associer\tAlt+A", "33309 Dissocier", "-",
              "33166 Premier plan\tShift + Home", "33165 Arri\xC3\xA8re-plan\tShift + End", "-",
              "33259 Mode Ligne-cote", "33222 Ligne guide"}},
      {2176, {"33058 Rectangle", "33059 \xC3\x89toile", "-", "33194 Configuration des polygones", "33188 Propri\xC3\xA9t\xC3\xA9s"}},
      {2181, {"33077 \xC3\x89" "criture", "33200 \xC3\x89" "criture rapide\tCtrl+T", "33008 &Police...\tCtrl+F", "-", "33078 D\xC3\xA9placer texte", "33079 Copier texte",
              "33080 Miroir", "2898 Convertir texte en chemin", "33081 Annuler transformations",
              "33082 Rotation", "33084 Sp\xC3\xA9" "cification", "33085 Espacement", "33202 Contour"}},
  };
  for (const Case& c : cases) {
    // BuildContextMenu hands the menu over to the caller, so the pointer is held here and freed at
    // the end of each pass.
    std::unique_ptr<QMenu> m(f->BuildContextMenu(c.menu));
    ASSERT_NE(m, nullptr) << c.menu;
    EXPECT_EQ(Entries(m.get()), c.entries) << c.menu;
  }
  // Every tool's context menu has entries now; a menu the data lacks gives none.
  EXPECT_EQ(f->BuildContextMenu(2172 + 10000), nullptr);

  // A right click in the view opens the current tool's menu there.
  SViewWidget* view = child->DrawingView();
  CommandEntry(f, 33068)->trigger();  // the arc tool: menu 2169
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(40, 40), view->mapToGlobal(QPoint(40, 40)));
  // sendEvent returns only when the view has dealt with the event. The menu must therefore open
  // without blocking, since the lines that look at it and close it come after this call.
  QApplication::sendEvent(view, &e);
  QApplication::processEvents();
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "ContextMenu2169");
  // Its entries run their commands.
  for (QAction* a : shown->actions())
    if (a->data().toUInt() == 33069) a->trigger();
  // 33069 is another command than the one that chose the arc tool, so the change from kToolArc to
  // kToolArcFrom can only come from the entry triggered above.
  EXPECT_EQ(GetCurrentToolId(), kToolArcFrom);
  shown->close();
  child->Document().SetModified(false);
  f->close();
}

TEST(MainMenu, KeysOfTheAcceleratorTableWorkInTheWindow) {
  Sandbox box("menus_keys");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  SViewWidget* view = child->DrawingView();
  f->activateWindow();
  // Qt answers a window's shortcuts only while that window is active, so the test waits for it
  // before sending any key. Otherwise the key presses below could go by without effect.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  view->setFocus();
  // F4 (only in context menus): the previous zoom.
  SView& v = view->View();
  const double scale = v.m_sx;
  v.ZoomToRect(CRect(10, 10, v.m_clientW / 2, v.m_clientH / 2));
  // One step must be in the history and the scale must have changed; if not, the checks after F4
  // would hold even if the key did nothing.
  ASSERT_EQ(v.ZoomHistory().size(), 1u);
  ASSERT_NE(v.m_sx, scale);
  QTest::keyClick(view, Qt::Key_F4);
  EXPECT_TRUE(v.ZoomHistory().empty());
  // The scales are compared exactly, which asks that F4 puts back the stored value rather than
  // working it out again with a rounding error.
  EXPECT_EQ(v.m_sx, scale);
  // Ctrl+Z and Ctrl+Y: Undo and Redo of the drawing.
  SDoc& doc = DocOf(child);
  auto* p = new EPath();
  p->SetGeometry({0, 1}, {CPoint(0, 0), CPoint(10000, 10000)});
  doc.AddElement(p, true);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(p->m_erased);
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_FALSE(p->m_erased);
  // A key whose command is unavailable does nothing.
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_FALSE(p->m_erased);
  EXPECT_EQ(f->Commands().Action(33111)->shortcut(), QKeySequence(Qt::Key_F4));
  // A shortcut is live only if its action has been added to a widget of the window. 33111 is in no
  // popup of the menu bar, so the frame itself must hold it.
  EXPECT_TRUE(f->actions().contains(f->Commands().Action(33111)));
  child->Document().SetModified(false);
  f->close();
}

// Every bar button and every menu entry the window shows.
std::set<CommandId> VisibleCommands(CMainFrame* f) {
  // The answer depends on the moment: the menu bar gives the frame's menu or the document's,
  // whichever is up, so callers that want the second open a drawing first. The context menus are
  // built here for the purpose and freed again. A bar that doesn't exist or a menu without entries
  // is skipped.
  std::set<CommandId> ids;
  for (const auto& info : BarTable()) {
    if (QToolBar* tb = f->ToolBar(info.bar))
      for (QAction* a : tb->actions())
        if (!a->isSeparator()) ids.insert(a->data().toUInt());
  }
  for (const auto& [id, path] : MenuPaths(f->menuBar())) ids.insert(id);
  for (unsigned menu = 2169; menu <= 2182; ++menu) {
    std::unique_ptr<QMenu> m(f->BuildContextMenu(menu));
    if (!m) continue;
    for (QAction* a : m->actions())
      if (!a->isSeparator()) ids.insert(a->data().toUInt());
  }
  return ids;
}

// A command the menus or the bars name but nothing handles is silently left
// out of the window, so a missing one shows nowhere. Those still missing are
// listed here: building one means taking it off the list.
TEST(MainMenu, EveryCommandTheMenusAndBarsNameIsHandledButTheKnownMissing) {
  Sandbox box("menus_handled");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  std::set<CommandId> named;
  // The names come from the data as written, before anything is pruned, while the visible set is
  // taken once with a drawing open. A command that only the frame's menu names would thus be
  // reported unless it also shows in a bar or another menu.
  for (unsigned menu : {kFrameMenu, kDocumentMenu})
    for (CommandId id : MenuCommands(ProgramMenus().menus.at(menu))) named.insert(id);
  for (const auto& info : BarTable())
    for (unsigned id : info.buttons)
      if (id != 0) named.insert(id);
  const std::set<CommandId> visible = VisibleCommands(f);
  std::set<CommandId> missing;
  for (CommandId id : named)
    if (!visible.count(id)) missing.insert(id);
  const std::set<CommandId> known = {
      33296,         // Selection bar: no behaviour of its own
      33366,         // Web bar: no behaviour given
  };
  for (CommandId id : missing)
    if (!known.count(id)) ADD_FAILURE() << "nothing handles " << id;
  // The second loop keeps the list honest: a command that has become visible fails the test until
  // its entry is removed, so the list can't hide it if it disappears again later.
  for (CommandId id : known)
    if (!missing.count(id)) ADD_FAILURE() << id << " is handled now: take it off the list";
  child->Document().SetModified(false);
  f->close();
}

// The same guard for the tools' context menus and the window's keys: every
// command they name appears in its context menu or answers its key, but the
// known missing below.
TEST(MainMenu, EveryCommandTheContextMenusAndKeysNameIsHandledButTheKnownMissing) {
  Sandbox box("menus_context_handled");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  const MenuData& data = ProgramMenus();
  std::set<CommandId> missing;
  for (unsigned menu = 2169; menu <= 2182; ++menu) {
    ASSERT_EQ(data.menus.count(menu), 1u) << menu;
    std::unique_ptr<QMenu> shown(f->BuildContextMenu(menu));
    std::set<CommandId> entries;
    // When no menu is built the set of entries stays empty, and every command the data names for
    // that menu then counts as missing.
    if (shown)
      for (QAction* a : shown->actions())
        if (!a->isSeparator()) entries.insert(a->data().toUInt());
    for (CommandId id : MenuCommands(data.menus.at(menu)))
      if (!entries.count(id)) missing.insert(id);
  }
  ASSERT_EQ(data.accelerators.count(1), 1u);
  for (const Accelerator& k : data.accelerators.at(1)) {
    // The portable format reads the key names the same way under any locale. A name that can't be
    // read gives an empty sequence, and the next line stops on it.
    const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(k.keys), QKeySequence::PortableText);
    ASSERT_FALSE(seq.isEmpty()) << k.keys;
    QAction* a = f->Commands().Has(k.id) ? f->Commands().Action(k.id) : nullptr;
    // A key works only if all three hold: the command has an action, the action carries this key,
    // and the frame owns the action. Has is asked before Action so that an unknown id gives null
    // here.
    if (!a || !a->shortcuts().contains(seq) || !f->actions().contains(a)) missing.insert(k.id);
  }
  const std::set<CommandId> known = {};  // none at present: every entry and key runs its command
  for (CommandId id : missing)
    if (!known.count(id)) ADD_FAILURE() << "nothing handles " << id;
  for (CommandId id : known)
    if (!missing.count(id)) ADD_FAILURE() << id << " is handled now: take it off the list";
  child->Document().SetModified(false);
  f->close();
}

TEST(CommandTexts, EveryVisibleCommandHasItsTextsInBothLanguages) {
  Sandbox box("menus_texts");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  // The commands are collected once without and once with a drawing, because the menu bar differs
  // between the two and either may show something the other lacks.
  std::set<CommandId> ids = VisibleCommands(f);
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  const std::set<CommandId> withDrawing = VisibleCommands(f);
  ids.insert(withDrawing.begin(), withDrawing.end());
  // Guards against an empty success: with few or no ids collected the loop below would have
  // nothing to fail on.
  ASSERT_GT(ids.size(), 30u);
  const auto fr = Table("fr"), en = Table("en");
  for (CommandId id : ids) {
    for (const auto* table : {&fr, &en}) {
      const char* lang = table == &fr ? "fr" : "en";
      const auto prompt = table->find(id);
      // This one is an ASSERT because the next statement reads the entry it found. The two checks
      // after it don't depend on each other, so they may fail and let the loop go on.
      ASSERT_NE(prompt, table->end()) << id << " has no prompt in " << lang;
      const auto tip = CommandBinder::SplitPrompt(QString::fromStdString(prompt->second)).second.trimmed();
      EXPECT_FALSE(tip.isEmpty()) << id << " has no tooltip in " << lang;
      // A command has two entries in a table: its prompt under its own id, with the tooltip as the
      // second part, and its menu text under the id plus kMenuTextBase.
      EXPECT_TRUE(table->count(kMenuTextBase + id)) << id << " has no menu text in " << lang;
    }
  }
  child->Document().SetModified(false);
  f->close();
}

// In English the texts the menus and bars show of their commands (the entry,
// the tip and the prompt of the status bar) read English: no French word
// left in them, and no words set two blanks apart as a careless copy leaves
// them.
TEST(CommandTexts, EnglishPromptsOfTheMenusAndBarsReadEnglish) {
  // The language is set before the application is built, so that its menus and bars take their
  // texts in English from the start.
  LanguageForScope english("en");
  Sandbox box("menus_english_prompts");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawing(app);
  ASSERT_NE(child, nullptr);
  f->Commands().UpdateAll();
  const std::set<CommandId> ids = VisibleCommands(f);
  ASSERT_GT(ids.size(), 30u);
  // The Unicode option makes an accented letter count as part of a word. Without it there would be
  // no word boundary between the last letter of "tracé" and a following blank, and that word would
  // slip through.
  static const QRegularExpression frenchWord(
      QStringLiteral("\\b(jointure|lettre|annule|annuler|r[ée]tablit|chemin|trac[ée])\\b"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  // Matches a letter, two or more blanks and a letter. The label of Undo or Redo with a step named
  // in it would match as well, as the French "Annule   Insertion" does, so the drawing here is
  // left untouched.
  static const QRegularExpression doubleBlank(QStringLiteral("[A-Za-z]  +[A-Za-z]"));
  // The faults are gathered first and reported together, so one run lists every text that needs
  // attention.
  std::vector<std::string> faults;
  for (CommandId id : ids) {
    QAction* a = f->Commands().Action(id);
    if (!a) continue;
    for (const QString& text : {a->text(), a->toolTip(), a->statusTip()}) {
      if (ReadsFrench(text) || text.contains(frenchWord))
        faults.push_back(std::to_string(id) + " reads French: \"" + text.toStdString() + "\"");
      if (text.contains(doubleBlank))
        faults.push_back(std::to_string(id) + " has words two blanks apart: \"" + text.toStdString() + "\"");
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  // Two the user meets early: Redo and Configuration > Snap say what they do.
  EXPECT_EQ(f->Commands().Action(33040)->statusTip().toStdString(), "Redo the last action undone");
  EXPECT_EQ(f->Commands().Action(33007)->statusTip().toStdString(), "Snap the points together or to the grid");
  child->Document().SetModified(false);
  f->close();
}

TEST(MainMenu, SpeaksTheLanguageOfTheSystemLocale) {
  struct Case {
    const char* lcAll;
    std::vector<std::string> titles;
    const char* tip;
  };
  // The German case shows the rule for a locale that is neither English nor French: it gets
  // English.
  const Case cases[] = {
      {"en_GB.UTF-8", {"&File", "&View", "&Configuration", "&Help"}, "New"},
      {"fr_CA.UTF-8", {"&Fichier", "&Visualiser", "&Configuration", "&Aide"}, "Nouveau"},
      {"de_DE.UTF-8", {"&File", "&View", "&Configuration", "&Help"}, "New"},
  };
  const QByteArray savedAll = qgetenv("LC_ALL"), savedLang = qgetenv("PAVRINO_LANG");
  // A variable that is set but empty reads the same as one that is not set, so whether it existed
  // is remembered apart from its value and decides below between putting it back and removing it.
  const bool hadAll = qEnvironmentVariableIsSet("LC_ALL"), hadLang = qEnvironmentVariableIsSet("PAVRINO_LANG");
  qunsetenv("PAVRINO_LANG");
  for (const Case& c : cases) {
    // Each pass has its own sandbox and its own application, and the locale is changed before
    // InitInstance, so no language chosen in one pass carries over to the next.
    Sandbox box("menus_locale");
    qputenv("LC_ALL", c.lcAll);
    SetStringLanguage("");  // no choice made: the locale decides
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    EXPECT_EQ(BarTitles(app.MainFrame()->menuBar()), c.titles) << c.lcAll;
    EXPECT_EQ(app.MainFrame()->Commands().Action(cmd::kFileNew)->toolTip().toStdString(), c.tip) << c.lcAll;
    app.MainFrame()->close();
  }
  if (hadAll) qputenv("LC_ALL", savedAll); else qunsetenv("LC_ALL");
  if (hadLang) qputenv("PAVRINO_LANG", savedLang);
  // Goes back to French because other tests of this program compare French titles without choosing
  // a language themselves.
  SetStringLanguage("fr");
}

TEST(CommandPictures, EveryVisibleButtonHasItsOwnPictureLegibleAt16Pixels) {
  Sandbox box("menus_icons");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  std::set<CommandId> buttons;
  for (const auto& info : BarTable())
    if (QToolBar* tb = f->ToolBar(info.bar))
      for (QAction* a : tb->actions())
        if (!a->isSeparator()) buttons.insert(a->data().toUInt());
  ASSERT_GE(buttons.size(), 15u);
  // Maps the pixels of each picture to the command that uses it, so that a duplicate can be
  // reported with the name of the other command.
  std::map<QByteArray, CommandId> seen;
  for (CommandId id : buttons) {
    ASSERT_TRUE(fs::exists(CommandPicturePath(id))) << id;
    const QImage img = RenderCommandPicture(id, QSize(16, 16));
    ASSERT_EQ(img.size(), QSize(16, 16)) << id;
    // Enough ink to read: a good part of the square is drawn, not all of it.
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (qAlpha(img.pixel(x, y)) > 128) ++drawn;
    // A pixel counts as drawn when it is more than half opaque. Of the 256 pixels between 26 and
    // 235 must be drawn, which refuses both a nearly blank picture and a nearly solid square.
    EXPECT_GT(drawn, 25) << id;
    EXPECT_LT(drawn, 16 * 16 - 20) << id;
    // Its own picture: no two commands look the same.
    const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    // emplace leaves an existing entry in place and returns it, so on a clash the message names
    // the earlier command with the same pixels.
    const auto [it, fresh] = seen.emplace(bytes, id);
    EXPECT_TRUE(fresh) << id << " looks like " << it->second;
    // The button uses it.
    EXPECT_FALSE(f->Commands().Action(id)->icon().isNull()) << id;
  }
  // No letters: the files draw shapes only.
  for (const auto& e : fs::directory_iterator(ProgramDataDir() / "icons")) {
    // Covers every SVG file in the folder, including those no button uses. Lettering would need a
    // translation for each language, and the common 24 by 24 square keeps the pictures at one
    // scale when they are drawn at 16 pixels.
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path());
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(svg.find("<text"), std::string::npos) << e.path();
    EXPECT_NE(svg.find("viewBox=\"0 0 24 24\""), std::string::npos) << e.path();
  }
  f->close();
}

}  // namespace

}  // namespace menus_test
