// Font identification as a sign maker meets it in the first weeks: an O
// drawn with the ellipse or circle tools as two rings one inside the other
// is identified and matched, and the samples of a candidate leave the screen
// with the candidate ("Nouvelle recherche", a search that finds nothing).
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/drawing_window.h"
#include "app/text/font_identification.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "fonts/installed_fonts.h"
#include "path/path.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit.
namespace font_identification_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// Dark pixels of the image inside the area.
int Ink(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
    for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
      if (qGray(image.pixel(x, y)) < 60) ++n;
  return n;
}

// What the window shows on the screen now: what it last painted, not a
// fresh rendering of it.
QImage Shown(QWidget* window) {
  QApplication::processEvents();
  return window->screen()->grabWindow(window->winId()).toImage();
}

// The strip below the results where a candidate's samples are drawn.
QRect SampleStrip(const RecherchePolice* dlg) {
  return QRect(10, dlg->height() - RecherchePolice::kGrowth + 10, dlg->width() - 20, RecherchePolice::kGrowth - 20);
}

// A DejaVu Serif letter converted to paths through the Text menu; the
// paths stay selected.
void DrawLetterAsPaths(DrawingWindow& w, const char* letter) {
  ENUMLOGFONTEXA face{};
  ASSERT_EQ(fonts::AppFonts().FindInstalledStyle("DejaVu Serif", &face), 1);
  w.doc->DeselectAll(&w.view->View());
  auto* t = new ETextLine();
  t->InitText(letter, 1.0, 10000, 20000, ScreenMeasureDC(), nullptr, "DejaVu Serif", 1, &face.elfLogFont, false);
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Choose(2898);
}

}  // namespace

// Two rings one inside the other, as the ellipse and circle tools draw
// them, start level with their centre: the inner ring's start looked out
// through the short last step of the outer ring, the hole was taken for a
// second outline, and no font's O, outline and hole, was listed.
TEST(FontIdentificationWalk, AnOhDrawnAsTwoRingsIsIdentifiedAndMatched) {
  struct Case {
    const char* name;
    std::function<SElem*(int, int, int, int)> make;
  };
  const Case cases[] = {
      {"circles", [](int l, int b, int r, int t) -> SElem* { return new ECircle(l, b, r, t); }},
      {"ellipses", [](int l, int b, int r, int t) -> SElem* { return new EEllipse(l, b, r, t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingWindow w((std::string("font_identification_ring_") + c.name).c_str());
    for (SElem* ring : {c.make(10000, 10000, 30000, 36000), c.make(13000, 13000, 27000, 33000)}) {
      ring->Select(TRUE);
      w.doc->AddElement(ring, true);
    }
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->CharacterButton('O'), Qt::LeftButton);
    QTest::mouseClick(dlg->SearchButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_GE(dlg->ResultList()->count(), 2);
    EXPECT_GT(dlg->ResultList()->item(0)->text().left(5).toDouble(), 99.0);
    EXPECT_EQ(dlg->SearchedLettersLabel()->text(), QString("O"));
    ASSERT_GE(dlg->CurrentRecord(), 0);
    // The candidate's O, outline and hole, over the drawn one.
    const std::size_t live = w.Live().size();
    QTest::mouseClick(dlg->PerfectMatchButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(w.Live().size(), live + 2);
    CRect added;
    for (std::size_t i = live; i < w.Live().size(); ++i) {
      CRect r;
      w.Live()[i]->GetBounds(&r, FALSE);
      r.NormalizeRect();
      if (i == live)
        added = r;
      else
        added |= r;
    }
    EXPECT_NEAR(added.left, 10000, 10);
    EXPECT_NEAR(added.top, 10000, 10);
    EXPECT_NEAR(added.Height(), 26000, 30);
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    EXPECT_EQ(RecherchePolice::Instance(), nullptr);
  }
}

// The samples of the candidate shown stayed on the screen under an emptied
// list: after "Nouvelle recherche", and after a search that lists nothing.
TEST(FontIdentificationWalk, TheSamplesGoWithTheCandidates) {
  FrenchAfter restore;
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    App();  // the application first: it starts in French
    SetStringLanguage(language);
    DrawingWindow w((std::string("font_identification_samples_") + language).c_str());
    DrawLetterAsPaths(w, "G");
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->CharacterButton('G'), Qt::LeftButton);
    struct Step {
      const char* what;
      std::function<void()> empty;  // what leaves the list without a candidate
    };
    const Step steps[] = {
        {"a new search", [&] { QTest::mouseClick(dlg->NewSearchButton(), Qt::LeftButton); }},
        {"a search with nothing selected",
         [&] {
           w.doc->DeselectAll(&w.view->View());
           w.doc->RecomputeSelectionKinds(w.doc->m_elements);
           QTest::mouseClick(dlg->SearchButton(), Qt::LeftButton);
         }},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      // The letter found: its candidates and the first one's samples.
      for (SElem* e : w.Live()) e->Select(TRUE);
      w.doc->RecomputeSelectionKinds(w.doc->m_elements);
      QTest::mouseClick(dlg->SearchButton(), Qt::LeftButton);
      ASSERT_GE(dlg->ResultList()->count(), 2);
      EXPECT_GT(Ink(Shown(dlg), SampleStrip(dlg)), 500);
      s.empty();
      EXPECT_EQ(dlg->ResultList()->count(), 0);
      EXPECT_EQ(Ink(Shown(dlg), SampleStrip(dlg)), 0);
    }
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    EXPECT_EQ(RecherchePolice::Instance(), nullptr);
  }
}

}  // namespace font_identification_walk_gui_test
