// A first day at the keyboard: the selection tool's keys (Escape during a
// drag, Tab through the drawing) and the Edit menu's Undo and Redo, named in
// the program's language, after the commands of the keys and menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest/QTest>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/colour/palette_window.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/shell_dialogs.h"
#include "app/testing/two_rectangles_window.h"
#include "text/text_line.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace keys_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kDeselectAll = 33091;

QPoint Center(const CRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

struct KeysWindow : TwoRectanglesWindow {
  using TwoRectanglesWindow::TwoRectanglesWindow;
  void Press(QPoint p) { Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton); }
  // A press with Ctrl held (a copy by dragging).
  void PressCopying(QPoint p) {
    QMouseEvent ev(QEvent::MouseButtonPress, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                   Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view, &ev);
  }
  void MoveHeld(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::LeftButton); }
  void Release(QPoint p) {
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    QApplication::processEvents();
  }
  std::string MenuText(CommandId id) { return MenuAction(id)->text().toStdString(); }
  // A tool taken from its button on a bar, or from its menu entry.
  void Take(CommandId id) {
    frame->Commands().UpdateAll();
    QAction* button = nullptr;
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (!button && a->data().toUInt() == id) button = a;
    if (!button) button = FindMenuAction(frame->menuBar(), id);
    ASSERT_NE(button, nullptr) << id << " is on no bar and in no menu";
    ASSERT_TRUE(button->isEnabled()) << id;
    button->trigger();
    QApplication::processEvents();
  }
  // The key is that of a command of the window available at the moment.
  bool RunsACommand(const QKeySequence& key) {
    frame->Commands().UpdateAll();
    for (QAction* a : frame->actions())
      if (a->isEnabled() && a->shortcuts().contains(key)) return true;
    return false;
  }
};

}  // namespace

TEST(KeysWalk, EscapeWhileDraggingDropsTheMoveTheResizeAndTheMarquee) {
  KeysWindow d("keys_escape");
  d.DrawTwo();
  d.Choose(kSelectionTool);
  d.Choose(kDeselectAll);
  d.Click(QPoint(260, 120));  // the big rectangle's left side
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{d.big});
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  const CRect box = d.Box(d.big);
  struct Gesture {
    const char* what;
    QPoint from, to;
  };
  const Gesture gestures[] = {
      {"move by the inside", QPoint(360, 120), QPoint(420, 200)},
      {"resize by the top-right handle", Center(d.view->View().GetTracker()->GetHandleRect(1)), QPoint(520, 20)},
  };
  for (const Gesture& g : gestures) {
    ASSERT_GE(d.view->View().TrackerHitTest(g.from.x(), g.from.y()), 0) << g.what;
    d.Press(g.from);
    d.MoveHeld((g.from + g.to) / 2);
    d.MoveHeld(g.to);
    ASSERT_TRUE(d.view->View().IsTrackerDragging()) << g.what;
    d.Key(Qt::Key_Escape);
    EXPECT_FALSE(d.view->View().IsTrackerDragging()) << g.what;
    d.MoveHeld(g.to + QPoint(5, 5));
    d.Release(g.to + QPoint(5, 5));
    EXPECT_EQ(d.Box(d.big), box) << g.what;
    EXPECT_EQ(d.doc->StoreToBytes(), before) << g.what;
    EXPECT_EQ(d.doc->m_undoStep, steps) << g.what;
    EXPECT_EQ(d.Selected(), std::vector<SElem*>{d.big}) << g.what;
    EXPECT_NE(d.view->View().GetTracker(), nullptr) << g.what << ": the selection keeps its frame";
  }
  // A copy by Ctrl+drag, dropped: no copy is left on the original (it
  // would be cut twice), and no step is left to undo or redo.
  const std::string redoText = d.MenuText(cmd::kEditRedo);
  d.doc->SetModified(FALSE);
  d.PressCopying(QPoint(360, 120));
  d.MoveHeld(QPoint(400, 160));
  d.MoveHeld(QPoint(420, 200));
  ASSERT_TRUE(d.view->View().IsTrackerDragging());
  d.Key(Qt::Key_Escape);
  d.MoveHeld(QPoint(425, 205));
  d.Release(QPoint(425, 205));
  EXPECT_EQ(d.Live().size(), 2u);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, steps);
  EXPECT_EQ(d.MenuText(cmd::kEditRedo), redoText);
  EXPECT_FALSE(d.doc->IsModified());
  EXPECT_EQ(d.Selected(), std::vector<SElem*>{d.big});
  EXPECT_NE(d.view->View().GetTracker(), nullptr);
  // Without Escape the copy lands where it is released.
  d.PressCopying(QPoint(360, 120));
  d.MoveHeld(QPoint(400, 160));
  d.MoveHeld(QPoint(420, 200));
  d.Release(QPoint(420, 200));
  EXPECT_EQ(d.Live().size(), 3u);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  // A marquee round both rectangles, dropped: the selection stays the big one.
  d.Press(QPoint(30, 30));
  d.MoveHeld(QPoint(300, 260));
  d.MoveHeld(QPoint(500, 270));
  d.Key(Qt::Key_Escape);
  d.MoveHeld(QPoint(510, 275));
  d.Release(QPoint(510, 275));
  EXPECT_EQ(d.Selected(), std::vector<SElem*>{d.big});
  EXPECT_NE(d.view->View().GetTracker(), nullptr);
  // Without Escape the same marquee takes both.
  d.Press(QPoint(30, 30));
  d.MoveHeld(QPoint(500, 270));
  d.Release(QPoint(500, 270));
  EXPECT_EQ(d.Selected().size(), 2u);
}

TEST(KeysWalk, TabWrapsToTheElementsLeftInTheDrawing) {
  KeysWindow d("keys_tab");
  d.DrawTwo();
  d.Choose(kSelectionTool);
  d.Choose(kDeselectAll);
  d.Click(QPoint(60, 220));
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{d.small});
  d.Key(Qt::Key_Delete);
  ASSERT_TRUE(d.small->m_erased);
  d.Click(QPoint(260, 120));
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{d.big});
  // From the top element Shift+Tab wraps to the bottom one, Tab from the
  // bottom one to the top: here both are the big rectangle, the small one
  // being gone.
  for (Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
    d.Key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(d.Selected(), std::vector<SElem*>{d.big}) << key;
    EXPECT_FALSE(d.small->IsSelected()) << key;
    EXPECT_NE(d.view->View().GetTracker(), nullptr) << key;
  }
  // And what Tab selected is what Delete deletes.
  d.Key(Qt::Key_Delete);
  EXPECT_TRUE(d.big->m_erased);
  EXPECT_TRUE(d.Live().empty());
}

// Ctrl+C in one drawing, Ctrl+V in another open beside it: the shapes and
// the lettering come with their outlines, fills and characters, placed as
// they were to one another (the lower-left corner of the whole on the
// page's origin), and the first drawing is left as it was.
TEST(KeysWalk, CopiedElementsKeepTheirLooksInAnotherDrawing) {
  KeysWindow d("keys_two_drawings");
  d.DrawTwo();
  d.small->SetPenColor(RGB(200, 0, 0), 0);
  d.small->SetPenWidth(500, 0);
  d.big->SetBrushColor(RGB(0, 0, 220), 0);
  ETextLine* sign = d.TypeText(QPoint(300, 240), "Sign");
  ASSERT_NE(sign, nullptr);
  d.Key(Qt::Key_A, Qt::ControlModifier);
  const std::vector<SElem*> originals = d.Live();
  ASSERT_EQ(originals.size(), 3u);
  d.Key(Qt::Key_C, Qt::ControlModifier);
  QApplication::processEvents();
  const auto first = d.doc->StoreToBytes();

  WhenModal<CNouvelleJob>([](CNouvelleJob* dlg) { dlg->accept(); });
  d.app.OnNewDrawing();
  QApplication::processEvents();
  CChildFrame* other = d.frame->ActiveChild();
  ASSERT_NE(other, d.child);
  SViewWidget* view = other->DrawingView();
  SDoc& doc = static_cast<SDocDocument&>(other->Document()).Doc();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
  std::vector<SElem*> pasted;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) pasted.push_back(e);
  ASSERT_EQ(pasted.size(), originals.size());
  CRect all = KeysWindow::Box(originals[0]), got = KeysWindow::Box(pasted[0]);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    all.UnionRect(all, KeysWindow::Box(originals[i]));
    got.UnionRect(got, KeysWindow::Box(pasted[i]));
  }
  EXPECT_EQ(got.left, 0);
  EXPECT_EQ(got.top, 0);
  const CPoint shift(all.left - got.left, all.top - got.top);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    SElem* was = originals[i];
    SElem* now = pasted[i];
    EXPECT_TRUE(now->IsSelected()) << i;
    CRect moved = KeysWindow::Box(now);
    moved.OffsetRect(shift);
    EXPECT_EQ(moved, KeysWindow::Box(was)) << i;
    EXPECT_EQ(now->GetPenColor(), was->GetPenColor()) << i;
    if (auto* a = dynamic_cast<EPath*>(was)) {
      auto* b = dynamic_cast<EPath*>(now);
      ASSERT_NE(b, nullptr) << i;
      EXPECT_EQ(std::memcmp(&a->m_pen, &b->m_pen, sizeof(LOGPEN)), 0) << i;
      EXPECT_EQ(std::memcmp(&a->m_brush, &b->m_brush, sizeof(LOGBRUSH)), 0) << i;
    }
    if (ETextLine* t = was->GetTextLine()) {
      ASSERT_NE(now->GetTextLine(), nullptr) << i;
      EXPECT_EQ(std::string(now->GetTextLine()->GetString().GetString()), std::string(t->GetString().GetString()));
    }
  }
  EXPECT_EQ(doc.m_undoStep, 1);
  // The first drawing is untouched, and the paste is undone in the second.
  EXPECT_EQ(d.doc->StoreToBytes(), first);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  for (SElem* e : doc.m_elements) EXPECT_TRUE(e->m_erased);
  EXPECT_EQ(d.doc->StoreToBytes(), first);
  other->Document().SetModified(false);
}

// The keys the menus show after their entries, in both languages: each one
// runs its own entry's command wherever the focus is in the window, and no
// two entries show the same key.
TEST(KeysWalk, EveryKeyAMenuShowsRunsThatEntryAndNoTwoEntriesShareOne) {
  for (const char* lang : {"fr", "en"}) {
    LanguageForScope language(lang);
    KeysWindow d(lang[0] == 'f' ? "keys_menus_fr" : "keys_menus_en");
    std::map<int, std::vector<CommandId>> shown;  // key -> entries showing it
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      emit menu->aboutToShow();
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {  // a popup's title names the key of an entry inside
          walk(a->menu());
          continue;
        }
        const CommandId id = a->data().toUInt();
        QString hint = a->text().section('\t', 1).trimmed();
        if (hint.isEmpty()) continue;
        // The hints as the menus write them: "(Alt+P)", "Pg Down", "Shift + End".
        hint.remove('(').remove(')').replace(" + ", "+").replace("Pg Down", "PgDown").replace("Pg Up", "PgUp");
        const QKeySequence seq = QKeySequence::fromString(hint, QKeySequence::PortableText);
        const bool isKey = seq.count() == 1 && seq[0].key() != Qt::Key_unknown &&
                           (seq[0].keyboardModifiers() != Qt::NoModifier || seq[0].key() >= Qt::Key_Escape);
        // Not keys: ON/OFF, Haut/Bas and the like; the letters of the
        // selection tool (X, C, M, H, L), which only it takes.
        if (!isKey) continue;
        shown[seq[0].toCombined()].push_back(id);
        if (id == 33119) continue;  // "Joindre la sélection" shows Alt+S, the key of the merge at once (33235)
        QAction* own = d.frame->Commands().Action(id);
        ASSERT_NE(own, nullptr) << lang << " " << id;
        EXPECT_TRUE(own->shortcuts().contains(seq) && d.frame->actions().contains(own))
            << lang << " " << id << " " << a->text().toStdString() << " shows a key that does not run it";
      }
    };
    for (QAction* top : d.frame->menuBar()->actions())
      if (top->menu()) walk(top->menu());
    EXPECT_GE(shown.size(), 30u) << lang;
    for (const auto& [key, ids] : shown)
      EXPECT_EQ(ids.size(), 1u) << lang << " " << QKeySequence(QKeyCombination::fromCombined(key)).toString().toStdString()
                                << " is shown by " << ids.size() << " entries";
  }
}

// Each command of the keyboard and the menus, then Undo and Redo: the Edit
// menu names the step in the program's language, Undo gives back the
// drawing before it byte for byte and Redo the drawing after it.
TEST(KeysWalk, UndoAndRedoNameEachStepAndGiveBackTheDrawingExactly) {
  struct Step {
    const char* what;
    std::function<void(KeysWindow&)> run;
    const char* fr;  // the name in the Undo and Redo texts
    const char* en;
  };
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [k, m](KeysWindow& d) { d.Key(k, m); };
  };
  const std::vector<Step> steps = {
      {"arrow key", key(Qt::Key_Right), "Changement de position", "Position Change"},
      {"Ctrl+arrow key", key(Qt::Key_Down, Qt::ControlModifier), "Changement de position", "Position Change"},
      {"F9, a corner picked by a marquee, arrow key",
       [](KeysWindow& d) {
         d.Key(Qt::Key_F9);
         const CRect b = KeysWindow::Box(d.big);
         const QPoint corner = d.Dev(CPoint(b.right, b.bottom));
         d.Drag(corner - QPoint(6, 6), corner + QPoint(6, 6));
         d.Key(Qt::Key_Left);
       },
       "D\xC3\xA9placer point", "Move Point"},
      {"the frame dragged by its inside",
       [](KeysWindow& d) {
         const QPoint from = Center(d.view->View().GetTracker()->GetRect());
         d.Drag(from, from + QPoint(30, 20));
       },
       "Changement de position", "Position Change"},
      {"the frame dragged by a corner",
       [](KeysWindow& d) {
         const QPoint from = Center(d.view->View().GetTracker()->GetHandleRect(2));
         d.Drag(from, from + QPoint(40, 25));
       },
       "Transformation", "Transform"},
      {"Ctrl+G", key(Qt::Key_G, Qt::ControlModifier), "Cr\xC3\xA9" "ation de groupe", "Create group"},
      {"Ctrl+U", key(Qt::Key_U, Qt::ControlModifier), "Briser un groupe", "Break group"},
      {"Ctrl+C then Ctrl+V",
       [](KeysWindow& d) {
         d.Key(Qt::Key_C, Qt::ControlModifier);
         QApplication::processEvents();
         d.Key(Qt::Key_V, Qt::ControlModifier);
       },
       "Insertion d'un \xC3\xA9l\xC3\xA9ment", "Insert element"},
      {"Chemin > Souder", [](KeysWindow& d) { d.Choose(cmd::kWeld); }, "Soudure", "Welding"},
      {"Delete", key(Qt::Key_Delete), "Effacement", "Erase"},
      {"Ctrl+X", key(Qt::Key_X, Qt::ControlModifier), "Couper vers le presse-papiers", "Cut to clipboard"},
      {"a colour of the palette",
       [](KeysWindow& d) {
         CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
         ASSERT_NE(palette, nullptr);
         d.PaletteClick(palette, 3, Qt::RightButton);  // the outline's colour
         d.frame->ClosePanel(kMsgColorPalette);
         QApplication::processEvents();
       },
       "Changement de couleur", "Change color"},
  };
  for (const char* lang : {"fr", "en"}) {
    LanguageForScope language(lang);
    KeysWindow d(lang[0] == 'f' ? "keys_undo_fr" : "keys_undo_en");
    d.DrawTwo(true);  // overlapping, for the weld
    d.Choose(kSelectionTool);
    const std::string undo = lang[0] == 'f' ? "&Annule   " : "&Undo   ";
    const std::string redo = lang[0] == 'f' ? "&R\xC3\xA9tablir   " : "&Redo   ";
    for (const Step& s : steps) {
      // Both rectangles selected, framed, with the keys on the drawing (the
      // main window active again after a progress window or the palette).
      d.frame->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame)) << s.what;
      d.view->setFocus();
      d.Key(Qt::Key_A, Qt::ControlModifier);
      ASSERT_FALSE(d.Selected().empty()) << s.what;
      const auto before = d.doc->StoreToBytes();
      const int count = d.doc->m_undoStep;
      s.run(d);
      d.frame->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame)) << s.what;
      d.view->setFocus();
      EXPECT_EQ(d.doc->m_undoStep, count + 1) << lang << " " << s.what;
      const auto after = d.doc->StoreToBytes();
      EXPECT_NE(after, before) << lang << " " << s.what;
      const std::string name = lang[0] == 'f' ? s.fr : s.en;
      EXPECT_EQ(d.MenuText(cmd::kEditUndo), undo + name + "\tCtrl+Z") << lang << " " << s.what;
      d.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(d.doc->StoreToBytes(), before) << lang << " " << s.what;
      EXPECT_EQ(d.MenuText(cmd::kEditRedo), redo + name + "\tCtrl+Y") << lang << " " << s.what;
      d.Key(Qt::Key_Y, Qt::ControlModifier);
      EXPECT_EQ(d.doc->StoreToBytes(), after) << lang << " " << s.what;
      // What erases is undone again, for the steps after it.
      if (d.Live().empty() || d.Selected().empty()) {
        d.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.doc->StoreToBytes(), before) << lang << " " << s.what;
      }
    }
  }
}

}  // namespace keys_walk_gui_test

namespace keys_walk_gui_test {

// While a text is being typed, Ctrl+X, Ctrl+C and Ctrl+V act on its
// characters: Cut takes the highlighted ones out of it, Paste types them
// back at the caret, and the drawing gets no new element.
TEST(KeysWalk, CutCopyAndPasteWhileTypingWorkOnTheCharacters) {
  KeysWindow d("keys_text");
  d.Choose(kTextTool);
  d.Click(QPoint(100, 150));
  QTest::keyClicks(d.view, "Hello world");
  QApplication::processEvents();
  SToolTex& tool = TextToolObject();
  ETextLine* text = tool.EditedText();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(std::string(text->GetString().GetString()), "Hello world");
  const std::size_t elements = d.Live().size();
  // The mouse runs over "ello".
  tool.RebuildCharacterRecords(text);
  const CRect e = tool.CellOf(&d.view->View(), 1), o = tool.CellOf(&d.view->View(), 4);
  const int y = (e.top + e.bottom) / 2;
  d.Drag(QPoint(e.left + 1, y), QPoint(o.right - 1, y));
  ASSERT_TRUE(tool.HasTextSelection());
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(d.MenuAction(cmd::kEditCut)->isEnabled());
  EXPECT_TRUE(d.MenuAction(cmd::kEditCopy)->isEnabled());
  d.Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(std::string(text->GetString().GetString()), "H world");
  EXPECT_EQ(d.Live().size(), elements);
  EXPECT_FALSE(text->m_erased);
  d.Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(std::string(text->GetString().GetString()), "Hello world");
  EXPECT_EQ(d.Live().size(), elements) << "the characters go into the text, not beside it";
  // Copy leaves the text as it is.
  tool.RebuildCharacterRecords(text);
  const CRect w = tool.CellOf(&d.view->View(), 6), l = tool.CellOf(&d.view->View(), 9);
  d.Drag(QPoint(w.left + 1, y), QPoint(l.right - 1, y));
  ASSERT_TRUE(tool.HasTextSelection());
  d.Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(std::string(text->GetString().GetString()), "Hello world");
  // With the selection tool the copied characters are a text of their own.
  d.Choose(kSelectionTool);
  d.Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(d.Live().size(), elements + 1);
  ETextLine* pasted = d.Live().back()->GetTextLine();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(std::string(pasted->GetString().GetString()), "worl");
}

// While a text is being typed, a key held with Alt that no menu takes types
// nothing into it; the characters a keyboard gives with AltGr (the key's
// text alone, or with the group switch) are typed as any other.
TEST(KeysWalk, KeysWithAltTypeNothingIntoATextButAltGrCharactersDo) {
  KeysWindow d("keys_text_alt");
  d.Choose(kTextTool);
  d.Click(QPoint(100, 150));
  QTest::keyClicks(d.view, "Sign");
  QApplication::processEvents();
  ETextLine* text = TextToolObject().EditedText();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(std::string(text->GetString().GetString()), "Sign");
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* typed;  // the key's text, as the keyboard gives it
    const char* what;
    const char* added;  // what the text gains, in the drawing's characters
  };
  // The key of a character outside Latin-1 is the character's own code.
  const Qt::Key euro = static_cast<Qt::Key>(0x20AC);
  const std::vector<Case> cases = {
      {Qt::Key_Q, Qt::AltModifier, "q", "Alt+Q", ""},
      {Qt::Key_7, Qt::AltModifier, "7", "Alt+7", ""},
      {Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, "Q", "Alt+Shift+Q", ""},
      {Qt::Key_Space, Qt::AltModifier, " ", "Alt+Space", ""},
      {euro, Qt::NoModifier, "\u20ac", "AltGr+E giving the euro sign alone", "\x80"},
      {Qt::Key_At, Qt::NoModifier, "@", "AltGr giving @ alone", "@"},
      {Qt::Key_BraceLeft, Qt::GroupSwitchModifier, "{", "AltGr as the group switch", "{"},
      {euro, Qt::AltModifier | Qt::GroupSwitchModifier, "\u20ac", "AltGr with Alt and the group switch",
       "\x80"},
  };
  std::string expected = "Sign";
  for (const Case& c : cases) {
    ASSERT_FALSE(d.RunsACommand(QKeySequence(c.key | c.mods))) << c.what;
    QTest::sendKeyEvent(QTest::Click, d.view, c.key, QString::fromUtf8(c.typed), c.mods);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.what;
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    ASSERT_EQ(TextToolObject().EditedText(), text) << c.what;
    expected += c.added;
    EXPECT_EQ(std::string(text->GetString().GetString()), expected) << c.what;
  }
  // The letters alone still type.
  QTest::keyClicks(d.view, "s");
  QApplication::processEvents();
  EXPECT_EQ(std::string(text->GetString().GetString()), expected + "s");
}

}  // namespace keys_walk_gui_test

namespace keys_walk_gui_test {

namespace {

STransformDlg* TransformPanel(KeysWindow& d) {
  return dynamic_cast<STransformDlg*>(d.frame->Panel(kMsgTransformPanel));
}

void CloseTransformPanel(KeysWindow& d) {
  d.frame->ClosePanel(kMsgTransformPanel);
  QApplication::processEvents();
  d.Focus();
}

}  // namespace

// With the selection tool a letter the Transform entries show opens the
// transformation panel; the same letter with Ctrl or Alt is a menu's key or
// nothing. Ctrl+Y with nothing to redo, Ctrl+X and Ctrl+C with nothing
// selected leave the drawing, the selection and the windows as they are.
TEST(KeysWalk, LettersWithCtrlOrAltNeverOpenTheTransformationPanel) {
  KeysWindow d("keys_letters_modified");
  d.DrawTwo();
  d.Choose(kSelectionTool);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* what;
  };
  const std::vector<Case> cases = {
      {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},   {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
      {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},   {Qt::Key_H, Qt::ControlModifier, "Ctrl+H"},
      {Qt::Key_M, Qt::ControlModifier, "Ctrl+M"},   {Qt::Key_R, Qt::ControlModifier, "Ctrl+R"},
      {Qt::Key_X, Qt::AltModifier, "Alt+X"},        {Qt::Key_Y, Qt::AltModifier, "Alt+Y"},
      {Qt::Key_L, Qt::AltModifier, "Alt+L"},        {Qt::Key_M, Qt::AltModifier, "Alt+M"},
      {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+X"},
      {Qt::Key_H, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+H"},
  };
  for (const bool selected : {false, true}) {
    d.Click(QPoint(200, 280));  // away from both
    if (selected) d.Click(QPoint(260, 120));  // the big rectangle's left side
    ASSERT_EQ(d.Selected().size(), selected ? 1u : 0u);
    ASSERT_FALSE(d.MenuAction(cmd::kEditRedo)->isEnabled());
    for (const Case& c : cases) {
      // A key of a command available at the moment runs it (Ctrl+X, Ctrl+C
      // and Ctrl+R with a selection); the others must do nothing.
      if (d.RunsACommand(QKeySequence(c.key | c.mods))) continue;
      d.Focus();
      const auto before = d.doc->StoreToBytes();
      const int steps = d.doc->m_undoStep;
      const std::vector<SElem*> selection = d.Selected();
      d.Key(c.key, c.mods);
      EXPECT_EQ(TransformPanel(d), nullptr) << c.what << (selected ? " with a selection" : "");
      EXPECT_EQ(d.doc->StoreToBytes(), before) << c.what;
      EXPECT_EQ(d.doc->m_undoStep, steps) << c.what;
      EXPECT_EQ(d.Selected(), selection) << c.what;
      EXPECT_EQ(GetCurrentToolId(), kToolSel) << c.what;
      if (TransformPanel(d)) CloseTransformPanel(d);
    }
  }
}

// Each letter shown after an entry of "Outils > Transformer", in either
// language, opens the panel in the mode that entry opens it in, and only
// the letter alone does.
TEST(KeysWalk, TheLettersTheTransformEntriesShowOpenThePanelInTheirMode) {
  for (const char* lang : {"fr", "en"}) {
    LanguageForScope language(lang);
    KeysWindow d(lang[0] == 'f' ? "keys_transform_fr" : "keys_transform_en");
    d.DrawTwo();
    d.Choose(kSelectionTool);
    d.Click(QPoint(260, 120));
    ASSERT_EQ(d.Selected().size(), 1u);
    int letters = 0;
    for (CommandId id : {cmd::kTransformPosition, cmd::kTransformWidth, cmd::kTransformHeight,
                         cmd::kTransformCondense, cmd::kTransformMirror}) {
      QAction* entry = d.MenuAction(id);
      ASSERT_NE(entry, nullptr) << lang << " " << id;
      const QStringList shown = entry->text().section('\t', 1).split(',', Qt::SkipEmptyParts);
      ASSERT_FALSE(shown.isEmpty()) << lang << " " << entry->text().toStdString();
      d.Choose(id);
      ASSERT_NE(TransformPanel(d), nullptr) << lang << " " << id;
      const int mode = TransformPanel(d)->CurrentMode();
      CloseTransformPanel(d);
      for (const QString& s : shown) {
        const QKeySequence seq(s.trimmed());
        ASSERT_EQ(seq.count(), 1) << lang << " " << s.toStdString();
        const Qt::Key key = seq[0].key();
        ASSERT_TRUE(key >= Qt::Key_A && key <= Qt::Key_Z) << lang << " " << s.toStdString();
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
          d.Key(key, mods);
          // Alt+H opens the English Help menu.
          if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
          const bool alone = mods == Qt::NoModifier;
          STransformDlg* panel = TransformPanel(d);
          EXPECT_EQ(panel != nullptr, alone) << lang << " " << s.toStdString() << (alone ? "" : " with Alt");
          if (alone && panel) {
            EXPECT_EQ(panel->CurrentMode(), mode) << lang << " " << s.toStdString();
          }
          if (panel) CloseTransformPanel(d);
        }
        ++letters;
      }
    }
    EXPECT_EQ(letters, 6) << lang;
  }
}

// The system's Undo and Redo keys on the drawing (Ctrl+Z, Alt+Backspace;
// Ctrl+Y, Ctrl+Shift+Z, Alt+Shift+Backspace) do what the Edit menu's Undo
// and Redo do: the drawing is marked changed and the entries follow. While
// an entry is greyed its keys do nothing at all.
TEST(KeysWalk, UndoAndRedoKeysDoWhatTheEditMenuDoesAndNothingWhileItIsGreyed) {
  KeysWindow d("keys_history");
  d.DrawTwo();
  d.Choose(kSelectionTool);
  d.Click(QPoint(260, 120));
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{d.big});
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* what;
  };
  const std::vector<Press> undoKeys = {{Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
                                       {Qt::Key_Backspace, Qt::AltModifier, "Alt+Backspace"}};
  const std::vector<Press> redoKeys = {{Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
                                       {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
                                       {Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, "Alt+Shift+Backspace"}};
  // Nothing to redo: the keys of Redo change nothing, not even the tool.
  ASSERT_FALSE(d.MenuAction(cmd::kEditRedo)->isEnabled());
  const auto drawn = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  for (const Press& p : redoKeys) {
    d.Key(p.key, p.mods);
    EXPECT_EQ(d.doc->StoreToBytes(), drawn) << p.what;
    EXPECT_EQ(d.doc->m_undoStep, steps) << p.what;
    EXPECT_EQ(GetCurrentToolId(), kToolSel) << p.what;
    EXPECT_EQ(d.Selected(), std::vector<SElem*>{d.big}) << p.what;
  }
  // Each key of Undo with each key of Redo, the drawing saved in between.
  for (const Press& u : undoKeys)
    for (const Press& r : redoKeys) {
      const std::string pair = std::string(u.what) + " then " + r.what;
      d.Focus();
      d.doc->SetModified(FALSE);
      d.Key(u.key, u.mods);
      EXPECT_EQ(d.doc->m_undoStep, steps - 1) << pair;
      EXPECT_NE(d.doc->StoreToBytes(), drawn) << pair;
      EXPECT_TRUE(d.doc->IsModified()) << pair << ": the drawing undone is unsaved work";
      EXPECT_TRUE(d.MenuAction(cmd::kEditRedo)->isEnabled()) << pair;
      d.doc->SetModified(FALSE);
      d.Key(r.key, r.mods);
      EXPECT_EQ(d.doc->m_undoStep, steps) << pair;
      EXPECT_EQ(d.doc->StoreToBytes(), drawn) << pair;
      EXPECT_TRUE(d.doc->IsModified()) << pair << ": the drawing redone is unsaved work";
      EXPECT_FALSE(d.MenuAction(cmd::kEditRedo)->isEnabled()) << pair;
      EXPECT_EQ(GetCurrentToolId(), kToolSel) << pair;
    }
}

// Point editing: a second press on nothing selects the element under it
// and breaks it when it is a group. The first must have been made in the
// same drawing, with point editing taken since: a press on nothing in
// another drawing, or before another tool was taken, does not count here.
TEST(KeysWalk, PointEditingCountsTheMissesOfItsOwnDrawingOnly) {
  constexpr CommandId kPointEditing = 33109, kGroup = 33146, kSelectAll = 33090;
  KeysWindow d("keys_point_misses");
  d.DrawTwo();
  d.Choose(kSelectionTool);
  d.Choose(kSelectAll);
  d.Choose(kGroup);
  ASSERT_EQ(d.Live().size(), 1u);
  SViewWidget* drawing = d.view;
  WhenModal<CNouvelleJob>([](CNouvelleJob* dlg) { dlg->accept(); });
  d.app.OnNewDrawing();
  QApplication::processEvents();
  CChildFrame* other = d.frame->ActiveChild();
  ASSERT_NE(other, d.child);
  SViewWidget* otherView = other->DrawingView();
  const auto pressOn = [](SViewWidget* view, QPoint p) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view, &ev);
    }
    QApplication::processEvents();
  };
  const QPoint nothing(200, 280), insideTheGroup(360, 120);
  const auto backToTheDrawing = [&] {
    drawing->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(d.frame->ActiveChild(), d.child);
  };
  struct Case {
    const char* what;
    std::function<void()> before;  // what comes before the press inside the group
    bool breaks;
  };
  const std::vector<Case> cases = {
      {"a press on nothing in another drawing",
       [&] {
         otherView->setFocus();
         pressOn(otherView, nothing);
         backToTheDrawing();
       },
       false},
      {"a press on nothing, then another tool and point editing again",
       [&] {
         pressOn(drawing, nothing);
         d.Choose(kSelectionTool);
         d.Choose(kPointEditing);
       },
       false},
      {"a press on nothing in the same drawing", [&] { pressOn(drawing, nothing); }, true},
  };
  for (const Case& c : cases) {
    backToTheDrawing();
    d.Choose(kSelectionTool);
    d.Choose(kPointEditing);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    c.before();
    pressOn(drawing, insideTheGroup);
    EXPECT_EQ(d.Live().size(), c.breaks ? 2u : 1u) << c.what;
    EXPECT_EQ(d.doc->m_undoStep, c.breaks ? steps + 1 : steps) << c.what;
    if (!c.breaks) {
      EXPECT_EQ(d.doc->StoreToBytes(), before) << c.what;
    }
  }
  for (SElem* e : static_cast<SDocDocument&>(other->Document()).Doc().m_elements) EXPECT_TRUE(e->m_erased);
  other->Document().SetModified(false);
}

// The tools' own letters (Z for the zoom, R for the round corners' radius,
// S for the registration marks round the selection) act alone; with Ctrl
// or Alt they are a menu's key or nothing.
TEST(KeysWalk, TheToolsLettersActAloneOnly) {
  constexpr CommandId kPointEditing = 33109, kDrawSegment = 33063, kRoundCorner = 33181,
                      kRegistrationMark = 33299;
  KeysWindow d("keys_tool_letters");
  d.DrawTwo();
  struct Letter {
    const char* what;
    CommandId tool;
    Qt::Key key;
    // How the letter acts: the zoom tool taken, the radius asked, marks added.
    std::function<bool()> acted;
  };
  int asked = 0;
  std::size_t elements = 0;
  const auto zoomTaken = [] { return GetCurrentToolId() == kToolZoo; };
  const std::vector<Letter> letters = {
      {"selection tool, Z", kSelectionTool, Qt::Key_Z, zoomTaken},
      {"point editing, Z", kPointEditing, Qt::Key_Z, zoomTaken},
      {"segment tool, Z", kDrawSegment, Qt::Key_Z, zoomTaken},
      {"round corners, R", kRoundCorner, Qt::Key_R, [&] { return asked > 0; }},
      {"registration marks, S", kRegistrationMark, Qt::Key_S, [&] { return d.Live().size() > elements; }},
  };
  const std::vector<Qt::KeyboardModifiers> modified = {Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier,
                                                       Qt::ControlModifier | Qt::AltModifier, Qt::ControlModifier};
  for (const Letter& l : letters) {
    for (const bool alone : {false, true})
      for (Qt::KeyboardModifiers mods : alone ? std::vector<Qt::KeyboardModifiers>{Qt::NoModifier} : modified) {
        const QKeySequence key(l.key | mods);
        const std::string what = std::string(l.what) + " " + key.toString().toStdString();
        d.Focus();
        d.Choose(kSelectionTool);
        d.Click(QPoint(260, 120));  // the big rectangle, for the marks round it
        ASSERT_FALSE(d.Selected().empty()) << what;
        d.Take(l.tool);
        ASSERT_NE(GetCurrentToolId(), kToolZoo) << what;
        // A key of a command available at the moment runs that command.
        if (!alone && d.RunsACommand(key)) continue;
        asked = 0;
        elements = d.Live().size();
        ModalWatch prompt = WhenModal<SDlgGetReal>([&](SDlgGetReal* p) {
          ++asked;
          p->reject();
        });
        d.Key(l.key, mods);
        prompt.Stop();
        EXPECT_EQ(l.acted(), alone) << what;
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        while (d.Live().size() > elements) d.Key(Qt::Key_Z, Qt::ControlModifier);
      }
  }
}

}  // namespace keys_walk_gui_test
