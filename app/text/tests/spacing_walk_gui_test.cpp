// A sign maker spacing lettering with "Texte > Espacement visuel": a word in
// the program's vector font spread by its letter handle, two lines spread by
// the line handle (the markers follow the pointer, the text changes at the
// release, one undo step, kept on save and in the letters' cut outlines),
// and values typed in the "Espacement" panel, in French and in English.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <filesystem>
#include <functional>

#include "app/shell/app_settings.h"
#include "app/shell/texts.h"
#include "app/cutting/cutting_commands.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/drawing_window.h"
#include "app/testing/file_dialog_answer.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/text/text_commands.h"
#include "app/testing/lettering.h"
#include "app/text/spacing_panel.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "app/testing/editing_window.h"
#include "tools/effects/tool_espacement.h"
#include "tools/tool.h"
#include "view/view.h"

namespace spacing_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kVisualSpacing = 2899;

struct SpacingWalk : EditingWindow {
  explicit SpacingWalk(const char* name, const std::function<void(Sandbox&)>& beforeStart = {})
      : EditingWindow(name, false, beforeStart) {
    UseDejaVuSansLettering(0.5);
  }
  ~SpacingWalk() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // The program's vector font for new lettering, from its font folder.
  void UseVectorFont(double height) {
    const fs::path folder = CDocFonts::VectorFontFolder();
    fs::create_directories(folder);
    for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
      fs::copy_file(fonts::ShippedFontFolder() / f, folder / f, fs::copy_options::overwrite_existing);
    ResetTextSettings();
    TextSettings().fontKind = 0;
    TextSettings().fontName = CString((folder / "Helve.vlm").string().c_str());
    TextSettings().height = height;
  }
  QAction* PaletteButton(CommandId id) { return BarButton(Bar::kToolsPalette, id); }
  // Lines typed with the text tool (Enter between them), then "Texte >
  // Espacement visuel".
  ETextLine* TypedUnderTheSpacingTool(QPoint at, std::initializer_list<const char*> lines) {
    PaletteButton(kTextTool)->trigger();
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    bool first = true;
    for (const char* l : lines) {
      if (!first) QTest::keyClick(view, Qt::Key_Return);
      first = false;
      QTest::keyClicks(view, l);
    }
    QApplication::processEvents();
    ETextLine* text = nullptr;
    for (SElem* e : Live()) text = e->GetTextLine();
    Choose(kVisualSpacing);
    return text;
  }
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
};

std::vector<double> OriginsX(const ETextLine& t) {
  std::vector<double> out;
  for (const CCaractere& c : t.Chars()) out.push_back(c.transform.m02);
  return out;
}

}  // namespace

// Dark pixels of a picture inside a device rectangle.
int DarkPixels(const QImage& img, CRect r) {
  r.NormalizeRect();
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(img.height(), static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(img.width(), static_cast<int>(r.right)); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

// The paths a conversion of the lettering gives (what the cut traces), by
// their left edge.
std::vector<CRect> LetterPathBoxes(SpacingWalk& w) {
  std::vector<CRect> out;
  for (SElem* e : w.Live()) {
    if (!e->IsPath()) continue;
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    out.push_back(b);
  }
  std::sort(out.begin(), out.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
  return out;
}

// A word in the program's vector font: its letter handle dragged 60 pixels
// to the right. While the button is held the letters' markers follow the
// pointer (painted beyond the word's old ink) and the text waits; at the
// release the k-th letter has moved by k steps, in one undo step. The
// drawing saves and opens with the new spacing, and the letters converted
// for the cut stand where they are shown.
TEST(SpacingWalk, AVectorFontWordSpreadByItsLetterHandleIsCutAsShown) {
  SpacingWalk w("spacing_walk_vector");
  w.UseVectorFont(0.5);
  ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 250), {"VINYLE"});
  ASSERT_NE(text, nullptr);
  ASSERT_FALSE(text->IsTrueTypeChar(0)) << "the vector font";
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SToolEspacement& tool = SpacingTool();
  ASSERT_EQ(tool.Text(), text);
  SView& view = w.view->View();
  const auto x0 = OriginsX(*text);
  const auto plain = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const QImage before = w.Picture();

  const CRect hit = SToolEspacement::LetterHandleHitBox(&view, tool.m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  w.Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  for (int i = 1; i <= 5; ++i) w.Mouse(QEvent::MouseMove, grip + QPoint(12 * i, 0), Qt::LeftButton);
  // The last letter's marker went on by about the drag; painted there.
  const CSpacing& last = tool.m_chars.at(5);
  const double drag = view.DevToDoc(grip.x() + 60, grip.y()).x - view.DevToDoc(grip.x(), grip.y()).x;
  EXPECT_NEAR(last.handleX - last.anchorX, drag, drag / 6 + 5);
  EXPECT_EQ(OriginsX(*text), x0) << "the text waits for the release";
  const CPoint m = view.DocToDev(static_cast<int>(last.handleX), static_cast<int>(last.handleY));
  const CRect square(m.x - 5, m.y, m.x + 1, m.y + 6);
  const QImage during = w.Picture();
  EXPECT_EQ(DarkPixels(before, square), 0) << "nothing there before";
  EXPECT_GT(DarkPixels(during, square), 6) << "the marker follows the pointer";
  w.Mouse(QEvent::MouseButtonRelease, grip + QPoint(60, 0), Qt::NoButton);
  QApplication::processEvents();

  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
  const auto x1 = OriginsX(*text);
  ASSERT_EQ(x1.size(), x0.size());
  EXPECT_EQ(x1[0], x0[0]) << "the first letter stays";
  const double step = x1[1] - x0[1];
  EXPECT_GT(step, 0.0);
  for (int k = 1; k < 6; ++k) EXPECT_NEAR(x1[static_cast<std::size_t>(k)] - x0[static_cast<std::size_t>(k)], k * step, 1.0) << k;
  const auto spread = w.Bytes();
  EXPECT_NE(spread, plain);
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), plain);
  QTest::keyClick(w.view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), spread);

  // Saved and opened again: the letters where the drag put them.
  w.PaletteButton(kSelectionTool)->trigger();
  QApplication::processEvents();
  w.SaveAndReopen("vinyle.ovn");
  ASSERT_EQ(w.Live().size(), 1u);
  ETextLine* back = w.Live().front()->GetTextLine();
  ASSERT_NE(back, nullptr);
  const auto x2 = OriginsX(*back);
  ASSERT_EQ(x2.size(), x1.size());
  for (std::size_t i = 0; i < x2.size(); ++i) EXPECT_NEAR(x2[i], x1[i], 1.0) << i;

  // Converted for the cut ("Texte > Convertir en chemin", as the cut does):
  // each letter's outline where the letter is shown.
  std::vector<CRect> shown;
  for (int i = 0; i < back->GetCount(); ++i) {
    if (!back->IsDrawableChar(back->Char(i))) continue;
    CRect b(back->Char(i).box);
    b.NormalizeRect();
    shown.push_back(b);
  }
  ASSERT_EQ(shown.size(), 6u);
  w.Live().front()->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Choose(cmd::kTextToPaths);
  const std::vector<CRect> cut = LetterPathBoxes(w);
  ASSERT_GE(cut.size(), 6u);
  for (const CRect& letter : shown) {
    bool found = false;
    for (const CRect& c : cut)
      found = found || (std::abs(c.left - letter.left) < 60 && std::abs(c.right - letter.right) < 60);
    EXPECT_TRUE(found) << "a letter at " << letter.left << ".." << letter.right;
  }
}

// Two lines: the line handle below the text's bottom-left corner dragged
// 40 pixels down. The second line's markers follow the pointer while the
// first line's stay; at the release the second line is 40 pixels lower, the
// first where it was, in one undo step, kept on save.
TEST(SpacingWalk, TheLineHandleDraggedDownSpreadsTheLinesAsTheMarkersShowed) {
  struct Case {
    const char* what;
    bool vector;
  };
  for (const Case c : {Case{"TrueType", false}, Case{"vector", true}}) {
    SCOPED_TRACE(c.what);
    SpacingWalk w("spacing_walk_lines");
    if (c.vector) w.UseVectorFont(0.5);
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 200), {"PEINTURE", "VINYLE"});
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetLineCount(), 2);
    ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
    SToolEspacement& tool = SpacingTool();
    SView& view = w.view->View();
    const int second = text->LineStartIndex(2);
    const double y1 = text->Char(0).transform.m12, y2 = text->Char(second).transform.m12;
    const int steps = w.doc->m_undoStep;
    const CRect hit = SToolEspacement::LineHandleHitBox(&view, tool.m_linePoint);
    const QPoint grip(hit.left + 6, hit.top + 8);
    const double down = view.DevToDoc(grip.x(), grip.y() + 40).y - view.DevToDoc(grip.x(), grip.y()).y;
    w.Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    int handleTop = 0;
    for (int i = 1; i <= 4; ++i) {
      w.Mouse(QEvent::MouseMove, grip + QPoint(0, 10 * i), Qt::LeftButton);
      // The handle goes with the pointer, ten pixels a move.
      const int top = SToolEspacement::LineHandleHitBox(&view, tool.m_linePoint).top;
      if (i > 1) {
        EXPECT_NEAR(top - handleTop, 10, 1) << i;
      }
      handleTop = top;
    }
    EXPECT_EQ(tool.m_chars.at(0).handleY, std::trunc(y1));
    EXPECT_NEAR(tool.m_chars.at(static_cast<std::size_t>(second)).handleY, y2 + down, 2.0);
    EXPECT_EQ(text->Char(second).transform.m12, y2) << "the text waits for the release";
    // The second line's first marker painted where the line will go, and
    // the line handle under the pointer.
    const CSpacing& r = tool.m_chars.at(static_cast<std::size_t>(second));
    const CPoint m = view.DocToDev(static_cast<int>(r.handleX), static_cast<int>(r.handleY));
    const QImage during = w.Picture();
    EXPECT_GT(DarkPixels(during, CRect(m.x - 5, m.y, m.x + 1, m.y + 6)), 6) << "the marker follows";
    EXPECT_GT(DarkPixels(during, SToolEspacement::LineHandleHitBox(&view, tool.m_linePoint)), 20) << "the handle";
    w.Mouse(QEvent::MouseButtonRelease, grip + QPoint(0, 40), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_EQ(text->Char(0).transform.m12, y1);
    EXPECT_NEAR(text->Char(second).transform.m12, y2 + down, 2.0);
    const double moved = text->Char(second).transform.m12;
    w.PaletteButton(kSelectionTool)->trigger();
    QApplication::processEvents();
    w.SaveAndReopen("lines.ovn");
    ASSERT_EQ(w.Live().size(), 1u);
    ETextLine* back = w.Live().front()->GetTextLine();
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->Char(second).transform.m12, moved, 1.0);
    EXPECT_NEAR(back->Char(0).transform.m12, y1, 1.0);
  }
}

// The panel's width typed with a decimal comma or point is inches and
// tenths, in both languages: "2,5" makes the line's ink two inches and a
// half wide (it used to be read as 25). Escape before the pause is over
// leaves the tool and changes nothing.
TEST(SpacingWalk, ThePanelTakesTheDecimalCommaAndEscapeDropsAWidthNotYetApplied) {
  struct Case {
    const char* language;
    const char* typed;
    double inches;
    const char* caption;
    const char* letters;
    bool frenchNumbers;  // the system writes numbers the French way
  };
  const Case cases[] = {
      {"fr", "2,5", 2.5, "Espacement", "Caract\xC3\xA8re", false},
      {"fr", "3.25", 3.25, "Espacement", "Caract\xC3\xA8re", true},
      {"en", "2,75", 2.75, "Spacing", "Letters", false},
      {"en", "3.5", 3.5, "Spacing", "Letters", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << " " << c.typed);
    LanguageForScope language(c.language);
    const QLocale system;
    struct NumbersBack {
      QLocale locale;
      ~NumbersBack() { QLocale::setDefault(locale); }
    } numbersBack{system};
    if (c.frenchNumbers) QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    SpacingWalk w("spacing_walk_panel");
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 250), {"ENSEIGNE"});
    ASSERT_NE(text, nullptr);
    CVisualTextSpacing* panel = SpacingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle().toStdString(), AppText(2318));
    EXPECT_EQ(AppText(2318), c.caption);
    QDoubleSpinBox* width = panel->WidthEdit();
    auto* group = qobject_cast<QGroupBox*>(width->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title().toStdString(), c.letters);
    const int steps = w.doc->m_undoStep;
    width->selectAll();
    QTest::keyClicks(width, c.typed);
    EXPECT_NEAR(width->value(), c.inches, 1e-9);
    QTest::keyClick(panel, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    CRect ink = text->GetLineBox(0);
    ink.NormalizeRect();
    EXPECT_NEAR(ink.Width(), c.inches * 10000, 100);
    // Typed again, then Escape before the pause: nothing more changes.
    const auto applied = w.Bytes();
    width->selectAll();
    QTest::keyClicks(width, "6");
    QTest::keyClick(panel, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_NE(GetCurrentToolId(), kToolEspacement);
    EXPECT_EQ(SpacingPanel(), nullptr);
    QTest::qWait(2300);  // past the width's pause
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_EQ(w.Bytes(), applied);
  }
}

}  // namespace spacing_walk_gui_test

namespace spacing_walk_gui_test {

// A letter chosen by its marker: the arrow keys Up and Down move it a
// pixel up or down (one undo step each, the letters beside it stay);
// Shift+Up and Shift+Down do nothing; Escape in the drawing keeps the tool.
TEST(SpacingWalk, UpAndDownMoveTheChosenLetterAPixelShiftedTheyDoNothing) {
  SpacingWalk w("spacing_walk_keys");
  ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 250), {"ENSEIGNE", "BOIS"});
  ASSERT_NE(text, nullptr);
  SToolEspacement& tool = SpacingTool();
  SView& view = w.view->View();
  const CSpacing& r = tool.m_chars.at(2);
  const CPoint p = view.DocToDev(static_cast<int>(r.handleX), static_cast<int>(r.handleY));
  w.Mouse(QEvent::MouseButtonPress, QPoint(p.x - 2, p.y + 2), Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, QPoint(p.x - 2, p.y + 2), Qt::NoButton);
  QApplication::processEvents();
  ASSERT_TRUE(tool.m_chars.at(2).selected);
  w.view->setFocus();
  const double pixel = view.DevToDoc(0, 0).y - view.DevToDoc(0, 1).y;  // one pixel up, document units
  ASSERT_GT(pixel, 0.0);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int pixelsUp;  // where the letter is then, from where it was
    int steps;
  };
  const Case cases[] = {
      {Qt::Key_Up, Qt::NoModifier, 1, 1},       {Qt::Key_Up, Qt::NoModifier, 2, 2},
      {Qt::Key_Down, Qt::NoModifier, 1, 3},     {Qt::Key_Up, Qt::ShiftModifier, 1, 3},
      {Qt::Key_Down, Qt::ShiftModifier, 1, 3},  {Qt::Key_Down, Qt::NoModifier, 0, 4},
  };
  const double y0 = text->Char(2).transform.m12, x0 = text->Char(2).transform.m02;
  const double beside = text->Char(3).transform.m12;
  const int steps = w.doc->m_undoStep;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " " << c.mods << " " << c.steps);
    w.Picture();  // the repaint a key's move waits for
    QTest::keyClick(w.view, c.key, c.mods);
    QApplication::processEvents();
    EXPECT_NEAR(text->Char(2).transform.m12 - y0, c.pixelsUp * pixel, 2.0);
    EXPECT_EQ(text->Char(2).transform.m02, x0);
    EXPECT_EQ(text->Char(3).transform.m12, beside);
    EXPECT_EQ(w.doc->m_undoStep, steps + c.steps);
  }
  QTest::keyClick(w.view, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolEspacement);
}

}  // namespace spacing_walk_gui_test

namespace spacing_walk_gui_test {

// A width that is no number, or below 0, typed in the panel is refused with
// the program's message in its language when Enter is pressed or the pause
// is over; the text keeps its spacing and the field shows the width again.
// A gap field left empty is refused the same way. (They used to be dropped
// without a word, the field showing the last width once left.)
TEST(SpacingWalk, APanelValueThatIsNoNumberOrBelowZeroIsRefusedWithAMessage) {
  struct Case {
    const char* language;
    bool gap;       // the gap field, else the width
    const char* typed;
    bool enter;     // Enter, else the pause
    const char* message;
  };
  const Case cases[] = {
      {"fr", false, "-3", true, "Entrez un nombre entre 0 et 10000000."},
      {"fr", false, "-0,5", false, "Entrez un nombre entre 0 et 10000000."},
      {"fr", false, "", true, "Entrez un nombre."},
      {"fr", true, "", true, "Entrez un nombre."},
      {"en", false, "-2", true, "Please enter a number between 0 and 10000000."},
      {"en", false, ",", true, "Please enter a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << " '" << c.typed << "' " << (c.gap ? "gap" : "width"));
    LanguageForScope language(c.language);
    SpacingWalk w("spacing_walk_refused");
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 250), {"ENSEIGNE"});
    ASSERT_NE(text, nullptr);
    CVisualTextSpacing* panel = SpacingPanel();
    ASSERT_NE(panel, nullptr);
    QDoubleSpinBox* field = c.gap ? panel->GapEdit() : panel->WidthEdit();
    ASSERT_TRUE(field->isEnabled()) << "one line: its gap applies";
    const double shown = field->value();
    const QString shownText = field->text();
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    ScopedMessageRecorder messages;
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, c.typed);
    if (c.enter) {
      QTest::keyClick(field, Qt::Key_Return);
      QApplication::processEvents();
    } else {
      (void)QTest::qWaitFor([&] { return messages.Count() > 0; }, 10000);  // the pause
    }
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), c.message);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(field->value(), shown);
    EXPECT_EQ(field->text(), shownText) << "the value shown again";
    EXPECT_TRUE(field->hasFocus()) << "the field to type again";
    // Nothing more comes after the message.
    QTest::qWait(c.gap ? 1200 : 2200);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(w.doc->m_undoStep, steps);
  }
}

}  // namespace spacing_walk_gui_test

namespace spacing_walk_gui_test {

// Two lines in the vector font: the letter handle dragged 40 pixels to the
// left closes the letters up, and the panel shows the narrower width; the
// first line chosen by its marker, the panel shows its ink and its gap; a
// gap typed with a comma moves the second line after the pause; the width's
// arrow widens the first line by an inch at once. One undo step each.
TEST(SpacingWalk, TheVectorFontsLinesFollowThePanelAfterAHandleDrag) {
  SpacingWalk w("spacing_walk_vector_panel");
  w.UseVectorFont(0.5);
  ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 200), {"PEINTURE", "VINYLE"});
  ASSERT_NE(text, nullptr);
  ASSERT_FALSE(text->IsTrueTypeChar(0));
  SToolEspacement& tool = SpacingTool();
  SView& view = w.view->View();
  CVisualTextSpacing* panel = SpacingPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->GapEdit()->isEnabled()) << "no line chosen";
  auto boundsWidth = [&] {
    CRect b;
    text->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b.Width() / 10000.0;
  };
  auto firstInk = [&] {
    CRect ink = text->GetLineBox(0);
    ink.NormalizeRect();
    return ink.Width() / 10000.0;
  };
  const double wide = boundsWidth();
  EXPECT_NEAR(panel->WidthEdit()->value(), wide, 0.01);
  const int steps = w.doc->m_undoStep;

  const CRect hit = SToolEspacement::LetterHandleHitBox(&view, tool.m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  w.Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  for (int i = 1; i <= 5; ++i) w.Mouse(QEvent::MouseMove, grip + QPoint(-8 * i, 0), Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, grip + QPoint(-40, 0), Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  const double drag = view.DevToDoc(grip.x(), grip.y()).x - view.DevToDoc(grip.x() - 40, grip.y()).x;
  EXPECT_NEAR(wide - boundsWidth(), drag / 10000.0, 0.1) << "closed up by about the drag";
  EXPECT_NEAR(panel->WidthEdit()->value(), boundsWidth(), 0.01) << "the panel follows";

  const CSpacing first = tool.m_lines.at(0);
  const CPoint p = view.DocToDev(static_cast<int>(first.handleX), static_cast<int>(first.handleY));
  w.Mouse(QEvent::MouseButtonPress, QPoint(p.x - 10, p.y - 15), Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, QPoint(p.x - 10, p.y - 15), Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  ASSERT_TRUE(panel->GapEdit()->isEnabled());
  EXPECT_NEAR(panel->WidthEdit()->value(), firstInk(), 0.01);
  const double gap = panel->GapEdit()->value();

  const int second = text->LineStartIndex(2);
  const double y1 = text->Char(0).transform.m12, y2 = text->Char(second).transform.m12;
  panel->GapEdit()->selectAll();
  QTest::keyClicks(panel->GapEdit(), "0,8");
  EXPECT_NEAR(panel->GapEdit()->value(), 0.8, 1e-9);
  EXPECT_EQ(text->Char(second).transform.m12, y2) << "after the pause";
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.doc->m_undoStep == steps + 2; }, 10000));
  EXPECT_EQ(text->Char(0).transform.m12, y1);
  EXPECT_NEAR(text->Char(second).transform.m12 - y2, -(0.8 - gap) * 10000, 2.0);

  const double ink = firstInk();
  QTest::keyClick(panel->WidthEdit(), Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps + 3);
  EXPECT_NEAR(firstInk(), ink + 1.0, 0.01);
  EXPECT_NEAR(panel->WidthEdit()->value(), firstInk(), 0.01);
}

}  // namespace spacing_walk_gui_test

namespace spacing_walk_gui_test {

// Undo and redo of a spacing change while the tool is current: the panel
// shows the width of the text as it is again (it kept the width of the
// undone change), the line chosen stays chosen, and a width typed then
// makes the text that wide. (It used to take the stale width for the
// text's own and land elsewhere: 6.3 inches for 7 typed.)
TEST(SpacingWalk, AfterUndoThePanelShowsTheTextAsItIsAndAWidthTypedIsKept) {
  struct Case {
    std::initializer_list<const char*> lines;
    bool lineChosen;  // one line: chosen from the start
  };
  for (const Case& c : {Case{{"PEINTURE", "VINYLE"}, false}, Case{{"PEINTURE"}, true}}) {
    SCOPED_TRACE(c.lines.size());
    SpacingWalk w("spacing_walk_undo");
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 200), c.lines);
    ASSERT_NE(text, nullptr);
    SToolEspacement& tool = SpacingTool();
    SView& view = w.view->View();
    CVisualTextSpacing* panel = SpacingPanel();
    ASSERT_NE(panel, nullptr);
    auto shownWidth = [&] {
      ETextLine* t = tool.Text();
      if (!t) return 0.0;
      CRect b;
      if (c.lineChosen) {
        b = t->GetLineBox(0);
      } else {
        t->GetBounds(&b, FALSE);
      }
      b.NormalizeRect();
      return b.Width() / 10000.0;
    };
    EXPECT_EQ(panel->GapEdit()->isEnabled(), c.lineChosen);
    const double plain = shownWidth();
    EXPECT_NEAR(panel->WidthEdit()->value(), plain, 0.001);
    const CRect hit = SToolEspacement::LetterHandleHitBox(&view, tool.m_letterPoint);
    const QPoint grip(hit.left + 10, hit.top + 8);
    w.Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) w.Mouse(QEvent::MouseMove, grip + QPoint(16 * i, 0), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, grip + QPoint(80, 0), Qt::NoButton);
    QApplication::processEvents();
    const double spread = shownWidth();
    ASSERT_GT(spread, plain + 0.4);
    EXPECT_NEAR(panel->WidthEdit()->value(), spread, 0.001);

    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    w.Picture();
    ASSERT_NE(tool.Text(), nullptr) << "the tool keeps the text";
    EXPECT_NEAR(shownWidth(), plain, 0.001);
    EXPECT_NEAR(panel->WidthEdit()->value(), plain, 0.001) << "the panel shows the text undone";
    EXPECT_EQ(panel->GapEdit()->isEnabled(), c.lineChosen);
    QTest::keyClick(w.view, Qt::Key_Y, Qt::ControlModifier);
    w.Picture();
    EXPECT_NEAR(panel->WidthEdit()->value(), spread, 0.001) << "and redone";
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    w.Picture();

    const int steps = w.doc->m_undoStep;
    panel->WidthEdit()->selectAll();
    QTest::keyClicks(panel->WidthEdit(), "7");
    QTest::keyClick(panel->WidthEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_NEAR(shownWidth(), 7.0, 0.01);
    EXPECT_NEAR(panel->WidthEdit()->value(), 7.0, 0.01);
  }
}

}  // namespace spacing_walk_gui_test
namespace spacing_walk_gui_test {

// Two lines, none chosen: a width typed in the panel makes the whole text
// that wide, wider or narrower, in either font: its widest line is
// respaced, the other keeps its spacing. (One pass of the spacing left it
// 2 to 4 % short of the width asked, 8.68 inches for 9; and with the
// second line the widest nothing changed but an empty undo step.)
TEST(SpacingWalk, WithNoLineChosenAWidthTypedMakesTheWholeTextThatWide) {
  struct Case {
    bool vector;
    std::initializer_list<const char*> lines;
    const char* typed;
    double inches;
  };
  const Case cases[] = {{false, {"PEINTURE", "VINYLE"}, "9", 9.0},   {false, {"PEINTURE", "VINYLE"}, "5", 5.0},
                        {true, {"PEINTURE", "VINYLE"}, "8,5", 8.5},  {true, {"PEINTURE", "VINYLE"}, "6,25", 6.25},
                        {false, {"AB", "PEINTURE"}, "9", 9.0},       {true, {"AB", "PEINTURE"}, "7,5", 7.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.vector ? "vector " : "TrueType ") << *c.lines.begin() << " " << c.typed);
    SpacingWalk w("spacing_walk_no_line");
    if (c.vector) w.UseVectorFont(0.5);
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 200), c.lines);
    ASSERT_NE(text, nullptr);
    CVisualTextSpacing* panel = SpacingPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->GapEdit()->isEnabled()) << "no line chosen";
    auto lineInk = [&](int n) {
      CRect b = text->GetLineBox(text->LineStartIndex(n));
      b.NormalizeRect();
      return b.Width();
    };
    const bool firstWidest = lineInk(1) > lineInk(2);
    const int other = firstWidest ? 2 : 1;
    const double otherInk = lineInk(other);
    const int steps = w.doc->m_undoStep;
    panel->WidthEdit()->selectAll();
    QTest::keyClicks(panel->WidthEdit(), c.typed);
    QTest::keyClick(panel->WidthEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    CRect b;
    text->GetBounds(&b, FALSE);
    b.NormalizeRect();
    EXPECT_NEAR(b.Width() / 10000.0, c.inches, 0.002);
    EXPECT_NEAR(panel->WidthEdit()->value(), c.inches, 0.002);
    EXPECT_EQ(lineInk(other), otherInk) << "the other line as it was";
  }
}

}  // namespace spacing_walk_gui_test
namespace spacing_walk_gui_test {

// The gap after the last line (a text of one line, or the last line of
// two chosen by its marker) has no line below to move: a gap typed there,
// or its arrow, changes nothing, leaves no undo step and does not mark the
// drawing changed; the field shows the gap again. (Each left an empty step
// and a drawing to save.)
TEST(SpacingWalk, AGapAfterTheLastLineLeavesNoEmptyStep) {
  struct Case {
    std::initializer_list<const char*> lines;
    bool arrow;  // the field's arrow, else a value typed and Enter
  };
  const Case cases[] = {{{"PEINTURE"}, false}, {{"PEINTURE"}, true}, {{"PEINTURE", "VINYLE"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lines.size() << (c.arrow ? " arrow" : " typed"));
    SpacingWalk w("spacing_walk_last_gap");
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 200), c.lines);
    ASSERT_NE(text, nullptr);
    SToolEspacement& tool = SpacingTool();
    CVisualTextSpacing* panel = SpacingPanel();
    ASSERT_NE(panel, nullptr);
    if (c.lines.size() > 1) {
      // The last line's marker clicked.
      const CSpacing last = tool.m_lines.back();
      const CPoint p = w.view->View().DocToDev(static_cast<int>(last.handleX), static_cast<int>(last.handleY));
      w.Mouse(QEvent::MouseButtonPress, QPoint(p.x - 10, p.y - 15), Qt::LeftButton);
      w.Mouse(QEvent::MouseButtonRelease, QPoint(p.x - 10, p.y - 15), Qt::NoButton);
      QApplication::processEvents();
      ASSERT_EQ(tool.LastSelectedLine(), static_cast<int>(c.lines.size()));
    }
    ASSERT_TRUE(panel->GapEdit()->isEnabled());
    const double gap = panel->GapEdit()->value();
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    w.doc->SetModifiedFlag(FALSE);
    if (c.arrow) {
      QTest::keyClick(panel->GapEdit(), Qt::Key_Up);
    } else {
      panel->GapEdit()->selectAll();
      QTest::keyClicks(panel->GapEdit(), "1,5");
      QTest::keyClick(panel->GapEdit(), Qt::Key_Return);
    }
    QApplication::processEvents();
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_FALSE(w.doc->IsModified());
    EXPECT_EQ(panel->GapEdit()->value(), gap);
  }
}

}  // namespace spacing_walk_gui_test

namespace spacing_walk_gui_test {

namespace {

// The x extent of what a cut file traces. The HP-GL cutter is sent moves
// relative to the last point: "PUdx,dy;" with the blade up, "PDdx,dy;"
// cutting.
std::pair<int, int> CutExtentX(const std::string& hpgl) {
  const std::regex move(R"((PU|PD)(-?\d+),(-?\d+);)");
  int x = 0, lo = INT_MAX, hi = INT_MIN;
  for (auto it = std::sregex_iterator(hpgl.begin(), hpgl.end(), move); it != std::sregex_iterator(); ++it) {
    const bool down = (*it)[1] == "PD";
    if (down) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    x += std::stoi((*it)[2].str());
    if (down) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

// "Fichier > Découpe", the cut sent to a file, the panel left: what was sent.
std::string CutToFile(SpacingWalk& w, const fs::path& file) {
  w.frame->Commands().UpdateAll();
  CommandEntry(w.frame, cmd::kCutPanel)->trigger();
  Flush();
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  if (!panel) {
    ADD_FAILURE() << "no cutting panel";
    return {};
  }
  if (!panel->toFile->isChecked())
    QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
  EXPECT_TRUE(panel->toFile->isChecked());
  WhenModal<QFileDialog>([file](QFileDialog* fd) { AnswerFileDialog(fd, file); });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// A word in the vector font cut before and after its letters were spread
// with the letter handle: the cut of the spread word is as much wider as
// the word is shown wider, its first letter where it was.
TEST(SpacingWalk, TheSpreadWordIsCutAsWideAsItIsShown) {
  SpacingWalk w("spacing_walk_cut");
  InstallHpglCutter();
  w.UseVectorFont(0.5);
  ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 250), {"VINYLE"});
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  auto inkWidth = [&](ETextLine* t) {
    CRect b = t->GetLineBox(0);
    b.NormalizeRect();
    return static_cast<double>(b.Width());
  };
  const double ink0 = inkWidth(text);
  SView& view = w.view->View();
  const CRect hit = SToolEspacement::LetterHandleHitBox(&view, SpacingTool().m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  w.PaletteButton(kSelectionTool)->trigger();
  QApplication::processEvents();
  const auto [lo0, hi0] = CutExtentX(CutToFile(w, w.box.dir / "plain.cut"));
  ASSERT_LT(lo0, hi0);

  text = nullptr;
  for (SElem* e : w.Live()) text = e->GetTextLine() ? e->GetTextLine() : text;
  ASSERT_NE(text, nullptr);
  text->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Choose(kVisualSpacing);
  ASSERT_EQ(SpacingTool().Text(), text);
  w.Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  for (int i = 1; i <= 5; ++i) w.Mouse(QEvent::MouseMove, grip + QPoint(16 * i, 0), Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, grip + QPoint(80, 0), Qt::NoButton);
  QApplication::processEvents();
  const double ink1 = inkWidth(text);
  ASSERT_GT(ink1, ink0 * 1.1);
  w.PaletteButton(kSelectionTool)->trigger();
  QApplication::processEvents();
  const auto [lo1, hi1] = CutExtentX(CutToFile(w, w.box.dir / "spread.cut"));
  EXPECT_NEAR(lo1, lo0, 2) << "the first letter cut where it was";
  EXPECT_NEAR(static_cast<double>(hi1 - lo1) / (hi0 - lo0), ink1 / ink0, 0.01) << "as much wider as shown";
}

}  // namespace spacing_walk_gui_test
namespace spacing_walk_gui_test {

// With the program's precision set to no decimal or to one ("0" or "0.0"
// in the preferences), a width typed with more decimals is taken as typed,
// and the panel then shows it rounded to the precision, with the French
// program's decimal comma. (The field took only as many decimals as it
// showed: "5,25" became 5 inches, or 5.2.)
TEST(SpacingWalk, AWidthTypedWithMoreDecimalsThanShownIsTakenAsTyped) {
  struct Case {
    int precision;
    const char* shown;  // 5.25 inches shown
  };
  for (const Case& c : {Case{0, "5"}, Case{1, "5,3"}, Case{3, "5,250"}}) {
    SCOPED_TRACE(c.precision);
    struct PrecisionBack {
      int view = GetViewSettings().precision, prefs = Prefs().precision;
      ~PrecisionBack() {
        GetViewSettings().precision = view;
        Prefs().precision = prefs;
      }
    } back;
    SpacingWalk w("spacing_walk_precision",
                  [&c](Sandbox& box) { box.profile.WriteInt("Preference", "Precision", c.precision); });
    ASSERT_EQ(GetViewSettings().precision, c.precision);
    ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(80, 200), {"PEINTURE"});
    ASSERT_NE(text, nullptr);
    CVisualTextSpacing* panel = SpacingPanel();
    ASSERT_NE(panel, nullptr);
    panel->WidthEdit()->selectAll();
    QTest::keyClicks(panel->WidthEdit(), "5,25");
    QTest::keyClick(panel->WidthEdit(), Qt::Key_Return);
    QApplication::processEvents();
    CRect ink = text->GetLineBox(0);
    ink.NormalizeRect();
    EXPECT_NEAR(ink.Width() / 10000.0, 5.25, 0.001);
    EXPECT_EQ(panel->WidthEdit()->text().toStdString(), c.shown);
  }
}

}  // namespace spacing_walk_gui_test
namespace spacing_walk_gui_test {

// Kerning a word in the vector font: the Y's marker dragged 20 pixels to the
// left with Shift closes the gap before it alone (the letters after it
// stay); without Shift the letters after it follow. One undo step each; the
// text tool then types on after the last letter, and the word saves so.
TEST(SpacingWalk, AVectorLetterKernedByItsMarkerAloneOrWithTheRestOfItsLine) {
  SpacingWalk w("spacing_walk_kerning");
  w.UseVectorFont(0.5);
  ETextLine* text = w.TypedUnderTheSpacingTool(QPoint(120, 250), {"VINYLE"});
  ASSERT_NE(text, nullptr);
  ASSERT_FALSE(text->IsTrueTypeChar(0));
  SToolEspacement& tool = SpacingTool();
  SView& view = w.view->View();
  auto marker = [&](int i) {
    const CSpacing& r = tool.m_chars.at(static_cast<std::size_t>(i));
    const CPoint p = view.DocToDev(static_cast<int>(r.handleX), static_cast<int>(r.handleY));
    return QPoint(p.x - 2, p.y + 2);
  };
  auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
    const Qt::MouseButton b = Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(w.view->mapToGlobal(from)), b, b, mods);
    QApplication::sendEvent(w.view, &press);
    for (int i = 1; i <= 4; ++i) {
      const QPoint p = from + (to - from) * i / 4;
      QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w.view->mapToGlobal(p)), Qt::NoButton, b, mods);
      QApplication::sendEvent(w.view, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(w.view->mapToGlobal(to)), b, Qt::NoButton, mods);
    QApplication::sendEvent(w.view, &release);
    QApplication::processEvents();
  };
  const double left = view.DevToDoc(100, 0).x - view.DevToDoc(120, 0).x;  // 20 pixels leftwards
  const int steps = w.doc->m_undoStep;
  const auto x0 = OriginsX(*text);
  drag(marker(3), marker(3) + QPoint(-20, 0), Qt::ShiftModifier);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  const auto x1 = OriginsX(*text);
  EXPECT_NEAR(x1[3] - x0[3], left, 2.0) << "the Y nearer the N";
  for (int i : {0, 1, 2, 4, 5}) EXPECT_EQ(x1[static_cast<std::size_t>(i)], x0[static_cast<std::size_t>(i)]) << i;

  drag(marker(3), marker(3) + QPoint(-20, 0), Qt::NoModifier);
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
  const auto x2 = OriginsX(*text);
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(x2[static_cast<std::size_t>(i)] - x1[static_cast<std::size_t>(i)], left, 2.0) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(x2[static_cast<std::size_t>(i)], x1[static_cast<std::size_t>(i)]) << i;

  // The text tool types on after the E, the word kept as kerned.
  w.PaletteButton(kTextTool)->trigger();
  QApplication::processEvents();
  QTest::keyClicks(w.view, "S");
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), 1u);
  text = w.Live().front()->GetTextLine();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->Char(6).code, 'S');
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(text->Char(i).transform.m02, x2[static_cast<std::size_t>(i)], 1.0) << i;
  EXPECT_GT(text->Char(6).transform.m02, x2[5]);

  w.PaletteButton(kSelectionTool)->trigger();
  QApplication::processEvents();
  const auto typed = OriginsX(*text);
  w.SaveAndReopen("kerned.ovn");
  ASSERT_EQ(w.Live().size(), 1u);
  ETextLine* back = w.Live().front()->GetTextLine();
  ASSERT_NE(back, nullptr);
  const auto x3 = OriginsX(*back);
  ASSERT_EQ(x3.size(), typed.size());
  for (std::size_t i = 0; i < x3.size(); ++i) EXPECT_NEAR(x3[i], typed[i], 1.0) << i;
}

}  // namespace spacing_walk_gui_test
