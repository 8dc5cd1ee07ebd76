// The envelope walked as a sign maker bends lettering: "Outils > Distorsion"
// (Ctrl+K), an arch from the panel's presets or pulled by hand, what the
// view shows while the handle is dragged, "Annuler" and Escape, "Appliquer",
// the file and the cutter; presets on an ellipse, a group and lettering
// along a path, the point count changed during the edit; masks kept in the
// file and cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "app/effects/distortion_panel.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/testing/lettering.h"
#include "app/testing/road_window.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "tools/effects/tool_distortion.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace envelope_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090;   // "Tout sélectionner"
constexpr CommandId kDistortion = 33097;  // "Distorsion"
constexpr int kArch = 3;                  // the arch among the panel's presets

struct EnvelopeWindow : RoadWindow {
  explicit EnvelopeWindow(const char* name) : RoadWindow(name) {
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
  }
  ~EnvelopeWindow() {
    if (GetCurrentToolId() == kToolDistortion) DistortionTool().EndEdit(&view->View());
    QApplication::processEvents();
  }
  CDistortionDlg* Panel() { return dynamic_cast<CDistortionDlg*>(frame->Panel(kMsgDistortionPanel)); }
  // Ctrl+K on the drawing: the envelope over the selection and its panel.
  CDistortionDlg* StartEnvelope() {
    Focus();
    Key(Qt::Key_K, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(GetCurrentToolId(), kToolDistortion);
    return Panel();
  }
  // A preset clicked in the panel's list.
  void ClickPreset(CDistortionDlg* panel, int row) {
    QListWidget* list = panel->Presets();
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
  }
  std::vector<Stroke> CutStrokes(const char* name) {
    cutting::CColorCutDialog* cut = OpenCutPanel();
    if (cut == nullptr) return {};
    if (!cut->toFile->isChecked())
      QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
    const std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, box.dir / name));
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
    return strokes;
  }
  // Pixels of the black lines of the lettering inside a device box.
  int Lettering(CRect box) {
    const QImage image = Picture();
    int n = 0;
    for (int y = std::max<int>(0, box.top); y < std::min<int>(image.height(), box.bottom); ++y)
      for (int x = std::max<int>(0, box.left); x < std::min<int>(image.width(), box.right); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.red() < 90 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
      }
    return n;
  }
  // Pixels of the envelope's dark red outline inside a device box.
  int OutlineIn(const QImage& image, CRect box) {
    int n = 0;
    for (int y = std::max<int>(0, box.top); y < std::min<int>(image.height(), box.bottom); ++y)
      for (int x = std::max<int>(0, box.left); x < std::min<int>(image.width(), box.right); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.red() > 100 && c.red() < 160 && c.green() < 40 && c.blue() < 40 ? 1 : 0;
      }
    return n;
  }
};

CRect Around(QPoint p, int r) { return CRect(p.x() - r, p.y() - r, p.x() + r, p.y() + r); }

std::size_t Closed(const std::vector<Stroke>& strokes) {
  std::size_t n = 0;
  for (const Stroke& s : strokes) n += s.front() == s.back() ? 1 : 0;
  return n;
}

}  // namespace

// A word bent into an arch from the presets, then by hand, and let go with
// "Annuler" or Escape: the word as it was, no step, the drawing not marked
// changed; in French, then in English.
TEST(EnvelopeWalk, CancelAndEscapeLeaveTheWordAsItWas) {
  struct Case {
    const char* language;
    bool escape;
  };
  const Case cases[] = {{"fr", false}, {"fr", true}, {"en", false}, {"en", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.escape ? " Escape" : " Annuler"));
    LanguageForScope language(c.language);
    EnvelopeWindow w("envelope_cancel");
    UseDejaVuSansLettering(1.0);
    ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    w.Choose(kSelectAll);
    w.child->Document().SetModified(false);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    const CRect box = w.Box(w.Live()[0]);
    CDistortionDlg* panel = w.StartEnvelope();
    ASSERT_NE(panel, nullptr);
    w.ClickPreset(panel, kArch);
    EXPECT_EQ(panel->currentPreset, kArch);
    // By hand now: the upper right corner pulled further up.
    const CPoint corner = DistortionTool().m_boxes[0].G(3, 3);
    const QPoint from = w.Dev(corner);
    w.Drag(from, from + QPoint(30, -40));
    EXPECT_NE(DistortionTool().m_boxes[0].G(3, 3), corner);
    if (c.escape) {
      QTest::keyClick(panel, Qt::Key_Escape);
    } else {
      QTest::mouseClick(panel->CancelButton(), Qt::LeftButton);
    }
    QApplication::processEvents();
    EXPECT_EQ(w.Panel(), nullptr);
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_FALSE(w.child->Document().IsModified()) << "a cancelled bend marks the drawing changed";
    ASSERT_EQ(w.Live().size(), 1u);
    EXPECT_EQ(w.Box(w.Live()[0]), box);
  }
}

// While a handle is dragged the outline of the envelope follows the pointer
// on screen, and at the release the word shows bent under it.
TEST(EnvelopeWalk, TheOutlineFollowsThePointerDuringTheDrag) {
  EnvelopeWindow w("envelope_drag");
  UseDejaVuSansLettering(1.0);
  ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
  w.Choose(kSelectAll);
  CDistortionDlg* panel = w.StartEnvelope();
  ASSERT_NE(panel, nullptr);
  const QPoint from = w.Dev(DistortionTool().m_boxes[0].G(3, 3));
  const QPoint to = from + QPoint(90, 40);  // on the page, right of the word
  w.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int k = 1; k <= 4; ++k) w.Mouse(QEvent::MouseMove, from + (to - from) * k / 4, Qt::LeftButton);
  QApplication::processEvents();
  const QImage during = w.view->grab().toImage();
  EXPECT_GT(w.OutlineIn(during, Around(to, 6)), 8) << "the handle under the pointer";
  EXPECT_EQ(w.OutlineIn(during, Around(from, 3)), 0) << "the handle left behind where it was";
  w.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();
  const QImage after = w.Picture();
  EXPECT_GT(w.OutlineIn(after, Around(to, 6)), 8);
  EXPECT_EQ(w.OutlineIn(after, Around(from, 3)), 0);
}

// A preset applied to an ellipse, a group of two ellipses and a bent word:
// one step, kept on save and reopen, cut as closed shapes.
TEST(EnvelopeWalk, PresetsOnEllipseGroupAndLettering) {
  struct Case {
    const char* what;
    int preset;
    std::size_t cuts;
  };
  const Case cases[] = {
      {"ellipse", kArch, 1},
      {"group", kArch, 2},
      {"lettering", 1, 5},
      {"lettering eight points", 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvelopeWindow w("envelope_presets");
    const std::string what = c.what;
    if (what.rfind("lettering", 0) == 0) {
      UseDejaVuSansLettering(1.0);
      ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    } else {
      w.SwitchFillOn();
      w.Choose(kEllipseTool);
      w.Drag(QPoint(200, 250), QPoint(350, 350));
      if (what == "group") {
        w.Choose(kEllipseTool);
        w.Drag(QPoint(400, 250), QPoint(550, 350));
      }
    }
    w.Choose(kSelectAll);
    if (what == "group") {
      w.Choose(33146);
      ASSERT_EQ(w.Live().size(), 1u);
      ASSERT_TRUE(w.Live()[0]->IsPicture());
    }
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    const CRect box = w.Box(w.Live()[0]);
    CDistortionDlg* panel = w.StartEnvelope();
    ASSERT_NE(panel, nullptr);
    w.ClickPreset(panel, c.preset);
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    const std::vector<SElem*> bent = w.Live();
    ASSERT_FALSE(bent.empty());
    CRect all = w.Box(bent.front());
    for (SElem* e : bent) all.UnionRect(all, w.Box(e));
    EXPECT_NE(all, box) << "bent";
    w.OneStep(before, steps, c.what);
    w.ExpectTheSameAfterReopening("bent.ovn");
    EXPECT_EQ(Closed(w.CutStrokes("bent.plt")), c.cuts);
  }
}

// The point count changed in the middle of an edit: the envelope goes back
// to rest over the whole word, and so does the word; pulled by the middle
// of its upper side in eight points, applied as one step, kept and cut with
// the letters' counters.
TEST(EnvelopeWalk, PointCountChangedDuringTheEdit) {
  EnvelopeWindow w("envelope_points");
  UseDejaVuSansLettering(1.0);
  ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
  w.Choose(kSelectAll);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const CRect box = w.Box(w.Live()[0]);
  CDistortionDlg* panel = w.StartEnvelope();
  ASSERT_NE(panel, nullptr);
  SToolDistortion& tool = DistortionTool();
  const SToolDistortion::DBox& rest = tool.m_boxes[0];
  const CRect source(rest.left, rest.top, rest.right, rest.bottom);
  const QPoint corner = w.Dev(tool.m_boxes[0].G(3, 3));
  w.Drag(corner, corner + QPoint(40, -50));
  // Above the word, where the bent B rose.
  CRect above = w.DeviceBox(w.Live()[0]);
  {
    CRect d = w.view->View().DocToDevRect(box.left, box.top, box.right, box.bottom);
    d.NormalizeRect();
    above = CRect(d.left, d.top - 40, d.right + 40, d.top - 8);  // short of the page's edge
  }
  EXPECT_GT(w.Lettering(above), 20) << "the bent word shows";
  QRadioButton* eight = panel->Button(3261);
  QTest::mouseClick(eight, Qt::LeftButton, Qt::NoModifier, QPoint(6, eight->height() / 2));
  QApplication::processEvents();
  ASSERT_EQ(tool.m_eightPoints, 1);

  EXPECT_TRUE(eight->isChecked());
  // At rest over the same source: the lattice's far corner on the source's.
  EXPECT_EQ(tool.m_boxes[3].G(3, 3), CPoint(source.right, source.bottom));
  EXPECT_EQ(w.Lettering(above), 0) << "the word back at rest";
  // The middle of the upper side pulled up.
  const QPoint middle = w.Dev(tool.m_boxes[2].G(3, 3));
  const QPoint to = middle + QPoint(0, -60);
  w.Drag(middle, to);
  EXPECT_EQ(tool.m_boxes[2].G(3, 3), tool.m_boxes[3].G(3, 0)) << "both copies of the lattice point";
  EXPECT_EQ(tool.m_boxes[2].G(3, 3), w.view->View().DevToDoc(to.x(), to.y()));
  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  CRect all = w.Box(w.Live().front());
  for (SElem* e : w.Live()) all.UnionRect(all, w.Box(e));
  EXPECT_GT(all.bottom, box.bottom + 1000) << "the upper side rose in its middle";
  w.OneStep(before, steps, "the bend");
  w.ExpectTheSameAfterReopening("bent.ovn");
  EXPECT_EQ(Closed(w.CutStrokes("bent.plt")), 5u);
}

// An ellipse and a rectangle masked from "Chemin > Masquer l'arrière-plan": kept as a mask
// on save and reopen, shown clipped, and released again after reopening.
TEST(EnvelopeWalk, MaskKeptOnSaveAndReopenAndReleased) {
  EnvelopeWindow w("mask_reopen");
  w.SwitchFillOn();
  w.Choose(kEllipseTool);
  w.Drag(QPoint(200, 250), QPoint(400, 400));
  w.DrawRectangle(QPoint(300, 280), QPoint(550, 370));
  w.Choose(kSelectAll);
  ASSERT_EQ(w.Selected().size(), 2u);
  const CRect ellipse = w.Box(w.Live()[0]);
  w.Choose(33401);
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.doc->HasMaskedGroup());
  // Past the ellipse the rectangle shows nothing.
  const QPoint past = w.Dev(CPoint(ellipse.right + 1500, (ellipse.top + ellipse.bottom) / 2));
  const QRgb masked = w.Picture().pixel(past) & 0xFFFFFF;
  EXPECT_EQ(masked, 0xFFFFFFu);
  w.ExpectTheSameAfterReopening("masked.ovn");
  EXPECT_TRUE(w.doc->HasMaskedGroup());
  EXPECT_EQ(w.Picture().pixel(past) & 0xFFFFFF, masked);
  const std::vector<Stroke> cut = w.CutStrokes("masked.plt");
  EXPECT_FALSE(cut.empty());
  w.Choose(kSelectAll);
  w.Choose(33402);
  EXPECT_EQ(w.Live().size(), 2u);
  EXPECT_FALSE(w.doc->HasMaskedGroup());
  EXPECT_NE(w.Picture().pixel(past) & 0xFFFFFF, 0xFFFFFFu) << "the rectangle whole again";
}

// The keys of the menus greyed during the edit, pressed on the drawing in
// the middle of it, do nothing: the edit goes on and "Annuler" gives the word
// back as it was, with no step. (Ctrl+X used to cut the half-bent word and
// Ctrl+Z to undo the edit's own step under it.)
TEST(EnvelopeWalk, KeysOfTheGreyedMenusWaitForTheEndOfTheEdit) {
  struct Case {
    const char* what;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    bool panelUndo = false;  // "Annuler" of the transformation panel, open beside
  };
  const Case cases[] = {
      {"Ctrl+X", {{Qt::Key_X, Qt::ControlModifier}}},
      {"Ctrl+C, Ctrl+V", {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}}},
      {"Ctrl+Z", {{Qt::Key_Z, Qt::ControlModifier}}},
      {"Ctrl+Z, Ctrl+Y", {{Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier}}},
      {"Delete", {{Qt::Key_Delete, Qt::NoModifier}}},
      {"the transformation panel's Annuler", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvelopeWindow w("envelope_keys");
    UseDejaVuSansLettering(1.0);
    ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    w.Choose(kSelectAll);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    STransformDlg* transform = nullptr;
    if (c.panelUndo) {
      w.Choose(cmd::kTransformPosition);
      transform = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
      ASSERT_NE(transform, nullptr);
    }
    CDistortionDlg* panel = w.StartEnvelope();
    ASSERT_NE(panel, nullptr);
    w.ClickPreset(panel, kArch);
    const QPoint from = w.Dev(DistortionTool().m_boxes[0].G(3, 3));
    w.Drag(from, from + QPoint(30, 20));
    const int during = w.doc->m_undoStep;
    w.view->setFocus();
    for (const auto& [key, mods] : c.keys) w.Key(key, mods);
    if (transform) QTest::mouseClick(transform->UndoButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(GetCurrentToolId(), kToolDistortion);
    EXPECT_EQ(w.Panel(), panel);
    EXPECT_EQ(w.doc->m_undoStep, during);
    EXPECT_EQ(w.Live().size(), 1u);
    QTest::mouseClick(panel->CancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.Panel(), nullptr);
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    // The keys work again once the edit is over.
    w.Focus();
    w.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(w.Live().empty()) << "Ctrl+X after the edit";
  }
}

// Lettering laid along a circle ("Texte > Écrire sur un chemin") is a
// compound path, which the envelope leaves as it is: with the arch preset,
// "Annuler" leaves no step and "Appliquer" the drawing unchanged, kept so on
// save and reopen.
TEST(EnvelopeWalk, LetteringAlongAPathStaysAsItIs) {
  for (bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "Appliquer" : "Annuler");
    EnvelopeWindow w("envelope_on_path");
    UseDejaVuSansLettering(1.0);
    ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    w.Choose(kEllipseTool);
    w.Drag(QPoint(450, 200), QPoint(600, 350));
    w.Choose(kSelectAll);
    w.Choose(cmd::kWriteOnPath);
    DEcritureEnCercle* onPath = TextOnPathPanel(w.frame);
    ASSERT_NE(onPath, nullptr);
    onPath->PositionButton(0)->click();
    QApplication::processEvents();
    ASSERT_TRUE(w.Live().back()->IsSuperPath());
    w.Choose(kSelectAll);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    CDistortionDlg* panel = w.StartEnvelope();
    ASSERT_NE(panel, nullptr);
    w.ClickPreset(panel, kArch);
    QTest::mouseClick(apply ? panel->ApplyButton() : panel->CancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.Panel(), nullptr);
    EXPECT_EQ(w.Bytes(), before);
    ASSERT_EQ(w.Live().size(), 1u);
    EXPECT_TRUE(w.Live()[0]->IsSuperPath());
    if (apply) {
      w.ExpectTheSameAfterReopening("onpath.ovn");
    } else {
      EXPECT_EQ(w.doc->m_undoStep, steps);
    }
  }
}

// The mask commands speak the program's texts: their status prompts in the
// Path menu and the message for fewer than two selected elements, in French
// and in English.
TEST(EnvelopeWalk, MaskCommandsSayTheirTexts) {
  struct Case {
    const char* language;
    const char* mask;
    const char* cancel;
    const char* needsTwo;
  };
  const Case cases[] = {
      {"fr", "Permet de masquer les objets en arriere plan ", "Annule le masque des objects en sélections",
       "Il doit y avoir un minimum deux éléments de sélectionnés."},
      {"en", "Mask the objects in the background with the bottom one", "Cancel the mask of the selected objects",
       "A minimum of two elements is required."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    EnvelopeWindow w("mask_texts");
    QAction* mask = w.MenuAction(33401);
    QAction* cancel = w.MenuAction(33402);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(mask->statusTip().toStdString(), c.mask);
    EXPECT_EQ(cancel->statusTip().toStdString(), c.cancel);
    w.DrawRectangle(QPoint(300, 280), QPoint(550, 370));
    w.Choose(kSelectAll);
    QString said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        said = box->text();
        box->accept();
      }
    });
    answer.start(5);
    w.Choose(33401);
    answer.stop();
    EXPECT_EQ(said.toStdString(), c.needsTwo);
    EXPECT_EQ(w.Live().size(), 1u);
  }
}

// Ctrl+K and, changing one's mind at once, Escape: the panel has the
// keyboard, so Escape cancels the edit, the word as it was. (The keyboard
// used to stay with the drawing, where Escape did nothing.)
TEST(EnvelopeWalk, EscapeRightAfterCtrlKCancels) {
  EnvelopeWindow w("envelope_escape");
  UseDejaVuSansLettering(1.0);
  ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
  w.Choose(kSelectAll);
  w.child->Document().SetModified(false);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  CDistortionDlg* panel = w.StartEnvelope();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
  QWidget* keyboard = QApplication::focusWidget();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_TRUE(keyboard == panel || panel->isAncestorOf(keyboard)) << "the keyboard stays with "
                                                                    << keyboard->metaObject()->className();
  QTest::keyClick(keyboard, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(w.Panel(), nullptr);
  EXPECT_EQ(w.Bytes(), before);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_FALSE(w.child->Document().IsModified());
}
// A tool taken by its key in the middle of the edit ends it: the word as it
// was, the tool taken, the panel gone, the menus back.
TEST(EnvelopeWalk, AToolTakenByItsKeyEndsTheEdit) {
  EnvelopeWindow w("envelope_tool_key");
  UseDejaVuSansLettering(1.0);
  ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
  w.Choose(kSelectAll);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  CDistortionDlg* panel = w.StartEnvelope();
  ASSERT_NE(panel, nullptr);
  w.ClickPreset(panel, kArch);
  w.Focus();
  w.Key(Qt::Key_F9);  // "Déplacer points"
  QApplication::processEvents();
  EXPECT_NE(GetCurrentToolId(), kToolDistortion);
  EXPECT_EQ(w.Panel(), nullptr);
  EXPECT_EQ(w.Bytes(), before);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  w.frame->Commands().UpdateAll();
  EXPECT_TRUE(w.MenuAction(33090)->isEnabled()) << "the Edit menu's entries free again";
}

// Ctrl+K with nothing to bend selected but a registration mark: no edit
// starts, and the window is left as it was, its menus and bars at hand.
// (The menus and bars used to stay greyed with the distortion tool current
// and no panel to end it with.)
TEST(EnvelopeWalk, NothingToBendLeavesTheWindowAtHand) {
  EnvelopeWindow w("envelope_mark");
  w.Choose(33299);  // "Repère"
  w.Click(QPoint(300, 300));
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  QApplication::processEvents();
  w.Choose(kSelectAll);
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_TRUE(w.Selected()[0]->IsRegistre());
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.Focus();
  w.Key(Qt::Key_K, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(w.Panel(), nullptr);
  EXPECT_EQ(w.Bytes(), before);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  for (QAction* title : w.frame->menuBar()->actions()) EXPECT_TRUE(title->isEnabled()) << title->text().toStdString();
  EXPECT_TRUE(w.frame->ToolBar(Bar::kToolsPalette)->isEnabled());
  EXPECT_TRUE(w.MenuAction(kSelectAll)->isEnabled());
}
}  // namespace envelope_walk_gui_test
