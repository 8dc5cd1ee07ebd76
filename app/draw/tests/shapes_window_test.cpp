// The shape commands reached from the main window's Shapes menu, with their
// dialogs answered as a user would: presets, refused text, one undo step.
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <clocale>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/shell/command_ui.h"
#include "app/shell/main_frame.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/sdoc_document.h"
#include "app/draw/shape_commands.h"
#include "app/draw/shape_dialogs.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/template.h"
#include "elements/shapes/template_file.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shapes_window_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// A started program with one drawing window in inches.
struct Drawing {
  explicit Drawing(const std::string& name) : box(name) {
    box.profile.WriteInt("Settings", "FirstTime", 0);
    box.profile.WriteInt("Preference", "Measure", 1);
    StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    o.maximize = false;
    EXPECT_TRUE(app.InitInstance(o));
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app.OnNewDrawing();
    child = app.MainFrame()->ActiveChild();
  }
  ~Drawing() {
    if (app.MainFrame()) {
      child->Document().SetModified(false);
      app.MainFrame()->close();
    }
  }
  SDoc& Doc() { return static_cast<SDocDocument&>(child->Document()).Doc(); }
  SView& View() { return child->DrawingView()->View(); }
  // The action of a command as the menu bar holds it, in any popup, brought
  // up to date as opening its menu does.
  QAction* MenuAction(CommandId id) { return MenuEntry(app.MainFrame(), id); }
  // The titles of the popups that lead to a command's entry.
  QStringList MenuPath(CommandId id) {
    QStringList path;
    std::function<bool(QMenu*)> find = [&](QMenu* menu) -> bool {
      for (QAction* a : menu->actions()) {
        if (a->menu()) {
          path.push_back(a->text());
          if (find(a->menu())) return true;
          path.pop_back();
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
          return true;
        }
      }
      return false;
    };
    for (QAction* top : app.MainFrame()->menuBar()->actions()) {
      if (!top->menu()) continue;
      path = {top->text()};
      if (find(top->menu())) return path;
    }
    return {};
  }
  ECircle* AddSelectedCircle(int l, int b, int r, int t) {
    auto* c = new ECircle(l, b, r, t);
    Doc().AddElement(c, true);
    c->Select(1);
    Doc().RecomputeSelectionKinds(Doc().m_elements);
    return c;
  }
  Sandbox box;
  COstravineApp app;
  CChildFrame* child = nullptr;
};

TEST(ShapesWindow, TheMenusOfferTheShapeCommands) {
  Drawing d("shapes_menu");
  ASSERT_NE(d.child, nullptr);
  for (CommandId id : ShapeCommands()) {
    QAction* a = d.MenuAction(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_FALSE(a->text().isEmpty()) << id;
  }
  // The template commands share a popup of the tools.
  const QStringList templates = d.MenuPath(cmd::kEditTemplates);
  ASSERT_EQ(templates.size(), 2);
  EXPECT_EQ(d.MenuPath(cmd::kReadTemplateFile), templates);
  EXPECT_EQ(d.MenuPath(cmd::kWriteTemplateFile), templates);
  EXPECT_EQ(d.MenuPath(cmd::kPrintPermission), templates);
  // Break circles waits for a selected circle; print permission for a selection.
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(d.MenuAction(cmd::kBreakCircles)->isEnabled());
  EXPECT_FALSE(d.MenuAction(cmd::kPrintPermission)->isEnabled());
  d.AddSelectedCircle(0, 0, 10000, 10000);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_TRUE(d.MenuAction(cmd::kBreakCircles)->isEnabled());
  EXPECT_TRUE(d.MenuAction(cmd::kPrintPermission)->isEnabled());
}

// "Dessiner > Cercles concentriques" rings a selected circle: with nothing
// selected, or a rectangle, the entry waits (its window would take the
// user's values and make nothing); a selected circle offers it.
TEST(ShapesWindow, ConcentricCirclesWaitForASelectedCircle) {
  Drawing d("shapes_concentric_wait");
  QAction* entry = d.MenuAction(cmd::kConcentricCircles);
  ASSERT_NE(entry, nullptr);
  bool opened = false;
  WhenModal<SCirConcDlg>([&](SCirConcDlg* dlg) {
    opened = true;
    dlg->reject();
  });
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(entry->isEnabled()) << "nothing selected";
  entry->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(opened) << "nothing selected";
  auto* square = new EPath();
  square->m_points = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}};
  square->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  square->m_closed = 1;
  square->RecalcBounds(1);
  d.Doc().AddElement(square, true);
  square->Select(1);
  d.Doc().RecomputeSelectionKinds(d.Doc().m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(entry->isEnabled()) << "a rectangle selected";
  d.AddSelectedCircle(20000, 0, 30000, 10000);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_TRUE(entry->isEnabled()) << "a circle selected";
  entry->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(opened);
}

// Rings at no distance would lie on the circle, each cut again over it; a
// count of none or of a million is no count of rings. The window says so
// in its language and stays; Cancel then leaves the drawing as it was.
TEST(ShapesWindow, ConcentricCirclesRefuseNoThicknessAndCountsOutOfReach) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    Drawing d("shapes_concentric_refused");
    d.AddSelectedCircle(-10000, -10000, 10000, 10000);
    const auto before = d.Doc().StoreToBytes();
    const int stepBefore = d.Doc().m_undoStep;
    ScopedMessageRecorder messages;
    std::vector<bool> stayed;
    WhenModal<SCirConcDlg>([&](SCirConcDlg* dlg) {
      struct Typed {
        const char* thickness;
        const char* count;
      };
      for (const Typed& t : {Typed{"0", "3"}, Typed{"0.1", "0"}, Typed{"0.1", "1000000"}}) {
        dlg->ThicknessEdit()->setText(t.thickness);
        dlg->CountEdit()->setText(t.count);
        dlg->OkButton()->click();
        stayed.push_back(dlg->isVisible());
      }
      dlg->reject();
    });
    d.app.MainFrame()->Commands().UpdateAll();
    d.MenuAction(cmd::kConcentricCircles)->trigger();
    EXPECT_EQ(stayed, (std::vector<bool>{true, true, true}));
    std::string range = LoadStringId(kStrRangeMessage).ToUtf8();
    for (const char* bound : {"1", "1000"}) range.replace(range.find("%s"), 2, bound);
    std::vector<std::string> said;
    for (const auto& m : messages.Messages()) said.push_back(m.text.ToUtf8());
    EXPECT_EQ(said, (std::vector<std::string>{LoadStringId(91407).ToUtf8(), range, range}));
    EXPECT_EQ(d.Doc().StoreToBytes(), before);
    EXPECT_EQ(d.Doc().m_undoStep, stepBefore);
  }
}

TEST(ShapesWindow, ConcentricCirclesShowTheirPresetsRefuseTextAndMakeOneUndoStep) {
  Drawing d("shapes_concentric");
  ECircle* circle = d.AddSelectedCircle(-10000, -10000, 10000, 10000);
  ScopedMessageRecorder messages;
  const int stepBefore = d.Doc().m_undoStep;
  bool presetsSeen = false, stayedOpen = false;
  WhenModal<SCirConcDlg>([&](SCirConcDlg* dlg) {
    presetsSeen = dlg->ThicknessEdit()->text() == "0,05" && dlg->CountEdit()->text() == "1" &&
                  dlg->OutsideCheck()->isChecked() && !dlg->InsideCheck()->isChecked();
    dlg->ThicknessEdit()->setText("half");
    dlg->OkButton()->click();
    stayedOpen = dlg->isVisible();
    dlg->ThicknessEdit()->setText("0.1");
    dlg->CountEdit()->setText("2");
    dlg->InsideCheck()->setChecked(true);
    dlg->OkButton()->click();
  });
  d.MenuAction(cmd::kConcentricCircles)->trigger();
  EXPECT_TRUE(presetsSeen);
  EXPECT_TRUE(stayedOpen) << "text that is no number keeps the dialog open";
  EXPECT_EQ(messages.Count(), 1u);
  std::vector<int> radii;
  for (SElem* e : d.Doc().m_elements) {
    CRect b;
    e->GetBounds(&b, 0);
    radii.push_back((b.right - b.left) / 2);
  }
  // Each outer ring goes just before the circle, each inner one just after.
  EXPECT_EQ(radii, (std::vector<int>{11000, 12000, 10000, 8000, 9000}));
  EXPECT_EQ(d.Doc().m_undoStep, stepBefore + 1) << "one undo step";
  d.Doc().Undo(&d.View());
  int live = 0;
  for (SElem* e : d.Doc().m_elements) live += !e->m_erased;
  EXPECT_EQ(live, 1);
  EXPECT_FALSE(circle->m_erased);
}

TEST(ShapesWindow, BreakCirclesReplacesEachSelectedCircleInOneStep) {
  Drawing d("shapes_break");
  d.AddSelectedCircle(-10000, -10000, 10000, 10000);
  ECircle* second = d.AddSelectedCircle(30000, 0, 40000, 10000);
  second->Select(1);
  for (SElem* e : d.Doc().m_elements) e->Select(1);
  d.Doc().RecomputeSelectionKinds(d.Doc().m_elements);
  const int stepBefore = d.Doc().m_undoStep;
  WhenModal<CDlgBreakCercle>([](CDlgBreakCercle* dlg) {
    dlg->NumberEdit()->setText("4");
    dlg->SpacingEdit()->setText("0.1");  // inches
    dlg->OkButton()->click();
  });
  d.MenuAction(cmd::kBreakCircles)->trigger();
  int circles = 0, pieces = 0;
  for (SElem* e : d.Doc().m_elements) {
    if (e->IsCircle()) circles += e->m_erased ? 0 : 1;
    if (e->IsPath()) ++pieces;
  }
  EXPECT_EQ(circles, 0);
  EXPECT_EQ(pieces, 8);
  EXPECT_EQ(d.Doc().m_undoStep, stepBefore + 1);
  d.Doc().Undo(&d.View());
  circles = pieces = 0;
  for (SElem* e : d.Doc().m_elements) {
    if (e->m_erased) continue;
    circles += e->IsCircle() ? 1 : 0;
    pieces += e->IsPath() ? 1 : 0;
  }
  EXPECT_EQ(circles, 2);
  EXPECT_EQ(pieces, 0);
}

// The concentric circles' and the break circles' windows, opened from the
// menu in English, label their fields as English is written, with no blank
// before the colon (they read "Thickness :", "Number of circles :",
// "Spacing :"); the French keep theirs.
// The circles' length fields in either language: a text that is no number
// ("1,2,3", "1.2,3", an emptied field) is refused with the program's message
// and nothing is drawn; the decimal comma and the point both give a tenth.
TEST(ShapesWindow, CircleWindowsReadBothDecimalMarksAndRefuseWhatIsNoNumber) {
  struct Case {
    const char* typed;
    bool taken;
  };
  const Case cases[] = {{"1,2,3", false}, {"1.2,3", false}, {"", false}, {"0,1", true}, {"0.1", true}};
  for (const char* language : {"fr", "en"})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << language << " \"" << c.typed << "\"");
      LanguageForScope lang(language);
      Drawing d(std::string("shapes_typed_") + language);
      d.AddSelectedCircle(-10000, -10000, 10000, 10000);
      ScopedMessageRecorder messages;
      bool stayed = false;
      WhenModal<SCirConcDlg>([&](SCirConcDlg* dlg) {
        dlg->ThicknessEdit()->setText(c.typed);
        dlg->CountEdit()->setText("1");
        dlg->OkButton()->click();
        stayed = dlg->isVisible();
        if (stayed) dlg->reject();
      });
      d.MenuAction(cmd::kConcentricCircles)->trigger();
      EXPECT_EQ(stayed, !c.taken);
      std::vector<int> radii;
      for (SElem* e : d.Doc().m_elements) {
        if (e->m_erased) continue;
        CRect b;
        e->GetBounds(&b, 0);
        radii.push_back((b.right - b.left) / 2);
      }
      if (c.taken) {
        EXPECT_EQ(messages.Count(), 0u);
        EXPECT_EQ(radii, (std::vector<int>{11000, 10000}));
      } else {
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, LoadStringIdIn(kStrEnterNumber, language));
        EXPECT_EQ(radii, (std::vector<int>{10000}));
      }
    }
}

TEST(ShapesWindow, CircleWindowsWriteTheColonAsTheirLanguageDoes) {
  struct Case {
    const char* language;
    std::vector<std::string> concentric, broken;
  };
  const Case cases[] = {
      {"fr", {"Épaisseur :", "Nombre de cercles :"}, {"Nombre :", "Espacement :"}},
      {"en", {"Thickness:", "Number of circles:"}, {"Number:", "Spacing:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FrenchAfter restore;
    App();  // the application first: it starts in French
    SetStringLanguage(c.language);
    Drawing d(std::string("shapes_colons_") + c.language);
    d.AddSelectedCircle(-10000, -10000, 10000, 10000);
    auto labels = [](QWidget* dlg) {
      std::vector<std::string> out;
      for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->isVisibleTo(dlg)) out.push_back(l->text().trimmed().toStdString());
      return out;
    };
    std::vector<std::string> concentric, broken;
    WhenModal<SCirConcDlg>([&](SCirConcDlg* dlg) {
      concentric = labels(dlg);
      dlg->reject();
    });
    d.MenuAction(cmd::kConcentricCircles)->trigger();
    WhenModal<CDlgBreakCercle>([&](CDlgBreakCercle* dlg) {
      broken = labels(dlg);
      dlg->reject();
    });
    d.MenuAction(cmd::kBreakCircles)->trigger();
    EXPECT_EQ(concentric, c.concentric);
    EXPECT_EQ(broken, c.broken);
  }
}

TEST(ShapesWindow, PieChartDialogBuildsTheChartOnTheSelectedCircle) {
  Drawing d("shapes_pie");
  ECircle* circle = d.AddSelectedCircle(-10000, -10000, 10000, 10000);
  WhenModal<CDlgMakeTarte>([](CDlgMakeTarte* dlg) {
    for (const char* v : {"1", "-3", "1", "2"}) {
      dlg->ValueEdit()->setText(v);
      dlg->AddButton()->click();
    }
    EXPECT_EQ(dlg->List()->count(), 3) << "a value of 0 or less is refused";
    dlg->IncludeValuesCheck()->setChecked(false);
    dlg->SetColourChooser([](COLORREF) { return std::optional<COLORREF>(RGB(255, 0, 0)); });
    dlg->List()->setCurrentRow(0);
    dlg->OnSwatchClicked();
    dlg->OkButton()->click();
  });
  d.MenuAction(cmd::kPieChart)->trigger();
  EXPECT_EQ(circle->m_erased, 1);
  std::vector<COLORREF> brushes;
  for (SElem* e : d.Doc().m_elements)
    if (e->IsPath()) brushes.push_back(e->GetBrushColor());
  ASSERT_EQ(brushes.size(), 3u);
  EXPECT_EQ(brushes.back(), RGB(255, 0, 0)) << "the first slice, inserted last after the circle";
}

// The pie chart window's numbers in the program's language: a value typed
// with the language's mark is added and changed, its list line and the
// value field show it with that mark again, and OK hands over the values
// typed. The field showed "2.5" in French and a changed line read
// "0.750000".
TEST(ShapesWindow, PieChartValuesShowAndReadTheLanguagesDecimalMark) {
  struct Case {
    const char* language;
    const char* first;    // typed, then added
    const char* changed;  // typed over the second, then "Modify"
    const char* firstLine;
    const char* changedLine;
    const char* firstShown;  // the value field on the first line
    const char* changedShown;
  };
  const Case cases[] = {
      {"fr", "2,5", "0,75", "2,500", "0,750", "2,5", "0,75"},
      {"en", "2.5", "0.75", "2.500", "0.750", "2.5", "0.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FrenchAfter restore;
    App();
    SetStringLanguage(c.language);
    Drawing d(std::string("shapes_pie_decimals_") + c.language);
    d.AddSelectedCircle(-10000, -10000, 10000, 10000);
    bool shown = false;
    std::vector<double> values;
    WhenModal<CDlgMakeTarte>([&](CDlgMakeTarte* dlg) {
      shown = true;
      QLineEdit* value = dlg->ValueEdit();
      auto type = [&](const char* text) {
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, text);
      };
      for (const char* v : {c.first, "1"}) {
        type(v);
        QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
      }
      ASSERT_EQ(dlg->List()->count(), 2);
      EXPECT_EQ(dlg->List()->item(0)->text().trimmed().toStdString(), c.firstLine);
      dlg->List()->setCurrentRow(1);
      type(c.changed);
      QTest::mouseClick(dlg->ModifyButton(), Qt::LeftButton);
      EXPECT_EQ(dlg->List()->item(1)->text().trimmed().toStdString(), c.changedLine);
      EXPECT_EQ(value->text().toStdString(), c.changedShown);
      dlg->List()->setCurrentRow(0);
      EXPECT_EQ(value->text().toStdString(), c.firstShown);
      // The value shown is taken back as it reads: "Modify" changes nothing.
      QTest::mouseClick(dlg->ModifyButton(), Qt::LeftButton);
      EXPECT_EQ(dlg->List()->item(0)->text().trimmed().toStdString(), c.firstLine);
      values = dlg->Model().Values();
      // The slices alone, as the chart test above makes them.
      dlg->IncludeValuesCheck()->setChecked(false);
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    d.MenuAction(cmd::kPieChart)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(values, (std::vector<double>{2.5, 0.75}));
    int slices = 0;
    for (SElem* e : d.Doc().m_elements)
      if (e->IsPath() && !e->m_erased) ++slices;
    EXPECT_EQ(slices, 2);
  }
}

// The values written beside the slices read as a user writes them: no
// trailing zeros and the decimal mark of the program's language, the
// percentages too. 12.5 was written "12.500000", and with the point in
// French.
TEST(ShapesWindow, PieChartWritesItsValuesInTheLanguagesForm) {
  struct Case {
    const char* language;
    const char* typed;  // the first value; the second is 3
    bool percent;       // the share of each slice as well
    std::vector<std::string> texts;  // on the drawing, in sorted order
  };
  const Case cases[] = {
      {"fr", "12,5", false, {"12,5", "3"}},
      {"en", "12.5", false, {"12.5", "3"}},
      {"fr", "12,5", true, {"12,5", "19,35 %", "3", "80,65 %"}},
      {"en", "0.25", true, {"0.25", "3", "7.69 %", "92.31 %"}},
      {"fr", "3", true, {"3", "3", "50 %", "50 %"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.typed + (c.percent ? " %" : ""));
    FrenchAfter restore;
    App();
    SetStringLanguage(c.language);
    Drawing d(std::string("shapes_pie_texts_") + c.language);
    d.AddSelectedCircle(-10000, -10000, 10000, 10000);
    bool shown = false;
    WhenModal<CDlgMakeTarte>([&](CDlgMakeTarte* dlg) {
      shown = true;
      QLineEdit* value = dlg->ValueEdit();
      for (const char* v : {c.typed, "3"}) {
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, v);
        QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
      }
      ASSERT_EQ(dlg->List()->count(), 2);
      if (!dlg->IncludeValuesCheck()->isChecked()) QTest::mouseClick(dlg->IncludeValuesCheck(), Qt::LeftButton);
      // On its round mark: a radio button answers on its mark and its words.
      QRadioButton* percent = dlg->PercentButton();
      if (c.percent) QTest::mouseClick(percent, Qt::LeftButton, {}, QPoint(6, percent->height() / 2));
      EXPECT_TRUE(dlg->IncludeValuesCheck()->isChecked());
      EXPECT_EQ(percent->isChecked(), c.percent);
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    // The chart leaves the program's language, unit and number form as they were.
    const int unit = Prefs().displayUnit, documentUnit = g_displayUnit, decimals = DisplayDecimals;
    const std::string numbers = std::setlocale(LC_NUMERIC, nullptr);
    d.MenuAction(cmd::kPieChart)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(GetStringLanguage(), c.language);
    EXPECT_EQ(Prefs().displayUnit, unit);
    EXPECT_EQ(g_displayUnit, documentUnit);
    EXPECT_EQ(DisplayDecimals, decimals);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numbers);
    ElemTextService* texts = GetElemTextService();
    ASSERT_NE(texts, nullptr);
    std::vector<std::string> written;
    for (SElem* e : d.Doc().m_elements)
      if (e->IsTextLine() && !e->m_erased) written.push_back(texts->GetString(e).GetString());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.texts);
  }
}

TEST(ShapesWindow, PieChartWithoutValuesKeepsTheCircles) {
  Drawing d("shapes_pie_empty");
  ECircle* circle = d.AddSelectedCircle(-10000, -10000, 10000, 10000);
  WhenModal<CDlgMakeTarte>([](CDlgMakeTarte* dlg) { dlg->OkButton()->click(); });
  d.MenuAction(cmd::kPieChart)->trigger();
  EXPECT_EQ(circle->m_erased, 0);
  EXPECT_EQ(d.Doc().m_elements.size(), 1u);
}

TEST(ShapesWindow, PuzzleCancelCancelsAndOkGivesThePieces) {
  Drawing d("shapes_puzzle");
  WhenModal<Puzzle>([](Puzzle* dlg) {
    dlg->Pieces()->setCurrentIndex(2);  // 6x6
    dlg->CancelButton()->click();
  });
  EXPECT_FALSE(OnTemplatePuzzle(d.View(), d.child).has_value());
  WhenModal<Puzzle>([](Puzzle* dlg) {
    dlg->Pieces()->setCurrentIndex(7);
    dlg->Pieces()->setCurrentIndex(0);
    dlg->OkButton()->click();
  });
  EXPECT_EQ(OnTemplatePuzzle(d.View(), d.child), 2);
  WhenModal<Puzzle>([](Puzzle* dlg) {
    dlg->Pieces()->setCurrentIndex(7);
    dlg->OkButton()->click();
  });
  EXPECT_EQ(OnTemplatePuzzle(d.View(), d.child), 16);
}

TEST(ShapesWindow, PrintPermissionTogglesEachElementAndMarksTheDrawingModified) {
  Drawing d("shapes_print");
  ECircle* a = d.AddSelectedCircle(0, 0, 10000, 10000);
  ECircle* b = d.AddSelectedCircle(20000, 0, 30000, 10000);
  a->Select(1);
  b->SetPrintable(0);
  d.Doc().SetModified(FALSE);
  d.MenuAction(cmd::kPrintPermission)->trigger();
  EXPECT_EQ(a->IsPrintable(), 0);
  EXPECT_EQ(b->IsPrintable(), 1);
  EXPECT_TRUE(d.Doc().IsModified());
}

TEST(ShapesWindow, TemplateFilesAreWrittenAndReadBackReplacingTheFrames) {
  Drawing d("shapes_gbt");
  const auto file = d.box.dir / "page.gbt";
  SetTemplatePathProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
  // An old frame of the drawing goes when a file is read.
  auto* old = new CTemplate(1.0, 1.0, 2.0, 2.0);
  d.Doc().AddElement(old, true);
  d.Doc().m_pageWidth = 85000;
  d.Doc().m_pageHeight = 110000;
  TemplateFile f;
  f.pageWidth = 8.5;
  f.pageHeight = 11.0;
  TemplateFileItem item;
  item.kind = 3;
  item.x = 1;
  item.y = 2;
  item.width = 0.5;
  item.height = 0.5;
  f.items = {item, item};
  f.items[1].kind = 0;
  WriteFileAtomically(file, [&](CFile& out) {
    CArchive ar(&out, CArchive::store);
    WriteTemplateFile(ar, f);
    ar.Close();
  });
  d.MenuAction(cmd::kReadTemplateFile)->trigger();
  EXPECT_EQ(old->m_erased, 1);
  int frames = 0;
  for (SElem* e : d.Doc().m_elements)
    if (!e->m_erased && e->IsTemplate()) ++frames;
  EXPECT_EQ(frames, 2);
  // A damaged file changes nothing.
  {
    std::ofstream broken(file, std::ios::binary | std::ios::trunc);
    broken << "xx";
  }
  ScopedMessageRecorder messages;
  const std::size_t count = d.Doc().m_elements.size();
  d.MenuAction(cmd::kReadTemplateFile)->trigger();
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_EQ(d.Doc().m_elements.size(), count);
  frames = 0;
  for (SElem* e : d.Doc().m_elements)
    if (!e->m_erased && e->IsTemplate()) ++frames;
  EXPECT_EQ(frames, 2) << "the frames stay when the file cannot be read";
  SetTemplatePathProvider(nullptr);
}

// The template file of a drawing of ten thousand paths: the progress window
// takes the events in now and then, not twice at each element, and the
// file is written.
TEST(ShapesWindow, TheTemplateFileOfALargeDrawingIsWrittenWithoutHoldingTheProgram) {
  Drawing d("shapes_gbt_large");
  const auto file = d.box.dir / "large.gbt";
  SetTemplatePathProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
  for (int i = 0; i < 10000; ++i) {
    const int x = (i % 100) * 800, y = (i / 100) * 800;
    d.Doc().AddElement(new EPath(CRect(x, y, x + 500, y + 500)), true);
  }
  auto* frame = new CTemplate(1.0, 1.0, 2.0, 2.0);
  d.Doc().AddElement(frame, true);
  frame->Select(TRUE);
  // A timer of no delay counts the passes of the event loop.
  int passes = 0;
  QTimer counter;
  counter.setInterval(0);
  QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
  counter.start();
  d.MenuAction(cmd::kWriteTemplateFile)->trigger();
  counter.stop();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(passes, 0);
  // Twice an element made 20000.
  EXPECT_LT(passes, 2000);

  // Cancel in the progress window as soon as it takes events in: nothing
  // is written.
  const auto cancelledFile = d.box.dir / "cancelled.gbt";
  SetTemplatePathProvider([cancelledFile](bool) { return std::optional<std::filesystem::path>(cancelledFile); });
  bool cancelled = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible()) {
        QTest::keyClick(progress, Qt::Key_Escape);
        cancelled = true;
      }
  });
  d.MenuAction(cmd::kWriteTemplateFile)->trigger();
  SetTemplatePathProvider(nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(std::filesystem::exists(cancelledFile));
}

// The folders and files the program asks the desktop to open, kept here
// instead of going to a file manager.
class FileUrlKeeper : public QObject {
  Q_OBJECT
 public:
  FileUrlKeeper() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~FileUrlKeeper() override { QDesktopServices::unsetUrlHandler("file"); }
  Q_INVOKABLE void Open(const QUrl& url) { urls.push_back(url); }
  std::vector<QUrl> urls;
};

TEST(ShapesWindow, EditTemplatesOpensTheTemplateFolder) {
  Drawing d("shapes_editor");
  std::filesystem::path opened;
  SetFolderOpener([&](const std::filesystem::path& p) {
    opened = p;
    return true;
  });
  d.MenuAction(cmd::kEditTemplates)->trigger();
  EXPECT_EQ(opened, TemplateFolder());
  EXPECT_TRUE(std::filesystem::is_directory(opened));
  // Given none, the command goes to the desktop's file manager again (kept
  // here): it opens the folder, where it fell over before.
  SetFolderOpener(nullptr);
  FileUrlKeeper desktop;
  d.MenuAction(cmd::kEditTemplates)->trigger();
  ASSERT_EQ(desktop.urls.size(), 1u);
  EXPECT_EQ(std::filesystem::path(desktop.urls[0].toLocalFile().toStdString()), TemplateFolder());
}

TEST(ShapesWindow, DoubleClickTicksAChoiceFrame) {
  Drawing d("shapes_tick");
  auto* frame = new CTemplate(1.0, 1.0, 2.0, 2.0);
  frame->m_kind = CTemplate::kChoice;
  d.Doc().AddElement(frame, true);
  d.Doc().SetModified(FALSE);
  SView& v = d.View();
  const CPoint p = v.DocToDev(15000, 15000);
  QTest::mouseDClick(d.child->DrawingView(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
  ASSERT_NE(frame->m_content, nullptr);
  EXPECT_TRUE(frame->m_content->IsPath());
  EXPECT_TRUE(d.Doc().IsModified());
}

}  // namespace

namespace {

// The bar buttons of the shape commands show drawn pictures and their tool
// tips in both languages.
TEST(ShapesWindow, BarButtonsHavePicturesAndTipsInBothLanguages) {
  App();
  auto near = [](QColor c, QColor want) {
    return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
           std::abs(c.blue() - want.blue()) < 40;
  };
  const QColor accent(0xe8, 0x66, 0x1c), paper(0xf2, 0xf5, 0xf8);
  // The middle ring is what the command adds.
  const QImage rings = RenderCommandPicture(cmd::kConcentricCircles, QSize(24, 24));
  ASSERT_FALSE(rings.isNull());
  EXPECT_TRUE(near(rings.pixelColor(18, 12), accent)) << "the middle ring";
  EXPECT_TRUE(near(rings.pixelColor(12, 4), paper)) << "between the outer and the middle ring";
  // The printer, and the sign over its sheet.
  const QImage printer = RenderCommandPicture(cmd::kPrintPermission, QSize(24, 24));
  ASSERT_FALSE(printer.isNull());
  EXPECT_TRUE(near(printer.pixelColor(4, 12), paper)) << "the printer's body";
  EXPECT_TRUE(near(printer.pixelColor(22, 18), accent)) << "the sign";
  for (const char* lang : {"fr", "en"}) {
    SetStringLanguage(lang);
    for (CommandId id : {cmd::kConcentricCircles, cmd::kPrintPermission}) {
      const auto [prompt, tip] = CommandBinder::SplitPrompt(QString::fromStdString(AppText(id)));
      EXPECT_FALSE(tip.isEmpty()) << lang << " " << id;
      EXPECT_NE(prompt, tip) << lang << " " << id;
    }
  }
  SetStringLanguage("fr");
}

}  // namespace

}  // namespace shapes_window_test

#include "shapes_window_test.moc"
