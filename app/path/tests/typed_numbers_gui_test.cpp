// Numbers typed into the windows of the Path menu, reached from the menu as a
// user would: the number written with the language's decimal mark is taken,
// the window shows it with that mark when it opens again, and a field that
// holds no number is said in the program's words, nothing taken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QWindow>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/path/bez_config_dialog.h"
#include "app/path/round_corner_dialog.h"
#include "app/shell/texts.h"
#include "app/shell/view_commands.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "document/doc.h"
#include "path/path.h"
#include "geometry/settings.h"
#include "platform/message.h"
#include "platform/profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace typed_numbers_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kFreehandClosed = 33072;

// What a window's field does with a text: whether the window took it (it
// closed, or applied with no message), the messages said, and the text the
// field shows when the window opens.
struct Typed {
  bool taken = false;
  std::vector<std::string> said;
};

// A window of the table: opens it from the menu, types the text into the
// field and confirms as the user does; `shown` is what the field showed
// when it opened.
using Typing = std::function<Typed(DrawingWindow&, const QString& text, QString* shown)>;

// The Bézier settings, modal: OK.
Typing BezierField(BezField field) {
  return [field](DrawingWindow& d, const QString& text, QString* shown) {
    Typed out;
    ScopedMessageRecorder messages;
    bool opened = false;
    WhenModal<CBezConfig>([&](CBezConfig* dlg) {
      opened = true;
      QLineEdit* e = dlg->Edit(field);
      *shown = e->text();
      e->setFocus();
      e->selectAll();
      QTest::keyClick(e, Qt::Key_Backspace);
      QTest::keyClicks(e, text);
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
      QApplication::processEvents();
      out.taken = !dlg->isVisible();
      if (dlg->isVisible()) dlg->reject();
    });
    // From the context menu of the freehand tool, as the user reaches it: a
    // right click in the drawing with the tool chosen in the tool box.
    QAction* tool = d.Action(kFreehandClosed);
    if (!tool) {
      ADD_FAILURE() << "no freehand tool";
      return out;
    }
    tool->trigger();
    QApplication::processEvents();
    QTest::mouseClick(d.frame->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      d.view->mapTo(d.frame, d.view->rect().center()));
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      ADD_FAILURE() << "no context menu";
      return out;
    }
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->data().toUInt() == cmd::kBezierResolution) entry = a;
    if (!entry) {
      menu->close();
      ADD_FAILURE() << "no Bezier entry in the context menu";
      return out;
    }
    entry->trigger();
    menu->close();
    QApplication::processEvents();
    EXPECT_TRUE(opened);
    for (const auto& m : messages.Messages()) out.said.push_back(m.text.ToUtf8());
    return out;
  };
}

// A square path, the drawing's one selected element.
void SelectedSquare(DrawingWindow& d) {
  for (SElem* e : d.doc->m_elements) e->Select(FALSE);
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                 {CPoint(10000, 5000), CPoint(40000, 5000), CPoint(40000, 30000), CPoint(10000, 30000),
                  CPoint(10000, 5000)});
  p->m_closed = 1;
  p->RecalcBounds(1);
  p->Select(TRUE);
  d.doc->AddElement(p, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
}

// The round corner settings as the settings file holds them.
std::pair<UINT, UINT> Stored() {
  return {GetProfileInt("Preference", "ANGLE", 0), GetProfileInt("Preference", "RAYON", 0)};
}

// "Arrondir les petits angles", a window that stays open: Appliquer.
Typing RoundCornerField(bool radius) {
  return [radius](DrawingWindow& d, const QString& text, QString* shown) {
    Typed out;
    ScopedMessageRecorder messages;
    SelectedSquare(d);  // the entry acts on a selected path
    d.Choose(4235);
    auto* dlg = dynamic_cast<RoudCorner*>(d.frame->Panel(kMsgRoundCornerDialog));
    if (!dlg) {
      ADD_FAILURE() << "the window is not open";
      return out;
    }
    QLineEdit* e = radius ? dlg->RadiusEdit() : dlg->AngleEdit();
    *shown = e->text();
    // Whatever "Appliquer" writes replaces these, the same values as before
    // too; the settings come back when nothing was written.
    const auto before = Stored();
    WriteProfileInt("Preference", "ANGLE", 77777);
    WriteProfileInt("Preference", "RAYON", 77777);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    for (const auto& m : messages.Messages()) out.said.push_back(m.text.ToUtf8());
    out.taken = Stored() != std::make_pair(77777u, 77777u);
    if (!out.taken) {
      WriteProfileInt("Preference", "ANGLE", static_cast<int>(before.first));
      WriteProfileInt("Preference", "RAYON", static_cast<int>(before.second));
    }
    dlg->reject();
    QApplication::processEvents();
    return out;
  };
}

}  // namespace

// Each window takes the number typed with the language's mark and shows it
// so when it opens again; a field left with no number is said ("Please
// enter a number.") and the value taken before stays. In French and in
// English.
TEST(TypedNumbers, WindowsReadTheLanguagesMarkAndSayWhenAFieldHoldsNoNumber) {
  struct Window {
    const char* name;
    Typing typing;
    const char* fr;  // the number as a French user types it, and as it shows
    const char* en;
    const char* noNumber;  // a text that is no number the field lets in
    std::function<double()> taken;
    double value;  // what the number typed is taken as
  };
  const Window windows[] = {
      {"Bezier resolution", BezierField(BezField::kResolution), "1,5", "1.5", "abc",
       [] { return BezierFitTolerance; }, 1.5},
      {"Bezier segment length", BezierField(BezField::kSegmentLength), "0,25", "0.25", "",
       [] { return BezierSegmentLength; }, 0.25},
      {"round corner radius", RoundCornerField(true), "1,5", "1.5", "x1",
       [] { return GetProfileInt("Preference", "RAYON", 0) / 10000.0; }, 1.5},
      {"round corner angle", RoundCornerField(false), "35", "35", "",
       [] { return static_cast<double>(GetProfileInt("Preference", "ANGLE", 0)); }, 35},
  };
  // The program-wide Bézier settings the windows change come back after.
  struct KeptBezierSettings {
    BezierResolution saved = BezierResolution::FromGlobals();
    ~KeptBezierSettings() { saved.ApplyToGlobals(); }
  } kept;
  for (const char* language : {"fr", "en"}) {
    LanguageForScope speaking(language);
    const bool french = std::string(language) == "fr";
    DrawingWindow d((std::string("typed_numbers_") + language).c_str());
    for (const Window& w : windows) {
      SCOPED_TRACE(std::string(language) + ", " + w.name);
      const char* number = french ? w.fr : w.en;
      QString shown;
      const Typed good = w.typing(d, number, &shown);
      EXPECT_TRUE(good.taken);
      EXPECT_TRUE(good.said.empty()) << good.said.front();
      EXPECT_DOUBLE_EQ(w.taken(), w.value);

      const Typed bad = w.typing(d, w.noNumber, &shown);
      EXPECT_EQ(shown.toStdString(), number) << "the window shows the number taken";
      EXPECT_FALSE(bad.taken);
      ASSERT_EQ(bad.said.size(), 1u);
      EXPECT_EQ(bad.said[0], AppText(kStrEnterNumber));
      EXPECT_EQ(bad.said[0], french ? "Entrez un nombre." : "Please enter a number.");
      EXPECT_DOUBLE_EQ(w.taken(), w.value) << "the value taken before stays";
    }
  }
}

}  // namespace typed_numbers_gui_test
