// The commands that trace the selection's image back into paths, from the
// main window: the cut conversion of the Chemin menu on a star and a word,
// and the double line, a command of no menu or bar, on a wide pen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/shell/bars.h"
#include "app/text/font_chooser.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/shell_dialogs.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "app/testing/road_window.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kStarTool = 33059, kSelectAll = 33090;

struct TraceWindow : RoadWindow {
  explicit TraceWindow(const char* name) : RoadWindow(name) {}
  // A five-pointed star dragged out with the star tool, its point count
  // answered.
  void DrawStar() {
    WhenModal<SDlgGetReal>([](SDlgGetReal* d) {
      d->Edit()->setText("5");
      d->accept();
    });
    Choose(kStarTool);
    Drag(Dev(CPoint(15000, 25000)), Dev(CPoint(23000, 25000)));
  }
  static CRect Union(const std::vector<SElem*>& elements) {
    CRect all;
    bool any = false;
    for (SElem* e : elements) {
      const CRect b = Box(e);
      if (!any) all = b;
      all.left = std::min(all.left, b.left);
      all.top = std::min(all.top, b.top);
      all.right = std::max(all.right, b.right);
      all.bottom = std::max(all.bottom, b.bottom);
      any = true;
    }
    return all;
  }
  bool AnyBitmap() const {
    return std::any_of(doc->m_elements.begin(), doc->m_elements.end(), [](SElem* e) { return e->IsBitmap(); });
  }
};

// The tool's placement of traced outlines (on the image or beside it), put
// back after the test.
struct PlacementOnImage {
  explicit PlacementOnImage(int on) : saved(TakeColBmpTool().m_placeOnImage) { TakeColBmpTool().m_placeOnImage = on; }
  ~PlacementOnImage() { TakeColBmpTool().m_placeOnImage = saved; }
  int saved;
};

}  // namespace

TEST(TraceSelection, CutConversionFromThePathMenuTracesAStarAndAWordAnInchRight) {
  TraceWindow w("cut_conversion");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  SetStringLanguage("fr");

  // The menu entry, in the Chemin menu; with nothing selected it only says so.
  QAction* entry = w.MenuAction(cmd::kPrepareForCut);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isVisible());
  EXPECT_TRUE(entry->isEnabled());
  EXPECT_EQ(entry->text().toStdString(), "(WYSiWYG)Conversion  découpe");
  w.Choose(cmd::kPrepareForCut);
  ASSERT_EQ(messages.Count(), 1u);

  // A filled five-pointed star and a word in DejaVu Sans, both selected.
  w.DrawStar();
  ASSERT_EQ(w.Live().size(), 1u);
  w.ChooseFont(true, "DejaVu Sans");
  ETextLine* word = w.TypeText(w.Dev(CPoint(8000, 6000)), "OK");
  ASSERT_NE(word, nullptr);
  w.Choose(kSelectAll);
  const std::vector<SElem*> sources = w.Live();
  ASSERT_EQ(sources.size(), 2u);
  ASSERT_EQ(w.Selected().size(), 2u);
  std::vector<CRect> sourceBoxes;
  for (SElem* e : sources) sourceBoxes.push_back(w.Box(e));
  CRect all = w.doc->GetSelectionBounds(true, 1, true);
  all.NormalizeRect();
  const auto drawn = w.doc->StoreToBytes();

  // Low quality chosen; the superposition box left unchecked.
  bool preset = true;
  WhenModal<SetQualite>([&](SetQualite* d) {
    preset = d->GlueBox()->isChecked();
    QTest::mouseClick(d->QualityButton(1), Qt::LeftButton);
  });
  w.Choose(cmd::kPrepareForCut);
  EXPECT_FALSE(preset) << "the profile holds no superposition yet";

  std::vector<SElem*> traced;
  for (SElem* e : w.Live())
    if (std::find(sources.begin(), sources.end(), e) == sources.end()) traced.push_back(e);
  // The star, the O with its counter, the K at least; every one a filled
  // path without pen.
  ASSERT_GE(traced.size(), 4u);
  for (SElem* e : traced) {
    ASSERT_NE(dynamic_cast<EPath*>(e), nullptr);
    EXPECT_EQ(e->GetPenStyle(), 5);
    EXPECT_FALSE(e->IsSelected());
  }
  EXPECT_FALSE(w.AnyBitmap());
  // Together they cover what was drawn, an inch right of it, bottom edges
  // level.
  const CRect copy = TraceWindow::Union(traced);
  EXPECT_NEAR(copy.left, all.right + 10000, 150);
  EXPECT_NEAR(copy.top, all.top, 150);
  EXPECT_NEAR(copy.Width(), all.Width(), 300);
  EXPECT_NEAR(copy.Height(), all.Height(), 300);
  EXPECT_GT(w.Ink(w.DeviceBox(traced.front())), 20) << "the traced copy shows";
  // The star and the word selected again, exactly where they were; no tag
  // left.
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_TRUE(sources[i]->IsSelected());
    EXPECT_EQ(w.Box(sources[i]), sourceBoxes[i]);
  }
  for (SElem* e : w.doc->m_elements) EXPECT_EQ(e->m_classIndices[0], -999);
  EXPECT_EQ(w.view->View().m_drawingSuspended, 0);
  EXPECT_EQ(w.box.profile.GetInt("Preference", "UseSuperposition", -1), -1);

  // Ctrl+Z takes back the placing, then the tracing: the star and the word
  // alone again, the drawing as it was byte for byte.
  w.Focus();
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  std::vector<SElem*> unplaced;
  for (SElem* e : w.Live())
    if (std::find(sources.begin(), sources.end(), e) == sources.end()) unplaced.push_back(e);
  ASSERT_EQ(unplaced.size(), traced.size());
  EXPECT_GT(std::abs(TraceWindow::Union(unplaced).left - copy.left), 1000) << "back where it was traced";
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Live(), sources);
  for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(w.Box(sources[i]), sourceBoxes[i]);
  EXPECT_EQ(w.doc->StoreToBytes(), drawn);
}

TEST(TraceSelection, CutConversionWithSuperpositionKeepsTheChoice) {
  TraceWindow w("cut_conversion_glue");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  // A filled square, selected.
  EPath* outer = w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 30000)));
  ASSERT_NE(outer, nullptr);
  w.Choose(kSelectAll);
  ASSERT_EQ(w.Selected().size(), 1u);
  // The box clicked once each time: checked at the first OK, unchecked at
  // the second, which leaves the profile's 1 as it was.
  struct Run {
    bool presetWanted;  // as the dialog opens
    int kept;           // the profile value after
  };
  const Run runs[] = {{false, 1}, {true, 1}};
  for (const Run& r : runs) {
    bool preset = !r.presetWanted;
    WhenModal<SetQualite>([&](SetQualite* d) {
      preset = d->GlueBox()->isChecked();
      QTest::mouseClick(d->GlueBox(), Qt::LeftButton);
      QTest::mouseClick(d->QualityButton(1), Qt::LeftButton);
    });
    w.Choose(cmd::kPrepareForCut);
    EXPECT_EQ(preset, r.presetWanted);
    EXPECT_EQ(w.box.profile.GetInt("Preference", "UseSuperposition", 0), r.kept);
  }
  // So the box starts checked again.
  bool preset = false;
  WhenModal<SetQualite>([&](SetQualite* d) {
    preset = d->GlueBox()->isChecked();
    d->reject();
  });
  const size_t count = w.Live().size();
  w.Choose(cmd::kPrepareForCut);
  EXPECT_TRUE(preset);
  EXPECT_EQ(w.Live().size(), count) << "Cancel changes nothing";
}

TEST(TraceSelection, DoubleLineOutlinesAWidePenATenthOfAnInchRight) {
  TraceWindow w("double_line");
  ScopedMessageRecorder messages;
  PlacementOnImage onImage(1);
  // The command is on no menu and no bar: it runs from the window's command.
  EXPECT_EQ(FindMenuAction(w.frame->menuBar(), cmd::kCreateDoubleLine), nullptr);
  for (const BarInfo& bar : BarTable())
    EXPECT_EQ(std::count(bar.buttons.begin(), bar.buttons.end(), cmd::kCreateDoubleLine), 0) << bar.name;
  QAction* command = w.frame->Commands().Action(cmd::kCreateDoubleLine);
  ASSERT_NE(command, nullptr);

  // A straight line with a pen a fifth of an inch wide, selected.
  auto* line = new EPath();
  line->m_points = {{10000, 20000}, {40000, 20000}};
  line->m_kinds = {kNodeMove, kNodeLine};
  line->SetPenWidth(2000, 0);
  line->RecalcBounds(1);
  line->Select(1);
  w.doc->AddElement(line, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  CRect sel = w.doc->GetSelectionBounds(true, 1, true);
  sel.NormalizeRect();
  const std::vector<std::uint8_t> before = w.Bytes();

  struct Run {
    const char* typed;  // nullptr: Cancel
    int shown;          // the resolution the dialog starts from
    int kept;           // the profile value after
    size_t outlines;    // traced outlines in the drawing after
  };
  const Run runs[] = {{nullptr, 100, 0, 0}, {"75", 100, 75, 1}};
  for (const Run& r : runs) {
    QString shown;
    WhenModal<CResolution>([&](CResolution* d) {
      shown = d->Edit()->text();
      if (r.typed) {
        d->Edit()->setText(r.typed);
        d->accept();
      } else {
        d->reject();
      }
    });
    CommandEntry(w.frame, cmd::kCreateDoubleLine)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(shown.toInt(), r.shown);
    EXPECT_EQ(w.box.profile.GetInt("Preference", "CenterLineResolution", 0), r.kept);
    EXPECT_EQ(w.Live().size(), 1 + r.outlines);
  }
  EXPECT_FALSE(w.AnyBitmap()) << "the working image never joins the drawing";
  auto* outline = dynamic_cast<EPath*>(w.Live().back());
  ASSERT_NE(outline, nullptr);
  // The outline of the stroke: as long as the line with its pen and as high
  // as the pen is wide; a tenth of an inch right of the selection grown by
  // the margin (0.2 x 75 + 12 = 27 pixels at 75 per inch), top edges level.
  const int pixel = 10000 / 75, grow = static_cast<int>(27 / 75.0 * 10000);
  const CRect b = w.Box(outline);
  EXPECT_NEAR(b.left, sel.right + grow + 1000 + grow, 2 * pixel);
  EXPECT_NEAR(b.bottom, sel.bottom, 2 * pixel);
  EXPECT_NEAR(b.Width(), sel.Width(), 2 * pixel);
  EXPECT_NEAR(b.Height(), 2000, 2 * pixel);
  EXPECT_GT(w.Ink(w.DeviceBox(outline)), 20) << "the outline shows";

  // One Ctrl+Z: the line alone again.
  w.Focus();
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Live().size(), 1u);
  EXPECT_EQ(w.Bytes(), before);
}

namespace {

using Ring = std::vector<std::pair<double, double>>;

// The rings of a path's outline, in document units.
std::vector<Ring> Rings(const EPath& path) {
  std::vector<CPoint> flat;
  std::vector<int> starts;
  path.FlattenAll(flat, &starts, 1.0);
  starts.push_back(static_cast<int>(flat.size()));
  std::vector<Ring> rings;
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    Ring ring;
    for (int i = starts[s]; i < starts[s + 1]; ++i) ring.emplace_back(flat[i].x, flat[i].y);
    rings.push_back(std::move(ring));
  }
  return rings;
}

// Whether (x, y) is inside the rings, even-odd.
bool Inside(const std::vector<Ring>& rings, double x, double y) {
  bool in = false;
  for (const Ring& r : rings)
    for (size_t i = 0; i < r.size(); ++i) {
      const auto [ax, ay] = r[i];
      const auto [bx, by] = r[(i + 1) % r.size()];
      if ((ay <= y) != (by <= y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
    }
  return in;
}

}  // namespace

// The cut conversion of a filled star: its traced copy, moved back by the
// inch it was placed right, covers the star but along its edges.  Sampled
// on a grid of 1/400 of the star's width, the points on one side only make
// up a sliver along the star's edges under 0.45 of a grid step wide on
// average (the star is traced 2400 pixels wide, six pixels to a step, its
// pen included); fitting that cut corners and drew short curved runs as
// chords left a sliver of 0.56.
TEST(TraceSelection, CutConversionKeepsToTheShapeItTraces) {
  TraceWindow w("cut_conversion_fidelity");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  w.DrawStar();
  ASSERT_EQ(w.Live().size(), 1u);
  auto* star = dynamic_cast<EPath*>(w.Live().front());
  ASSERT_NE(star, nullptr);
  w.Choose(kSelectAll);
  CRect source = w.Box(star);
  source.NormalizeRect();
  WhenModal<SetQualite>([&](SetQualite* d) { QTest::mouseClick(d->QualityButton(1), Qt::LeftButton); });
  w.Choose(cmd::kPrepareForCut);
  std::vector<EPath*> traced;
  for (SElem* e : w.Live())
    if (e != star) traced.push_back(dynamic_cast<EPath*>(e));
  ASSERT_EQ(traced.size(), 1u);
  ASSERT_NE(traced[0], nullptr);
  CRect copy = w.Box(traced[0]);
  copy.NormalizeRect();
  const double dx = copy.left - source.left, dy = copy.top - source.top;
  EXPECT_NEAR(dx, 10000 + source.Width(), 150);

  const std::vector<Ring> original = Rings(*star), tracedRings = Rings(*traced[0]);
  const int n = 400;
  const double step = static_cast<double>(source.Width()) / n;
  int inStar = 0, apart = 0;
  for (int j = -10; j < n + 10; ++j)
    for (int i = -10; i < n + 10; ++i) {
      const double x = source.left + (i + 0.5) * step, y = source.top + (j + 0.5) * step;
      const bool a = Inside(original, x, y), b = Inside(tracedRings, x + dx, y + dy);
      inStar += a;
      apart += a != b;
    }
  // The length of the star's edges in grid steps.
  double edge = 0;
  for (const Ring& r : original)
    for (size_t i = 0; i < r.size(); ++i)
      edge += std::hypot(r[(i + 1) % r.size()].first - r[i].first, r[(i + 1) % r.size()].second - r[i].second) / step;
  ASSERT_GT(inStar, n * n / 10);
  EXPECT_LT(apart / edge, 0.45) << apart << " grid points apart along " << edge << " steps of edge, " << inStar
                                << " in the star";
}
