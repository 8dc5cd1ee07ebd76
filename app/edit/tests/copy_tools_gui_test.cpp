// The circular copy, the copy of properties, the alignment on a guide line,
// the colouring tool and the one-use break tool from the main window: shapes
// drawn with the mouse, the command chosen from its menu, bar or context
// menu, and Undo bringing the drawing back byte for byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/bars.h"
#include "app/edit/copy_tools_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "app/file/mail_command.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "color/pen_defaults.h"
#include "color/widgets/color_services.h"
#include "color/widgets/pen_brush_panel.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/editing_window.h"
#include "fonts/installed_fonts.h"
#include "geometry/scalcul.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/paths.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/tool.h"
#include "tools/tool_bez.h"
#include "tools/tool_color.h"
#include "tools/tool_copyprop.h"
#include "tools/tool_copyrot.h"
#include "tools/tool_just.h"
#include "tools/tool_replace.h"
#include "view/view.h"
#include "view/view_widget.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090, kSelectionTool = 33089;
constexpr CommandId kJustificationBar = 33291, kColourWithBrush = 33172, kBreakAndMoveOnce = 33192;
constexpr unsigned kPointMenu = 2175;

using CopyDrawing = EditingWindow;

TEST(CopyToolsWindow, CircularCopyFromTheEditMenuCopiesAtEachEnterAndUndoesInOneStep) {
  CopyDrawing d("copy_tools_circular");
  EPath* rect = d.DrawRectangle(QPoint(300, 120), QPoint(380, 180));
  ASSERT_NE(rect, nullptr);
  d.Choose(kSelectAll);
  const auto before = d.doc->StoreToBytes();
  const QImage plain = d.Picture();

  QAction* entry = d.MenuAction(cmd::kCircularCopy);
  ASSERT_NE(entry, nullptr) << "Edit menu without the circular copy";
  EXPECT_TRUE(entry->text().startsWith(QString::fromUtf8("Copie circulaire")));
  d.Choose(cmd::kCircularCopy);
  EXPECT_EQ(GetCurrentToolId(), kToolCopyRotate);
  EXPECT_TRUE(d.MenuAction(cmd::kCircularCopy)->isChecked());
  auto& tool = *static_cast<SToolCopyRotate*>(FindTool(kToolCopyRotate));
  const CRect box = CopyDrawing::Box(rect);
  EXPECT_EQ(tool.Reference(), CPoint(box.left, box.top));
  EXPECT_EQ(tool.Centre(), CPoint(box.left - 40000, box.top));
  // The handle figure is drawn: the line from the centre reaches the
  // reference point along its row.
  const QImage shown = d.Picture();
  const QPoint ref = d.Dev(tool.Reference());
  bool lineDrawn = false;
  for (int x = std::max(ref.x() - 40, 0); x < ref.x() - 12; ++x)
    lineDrawn = lineDrawn || shown.pixel(x, ref.y()) != plain.pixel(x, ref.y());
  EXPECT_TRUE(lineDrawn);

  d.Key(Qt::Key_Return);
  const auto paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 2u);
  CPoint expected;
  SCalcul::RotatePoint(&expected, tool.Centre().x, tool.Centre().y, rect->m_points[0].x, rect->m_points[0].y,
                       SCalcul::DegToRad(45.0));
  EXPECT_NEAR(paths[1]->m_points[0].x, expected.x, 1);
  EXPECT_NEAR(paths[1]->m_points[0].y, expected.y, 1);
  EXPECT_TRUE(rect->IsSelected());
  EXPECT_FALSE(paths[1]->IsSelected());
  d.UndoRedoUndo(before, "circular copy");
  d.RedoSaveAndReopen("circular.ovn");
  EXPECT_EQ(d.LivePaths().size(), 2u);

  // Leaving the tool takes the handles away; Alt+R brings it back.
  d.Choose(kSelectionTool);
  EXPECT_FALSE(tool.HandlesShown());
  d.Choose(kSelectAll);
  d.Key(Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(GetCurrentToolId(), kToolCopyRotate);
  EXPECT_TRUE(tool.HandlesShown());
}

TEST(CopyToolsWindow, CopyPropertiesAsksWhatToCopyThenTheClickedElementGivesItToTheSelection) {
  CopyDrawing d("copy_tools_properties");
  EPath* source = d.DrawRectangle(QPoint(60, 60), QPoint(200, 140));
  EPath* target = d.DrawRectangle(QPoint(260, 60), QPoint(400, 140));
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  source->SetBrushColor(RGB(200, 0, 0), 0);
  source->SetBrushStyle(0, 0);
  source->SetPenColor(RGB(0, 0, 200), 0);
  d.Choose(kSelectionTool);
  d.Click(QPoint(330, 60));  // the target's top side
  ASSERT_TRUE(target->IsSelected());
  ASSERT_FALSE(source->IsSelected());
  const auto before = d.doc->StoreToBytes();

  bool asked = false;
  WhenModal<CDlgCpPropriete>([&](CDlgCpPropriete* dlg) {
    asked = true;
    EXPECT_EQ(dlg->FillBox()->text(), QString::fromUtf8("Remplissage"));
    EXPECT_EQ(dlg->PenColorBox()->text(), QString::fromUtf8("Couleur de la plume"));
    EXPECT_EQ(dlg->PenBox()->text(), QString::fromUtf8("Plume"));
    dlg->FillBox()->setChecked(true);
    dlg->PenColorBox()->setChecked(false);
    dlg->findChild<QPushButton*>("ok")->click();
  });
  d.Choose(cmd::kCopyProperties);
  EXPECT_TRUE(asked);
  EXPECT_EQ(GetCurrentToolId(), kToolCopyPropri);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "CPF", 0), 1);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "CPP", 1), 0);

  d.Click(QPoint(60, 100));  // the source's left side
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(target->GetBrushColor(), RGB(200, 0, 0));
  EXPECT_NE(target->GetPenColor(), RGB(0, 0, 200));
  d.Picture();
  EXPECT_EQ(d.At(QPoint(330, 100)), 0xC80000u);  // the target is filled red on screen
  d.UndoRedoUndo(before, "copy properties");
  d.RedoSaveAndReopen("properties.ovn");
  ASSERT_EQ(d.LivePaths().size(), 2u);
  EXPECT_EQ(d.LivePaths()[1]->GetBrushColor(), RGB(200, 0, 0));
  d.Key(Qt::Key_Z, Qt::ControlModifier);

  // Cancelled: the selection tool again, nothing changed; the dialog opens
  // with the choice made last time.
  bool preset = false;
  WhenModal<CDlgCpPropriete>([&](CDlgCpPropriete* dlg) {
    preset = dlg->FillBox()->isChecked() && !dlg->PenColorBox()->isChecked();
    dlg->findChild<QPushButton*>("cancel")->click();
  });
  d.Choose(cmd::kCopyProperties);
  EXPECT_TRUE(preset);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

// A text in an installed face, added to the drawing (selected or not).
ETextLine* AddLettering(CopyDrawing& d, const char* text, double height, CPoint at, const char* face, bool selected) {
  ENUMLOGFONTEXA style{};
  EXPECT_EQ(fonts::AppFonts().FindInstalledStyle(face, &style), 1) << face;
  auto* t = new ETextLine();
  t->InitText(text, height, at.x, at.y, ScreenMeasureDC(), nullptr, face, 1, &style.elfLogFont, false);
  t->RecalcBounds(1);
  d.doc->AddElement(t, true);
  t->Select(selected ? TRUE : FALSE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  return t;
}

TEST(CopyToolsWindow, CopyPropertiesWithTextGivesTheClickedLetteringToTheSelectedTexts) {
  CopyDrawing d("copy_tools_lettering");
  const CString fontBefore = TextSettings().fontName;
  const LOGFONTA faceBefore = TextSettings().trueTypeFont;
  ETextLine* source = AddLettering(d, "Serif", 0.6, CPoint(5000, 5000), "DejaVu Serif", false);
  ETextLine* target = AddLettering(d, "sans", 0.3, CPoint(5000, 15000), "DejaVu Sans", true);
  const CRect targetBox = CopyDrawing::Box(target);
  const auto before = d.doc->StoreToBytes();
  const QImage plain = d.Picture();

  WhenModal<CDlgCpPropriete>([&](CDlgCpPropriete* dlg) {
    auto* text = dlg->findChild<QCheckBox*>("check4055");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8("Texte"));
    EXPECT_TRUE(text->isEnabled());
    dlg->FillBox()->setChecked(false);
    dlg->PenColorBox()->setChecked(false);
    dlg->PenBox()->setChecked(false);
    text->setChecked(true);
    dlg->findChild<QPushButton*>("ok")->click();
  });
  d.Choose(cmd::kCopyProperties);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "CPT", 0), 1);
  const CRect sourceChar = source->Char(0).box;
  d.Click(d.Dev(CPoint((sourceChar.left + sourceChar.right) / 2, (sourceChar.top + sourceChar.bottom) / 2)));
  EXPECT_EQ(GetCurrentToolId(), kToolSel);

  for (int i = 0; i < target->GetCount(); ++i) EXPECT_EQ(FaceNameOf(target->Char(i).lf), "DejaVu Serif") << i;
  EXPECT_NEAR(ETextLine::GetCharScale(target->Char(0)), ETextLine::GetCharScale(source->Char(0)), 1e-4);
  const CRect grown = CopyDrawing::Box(target);
  EXPECT_NEAR(grown.left, targetBox.left, 200);  // grown from its lower-left corner
  EXPECT_GT(grown.Height(), targetBox.Height() * 3 / 2);
  EXPECT_EQ(TextSettings().fontName, fontBefore);  // new text keeps its font
  EXPECT_EQ(FaceNameOf(TextSettings().trueTypeFont), FaceNameOf(faceBefore));
  // The bigger lettering shows on screen above the old one's top.
  const QImage shown = d.Picture();
  const QRect area(d.Dev(CPoint(grown.left, grown.bottom)), d.Dev(CPoint(grown.right, targetBox.bottom + 500)));
  int changed = 0;
  for (int y = area.normalized().top(); y <= area.normalized().bottom(); ++y)
    for (int x = area.normalized().left(); x <= area.normalized().right(); ++x)
      if (shown.pixel(x, y) != plain.pixel(x, y)) ++changed;
  EXPECT_GT(changed, 0);

  d.UndoRedoUndo(before, "copy lettering");
  // Redone and kept in the file: the reopened text is in the new face.
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  const std::filesystem::path file = d.box.dir / "lettering.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ETextLine* kept = nullptr;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->IsTextLine() && e->GetTextLine()->GetString() == "sans") kept = e->GetTextLine();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(FaceNameOf(kept->Char(0).lf), "DejaVu Serif");
  EXPECT_NEAR(ETextLine::GetCharScale(kept->Char(0)), ETextLine::GetCharScale(source->Char(0)), 1e-4);
}

TEST(CopyToolsWindow, TheJustificationBarAlignsTheSelectionOnTheGuidesClicked) {
  CopyDrawing d("copy_tools_guides");
  EPath* rect = d.DrawRectangle(QPoint(60, 60), QPoint(200, 140));
  ASSERT_NE(rect, nullptr);
  d.Choose(kSelectAll);
  // The justification bar from its tool-box button.
  QAction* barButton = d.BarButton(Bar::kToolsPalette, kJustificationBar);
  ASSERT_NE(barButton, nullptr);
  barButton->trigger();
  QApplication::processEvents();
  QAction* justify = d.BarButton(Bar::kJustification, cmd::kJustifyOnGuide);
  ASSERT_NE(justify, nullptr) << "the justification bar has no guide alignment";
  EXPECT_FALSE(justify->icon().isNull());
  EXPECT_FALSE(justify->toolTip().trimmed().isEmpty());
  EXPECT_FALSE(justify->isEnabled()) << "no guide yet";

  const CRect box = CopyDrawing::Box(rect);
  const int guideX = box.right + 8000, guideY = box.top - 3000;
  d.child->AddGuide(true, RGB(0, 0, 255), guideX);
  d.child->AddGuide(false, RGB(0, 0, 255), guideY);
  QApplication::processEvents();
  justify = d.BarButton(Bar::kJustification, cmd::kJustifyOnGuide);
  ASSERT_TRUE(justify->isEnabled());
  const auto before = d.doc->StoreToBytes();
  justify->trigger();
  EXPECT_EQ(GetCurrentToolId(), kToolJust);

  d.Click(d.Dev(CPoint(guideX, guideY)));
  const CRect moved = CopyDrawing::Box(rect);
  EXPECT_EQ(moved.right, guideX);
  EXPECT_EQ(moved.top, guideY);  // the lower side
  EXPECT_EQ(moved.Width(), box.Width());
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  d.UndoRedoUndo(before, "alignment on guides");
}

TEST(CopyToolsWindow, TheColourBarFillsTheShapeClickedWithTheCurrentBrush) {
  CopyDrawing d("copy_tools_colour");
  EPath* rect = d.DrawRectangle(QPoint(60, 60), QPoint(200, 140));
  ASSERT_NE(rect, nullptr);
  rect->SetBrushStyle(1, 0);  // hollow
  d.Picture();
  const QRgb paper = d.At(QPoint(130, 100));
  const auto before = d.doc->StoreToBytes();
  QAction* button = d.BarButton(Bar::kColour, kColourWithBrush);
  ASSERT_NE(button, nullptr) << "the Colour bar has no colouring button";
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("Colorier les éléments"));
  EXPECT_FALSE(button->icon().isNull());
  const LOGBRUSH saved = CurrentBrush;
  CurrentBrush.lbColor = RGB(0, 160, 0);
  CurrentBrush.lbStyle = 0;
  button->trigger();
  EXPECT_EQ(GetCurrentToolId(), kToolCol);
  d.Click(QPoint(130, 100));
  CurrentBrush = saved;
  EXPECT_EQ(rect->GetBrushColor(), RGB(0, 160, 0));
  EXPECT_TRUE(rect->IsSelected());
  d.Picture();
  EXPECT_NE(d.At(QPoint(130, 100)), paper);
  EXPECT_EQ(d.At(QPoint(130, 100)), 0x00A000u);
  d.UndoRedoUndo(before, "colouring");
}

TEST(CopyToolsWindow, BreakAndMoveFromThePointMenuInsertsADraggedNodeThenEditsPointsAgain) {
  CopyDrawing d("copy_tools_break_once");
  EPath* rect = d.DrawRectangle(QPoint(60, 60), QPoint(200, 140));
  ASSERT_NE(rect, nullptr);
  const size_t nodes = rect->m_points.size();
  const auto before = d.doc->StoreToBytes();
  d.Choose(33109);  // point editing
  d.ChooseInContext(kPointMenu, kBreakAndMoveOnce);
  EXPECT_EQ(GetCurrentToolId(), kToolBrise);
  d.Drag(QPoint(130, 60), QPoint(130, 30));
  EXPECT_EQ(rect->m_points.size(), nodes + 1);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
  const CPoint top = d.view->View().DevToDoc(130, 30);
  bool moved = false;
  for (const CPoint& p : rect->m_points) moved = moved || (std::abs(p.x - top.x) < 200 && std::abs(p.y - top.y) < 200);
  EXPECT_TRUE(moved) << "the new node follows the drag";
  d.UndoRedoUndo(before, "break and move");
}

// "Brise un arc" of the arc tools' menu: a click on an arc makes two arcs of
// its circle, as one step; the path stays in the file as two arcs.
TEST(CopyToolsWindow, BreakAnArcFromTheArcMenuMakesTwoArcsOfItsCircle) {
  CopyDrawing d("copy_tools_break_arc");
  const CPoint s = d.view->View().DevToDoc(100, 120), e = d.view->View().DevToDoc(260, 120);
  const CPoint c((s.x + e.x) / 2, s.y);
  auto* arc = new EPath();
  arc->SetGeometry({kNodeMove, kNodeArc}, {s, c, CPoint(0, 1), e});
  arc->SetPenWidth(200, 0);
  arc->RecalcBounds(1);
  d.doc->AddElement(arc, true);
  d.Picture();
  const auto before = d.doc->StoreToBytes();
  double mx = 0, my = 0;
  SCalcul::GetArcMidPoint(c.x, c.y, s.x, s.y, e.x, e.y, 0, &mx, &my);
  const CPoint middle(static_cast<int>(mx), static_cast<int>(my));

  d.ChooseInContext(2169, 33071);
  EXPECT_EQ(GetCurrentToolId(), kToolBrise);
  EXPECT_TRUE(d.frame->Commands().Action(33071)->isChecked());
  const int steps = d.doc->m_undoStep;
  d.Click(d.Dev(middle));
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2638u);
  ASSERT_EQ(arc->m_kinds, (std::vector<int>{kNodeMove, kNodeArc, kNodeArc}));
  // Both halves turn about the same centre; they meet on the circle.
  const double radius = std::hypot(double(s.x - c.x), double(s.y - c.y));
  EXPECT_EQ(arc->m_points[1], c);
  EXPECT_EQ(arc->m_points[4], c);
  EXPECT_NEAR(std::hypot(double(arc->m_points[3].x - c.x), double(arc->m_points[3].y - c.y)), radius, 2.0);
  EXPECT_NEAR(std::hypot(double(arc->m_points[3].x - middle.x), double(arc->m_points[3].y - middle.y)), 0.0,
              radius / 20);
  EXPECT_EQ(arc->m_points.back(), e);
  d.UndoRedoUndo(before, "break an arc");
  d.RedoSaveAndReopen("two_arcs.ovn");
}

// The arc tools of the arc menu: an arc drawn through a pressed point, then
// an arc added at its end. Saved and reopened, the path has the nodes it
// was drawn with (no start moved by the reading), and saved again the same
// bytes.
TEST(CopyToolsWindow, ArcsDrawnWithTheArcToolsReopenAsDrawn) {
  CopyDrawing d("copy_tools_arc_reopen");
  struct Gesture {
    QPoint first, through, end;
  };
  // Chords at slants and lengths of all kinds; the window is 10 units a
  // pixel or so, so the centres fall anywhere between whole units.
  const Gesture gestures[] = {{{83, 171}, {131, 97}, {207, 163}}, {{61, 203}, {99, 131}, {171, 119}},
                              {{97, 89}, {166, 47}, {239, 101}}, {{150, 220}, {217, 179}, {233, 91}}};
  int arcs = 0;
  for (const Gesture& g : gestures) {
    d.Choose(kSelectionTool);
    d.ChooseInContext(2169, 33068);  // the arc menu: draw an arc
    ASSERT_EQ(GetCurrentToolId(), kToolArc);
    d.Click(g.first);
    d.Drag(g.through, g.end);
    ++arcs;
    // Another arc from the end of the one just drawn (it stays selected).
    d.ChooseInContext(2169, 33069);  // add an arc
    ASSERT_EQ(GetCurrentToolId(), kToolArcFrom);
    d.Click(g.end);
    d.Drag(g.end + QPoint(31, -37), g.end + QPoint(71, 13));
  }
  const auto paths = d.LivePaths();
  int arcNodes = 0;
  for (EPath* p : paths) arcNodes += static_cast<int>(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc));
  EXPECT_EQ(arcNodes, 2 * arcs);
  // The first arcs start where the pointer was first pressed (a start may
  // give way by the unit the reading would move it) and end where it was
  // released.
  for (const Gesture& g : gestures) {
    const CPoint first = d.view->View().DevToDoc(g.first.x(), g.first.y());
    const CPoint end = d.view->View().DevToDoc(g.end.x(), g.end.y());
    bool found = false;
    for (EPath* p : paths) {
      if (p->m_kinds.size() < 2 || p->m_kinds[1] != kNodeArc || p->m_points[3] != end) continue;
      found = true;
      EXPECT_LE(std::hypot(double(p->m_points[0].x - first.x), double(p->m_points[0].y - first.y)), 1.5);
    }
    EXPECT_TRUE(found) << g.first.x() << "," << g.first.y();
  }
  const auto drawn = d.doc->StoreToBytes();
  const std::filesystem::path file = d.box.dir / "arcs.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  std::vector<EPath*> backs;
  for (SElem* e : reopened.m_elements)
    if (auto* p = dynamic_cast<EPath*>(e); p && !p->m_erased) backs.push_back(p);
  ASSERT_EQ(backs.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(backs[i]->m_kinds, paths[i]->m_kinds) << i;
    EXPECT_EQ(backs[i]->m_points, paths[i]->m_points) << i;
  }
  EXPECT_EQ(reopened.StoreToBytes(), drawn);
  const std::filesystem::path again = d.box.dir / "arcs2.ovn";
  ASSERT_TRUE(reopened.OnSaveDocument(CString(again.string())));
  SDoc third;
  ASSERT_TRUE(third.OnOpenDocument(CString(again.string())));
  EXPECT_EQ(third.StoreToBytes(), drawn);
}

// F2 and F3 (the point tools' menu, also keys of the window): a stretch of a
// path between two nodes becomes a straight segment, or an arc through the
// point where the second press starts. Each is two steps: the first Undo
// shows the other side of the path, the second the path as it was.
TEST(CopyToolsWindow, TheKeysF2AndF3ReplaceAStretchOfAPathBySegmentOrArc) {
  CopyDrawing d("copy_tools_replace");
  const auto& v = d.view->View();
  const CPoint a = v.DevToDoc(80, 160), b = v.DevToDoc(120, 80), c = v.DevToDoc(160, 160), e = v.DevToDoc(200, 80),
               f = v.DevToDoc(240, 160);
  auto* zigzag = new EPath();
  zigzag->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}, {a, b, c, e, f});
  zigzag->m_closed = 0;
  zigzag->SetPenWidth(200, 0);
  zigzag->RecalcBounds(1);
  d.doc->AddElement(zigzag, true);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  d.Key(Qt::Key_F2);
  EXPECT_EQ(GetCurrentToolId(), kToolTwoPointSegment);
  EXPECT_TRUE(d.frame->Commands().Action(33065)->isChecked());
  d.Drag(QPoint(120, 80), QPoint(200, 80));
  EXPECT_EQ(zigzag->m_points, (std::vector<CPoint>{a, b, e, f}));
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  const QImage plain = d.Picture();
  d.Key(Qt::Key_F3);
  EXPECT_EQ(GetCurrentToolId(), kToolThreePointArc);
  d.Click(QPoint(120, 80));
  d.Drag(QPoint(160, 40), QPoint(200, 80));
  ASSERT_EQ(zigzag->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine}));
  EXPECT_EQ(zigzag->m_points[4], e);
  EXPECT_EQ(d.doc->m_undoLabels.at(steps), 2469u);
  // The arc is drawn above the old stretch, through the point pressed.
  const QImage shown = d.Picture();
  bool inked = false;
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) inked = inked || shown.pixel(160 + dx, 40 + dy) != plain.pixel(160 + dx, 40 + dy);
  EXPECT_TRUE(inked);
  const auto arc = d.doc->StoreToBytes();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), arc);
  const std::filesystem::path file = d.box.dir / "arc.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  // Kept in the file as the same arc, to the unit; saved again, the same
  // bytes.
  ASSERT_EQ(reopened.m_elements.size(), d.doc->m_elements.size());
  auto* back = static_cast<EPath*>(reopened.m_elements.back());
  EXPECT_EQ(back->m_kinds, zigzag->m_kinds);
  EXPECT_EQ(back->m_points, zigzag->m_points);
  // The arc starts on the node clicked first. (A half circle over a chord
  // of odd units along an axis has no whole-unit centre that the file reads
  // back with its start in place: the start is put now, once, where reading
  // would put it, within a unit of the node.)
  EXPECT_LE(std::hypot(double(zigzag->m_points[1].x - b.x), double(zigzag->m_points[1].y - b.y)), 1.5);
  EXPECT_EQ(reopened.StoreToBytes(), arc);
  const std::filesystem::path again = d.box.dir / "arc2.ovn";
  ASSERT_TRUE(reopened.OnSaveDocument(CString(again.string())));
  SDoc third;
  ASSERT_TRUE(third.OnOpenDocument(CString(again.string())));
  EXPECT_EQ(third.StoreToBytes(), arc);
}

// A closed frame over pixels 100-300 x 100-200 of the view, four straight
// sides, added to the drawing; its lower right and upper right corners.
struct ArcFrame {
  EPath* path;
  CPoint b, c;
};
ArcFrame AddArcFrame(CopyDrawing& d) {
  const auto& v = d.view->View();
  const CPoint a = v.DevToDoc(100, 200), b = v.DevToDoc(300, 200), c = v.DevToDoc(300, 100), e = v.DevToDoc(100, 100);
  auto* path = new EPath();
  path->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}, {a, b, c, e, a});
  path->m_closed = 1;
  path->SetPenWidth(200, 0);
  path->RecalcBounds(1);
  d.doc->AddElement(path, true);
  return {path, b, c};
}

// The paths of a file written, read back into `into`: none when the file
// cannot be opened.
std::vector<EPath*> PathsRead(const std::filesystem::path& file, SDoc& into) {
  std::vector<EPath*> paths;
  if (!into.OnOpenDocument(CString(file.string()))) return paths;
  for (SElem* el : into.m_elements)
    if (auto* p = dynamic_cast<EPath*>(el); p && !p->m_erased) paths.push_back(p);
  return paths;
}

}  // namespace

// F3's first click puts a node in where it falls on a side; Escape then
// gives the arc up and takes the node out again, as changing tools does,
// and the next click begins a new arc.
TEST(CopyToolsWindow, EscapeAfterTheFirstClickOfF3TakesItsNodeOut) {
  CopyDrawing d("copy_tools_arc_escape");
  const auto& v = d.view->View();
  const auto [path, b, c] = AddArcFrame(d);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  d.Key(Qt::Key_F3);
  ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
  d.Click(QPoint(200, 200));  // the middle of the lower side
  ASSERT_EQ(path->m_kinds.size(), 6u) << "the first click's node";
  d.Key(Qt::Key_Escape);
  EXPECT_EQ(d.doc->StoreToBytes(), before) << "the node taken out";
  EXPECT_EQ(d.doc->m_undoStep, steps);
  EXPECT_EQ(GetCurrentToolId(), kToolThreePointArc);
  // A new arc from the lower right corner over the right side.
  d.Click(d.Dev(b));
  d.Drag(QPoint(340, 150), d.Dev(c));
  EXPECT_EQ(std::count(path->m_kinds.begin(), path->m_kinds.end(), kNodeArc), 1) << "the right side an arc";
  EXPECT_EQ(path->m_kinds.size(), 5u) << "no node left where Escape was pressed";
  const CPoint given = v.DevToDoc(200, 200);
  EXPECT_EQ(std::find(path->m_points.begin(), path->m_points.end(), given), path->m_points.end());
}

// The drawing saved while F3 waits for its second click: the file holds the
// path as the user drew it, without the node the first click put in; the
// arc waits on, finished or given up as before the save.
TEST(CopyToolsWindow, SavingWhileF3WaitsWritesThePathWithoutTheFirstClicksNode) {
  CopyDrawing d("copy_tools_arc_save");
  const auto [path, b, c] = AddArcFrame(d);
  const std::vector<int> kinds = path->m_kinds;
  const std::vector<CPoint> points = path->m_points;
  auto* tool = static_cast<S3Arc*>(FindTool(kToolThreePointArc));
  struct Way {
    const char* what;
    // Writes the drawing; the file written.
    std::function<std::filesystem::path()> write;
    bool finish;  // the arc finished after, or given up
    bool named;   // the drawing saved under a name, no longer unsaved work
    bool ownFolder = false;  // written into a folder of its own, removed after
  };
  const auto saveAs = [&](const char* name, const std::function<void()>& command) {
    const std::filesystem::path file = d.box.dir / name;
    d.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
    command();
    return file;
  };
  const std::vector<Way> ways = {
      {"the copy kept against a crash",
       [&] {
         d.app.WriteRecoveryCopy();
         // Opened as a drawing file under its drawing ending.
         const std::filesystem::path copy = d.box.dir / "recovered.ovn";
         std::filesystem::copy_file(UserDataDir() / "Document.sav", copy,
                                    std::filesystem::copy_options::overwrite_existing);
         return copy;
       },
       false, false},
      {"the drawing sent by mail",
       [&] {
         std::filesystem::path attachment;
         EXPECT_TRUE(WriteMailAttachment(*d.doc, "waiting", attachment));
         return attachment;
       },
       false, false, true},
      {"Ctrl+S", [&] { return saveAs("key.ovn", [&] { d.Key(Qt::Key_S, Qt::ControlModifier); }); }, false, true},
      {"File > Save As", [&] { return saveAs("as.ovn", [&] { d.Choose(cmd::kFileSaveAs); }); }, true, true},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    d.Key(Qt::Key_F3);
    ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
    d.Click(QPoint(200, 200));  // the middle of the lower side
    ASSERT_EQ(path->m_kinds.size(), 6u) << "the first click's node";
    ASSERT_EQ(tool->Stage(), 1);
    const std::filesystem::path file = w.write();
    ASSERT_TRUE(std::filesystem::exists(file));
    SDoc reopened;
    const std::vector<EPath*> saved = PathsRead(file, reopened);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->m_kinds, kinds) << "no node of the arc waiting";
    EXPECT_EQ(saved[0]->m_points, points);
    if (w.ownFolder) std::filesystem::remove_all(file.parent_path());
    // The drawing shows the node still, the arc waiting for its second click.
    EXPECT_EQ(path->m_kinds.size(), 6u);
    EXPECT_EQ(tool->Stage(), 1);
    EXPECT_EQ(GetCurrentToolId(), kToolThreePointArc);
    if (w.finish) {
      // The lower side from the node clicked to the right corner an arc.
      d.Drag(QPoint(250, 240), d.Dev(b));
      EXPECT_EQ(std::count(path->m_kinds.begin(), path->m_kinds.end(), kNodeArc), 1);
      EXPECT_TRUE(d.child->Document().IsModified());
    } else {
      d.Key(Qt::Key_Escape);
      EXPECT_EQ(path->m_kinds, kinds);
      EXPECT_EQ(path->m_points, points);
      EXPECT_EQ(d.child->Document().IsModified(), !w.named) << "the drawing as in its file";
    }
  }
}

// The freehand tool with Shift adds a Bezier curve to the selected path; its
// end follows the pointer until the release. The copy kept against a crash
// meanwhile (written by the clock, while the button is held) holds the path
// without that curve, and the release still ends the curve at the pointer.
TEST(CopyToolsWindow, CopyKeptWhileABezierCurveIsDraggedHoldsThePathWithoutIt) {
  CopyDrawing d("copy_tools_curve_save");
  constexpr CommandId kFreehandFromPath = 33073;
  const auto& v = d.view->View();
  const CPoint a = v.DevToDoc(100, 300), b = v.DevToDoc(200, 300);
  auto* path = new EPath();
  path->SetGeometry({kNodeMove, kNodeLine}, {a, b});
  path->m_closed = 0;
  path->SetPenWidth(200, 0);
  path->RecalcBounds(1);
  path->Select(TRUE);
  d.doc->AddElement(path, true);
  const std::vector<int> kinds = path->m_kinds;
  const std::vector<CPoint> points = path->m_points;
  QAction* tool = d.Action(kFreehandFromPath);
  ASSERT_NE(tool, nullptr);
  tool->trigger();
  ASSERT_EQ(GetCurrentToolId(), kToolBezFrom);
  const auto shifted = [&](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(d.view->mapToGlobal(p)), button, held, Qt::ShiftModifier);
    QApplication::sendEvent(d.view, &ev);
    QApplication::processEvents();
  };
  // Written at two moments of the drag.
  for (const QPoint at : {QPoint(350, 260), QPoint(420, 150)}) {
    shifted(at == QPoint(350, 260) ? QEvent::MouseButtonPress : QEvent::MouseMove, QPoint(300, 200), Qt::LeftButton);
    shifted(QEvent::MouseMove, at, Qt::LeftButton);
    ASSERT_EQ(path->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeBezier})) << "the curve dragged";
    d.app.WriteRecoveryCopy();
    const std::filesystem::path copy = d.box.dir / "recovered.ovn";
    std::filesystem::copy_file(UserDataDir() / "Document.sav", copy, std::filesystem::copy_options::overwrite_existing);
    SDoc reopened;
    const std::vector<EPath*> saved = PathsRead(copy, reopened);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->m_kinds, kinds) << "no curve whose end follows the pointer";
    EXPECT_EQ(saved[0]->m_points, points);
    EXPECT_EQ(path->m_points.back(), v.DevToDoc(at.x(), at.y())) << "the drawing shows the curve still";
  }
  shifted(QEvent::MouseMove, QPoint(360, 270), Qt::LeftButton);
  shifted(QEvent::MouseButtonRelease, QPoint(360, 270), Qt::NoButton);
  ASSERT_EQ(path->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeBezier}));
  EXPECT_EQ(path->m_points.back(), v.DevToDoc(360, 270));
  EXPECT_EQ(std::vector<CPoint>(path->m_points.begin(), path->m_points.begin() + 2), points);
}

// A step undone or redone while F3 waits for its second click gives the
// arc up first: the history moves the path as the user drew it, without
// the first click's node, and Escape or another tool after leaves the
// path as Undo or Redo left it.
TEST(CopyToolsWindow, UndoOrRedoWhileF3WaitsKeepsTheStepAndTheNodeOutOfIt) {
  CopyDrawing d("copy_tools_arc_history_waiting");
  EPath* path = AddArcFrame(d).path;
  // The rectangle picked and moved with the arrow key: one step.
  d.Choose(kSelectionTool);
  d.Click(QPoint(200, 200));
  ASSERT_TRUE(path->IsSelected());
  const std::vector<int> kinds = path->m_kinds;
  const std::vector<CPoint> drawn = path->m_points;
  d.Key(Qt::Key_Right);
  const std::vector<CPoint> moved = path->m_points;
  ASSERT_NE(moved, drawn) << "the rectangle moved";
  const auto shape = [&](const std::vector<CPoint>& points) { return path->m_kinds == kinds && path->m_points == points; };
  const auto waitForArc = [&] {
    d.Key(Qt::Key_F3);
    ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
    d.Click(QPoint(200, 200));  // the lower side
    ASSERT_EQ(path->m_kinds.size(), kinds.size() + 1) << "the first click's node";
  };
  struct Way {
    const char* what;
    std::function<void()> giveUp;
  };
  const std::vector<Way> ways = {
      {"Escape", [&] { d.Key(Qt::Key_Escape); }},
      {"the selection tool", [&] { d.Choose(kSelectionTool); }},
      {"F2", [&] { d.Key(Qt::Key_F2); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    ASSERT_TRUE(shape(moved));
    waitForArc();
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(shape(drawn)) << "the move undone, without the node";
    w.giveUp();
    EXPECT_TRUE(shape(drawn)) << "the move stays undone";
    // What the file gets is what the window shows.
    const std::filesystem::path file = d.box.dir / "undone.ovn";
    ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
    SDoc reopened;
    const std::vector<EPath*> saved = PathsRead(file, reopened);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->m_kinds, kinds);
    EXPECT_EQ(saved[0]->m_points, drawn);

    waitForArc();
    d.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(shape(moved)) << "the move redone, without the node";
    w.giveUp();
    EXPECT_TRUE(shape(moved)) << "the move stays redone";
    // Neither step of the history holds the node.
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(shape(drawn));
    d.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(shape(moved));
  }
}

// A command that changes the drawing while F3 waits for its second click
// (a swatch of the palette, a key, a menu entry, the palette's menu, the
// transform panel's Apply, the pen panel's style, cap and width) gives the
// arc up first: it finds the path as the user drew it and makes the same
// drawing as without F3; its step holds no node nobody placed (Undo brings
// none back, nor does the file), and no arc is left waiting to put the path
// back as it was before the command.
TEST(CopyToolsWindow, CommandsWhileF3WaitsChangeThePathAsDrawnAndGiveTheArcUp) {
  constexpr CommandId kCentre = 33088;
  // The swatch's colour is the program's current fill after, the pen
  // panel's style, width and cap its current pen: the next tests draw with
  // the fill and pen they began with.
  struct KeptDefaults {
    LOGBRUSH brush = CurrentBrush;
    LOGPEN pen = CurrentPen;
    int cap = PenPanelCap;
    ~KeptDefaults() {
      CurrentBrush = brush;
      CurrentPen = pen;
      PenPanelCap = cap;
    }
  } keptDefaults;
  struct Way {
    const char* what;
    std::function<void(CopyDrawing&)> command;
  };
  // A panel opened from its menu is a command of its own, which gives the
  // arc up: the panel is opened once, by the run without F3, and is still
  // open when F3 waits.
  const auto transformPanel = [](CopyDrawing& d) {
    if (!d.frame->Panel(kMsgTransformPanel)) d.Choose(cmd::kTransformPosition);
    return dynamic_cast<STransformDlg*>(d.frame->Panel(kMsgTransformPanel));
  };
  const auto penPanel = [](CopyDrawing& d) {
    if (!d.frame->Panel(kMsgPenBrush)) d.Choose(cmd::kPenBrush);
    return dynamic_cast<CSetupPenBrush*>(d.frame->Panel(kMsgPenBrush));
  };
  // An entry of the palette window's menu, opened from its button.
  const auto paletteMenu = [](CopyDrawing& d, int entry) {
    CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
    ASSERT_NE(palette, nullptr);
    bool chosen = false;
    QTimer::singleShot(0, [&chosen, entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions())
        if (a->data().toInt() == entry) {
          menu->setActiveAction(a);
          QTest::keyClick(menu, Qt::Key_Return);
          chosen = true;
          return;
        }
      menu->close();
    });
    static_cast<QToolButton*>(palette->Control(kCtlMenu))->click();
    ASSERT_TRUE(chosen) << entry;
    // The keys go to the main window again.
    d.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame));
    d.view->setFocus();
  };
  const auto typed = [](QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  };
  const std::vector<Way> ways = {
      {"a swatch of the colour palette",
       [](CopyDrawing& d) {
         CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
         ASSERT_NE(palette, nullptr);
         const QPoint red = palette->SwatchSlot(1).center();
         for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
           QMouseEvent ev(type, QPointF(red), QPointF(palette->mapToGlobal(red)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
           QApplication::sendEvent(palette, &ev);
         }
         // The palette hands the colour to the selection a moment later.
         ASSERT_TRUE(QTest::qWaitFor([palette] { return !palette->ApplyTimerRunning(); }));
         d.view->setFocus();
       }},
      {"Ctrl+G", [](CopyDrawing& d) { d.Key(Qt::Key_G, Qt::ControlModifier); }},
      {"Alt+I", [](CopyDrawing& d) { d.Key(Qt::Key_I, Qt::AltModifier); }},
      {"Tools > Manipulate > Centre", [](CopyDrawing& d) { d.Choose(kCentre); }},
      {"Ctrl+X", [](CopyDrawing& d) { d.Key(Qt::Key_X, Qt::ControlModifier); }},
      {"a move typed in the transform panel, then Apply",
       [&](CopyDrawing& d) {
         STransformDlg* p = transformPanel(d);
         ASSERT_NE(p, nullptr);
         typed(p->XEdit(), "1");
         typed(p->YEdit(), "1");
         QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
         d.view->setFocus();
       }},
      {"the palette menu's fill to outline", [&](CopyDrawing& d) { paletteMenu(d, kMenuFillToPen); }},
      {"the palette menu's outline to fill", [&](CopyDrawing& d) { paletteMenu(d, kMenuPenToFill); }},
      {"a line style of the pen panel",
       [&](CopyDrawing& d) {
         CSetupPenBrush* p = penPanel(d);
         ASSERT_NE(p, nullptr);
         QListWidget* list = p->StyleList();
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(2)).center());
         d.view->setFocus();
       }},
      {"an end cap of the pen panel",
       [&](CopyDrawing& d) {
         CSetupPenBrush* p = penPanel(d);
         ASSERT_NE(p, nullptr);
         QTest::mouseClick(p->CapRadio(2), Qt::LeftButton);
         d.view->setFocus();
       }},
      {"a pen width typed in the pen panel",
       [&](CopyDrawing& d) {
         CSetupPenBrush* p = penPanel(d);
         ASSERT_NE(p, nullptr);
         typed(p->WidthEdit(), "3");
         // The panel applies the width a moment after the typing.
         ASSERT_TRUE(QTest::qWaitFor([p] { return !p->WidthPending(); }));
         d.view->setFocus();
       }},
  };
  for (size_t k = 0; k < ways.size(); ++k) {
    const Way& w = ways[k];
    SCOPED_TRACE(w.what);
    CopyDrawing d(("copy_tools_arc_command_" + std::to_string(k)).c_str());
    EPath* path = AddArcFrame(d).path;
    // Filled in green, so that there is a fill for the outline to take.
    path->SetBrushStyle(0, 0);
    path->SetBrushColor(RGB(0, 128, 0), 0);
    // A short line beside it, so that there is something to group.
    const auto& v = d.view->View();
    auto* line = new EPath();
    line->SetGeometry({kNodeMove, kNodeLine}, {v.DevToDoc(400, 150), v.DevToDoc(450, 150)});
    line->SetPenWidth(200, 0);
    line->RecalcBounds(1);
    d.doc->AddElement(line, true);
    d.Choose(kSelectionTool);
    d.Choose(kSelectAll);
    ASSERT_TRUE(path->IsSelected());
    const size_t nodes = path->m_kinds.size();
    const auto drawn = d.doc->StoreToBytes();
    // What the command makes of the drawing without F3.
    w.command(d);
    const auto made = d.doc->StoreToBytes();
    ASSERT_TRUE(made != drawn) << "the command changes the drawing";
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(d.doc->StoreToBytes() == drawn);
    // Undo put back a copy of the frame.
    const auto paths = d.LivePaths();
    const auto frame = std::find_if(paths.begin(), paths.end(), [](EPath* p) { return p->m_closed != 0; });
    ASSERT_NE(frame, paths.end());
    path = *frame;

    d.Key(Qt::Key_F3);
    ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
    d.Click(QPoint(200, 200));  // the lower side
    ASSERT_EQ(path->m_kinds.size(), nodes + 1) << "the first click's node";
    ASSERT_TRUE(path->IsSelected());
    w.command(d);
    EXPECT_EQ(static_cast<S3Arc*>(FindTool(kToolThreePointArc))->Stage(), 0) << "the arc given up";
    EXPECT_TRUE(d.doc->StoreToBytes() == made) << "the drawing the command makes without F3";
    d.Key(Qt::Key_Escape);
    EXPECT_TRUE(d.doc->StoreToBytes() == made) << "the command's change kept";
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(d.doc->StoreToBytes() == drawn) << "Undo brings back no node";
    d.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(d.doc->StoreToBytes() == made);
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    // Saved: the file holds the drawing as drawn.
    const std::filesystem::path file = d.box.dir / "given_up.ovn";
    d.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
    d.Key(Qt::Key_S, Qt::ControlModifier);
    SDoc reopened;
    ASSERT_FALSE(PathsRead(file, reopened).empty());
    EXPECT_TRUE(reopened.StoreToBytes() == drawn) << "no node in the file";
  }
}

// F3 on a stretch that starts where an arc ends: the arc before keeps its
// centre and its end, so that the file opens both arcs as drawn; the new
// arc's end, which nothing follows, may give way by a unit or two. A table
// of arcs and through points.
TEST(CopyToolsWindow, F3AfterAnArcLeavesThatArcAsDrawn) {
  // The stretch ends a few pixels off the level of the arc's end: chords
  // near an axis, where few whole-unit centres keep the start.
  const int ends[] = {196, 197, 199, 202, 203, 205};
  const QPoint bends[] = {{140, 120}, {150, 110}, {130, 135}, {145, 118}, {138, 127}, {152, 124}};
  const QPoint throughs[] = {{236, 125}, {250, 115}, {243, 125}, {250, 125}, {257, 135}, {236, 135}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    CopyDrawing d(("copy_tools_arc_after_arc_" + std::to_string(k)).c_str());
    const auto& v = d.view->View();
    const CPoint a = v.DevToDoc(60, 200), b = v.DevToDoc(100, 200), j = v.DevToDoc(190, 200),
                 c = v.DevToDoc(230, 240), f = v.DevToDoc(300, ends[k]),
                 t = v.DevToDoc(bends[k].x(), bends[k].y());
    auto* path = new EPath();
    path->SetGeometry({kNodeMove, kNodeLine}, {a, b});
    path->AppendArc(t.x, t.y, j.x, j.y);
    path->AppendLinePoint(c.x, c.y);
    path->AppendLinePoint(f.x, f.y);
    path->m_closed = 0;
    path->SetPenWidth(200, 0);
    path->RecalcBounds(1);
    ASSERT_EQ(path->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine, kNodeLine}));
    d.doc->AddElement(path, true);
    const std::vector<CPoint> drawn = path->m_points;

    d.Key(Qt::Key_F3);
    ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
    d.Click(d.Dev(drawn[4]));
    d.Drag(throughs[k], d.Dev(f));
    ASSERT_EQ(path->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeArc}));
    EXPECT_EQ(std::vector<CPoint>(path->m_points.begin(), path->m_points.begin() + 5),
              std::vector<CPoint>(drawn.begin(), drawn.begin() + 5))
        << "the arc before";
    EXPECT_LE(std::hypot(double(path->m_points.back().x - f.x), double(path->m_points.back().y - f.y)), 2.9);
    SDoc reopened;
    EPath* back = d.SaveAndReopenPath("arc_after_arc.ovn", reopened);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_points, path->m_points) << "both arcs reopen as drawn";
    EXPECT_EQ(reopened.StoreToBytes(), d.doc->StoreToBytes());
  }
}

// F3 waits for its second click in one drawing window when another is made
// the active one from the Window menu: the arc is given up in the first,
// its node taken out, before the keys and clicks go to the other. Neither
// the space bar's point tool nor a drag in the other window leaves the
// node in the first drawing, changes it, or puts its path in the other's
// history.
TEST(CopyToolsWindow, AnotherDrawingWindowMadeActiveWhileF3WaitsGivesTheArcUp) {
  // The Window menu's entry of a drawing window, as it lists them when it
  // opens.
  const auto chooseWindow = [](CopyDrawing& d, CChildFrame* c) {
    QAction* cascade = MenuEntry(d.frame, cmd::kWindowCascade);
    ASSERT_NE(cascade, nullptr);
    QMenu* windows = nullptr;
    for (QObject* o : cascade->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) windows = m;
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* a : windows->actions())
      if (a->isCheckable() && a->text().endsWith(" " + c->Title())) entry = a;
    ASSERT_NE(entry, nullptr) << c->Title().toStdString();
    entry->trigger();
    QApplication::processEvents();
    ASSERT_EQ(d.frame->ActiveChild(), c);
  };
  struct Way {
    const char* what;
    std::function<void(SViewWidget*)> inOther;
  };
  const std::vector<Way> ways = {
      {"the space bar", [](SViewWidget* other) { QTest::keyClick(other, Qt::Key_Space); }},
      {"a drag from below the lower side to the lower right corner",
       [](SViewWidget* other) {
         const auto mouse = [other](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
           QMouseEvent ev(type, QPointF(p), QPointF(other->mapToGlobal(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
           QApplication::sendEvent(other, &ev);
         };
         mouse(QEvent::MouseButtonPress, QPoint(250, 240), Qt::LeftButton);
         mouse(QEvent::MouseMove, QPoint(280, 220), Qt::LeftButton);
         mouse(QEvent::MouseMove, QPoint(300, 200), Qt::LeftButton);
         mouse(QEvent::MouseButtonRelease, QPoint(300, 200), Qt::NoButton);
         QApplication::processEvents();
       }},
  };
  for (size_t k = 0; k < ways.size(); ++k) {
    const Way& w = ways[k];
    SCOPED_TRACE(w.what);
    CopyDrawing d(("copy_tools_arc_other_window_" + std::to_string(k)).c_str());
    EPath* path = AddArcFrame(d).path;
    const auto drawn = d.doc->StoreToBytes();
    WhenModal<CNouvelleJob>([](CNouvelleJob* n) {
      n->UnitButton(PageUnit::kMm)->click();
      n->WidthEdit()->setText("200");
      n->HeightEdit()->setText("100");
      n->accept();
    });
    d.Choose(cmd::kFileNew);
    CChildFrame* other = d.frame->ActiveChild();
    ASSERT_NE(other, d.child);
    SDoc& otherDoc = static_cast<SDocDocument&>(other->Document()).Doc();
    chooseWindow(d, d.child);
    d.view->setFocus();
    d.Key(Qt::Key_F3);
    ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
    d.Click(QPoint(200, 200));  // the lower side
    ASSERT_EQ(path->m_kinds.size(), 6u) << "the first click's node";

    chooseWindow(d, other);
    EXPECT_EQ(static_cast<S3Arc*>(FindTool(kToolThreePointArc))->Stage(), 0) << "the arc given up";
    EXPECT_TRUE(d.doc->StoreToBytes() == drawn) << "the node taken out";
    other->DrawingView()->setFocus();
    w.inOther(other->DrawingView());
    EXPECT_EQ(otherDoc.m_undoStep, 0) << "no step in the other drawing";
    chooseWindow(d, d.child);
    d.view->setFocus();
    d.Key(Qt::Key_Escape);
    EXPECT_TRUE(d.doc->StoreToBytes() == drawn) << "the first drawing as drawn";
    // Closing asks nothing for the other drawing.
    other->Document().SetModified(false);
  }
}

// The transform panel's Undo while F3 waits for its second click gives the
// arc up first, as Ctrl+Z does: the step undone keeps no node, so that Redo
// brings back the path as moved, and no arc waits to put it back after.
TEST(CopyToolsWindow, TransformPanelUndoWhileF3WaitsKeepsTheNodeOutOfTheHistory) {
  CopyDrawing d("copy_tools_arc_panel_undo");
  EPath* path = AddArcFrame(d).path;
  d.Choose(kSelectionTool);
  d.Click(QPoint(200, 200));
  ASSERT_TRUE(path->IsSelected());
  const auto drawn = d.doc->StoreToBytes();
  d.Key(Qt::Key_Right);
  const auto moved = d.doc->StoreToBytes();
  d.Choose(cmd::kTransformPosition);
  auto* panel = dynamic_cast<STransformDlg*>(d.frame->Panel(kMsgTransformPanel));
  ASSERT_NE(panel, nullptr);
  d.view->setFocus();
  d.Key(Qt::Key_F3);
  ASSERT_EQ(GetCurrentToolId(), kToolThreePointArc);
  d.Click(QPoint(201, 200));  // the lower side, moved a pixel right
  ASSERT_EQ(path->m_kinds.size(), 6u) << "the first click's node";
  QTest::mouseClick(panel->UndoButton(), Qt::LeftButton);
  EXPECT_EQ(static_cast<S3Arc*>(FindTool(kToolThreePointArc))->Stage(), 0) << "the arc given up";
  EXPECT_TRUE(d.doc->StoreToBytes() == drawn) << "the move undone";
  d.view->setFocus();
  d.Key(Qt::Key_Escape);
  EXPECT_TRUE(d.doc->StoreToBytes() == drawn);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(d.doc->StoreToBytes() == moved) << "Redo brings back no node";
}
