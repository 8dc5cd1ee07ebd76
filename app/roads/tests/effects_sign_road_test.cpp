// A two-colour lettered sign with effects, made from the main window as a
// sign maker makes it: a word typed in the program's own vector font, a
// letter put right after placing, its height, spacing and one letter pair
// set from the text's dialogs and the spacing tool; a line in a TrueType
// face written round a circle. The word turned into paths, its touching
// letters welded, filled with a gradient, bent by the envelope, mirrored and
// turned from the transformation panel, given a drop shadow and two cut
// lines round it. The whole chain is undone and redone byte for byte; a node
// of the word is dragged with the node tool; the sign is saved, opened
// again and saved once more to the same bytes, printed to a PDF and cut
// colour by colour with a weeding border. Then the same windows in English.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/path/contour_panel.h"
#include "app/effects/distortion_panel.h"
#include "app/text/font_chooser.h"
#include "app/path/offset_dialogs.h"
#include "app/file/print_commands.h"
#include "app/effects/property_sheet.h"
#include "app/file/registration_commands.h"
#include "app/effects/shadow_page.h"
#include "app/text/spacing_panel.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/text/text_value_commands.h"
#include "app/text/text_value_dialogs.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "color/gradient.h"
#include "color/widgets/gradient_editor.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "path/path.h"
#include "platform/qt_text.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "app/testing/program_language.h"
#include "app/testing/road_window.h"
#include "text/text_settings.h"
#include "tools/effects/tool_distortion.h"
#include "tools/effects/tool_espacement.h"
#include "tools/effects/tool_shadow.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCircleTool = 33062;
constexpr CommandId kVisualSpacing = 2899;
constexpr CommandId kShadowTool = 33099;
constexpr CommandId kDistortion = 33097;
constexpr unsigned kTextContextMenu = 2181;
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 128, 0);

struct EffectsWindow : RoadWindow {
  explicit EffectsWindow(const char* name) : RoadWindow(name) {}
  ~EffectsWindow() {
    if (GetCurrentToolId() == kToolDistortion) DistortionTool().EndEdit(&view->View());
  }
  // The font window opened with Ctrl+F; the face named picked in the list
  // of the kind asked for, OK.
  void ChooseFont(bool trueType, const QString& face) {
    bool listed = false;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      (trueType ? d->TrueTypeButton() : d->VectorButton())->click();
      const auto items = d->FaceList()->findItems(face, Qt::MatchExactly);
      listed = !items.isEmpty();
      if (listed) d->FaceList()->setCurrentItem(items.front());
      d->accept();
    });
    Focus();
    Key(Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(listed) << face.toStdString() << " is not in the font window's list";
  }
  void ClickOn(CPoint p) {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    Click(Dev(p));
  }
  void ClickOnPaper() {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    Click(QPoint(view->width() - 10, view->height() - 10));
  }
  ETextLine* TextOf(const std::string& s) const {
    for (SElem* e : Live())
      if (e->IsTextLine() && std::string(e->GetTextLine()->GetString().GetString()) == s) return e->GetTextLine();
    return nullptr;
  }
  STransformDlg* TransformPanel() { return dynamic_cast<STransformDlg*>(frame->Panel(kMsgTransformPanel)); }
  CDistortionDlg* DistortionPanel() { return dynamic_cast<CDistortionDlg*>(frame->Panel(kMsgDistortionPanel)); }
  CMyPropertyOmbrage* ShadowPage() {
    CMyPropertySheet* sheet = PropertySheet(frame);
    return sheet && sheet->ActivePage() == CMyPropertySheet::kShadowPage ? sheet->Shadow() : nullptr;
  }
  // The union of the boxes of some elements.
  static CRect BoxOfAll(const std::vector<SElem*>& elements) {
    CRect all = Box(elements.front());
    for (SElem* e : elements) all.UnionRect(all, Box(e));
    return all;
  }
  CRect OnScreen(const CRect& b) {
    CRect d = view->View().DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    return d;
  }
};

void Type(QLineEdit* e, const QString& text) {
  e->selectAll();
  QTest::keyClicks(e, text);
}

int SlotOf(const CDlgColorSetting* palette, COLORREF c) {
  for (std::size_t i = 0; palette && i < palette->Entries().size(); ++i)
    if (palette->Entries()[i].color == c) return static_cast<int>(i);
  return -1;
}

// Whether two of a text's neighbouring letters overlap or touch.
bool LettersTouch(ETextLine* t) {
  for (int i = 0; i + 1 < t->GetCount(); ++i) {
    CRect a(t->Char(i).box), b(t->Char(i + 1).box);
    a.NormalizeRect();
    b.NormalizeRect();
    if (b.left <= a.right) return true;
  }
  return false;
}

}  // namespace

TEST(EffectsSignRoad, LetteredInTwoFontsWeldedShadedBentTurnedOutlinedUndoneSavedPrintedAndCut) {
  EffectsWindow w("effects_sign_road");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  ResetTextSettings();
  // The program's standard vector font in the user's font folder, as an
  // installation leaves it.
  const fs::path fontFolder = CDocFonts::VectorFontFolder();
  fs::create_directories(fontFolder);
  for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
    fs::copy_file(fonts::ShippedFontFolder() / f, fontFolder / f, fs::copy_options::overwrite_existing);

  struct Stop {
    const char* what;
    int steps;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Stop> road{{"the empty drawing", w.doc->m_undoStep, w.Bytes()}};
  // A step of the road: Ctrl+Z gives back the bytes before, Ctrl+Y the
  // bytes after, each of the `count` steps it took.
  const auto done = [&](const char* what, int count = 1) {
    w.OneStep(road.back().bytes, road.back().steps, what, count);
    road.push_back({what, w.doc->m_undoStep, w.Bytes()});
  };
  const auto stepsSince = [&] { return w.doc->m_undoStep - road.back().steps; };

  // 1. The vector font chosen with Ctrl+F, nothing selected; a word typed
  // with the text tool, its last letter wrong.
  w.ChooseFont(false, "Helve");
  EXPECT_EQ(TextSettings().fontKind, 0);
  ETextLine* word = w.TypeText(w.Dev(CPoint(4000, 26000)), "OUVERX");
  ASSERT_NE(word, nullptr);
  EXPECT_FALSE(word->IsTrueTypeChar(0));
  done("typing in the vector font");

  // 2. The letter put right: the text tool clicked in the word, End,
  // Backspace and the right letter.
  word = w.TextOf("OUVERX");
  ASSERT_NE(word, nullptr);
  {
    const CRect typed = w.Box(word);
    w.BarButton(Bar::kToolsPalette, kTextTool)->trigger();
    w.Click(w.Dev(CPoint((typed.left + typed.right) / 2, (typed.top + typed.bottom) / 2)));
    w.Key(Qt::Key_End);
    w.Key(Qt::Key_Backspace);
    QTest::keyClicks(w.view, "T");
    QApplication::processEvents();
    w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
  }
  word = w.TextOf("OUVERT");
  ASSERT_NE(word, nullptr) << "the word reads OUVERT";
  EXPECT_EQ(w.TextOf("OUVERX"), nullptr);
  // A correction typed into a placed text goes with the text's own step:
  // Ctrl+Z takes the corrected word away, Ctrl+Y brings it back corrected.
  EXPECT_EQ(stepsSince(), 0);
  road.pop_back();
  done("typing in the vector font, a letter put right");

  // 3. Its height halved in "Spécification" from the text's context menu.
  word = w.TextOf("OUVERT");
  const CRect fullBox = w.Box(word);
  w.ClickOn(CPoint(fullBox.left + 300, (fullBox.top + fullBox.bottom) / 2));
  ASSERT_EQ(w.Selected().size(), 1u);
  double shownHeight = 0;
  WhenModal<CDLineSpecification>([&](CDLineSpecification* d) {
    shownHeight = TypedNumber(d->HeightEdit()->text(), nullptr);
    Type(d->HeightEdit(), QString::number(shownHeight / 2));
    d->accept();
  });
  w.ChooseInContext(kTextContextMenu, cmd::kTextSpecification);
  QApplication::processEvents();
  EXPECT_GT(shownHeight, 0);
  word = w.TextOf("OUVERT");
  ASSERT_NE(word, nullptr);
  const CRect halfBox = w.Box(word);
  EXPECT_NEAR(halfBox.Height(), fullBox.Height() / 2.0, fullBox.Height() * 0.05);
  done("height");

  // 4. The letters drawn together in "Espacement" until they touch.
  word = w.TextOf("OUVERT");
  ASSERT_FALSE(LettersTouch(word)) << "apart as typed";
  int shownCharacters = 0;
  WhenModal<DTextEspacement>([&](DTextEspacement* d) {
    shownCharacters = d->CharactersEdit()->text().toInt();
    Type(d->CharactersEdit(), "-20");
    d->accept();
  });
  w.ChooseInContext(kTextContextMenu, cmd::kTextSpacing);
  QApplication::processEvents();
  word = w.TextOf("OUVERT");
  ASSERT_NE(word, nullptr);
  EXPECT_LT(w.Box(word).Width(), halfBox.Width()) << "the word is narrower";
  EXPECT_TRUE(LettersTouch(word)) << "letters touching";
  done("letter spacing");

  // 5. One pair kerned with the spacing tool ("Texte > Espacement visuel"):
  // the marker of the V clicked, the V nudged left by the arrow key.
  word = w.TextOf("OUVERT");
  ASSERT_NE(word, nullptr);
  word->Select(TRUE);
  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  {
    SToolEspacement& tool = SpacingTool();
    ASSERT_EQ(tool.Text(), word);
    ASSERT_GE(tool.m_chars.size(), 6u);
    const CPoint marker = w.view->View().DocToDev(static_cast<int>(tool.m_chars[2].handleX),
                                                  static_cast<int>(tool.m_chars[2].handleY));
    const double vBefore = word->Char(2).transform.m02, eBefore = word->Char(3).transform.m02;
    w.Click(QPoint(marker.x - 2, marker.y + 2));
    ASSERT_TRUE(tool.m_chars[2].selected) << "the V's marker";
    w.Picture();
    w.Key(Qt::Key_Left);
    w.Picture();
    word = w.TextOf("OUVERT");
    ASSERT_NE(word, nullptr);
    EXPECT_LT(word->Char(2).transform.m02, vBefore - 10) << "the V moved left";
    EXPECT_EQ(word->Char(3).transform.m02, eBefore) << "the E stayed";
    if (CVisualTextSpacing* panel = SpacingPanel()) QTest::keyClick(panel, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_NE(GetCurrentToolId(), kToolEspacement);
  }
  done("kerning", stepsSince());

  // 6. DejaVu Sans chosen with nothing selected; a word typed under the
  // first, a circle dragged right of them, and the word written round the
  // top of the circle ("Texte > Écrire en cercle").
  w.ClickOnPaper();
  w.ChooseFont(true, "DejaVu Sans");
  EXPECT_EQ(TextSettings().fontKind, 1);
  ETextLine* line = w.TypeText(w.Dev(CPoint(4000, 8000)), "PAIN");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsTrueTypeChar(0));
  done("typing in a TrueType face");
  // The circle tool drags from the centre to the rim.
  w.Choose(kCircleTool);
  w.Drag(w.Dev(CPoint(61000, 12000)), w.Dev(CPoint(70000, 12000)));
  ASSERT_TRUE(w.Live().back()->IsCircle());
  done("circle");
  const CRect circleBox = w.Box(w.Live().back());
  {
    CRect p(w.TextOf("PAIN")->Char(0).box);
    p.NormalizeRect();
    w.ClickOn(p.CenterPoint());
    w.ShiftClick(w.Dev(circleBox.CenterPoint()));
  }
  ASSERT_EQ(w.Selected().size(), 2u);
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* dlg) {
    dlg->Placement(3271)->click();
    dlg->accept();
  });
  w.Choose(cmd::kWriteOnCircle);
  line = w.TextOf("PAIN");
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->m_circleRadius, 0.0);
  {
    const CRect onArc = w.Box(line);
    EXPECT_GT(onArc.top, (circleBox.top + circleBox.bottom) / 2) << "above the circle's centre";
    EXPECT_GE(onArc.bottom, circleBox.bottom - 100) << "reaching its top";
    // The letters turn with the arc: the first and the last lean apart.
    EXPECT_NE(line->Char(0).transform.m01, 0.0);
    EXPECT_LT(line->Char(0).transform.m01 * line->Char(3).transform.m01, 0.0);
  }
  done("written round the circle");

  // 7. The vector word clicked and turned into paths ("Texte > Convertir en
  // chemin"), its touching letters welded ("Outils > Soudure").
  word = w.TextOf("OUVERT");
  ASSERT_NE(word, nullptr);
  const CRect wordBox = w.Box(word);
  w.ClickOnPaper();
  w.ClickOn(CPoint(wordBox.left + 200, (wordBox.top + wordBox.bottom) / 2));
  ASSERT_EQ(w.Selected().size(), 1u);
  w.Choose(cmd::kTextToPaths);
  std::vector<SElem*> letters = w.Selected();
  ASSERT_GE(letters.size(), 6u);
  for (SElem* e : letters) EXPECT_TRUE(e->IsPath());
  done("text to paths");
  letters = w.Selected();
  w.Choose(cmd::kWeld);
  std::vector<SElem*> welded = w.Selected();
  ASSERT_FALSE(welded.empty());
  EXPECT_LT(welded.size(), letters.size()) << "touching letters are one outline";
  {
    const CRect b = EffectsWindow::BoxOfAll(welded);
    EXPECT_NEAR(b.left, wordBox.left, 150);
    EXPECT_NEAR(b.right, wordBox.right, 150);
  }
  done("weld");

  // 8. A gradient: its editor from "Outils > Colorier avec le dégradé", the
  // direction typed; "Outils > Dégradé" puts it on the welded word.
  bool edited = false;
  WhenModal<CColor>([&](CColor* d) {
    Type(d->AngleEdit(), "45");
    edited = true;
    d->accept();
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(edited);
  ASSERT_FALSE(w.Selected().empty());
  EXPECT_EQ(stepsSince(), 0) << "the editor alone changes nothing";
  w.Choose(cmd::kApplyGradient);
  for (SElem* e : w.Selected()) {
    auto* p = dynamic_cast<EPath*>(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_fillMode, 1);
    ASSERT_NE(p->m_gradient, nullptr);
    EXPECT_EQ(p->m_gradient->m_angle, 45);
  }
  done("gradient", stepsSince());

  // 9. Bent with the envelope (Ctrl+K): its upper right corner pulled up,
  // "Appliquer".
  const CRect straight = EffectsWindow::BoxOfAll(w.Selected());
  w.Focus();
  w.Key(Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(GetCurrentToolId(), kToolDistortion);
  CDistortionDlg* envelope = w.DistortionPanel();
  ASSERT_NE(envelope, nullptr);
  {
    const QPoint corner = w.Dev(CPoint(straight.right, straight.bottom));
    w.Drag(corner, corner + QPoint(0, -30), 3);
  }
  QTest::mouseClick(envelope->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  const CRect bent = EffectsWindow::BoxOfAll(w.Selected());
  EXPECT_GT(bent.bottom, straight.bottom + 1000) << "pulled up on the right";
  EXPECT_NEAR(bent.left, straight.left, 100);
  done("distortion");

  // 10. Mirrored across and turned by 10 degrees from the transformation
  // panel ("Outils > Transformer > Miroir", then its Rotation page).
  w.Choose(cmd::kTransformMirror);
  STransformDlg* transform = w.TransformPanel();
  ASSERT_NE(transform, nullptr);
  std::vector<CPoint> before;
  for (SElem* e : w.Selected()) {
    const auto& pts = static_cast<EPath*>(e)->m_points;
    before.insert(before.end(), pts.begin(), pts.end());
  }
  QTest::mouseClick(transform->ReferenceRadio(4), Qt::LeftButton);
  QTest::mouseClick(transform->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  {
    const CRect mirrored = EffectsWindow::BoxOfAll(w.Selected());
    EXPECT_NEAR(mirrored.left, bent.left, 2);
    EXPECT_NEAR(mirrored.right, bent.right, 2);
    EXPECT_NEAR(mirrored.bottom, bent.bottom, 2);
    // The first node went across the box.
    const CPoint first = static_cast<EPath*>(w.Selected().front())->m_points.front();
    EXPECT_NEAR(first.x, bent.left + bent.right - before.front().x, 2);
    EXPECT_EQ(first.y, before.front().y);
  }
  done("mirror");
  const CRect mirrored = EffectsWindow::BoxOfAll(w.Selected());
  transform = w.TransformPanel();
  ASSERT_NE(transform, nullptr);
  transform->Tree()->setCurrentItem(transform->Tree()->topLevelItem(0)->child(STransformDlg::kRotation - 1));
  QApplication::processEvents();
  std::vector<CPoint> unturned;
  for (SElem* e : w.Selected()) {
    const auto& pts = static_cast<EPath*>(e)->m_points;
    unturned.insert(unturned.end(), pts.begin(), pts.end());
  }
  Type(transform->AngleEdit(), "10");
  QTest::mouseClick(transform->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  {
    // Every node turned 10 degrees counter-clockwise about the centre of
    // the word's box.
    std::vector<CPoint> turned;
    for (SElem* e : w.Selected()) {
      const auto& pts = static_cast<EPath*>(e)->m_points;
      turned.insert(turned.end(), pts.begin(), pts.end());
    }
    ASSERT_EQ(turned.size(), unturned.size());
    const double cx = (mirrored.left + mirrored.right) / 2.0, cy = (mirrored.top + mirrored.bottom) / 2.0;
    const double a = 10 * M_PI / 180;
    double worst = 0;
    for (std::size_t i = 0; i < turned.size(); ++i) {
      const double dx = unturned[i].x - cx, dy = unturned[i].y - cy;
      worst = std::max(worst, std::hypot(turned[i].x - (cx + dx * std::cos(a) - dy * std::sin(a)),
                                         turned[i].y - (cy + dx * std::sin(a) + dy * std::cos(a))));
    }
    EXPECT_LT(worst, 2.0);
  }
  transform->close();
  QApplication::processEvents();
  done("rotation");
  const std::vector<SElem*> sign = w.Selected();
  const CRect signBox = EffectsWindow::BoxOfAll(sign);

  // 11. A drop shadow from "Outils > Ombrage": the shadow moved with the
  // arrow keys, "Appliquer".
  const std::size_t beforeShadow = w.Live().size();
  w.Choose(kShadowTool);
  CMyPropertyOmbrage* shadowPage = w.ShadowPage();
  ASSERT_NE(shadowPage, nullptr);
  QTest::mouseClick(shadowPage->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  ASSERT_GT(w.Live().size(), beforeShadow);
  std::vector<SElem*> shadow;
  for (SElem* e : w.Live())
    if (std::find(sign.begin(), sign.end(), e) == sign.end() && e->IsPath() && !e->IsCircle() &&
        !w.Box(e).EqualRect(circleBox)) {
      const CRect b = w.Box(e);
      if (b.left >= signBox.left - 3000 && b.right <= signBox.right + 3000) shadow.push_back(e);
    }
  ASSERT_FALSE(shadow.empty());
  EXPECT_NE(EffectsWindow::BoxOfAll(shadow), signBox) << "cast beside the word";
  done("shadow");

  // 12. Two cut lines round the word and its shadow, 1.5 and 3 mm out
  // ("Outils > Contour", two contours), green from the panel's colour button.
  w.ClickOnPaper();
  for (SElem* e : w.Live())
    if (std::find(sign.begin(), sign.end(), e) != sign.end() || std::find(shadow.begin(), shadow.end(), e) != shadow.end())
      e->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  const CRect inner = EffectsWindow::BoxOfAll(w.Selected());
  const std::size_t beforeContour = w.Live().size();
  CContourPanel* contour = w.ContourPanelAt("1.5");
  ASSERT_NE(contour, nullptr);
  contour->CountBox()->setValue(2);
  contour->SetColourPrompt([](COLORREF& c) {
    c = kGreen;
    return true;
  });
  contour->Swatch()->click();
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  std::vector<SElem*> rings;
  for (SElem* e : w.Live())
    if (e->GetPenColor() == kGreen && e->IsPath()) rings.push_back(e);
  ASSERT_GE(rings.size(), 2u);
  EXPECT_EQ(w.Live().size(), beforeContour + rings.size());
  {
    const int mm15 = static_cast<int>(std::lround(1.5 / 25.4 * 10000));
    // The welded letters' counters have their own rings, further in.
    std::set<int> lefts;
    for (SElem* e : rings) lefts.insert(w.Box(e).left);
    ASSERT_GE(lefts.size(), 2u);
    EXPECT_NEAR(*std::next(lefts.begin()), inner.left - mm15, 60) << "the first line 1.5 mm out";
    EXPECT_NEAR(*lefts.begin(), inner.left - 2 * mm15, 60) << "the second 3 mm out";
  }
  done("two contours");

  // 13. The arc text red from the palette.
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  const int redSlot = SlotOf(palette, kRed);
  ASSERT_GE(redSlot, 0);
  w.ClickOnPaper();
  {
    const CRect arc = w.Box(w.TextOf("PAIN"));
    w.ClickOn(CPoint(arc.left + arc.Width() / 2, arc.bottom - 300));
  }
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_TRUE(w.Selected().front()->IsTextLine());
  w.PaletteClick(palette, redSlot, Qt::LeftButton);
  w.PaletteClick(palette, redSlot, Qt::RightButton);
  done("arc text red", 2);

  // 14. The whole chain undone with Ctrl+Z back to the empty drawing, each
  // step giving back the bytes before it, then redone with Ctrl+Y.
  w.Focus();
  for (std::size_t i = road.size() - 1; i > 0; --i) {
    for (int k = road[i].steps - road[i - 1].steps; k > 0; --k) w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Bytes(), road[i - 1].bytes) << "undo of " << road[i].what;
  }
  EXPECT_TRUE(w.Live().empty());
  for (std::size_t i = 1; i < road.size(); ++i) {
    for (int k = road[i].steps - road[i - 1].steps; k > 0; --k) w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.Bytes(), road[i].bytes) << "redo of " << road[i].what;
  }

  // 15. A node of the word dragged with the node tool (F9): the word
  // clicked, the highest node of its outline pressed and pulled up 20
  // pixels.
  {
    EPath* outline = nullptr;
    for (SElem* e : w.Live())
      if (e->IsPath() && static_cast<EPath*>(e)->m_gradient) outline = static_cast<EPath*>(e);
    ASSERT_NE(outline, nullptr);
    // The end point of each node (a curve's controls come before it).
    std::vector<std::size_t> ends;
    for (std::size_t n = 0, next = 0; n < outline->m_kinds.size(); ++n) {
      next += outline->m_kinds[n] == kNodeBezier || outline->m_kinds[n] == kNodeArc ? 3
              : outline->m_kinds[n] == kNodeQuadratic                                ? 2
                                                                                     : 1;
      ends.push_back(next - 1);
    }
    const std::size_t top = *std::max_element(ends.begin(), ends.end(), [&](std::size_t i, std::size_t j) {
      return outline->m_points[i].y < outline->m_points[j].y;
    });
    const CPoint node = outline->m_points[top];
    w.ClickOnPaper();
    w.ClickOn(node);
    ASSERT_EQ(w.Selected().size(), 1u);
    ASSERT_EQ(w.Selected().front(), outline);
    w.Key(Qt::Key_F9);
    ASSERT_EQ(GetCurrentToolId(), kToolMan);
    const QPoint from = w.Dev(node);
    w.Drag(from, from - QPoint(0, 20));
    const CPoint to = w.view->View().DevToDoc(from.x(), from.y() - 20), start = w.view->View().DevToDoc(from.x(), from.y());
    EXPECT_GT(to.y - start.y, 500);
    EXPECT_EQ(outline->m_points[top], to) << "the node dropped under the pointer";
    w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
  }
  done("node dragged", stepsSince());

  // 16. Saved, closed and opened again: every element back, the same bytes;
  // saved once more, the same file.
  w.ExpectTheSameAfterReopening("ouvert.ovn");
  {
    const fs::path again = w.box.dir / "ouvert_again.ovn";
    w.app.SetFileNameProvider([again](bool) { return std::optional<fs::path>(again); });
    ASSERT_TRUE(w.app.SaveDocument(w.child, true));
    EXPECT_EQ(ReadAll(again), ReadAll(w.box.dir / "ouvert.ovn")) << "saving again gives the same bytes";
  }
  const auto reopened = w.Bytes();
  ASSERT_NE(w.TextOf("PAIN"), nullptr);
  EXPECT_GT(w.TextOf("PAIN")->m_circleRadius, 0.0) << "still round the circle";

  // 17. Printed ("Fichier > Imprimer") to a PDF: Ghostscript finds ink over
  // the whole sign, and red where the arc text is.
  const fs::path pdf = w.box.dir / "ouvert.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  {
    const std::vector<double> ink = GhostscriptInkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    const CRect all = w.Extent();
    EXPECT_NEAR(ink[2] - ink[0], all.Width() / 10000.0 * 72, 2.0);
    EXPECT_NEAR(ink[3] - ink[1], all.Height() / 10000.0 * 72, 2.0);
    const fs::path png = w.box.dir / "ouvert.png";
    QProcess gs;
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r72",
                    QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
    ASSERT_TRUE(gs.waitForFinished(60000));
    const QImage page(QString::fromStdString(png.string()));
    ASSERT_FALSE(page.isNull());
    int red = 0, green = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60 ? 1 : 0;
        green += qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40 ? 1 : 0;
      }
    EXPECT_GT(red, 100) << "the arc text";
    EXPECT_GT(green, 50) << "the cut lines";
  }

  // 18. Cut colour by colour to files ("Fichier > Découpe"), the weeding
  // border ticked: each job holds its colour's outlines, closed, and a
  // closed frame round them, and hp2xx reads it through.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  if (!cut->weed->isChecked()) QTest::mouseClick(cut->weed, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->weed->height() / 2));
  ASSERT_TRUE(cut->weed->isChecked());
  for (COLORREF colour : {kRed, kGreen}) {
    SCOPED_TRACE(colour == kRed ? "red" : "green");
    ASSERT_TRUE(ClickLayerSwatch(cut, colour));
    std::vector<CRect> outlines;
    int open = 0;
    for (SElem* e : w.Live()) {
      EXPECT_EQ(e->GetPenColor(), colour);
      if (!e->IsPath()) continue;
      if (static_cast<EPath*>(e)->m_closed)
        outlines.push_back(w.Box(e));
      else
        ++open;
    }
    EXPECT_EQ(open, 0);
    ASSERT_FALSE(outlines.empty());
    const fs::path file = w.box.dir / (colour == kRed ? "arc.plt" : "lines.plt");
    std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, file));
    ASSERT_FALSE(strokes.empty());
    // No orientation stroke on the HP-GL cutter.
    EXPECT_EQ(strokes.size(), outlines.size() + 1) << "the outlines and the weeding border";
    for (const CRect& b : outlines)
      EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "no closed stroke round " << b.left << "," << b.top << " " << b.right
                                                  << "," << b.bottom;
    Hp2xxReading(file);
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.Bytes(), reopened) << "the drawing as it was";

  // 19. The registration marks for the cutter from "Fichier >
  // Point de registre" on the printer's letter page, the sign printed with
  // them.
  {
    struct PrinterGuard {
      std::function<CRect()> page = PrinterPageQuery();
      std::function<bool()> landscape = PrinterLandscapeQuery();
      ~PrinterGuard() {
        PrinterPageQuery() = page;
        PrinterLandscapeQuery() = landscape;
      }
    } guard;
    PrinterPageQuery() = [] { return CRect(0, 0, 85000, 110000); };
    PrinterLandscapeQuery() = [] { return false; };
    w.ClickOnPaper();
    w.Choose(cmd::kRegistrationMarks);
    std::vector<SElem*> marks;
    for (SElem* e : w.Live())
      if (e->IsRegistre()) marks.push_back(e);
    ASSERT_EQ(marks.size(), 3u);
    const CRect markBox = EffectsWindow::BoxOfAll(marks);
    const fs::path marked = w.box.dir / "ouvert_marks.pdf";
    w.PrintToPdf(marked);
    const std::vector<double> ink = GhostscriptInkBox(marked);
    ASSERT_EQ(ink.size(), 4u);
    // The marks print at the page's corners (the top one as far as the
    // printer's margin lets it).
    EXPECT_NEAR(ink[2] - ink[0], markBox.Width() / 10000.0 * 72, 3.0);
    EXPECT_GT(ink[3] - ink[1], markBox.Height() / 10000.0 * 72 - 36);
  }

  // 20. The cutting panel opened a second time in the same drawing, the
  // marks now placed, and the red layer cut to a file once more.
  {
    auto* again = w.OpenCutPanel();
    ASSERT_NE(again, nullptr);
    if (!again->toFile->isChecked())
      QTest::mouseClick(again->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, again->toFile->height() / 2));
    ASSERT_TRUE(ClickLayerSwatch(again, kRed));
    const std::string job = CutToFile(again, w.box.dir / "arc_marks.plt");
    EXPECT_FALSE(ParseHpgl(job).empty());
    QTest::mouseClick(again->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

// ------------------------------------------------------------- in English

namespace {

std::string Plain(QString s) {
  s.remove('&');
  const int tab = s.indexOf('\t');
  if (tab >= 0) s.truncate(tab);
  return s.trimmed().toStdString();
}

// Every text of a string table of one language, as the windows show them
// (prompts split at their line break, without their '&').
std::set<std::string> TableTexts(const char* lang) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(ProgramDataDir() / "strings")) {
    const std::string name = e.path().filename().string();
    if (name.size() < 7 || name.substr(name.size() - 7) != std::string(".") + lang + ".tsv") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (auto& entry : ParseStringTable(text))
      for (const QString& part : QString::fromStdString(entry.text.ToUtf8()).split('\n')) out.insert(Plain(part));
  }
  return out;
}

// What a window shows in words: its title, labels, buttons, group titles,
// tabs, tree entries and list choices (those of `data`, a list of names the
// user's own files hold, aside).
std::vector<std::string> ShownTexts(QWidget* root, const QWidget* data = nullptr) {
  std::vector<std::string> out{Plain(root->windowTitle())};
  for (auto* l : root->findChildren<QLabel*>()) out.push_back(Plain(l->text()));
  for (auto* b : root->findChildren<QAbstractButton*>()) out.push_back(Plain(b->text()));
  for (auto* g : root->findChildren<QGroupBox*>()) out.push_back(Plain(g->title()));
  for (auto* t : root->findChildren<QTabWidget*>())
    for (int i = 0; i < t->count(); ++i) out.push_back(Plain(t->tabText(i)));
  for (auto* t : root->findChildren<QTreeWidget*>())
    for (QTreeWidgetItemIterator it(t); *it; ++it) out.push_back(Plain((*it)->text(0)));
  for (auto* c : root->findChildren<QComboBox*>())
    if (c != data)
      for (int i = 0; i < c->count(); ++i) out.push_back(Plain(c->itemText(i)));
  std::erase_if(out, [](const std::string& s) { return s.empty(); });
  return out;
}

// The texts of a window that are French: accented, or a text of the French
// table that the English one does not hold.
struct FrenchFinder {
  std::set<std::string> frenchOnly;
  FrenchFinder() {
    const std::set<std::string> fr = TableTexts("fr"), en = TableTexts("en");
    for (const std::string& s : fr)
      if (s.size() > 3 && !en.count(s)) frenchOnly.insert(s);
  }
  bool French(std::string s) const {
    // The curves keep their maker's name in English too.
    for (std::size_t at; (at = s.find("Bézier")) != std::string::npos;) s.erase(at, std::string("Bézier").size());
    for (const char* accent : {"é", "è", "ê", "à", "ç", "ù", "ô", "î", "É", "È"})
      if (s.find(accent) != std::string::npos) return true;
    return frenchOnly.count(s) > 0;
  }
  std::vector<std::string> In(const std::vector<std::string>& texts) const {
    std::vector<std::string> out;
    for (const std::string& s : texts)
      if (French(s)) out.push_back(s);
    return out;
  }
};

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += "\"" + s + "\" ";
  return out;
}

// Every entry of the menu bar, popups at any depth, each announced first.
void MenuTexts(QMenu* menu, std::vector<std::string>& out) {
  emit menu->aboutToShow();
  out.push_back(Plain(menu->title()));
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu())
      MenuTexts(a->menu(), out);
    else
      out.push_back(Plain(a->text()));
  }
}

}  // namespace

TEST(EffectsSignRoad, TheWindowsAndMessagesOfTheRoadSpeakEnglish) {
  InLanguage english("en");
  const FrenchFinder finder;
  ASSERT_GT(finder.frenchOnly.size(), 500u);
  EffectsWindow w("effects_sign_road_en");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  ResetTextSettings();
  std::map<std::string, std::vector<std::string>> seen;  // window → its French texts
  const auto look = [&](const char* window, QWidget* shown, const QWidget* data = nullptr) {
    ASSERT_NE(shown, nullptr) << window;
    const std::vector<std::string> texts = ShownTexts(shown, data);
    EXPECT_GT(texts.size(), 1u) << window << " shows its words";
    EXPECT_TRUE(finder.In(texts).empty()) << window << ": " << Joined(finder.In(texts));
  };

  // The menus, with a drawing open.
  {
    std::vector<std::string> texts;
    for (QAction* top : w.frame->menuBar()->actions())
      if (top->menu()) MenuTexts(top->menu(), texts);
    std::erase_if(texts, [](const std::string& s) { return s.empty(); });
    EXPECT_GT(texts.size(), 100u);
    EXPECT_TRUE(finder.In(texts).empty()) << "menus: " << Joined(finder.In(texts));
  }

  // The font window, DejaVu Sans picked; a word typed.
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    look("font window", d);
    d->TrueTypeButton()->click();
    const auto items = d->FaceList()->findItems("DejaVu Sans", Qt::MatchExactly);
    if (!items.isEmpty()) d->FaceList()->setCurrentItem(items.front());
    d->accept();
  });
  w.Focus();
  w.Key(Qt::Key_F, Qt::ControlModifier);
  ETextLine* word = w.TypeText(w.Dev(CPoint(4000, 20000)), "OPEN");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(Plain(QString::fromStdString(w.doc->GetUndoMenuText().ToUtf8())).rfind("Undo", 0), 0u)
      << w.doc->GetUndoMenuText().ToUtf8();

  // The text's dialogs, cancelled.
  const CRect wordBox = w.Box(word);
  w.ClickOn(CPoint(wordBox.left + 300, (wordBox.top + wordBox.bottom) / 2));
  ASSERT_EQ(w.Selected().size(), 1u);
  WhenModal<CDLineSpecification>([&](CDLineSpecification* d) {
    look("text line settings", d);
    d->reject();
  });
  w.ChooseInContext(kTextContextMenu, cmd::kTextSpecification);
  WhenModal<DTextEspacement>([&](DTextEspacement* d) {
    look("text spacing", d);
    d->reject();
  });
  w.ChooseInContext(kTextContextMenu, cmd::kTextSpacing);
  // "Write on a circle" with the text alone: the message says what to select.
  w.Choose(cmd::kWriteOnCircle);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_TRUE(finder.In({Plain(QString::fromStdString(messages.Last().text.ToUtf8()))}).empty())
      << messages.Last().text.ToUtf8();
  EXPECT_EQ(messages.Last().text.ToUtf8(), LoadStringId(kStrSelectTextAndCircle).ToUtf8());
  // The spacing tool's panel.
  word = w.TextOf("OPEN");
  word->Select(TRUE);
  w.Choose(kVisualSpacing);
  look("visual spacing", SpacingPanel());
  if (CVisualTextSpacing* panel = SpacingPanel()) QTest::keyClick(panel, Qt::Key_Escape);
  QApplication::processEvents();
  // With a circle: the placements of "Write on a circle", cancelled.
  w.Choose(kCircleTool);
  w.Drag(w.Dev(CPoint(61000, 12000)), w.Dev(CPoint(70000, 12000)));
  {
    CRect o(w.TextOf("OPEN")->Char(0).box);
    o.NormalizeRect();
    w.ClickOn(o.CenterPoint());
  }
  const CRect circleBox = w.Box(w.Live().back());
  w.ShiftClick(w.Dev(circleBox.CenterPoint()));
  ASSERT_EQ(w.Selected().size(), 2u);
  WhenModal<DDEcritureEnCercle>([&](DDEcritureEnCercle* d) {
    look("write on a circle", d);
    d->reject();
  });
  w.Choose(cmd::kWriteOnCircle);

  // The word as paths; the effect windows it meets.
  w.ClickOnPaper();
  w.ClickOn(CPoint(wordBox.left + 300, (wordBox.top + wordBox.bottom) / 2));
  w.Choose(cmd::kTextToPaths);
  ASSERT_FALSE(w.Selected().empty());
  WhenModal<CColor>([&](CColor* d) {
    look("gradient", d);
    d->reject();
  });
  w.Choose(cmd::kGradientTool);
  w.Focus();
  w.Key(Qt::Key_K, Qt::ControlModifier);
  look("distortion", w.DistortionPanel());
  if (CDistortionDlg* d = w.DistortionPanel()) QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
  QApplication::processEvents();
  w.Choose(cmd::kTransformMirror);
  look("transformation", w.TransformPanel());
  if (STransformDlg* t = w.TransformPanel()) t->close();
  QApplication::processEvents();
  w.Choose(kShadowTool);
  look("shadow", PropertySheet(w.frame));
  if (CMyPropertyOmbrage* page = w.ShadowPage()) QTest::keyClick(page, Qt::Key_Escape);
  QApplication::processEvents();
  look("contour", w.ContourPanelAt("2"));
  if (CMyPropertySheet* sheet = PropertySheet(w.frame)) sheet->close();
  QApplication::processEvents();
  auto* cut = w.OpenCutPanel();
  // The media list holds the names of the media file, as it was written.
  look("cutting", cut, cut ? cut->mediaCombo : nullptr);
  if (cut) QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 1u) << messages.Last().text.ToUtf8();
}
