// Shapes with the program's text element: the label of a dimension line,
// the labels of a pie chart, and drawings holding them saved and reopened
// unchanged.
#include <gtest/gtest.h>

#include <memory>

#include "app/draw/shape_texts.h"
#include "app/text/text_commands.h"
#include "document/doc.h"
#include "elements/format_level.h"
#include "elements/services.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/template.h"
#include "app/testing/gui_support.h"
#include "platform/strings.h"
#include "text/text_line.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shapes_texts_test {

using namespace pavrino::app;

namespace {

// The text service installed, French texts, the level put back.
struct TextScope {
  TextScope() {
    pavrino::app::testing::App();
    InstallTextServices();
    saved = GetElemTextService();
    InstallShapeTextService();
    SetStringLanguage("fr");
  }
  ~TextScope() {
    SetElemTextService(saved);
    SetStringLanguage("fr");
    g_formatLevel = 107;
  }
  ElemTextService* saved = nullptr;
};

// A document whose element list the pie chart fills.
class ListDocument : public ElemDocument {
 public:
  explicit ListDocument(SDoc& doc) : doc_(doc) {}
  SElemList& ElementList() override { return doc_.m_elements; }
  void AddElementToDocument(SElem* e, bool newStep) override { doc_.AddElement(e, newStep); }
  void InsertElementAfterElement(SElem*, SElem* e, bool newStep) override { doc_.AddElement(e, newStep); }
  void SaveElementForUndoEntry(SElem*, bool, UINT, bool) override {}
  void MarkModified() override {}
  void InvalidateDocumentRect(ElemView*, const CRect&) override {}

 private:
  SDoc& doc_;
};

// Where two streams first differ.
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

TEST(ShapeTexts, ADimensionLineShowsItsMeasureInATextElement) {
  TextScope scope;
  CLignesCotes d;
  // One inch, in inches with three decimals.
  d.SetLinear(0, 0, 0, -1000, 10000, 0, 10000, -1000, 1, 1, 3, 1);
  ASSERT_NE(d.m_label, nullptr);
  ASSERT_TRUE(d.m_label->IsTextLine());
  EXPECT_EQ(static_cast<ETextLine*>(d.m_label)->GetString(), CString("1.000  \""));
  // The label sits centred on the line's middle and widens the bounds.
  CRect lb, b;
  d.m_label->GetBounds(&lb, 0);
  d.GetBounds(&b, 0);
  EXPECT_NEAR((ElemLeft(lb) + ElemRight(lb)) / 2, 5000, 2);
  EXPECT_GT(ElemTop(lb), ElemBottom(lb));
  EXPECT_GE(ElemTop(b), ElemTop(lb));
  // A new length shows at once (the measure follows the line).
  d.SetLinear(0, 0, 0, -1000, 20000, 0, 20000, -1000, 1, 1, 3, 1);
  d.RecalcBounds(1);
  EXPECT_EQ(static_cast<ETextLine*>(d.m_label)->GetString(), CString("2.000  \""));
}

TEST(ShapeTexts, PieChartLabelsAreTextElements) {
  TextScope scope;
  SDoc doc;
  ListDocument list(doc);
  ECircle c(-10000, -10000, 10000, 10000);
  PieChartData data;
  data.values = {1, 3};
  data.colours = {RGB(200, 0, 0), RGB(0, 0, 200)};
  data.includeValues = 1;
  data.percent = 1;
  ASSERT_EQ(c.MakePieChart(&list, nullptr, data), 1);
  std::vector<CString> texts;
  for (SElem* e : doc.m_elements)
    if (e->IsTextLine()) texts.push_back(static_cast<ETextLine*>(e)->GetString());
  EXPECT_EQ(texts, (std::vector<CString>{"1", "25 %", "3", "75 %"}));
}

TEST(ShapeTexts, DrawingsWithLabelsAndShadowsOfTextReopenUnchanged) {
  TextScope scope;
  for (int level : {90, 100, 107}) {
    SDoc doc;
    {
      SDoc empty;
      ASSERT_EQ(doc.LoadFromBytes(empty.StoreToBytes()), SDoc::ReadResult::ok);
    }
    auto* d = new CLignesCotes;
    d->SetLinear(0, 0, 0, -1000, 10000, 0, 10000, -1000, 1, 1, 3, 1);
    doc.AddElement(d, false);
    ETextLine* text = static_cast<ETextLine*>(ShapeTextService()->CreateTextLine());
    ElemTextInit init;
    init.text = "Sign";
    init.heightInches = 0.5;
    init.fontName = "DejaVu Sans";
    ShapeTextService()->InitText(text, init);
    text->RecalcBounds(1);
    doc.AddElement(new CShadow(text, 300, -300, RGB(80, 80, 80)), false);
    delete text;
    const auto first = StoreAt(doc, level);
    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok) << level;
    ASSERT_EQ(back.m_elements.size(), 2u) << level;
    if (level >= 100) {
      auto* dim = dynamic_cast<CLignesCotes*>(back.m_elements.front());
      ASSERT_NE(dim, nullptr);
      ASSERT_NE(dim->m_label, nullptr);
      EXPECT_EQ(static_cast<ETextLine*>(dim->m_label)->GetString(), CString("1.000  \""));
      auto* shadow = dynamic_cast<CShadow*>(back.m_elements.back());
      ASSERT_NE(shadow, nullptr);
      ASSERT_NE(shadow->m_source, nullptr);
      EXPECT_EQ(static_cast<ETextLine*>(shadow->m_source)->GetString(), CString("Sign"));
    } else {
      // Before these classes had records: the dimension as it is (a record
      // of its own since 80), the shadow as its text.
      EXPECT_TRUE(back.m_elements.back()->IsTextLine());
    }
    if (level < 100) continue;
    // What was read back stores the very bytes it was read from, and saves
    // and reopens unchanged from then on.
    const auto second = StoreAt(back, level);
    EXPECT_TRUE(second == first) << "level " << level << ": " << FirstDifference(second, first);
    SDoc again;
    ASSERT_EQ(again.LoadFromBytes(second), SDoc::ReadResult::ok) << level;
    const auto third = StoreAt(again, level);
    EXPECT_TRUE(third == second) << "level " << level << ": " << FirstDifference(third, second);
  }
}

}  // namespace

}  // namespace shapes_texts_test
