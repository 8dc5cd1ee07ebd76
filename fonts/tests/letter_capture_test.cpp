// Font identification on a drawing: the selected outlines as shapes (limits
// and scale), the candidate list the search fills, and the candidate's own
// letter added at the selection's place and height.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "fonts/letter_capture.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace letter_capture_test {

using namespace fonts;
namespace fs = std::filesystem;

namespace {

// Holds a document whose elements are deleted after each test, along with helpers that draw a
// selected rectangle and measure the collected shapes.
class LetterCapture : public ::testing::Test {
 protected:
  // Clearing the list after the deletes makes a second call harmless; the scaling test calls this
  // by hand between its cases.
  void TearDown() override {
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
  EPath* AddRect(int x, int y, int w, int h) {
    auto* p = new EPath(CRect(x, y, x + w, y + h));
    p->Select(TRUE);
    doc.AddElement(p, true);
    return p;
  }
  // The first box is taken as it is and the later ones are joined to it, so the empty starting
  // rectangle plays no part. Each box is normalised first, as its sides may come in either order.
  CRect ShapesBounds(const std::vector<std::unique_ptr<EPath>>& shapes) {
    CRect all;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      CRect r;
      shapes[i]->GetBounds(&r, FALSE);
      r.NormalizeRect();
      if (i == 0)
        all = r;
      else
        all |= r;
    }
    return all;
  }
  SDoc doc;
};

// Returns ten points for nine corners: k % 9 sends the last one back to angle 0, so the outline
// closes exactly on its first point.
std::vector<CPoint> Nonagon(int radius) {
  std::vector<CPoint> p;
  for (int k = 0; k <= 9; ++k) {
    const double a = 2 * M_PI * (k % 9) / 9;
    p.emplace_back(static_cast<int>(std::lround(radius * std::cos(a))),
                   static_cast<int>(std::lround(radius * std::sin(a))));
  }
  return p;
}

// A package of fonts whose C is a nonagon.
fs::path NonagonPackage(const std::string& name, int fonts) {
  const fs::path folder = fs::path(PAVRINO_TEST_OUTPUT) / "letter_capture" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<fs::path> files;
  for (int i = 0; i < fonts; ++i) {
    MatchingPolygone m;
    // The callback is called with a character code and fills in its outline. Leaving both vectors
    // empty means that the font lacks that character; {10} declares one contour of ten points.
    const auto bytes =
        m.MakeSignature(CString("F" + std::to_string(100 + i)), [&](unsigned char c, std::vector<CPoint>& p, std::vector<int>& n) {
          if (c != 'C') return;
          // The radius grows with the font, from 5000 to 5290 for thirty fonts, so the signatures
          // are not all drawn from one outline.
          p = Nonagon(5000 + 10 * i);
          n = {10};
        });
    files.push_back(folder / (std::to_string(i) + ".OPT"));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the package reads it.
    std::ofstream(files.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  pkg.AddSignatures(files);
  return folder / "Data.fff";
}

// Plays the part of the identification window: it supplies the letter and the package, and records
// the lines, names and selections the search sends. Candidates hands out a reference, so the
// search fills this object's own vector.
struct Host : IdentificationHost {
  CString letter = "C";
  fs::path package;
  std::vector<CString> lines, names;
  std::vector<ListeFonte> candidates;
  int selected = 0;
  CString Letter() const override { return letter; }
  fs::path PackagePath() const override { return package; }
  void ClearList() override { lines.clear(), names.clear(); }
  void AddLine(const CString& line, const CString& name) override { lines.push_back(line), names.push_back(name); }
  void SelectFirstLine() override { ++selected; }
  // No progress display is given, so the search has to run to its end without one.
  SearchProgress* Progress() override { return nullptr; }
  std::vector<ListeFonte>& Candidates() override { return candidates; }
};

}  // namespace

TEST_F(LetterCapture, ShapesAreScaledSoThatTheLargestSideIsTenThousand) {
  struct Case {
    // The scale is 10000 over the larger side: 10000 / 5000 = 2 and 10000 / 250000 = 0.04. The
    // last case expects 0.02 where the division gives 0.0167, so its width comes out as 12000,
    // above ten thousand.
    int w, h;
    double scale;
  } cases[] = {{3000, 5000, 2.0}, {250000, 1000, 0.04}, {600000, 1000, 0.02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    TearDown();
    AddRect(700, -300, c.w, c.h);
    std::vector<std::unique_ptr<EPath>> shapes;
    ASSERT_TRUE(CollectLetterShapes(doc, shapes));
    ASSERT_EQ(shapes.size(), 1u);
    const CRect r = ShapesBounds(shapes);
    EXPECT_NEAR(r.Width(), c.w * c.scale, 2);
    EXPECT_NEAR(r.Height(), c.h * c.scale, 2);
    // The corner stays where it was drawn: scaling is done about the top left of the selection,
    // not about the origin.
    EXPECT_EQ(r.left, 700);
    EXPECT_EQ(r.top, -300);
  }
}

TEST_F(LetterCapture, FiftyPathsAreALetterAndFiftyOneAreRefused) {
  for (int i = 0; i < 50; ++i) AddRect(i * 300, 0, 200, 2000);
  std::vector<std::unique_ptr<EPath>> shapes;
  {
    // The recorder lives in a block of its own, so it is gone before the second one starts
    // recording.
    ScopedMessageRecorder messages;
    EXPECT_TRUE(CollectLetterShapes(doc, shapes));
    EXPECT_EQ(messages.Count(), 0u);
  }
  EXPECT_EQ(shapes.size(), 50u);
  AddRect(50 * 300, 0, 200, 2000);
  ScopedMessageRecorder messages;
  EXPECT_FALSE(CollectLetterShapes(doc, shapes));
  ASSERT_EQ(messages.Count(), 1u);
  CString expected;
  expected.Format(LoadStringId(kStrTooManyLetterPaths).GetString(), 50);
  EXPECT_EQ(messages.Last().text, expected);
  // The vector still held the fifty shapes of the first call; a refusal empties it and leaves no
  // half-collected letter.
  EXPECT_TRUE(shapes.empty());
  // Nothing selected: no shape.
  doc.DeselectAll(nullptr);
  EXPECT_FALSE(CollectLetterShapes(doc, shapes));
}

TEST_F(LetterCapture, ACircleIsTakenAsAPolygon) {
  auto* o = new EEllipse(0, 0, 4000, 4000);
  o->Select(TRUE);
  doc.AddElement(o, true);
  std::vector<std::unique_ptr<EPath>> shapes;
  ASSERT_TRUE(CollectLetterShapes(doc, shapes));
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_GT(shapes[0]->m_points.size(), 20u);
  const CRect r = ShapesBounds(shapes);
  // A circle 4000 wide is scaled by 2.5. The tolerance of 30 leaves room for the chords, which may
  // fall slightly short of the true curve.
  EXPECT_NEAR(r.Width(), 10000, 30);
}

TEST_F(LetterCapture, TheSearchKeepsTheTwentyFiveBestAndListsTheirLikeness) {
  EXPECT_EQ(CandidateLine(0.35, "Serif"), CString("99.65 %  Serif"));
  Host host;
  // Thirty fonts have the letter, five more than the list keeps.
  host.package = NonagonPackage("thirty", 30);
  EPath* drawn = new EPath();
  for (const CPoint& p : Nonagon(3000)) {
    drawn->m_kinds.push_back(drawn->m_kinds.empty() ? kNodeMove : kNodeLine);
    // Drawn with radius 3000 and far from the origin, while the fonts use about 5000 around it:
    // neither place nor size may count in the comparison.
    drawn->m_points.push_back(CPoint(p.x + 50000, p.y + 20000));
  }
  // The points were added directly, so the bounds have to be computed before the path is used.
  drawn->RecalcBounds(1);
  drawn->Select(TRUE);
  doc.AddElement(drawn, true);
  IdentifyFontFromSelection(doc, host);
  EXPECT_EQ(host.candidates.size(), 25u);
  ASSERT_EQ(host.lines.size(), 25u);
  EXPECT_EQ(host.names.size(), 25u);
  EXPECT_EQ(host.selected, 1);
  for (std::size_t i = 1; i < host.candidates.size(); ++i)
    EXPECT_LE(std::fabs(host.candidates[i - 1].score), std::fabs(host.candidates[i].score));
  // Each line: the likeness (100 less the score) with two decimals, " %",
  // two spaces and the font's name; the best first.
  for (std::size_t i = 0; i < host.lines.size(); ++i) {
    const std::string line = host.lines[i].str();
    // The mark is four characters long, so the name starts at mark + 4. In "99.65 %  Serif" the
    // mark is at 5 and the point at 2, hence mark - 3 for two decimals.
    const std::size_t mark = line.find(" %  ");
    ASSERT_NE(mark, std::string::npos) << line;
    EXPECT_EQ(line.substr(mark + 4), host.names[i].str()) << line;
    const double likeness = std::strtod(line.c_str(), nullptr);
    EXPECT_NEAR(likeness, 100 - host.candidates[i].score, 0.005) << line;
    EXPECT_EQ(line.find('.'), mark - 3) << "two decimals: " << line;
    if (i > 0) {
      EXPECT_LE(likeness, std::strtod(host.lines[i - 1].str().c_str(), nullptr)) << line;
    }
  }
  // Another letter none of the fonts has: the refinement empties the list.
  host.letter = "Q";
  // The same host is used again, so the 25 lines of the first search must be cleared as well.
  IdentifyFontFromSelection(doc, host);
  EXPECT_TRUE(host.candidates.empty());
  EXPECT_TRUE(host.lines.empty());
}

TEST_F(LetterCapture, APerfectMatchTakesTheSelectionsCornerAndHeight) {
  // This font's C has radius 5000: it is 2 x 5000 x sin 80° = 9848 high and 5000 x (1 + cos 20°) =
  // 9698 wide.
  const fs::path package = NonagonPackage("match", 1);
  CListeFontFile pkg;
  pkg.Open(package);
  // Only the corner and the height of this selection count. A height of 20000 scales the letter by
  // about 2.03 and makes it about 19695 wide, whatever the selection's own width of 8000.
  AddRect(1000, 2000, 8000, 20000);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const std::size_t before = doc.m_elements.size();
  // A missing letter returns false and adds nothing; the count taken before this call confirms it,
  // as the next call must raise it by exactly one.
  EXPECT_FALSE(AddPerfectMatch(doc, pkg, pkg.GetRecordOffset(0), 'A'));  // the font lacks A
  ASSERT_TRUE(AddPerfectMatch(doc, pkg, pkg.GetRecordOffset(0), 'C'));
  ASSERT_EQ(doc.m_elements.size(), before + 1);
  auto* added = static_cast<EPath*>(doc.m_elements.back());
  ASSERT_TRUE(added->IsPath());
  CRect r;
  added->GetBounds(&r, FALSE);
  r.NormalizeRect();
  EXPECT_NEAR(r.left, 1000, 3);
  EXPECT_NEAR(r.top, 2000, 3);
  EXPECT_NEAR(r.Height(), 20000, 40);
  // The nonagon is 9698 wide for 9848 high in the font.
  EXPECT_NEAR(r.Width(), 20000.0 * 9698 / 9848, 60);
}

TEST_F(LetterCapture, ALetterOfNoHeightIsAddedAsItIs) {
  // A font whose C is a flat stroke: nothing to scale it by.
  const fs::path folder = fs::path(PAVRINO_TEST_OUTPUT) / "letter_capture" / "flat";
  fs::remove_all(folder);
  fs::create_directories(folder);
  MatchingPolygone m;
  const auto bytes = m.MakeSignature("Flat", [](unsigned char c, std::vector<CPoint>& p, std::vector<int>& n) {
    if (c != 'C') return;
    // The three points share y = 500, so the height is 0 and dividing the selection's height by it
    // would give no usable scale.
    p = {{0, 500}, {3000, 500}, {6000, 500}};
    n = {3};
  });
  std::ofstream(folder / "Flat.OPT", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  pkg.AddSignature(folder / "Flat.OPT");
  AddRect(1000, 2000, 8000, 20000);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const std::size_t before = doc.m_elements.size();
  ASSERT_TRUE(AddPerfectMatch(doc, pkg, pkg.GetRecordOffset(0), 'C'));
  ASSERT_EQ(doc.m_elements.size(), before + 1);
  CRect r;
  doc.m_elements.back()->GetBounds(&r, FALSE);
  r.NormalizeRect();
  // The letter keeps the font's own coordinates, 0 to 6000: it is neither scaled nor moved to the
  // selection's left edge at 1000.
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 6000);
}

}  // namespace letter_capture_test
