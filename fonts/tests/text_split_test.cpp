// Splitting texts by character, word and line: pieces in place, one undo step
// per text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "fonts/text_split.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_split_test {

using namespace fonts;

namespace {

class TextSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextSettings();
    lf = LOGFONTA{};
    std::strncpy(lf.lfFaceName, "DejaVu Sans", 31);
    lf.lfWeight = 400;
  }
  void TearDown() override {
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }

  ETextLine* AddText(const char* s, int x = 0, int y = 0) {
    auto* t = new ETextLine();
    t->InitText(s, 1.0, x, y, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
    t->Select(TRUE);
    doc.AddElement(t, true);
    return t;
  }

  // The live texts other than the given ones: their strings and the origin
  // of each first letter.
  struct Piece {
    std::string text;
    double x, y;
  };
  std::vector<Piece> Pieces() const {
    std::vector<Piece> out;
    for (SElem* e : doc.m_elements) {
      if (e->m_erased || !e->IsTextLine()) continue;
      ETextLine* t = e->GetTextLine();
      out.push_back({t->GetString().str(), t->Char(0).transform.m02, t->Char(0).transform.m12});
    }
    return out;
  }

  // Where each letter of the string was before the split.
  static double OriginX(ETextLine* t, char letter) {
    for (const CCaractere& c : t->Chars())
      if (c.code == letter) return c.transform.m02;
    return -1e9;
  }

  LOGFONTA lf{};
  SDoc doc;
  ScopedMessageRecorder messages;
};

}  // namespace

TEST_F(TextSplit, PiecesByCharacterWordAndLineKeepTheirLettersInPlace) {
  struct Case {
    const char* text;
    int how;  // 0 character, 1 word, 2 line
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"AB CD", 0, {"A", "B", "C", "D"}},
      {"AB CD", 1, {"AB", "CD"}},
      {"AB CD", 2, {"ABCD"}},
      {"AB\rCD", 2, {"AB", "CD"}},
      {"AB\r\rCD", 2, {"AB", "CD"}},  // an empty line gives nothing
  };
  for (const Case& c : cases) {
    TearDown();
    ETextLine* t = AddText(c.text, 1000, 2000);
    std::vector<double> xs;
    for (const std::string& p : c.pieces) xs.push_back(OriginX(t, p[0]));
    const int made = c.how == 0 ? SplitTextIntoCharacters(doc, ScreenMeasureDC()) : SplitText(doc, ScreenMeasureDC(), c.how == 1);
    EXPECT_EQ(made, static_cast<int>(c.pieces.size())) << c.text << " " << c.how;
    EXPECT_TRUE(t->m_erased) << c.text;
    const std::vector<Piece> got = Pieces();
    ASSERT_EQ(got.size(), c.pieces.size()) << c.text << " " << c.how;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.pieces[i]) << c.text << " " << c.how;
      EXPECT_DOUBLE_EQ(got[i].x, xs[i]) << c.text << " " << c.pieces[i];
    }
    // The pieces are not selected; one undo gives the text back alone.
    for (SElem* e : doc.m_elements)
      if (!e->m_erased) { EXPECT_FALSE(e->IsSelected()); }
    doc.Undo(nullptr);
    const std::vector<Piece> back = Pieces();
    ASSERT_EQ(back.size(), 1u) << c.text << " " << c.how;
    EXPECT_EQ(back[0].text, std::string(c.text)) << c.how;
  }
}

TEST_F(TextSplit, NothingSelectedRecordsNothingAndEachTextHasItsOwnStep) {
  ETextLine* a = AddText("AB", 0, 0);
  a->Select(FALSE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const CString undoBefore = doc.GetUndoMenuText();
  EXPECT_EQ(SplitText(doc, ScreenMeasureDC(), 1), 0);
  EXPECT_FALSE(a->m_erased);
  EXPECT_EQ(doc.GetUndoMenuText(), undoBefore);
  a->Select(TRUE);
  AddText("CD", 0, 30000);
  EXPECT_EQ(SplitTextIntoCharacters(doc, ScreenMeasureDC()), 4);
  doc.Undo(nullptr);
  // The second text is back, the first one still split.
  std::vector<std::string> strings;
  for (const Piece& p : Pieces()) strings.push_back(p.text);
  EXPECT_EQ(strings, (std::vector<std::string>{"CD", "A", "B"}));
}

}  // namespace text_split_test
