// The move and copies dialogs, alone and through the main window's own
// actions: what they show, what they refuse, and what OK and Cancel change in
// the drawing and in the profile.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <cmath>

#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/cutting/cutting_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_dialogs.h"
#include "app/edit/transform_panel.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/testing/drawing_window.h"
#include "app/testing/editing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/lettering.h"
#include "app/testing/road_window.h"
#include "path/path.h"
#include "tools/tool_visual.h"
#include "platform/message.h"
#include "app/shell/dialogs_kit_qt.h"
#include "tools/effects/tool_registre.h"
#include "tools/tool.h"
#include "view/view_widget.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

EPath* Box(int left, int bottom, int right, int top) {
  auto* p = new EPath();
  p->m_points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

// Dialog values in inches: document units are 10,000 to the inch.
struct InchUnit {
  int saved = g_displayUnit;
  InchUnit() { g_displayUnit = 1; }
  ~InchUnit() { g_displayUnit = saved; }
};

// A drawing window with one selected 2 × 1 inch box at (1, 1) inch, hollow
// as new shapes are at start-up, or filled when the user has switched the
// fill on first.
struct Drawing {
  explicit Drawing(const std::string& name) : box(name) {}
  Sandbox box;
  COstravineApp app;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
  EPath* shape = nullptr;
  // `own`: the path to select instead of the box.
  bool Open(bool filledBox = false, EPath* own = nullptr) {
    if (!app.InitInstance(Quiet())) return false;
    // The Tools palette floats beside the window: the view keeps the size
    // the pictures below were measured at.
    if (auto* palette = qobject_cast<QDockWidget*>(app.MainFrame()->BarWidget(Bar::kToolsPalette)))
      palette->setFloating(true);
    WhenModal<CNouvelleJob>([](CNouvelleJob* dlg) { dlg->accept(); });
    app.OnNewDrawing();
    child = app.MainFrame()->ActiveChild();
    if (child == nullptr || child->DrawingView() == nullptr) return false;
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    if (filledBox) SwitchFillOn(app.MainFrame());
    shape = own ? own : Box(10000, 10000, 30000, 20000);
    shape->Select(1);
    doc->AddElement(shape, false);
    doc->RecomputeSelectionKinds(doc->m_elements);
    doc->SetModified(FALSE);
    app.MainFrame()->resize(1000, 800);
    QApplication::processEvents();
    app.MainFrame()->Commands().UpdateAll();
    return true;
  }
  QAction* Action(CommandId id) { return CommandEntry(app.MainFrame(), id); }
  std::vector<SElem*> Live() {
    std::vector<SElem*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) out.push_back(e);
    return out;
  }
  // Lower-left corners of the live elements, in order.
  std::vector<std::pair<int, int>> Corners() {
    std::vector<std::pair<int, int>> out;
    for (SElem* e : Live()) {
      CRect r;
      e->GetBounds(&r, FALSE);
      r.NormalizeRect();
      out.emplace_back(r.left, r.top);
    }
    return out;
  }
  // Edit > Undo, as the menu offers it now.
  void Undo() {
    app.MainFrame()->Commands().UpdateAll();
    QAction* undo = Action(cmd::kEditUndo);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
  }
  std::string UndoText() { return doc->GetUndoMenuText().ToUtf8(); }
  ~Drawing() {
    if (child) child->Document().SetModified(false);
    if (app.MainFrame()) app.MainFrame()->close();
  }
};

}  // namespace

TEST(TransformDialogs, NumbersShowThreeDecimalsAndAnglesWrapIntoATurn) {
  const std::vector<std::pair<double, std::string>> numbers = {
      {12.34567, "12.346"}, {2.5, "2.5"}, {3.0, "3"}, {-0.0001, "0"}, {-1.25, "-1.25"}, {10000, "10000"}};
  for (const auto& [v, text] : numbers) EXPECT_EQ(DialogNumber(v), text) << v;
  const std::vector<std::pair<double, double>> angles = {{725, 5}, {360, 0}, {0, 0}, {-30, 330}, {359.5, 359.5}};
  for (const auto& [in, out] : angles) EXPECT_DOUBLE_EQ(WrapDegrees(in), out) << in;
}

TEST(TransformDialogs, CopiesDialogChecksItsFieldsAndKeepsCircleValuesWhileDisabled) {
  Sandbox box("copies_dialog");
  InchUnit inch;
  ScopedMessageRecorder messages;
  CMultiplyDlg dlg(nullptr, 3, 0.25, 0.5);
  dlg.show();
  // Opened: columns chosen, the circle fields greyed, ten inches of radius.
  EXPECT_EQ(dlg.m_orientation, CMultiplyDlg::kColumns);
  EXPECT_TRUE(dlg.OrientationButton(CMultiplyDlg::kColumns)->isChecked());
  EXPECT_FALSE(dlg.AngleEdit()->isEnabled());
  EXPECT_FALSE(dlg.RadiusEdit()->isEnabled());
  EXPECT_EQ(dlg.RadiusEdit()->text(), "10");
  EXPECT_EQ(dlg.HorizontalEdit()->text(), "0,25");
  EXPECT_EQ(dlg.VerticalEdit()->text(), "0,5");

  // "C" opens the angle and the radius; another arrangement closes them
  // again without touching what was typed.
  QTest::mouseClick(dlg.OrientationButton(CMultiplyDlg::kCircle), Qt::LeftButton);
  EXPECT_EQ(dlg.m_orientation, CMultiplyDlg::kCircle);
  EXPECT_TRUE(dlg.AngleEdit()->isEnabled() && dlg.RadiusEdit()->isEnabled());

  // 725 typed: the third digit brings the range message, and the field
  // shows 5. 360 becomes 0 without a message.
  dlg.AngleEdit()->clear();
  QTest::keyClicks(dlg.AngleEdit(), "72");
  EXPECT_EQ(messages.Count(), 0u);
  QTest::keyClicks(dlg.AngleEdit(), "5");
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "Entrez un nombre entre 0 et 360.");
  EXPECT_EQ(dlg.AngleEdit()->text(), "5");
  dlg.AngleEdit()->clear();
  QTest::keyClicks(dlg.AngleEdit(), "360");
  EXPECT_EQ(dlg.AngleEdit()->text(), "0");
  EXPECT_EQ(messages.Count(), 1u);

  dlg.AngleEdit()->setText("45");
  dlg.RadiusEdit()->setText("4");
  QTest::mouseClick(dlg.OrientationButton(CMultiplyDlg::kLeft), Qt::LeftButton);
  EXPECT_EQ(dlg.m_orientation, CMultiplyDlg::kLeft);
  EXPECT_FALSE(dlg.AngleEdit()->isEnabled() || dlg.RadiusEdit()->isEnabled());
  EXPECT_EQ(dlg.AngleEdit()->text(), "45");
  EXPECT_EQ(dlg.RadiusEdit()->text(), "4");

  // Refused values keep the dialog open with what was typed.
  struct Bad {
    QLineEdit* field;
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {{dlg.CountEdit(), "0", "Entrez un nombre entre 1 et 9999."},
                                {dlg.CountEdit(), "10000", "Entrez un nombre entre 1 et 9999."},
                                {dlg.CountEdit(), "2.5", "Entrez un entier."},
                                {dlg.HorizontalEdit(), "abc", "Entrez un nombre."},
                                {dlg.HorizontalEdit(), "1,2,3", "Entrez un nombre."},
                                {dlg.HorizontalEdit(), "1.2,3", "Entrez un nombre."}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    const QString kept = b.field->text();
    b.field->setText(b.text);
    messages.Clear();
    QTest::mouseClick(dlg.findChild<QPushButton*>("ok"), Qt::LeftButton);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), b.message);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(b.field->text(), b.text);
    b.field->setText(kept);
  }
  // Good values: OK takes them, the angle now in radians.
  dlg.CountEdit()->setText("7");
  QTest::mouseClick(dlg.findChild<QPushButton*>("ok"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_count, 7u);
  EXPECT_DOUBLE_EQ(dlg.m_angle, M_PI / 4);
  EXPECT_DOUBLE_EQ(dlg.m_radius, 4.0);
  EXPECT_DOUBLE_EQ(dlg.m_horizontalSpacing, 0.25);
}

TEST(TransformCommands, CopiesFromTheEditMenuInEveryArrangement) {
  InchUnit inch;
  struct Case {
    int orientation;
    const char* count;
    std::vector<std::pair<int, int>> corners;  // of the copies, after the original
  };
  // The box is 2 × 1 inch at (1, 1) inch; gaps 0.5 inch across, 0.25 up.
  const std::vector<Case> cases = {
      {CMultiplyDlg::kRight, "2", {{35000, 10000}, {60000, 10000}}},
      {CMultiplyDlg::kLeft, "1", {{-15000, 10000}}},
      {CMultiplyDlg::kUp, "2", {{10000, 22500}, {10000, 35000}}},
      {CMultiplyDlg::kDown, "1", {{10000, -2500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Drawing d("copies_" + std::to_string(c.orientation + 1));
    ASSERT_TRUE(d.Open());
    QAction* copies = d.Action(cmd::kMultipleCopies);
    ASSERT_NE(copies, nullptr);
    ASSERT_TRUE(copies->isEnabled());
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    WhenModal<CMultiplyDlg>([&](CMultiplyDlg* dlg) {
      EXPECT_EQ(dlg->CountEdit()->text(), "1");  // the profile's default
      EXPECT_EQ(dlg->HorizontalEdit()->text(), "0,25");
      dlg->CountEdit()->setText(c.count);
      dlg->HorizontalEdit()->setText("0.5");
      dlg->VerticalEdit()->setText("0.25");
      QTest::mouseClick(dlg->OrientationButton(c.orientation), Qt::LeftButton);
      QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    copies->trigger();
    std::vector<std::pair<int, int>> expected = {{10000, 10000}};
    expected.insert(expected.end(), c.corners.begin(), c.corners.end());
    EXPECT_EQ(d.Corners(), expected);
    // The copies are not selected; the original still is.
    const auto live = d.Live();
    EXPECT_TRUE(live.front()->IsSelected());
    for (std::size_t i = 1; i < live.size(); ++i) EXPECT_FALSE(live[i]->IsSelected());
    EXPECT_EQ(d.UndoText(), "&Annule   Insertion d'un élément\tCtrl+Z");
    EXPECT_TRUE(d.doc->IsModified());
    // Stored for the next time, in document units.
    EXPECT_EQ(d.box.profile.GetInt("Preference", "NBCp", 0), std::stoi(c.count));
    EXPECT_EQ(d.box.profile.GetInt("Preference", "SVCp", 0), 5000);  // across
    EXPECT_EQ(d.box.profile.GetInt("Preference", "SHCp", 0), 2500);  // up
    d.Undo();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

TEST(TransformCommands, CopiesOnACircleTurnAboutAPointTheRadiusLeftOfTheCentre) {
  InchUnit inch;
  Drawing d("copies_circle");
  ASSERT_TRUE(d.Open());
  d.box.profile.WriteInt("Preference", "NBCp", 2);
  WhenModal<CMultiplyDlg>([](CMultiplyDlg* dlg) {
    EXPECT_EQ(dlg->CountEdit()->text(), "2");
    EXPECT_EQ(dlg->RadiusEdit()->text(), "10");  // 100,000 units, the default
    QTest::mouseClick(dlg->OrientationButton(CMultiplyDlg::kCircle), Qt::LeftButton);
    dlg->AngleEdit()->setText("90");
    dlg->RadiusEdit()->setText("3");
    QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  d.Action(cmd::kMultipleCopies)->trigger();
  // Centre (2, 1.5) inch; pivot 3 inches to its left: (-1, 1.5). A quarter
  // turn puts the centre at (-1, 4.5), a half turn at (-4, 1.5); the box
  // turned a quarter stands 1 wide and 2 high.
  const auto corners = d.Corners();
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_NEAR(corners[1].first, -15000, 1);
  EXPECT_NEAR(corners[1].second, 35000, 1);
  EXPECT_NEAR(corners[2].first, -50000, 1);
  EXPECT_NEAR(corners[2].second, 10000, 1);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "ACp", 0), 90);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "RCp", 0), 30000);
}

TEST(TransformCommands, CancelledCopiesChangeNeitherDrawingNorProfile) {
  Drawing d("copies_cancel");
  ASSERT_TRUE(d.Open());
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  WhenModal<CMultiplyDlg>([](CMultiplyDlg* dlg) {
    dlg->CountEdit()->setText("5");
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  d.Action(cmd::kMultipleCopies)->trigger();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
  EXPECT_EQ(d.box.profile.GetInt("Preference", "NBCp", -1), -1);
}

TEST(TransformCommands, MoveToAPointByCornerOrByCentreIsOneUndoStep) {
  InchUnit inch;
  struct Case {
    CommandId command;
    const char* shownX;
    const char* shownY;
    const char* typedX;
    const char* typedY;
    std::pair<int, int> corner;
  };
  const std::vector<Case> cases = {
      // Corner at (1, 1) inch moved to (3.25, 0.5).
      {cmd::kMoveToPoint, "1", "1", "3.25", "0.5", {32500, 5000}},
      // Centre (2, 1.5) moved to (5, 5): the corner goes to (4, 4.5).
      {cmd::kMoveCentreToPoint, "2", "1,5", "5", "5", {40000, 45000}},
      // A typed point of more decimals than the field shows is taken as typed.
      {cmd::kMoveToPoint, "1", "1", "1.23456", "-2", {12345, -20000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typedX);
    Drawing d(std::string("move_") + c.typedX);
    ASSERT_TRUE(d.Open());
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    WhenModal<CMoveAbsolu>([&](CMoveAbsolu* dlg) {
      EXPECT_EQ(dlg->XEdit()->text(), c.shownX);
      EXPECT_EQ(dlg->YEdit()->text(), c.shownY);
      dlg->XEdit()->setText(c.typedX);
      dlg->YEdit()->setText(c.typedY);
      QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    ASSERT_TRUE(Router().Execute(c.command));
    ASSERT_EQ(d.Corners().size(), 1u);
    EXPECT_EQ(d.Corners()[0], c.corner);
    EXPECT_EQ(d.UndoText(), "&Annule   Changement de position\tCtrl+Z");
    d.Undo();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

TEST(TransformCommands, MoveCentreFromTheCircleBarRefusesTextAndCancelKeepsTheDrawing) {
  InchUnit inch;
  Drawing d("move_bar");
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  QToolBar* bar = d.app.MainFrame()->ToolBar(Bar::kCircle);
  ASSERT_NE(bar, nullptr);
  QAction* move = d.Action(cmd::kMoveCentreToPoint);
  ASSERT_TRUE(bar->actions().contains(move));
  EXPECT_EQ(move->toolTip(), "Déplacer (Centre)");
  EXPECT_FALSE(move->icon().isNull());
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  bool refusedAndOpen = false;
  WhenModal<CMoveAbsolu>([&](CMoveAbsolu* dlg) {
    dlg->XEdit()->setText("deux");
    QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    refusedAndOpen = dlg->isVisible() && messages.Count() == 1 && messages.Last().text.ToUtf8() == "Entrez un nombre.";
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  move->trigger();
  EXPECT_TRUE(refusedAndOpen);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
  // Nothing selected: the button is greyed.
  d.shape->Select(0);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(move->isEnabled());
}

// ------------------------------------------------------------ transformation panel

namespace {

struct Bounds {
  int left, bottom, right, top;
  bool operator==(const Bounds&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Bounds& b) {
  return o << "(" << b.left << ", " << b.bottom << ") - (" << b.right << ", " << b.top << ")";
}

// Equal within a unit: turned points are rounded to whole units.
bool Near(const Bounds& a, const Bounds& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.bottom - b.bottom) <= 1 && std::abs(a.right - b.right) <= 1 &&
         std::abs(a.top - b.top) <= 1;
}

Bounds SelectionOf(SDoc& doc) {
  const CRect r = doc.GetSelectionBounds(false, 0, false);
  return {r.left, r.top, r.right, r.bottom};
}

STransformDlg* PanelOf(Drawing& d) {
  return dynamic_cast<STransformDlg*>(d.app.MainFrame()->Panel(kMsgTransformPanel));
}

void ChooseInTree(STransformDlg* p, int mode) { p->Tree()->setCurrentItem(p->Tree()->topLevelItem(0)->child(mode - 1)); }

void Type(QLineEdit* e, const char* text) {
  e->selectAll();
  QTest::keyClicks(e, text);
}

}  // namespace

TEST(TransformPanel, TypedValuesApplyExactlyAndUndoBringsBackTheSameBytes) {
  InchUnit inch;
  // The selection is the 2 × 1 inch box at (1, 1) inch.
  struct Case {
    const char* what;
    CommandId open;     // the window's command that opens the panel
    int treeMode;       // 0: the command's own mode
    std::function<void(STransformDlg*)> set;
    Bounds selection;   // after Apply
    const char* undo;   // French undo label
    int live = 1;       // live elements after Apply
  };
  const std::vector<Case> cases = {
      {"position, lower-left corner", cmd::kTransformPosition, 0,
       [](STransformDlg* p) {
         EXPECT_EQ(p->XEdit()->text(), "1");
         EXPECT_TRUE(p->ReferenceRadio(7)->isChecked());
         Type(p->XEdit(), "3");
         Type(p->YEdit(), "2.25");
       },
       {30000, 22500, 50000, 32500}, "&Annule   Déplacement\tCtrl+Z"},
      {"position, centre", cmd::kTransformPosition, 0,
       [](STransformDlg* p) {
         EXPECT_FALSE(p->ReferenceRadio(2)->isEnabled());  // not offered for a position
         QTest::mouseClick(p->ReferenceRadio(9), Qt::LeftButton);
         EXPECT_EQ(p->XEdit()->text(), "2");
         EXPECT_EQ(p->YEdit()->text(), "1,5");
         Type(p->XEdit(), "5");
         Type(p->YEdit(), "5");
       },
       {40000, 45000, 60000, 55000}, "&Annule   Déplacement\tCtrl+Z"},
      {"width 4 on 2 × 1", cmd::kTransformWidth, 0,
       [](STransformDlg* p) {
         EXPECT_EQ(p->XEdit()->text(), "2");
         EXPECT_FALSE(p->YEdit()->isEnabled());
         Type(p->XEdit(), "4");
       },
       {10000, 10000, 50000, 30000}, "&Annule   Rééchelle\tCtrl+Z"},
      {"height 3 on 2 × 1", cmd::kTransformHeight, 0, [](STransformDlg* p) { Type(p->YEdit(), "3"); },
       {10000, 10000, 70000, 40000}, "&Annule   Rééchelle\tCtrl+Z"},
      {"condense to 3 × 0.5", cmd::kTransformCondense, 0,
       [](STransformDlg* p) {
         Type(p->XEdit(), "3");
         Type(p->YEdit(), "0.5");
       },
       {10000, 10000, 40000, 15000}, "&Annule   Condensation\tCtrl+Z"},
      {"rotation 90 about the centre", cmd::kTransformPosition, STransformDlg::kRotation,
       [](STransformDlg* p) {
         EXPECT_TRUE(p->ReferenceRadio(9)->isChecked());
         EXPECT_EQ(p->AngleEdit()->text(), "10");  // the last rotation angle
         Type(p->AngleEdit(), "90");
       },
       {15000, 5000, 25000, 25000}, "&Annule   Rotation\tCtrl+Z"},
      {"rotation 90 about a typed point", cmd::kTransformPosition, STransformDlg::kRotation,
       [](STransformDlg* p) {
         Type(p->XEdit(), "0");
         Type(p->YEdit(), "0");
         Type(p->AngleEdit(), "90");
       },
       {-20000, 10000, -10000, 30000}, "&Annule   Rotation\tCtrl+Z"},
      {"mirror 4 in place", cmd::kTransformMirror, 0,
       [](STransformDlg* p) {
         EXPECT_TRUE(p->ReferenceRadio(2)->isChecked());
         QTest::mouseClick(p->ReferenceRadio(4), Qt::LeftButton);
       },
       {10000, 10000, 30000, 20000}, "&Annule   Miroir\tCtrl+Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d(std::string("panel_") + std::to_string(&c - cases.data()));
    ASSERT_TRUE(d.Open());
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    QAction* open = d.Action(c.open);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    if (c.treeMode) ChooseInTree(p, c.treeMode);
    c.set(p);
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(Near(SelectionOf(*d.doc), c.selection)) << SelectionOf(*d.doc) << " instead of " << c.selection;
    EXPECT_EQ(d.Live().size(), static_cast<std::size_t>(c.live));
    EXPECT_EQ(d.UndoText(), c.undo);
    EXPECT_TRUE(d.doc->IsModified());
    QTest::mouseClick(p->UndoButton(), Qt::LeftButton);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

TEST(TransformPanel, CentimetreWidthAndMirrorsInPlaceApplyExactlyInOneStepEach) {
  // Centimetres: 10 cm typed as the width of a 5 × 2 cm box doubles it about
  // its lower-left corner.
  {
    const int saved = g_displayUnit;
    Drawing d("panel_cm");
    ASSERT_TRUE(d.Open());
    g_displayUnit = 0;
    const int five = 19685, two = 7874;  // 5 cm and 2 cm in document units
    d.shape->m_points = {{10000, 10000}, {10000 + five, 10000}, {10000 + five, 10000 + two}, {10000, 10000 + two},
                         {10000, 10000}};
    d.shape->RecalcBounds(1);
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    d.Action(cmd::kTransformWidth)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->XEdit()->text(), "5");
    Type(p->XEdit(), "10");
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(Near(SelectionOf(*d.doc), {10000, 10000, 10000 + 39370, 10000 + 15748})) << SelectionOf(*d.doc);
    EXPECT_EQ(d.UndoText(), "&Annule   Rééchelle\tCtrl+Z");
    QTest::mouseClick(p->UndoButton(), Qt::LeftButton);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    // Written with the decimal comma, as a French user writes it: 7,5 cm.
    Type(p->XEdit(), "7,5");
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(Near(SelectionOf(*d.doc), {10000, 10000, 10000 + 29528, 10000 + 11811})) << SelectionOf(*d.doc);
    QTest::mouseClick(p->UndoButton(), Qt::LeftButton);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    g_displayUnit = saved;
  }
  // Mirrors without "Copier": the selection flips within its own box. A
  // right-angled triangle shows which way: its corner node goes across.
  InchUnit inch;
  struct Case {
    int reference;
    CPoint corner;  // where the node at the lower-left corner goes
  };
  // 2 and 6 (top and bottom) flip up and down, 4 and 8 (right and left) across.
  for (const Case& c : {Case{2, CPoint(10000, 20000)}, Case{4, CPoint(30000, 10000)}, Case{6, CPoint(10000, 20000)},
                        Case{8, CPoint(30000, 10000)}}) {
    SCOPED_TRACE(c.reference);
    Drawing d("mirror_in_place_" + std::to_string(c.reference));
    ASSERT_TRUE(d.Open());
    d.shape->m_points = {{10000, 10000}, {30000, 10000}, {10000, 20000}, {10000, 10000}};
    d.shape->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine};
    d.shape->RecalcBounds(1);
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    d.Action(cmd::kTransformMirror)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    QTest::mouseClick(p->ReferenceRadio(c.reference), Qt::LeftButton);
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(d.Live().size(), 1u);
    EXPECT_TRUE(Near(SelectionOf(*d.doc), {10000, 10000, 30000, 20000})) << SelectionOf(*d.doc);
    auto* flipped = dynamic_cast<EPath*>(d.Live()[0]);
    ASSERT_NE(flipped, nullptr);
    EXPECT_NEAR(flipped->m_points[0].x, c.corner.x, 1);
    EXPECT_NEAR(flipped->m_points[0].y, c.corner.y, 1);
    EXPECT_EQ(d.UndoText(), "&Annule   Miroir\tCtrl+Z");
    d.Undo();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

TEST(TransformPanel, MirrorWithCopyLeavesTheCopyAndFlipsAgainstItInOneStep) {
  InchUnit inch;
  // The copy stays on the box (1, 1)-(3, 2); the flipped selection touches it
  // on the side of the reference point.
  const std::vector<std::pair<int, Bounds>> cases = {
      {2, {10000, 20000, 30000, 30000}},
      {4, {30000, 10000, 50000, 20000}},
      {6, {10000, 0, 30000, 10000}},
      {8, {-10000, 10000, 10000, 20000}},
  };
  for (const auto& [reference, expected] : cases) {
    SCOPED_TRACE(reference);
    Drawing d("mirror_copy_" + std::to_string(reference));
    ASSERT_TRUE(d.Open());
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    d.Action(cmd::kTransformMirror)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    QTest::mouseClick(p->ReferenceRadio(reference), Qt::LeftButton);
    QTest::mouseClick(p->CopyButton(), Qt::LeftButton);
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(p->CopyPending());
    EXPECT_EQ(SelectionOf(*d.doc), expected);
    const auto live = d.Live();
    ASSERT_EQ(live.size(), 2u);
    int selected = 0;
    for (SElem* e : live) {
      if (e->IsSelected()) {
        ++selected;
        continue;
      }
      CRect r;
      e->GetBounds(&r, FALSE);
      r.NormalizeRect();
      EXPECT_EQ(Bounds({r.left, r.top, r.right, r.bottom}), Bounds({10000, 10000, 30000, 20000}));
    }
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(d.UndoText(), "&Annule   Miroir\tCtrl+Z");
    // One step: the copy, the move and the flip go together.
    d.Undo();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

TEST(TransformPanel, ItalicIsClampedRefusedAnglesStopAndSpinnersWrap) {
  InchUnit inch;
  Drawing d("panel_angles");
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  d.Action(cmd::kTransformPosition)->trigger();
  STransformDlg* p = PanelOf(d);
  ASSERT_NE(p, nullptr);

  // Italic: 60 becomes 45, shown so; the box leans by its height.
  ChooseInTree(p, STransformDlg::kItalic);
  EXPECT_EQ(p->AngleEdit()->text(), "5");  // the last italic angle
  EXPECT_FALSE(p->XEdit()->isEnabled());
  Type(p->AngleEdit(), "60");
  QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(p->AngleEdit()->text(), "45");
  const Bounds slanted = SelectionOf(*d.doc);
  EXPECT_EQ(slanted.right - slanted.left, 30000);
  EXPECT_EQ(slanted.top - slanted.bottom, 10000);
  EXPECT_EQ(d.UndoText(), "&Annule   Italique\tCtrl+Z");
  QTest::mouseClick(p->UndoButton(), Qt::LeftButton);

  // A refused angle stops Apply: nothing turns, no step is added. A text
  // with two marks is no number, whichever they are.
  ChooseInTree(p, STransformDlg::kRotation);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  const std::string undoBefore = d.UndoText();
  struct Refused {
    const char* typed;
    const char* message;
  };
  for (const Refused& r : {Refused{"400", "Entrez un nombre entre -360 et 360."}, Refused{"1,2,3", "Entrez un nombre."},
                           Refused{"1.2,3", "Entrez un nombre."}}) {
    SCOPED_TRACE(r.typed);
    messages.Clear();
    Type(p->AngleEdit(), r.typed);
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), r.message);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_EQ(d.UndoText(), undoBefore);
  }

  // The angle spinner wraps past a full turn either way.
  struct Spin {
    const char* from;
    bool up;
    const char* shown;
  };
  Type(p->AngleStepEdit(), "10");
  for (const Spin& s : {Spin{"355", true, "5"}, Spin{"-355", false, "-5"}, Spin{"20", false, "10"}}) {
    Type(p->AngleEdit(), s.from);
    QTest::mouseClick(p->SpinButton(2, s.up), Qt::LeftButton);
    EXPECT_EQ(p->AngleEdit()->text(), s.shown) << s.from;
  }
  // The X spinner steps by the X step.
  Type(p->XStepEdit(), "0.25");
  Type(p->XEdit(), "1");
  QTest::mouseClick(p->SpinButton(0, true), Qt::LeftButton);
  EXPECT_EQ(p->XEdit()->text(), "1,25");
}

TEST(TransformPanel, EngravingDepthIsOneStepAndClosingKeepsTheHeightStep) {
  InchUnit inch;
  Drawing d("panel_engrave");
  ASSERT_TRUE(d.Open());
  d.box.profile.WriteInt("Preference", "DiffHauteur", 2500);
  d.Action(cmd::kTransformHeight)->trigger();
  STransformDlg* p = PanelOf(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->YStepEdit()->text(), "0,25");
  ChooseInTree(p, STransformDlg::kEngrave);
  EXPECT_EQ(p->YLabel()->text(), "Z Pos..:");
  EXPECT_EQ(p->YStepEdit()->text(), "1");  // the passes
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  Type(p->YEdit(), "0.125");
  Type(p->YStepEdit(), "3");
  QTest::mouseClick(p->CopyButton(), Qt::LeftButton);
  QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(d.Live().size(), 1u) << "no copy in the engraving mode";
  EXPECT_FALSE(p->CopyPending());
  const SEngraveDepth depth = d.shape->GetEngraveDepth();
  EXPECT_DOUBLE_EQ(depth.depth, 0.125);
  EXPECT_EQ(depth.passes, 3);
  EXPECT_TRUE(d.doc->IsModified());
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  // Closed: the steps go back to the profile; the height step is the step,
  // not the pass count.
  p->close();
  QApplication::processEvents();
  EXPECT_EQ(PanelOf(d), nullptr);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "DiffHauteur", 0), 2500);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "DiffLargeur", 0), 5000);
}

// The steps typed are kept as typed when the panel closes: 0,57 is not kept
// as a hair under it (the keys hold ten thousandths, a finer part dropped).
TEST(TransformPanel, ClosingKeepsTheStepsAsTyped) {
  InchUnit inch;
  Drawing d("panel_steps_typed");
  ASSERT_TRUE(d.Open());
  const struct {
    CommandId open;
    bool height;
    const char* typed;
    const char* key;
    int kept;
  } cases[] = {{cmd::kTransformHeight, true, "0,57", "DiffHauteur", 5700},
               {cmd::kTransformWidth, false, "0.57", "DiffLargeur", 5700},
               {cmd::kTransformHeight, true, "0,12345", "DiffHauteur", 1234}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    d.Action(c.open)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    Type(c.height ? p->YStepEdit() : p->XStepEdit(), c.typed);
    p->close();
    QApplication::processEvents();
    EXPECT_EQ(PanelOf(d), nullptr);
    EXPECT_EQ(d.box.profile.GetInt("Preference", c.key, 0), c.kept);
  }
}

TEST(TransformPanel, ReachedFromTheTransformMenuAndTheSelectionBarOnePanelAtATime) {
  InchUnit inch;
  Drawing d("panel_reach");
  ASSERT_TRUE(d.Open());
  QToolBar* bar = d.app.MainFrame()->ToolBar(Bar::kSelection);
  ASSERT_NE(bar, nullptr);
  const std::vector<std::pair<CommandId, const char*>> buttons = {
      {cmd::kTransformWidth, "Largeur"},     {cmd::kTransformHeight, "Hauteur"},
      {cmd::kTransformPosition, "Position"}, {cmd::kTransformCondense, "Condense"},
      {cmd::kTransformMirror, "Miroir"}};
  for (const auto& [id, tip] : buttons) {
    QAction* a = d.Action(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_TRUE(bar->actions().contains(a)) << id;
    EXPECT_EQ(a->toolTip(), tip);
    EXPECT_FALSE(a->icon().isNull()) << id;
  }
  d.Action(cmd::kTransformWidth)->trigger();
  STransformDlg* p = PanelOf(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->CurrentMode(), STransformDlg::kWidth);
  EXPECT_EQ(p->XLabel()->text(), "Lar.:");
  d.Action(cmd::kTransformMirror)->trigger();
  EXPECT_EQ(PanelOf(d), p) << "the open panel only changes its mode";
  EXPECT_EQ(p->CurrentMode(), STransformDlg::kMirror);
  EXPECT_FALSE(p->XEdit()->isEnabled());
  // A selection changed elsewhere shows at the next refresh.
  d.doc->MoveSelection(10000, 10000, 20000, 20000, true);
  ChooseInTree(p, STransformDlg::kPosition);
  EXPECT_EQ(p->XEdit()->text(), "2");
  EXPECT_EQ(p->YEdit()->text(), "2");
}

// "Italique" of the panel leans lettering as it leans shapes: a typed text
// alone or with a rectangle, its characters sheared about the selection's
// lower-left corner, in one step, kept in the file.
TEST(TransformPanel, ItalicLeansTypedLettering) {
  InchUnit inch;
  for (const bool withRectangle : {false, true}) {
    SCOPED_TRACE(withRectangle ? "text and rectangle" : "text");
    RoadWindow w(withRectangle ? "panel_italic_text_rect" : "panel_italic_text");
    UseDejaVuSansLettering(1.0);
    EPath* rectangle = withRectangle ? w.DrawRectangle(QPoint(60, 200), QPoint(100, 260)) : nullptr;
    ETextLine* text = w.TypeText(QPoint(120, 150), "AB");
    ASSERT_NE(text, nullptr);
    w.Choose(33090);  // Tout sélectionner
    const CRect upright = EditingWindow::Box(text);
    const CRect rectangleBox = rectangle ? EditingWindow::Box(rectangle) : CRect();
    const CRect all = w.doc->GetSelectionBounds(false, 0, false);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    w.Choose(cmd::kTransformPosition);
    auto* p = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
    ASSERT_NE(p, nullptr);
    ChooseInTree(p, STransformDlg::kItalic);
    Type(p->AngleEdit(), "20");
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    // The characters lean right by 20 degrees (in radians) of their height
    // above the selection's foot, which stays; the text's lowest and
    // highest points stay at their heights. (Boxes hold the lower y in
    // `top` and the upper y in `bottom`.)
    const CRect leaning = EditingWindow::Box(text);
    const double slant = 20.0 * M_PI / 180.0;
    EXPECT_NEAR(leaning.top, upright.top, 2);
    EXPECT_NEAR(leaning.bottom, upright.bottom, 2);
    EXPECT_NEAR(leaning.left - upright.left, slant * (upright.top - all.top), 20);
    EXPECT_NEAR(leaning.right - upright.right, slant * (upright.bottom - all.top), 20);
    if (rectangle) {
      const CRect r = EditingWindow::Box(rectangle);
      // (A shape leans by the tangent of the angle.)
      EXPECT_NEAR(r.Width() - rectangleBox.Width(), std::tan(slant) * rectangleBox.Height(), 2);
    }
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), "&Annule   Italique\tCtrl+Z");
    w.frame->ClosePanel(kMsgTransformPanel);
    w.OneStep(before, steps, "italic");
    w.ExpectTheSameAfterReopening("italic.ovn");
  }
}

// The panel stays open while the user picks another display unit in
// "Configuration > Unité": its numbers follow at once, so that "Appliquer"
// and typed values mean the new unit.
TEST(TransformPanel, ItsNumbersFollowTheUnitChosenWhileItIsOpen) {
  InchUnit restored;
  struct Unit {
    const char* radio;  // its button on the Unité / Page page
    int code;
  };
  const Unit inch{"radio3836", 1}, cm{"radio3393", 0}, mm{"radio3785", 5};
  struct Case {
    Unit from, to;
    const char* width;  // the 2-inch width shown in the new unit
    const char* typed;  // 3 inches typed in the new unit
  };
  for (const Case& c : {Case{inch, mm, "50,8", "76.2"}, Case{inch, cm, "5,08", "7,62"}, Case{mm, inch, "2", "3"}}) {
    SCOPED_TRACE(std::string(c.from.radio) + " to " + c.to.radio);
    Drawing d(std::string("panel_unit_") + c.to.radio);
    ASSERT_TRUE(d.Open());
    auto choose = [&d](const Unit& u) {
      bool shown = false;
      WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
        shown = true;
        auto* radio = sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>(u.radio);
        ASSERT_NE(radio, nullptr) << u.radio;
        radio->click();
        sheet->OkButton()->click();
      });
      d.Action(cmd::kConfigUnit)->trigger();
      QApplication::processEvents();
      EXPECT_TRUE(shown);
      EXPECT_EQ(g_displayUnit, u.code);
    };
    choose(c.from);
    d.Action(cmd::kTransformWidth)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    choose(c.to);
    ASSERT_EQ(PanelOf(d), p);
    // (The drawing keeps its unit.)
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    EXPECT_EQ(p->XEdit()->text(), c.width);
    // "Appliquer" as shown keeps the size.
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(Near(SelectionOf(*d.doc), {10000, 10000, 30000, 20000})) << SelectionOf(*d.doc);
    // Three inches typed in the new unit.
    Type(p->XEdit(), c.typed);
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(Near(SelectionOf(*d.doc), {10000, 10000, 40000, 25000})) << SelectionOf(*d.doc);
    d.Undo();
    d.Undo();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

namespace {

// Mouse messages to the drawing view, as the window system sends them.
void Mouse(SViewWidget* view, QEvent::Type type, QPoint p, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, mods);
  QApplication::sendEvent(view, &ev);
}

QPoint Screen(SViewWidget* w, int x, int y) {
  const CPoint d = w->View().DocToDev(x, y);
  return QPoint(d.x, d.y);
}

int CountColour(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

}  // namespace

TEST(VisualTransform, RotationFromTheTransformMenuTurnsByDraggingInOneUndoStep) {
  InchUnit inch;
  Drawing d("visual_rotate");
  ASSERT_TRUE(d.Open(true));
  SViewWidget* w = d.child->DrawingView();
  QToolBar* bar = d.app.MainFrame()->ToolBar(Bar::kSelection);
  ASSERT_NE(bar, nullptr);
  for (const auto& [id, tip] : std::vector<std::pair<CommandId, const char*>>{
           {cmd::kVisualRotate, "Rotation"}, {cmd::kVisualSkew, "Italique"},
           {cmd::kVisualOrthogonal, "Rotation orthogonale"}}) {
    QAction* a = d.Action(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_TRUE(bar->actions().contains(a)) << id;
    EXPECT_EQ(a->toolTip(), tip);
    EXPECT_FALSE(a->icon().isNull()) << id;
    EXPECT_TRUE(a->isEnabled()) << id;
  }
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();

  QAction* rotate = FindMenuAction(d.app.MainFrame()->menuBar(), cmd::kVisualRotate);
  ASSERT_NE(rotate, nullptr);
  rotate->trigger();
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolVisualTrans);
  // The pivot marker is drawn in XOR over the black fill of the box: its
  // dark blue gives a light yellow cross at the centre; the frame's lines
  // at the box's edges.
  const QImage shown = w->BackBuffer();
  const QPoint centre = Screen(w, 20000, 15000);
  EXPECT_EQ(shown.pixel(centre + QPoint(4, 0)) & 0xFFFFFF, 0xFFFF7Fu);
  EXPECT_EQ(shown.pixel(centre + QPoint(-4, 0)) & 0xFFFFFF, 0xFFFF7Fu);
  EXPECT_EQ(shown.pixel(centre + QPoint(0, 4)) & 0xFFFFFF, 0xFFFF7Fu);
  EXPECT_EQ(shown.pixel(centre) & 0xFFFFFF, 0u);  // the two strokes of the cross cancel there
  EXPECT_EQ(shown.pixel(centre + QPoint(4, 4)) & 0xFFFFFF, 0u);  // inside the ring, off the cross
  EXPECT_GT(CountColour(shown, qRgb(255, 255, 127)), 100);

  // A quarter turn counter-clockwise about the centre (2, 1.5) inch.
  const QPoint from = Screen(w, 25000, 15000), to = Screen(w, 20000, 20000);
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) {
    const double a = 3.14159265358979 / 2 * i / 4;
    Mouse(w, QEvent::MouseMove,
          Screen(w, 20000 + static_cast<int>(5000 * std::cos(a)), 15000 + static_cast<int>(5000 * std::sin(a))),
          Qt::LeftButton);
  }
  Mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();
  CRect b;
  d.shape->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_NEAR(b.left, 15000, 2);
  EXPECT_NEAR(b.right, 25000, 2);
  EXPECT_NEAR(b.top, 5000, 2);
  EXPECT_NEAR(b.bottom, 25000, 2);
  EXPECT_TRUE(d.doc->IsModified());
  EXPECT_EQ(d.UndoText(), "&Annule   Rotation\tCtrl+Z");
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // The selection tool takes over again and the overlay is gone.
  d.Action(33089)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(CountColour(w->BackBuffer(), qRgb(255, 255, 127)), 0);
}

// The feedback of a rotation or slant drag draws each contour of a path on
// its own: nothing joins the end of one contour to the start of the next.
// The path holds two squares, A (1, 1)-(2, 2) inch starting at its lower
// left corner and B (3, 3)-(4, 4) starting at its upper left corner: a line
// from A's start to B's start would cross the empty gap between them.
// Chosen while the selection shows in its frame, as after a click on it,
// Rotation shows its pivot marker and frame all the same. Taking the
// selection's frame away leaves a repaint pending over the box; a marker
// drawn at once in XOR landed on it and the repaint's own drawing of the
// marker cancelled it.
TEST(VisualTransform, RotationChosenWithTheSelectionFramedShowsItsPivotMarker) {
  InchUnit inch;
  Drawing d("visual_rotate_framed");
  ASSERT_TRUE(d.Open(true));
  SViewWidget* w = d.child->DrawingView();
  w->BackBuffer();
  ASSERT_EQ(GetCurrentToolId(), kToolSel);
  ASSERT_NE(w->View().GetTracker(), nullptr) << "the selection shows no frame";
  QAction* rotate = FindMenuAction(d.app.MainFrame()->menuBar(), cmd::kVisualRotate);
  ASSERT_NE(rotate, nullptr);
  rotate->trigger();
  QApplication::processEvents();
  ASSERT_EQ(GetCurrentToolId(), kToolVisualTrans);
  EXPECT_EQ(w->View().GetTracker(), nullptr);
  const QImage shown = w->BackBuffer();
  const QPoint centre = Screen(w, 20000, 15000);
  for (const QPoint arm : {QPoint(4, 0), QPoint(-4, 0), QPoint(0, 4)})
    EXPECT_EQ(shown.pixel(centre + arm) & 0xFFFFFF, 0xFFFF7Fu) << arm.x() << " " << arm.y();
  EXPECT_GT(CountColour(shown, qRgb(255, 255, 127)), 100);
}

// Rotation and Italic from the Transform menu: Escape while the selection
// is turned or slanted by the mouse, or while the pivot is dragged, gives
// the drag up. The drawing stays as it was, no step is left, the pivot
// stays where it was, and the release that follows changes nothing. The
// release turned or slanted the selection all the same.
TEST(VisualTransform, EscapeDuringARotationOrItalicDragChangesNothing) {
  struct Case {
    const char* what;
    CommandId command;
    int grip;  // 0 away from the pivot, 1 the pivot, 2 the italic handle
  };
  const Case cases[] = {{"rotation", cmd::kVisualRotate, 0},
                        {"pivot", cmd::kVisualRotate, 1},
                        {"italic", cmd::kVisualSkew, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditingWindow w("visual_escape");
    EPath* r = w.DrawRectangle(QPoint(150, 150), QPoint(250, 210));
    ASSERT_NE(r, nullptr);
    w.Choose(33089);  // the selection tool
    w.Click(QPoint(200, 150));
    ASSERT_TRUE(r->IsSelected());
    w.Choose(c.command);
    ASSERT_EQ(GetCurrentToolId(), kToolVisualTrans);
    SToolVisualTrans& tool = VisualTransTool();
    const CPoint pivot = tool.Pivot();
    const QPoint from = c.grip == 1 ? w.Dev(pivot) : c.grip == 2 ? w.Dev(tool.SkewFrame()[2]) : QPoint(260, 180);
    const QPoint to = c.grip == 0 ? QPoint(200, 240) : from + QPoint(40, 25);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;
    w.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) w.Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    w.Key(Qt::Key_Escape);
    w.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_EQ(tool.Pivot(), pivot);
  }
}

TEST(VisualTransform, DragFeedbackDrawsEachContourOfAPathOnItsOwn) {
  constexpr CommandId kSelectionTool = 33089;
  struct Case {
    const char* name;
    CommandId command;
    // Where the feedback shows a document point when the drag stands still.
    CPoint (*shown)(CPoint);
  };
  // A quarter turn counter-clockwise about the selection's centre (2.5,
  // 2.5) inch; a slant that takes the frame's upper right corner 0.3 inch
  // to the right over the frame's height of 3 inches.
  const Case cases[] = {
      {"rotation", cmd::kVisualRotate, [](CPoint p) { return CPoint(25000 - (p.y - 25000), 25000 + (p.x - 25000)); }},
      {"italic", cmd::kVisualSkew, [](CPoint p) { return CPoint(p.x + 3000 * (p.y - 10000) / 30000, p.y); }},
      // The selection tool's move, dragged 0.3 inch to the right.
      {"move", kSelectionTool, [](CPoint p) { return CPoint(p.x + 3000, p.y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InchUnit inch;
    auto* path = new EPath();
    path->m_points = {{10000, 10000}, {20000, 10000}, {20000, 20000}, {10000, 20000}, {10000, 10000},
                      {30000, 40000}, {30000, 30000}, {40000, 30000}, {40000, 40000}, {30000, 40000}};
    path->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine,
                     kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    path->m_closed = 1;
    path->RecalcBounds(1);
    Drawing d(std::string("visual_contours_") + c.name);
    ASSERT_TRUE(d.Open(false, path));
    SViewWidget* w = d.child->DrawingView();
    const bool moving = c.command == kSelectionTool;
    // The visual tool's overlay is dark blue in XOR over white; the move's
    // outline dotted black.
    const QRgb mark = moving ? 0x000000 : 0x000080;
    d.Action(c.command)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(GetCurrentToolId(), moving ? kToolSel : kToolVisualTrans);
    if (moving) {
      // The program selected the path, not a click: its frame shows as
      // after any command that selects (or after a switch to the selection
      // tool from another one), whatever tool the program started with.
      w->View().RebuildTracker();
      w->RedrawAll();
      QApplication::processEvents();
      // Picked by a click on A's right side, then dragged by its inside.
      Mouse(w, QEvent::MouseButtonPress, Screen(w, 20000, 15000), Qt::LeftButton);
      Mouse(w, QEvent::MouseButtonRelease, Screen(w, 20000, 15000), Qt::NoButton);
      QApplication::processEvents();
      Mouse(w, QEvent::MouseButtonPress, Screen(w, 25000, 25000), Qt::LeftButton);
      for (int i = 1; i <= 3; ++i) Mouse(w, QEvent::MouseMove, Screen(w, 25000 + 1000 * i, 25000), Qt::LeftButton);
      QApplication::processEvents();  // the move's outline is drawn with the repaint
    } else if (c.command == cmd::kVisualRotate) {
      Mouse(w, QEvent::MouseButtonPress, Screen(w, 35000, 25000), Qt::LeftButton);
      for (int i = 1; i <= 4; ++i) {
        const double a = 3.14159265358979 / 2 * i / 4;
        Mouse(w, QEvent::MouseMove,
              Screen(w, 25000 + static_cast<int>(std::lround(10000 * std::cos(a))),
                     25000 + static_cast<int>(std::lround(10000 * std::sin(a)))),
              Qt::LeftButton);
      }
    } else {
      const QPoint handle = Screen(w, 40000, 40000);
      Mouse(w, QEvent::MouseButtonPress, handle, Qt::LeftButton);
      Mouse(w, QEvent::MouseMove, handle + QPoint(5, 0), Qt::LeftButton);
      Mouse(w, QEvent::MouseMove, Screen(w, 43000, 40000), Qt::LeftButton);
    }
    // The drawing window's pixels while the button is still down.
    const QImage shown = w->BackBuffer();
    auto overlayNear = [&](CPoint docPoint) {
      const CPoint at = c.shown(docPoint);
      const QPoint centre = Screen(w, at.x, at.y);
      int n = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const QPoint q = centre + QPoint(dx, dy);
          if (shown.rect().contains(q) && (shown.pixel(q) & 0xFFFFFF) == mark) ++n;
        }
      return n;
    };
    // Both squares' inner sides are drawn where the drag takes them (the
    // outer ones lie on the frame, drawn in XOR as well)…
    for (const CPoint side : {CPoint(20000, 15000), CPoint(30000, 35000)})
      EXPECT_GT(overlayNear(side), 0) << side.x << "," << side.y;
    // …and nothing along the line from A's start to B's start.
    for (int k = 4; k <= 6; ++k) {
      const CPoint gap(10000 + 20000 * k / 10, 10000 + 30000 * k / 10);
      EXPECT_EQ(overlayNear(gap), 0) << gap.x << "," << gap.y;
    }
    Mouse(w, QEvent::MouseButtonRelease, Screen(w, 25000, 35000), Qt::NoButton);
    QApplication::processEvents();
  }
}

TEST(VisualTransform, ItalicButtonSlantsByTheHandleAndStopsAtFortyFiveDegrees) {
  InchUnit inch;
  Drawing d("visual_skew");
  ASSERT_TRUE(d.Open());
  SViewWidget* w = d.child->DrawingView();
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  d.Action(cmd::kVisualSkew)->trigger();
  QApplication::processEvents();
  const QPoint handle = Screen(w, 30000, 20000);
  Mouse(w, QEvent::MouseButtonPress, handle, Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, handle + QPoint(20, 0), Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, Screen(w, 80000, 20000), Qt::LeftButton);  // far beyond 45 degrees
  Mouse(w, QEvent::MouseButtonRelease, Screen(w, 80000, 20000), Qt::NoButton);
  QApplication::processEvents();
  CRect b;
  d.shape->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_NEAR(b.left, 10000, 2);
  EXPECT_NEAR(b.top, 10000, 2);      // the lower edge stays
  EXPECT_NEAR(b.right, 40000, 20);   // the top moved by the height: 45 degrees
  EXPECT_NEAR(b.bottom, 20000, 2);
  EXPECT_EQ(d.UndoText(), "&Annule   Italique\tCtrl+Z");
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

TEST(VisualTransform, OrthogonalRotationSquaresTheClickedSideAndIsCheckedInTheMenu) {
  InchUnit inch;
  Drawing d("visual_orthogonal");
  ASSERT_TRUE(d.Open());
  SViewWidget* w = d.child->DrawingView();
  // The box turned by 10 degrees about its lower-left corner first.
  d.doc->RotateSelection(10000, 10000, 10 * 3.14159265358979 / 180, 0);
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  QAction* ortho = FindMenuAction(d.app.MainFrame()->menuBar(), cmd::kVisualOrthogonal);
  ASSERT_NE(ortho, nullptr);
  ortho->trigger();
  QApplication::processEvents();
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_TRUE(ortho->isChecked());
  // A click on the middle of the lower side.
  auto* path = static_cast<EPath*>(d.shape);
  const CPoint a = path->m_points[0], c = path->m_points[1];
  const QPoint click = Screen(w, (a.x + c.x) / 2, (a.y + c.y) / 2);
  Mouse(w, QEvent::MouseButtonPress, click, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, click, Qt::NoButton);
  QApplication::processEvents();
  auto* now = static_cast<EPath*>(d.Live().front());
  EXPECT_NEAR(now->m_points[0].y, now->m_points[1].y, 2);  // level again
  EXPECT_NEAR(now->m_points[1].x - now->m_points[0].x, 20000, 3);
  EXPECT_EQ(d.UndoText(), "&Annule   Rotation\tCtrl+Z");
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

TEST(PathToCircleTool, CircleBarButtonTurnsTheClickedPathIntoItsCircleAndUndoTakesItBack) {
  InchUnit inch;
  Drawing d("path_to_circle");
  ASSERT_TRUE(d.Open(true));
  SViewWidget* w = d.child->DrawingView();
  QToolBar* bar = d.app.MainFrame()->ToolBar(Bar::kCircle);
  ASSERT_NE(bar, nullptr);
  for (const auto& [id, tip] : std::vector<std::pair<CommandId, const char*>>{
           {cmd::kPathToCircle, "Chemin en cercle"}, {cmd::kCircleThreePoints, "Trois points cercle"}}) {
    QAction* a = d.Action(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_TRUE(bar->actions().contains(a)) << id;
    EXPECT_EQ(a->toolTip(), tip);
    EXPECT_FALSE(a->icon().isNull()) << id;
  }
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  d.Action(cmd::kPathToCircle)->trigger();
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_TRUE(d.Action(cmd::kPathToCircle)->isChecked());
  const QPoint click = Screen(w, 20000, 10000);  // the middle of the lower side
  Mouse(w, QEvent::MouseButtonPress, click, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, click, Qt::NoButton);
  QApplication::processEvents();
  ASSERT_EQ(d.Live().size(), 1u);
  SElem* circle = d.Live().front();
  EXPECT_NE(circle, d.shape);
  CRect b;
  circle->GetBounds(&b, FALSE);
  b.NormalizeRect();
  // Centre (2, 1.5) inch; radius the half-diagonal of 2 × 1 inch, 11180 units.
  EXPECT_NEAR((b.left + b.right) / 2, 20000, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, 15000, 1);
  EXPECT_NEAR(b.right - b.left, 22361, 2);
  EXPECT_EQ(d.UndoText(), "&Annule   Conversion chemin en cercle\tCtrl+Z");
  // The black-filled circle is on screen above the box's old top edge.
  const QPoint above = Screen(w, 20000, 25000);
  EXPECT_EQ(w->BackBuffer().pixel(above) & 0xFFFFFF, 0u);
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.Live().size(), 1u);
}

// The circle of "Trois points cercle" goes through the three clicks where
// they fall in the drawing, its centre and radius on the nearest whole units,
// whatever pixel the exact centre falls between.
TEST(PathToCircleTool, TheCircleOfThreeClicksGoesThroughThem) {
  InchUnit inch;
  Drawing d("circle_three_points");
  ASSERT_TRUE(d.Open(true));
  SViewWidget* w = d.child->DrawingView();
  struct Clicks {
    QPoint a, b, c;
  };
  const Clicks cases[] = {
      {{300, 300}, {341, 257}, {377, 311}},
      {{500, 200}, {523, 171}, {561, 229}},
      {{150, 400}, {208, 333}, {263, 407}},
      {{620, 350}, {647, 303}, {699, 361}},
  };
  d.Action(cmd::kCircleThreePoints)->trigger();
  d.app.MainFrame()->Commands().UpdateAll();
  ASSERT_TRUE(d.Action(cmd::kCircleThreePoints)->isChecked());
  for (const Clicks& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.a.x() << "," << k.a.y());
    const std::size_t before = d.Live().size();
    for (QPoint p : {k.a, k.b, k.c}) {
      Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
      Mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    QApplication::processEvents();
    ASSERT_EQ(d.Live().size(), before + 1) << "the third click makes the circle";
    SElem* circle = d.Live().back();
    ASSERT_TRUE(circle->IsCircle());
    // The circle through the clicks' drawing points, worked out exactly.
    const CPoint a = w->View().DevToDoc(k.a.x(), k.a.y()), b = w->View().DevToDoc(k.b.x(), k.b.y()),
                 c = w->View().DevToDoc(k.c.x(), k.c.y());
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double twice = 2 * (bx * cy - by * cx);
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / twice;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / twice;
    CRect r;
    circle->GetBounds(&r, FALSE);
    r.NormalizeRect();
    EXPECT_EQ(r.Width(), r.Height());
    EXPECT_NEAR((r.left + r.right) / 2.0, a.x + ux, 0.5);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, a.y + uy, 0.5);
    EXPECT_NEAR(r.Width() / 2.0, std::hypot(ux, uy), 0.5);
  }
}

TEST(RoundCornerTool, ManipulationBarButtonAsksTheRadiusWithRAndRoundsTheClickedCorner) {
  InchUnit inch;
  Drawing d("round_corner");
  ASSERT_TRUE(d.Open());
  SViewWidget* w = d.child->DrawingView();
  QToolBar* bar = d.app.MainFrame()->ToolBar(Bar::kManipulation);
  ASSERT_NE(bar, nullptr);
  QAction* button = d.Action(cmd::kRoundCorner);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(bar->actions().contains(button));
  EXPECT_EQ(button->toolTip(), "Arrondir un coin");
  EXPECT_FALSE(button->icon().isNull());
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  button->trigger();
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_TRUE(button->isChecked());
  // R asks the radius, in inches here.
  QString shown;
  WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
    shown = dlg->Edit()->text();
    dlg->Edit()->setText("0.2");
    dlg->accept();
  });
  w->setFocus();
  QTest::keyClick(w, Qt::Key_R);
  QApplication::processEvents();
  EXPECT_EQ(shown, "0,5");  // the first time, half an inch is offered
  const QPoint corner = Screen(w, 30000, 10000);
  Mouse(w, QEvent::MouseButtonPress, corner, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, corner, Qt::NoButton);
  QApplication::processEvents();
  auto* path = static_cast<EPath*>(d.Live().front());
  EXPECT_EQ(path->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine, kNodeLine, kNodeLine}));
  ASSERT_GE(path->m_points.size(), 5u);
  EXPECT_EQ(path->m_points[1], CPoint(28000, 10000));
  EXPECT_EQ(path->m_points[2], CPoint(28000, 12000));
  EXPECT_EQ(path->m_points[4], CPoint(30000, 12000));
  EXPECT_EQ(d.UndoText(), "&Annule   Arrondir coin\tCtrl+Z");
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

namespace {

// Answers the radius prompts of the round-corner tool as they come up: the
// first takes the radius typed, the ones after are cancelled. Counts them.
struct RadiusPrompts {
  explicit RadiusPrompts(const char* radius) : typed(radius) {
    timer.callOnTimeout([this] {
      auto* prompt = dynamic_cast<SDlgGetReal*>(QApplication::activeModalWidget());
      if (prompt == nullptr || !prompt->isVisible()) return;
      if (asked++ == 0) {
        prompt->Edit()->setText(typed);
        QTest::keyClick(prompt->Edit(), Qt::Key_Return);
      } else {
        prompt->reject();
      }
    });
    timer.start(10);
  }
  QString typed;
  int asked = 0;
  QTimer timer;
};

}  // namespace

// A radius the box's sides cannot take, by a click on a corner or by a
// rectangle dragged round the box, and a radius of 0, are told once and
// leave the drawing as it was; the radius is asked again. A radius that
// fits rounds the four corners without a word.
TEST(RoundCornerTool, ARadiusTooLongForTheSidesOrOfZeroIsToldAndChangesNothing) {
  InchUnit inch;
  Drawing d("round_corner_refused");
  ASSERT_TRUE(d.Open());
  SViewWidget* w = d.child->DrawingView();
  d.Action(cmd::kRoundCorner)->trigger();
  const char* const kTooShort = "Segment trop court pour le rayon en sélection";
  const struct Row {
    const char* what;
    const char* radius;  // typed after R, in inches
    bool drag;           // a rectangle round the box, or a click on its lower right corner
    int asked;
    const char* message;  // null: none
    int arcs;
  } rows[] = {
      {"a radius that fits, a rectangle round the box", "0,2", true, 1, nullptr, 4},
      {"a radius longer than the sides, a rectangle round the box", "2", true, 2, kTooShort, 0},
      {"a radius longer than the sides, a click on a corner", "2", false, 2, kTooShort, 0},
      {"a radius of 0, a click on a corner", "0", false, 2, "Le rayon ne peut pas être 0.", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    ScopedMessageRecorder messages;
    RadiusPrompts prompts(row.radius);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_R);
    QApplication::processEvents();
    const QPoint from = row.drag ? Screen(w, 5000, 5000) : Screen(w, 30000, 10000);
    const QPoint to = row.drag ? Screen(w, 35000, 25000) : from;
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    if (row.drag) {
      Mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
      Mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    }
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(prompts.asked, row.asked);
    auto* path = static_cast<EPath*>(d.Live().front());
    EXPECT_EQ(std::count(path->m_kinds.begin(), path->m_kinds.end(), kNodeArc), row.arcs);
    if (row.message) {
      EXPECT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Count() ? messages.Last().text.ToUtf8() : std::string(), row.message);
      EXPECT_EQ(d.doc->StoreToBytes(), before) << "the drawing is left as it was";
      EXPECT_EQ(d.doc->m_undoStep, steps);
    } else {
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      EXPECT_EQ(d.doc->m_undoStep, steps + 1);
      d.Undo();
      EXPECT_EQ(d.doc->StoreToBytes(), before);
    }
  }
  SetCurrentTool(&w->View(), nullptr, kToolSel, TRUE);
}

// The transformation panel open, a drawing tool chosen: the tool stays
// current and the panel open; the cutting entry is not shown ticked.
TEST(TransformPanel, AToolChosenWhileThePanelIsOpenStaysCurrent) {
  Drawing d("panel_then_tool");
  ASSERT_TRUE(d.Open());
  d.Action(cmd::kTransformMirror)->trigger();
  ASSERT_NE(PanelOf(d), nullptr);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(d.Action(cmd::kCutPanel)->isChecked());
  QAction* marks = d.Action(33299);  // Outils > Point de registre
  ASSERT_NE(marks, nullptr);
  marks->trigger();
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolRegistre);
  EXPECT_NE(PanelOf(d), nullptr);
  SetCurrentTool(&d.child->DrawingView()->View(), nullptr, kToolSel, TRUE);
}

// The transformation panel open on a selection, in position mode from the
// "X" key, while the display unit goes from mm to inches (Configuration >
// Unité): the panel shows the position in inches, and "Appliquer" right
// after leaves the selection where it is (with the old number it moved it
// 25.4 times as far). In French and in English.
TEST(TransformPanel, ValuesShownFollowTheNewDisplayUnit) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    EditingWindow w(language[0] == 'f' ? "transform_unit_fr" : "transform_unit_en");
    EPath* r = w.DrawRectangle(QPoint(150, 200), QPoint(250, 260));
    ASSERT_NE(r, nullptr);
    w.Choose(33089);  // the selection tool
    w.Click(QPoint(200, 200));
    ASSERT_TRUE(r->IsSelected());
    w.Key(Qt::Key_X);
    STransformDlg* panel = nullptr;
    for (QWidget* x : QApplication::allWidgets())
      if (auto* p = dynamic_cast<STransformDlg*>(x); p && p->isVisible()) panel = p;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->CurrentMode(), STransformDlg::kPosition);
    const CRect before = EditingWindow::Box(r);
    // The lower-left corner, in mm.
    EXPECT_NEAR(panel->XEdit()->text().replace(',', '.').toDouble(), before.left / 10000.0 * 25.4, 0.001);
    EXPECT_NEAR(panel->YEdit()->text().replace(',', '.').toDouble(), before.top / 10000.0 * 25.4, 0.001);

    WhenModal<CPreferenceSheet>([](CPreferenceSheet* sheet) {
      sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3836")->click();  // pouces
      sheet->OkButton()->click();
    });
    w.Choose(cmd::kConfigUnit);
    EXPECT_NEAR(panel->XEdit()->text().replace(',', '.').toDouble(), before.left / 10000.0, 0.001);
    EXPECT_NEAR(panel->YEdit()->text().replace(',', '.').toDouble(), before.top / 10000.0, 0.001);
    panel->ApplyButton()->click();
    QApplication::processEvents();
    const CRect after = EditingWindow::Box(r);
    EXPECT_NEAR(after.left, before.left, 10);
    EXPECT_NEAR(after.top, before.top, 10);

    // Back to mm for the next language.
    WhenModal<CPreferenceSheet>([](CPreferenceSheet* sheet) {
      sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3785")->click();
      sheet->OkButton()->click();
    });
    w.Choose(cmd::kConfigUnit);
    EXPECT_NEAR(panel->XEdit()->text().replace(',', '.').toDouble(), after.left / 10000.0 * 25.4, 0.001);
  }
}

// The panel's list names its engraving depth entry in the program's language
// (an English panel said "Gravure Z:"), and the entry still chooses that mode.
TEST(TransformPanel, EngravingDepthEntrySpeaksTheProgramsLanguage) {
  for (const auto& [language, text] : {std::pair{"fr", "Gravure Z:"}, std::pair{"en", "Engraving Z:"}}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    Drawing d(std::string("engrave_entry_") + language);
    ASSERT_TRUE(d.Open());
    d.Action(cmd::kTransformPosition)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    QTreeWidgetItem* top = p->Tree()->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 8);
    EXPECT_EQ(top->child(STransformDlg::kEngrave - 1)->text(0).toStdString(), text);
    ChooseInTree(p, STransformDlg::kEngrave);
    EXPECT_EQ(p->CurrentMode(), STransformDlg::kEngrave);
  }
}

// A French window writes its decimals with the comma, as the user types them;
// an English one with the point. The values reach the drawing the same.
TEST(TransformWindows, DecimalsShowTheMarkOfTheProgramsLanguage) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> open;     // through the window's command
    std::function<QString(Drawing&)> shown;  // the field that holds 1.5 or 0.25
    const char* french;
    const char* english;
  };
  const std::vector<Case> cases = {
      {"panel, position by the centre",
       [](Drawing& d) {
         d.Action(cmd::kTransformPosition)->trigger();
         QTest::mouseClick(PanelOf(d)->ReferenceRadio(9), Qt::LeftButton);
       },
       [](Drawing& d) { return PanelOf(d)->YEdit()->text(); }, "1,5", "1.5"},
      {"panel, width", [](Drawing& d) { d.Action(cmd::kTransformWidth)->trigger(); },
       [](Drawing& d) {
         Type(PanelOf(d)->XEdit(), "2.75");
         QTest::mouseClick(PanelOf(d)->ApplyButton(), Qt::LeftButton);
         return PanelOf(d)->XEdit()->text();
       },
       "2,75", "2.75"},
  };
  for (const char* language : {"fr", "en"}) {
    LanguageForScope lang(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      InchUnit inch;
      Drawing d(std::string("decimals_") + language);
      ASSERT_TRUE(d.Open());
      c.open(d);
      ASSERT_NE(PanelOf(d), nullptr);
      EXPECT_EQ(c.shown(d).toStdString(), language[0] == 'f' ? c.french : c.english);
    }
    // The move and copies dialogs.
    SCOPED_TRACE(language);
    InchUnit inch;
    Drawing d(std::string("decimals_dialogs_") + language);
    ASSERT_TRUE(d.Open());
    const bool french = language[0] == 'f';
    QString y, across;
    WhenModal<CMoveAbsolu>([&](CMoveAbsolu* dlg) {
      y = dlg->YEdit()->text();
      QTest::mouseClick(dlg->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    ASSERT_TRUE(Router().Execute(cmd::kMoveCentreToPoint));
    EXPECT_EQ(y.toStdString(), french ? "1,5" : "1.5");
    WhenModal<CMultiplyDlg>([&](CMultiplyDlg* dlg) {
      across = dlg->HorizontalEdit()->text();
      // Taken back as shown: the copy goes a quarter inch across.
      dlg->CountEdit()->setText("1");
      dlg->VerticalEdit()->setText("0");
      QTest::mouseClick(dlg->OrientationButton(CMultiplyDlg::kRight), Qt::LeftButton);
      QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    d.Action(cmd::kMultipleCopies)->trigger();
    EXPECT_EQ(across.toStdString(), french ? "0,25" : "0.25");
    EXPECT_EQ(d.box.profile.GetInt("Preference", "SVCp", 0), 2500);
    ASSERT_EQ(d.Corners().size(), 2u);
    EXPECT_EQ(d.Corners()[1], std::make_pair(32500, 10000));
  }
}

// "Annuler" on the transformation panel undoes as Edit > Undo does: a step
// undone after the drawing was saved leaves it unsaved work (closing then
// asks to save it), and the menu's Redo brings the step back.
TEST(TransformPanel, ItsUndoIsTheEditMenusUndo) {
  InchUnit inch;
  for (bool fromPanel : {false, true}) {
    SCOPED_TRACE(fromPanel ? "the panel's Annuler" : "Edit > Undo");
    Drawing d(fromPanel ? "panel_undo_saved" : "menu_undo_saved");
    ASSERT_TRUE(d.Open());
    const std::vector<std::uint8_t> drawn = d.doc->StoreToBytes();
    d.Action(cmd::kTransformPosition)->trigger();
    STransformDlg* p = PanelOf(d);
    ASSERT_NE(p, nullptr);
    Type(p->XEdit(), "3");
    QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
    const std::vector<std::uint8_t> moved = d.doc->StoreToBytes();
    ASSERT_NE(moved, drawn);
    d.doc->SetModified(FALSE);  // saved as it stands
    if (fromPanel) {
      QTest::mouseClick(p->UndoButton(), Qt::LeftButton);
    } else {
      ASSERT_NO_FATAL_FAILURE(d.Undo());
    }
    QApplication::processEvents();
    EXPECT_EQ(d.doc->StoreToBytes(), drawn);
    EXPECT_TRUE(d.doc->IsModified()) << "the file holds the move the drawing no longer has";
    d.app.MainFrame()->Commands().UpdateAll();
    QAction* redo = d.Action(cmd::kEditRedo);
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(d.doc->StoreToBytes(), moved);
  }
}
