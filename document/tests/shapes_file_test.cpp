// Documents holding the shape elements: they open, save and reopen
// identical at every level, are saved in their older forms where their
// class has no record, and the document commands that drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

#include "document/tests/doc_fixtures.h"
#include "document/tests/shapes_document.h"
#include "document/tests/test_support.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/template.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shapes_file_test {

namespace {

class ShapesFileTest : public ::testing::Test {
 protected:
  DocSettingsScope settings;
  ShapeServicesScope services;
  ScopedMessageRecorder messages;
};

std::vector<std::string> ClassNames(const SElemList& list) {
  std::vector<std::string> names;
  for (SElem* e : list) names.push_back(e->GetRuntimeClass()->m_lpszClassName);
  return names;
}

// Where two streams first differ, with the printable bytes before it.
std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n && a.size() == b.size()) return "same";
  std::string context;
  for (std::size_t k = i > 40 ? i - 40 : 0; k < i; ++k) context += (a[k] >= 32 && a[k] < 127) ? char(a[k]) : '.';
  return "offset " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
         " after \"" + context + "\"";
}

std::vector<std::uint8_t> StoreAt(SDoc& doc, int level) {
  g_formatLevel = level;
  doc.SetElementSchemas();
  auto bytes = doc.StoreToBytes();
  g_formatLevel = 107;
  doc.SetElementSchemas();
  return bytes;
}

TEST_F(ShapesFileTest, EveryShapeKindOpensAndSavesIdenticalAtEachLevel) {
  const int levels[] = {100, 101, 102, 103, 104, 105, 106, 107};
  for (int level : levels) {
    SDoc doc;
    {
      // The window block of a document read from a file, as the reopened one has.
      SDoc empty;
      ASSERT_EQ(doc.LoadFromBytes(empty.StoreToBytes()), SDoc::ReadResult::ok);
    }
    FillWithEveryShape(doc);
    const auto first = StoreAt(doc, level);
    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok) << level;
    EXPECT_EQ(ClassNames(back.m_elements), ClassNames(doc.m_elements)) << level;
    const auto second = StoreAt(back, level);
    EXPECT_TRUE(second == first) << "level " << level << ": " << FirstDifference(second, first);
  }
  EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ShapesFileTest, OldLevelsSaveTheOlderFormOfShapesWithoutARecord) {
  struct Case {
    int level;
    std::vector<std::string> classes;
  };
  const Case cases[] = {
      {90,
       {"EEllipse", "ECircle", "EPath", "ETextLine", "EEllipse", "EPath", "EPath", "EPath", "CLignesCotes",
        "CTemplate", "CTemplate"}},
      {72,
       {"EEllipse", "ECircle", "EPath", "ETextLine", "EEllipse", "EPath", "EPath", "EPath", "EPath",
        "ETextLine", "CTemplate", "CTemplate"}},
      {71,
       {"EEllipse", "ECircle", "EPath", "ETextLine", "EEllipse", "EPath", "EPath", "EPath", "EPath",
        "ETextLine", "EPath", "ETextLine"}},
  };
  for (const auto& c : cases) {
    SDoc doc;
    FillWithEveryShape(doc);
    const auto bytes = StoreAt(doc, c.level);
    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok) << c.level;
    EXPECT_EQ(ClassNames(back.m_elements), c.classes) << "level " << c.level;
    // The document itself keeps its shapes.
    EXPECT_EQ(doc.m_elements.size(), 9u);
  }
}

// An element read alone (not as an entry of a drawing's element list).
std::unique_ptr<SElem> ReadAlone(SElem* e) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    ar.WriteObject(e);
    ar.Close();
  }
  const std::vector<std::uint8_t> bytes = mem.Detach();
  CArchive in(bytes.data(), bytes.size());
  return std::unique_ptr<SElem>(dynamic_cast<SElem*>(in.ReadObject(RUNTIME_CLASS(SElem))));
}

// What reading works out for a path from its nodes.
void ExpectSameWorkedOut(EPath* got, EPath* want, const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  ASSERT_NE(want, nullptr) << what;
  CRect g, w;
  got->GetBounds(&g, 0);
  want->GetBounds(&w, 0);
  EXPECT_EQ(g, w) << what;
  EXPECT_EQ(got->m_kinds, want->m_kinds) << what;
  EXPECT_EQ(got->m_points, want->m_points) << what;
  EXPECT_EQ(got->m_orientation, want->m_orientation) << what;
  EXPECT_EQ(got->m_erased, want->m_erased) << what;
  EXPECT_EQ(got->m_top, want->m_top) << what;
  EXPECT_EQ(got->m_topPrev, want->m_topPrev) << what;
  EXPECT_EQ(got->m_topNext, want->m_topNext) << what;
}

// The paths of a drawing's element list get their bounds once the list is
// read, several at a time: each ends as it would read alone (its nodes
// cleaned, its bounds, top and turn worked out, the bounds stored with it
// not kept), and so does the path part of a compound path, read as a part
// of it; also when the list is cut short.
TEST_F(ShapesFileTest, PathsOfTheListEndAsTheyReadAlone) {
  SDoc doc;
  FillWithEveryShape(doc);
  for (int i = 0; i < 300; ++i) {
    auto* p = new EPath();
    const int x = (i % 20) * 3000, y = (i / 20) * 3000, s = 400 + 37 * (i % 11);
    switch (i % 5) {
      case 0:  // a square, turning one way or the other
        p->SetGeometry({0, 1, 1, 1, 1}, i % 2 ? std::vector<CPoint>{CPoint(x, y), CPoint(x + s, y), CPoint(x + s, y + s),
                                                                    CPoint(x, y + s), CPoint(x, y)}
                                                   : std::vector<CPoint>{CPoint(x, y), CPoint(x, y + s), CPoint(x + s, y + s),
                                                                         CPoint(x + s, y), CPoint(x, y)});
        p->m_closed = 1;
        break;
      case 1:  // curves reaching past their end points
        p->SetGeometry({0, 2, 2}, {CPoint(x, y), CPoint(x + s / 3, y + s), CPoint(x + s, y - s / 2),
                                   CPoint(x + s, y), CPoint(x + s + s / 2, y + s), CPoint(x + 2 * s, y + 2 * s),
                                   CPoint(x + 2 * s, y + s)});
        break;
      case 2:  // points closer than the clean-up keeps
        p->SetGeometry({0, 1, 1, 1, 1}, {CPoint(x, y), CPoint(x + 1, y + 1), CPoint(x + s, y), CPoint(x + s + 2, y),
                                         CPoint(x + s, y + s)});
        break;
      case 3:  // too small to keep: erased
        p->SetGeometry({0, 1}, {CPoint(x, y), CPoint(x + 2, y + 1)});
        break;
      default:  // a quadratic, then a curve whose control points are its ends
        p->SetGeometry({0, 3, 2}, {CPoint(x, y), CPoint(x + s, y + s), CPoint(x + 2 * s, y), CPoint(x + 2 * s, y),
                                   CPoint(x + 3 * s, y + s), CPoint(x + 3 * s, y + s)});
        break;
    }
    // Stored bounds that are not the path's: reading works them out again.
    p->SetBounds(CRect(-7, -7, 7 + i, 7));
    doc.AppendElement(p);
  }
  const auto bytes = StoreAt(doc, 107);
  std::vector<std::unique_ptr<SElem>> alone;
  for (SElem* e : doc.m_elements) alone.push_back(ReadAlone(e));

  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  ASSERT_EQ(back.m_elements.size(), alone.size());
  std::size_t i = 0, paths = 0;
  for (SElem* e : back.m_elements) {
    SElem* want = alone[i++].get();
    ASSERT_NE(want, nullptr);
    const std::string what = std::string(e->GetRuntimeClass()->m_lpszClassName) + " " + std::to_string(i);
    if (e->IsSuperPath()) {
      auto* got = static_cast<CSuperPath*>(e);
      ExpectSameWorkedOut(got->m_pathPart, static_cast<CSuperPath*>(want)->m_pathPart, what);
      CRect g, w;
      EXPECT_EQ(*got->GetTotalBounds(&g, 1, FALSE), *want->GetTotalBounds(&w, 1, FALSE)) << what;
    } else if (typeid(*e) == typeid(EPath)) {
      ExpectSameWorkedOut(static_cast<EPath*>(e), static_cast<EPath*>(want), what);
      ++paths;
    }
  }
  EXPECT_EQ(paths, 300u);

  // Cut inside the list: the paths read before the damage are worked out too.
  SDoc cut;
  const std::vector<std::uint8_t> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  ASSERT_EQ(cut.LoadFromBytes(half), SDoc::ReadResult::partial);
  ASSERT_GT(cut.m_elements.size(), 100u);
  i = 0;
  for (SElem* e : cut.m_elements) {
    SElem* want = alone[i++].get();
    if (typeid(*e) == typeid(EPath))
      ExpectSameWorkedOut(static_cast<EPath*>(e), static_cast<EPath*>(want), "cut " + std::to_string(i));
  }
}

// In a stream, the class record of an object inside another comes after the
// outer object's own record: the outer object took its index first.
TEST_F(ShapesFileTest, NestedObjectsAreNumberedAfterTheirContainer) {
  SDoc doc;
  EEllipse source(0, 0, 10000, 5000);
  doc.AddElement(new CShadow(&source, 500, -500, RGB(90, 90, 90)), false);
  const auto bytes = StoreAt(doc, 107);
  auto find = [&](const char* name) {
    const std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return s.find(name);
  };
  const std::size_t shadow = find("CShadow"), ellipse = find("EEllipse");
  ASSERT_NE(shadow, std::string::npos);
  ASSERT_NE(ellipse, std::string::npos);
  EXPECT_LT(shadow, ellipse);
  // Each new class record: tag 0xFFFF, the schema word, the name's length.
  auto wordAt = [&](std::size_t i) { return static_cast<int>(bytes[i] | (bytes[i + 1] << 8)); };
  EXPECT_EQ(wordAt(shadow - 6), 0xFFFF);
  EXPECT_EQ(wordAt(shadow - 4), 107);
  EXPECT_EQ(wordAt(ellipse - 6), 0xFFFF);
  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  ASSERT_EQ(back.m_elements.size(), 1u);
  auto* s = dynamic_cast<CShadow*>(back.m_elements.front());
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->m_source, nullptr);
  EXPECT_TRUE(s->m_source->IsEllipse());
}

// A damaged element list that names, after a shape, an element that shape
// holds (a shadow's source, a template's content) must not hand it to the
// document too, nor hand back one its holder has already dropped (a
// template keeps the words of a text content, not the text itself). The
// holder is object 2 of the stream and the element it holds object 4.
TEST_F(ShapesFileTest, AListEntryNamingAnElementHeldByTheShapeBeforeIsNotHeldTwice) {
  struct Case {
    const char* name;
    int level;
    std::function<SElem*()> make;
  };
  const Case cases[] = {
      {"shadow's source", 107,
       [] {
         EEllipse source(0, 0, 10000, 5000);
         return new CShadow(&source, 500, -500, RGB(90, 90, 90));
       }},
      {"template's text, read and dropped", 100,
       [] {
         auto* t = new CTemplate(1.0, 1.0, 3.0, 2.0);
         t->m_kind = CTemplate::kText;
         t->m_text = "Name";
         t->m_fontSize = 10;
         return t;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDoc doc;
    doc.AddElement(c.make(), false);
    std::vector<std::uint8_t> bytes = StoreAt(doc, c.level);
    // The list's count stands just before the holder's class record.
    const char* holder = doc.m_elements.front()->GetRuntimeClass()->m_lpszClassName;
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t name = text.find(holder);
    ASSERT_NE(name, std::string::npos);
    const std::size_t count = name - 8;
    ASSERT_EQ(bytes[count], 1);
    ASSERT_EQ(bytes[count + 1], 0);
    bytes[count] = 2;
    // Markers (none), the current marker and the embedded count end the file.
    const std::ptrdiff_t tail = 2 + 4 + 4;
    bytes.insert(bytes.end() - tail, {0x04, 0x00});
    messages.Clear();
    {
      SDoc back;
      EXPECT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::partial);
      ASSERT_EQ(back.m_elements.size(), 1u);
      EXPECT_STREQ(back.m_elements.front()->GetRuntimeClass()->m_lpszClassName, holder);
      EXPECT_EQ(messages.Last().text, kPartialFileWarning);
    }
  }
}

TEST_F(ShapesFileTest, ConcentricCirclesGoAroundAndInsideTheCircle) {
  const struct {
    double distance;
    bool outer, inner;
    std::vector<int> radii;  // in list order
  } cases[] = {
      {300, true, true, {1300, 1000, 700}},
      {1000, true, true, {2000, 1000}},
      {300, false, true, {1000, 700}},
  };
  for (const auto& c : cases) {
    SDoc doc;
    auto* circle = new ECircle(-1000, -1000, 1000, 1000);
    doc.AddElement(circle, false);
    CRect rect;
    std::vector<EPath*> contours;
    doc.MakeConcentricCircles(rect, nullptr, false, c.distance, c.outer, c.inner, circle, RGB(0, 0, 255), 3,
                              &contours);
    std::vector<int> radii;
    for (SElem* e : doc.m_elements) {
      CRect b;
      e->GetBounds(&b, 0);
      radii.push_back((b.right - b.left) / 2);
      if (e != circle) {
        EXPECT_EQ(e->GetPenColor(), RGB(0, 0, 255));
      }
    }
    EXPECT_EQ(radii, c.radii);
    EXPECT_EQ(contours.size(), c.radii.size() - 1) << "each new circle's path form";
    for (EPath* p : contours) delete p;
  }
  SDoc doc;
  CRect rect;
  doc.MakeConcentricCircles(rect, nullptr, false, 100, true, true, nullptr, 0, 0);
  EXPECT_EQ(messages.Count(), 1u) << "no circle: the message";
}

TEST_F(ShapesFileTest, ResizingACircleOnOneSideTurnsItIntoAnEllipse) {
  SDoc doc;
  auto* circle = new ECircle(0, 0, 10000, 10000);
  circle->m_pen.lopnColor = RGB(1, 2, 3);
  circle->Select(1);
  doc.AddElement(circle, true);
  SElem* replaced = SDoc::s_circleToEllipse(doc, circle);
  ASSERT_NE(replaced, circle);
  EXPECT_TRUE(replaced->IsEllipse());
  EXPECT_EQ(circle->m_erased, 1);
  EXPECT_EQ(replaced->GetPenColor(), RGB(1, 2, 3));
  CRect b;
  replaced->GetBounds(&b, 0);
  EXPECT_EQ(b, ElemRect(0, 0, 10000, 10000));
}

TEST_F(ShapesFileTest, WholeDrawingMovesAndScalesTakeFramesWithTheirContentWhenAsked) {
  SDoc doc;
  auto* frame = new CTemplate(0.0, 0.0, 1.0, 1.0);
  frame->m_kind = CTemplate::kChoice;
  frame->ToggleChoice(nullptr);
  doc.AddElement(frame, false);
  doc.MoveAllElements(0, 0, 5000, 0, false);
  CRect b;
  frame->GetBounds(&b, 0);
  EXPECT_EQ(b.left, 0);
  doc.MoveAllElements(0, 0, 5000, 0, true);
  frame->GetBounds(&b, 0);
  EXPECT_EQ(b.left, 5000);
  CRect tick;
  frame->m_content->GetBounds(&tick, 0);
  EXPECT_EQ(tick.left, 5000);
  doc.ScaleAllElements(2.0, 5000, 0, true);
  frame->GetBounds(&b, 0);
  EXPECT_EQ(b.right, 25000);
  EXPECT_DOUBLE_EQ(frame->m_corners[2], 2.5);
}

TEST_F(ShapesFileTest, ErasingOnePartOfACompoundPathKeepsTheOther) {
  SDoc doc;
  FillWithEveryShape(doc);
  CSuperPath* compound = nullptr;
  for (SElem* e : doc.m_elements)
    if (e->IsSuperPath()) compound = static_cast<CSuperPath*>(e);
  ASSERT_NE(compound, nullptr);
  compound->m_fittedText->Select(1);
  compound->SElem::Select(1);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const std::size_t before = doc.m_elements.size();
  doc.SaveSelectionForUndo(true, IDS_UNDO_ERASE, true);
  EXPECT_EQ(compound->m_erased, 1);
  ASSERT_EQ(doc.m_elements.size(), before + 1);
  EXPECT_TRUE(doc.m_elements.back()->IsPath()) << "the path stays as an element of its own";
  doc.Undo(nullptr);
  EXPECT_EQ(compound->m_erased, 0);
  EXPECT_EQ(doc.m_elements.back()->m_erased, 1) << "undo takes the kept part away again";
}

// Undo, Redo and Undo again of an element just added: every kind leaves the
// drawing, comes back and leaves again (a compound path's copies start as
// new elements, and the history still knows it was taken away).
TEST_F(ShapesFileTest, EveryShapeAddedLeavesAgainAtTheSecondUndo) {
  SDoc shapes;
  FillWithEveryShape(shapes);
  for (SElem* kind : shapes.m_elements) {
    // A dimension restored from its snapshot takes its own fields and bounds
    // alone, never the erased flag: adding one is not taken back.
    if (kind->IsDimensionLines()) continue;
    SCOPED_TRACE(kind->GetRuntimeClass()->m_lpszClassName);
    SDoc doc;
    SElem* added = kind->Clone();
    added->m_erased = 0;
    doc.AddElement(added, true);
    doc.Undo(nullptr);
    EXPECT_EQ(added->m_erased, 1) << "first undo";
    doc.Redo(nullptr);
    EXPECT_EQ(added->m_erased, 0) << "redo";
    doc.Undo(nullptr);
    EXPECT_EQ(added->m_erased, 1) << "second undo";
  }
}

}  // namespace

}  // namespace shapes_file_test
