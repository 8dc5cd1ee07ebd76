// Effects on lettering and shapes through the main window, as a sign maker
// uses them: the inside contour of a typed letter and of a shape with a
// counter and an island in it, applied from the contour tab, undone and
// redone, kept in the file and cut from the cutting panel to a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/effects/distortion_panel.h"
#include "app/effects/perspective_page.h"
#include "app/effects/property_sheet.h"
#include "app/effects/shadow_page.h"
#include "app/path/contour_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/app_settings.h"
#include "app/shell/units.h"
#include "app/text/text_commands.h"
#include "app/testing/lettering.h"
#include "app/testing/road_window.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "tools/effects/tool_distortion.h"
#include "tools/effects/tool_perspective.h"
#include "tools/effects/tool_shadow.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace effects_lettering_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090;  // "Tout sélectionner"
constexpr CommandId kDistortion = 33097;  // "Distorsion"
constexpr CommandId kPerspective = 33211;  // "Perspective" of the drawing's context menu
constexpr CommandId kShadow = 33099;       // "Ombrage"

// The main window with the drawing measured in inches, as the preferences
// set it, put back after the test.
struct LetteringWindow : RoadWindow {
  explicit LetteringWindow(const char* name) : RoadWindow(name) {
    savedUnit = g_displayUnit;
    savedPreference = Prefs().displayUnit;
    g_displayUnit = Prefs().displayUnit = kUnitInch;
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
  }
  ~LetteringWindow() {
    g_displayUnit = savedUnit;
    Prefs().displayUnit = savedPreference;
  }
  // The contour tab with only "Intérieur" ticked, the thickness typed.
  CContourPanel* InsideContour(const char* inches) {
    CContourPanel* c = ContourPanelAt(inches);
    if (c == nullptr) return nullptr;
    if (!c->InsideBox()->isChecked()) c->InsideBox()->click();
    if (c->OutsideBox()->isChecked()) c->OutsideBox()->click();
    QApplication::processEvents();
    EXPECT_TRUE(c->InsideBox()->isChecked());
    EXPECT_FALSE(c->OutsideBox()->isChecked());
    return c;
  }
  // The cutting panel's job sent to a file: its strokes.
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
  int savedUnit = 0, savedPreference = 0;
};

bool Inside(const CRect& inner, const CRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// A closed square contour of a path being built.
void AddSquare(EPath* p, int x, int y, int side) {
  const std::vector<CPoint> corners = {CPoint(x, y), CPoint(x + side, y), CPoint(x + side, y + side),
                                       CPoint(x, y + side), CPoint(x, y)};
  for (std::size_t k = 0; k < corners.size(); ++k) {
    p->m_points.push_back(corners[k]);
    p->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
  }
}

}  // namespace

// "Intérieur" alone rings a letter inside its material: the outline moves
// in, the counter's outline moves out, and where the thickness is more than
// half the letter's stroke nothing is left to ring. No line of it may run
// outside the letter (a third of an inch inside a one-inch O used to give a
// ring round the whole letter and beyond it: the counter grown past the
// letter's own outline), on screen, in the file or on the cutter.
TEST(EffectsLettering, InsideContourStaysInsideTheLetter) {
  struct Case {
    const char* typed;
    const char* thickness;  // inches
    std::size_t rings;
  };
  const Case cases[] = {
      {"O", "0.03", 2},  // the O's stroke is about 0.14 inch
      {"O", "0.3", 0},
      {"O", "1", 0},
      {"D", "0.3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed << " at " << c.thickness << " in");
    LetteringWindow w("inside_contour_letter");
    UseDejaVuSansLettering(1.0);
    ETextLine* text = w.TypeText(QPoint(200, 300), c.typed);
    ASSERT_NE(text, nullptr);
    w.Choose(kSelectAll);
    const CRect letter = w.Box(text);
    Road road(w);
    CContourPanel* panel = w.InsideContour(c.thickness);
    ASSERT_NE(panel, nullptr);
    // The preview shows no more than Apply then gives.
    QTest::keyClick(panel->ThicknessEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.view->View().m_constructionPaths.size(), c.rings);
    for (const auto& p : w.view->View().m_constructionPaths) {
      CRect b;
      p->GetBounds(&b, FALSE);
      b.NormalizeRect();
      EXPECT_TRUE(Inside(b, letter)) << "preview " << b.left << "," << b.top << " " << b.right << "," << b.bottom;
    }
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    std::vector<SElem*> rings;
    for (SElem* e : w.Live())
      if (e->IsPath()) rings.push_back(e);
    EXPECT_EQ(rings.size(), c.rings);
    for (SElem* r : rings) {
      const CRect b = w.Box(r);
      EXPECT_TRUE(r->IsSelected());
      EXPECT_TRUE(Inside(b, letter)) << b.left << "," << b.top << " " << b.right << "," << b.bottom << " outside "
                                     << letter.left << "," << letter.top << " " << letter.right << ","
                                     << letter.bottom;
    }
    if (!rings.empty()) road.Done("the inside contour");
    // Whatever the cutter gets stays within the letter.
    const CPoint low = Steps(CPoint(letter.left, letter.top)), high = Steps(CPoint(letter.right, letter.bottom));
    for (const Stroke& s : w.CutStrokes("inside.plt")) {
      const CRect b = BoxOf(s);
      EXPECT_TRUE(b.left >= low.x - 1 && b.right <= high.x + 1 && b.top >= low.y - 1 && b.bottom <= high.y + 1)
          << "a cut from " << b.left << "," << b.top << " to " << b.right << "," << b.bottom;
    }
  }
}

// A plaque of a square frame round a square island, one path of three
// contours, and a frame thinner on one side: inside contours follow each
// part on its own side, the frame's counter moving out into the frame,
// never over the island; where the frame is too thin for the thickness it
// goes, the rest of it keeps one ring; the island keeps its own, outside
// too (its ring used to be welded into the frame's outer ring, and went).
// Kept in the file and cut, every ring a closed cut.
TEST(EffectsLettering, InsideContourOfAFrameRoundAnIsland) {
  enum Sides { kInside, kBoth, kOutside };
  struct Case {
    const char* thickness;  // inches
    CRect counter;          // the frame's counter, inside 20000 to 50000
    bool island;            // a square from 30000 to 40000 in the counter
    Sides sides;            // "Intérieur", both, or "Extérieur"
    std::vector<CRect> rings;
  };
  const Case cases[] = {
      {"0.1", CRect(23000, 23000, 47000, 47000), true, kInside,
       {CRect(21000, 21000, 49000, 49000), CRect(22000, 22000, 48000, 48000), CRect(31000, 31000, 39000, 39000)}},
      {"0.2", CRect(23000, 23000, 47000, 47000), true, kInside, {CRect(32000, 32000, 38000, 38000)}},
      // Both sides: the rings outside the frame and in its counter stay,
      // those inside the frame go.
      {"0.2", CRect(23000, 23000, 47000, 47000), false, kBoth,
       {CRect(18000, 18000, 52000, 52000), CRect(25000, 25000, 45000, 45000)}},
      // Both sides of a plain square (no counter): a ring out and a ring in,
      // the band between them (the inner ring used to be welded into the
      // outer one, and went).
      {"0.1", CRect(), false, kBoth, {CRect(19000, 19000, 51000, 51000), CRect(21000, 21000, 49000, 49000)}},
      // Outside: the island in the counter keeps its ring.
      {"0.2", CRect(23000, 23000, 47000, 47000), true, kOutside,
       {CRect(18000, 18000, 52000, 52000), CRect(25000, 25000, 45000, 45000), CRect(28000, 28000, 42000, 42000)}},
      // 0.1 inch on the left, half an inch on the right: what is left of the
      // frame is a C, one ring.
      {"0.1", CRect(21000, 25000, 45000, 45000), false, kInside, {CRect(21000, 21000, 49000, 49000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.thickness << " in, counter from " << c.counter.left << ", sides "
                                      << c.sides << (c.island ? ", island" : ""));
    LetteringWindow w("inside_contour_frame");
    auto* plaque = new EPath();
    AddSquare(plaque, 20000, 20000, 30000);  // the frame's outline
    if (!c.counter.IsRectNull()) {
      plaque->m_points.insert(plaque->m_points.end(),
                              {CPoint(c.counter.left, c.counter.top), CPoint(c.counter.right, c.counter.top),
                               CPoint(c.counter.right, c.counter.bottom), CPoint(c.counter.left, c.counter.bottom),
                               CPoint(c.counter.left, c.counter.top)});
      plaque->m_kinds.insert(plaque->m_kinds.end(), {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine});
    }
    if (c.island) AddSquare(plaque, 30000, 30000, 10000);
    plaque->m_closed = 1;
    plaque->SetBrushColor(RGB(0, 0, 200), 0);
    plaque->RecalcBounds(1);
    plaque->Select(TRUE);
    w.doc->AddElement(plaque, false);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.view->RedrawAll();
    Road road(w);
    CContourPanel* panel = w.InsideContour(c.thickness);
    ASSERT_NE(panel, nullptr);
    if (c.sides != kInside) panel->OutsideBox()->click();
    if (c.sides == kOutside) panel->InsideBox()->click();
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    std::vector<CRect> rings;
    for (SElem* e : w.Live())
      if (e != plaque) rings.push_back(w.Box(e));
    std::sort(rings.begin(), rings.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
    EXPECT_EQ(rings.size(), c.rings.size());
    for (std::size_t i = 0; i < std::min(rings.size(), c.rings.size()); ++i)
      EXPECT_EQ(rings[i], c.rings[i]) << i << ": " << rings[i].left << "," << rings[i].top << " " << rings[i].right
                                      << "," << rings[i].bottom;
    road.Done("the inside contour");
    w.ExpectTheSameAfterReopening("plaque.ovn");
    const std::vector<Stroke> strokes = w.CutStrokes("plaque.plt");
    for (const CRect& r : c.rings) EXPECT_TRUE(ClosedStrokeRound(strokes, r)) << r.left << "," << r.top;
  }
}

// A word typed and an ellipse drawn, each bent in the envelope from
// "Outils > Distorsion": after "Appliquer" the bent shapes stand selected,
// as a bent path does, ready to be moved or coloured (the bent word and
// ellipse used to be left unselected, the selection gone with them). The
// bend is one step, kept in the file and cut with the letters' counters.
TEST(EffectsLettering, BentShapesStaySelectedAfterApply) {
  struct Case {
    const char* what;
    bool lettering;     // else an ellipse drawn with its tool
    std::size_t cuts;   // closed cuts of the bent shapes
  };
  const Case cases[] = {
      {"lettering", true, 5},  // O and B, the O's counter and the B's two
      {"ellipse", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LetteringWindow w("bent_selected");
    if (c.lettering) {
      UseDejaVuSansLettering(1.0);
      ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    } else {
      w.SwitchFillOn();
      w.Choose(kEllipseTool);
      w.Drag(QPoint(200, 250), QPoint(400, 380));
    }
    w.Choose(kSelectAll);
    ASSERT_EQ(w.Live().size(), 1u);
    const CRect box = w.Box(w.Live()[0]);
    Road road(w);
    w.Choose(kDistortion);
    auto* panel = dynamic_cast<CDistortionDlg*>(w.frame->Panel(kMsgDistortionPanel));
    ASSERT_NE(panel, nullptr);
    // The envelope's upper right corner pulled up and out.
    const QPoint corner = w.Dev(CPoint(box.right, box.bottom));
    w.Drag(corner, corner + QPoint(40, -30));
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    const std::vector<SElem*> bent = w.Live();
    ASSERT_FALSE(bent.empty());
    CRect all = w.Box(bent.front());
    for (SElem* e : bent) {
      EXPECT_TRUE(e->IsSelected());
      all.UnionRect(all, w.Box(e));
    }
    EXPECT_GT(all.bottom, box.bottom) << "the bent shapes reach up towards where the corner went";
    EXPECT_EQ(w.Selected().size(), bent.size());
    EXPECT_GT(w.Ink(w.DeviceBox(bent.front())), 100) << "the bent shapes show";
    road.Done("the bend");
    w.ExpectTheSameAfterReopening("bent.ovn");
    std::size_t closed = 0;
    for (const Stroke& s : w.CutStrokes("bent.plt")) closed += s.front() == s.back() ? 1 : 0;
    EXPECT_EQ(closed, c.cuts);
  }
}

// A depth typed on the perspective tab that is no number, or lies outside 0
// to 1, is refused with the program's message in its language, the field
// given the focus back; the extrusion keeps the depth it shows, and OK
// gives it. A depth in the range is taken without a word. (A refused depth
// used to stay in the field without a message while OK extruded another.)
TEST(EffectsLettering, PerspectiveDepthOutOfRangeIsRefusedWithAMessage) {
  struct Case {
    const char* language;
    const char* typed;
    const char* message;  // none: taken
    double depth;         // what the extrusion then takes
  };
  const Case cases[] = {
      {"fr", "-1", "Entrez un nombre entre 0 et 1.", 0.5},
      {"fr", "3", "Entrez un nombre entre 0 et 1.", 0.5},
      {"fr", "abc", "Entrez un nombre.", 0.5},
      {"fr", "0.3", nullptr, 0.3},
      {"fr", "0,3", nullptr, 0.3},
      {"fr", "1,5", "Entrez un nombre entre 0 et 1.", 0.5},
      {"en", "-1", "Please enter a number between 0 and 1.", 0.5},
      {"en", "abc", "Please enter a number.", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << ", " << c.typed);
    LanguageForScope language(c.language);
    LetteringWindow w("perspective_depth");
    UseDejaVuSansLettering(1.0);
    ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    w.Choose(kSelectAll);
    ScopedMessageRecorder messages;
    w.frame->Commands().UpdateAll();
    QAction* perspective = w.frame->Commands().Action(kPerspective);
    ASSERT_NE(perspective, nullptr);
    perspective->trigger();
    QApplication::processEvents();
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CMyPropertyPerspective3d* page = sheet->Perspective();
    ASSERT_TRUE(PerspectiveTool().Engaged());
    ASSERT_EQ(PerspectiveTool().m_depth, 0.5);
    page->DepthEdit()->selectAll();
    QTest::keyClicks(page->DepthEdit(), c.typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 10000));
    QApplication::processEvents();
    if (c.message) {
      EXPECT_EQ(messages.Count(), 1u);
      if (messages.Count() > 0) {
        EXPECT_EQ(messages.Last().text.ToUtf8(), c.message);
      }
    } else {
      EXPECT_EQ(messages.Count(), 0u);
    }
    EXPECT_EQ(PerspectiveTool().m_depth, c.depth);
    // OK extrudes what the preview showed.
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), c.message ? 1u : 0u);
    EXPECT_GT(w.Live().size(), 1u) << "the extrusion was added";
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
    PerspectiveTool().Disengage(nullptr);
  }
}

// A shadow field typed with what is no number is refused with the
// program's message in its language, the field given the focus back, and
// the shadow keeps the offset it shows; a number is taken without a word,
// a negative distance as its length. (Such a field used to stay as typed
// without a message.)
TEST(EffectsLettering, ShadowFieldThatIsNoNumberIsRefusedWithAMessage) {
  struct Case {
    const char* language;
    int field;  // 0 the angle, 1 the distance, 2 x, 3 y
    const char* typed;
    const char* message;  // none: taken
    int dx;               // the shadow's offset then, drawing units
  };
  const Case cases[] = {
      {"fr", 1, "abc", "Entrez un nombre.", -1},
      {"fr", 2, "", "Entrez un nombre.", -1},
      {"fr", 0, "nord", "Entrez un nombre.", -1},
      {"fr", 2, "0.4", nullptr, 4000},
      {"en", 3, "x", "Please enter a number.", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << ", field " << c.field << ": \"" << c.typed << "\"");
    LanguageForScope language(c.language);
    LetteringWindow w("shadow_field");
    UseDejaVuSansLettering(1.0);
    ASSERT_NE(w.TypeText(QPoint(200, 300), "OB"), nullptr);
    w.Choose(kSelectAll);
    ScopedMessageRecorder messages;
    w.Choose(kShadow);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CMyPropertyOmbrage* page = sheet->Shadow();
    ASSERT_EQ(GetCurrentToolId(), kToolShadow);
    const int dx = ShadowTool().m_dx, dy = ShadowTool().m_dy;
    QLineEdit* fields[] = {page->AngleEdit(), page->DistanceEdit(), page->OffsetXEdit(), page->OffsetYEdit()};
    QLineEdit* edit = fields[c.field];
    edit->selectAll();
    if (*c.typed)
      QTest::keyClicks(edit, c.typed);
    else
      QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 5000));
    QApplication::processEvents();
    if (c.message) {
      EXPECT_EQ(messages.Count(), 1u);
      if (messages.Count() > 0) {
        EXPECT_EQ(messages.Last().text.ToUtf8(), c.message);
      }
      EXPECT_EQ(ShadowTool().m_dx, dx);
      EXPECT_EQ(ShadowTool().m_dy, dy);
    } else {
      EXPECT_EQ(messages.Count(), 0u);
      EXPECT_EQ(ShadowTool().m_dx, c.dx);
    }
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
  }
}

// A sign of a border and a word inside it, ringed outside from the contour
// tab: every part keeps its ring, the border's outline and counter and each
// letter with its counters, on screen, in the file and on the cutter (the
// letters' own rings used to be welded into the border's outer ring, and
// went, leaving only their counters' rings). With "Intérieur" ticked as
// well the rings outside stay the same.
TEST(EffectsLettering, OutsideContourOfAWordInsideABorderRingsEveryLetter) {
  for (const bool insideToo : {false, true}) {
    SCOPED_TRACE(insideToo ? "both sides" : "outside");
    LetteringWindow w("contour_border_word");
    UseDejaVuSansLettering(1.0);
    ETextLine* text = w.TypeText(QPoint(200, 300), "OB");
    ASSERT_NE(text, nullptr);
    const CRect word = w.Box(text);
    // The border: 0.1 inch wide, 0.2 inch clear of the word all round.
    auto* border = new EPath();
    AddSquare(border, 0, 0, 1);
    border->m_points.clear();
    border->m_kinds.clear();
    const CRect out(word.left - 3000, word.top - 3000, word.right + 3000, word.bottom + 3000);
    const CRect in(out.left + 1000, out.top + 1000, out.right - 1000, out.bottom - 1000);
    for (const CRect& r : {out, in}) {
      const std::vector<CPoint> corners = {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom),
                                           CPoint(r.left, r.bottom), CPoint(r.left, r.top)};
      for (std::size_t k = 0; k < corners.size(); ++k) {
        border->m_points.push_back(corners[k]);
        border->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
      }
    }
    border->m_closed = 1;
    border->RecalcBounds(1);
    w.doc->AddElement(border, false);
    w.Choose(kSelectAll);
    Road road(w);
    CContourPanel* panel = w.ContourPanelAt("0.05");
    ASSERT_NE(panel, nullptr);
    if (insideToo) panel->InsideBox()->click();
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    std::vector<CRect> rings;
    for (SElem* e : w.Live())
      if (e->IsPath() && e != border) rings.push_back(w.Box(e));
    const auto has = [&](const CRect& r, int tolerance) {
      return std::any_of(rings.begin(), rings.end(), [&](const CRect& b) {
        return std::abs(b.left - r.left) <= tolerance && std::abs(b.top - r.top) <= tolerance &&
               std::abs(b.right - r.right) <= tolerance && std::abs(b.bottom - r.bottom) <= tolerance;
      });
    };
    EXPECT_TRUE(has(CRect(out.left - 500, out.top - 500, out.right + 500, out.bottom + 500), 2)) << "the border's";
    EXPECT_TRUE(has(CRect(in.left + 500, in.top + 500, in.right - 500, in.bottom - 500), 2)) << "its counter's";
    // Each letter's ring goes round it, higher than the word, narrower.
    const int ringsRoundLetters = static_cast<int>(std::count_if(rings.begin(), rings.end(), [&](const CRect& b) {
      return b.top < word.top && b.bottom > word.bottom && b.Width() < word.Width();
    }));
    EXPECT_EQ(ringsRoundLetters, 2) << "the O's and the B's";
    road.Done("the contour");
    w.ExpectTheSameAfterReopening("border.ovn");
    // The cutter gets each ring round a letter, closed.
    const std::vector<Stroke> strokes = w.CutStrokes("border.plt");
    int roundLetters = 0;
    const CPoint low = Steps(CPoint(word.left, word.top)), high = Steps(CPoint(word.right, word.bottom));
    for (const Stroke& s : strokes) {
      const CRect b = BoxOf(s);
      if (s.front() == s.back() && b.top < low.y && b.bottom > high.y && b.left < high.x && b.right > low.x &&
          b.Width() < high.x - low.x)
        ++roundLetters;
    }
    EXPECT_EQ(roundLetters, 2);
  }
}

// "Noel" typed in DejaVu Sans, every letter chosen, then underlined with the
// text bar's "Souligner"; `letters`: the word's box before the underline.
ETextLine* TypeUnderlinedWord(LetteringWindow& w, CRect& letters) {
  UseDejaVuSansLettering(1.0);
  ETextLine* text = w.TypeText(QPoint(200, 300), "Noel");
  if (text == nullptr) return nullptr;
  letters = w.Box(text);
  w.Choose(kSelectAll);
  QAction* underline = w.BarButton(Bar::kText, cmd::kUnderline);
  if (underline == nullptr || !underline->isEnabled()) {
    ADD_FAILURE() << "the text bar's Souligner is not offered";
    return nullptr;
  }
  underline->trigger();
  QApplication::processEvents();
  EXPECT_EQ(text->Char(0).lf.lfUnderline, 1);
  return text;
}

// A word underlined with the text bar's "Souligner": the bar the screen
// shows under it is cut with its letters, once, whether the word goes to the
// cutter as typed or welded first ("Chemin > Souder"); each letter is cut
// once too.
TEST(EffectsLettering, TheUnderlineOfAWordIsCutWithItsLetters) {
  struct Case {
    const char* name;
    CommandId before;  // the command the word is given before the cut, or none
  };
  const Case cases[] = {{"as typed", 0}, {"welded", cmd::kWeld}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LetteringWindow w("underlined_word");
    CRect letters;
    ETextLine* text = TypeUnderlinedWord(w, letters);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Char(0).lf.lfUnderline, 1);
    ASSERT_LT(w.Box(text).top, letters.top) << "the bar is under the letters";
    if (c.before) w.Choose(c.before);
    const std::vector<Stroke> strokes = w.CutStrokes("underlined.plt");
    const CPoint low = Steps(CPoint(letters.left, letters.top)), high = Steps(CPoint(letters.right, letters.bottom));
    int bars = 0, inLetters = 0;
    for (const Stroke& s : strokes) {
      const CRect b = BoxOf(s);
      if (b.bottom < low.y && s.front() == s.back() && b.Width() > (high.x - low.x) * 9 / 10 &&
          b.Height() < (high.y - low.y) / 5)
        ++bars;
      if (b.left >= low.x - 3 && b.right <= high.x + 3 && b.top >= low.y - 3 && b.bottom <= high.y + 3) ++inLetters;
    }
    EXPECT_EQ(bars, 1) << "the underline";
    EXPECT_EQ(inLetters, 6) << "N, o and e with their counters, l";
  }
}

// The frame of a selected underlined word goes round its bar as the screen
// shows it and the cutter cuts it, from the first letter's start to the end
// of the last letter's advance, and no lower than the bar. Moved with an
// arrow key, the word leaves nothing of its old bar on the screen: what the
// view shows is what a repaint of the whole view shows.
TEST(EffectsLettering, TheFrameOfAnUnderlinedWordIsItsBar) {
  const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down};
  for (Qt::Key key : keys) {
    SCOPED_TRACE(key);
    LetteringWindow w("underlined_frame");
    CRect letters;
    ETextLine* text = TypeUnderlinedWord(w, letters);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Char(0).lf.lfUnderline, 1);
    CRect bar(0, 0, 0, 0);
    for (const Stroke& s : w.CutStrokes("underlined_frame.plt")) {
      const CRect b = BoxOf(s);
      if (b.bottom < Steps(CPoint(0, letters.top)).y && s.front() == s.back()) bar = b;
    }
    ASSERT_GT(bar.Width(), 0) << "the bar is cut";
    const CPoint low = Steps(CPoint(w.Box(text).left, w.Box(text).top));
    const CPoint high = Steps(CPoint(w.Box(text).right, w.Box(text).bottom));
    EXPECT_NEAR(low.x, bar.left, 1) << "the frame starts where the bar starts";
    EXPECT_NEAR(high.x, bar.right, 1) << "the frame ends where the bar ends";
    EXPECT_NEAR(low.y, bar.top, 1) << "the frame goes down to the bar's foot";
    w.frame->activateWindow();
    w.view->setFocus();
    w.Picture();
    const CRect before = w.Box(text);
    w.Key(key);
    ASSERT_NE(w.Box(text), before) << "the word moved";
    const QImage shown = w.view->BackBuffer().copy();
    w.view->RedrawAll();
    QApplication::processEvents();
    const QImage repainted = w.view->BackBuffer().copy();
    ASSERT_EQ(shown.size(), repainted.size());
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) stale += shown.pixel(x, y) != repainted.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(stale, 0) << "pixels of the view not drawn again after the move";
  }
}

}  // namespace effects_lettering_gui_test
