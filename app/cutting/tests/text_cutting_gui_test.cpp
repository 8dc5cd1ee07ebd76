// Lettering made ready for cutting from the main window: the contour of the
// text being typed, its letters' rings kept apart ("Sépare texte"), one
// undo step, saved and opened again; and a colour layer of the cutting
// panel tracing each contour of its lettering once.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "app/shell/app_settings.h"
#include "app/shell/bars.h"
#include "app/path/contour_panel.h"
#include "app/text/font_chooser.h"
#include "app/text/font_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/effects/property_sheet.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/text/text_value_commands.h"
#include "app/text/text_value_dialogs.h"
#include "cutting/panel/color_cut.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/fonts.h"
#include "elements/shapes/superpath.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/drawing_window.h"
#include "app/testing/lettering.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "platform/qt_text.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_cutting_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextToolCommand = 33077;
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;

CRect Box(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

CRect Grown(const CRect& r, int d) { return CRect(r.left - d, r.top - d, r.right + d, r.bottom + d); }

void ExpectNear(const CRect& got, const CRect& want, int tolerance) {
  EXPECT_NEAR(got.left, want.left, tolerance);
  EXPECT_NEAR(got.right, want.right, tolerance);
  EXPECT_NEAR(got.top, want.top, tolerance);
  EXPECT_NEAR(got.bottom, want.bottom, tolerance);
}

// The glyph outlines of a text in document units, widest first.
std::vector<CRect> GlyphBoxes(ETextLine* t) {
  std::vector<EPath*> glyphs;
  t->AppendWeldOutlines(ScreenMeasureDC(), glyphs);
  std::vector<CRect> out;
  for (EPath* g : glyphs) {
    g->RecalcBounds(0);
    out.push_back(Box(g));
    delete g;
  }
  std::sort(out.begin(), out.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
  return out;
}

std::vector<CRect> PathBoxes(SDoc& doc) {
  std::vector<CRect> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsPath()) out.push_back(Box(e));
  std::sort(out.begin(), out.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
  return out;
}

ETextLine* OnlyText(SDoc& doc) {
  ETextLine* found = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->GetTextLine()) {
      EXPECT_EQ(found, nullptr) << "one text";
      found = e->GetTextLine();
    }
  return found;
}

struct LetteringWindow : DrawingWindow {
  explicit LetteringWindow(const char* name) : DrawingWindow(name) { UseDejaVuSansLettering(1.0); }
  ~LetteringWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  QAction* ToolBoxButton(CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* bar = frame->ToolBar(Bar::kToolsPalette);
    if (!bar) return nullptr;
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  QAction* ContextAction(CommandId id) {
    context.reset(frame->BuildContextMenu(2181));
    if (!context) return nullptr;
    frame->Commands().UpdateAll();
    for (QAction* a : context->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  void Click(QPoint p) {
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
  std::unique_ptr<QMenu> context;
};

}  // namespace

// Typing "OI", then the text tool's context menu › Contour: the contour
// settings open on the text, "Sépare texte" gives each letter its own
// rings (the O's counter its inner one), previewed, then added by Apply as
// paths beside the text in one undo step.
TEST(TextCuttingWindow, TheTypedTextsContourKeepsEachLettersRingsApart) {
  LetteringWindow d("text_contour_apart");
  QAction* textTool = d.ToolBoxButton(kTextToolCommand);
  ASSERT_NE(textTool, nullptr);
  textTool->trigger();
  d.Click(QPoint(200, 300));
  QTest::keyClicks(d.view, "OI");
  QApplication::processEvents();
  ETextLine* text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetString(), "OI");
  const std::vector<CRect> glyphs = GlyphBoxes(text);
  ASSERT_EQ(glyphs.size(), 3u);  // the O's outline, the I, the O's counter
  d.doc->SetModified(FALSE);
  const auto typed = d.Bytes();
  const int steps = d.doc->m_undoStep;

  QAction* contour = d.ContextAction(cmd::kTextContour);
  ASSERT_NE(contour, nullptr) << "the text tool's context menu offers it";
  EXPECT_EQ(contour->text().toStdString(), "Contour");
  contour->trigger();
  QApplication::processEvents();
  CMyPropertySheet* sheet = PropertySheet(d.frame);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ActivePage(), CMyPropertySheet::kContourPage);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(text->IsSelected()) << "the text being typed is the one outlined";
  EXPECT_EQ(d.view->View().CurrentToolId(), kToolSel);

  Prefs().displayUnit = 1;
  panel->ThicknessEdit()->setText("0.05");  // 500 units
  panel->CountBox()->setValue(1);
  if (!panel->OutsideBox()->isChecked()) panel->OutsideBox()->click();
  if (panel->InsideBox()->isChecked()) panel->InsideBox()->click();
  ASSERT_FALSE(panel->SeparateTextBox()->isChecked()) << "off when the panel opens";
  EXPECT_EQ(panel->SeparateTextBox()->text().toStdString(), "Sépare texte");
  panel->SeparateTextBox()->click();
  // The preview: three rings, nothing in the drawing yet.
  EXPECT_EQ(d.view->View().m_constructionPaths.size(), 3u);
  EXPECT_TRUE(PathBoxes(*d.doc).empty());
  EXPECT_EQ(text->Char(0).outlinePaths.GetSize(), 0) << "a preview leaves the text alone";

  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(d.view->View().m_constructionPaths.empty());
  EXPECT_EQ(d.doc->m_undoStep, steps + 1) << "one step";
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Contour\tCtrl+Z");
  EXPECT_TRUE(d.doc->IsModified());
  ASSERT_EQ(OnlyText(*d.doc), text) << "the text stays";
  for (const CCaractere& c : text->Chars()) EXPECT_EQ(c.outlinePaths.GetSize(), 0) << "the rings left the letters";
  const std::vector<CRect> rings = PathBoxes(*d.doc);
  ASSERT_EQ(rings.size(), 3u);
  // Round the O and the I 500 units out, inside the O's counter 500 in
  // (widest first the glyph outlines are the O, its counter, the I).
  ASSERT_TRUE(glyphs[0].PtInRect(glyphs[1].CenterPoint()) && glyphs[1].Width() > glyphs[2].Width());
  std::vector<CRect> want = {Grown(glyphs[0], 500), Grown(glyphs[1], -500), Grown(glyphs[2], 500)};
  std::sort(want.begin(), want.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(rings[i], want[i], 25);
  }
  // Shown: red rings round and inside the letters (the letters are black).
  const QImage shown = d.Picture();
  SView& view = d.view->View();
  CRect dev = view.DocToDevRect(want[0].left, want[0].top, want[0].right, want[0].bottom);
  dev.NormalizeRect();
  int red = 0;
  for (int x = dev.left; x <= dev.right; ++x)
    for (int y = dev.top; y <= dev.bottom; ++y) {
      const QColor c = shown.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 100 && c.blue() < 100) ++red;
    }
  EXPECT_GT(red, dev.Height()) << "two rings of the O, each taller than the box";
  const auto outlined = d.Bytes();

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), typed);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), outlined);

  // Saved and opened: the text and its three rings.
  const fs::path file = d.box.dir / "rings.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_NE(OnlyText(reopened), nullptr);
  const std::vector<CRect> again = PathBoxes(reopened);
  ASSERT_EQ(again.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i], rings[i]);
}

namespace {

// A drawing window of the default page, cut from the cutting panel.
using CutWindow = CutPanelWindow;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// F10 on red lettering "OI" beside a blue square: the red layer shows the
// letters' three outlines as paths and the cut sent to a file traces each
// of them once (pen down three times), the square not at all.
TEST(TextCuttingWindow, ARedLetteringLayerTracesEachLetterContourOnce) {
  Sandbox box("text_colour_cut");
  CutWindow d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  UseDejaVuSansLettering(1.0);
  auto* text = new ETextLine();
  const CurrentTextSettings& s = TextSettings();
  text->InitText("OI", 1.0, 0, 0, ScreenMeasureDC(), nullptr, s.fontName, 1, &s.trueTypeFont, false);
  text->Move(0, 0, 20000, 20000);
  for (CCaractere& c : text->Chars()) {
    c.penStyle = PS_NULL;  // lettering without a pen cuts in its fill's colour
    c.fillColor = kRed;
  }
  text->RecalcBounds(1);
  d.doc->m_elements.push_back(text);
  auto* square = new EPath();
  square->m_points = {{60000, 20000}, {65000, 20000}, {65000, 25000}, {60000, 25000}, {60000, 20000}};
  square->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  square->SetPenColor(kBlue, 0);
  square->RecalcBounds(1);
  d.doc->m_elements.push_back(square);
  const std::vector<CRect> glyphs = GlyphBoxes(text);
  ASSERT_EQ(glyphs.size(), 3u);

  CommandEntry(d.app.MainFrame(), cmd::kCutPanel)->trigger();
  Flush();
  cutting::CColorCutDialog* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  const std::vector<COLORREF> layers = panel->Panel().LayerColors();
  const auto red = std::find(layers.begin(), layers.end(), kRed);
  ASSERT_NE(red, layers.end());
  const RECT r = panel->Panel().SwatchRect(static_cast<int>(red - layers.begin()) - panel->Panel().SwatchFirst());
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier,
                    QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // The layer on screen: the letters' outlines as red paths, once each.
  std::vector<CRect> shown;
  for (SElem* e : d.doc->m_elements) {
    if (e->m_erased) continue;
    ASSERT_TRUE(e->IsPath());
    EXPECT_EQ(e->GetPenColor(), kRed);
    shown.push_back(Box(e));
  }
  std::sort(shown.begin(), shown.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) ExpectNear(shown[i], glyphs[i], 3);

  QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
  ASSERT_TRUE(panel->toFile->isChecked());
  const auto path = box.dir / "red.cut";
  // The name is typed into the dialog as a user does: after the file window
  // tests, selectFile() and accept() left this dialog open.
  WhenModal<QFileDialog>(
      [path](QFileDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(path.string()));
        QTest::keyClick(edit, Qt::Key_Return);
      });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  const std::string sent = ReadAll(path);
  // Three pen-down runs, the first from the start: the HP-GL cutter sends no
  // blade start stroke at the origin.
  ASSERT_EQ(sent.rfind("IN;", 0), 0u) << sent;
  EXPECT_EQ(sent.rfind("IN;PU0,0;PD", 0), std::string::npos) << sent;
  const std::regex penDown(R"(PU-?\d+,-?\d+;PD)");
  const auto runs = std::distance(std::sregex_iterator(sent.cbegin(), sent.cend(), penDown), std::sregex_iterator());
  EXPECT_EQ(runs, 3) << sent;
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// The font button's tooltip names the font new lettering takes, or that of
// the text being typed; a cutting font by the name the font list gives it,
// and nothing of its own for one the list does not name.
TEST(TextCuttingWindow, TheFontButtonsTooltipNamesTheFont) {
  LetteringWindow d("font_tip");
  const fs::path vlm = d.box.dir / "vlm";
  fs::create_directories(vlm);
  std::ofstream(vlm / "WinFile.NAM") << "[FILE]\nHelMe.vlm=Helvetica medium.vlm\n";
  CDocFonts::SetVectorFontFolder(vlm);
  QAction* button = d.frame->Commands().Action(33008);
  ASSERT_NE(button, nullptr);
  d.frame->Commands().UpdateAll();
  const QString standard = button->property("standardTip").toString();
  CurrentTextSettings& s = TextSettings();
  const CString dejaVu = s.fontName;
  struct Case {
    int kind;
    CString font;
    std::string tip;  // empty: the command's own tooltip
  };
  const Case cases[] = {
      {1, dejaVu, "Police TrueType : " + dejaVu.ToUtf8()},
      {0, CString((vlm / "HelMe.vlm").string().c_str()), "Police de découpe : Helvetica medium"},
      {0, CString((vlm / "Other.vlm").string().c_str()), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    s.fontKind = c.kind;
    s.fontName = c.font;
    d.frame->Commands().UpdateAll();
    EXPECT_EQ(button->toolTip().toStdString(), c.tip.empty() ? standard.toStdString() : c.tip);
  }
  EXPECT_FALSE(standard.isEmpty());
  // Typing in DejaVu Sans while new lettering would be a cutting font: the
  // tooltip names the typed text's font.
  UseDejaVuSansLettering(1.0);
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(200, 300));
  QTest::keyClicks(d.view, "A");
  s.fontKind = 0;
  s.fontName = CString((vlm / "HelMe.vlm").string().c_str());
  d.frame->Commands().UpdateAll();
  EXPECT_EQ(button->toolTip().toStdString(), "Police TrueType : " + dejaVu.ToUtf8());
  CDocFonts::SetVectorFontFolder({});
  UseDejaVuSansLettering(1.0);
}

// Ctrl+F while typing: the chooser shows the typed text, the font chosen is
// the typed text's (one undo step), and the selection tool is current after.
TEST(TextCuttingWindow, TheFontChooserTakesTheTypedTextAndEndsWithTheSelectionTool) {
  LetteringWindow d("font_typed");
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(200, 300));
  QTest::keyClicks(d.view, "AB");
  QApplication::processEvents();
  ETextLine* text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->m_editing);
  d.doc->SetModified(FALSE);
  const auto typed = d.Bytes();
  const int steps = d.doc->m_undoStep;
  QString shown;
  WhenModal<CDlgPolice>([&](CDlgPolice* dlg) {
    shown = dlg->TextEdit()->toPlainText();
    const QList<QListWidgetItem*> serif = dlg->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
    ASSERT_EQ(serif.size(), 1);
    dlg->FaceList()->setCurrentItem(serif.front());
    dlg->accept();
  });
  CommandEntry(d.frame, 33008)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(shown.toStdString(), "AB");
  text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetString(), "AB");
  EXPECT_NE(text->GetFontFileName(0).Find("DejaVu Serif"), -1) << text->GetFontFileName(0).GetString();
  EXPECT_EQ(d.view->View().CurrentToolId(), kToolSel);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(d.doc->IsModified());
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), typed);
  UseDejaVuSansLettering(1.0);
}

// Two letters highlighted by a drag of the text tool take the font picked in
// the chooser; the letters around them keep theirs. One undo step.
TEST(TextCuttingWindow, TheFontChooserGivesTheHighlightedLettersAloneTheFont) {
  LetteringWindow d("font_highlighted");
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(150, 300));
  QTest::keyClicks(d.view, "ABCD");
  QApplication::processEvents();
  ETextLine* text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  SView& view = d.view->View();
  SToolTex& tool = TextToolObject();
  tool.RebuildCharacterRecords(text);
  const CRect b = tool.CellOf(&view, 1), c = tool.CellOf(&view, 2);
  const int y = (b.top + b.bottom) / 2;
  QTest::mousePress(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(b.left + 1, y));
  for (int x = b.left + 5; x <= c.right - 1; x += 5) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(d.view->mapToGlobal(QPoint(x, y))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.view, &move);
  }
  QTest::mouseRelease(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(c.right - 1, y));
  ASSERT_EQ(tool.FirstSelected(), 1);
  ASSERT_EQ(tool.LastSelected(), 2);
  const auto typed = d.Bytes();
  const int steps = d.doc->m_undoStep;
  const double dEdge = text->Char(3).transform.m02 - text->Char(2).transform.m02;

  WhenModal<CDlgPolice>([&](CDlgPolice* dlg) {
    const QList<QListWidgetItem*> serif = dlg->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
    ASSERT_EQ(serif.size(), 1);
    dlg->FaceList()->setCurrentItem(serif.front());
    dlg->accept();
  });
  CommandEntry(d.frame, 33008)->trigger();
  QApplication::processEvents();
  text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetString(), "ABCD");
  const char* faces[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Serif", "DejaVu Sans"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(text->Char(i).lf.lfFaceName), faces[i]) << i;
  EXPECT_NE(text->Char(1).fontName.Find("DejaVu Serif"), -1);
  EXPECT_EQ(text->Char(0).fontName.Find("Serif"), -1);
  // The D follows the new width of the C.
  EXPECT_GT(text->Char(3).transform.m02, text->Char(2).transform.m02);
  EXPECT_NE(text->Char(3).transform.m02 - text->Char(2).transform.m02, dEdge);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2701u);
  EXPECT_TRUE(d.doc->IsModified());
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), typed);
  UseDejaVuSansLettering(1.0);
}

namespace {

// Dark pixels of a picture inside a device rectangle.
int DarkIn(const QImage& img, const CRect& r) {
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(img.height(), static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(img.width(), static_cast<int>(r.right)); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

QAction* TextBarButton(CMainFrame* frame, CommandId id) {
  frame->Commands().UpdateAll();
  QToolBar* bar = frame->ToolBar(Bar::kText);
  if (!bar) return nullptr;
  for (QAction* a : bar->actions())
    if (a->data().toUInt() == id) return a;
  return nullptr;
}

}  // namespace

// Superscript and subscript from the Text menu while typing. After "H2O",
// superscript on: the "3" typed is half as high and raised, and the "x"
// typed after switching it off stands on the line again. Then the "2"
// highlighted and turned subscript: half as high, below the line, painted
// there, the letters after it following its narrower width; one undo step.
// Saved and opened again with every letter where it was.
TEST(TextCuttingWindow, SuperscriptAndSubscriptSetLettersSmallerAboveOrBelowTheLine) {
  LetteringWindow d("script_modes");
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(150, 300));
  QTest::keyClicks(d.view, "H2O");
  QApplication::processEvents();
  ETextLine* text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  SView& view = d.view->View();
  SToolTex& tool = TextToolObject();

  // In the Texte menu and on the text bar, with a picture and a tooltip;
  // unchecked while typing goes on in normal letters.
  struct Entry {
    CommandId id;
    const char* menu;
    const char* tip;
  };
  for (const Entry& e : {Entry{cmd::kSubscript, "Indice", "Indice"}, Entry{cmd::kSuperscript, "Exposant", "Exposant"}}) {
    d.frame->Commands().UpdateAll();
    QAction* entry = FindMenuAction(d.frame->menuBar(), e.id);
    ASSERT_NE(entry, nullptr) << e.id;
    EXPECT_EQ(entry->text().toStdString(), e.menu);
    EXPECT_TRUE(entry->isEnabled()) << e.id;
    EXPECT_TRUE(entry->isCheckable()) << e.id;
    EXPECT_FALSE(entry->isChecked()) << e.id;
    QAction* button = TextBarButton(d.frame, e.id);
    ASSERT_NE(button, nullptr) << e.id;
    EXPECT_FALSE(button->icon().isNull()) << e.id;
    EXPECT_TRUE(button->toolTip().contains(e.tip)) << button->toolTip().toStdString();
  }

  const CCaractere h = text->Char(0);
  const double H = ETextLine::GetCharScale(h) * 10000.0;
  ASSERT_GT(H, 5000.0);
  d.Choose(cmd::kSuperscript);
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(FindMenuAction(d.frame->menuBar(), cmd::kSuperscript)->isChecked());
  EXPECT_FALSE(FindMenuAction(d.frame->menuBar(), cmd::kSubscript)->isChecked());
  d.view->setFocus();
  QTest::keyClicks(d.view, "3");
  d.Choose(cmd::kSuperscript);
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(FindMenuAction(d.frame->menuBar(), cmd::kSuperscript)->isChecked());
  d.view->setFocus();
  QTest::keyClicks(d.view, "x");
  QApplication::processEvents();
  text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetString(), "H2O3x");
  const CCaractere three = text->Char(3), x = text->Char(4);
  EXPECT_EQ(three.scriptState, 1);
  EXPECT_NEAR(ETextLine::GetCharScale(three) * 10000.0, H / 2, 1.0);
  EXPECT_NEAR(three.transform.m12 - h.transform.m12, 0.6 * H, 2.0) << "raised";
  EXPECT_EQ(x.scriptState, 0);
  EXPECT_NEAR(ETextLine::GetCharScale(x) * 10000.0, H, 1.0);
  EXPECT_NEAR(x.transform.m12, h.transform.m12, 2.0) << "back on the line";
  EXPECT_GT(x.transform.m02, three.transform.m02);

  // The "2" highlighted by a drag over its cell.
  tool.RebuildCharacterRecords(text);
  const CRect cell = tool.CellOf(&view, 1);
  const int y = (cell.top + cell.bottom) / 2;
  QTest::mousePress(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(cell.left + 1, y));
  for (int px = cell.left + 3; px <= cell.right - 1; px += 3) {
    QMouseEvent move(QEvent::MouseMove, QPointF(px, y), QPointF(d.view->mapToGlobal(QPoint(px, y))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.view, &move);
  }
  QTest::mouseRelease(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 1, y));
  ASSERT_EQ(tool.FirstSelected(), 1);
  ASSERT_EQ(tool.LastSelected(), 1);
  const CCaractere two = text->Char(1), o = text->Char(2);
  const auto typed = d.Bytes();
  const int steps = d.doc->m_undoStep;
  // Below the line under the "2": nothing inked yet.
  const CPoint base = view.DocToDev(static_cast<int>(h.transform.m02), static_cast<int>(h.transform.m12));
  const CPoint low = view.DocToDev(static_cast<int>(h.transform.m02), static_cast<int>(h.transform.m12 - 0.2 * H));
  const CRect under(cell.left, base.y + 3, cell.right, low.y + 2);
  ASSERT_GT(under.Height(), 4);
  EXPECT_EQ(DarkIn(d.Picture(), under), 0);

  d.Choose(cmd::kSubscript);
  text = OnlyText(*d.doc);
  ASSERT_NE(text, nullptr);
  const CCaractere small = text->Char(1);
  EXPECT_EQ(small.scriptState, 2);
  EXPECT_NEAR(ETextLine::GetCharScale(small) * 10000.0, H / 2, 1.0);
  EXPECT_NEAR(h.transform.m12 - small.transform.m12, 0.2 * H, 2.0) << "lowered";
  EXPECT_NEAR(small.transform.m02, two.transform.m02, 1.0) << "where it stood";
  // The O comes nearer: the "2" is narrower now.
  EXPECT_LT(text->Char(2).transform.m02, o.transform.m02 - 0.2 * (o.transform.m02 - two.transform.m02));
  EXPECT_NEAR(text->Char(2).transform.m12, h.transform.m12, 2.0);
  EXPECT_GT(DarkIn(d.Picture(), under), 10) << "the 2 is painted below the line";
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(FindMenuAction(d.frame->menuBar(), cmd::kSubscript)->isChecked());
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2702u);
  EXPECT_TRUE(d.doc->IsModified());
  const auto lowered = d.Bytes();
  EXPECT_NE(lowered, typed);

  // Out of the text tool there is nothing to switch.
  CommandEntry(d.frame, 33089)->trigger();
  QApplication::processEvents();
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(FindMenuAction(d.frame->menuBar(), cmd::kSubscript)->isEnabled());
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), typed);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), lowered);

  const fs::path file = d.box.dir / "scripts.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ETextLine* back = OnlyText(reopened);
  text = OnlyText(*d.doc);
  ASSERT_TRUE(back && text);
  ASSERT_EQ(back->GetString(), "H2O3x");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(back->Char(i).scriptState, text->Char(i).scriptState) << i;
    EXPECT_NEAR(back->Char(i).transform.m00, text->Char(i).transform.m00, 1e-9) << i;
    EXPECT_NEAR(back->Char(i).transform.m02, text->Char(i).transform.m02, 1e-6) << i;
    EXPECT_NEAR(back->Char(i).transform.m12, text->Char(i).transform.m12, 1e-6) << i;
  }
  // The file reads back to the same bytes each time.
  const fs::path second = d.box.dir / "scripts2.ovn";
  ASSERT_TRUE(reopened.OnSaveDocument(CString(second.string())));
  SDoc third;
  ASSERT_TRUE(third.OnOpenDocument(CString(second.string())));
  EXPECT_EQ(third.StoreToBytes(), reopened.StoreToBytes());
}

namespace {

// A text typed with the text tool and a circle drawn beside it, laid along
// the circle from the text-on-path panel: the compound path that shows it.
CSuperPath* TextAlongACircle(LetteringWindow& d, const char* word) {
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(80, 100));
  QTest::keyClicks(d.view, word);
  QApplication::processEvents();
  CommandEntry(d.frame, 33089)->trigger();  // the selection tool
  CommandEntry(d.frame, 33062)->trigger();  // the circle tool
  QApplication::processEvents();
  QTest::mousePress(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  for (int k = 1; k <= 5; ++k) {
    const QPoint p(300 + 24 * k, 200 + 24 * k);
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(d.view->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(d.view, &move);
  }
  QTest::mouseRelease(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(420, 320));
  QApplication::processEvents();
  EXPECT_EQ(d.Live().size(), 2u);
  if (d.Live().size() != 2u) return nullptr;
  CommandEntry(d.frame, 33089)->trigger();
  for (SElem* e : d.Live()) e->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Choose(cmd::kWriteOnPath);
  DEcritureEnCercle* panel = TextOnPathPanel(d.frame);
  EXPECT_NE(panel, nullptr);
  if (!panel) return nullptr;
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  panel->close();
  QApplication::processEvents();
  EXPECT_EQ(d.Live().size(), 1u);
  if (d.Live().size() != 1u || !d.Live().front()->IsSuperPath()) return nullptr;
  return static_cast<CSuperPath*>(d.Live().front());
}

// Ctrl+Z gives back the drawing's bytes from before a change, Ctrl+Y those
// after it.
template <typename Bytes>
void ExpectCtrlZAndCtrlY(LetteringWindow& d, const Bytes& before, const Bytes& changed) {
  // The text tool holds no text that the step took out of the drawing
  // (compared by address only: a text that left may be freed).
  const auto textToolHoldsOnlyLiveTexts = [&d] {
    const SToolTex& t = TextToolObject();
    for (ETextLine* text : {t.EditedText(), t.PressedText()}) {
      if (!text) continue;
      const bool live = std::find(d.doc->m_elements.begin(), d.doc->m_elements.end(), text) !=
                            d.doc->m_elements.end() ||
                        d.doc->FindCompoundPath(text) != nullptr;
      if (!live) return false;
    }
    return true;
  };
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), before);
  EXPECT_TRUE(textToolHoldsOnlyLiveTexts()) << "after Ctrl+Z";
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), changed);
  EXPECT_TRUE(textToolHoldsOnlyLiveTexts()) << "after Ctrl+Y";
}

// Saves the drawing as `name` and opens the file again in `reopened`: the
// compound path it holds, or null.
CSuperPath* SavedAndReopened(LetteringWindow& d, const char* name, SDoc& reopened) {
  const fs::path file = d.box.dir / name;
  EXPECT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  EXPECT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  CSuperPath* again = nullptr;
  for (SElem* el : reopened.m_elements)
    if (!el->m_erased && el->IsSuperPath()) again = static_cast<CSuperPath*>(el);
  return again;
}

}  // namespace

// A text laid along a circle, taken by the text tool: subscript on the
// letter after the caret changes the text the path carries, the letters are
// laid along the circle again (that one half as high), in one undo step
// that Ctrl+Z takes back; the file keeps it.
TEST(TextCuttingWindow, SubscriptActsOnATextAlongAPath) {
  LetteringWindow d("script_on_path");
  CSuperPath* compound = TextAlongACircle(d, "CHEMIN");
  ASSERT_NE(compound, nullptr);
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  const double H = ETextLine::GetCharScale(fitted->Char(2)) * 10000.0;

  // The text tool pressed on the E.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  SView& view = d.view->View();
  double ex, ey;
  ETextLine::GetCharOrigin(fitted->Char(2), ex, ey);
  const CPoint e = view.DocToDev(static_cast<int>(ex), static_cast<int>(ey));
  d.Click(QPoint(e.x + 1, e.y - 3));
  SToolTex& tool = TextToolObject();
  ASSERT_EQ(tool.EditedText(), compound->m_fittedText->GetTextLine()) << "the laid text is edited";
  const int at = tool.EditedText()->m_caret;
  ASSERT_GE(at, 0);
  ASSERT_LT(at, 5) << "before a letter";
  const auto before = d.Bytes();
  const int steps = d.doc->m_undoStep;

  d.Choose(cmd::kSubscript);
  ETextLine* source = compound->m_sourceText->GetTextLine();
  fitted = compound->m_fittedText->GetTextLine();
  EXPECT_EQ(source->Char(at).scriptState, 2) << "the text the path carries";
  EXPECT_EQ(fitted->Char(at).scriptState, 2) << "the letters shown";
  EXPECT_NEAR(ETextLine::GetCharScale(fitted->Char(at)) * 10000.0, H / 2, 1.0);
  for (int i = 0; i < 6; ++i)
    if (i != at) { EXPECT_EQ(source->Char(i).scriptState, 0) << i; }
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(d.doc->IsModified());
  const auto lowered = d.Bytes();
  EXPECT_NE(lowered, before);

  ExpectCtrlZAndCtrlY(d, before, lowered);

  SDoc reopened;
  CSuperPath* again = SavedAndReopened(d, "script_on_path.ovn", reopened);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_sourceText->GetTextLine()->Char(at).scriptState, 2);
  EXPECT_EQ(again->m_fittedText->GetTextLine()->Char(at).scriptState, 2);
}

// A text laid along a circle, taken by the text tool, then the font chooser:
// with the E and the M highlighted by a drag, those two letters alone take
// the new font; with only the caret in it, the whole text. The text the path
// carries changes and the letters are laid along the circle again, in one
// undo step that keeps the compound path; Ctrl+Z and Ctrl+Y take it back and
// forth, and the file opened again keeps it (and saves the same).
TEST(TextCuttingWindow, TheFontChooserActsOnATextAlongAPath) {
  struct Case {
    const char* name;
    bool highlight;
    std::vector<int> serif;
  };
  const Case cases[] = {{"font_on_path_highlight", true, {2, 3}}, {"font_on_path_caret", false, {0, 1, 2, 3, 4, 5}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LetteringWindow d(k.name);
    CSuperPath* compound = TextAlongACircle(d, "CHEMIN");
    ASSERT_NE(compound, nullptr);
    ETextLine* fitted = compound->m_fittedText->GetTextLine();

    // The text tool pressed on the E, then dragged over the E and the M.
    d.ToolBoxButton(kTextToolCommand)->trigger();
    SView& view = d.view->View();
    double ex, ey;
    ETextLine::GetCharOrigin(fitted->Char(2), ex, ey);
    const CPoint e = view.DocToDev(static_cast<int>(ex), static_cast<int>(ey));
    const QPoint from(e.x + 1, e.y - 3);
    d.Click(from);
    SToolTex& tool = TextToolObject();
    ASSERT_EQ(tool.EditedText(), fitted) << "the laid text is edited";
    if (k.highlight) {
      tool.RebuildCharacterRecords(fitted);
      const CRect m = tool.CellOf(&view, 3);
      const QPoint to(m.right - 1, (m.top + m.bottom) / 2);
      QTest::mousePress(d.view, Qt::LeftButton, Qt::NoModifier, from);
      for (int j = 1; j <= 8; ++j) {
        const QPoint p = from + (to - from) * j / 8;
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(d.view->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.view, &move);
      }
      QTest::mouseRelease(d.view, Qt::LeftButton, Qt::NoModifier, to);
      QApplication::processEvents();
      ASSERT_EQ(tool.EditedText(), fitted);
      ASSERT_EQ(tool.FirstSelected(), 2);
      ASSERT_EQ(tool.LastSelected(), 3);
    } else {
      ASSERT_LT(tool.FirstSelected(), 0);
    }
    const auto before = d.Bytes();
    const int steps = d.doc->m_undoStep;

    WhenModal<CDlgPolice>([&](CDlgPolice* dlg) {
      const QList<QListWidgetItem*> serif = dlg->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
      ASSERT_EQ(serif.size(), 1);
      dlg->FaceList()->setCurrentItem(serif.front());
      dlg->accept();
    });
    CommandEntry(d.frame, 33008)->trigger();
    QApplication::processEvents();

    ASSERT_EQ(d.Live().size(), 1u);
    ASSERT_EQ(d.Live().front(), compound) << "still one text along the circle";
    auto expectFaces = [&k](ETextLine* t, const char* what) {
      ASSERT_EQ(t->GetString(), "CHEMIN") << what;
      for (int i = 0; i < 6; ++i) {
        const bool serif = std::find(k.serif.begin(), k.serif.end(), i) != k.serif.end();
        EXPECT_EQ(std::string(t->Char(i).lf.lfFaceName), serif ? "DejaVu Serif" : "DejaVu Sans") << what << " " << i;
        EXPECT_EQ(t->Char(i).fontName.Find("Serif") != -1, serif) << what << " " << i;
      }
    };
    expectFaces(compound->m_sourceText->GetTextLine(), "the text the path carries");
    expectFaces(compound->m_fittedText->GetTextLine(), "the letters shown");
    EXPECT_EQ(d.doc->m_undoStep, steps + 1);
    EXPECT_EQ(d.doc->m_undoLabels.back(), 2701u);
    EXPECT_TRUE(d.doc->IsModified());
    const auto changed = d.Bytes();
    EXPECT_NE(changed, before);

    ExpectCtrlZAndCtrlY(d, before, changed);

    SDoc reopened;
    CSuperPath* again = SavedAndReopened(d, "font_on_path.ovn", reopened);
    ASSERT_NE(again, nullptr);
    expectFaces(again->m_sourceText->GetTextLine(), "reopened, the text the path carries");
    expectFaces(again->m_fittedText->GetTextLine(), "reopened, the letters shown");
    const fs::path second = d.box.dir / "font_on_path_again.ovn";
    ASSERT_TRUE(reopened.OnSaveDocument(CString(second.string())));
    SDoc third;
    ASSERT_TRUE(third.OnOpenDocument(CString(second.string())));
    EXPECT_EQ(third.StoreToBytes(), reopened.StoreToBytes());
    UseDejaVuSansLettering(1.0);
  }
}

namespace {

// Where the six letters laid along the compound path's circle stand: for
// each, the distance from the circle's centre to its base line, and the
// angle about the centre of the point where that line touches the circle
// of that radius (the letters of one text on a circle stand on one such
// circle, whatever their widths).
struct AlongTheCircle {
  std::vector<double> radius, angle;
  double Spread() const {
    const auto [lo, hi] = std::minmax_element(radius.begin(), radius.end());
    return *hi - *lo;
  }
};

AlongTheCircle LettersOf(CSuperPath* compound) {
  AlongTheCircle out;
  const CRect c = Box(compound->m_pathPart);
  const double cx = (c.left + c.right) / 2.0, cy = (c.top + c.bottom) / 2.0;
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  for (int i = 0; i < 6; ++i) {
    const CCaractere& ch = fitted->Char(i);
    double ox, oy;
    ETextLine::GetCharOrigin(ch, ox, oy);
    const double n = std::hypot(ch.transform.m00, ch.transform.m10);
    const double ux = ch.transform.m00 / n, uy = ch.transform.m10 / n;  // along the base line
    const double along = (cx - ox) * ux + (cy - oy) * uy;
    const double fx = ox + along * ux, fy = oy + along * uy;  // the foot from the centre
    out.radius.push_back(std::hypot(fx - cx, fy - cy));
    out.angle.push_back(std::atan2(fy - cy, fx - cx));
  }
  return out;
}

// The angle the letters along the circle turn through, first to last.
double Sweep(const AlongTheCircle& a) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < a.angle.size(); ++i) {
    double d = std::fabs(a.angle[i + 1] - a.angle[i]);
    sum += d > M_PI ? 2 * M_PI - d : d;
  }
  return sum;
}

}  // namespace

// A text laid along a circle, picked with the selection tool by a click on
// one of its letters: the font chooser (Ctrl+F) and the italic button of
// the text bar change the text the path carries, the letters are laid along
// the circle again, in one undo step that keeps the compound path; Ctrl+Z
// and Ctrl+Y take it back and forth, and the file opened again keeps it.
TEST(TextCuttingWindow, TheSelectionToolsTextCommandsActOnATextAlongAPath) {
  struct Case {
    const char* name;
    std::function<void(LetteringWindow&)> command;
    std::function<bool(const CCaractere&)> changed;
  };
  const Case cases[] = {
      {"font_chooser",
       [](LetteringWindow& d) {
         WhenModal<CDlgPolice>([](CDlgPolice* dlg) {
           const QList<QListWidgetItem*> serif = dlg->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
           ASSERT_EQ(serif.size(), 1);
           dlg->FaceList()->setCurrentItem(serif.front());
           dlg->accept();
         });
         d.Key(Qt::Key_F, Qt::ControlModifier);
       },
       [](const CCaractere& c) {
         return std::string(c.lf.lfFaceName) == "DejaVu Serif" && c.fontName.Find("Serif") != -1;
       }},
      {"italic_button",
       [](LetteringWindow& d) {
         QAction* italic = TextBarButton(d.frame, cmd::kItalic);
         ASSERT_NE(italic, nullptr);
         d.frame->Commands().UpdateAll();
         ASSERT_TRUE(italic->isEnabled());
         italic->trigger();
         QApplication::processEvents();
       },
       [](const CCaractere& c) { return c.lf.lfItalic != 0; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LetteringWindow d(k.name);
    CSuperPath* compound = TextAlongACircle(d, "CHEMIN");
    ASSERT_NE(compound, nullptr);
    ETextLine* fitted = compound->m_fittedText->GetTextLine();
    const AlongTheCircle laid = LettersOf(compound);
    ASSERT_LT(laid.Spread(), 0.02 * laid.radius.front()) << "the letters stand on the circle";

    // Nothing selected, then a click on the E with the selection tool.
    CommandEntry(d.frame, 33089)->trigger();
    CommandEntry(d.frame, 33091)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(d.doc->FindSelectedText(), nullptr);
    SView& view = d.view->View();
    double ex, ey;
    ETextLine::GetCharOrigin(fitted->Char(2), ex, ey);
    const CPoint e = view.DocToDev(static_cast<int>(ex), static_cast<int>(ey));
    d.Click(QPoint(e.x + 2, e.y - 4));
    ASSERT_EQ(view.CurrentToolId(), kToolSel);
    ASSERT_EQ(d.doc->FindSelectedText(), compound->m_fittedText) << "the letters along the path are picked";
    ASSERT_EQ(d.doc->FindSelectedTextOwner(), compound);
    const auto before = d.Bytes();
    const QImage shown = d.Picture();
    const int steps = d.doc->m_undoStep;

    k.command(d);

    ASSERT_EQ(d.Live().size(), 1u);
    ASSERT_EQ(d.Live().front(), compound) << "still one text along the circle";
    auto expectChanged = [&k](ETextLine* t, const char* what) {
      ASSERT_EQ(t->GetString(), "CHEMIN") << what;
      for (int i = 0; i < 6; ++i) EXPECT_TRUE(k.changed(t->Char(i))) << what << " " << i;
    };
    expectChanged(compound->m_sourceText->GetTextLine(), "the text the path carries");
    expectChanged(compound->m_fittedText->GetTextLine(), "the letters shown");
    const AlongTheCircle after = LettersOf(compound);
    EXPECT_LT(after.Spread(), 0.02 * laid.radius.front()) << "the letters still stand on the circle";
    EXPECT_NEAR(after.radius.front(), laid.radius.front(), 0.02 * laid.radius.front());
    EXPECT_EQ(d.doc->m_undoStep, steps + 1);
    EXPECT_TRUE(d.doc->IsModified());
    const auto changed = d.Bytes();
    EXPECT_NE(changed, before);
    EXPECT_NE(d.Picture(), shown);

    ExpectCtrlZAndCtrlY(d, before, changed);

    SDoc reopened;
    CSuperPath* again = SavedAndReopened(d, (std::string(k.name) + ".ovn").c_str(), reopened);
    ASSERT_NE(again, nullptr);
    expectChanged(again->m_sourceText->GetTextLine(), "reopened, the text the path carries");
    expectChanged(again->m_fittedText->GetTextLine(), "reopened, the letters shown");
    EXPECT_LT(LettersOf(again).Spread(), 0.02 * laid.radius.front());
    UseDejaVuSansLettering(1.0);
  }
}

// A text laid along a circle, taken by the text tool, then "Espacement" and
// "Spécification" from its context menu: the wider letter spacing spreads
// the letters further round the circle, the doubled height doubles them;
// one undo step each, Ctrl+Z gives the drawing back, the file keeps it.
TEST(TextCuttingWindow, TheSpacingAndSpecificationDialogsActOnATextAlongAPath) {
  struct Case {
    const char* name;
    CommandId command;
    std::function<void()> answer;
    std::function<void(const AlongTheCircle& before, const AlongTheCircle& after, double scale, double scaleAfter)>
        check;
  };
  const Case cases[] = {
      {"spacing_on_path", cmd::kTextSpacing,
       [] {
         WhenModal<DTextEspacement>([](DTextEspacement* dlg) {
           dlg->CharactersEdit()->setText("250");
           dlg->accept();
         });
       },
       [](const AlongTheCircle& b, const AlongTheCircle& a, double s, double sa) {
         EXPECT_GT(Sweep(a), 1.3 * Sweep(b)) << "further apart round the circle";
         EXPECT_NEAR(sa, s, 1e-9);
       }},
      {"height_on_path", cmd::kTextSpecification,
       [] {
         WhenModal<CDLineSpecification>([](CDLineSpecification* dlg) {
           const double h = TypedNumber(dlg->HeightEdit()->text(), nullptr);
           dlg->HeightEdit()->setText(QString::number(h * 2));
           dlg->accept();
         });
       },
       [](const AlongTheCircle& b, const AlongTheCircle& a, double s, double sa) {
         EXPECT_NEAR(sa, 2 * s, 0.05 * s) << "twice as high";
         EXPECT_GT(Sweep(a), 1.5 * Sweep(b)) << "twice as wide round the circle";
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LetteringWindow d(k.name);
    CSuperPath* compound = TextAlongACircle(d, "CHEMIN");
    ASSERT_NE(compound, nullptr);
    ETextLine* fitted = compound->m_fittedText->GetTextLine();
    d.ToolBoxButton(kTextToolCommand)->trigger();
    SView& view = d.view->View();
    double ex, ey;
    ETextLine::GetCharOrigin(fitted->Char(2), ex, ey);
    const CPoint e = view.DocToDev(static_cast<int>(ex), static_cast<int>(ey));
    d.Click(QPoint(e.x + 1, e.y - 3));
    ASSERT_EQ(TextToolObject().EditedText(), fitted) << "the laid text is edited";
    QAction* entry = d.ContextAction(k.command);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    const AlongTheCircle laid = LettersOf(compound);
    const double scale = ETextLine::GetCharScale(fitted->Char(0));
    const auto before = d.Bytes();
    const int steps = d.doc->m_undoStep;

    k.answer();
    entry->trigger();
    QApplication::processEvents();

    ASSERT_EQ(d.Live().size(), 1u);
    ASSERT_EQ(d.Live().front(), compound);
    fitted = compound->m_fittedText->GetTextLine();
    const AlongTheCircle after = LettersOf(compound);
    k.check(laid, after, scale, ETextLine::GetCharScale(fitted->Char(0)));
    EXPECT_LT(after.Spread(), 0.02 * after.radius.front()) << "the letters still stand on the circle";
    ETextLine* source = compound->m_sourceText->GetTextLine();
    EXPECT_NEAR(ETextLine::GetCharScale(source->Char(0)), ETextLine::GetCharScale(fitted->Char(0)), 1e-9)
        << "the text the path carries changed with it";
    EXPECT_EQ(d.doc->m_undoStep, steps + 1);
    EXPECT_EQ(d.doc->m_undoLabels.back(), 2702u);
    const auto changed = d.Bytes();
    EXPECT_NE(changed, before);

    ExpectCtrlZAndCtrlY(d, before, changed);

    SDoc reopened;
    CSuperPath* again = SavedAndReopened(d, (std::string(k.name) + ".ovn").c_str(), reopened);
    ASSERT_NE(again, nullptr);
    const AlongTheCircle kept = LettersOf(again);
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(kept.radius[i], after.radius[i], 2.0) << i;
      EXPECT_NEAR(kept.angle[i], after.angle[i], 1e-3) << i;
    }
  }
}

// A text laid along a circle, picked with the selection tool, then Ctrl+T:
// the quick text dialog opens on its words, and the new words are laid
// along the circle in their place; one undo step, the file keeps them.
TEST(TextCuttingWindow, QuickTextEditsATextAlongAPath) {
  LetteringWindow d("quick_text_on_path");
  CSuperPath* compound = TextAlongACircle(d, "CHEMIN");
  ASSERT_NE(compound, nullptr);
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  const AlongTheCircle laid = LettersOf(compound);
  CommandEntry(d.frame, 33089)->trigger();
  CommandEntry(d.frame, 33091)->trigger();
  SView& view = d.view->View();
  double ex, ey;
  ETextLine::GetCharOrigin(fitted->Char(2), ex, ey);
  const CPoint e = view.DocToDev(static_cast<int>(ex), static_cast<int>(ey));
  d.Click(QPoint(e.x + 2, e.y - 4));
  ASSERT_EQ(d.doc->FindSelectedTextOwner(), compound);
  const auto before = d.Bytes();
  const int steps = d.doc->m_undoStep;

  QString shown;
  WhenModal<SDlgFastTexte>([&](SDlgFastTexte* dlg) {
    shown = dlg->Edit()->toPlainText();
    dlg->Edit()->setPlainText("ROUTES");
    dlg->accept();
  });
  d.Key(Qt::Key_T, Qt::ControlModifier);

  EXPECT_EQ(shown.toStdString(), "CHEMIN");
  ASSERT_EQ(d.Live().size(), 1u) << "no new text beside it";
  ASSERT_EQ(d.Live().front(), compound);
  EXPECT_EQ(compound->m_sourceText->GetTextLine()->GetString(), "ROUTES");
  EXPECT_EQ(compound->m_fittedText->GetTextLine()->GetString(), "ROUTES");
  const AlongTheCircle after = LettersOf(compound);
  EXPECT_LT(after.Spread(), 0.02 * laid.radius.front()) << "the letters stand on the circle";
  EXPECT_NEAR(after.radius.front(), laid.radius.front(), 0.02 * laid.radius.front());
  EXPECT_TRUE(compound->IsSelected());
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  const auto changed = d.Bytes();
  EXPECT_NE(changed, before);

  ExpectCtrlZAndCtrlY(d, before, changed);

  SDoc reopened;
  CSuperPath* again = SavedAndReopened(d, "quick_text_on_path.ovn", reopened);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_fittedText->GetTextLine()->GetString(), "ROUTES");
  EXPECT_LT(LettersOf(again).Spread(), 0.02 * laid.radius.front());
}

// With only a text laid along a path selected, the commands that would take
// its letters off the path (the conversion into paths, moving, mirroring,
// turning, undoing the transformations) are not offered, and the conversion
// triggered anyway leaves the text along its path whole.
TEST(TextCuttingWindow, CommandsThatWouldTakeTheLettersOffThePathAreNotOffered) {
  LetteringWindow d("convert_on_path");
  CSuperPath* compound = TextAlongACircle(d, "CHEMIN");
  ASSERT_NE(compound, nullptr);
  CommandEntry(d.frame, 33089)->trigger();
  CommandEntry(d.frame, 33091)->trigger();
  compound->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  ASSERT_EQ(d.doc->FindSelectedTextOwner(), compound);
  // As the text menu and the context menu show them.
  auto entry = [&d](CommandId id) {
    if (QAction* a = d.ContextAction(id)) {
      d.frame->Commands().UpdateMenu(d.context.get());  // as it is updated before it shows
      return a;
    }
    d.frame->Commands().UpdateAll();
    return d.frame->Commands().Action(id);
  };
  for (const CommandId id : {cmd::kTextToPaths, cmd::kTextOutlinePaths, cmd::kMoveText, cmd::kMirrorText,
                             cmd::kResetTextTransformations, cmd::kRotateText})
    EXPECT_FALSE(entry(id)->isEnabled()) << id;
  for (const CommandId id : {cmd::kChooseFont, cmd::kTextSpacing, cmd::kTextSpecification, cmd::kCopyText})
    EXPECT_TRUE(entry(id)->isEnabled()) << id;
  CommandEntry(d.frame, cmd::kTextToPaths)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(d.Live().size(), 1u);
  EXPECT_EQ(d.Live().front(), compound) << "the text along the path stays whole";
}

}  // namespace text_cutting_gui_test
