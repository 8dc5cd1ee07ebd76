// The document's text look-ups find the text of any live element: a text of
// its own, or the text a compound path lays along its path; the owner
// look-up gives the compound path itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/doc.h"
#include "elements/shapes/superpath.h"
#include "path/path.h"
#include "text/tests/dejavu_text.h"
#include "text/text_line.h"

namespace {

// Each kind here takes one point, so both lists have five entries. The last point repeats the
// first, and m_closed is set by hand to match. The bounds are computed last because they depend on
// the points. The caller owns the result.
EPath* NewSquare(int l, int b, int size) {
  auto* p = new EPath();
  p->m_points = {{l, b}, {l + size, b}, {l + size, b + size}, {l, b + size}, {l, b}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

CSuperPath* NewTextAlongASquare(const char* s, int x) {
  auto* c = new CSuperPath();
  // The path and the two texts are three separate objects; the texts merely hold the same letters.
  // Drawing later deletes only the compound path, not these parts.
  c->SetParts(NewSquare(x, -20000, 10000), NewDejaVuText(s, x, 0), NewDejaVuText(s, x, 0));
  c->RecalcBounds(1);
  return c;
}

// From the head of the list: a text along a path, a path with no text, a
// text of its own, then an erased text and an erased text along a path.
struct Drawing {
  // The element pointers are declared further down but have default initialisers, which run before
  // this body, so all five exist when they are added.
  Drawing() {
    // The order of this list is the order of the document's elements, and the cases where the
    // first from the head wins depend on it.
    for (SElem* e : {static_cast<SElem*>(along), static_cast<SElem*>(bare), static_cast<SElem*>(plain),
                     static_cast<SElem*>(erasedText), static_cast<SElem*>(erasedAlong)})
      doc.m_elements.push_back(e);
    // The erased elements stay in the list and only carry the flag, so the look-ups have to pass
    // over them.
    erasedText->m_erased = TRUE;
    erasedAlong->m_erased = TRUE;
  }
  ~Drawing() {
    // The body runs before doc is destroyed, so the list is already empty by then and holds no
    // pointers to deleted elements.
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
  SElem* Fitted(CSuperPath* c) const { return c->m_fittedText; }
  SDoc doc;
  CSuperPath* along = NewTextAlongASquare("PATH", 0);
  EPath* bare = NewSquare(60000, 0, 10000);
  ETextLine* plain = NewDejaVuText("TEXT", 100000, 0);
  ETextLine* erasedText = NewDejaVuText("GONE", 150000, 0);
  CSuperPath* erasedAlong = NewTextAlongASquare("LOST", 200000);
};

}  // namespace

TEST(TextLookups, SelectedTextsAreFoundInsideCompoundPathsAndTheOwnerIsTheCompoundPath) {
  using Pick = std::function<SElem*(Drawing&)>;
  struct Case {
    const char* name;
    std::function<void(Drawing&)> select;
    Pick text, owner;
  };
  // The expected elements are given as functions because each case builds its own Drawing, whose
  // pointers do not exist when the table is made.
  const Pick none = [](Drawing&) -> SElem* { return nullptr; };
  const Pick plain = [](Drawing& d) -> SElem* { return d.plain; };
  const Pick fitted = [](Drawing& d) { return d.Fitted(d.along); };
  const Pick along = [](Drawing& d) -> SElem* { return d.along; };
  const Case cases[] = {
      {"nothing selected", [](Drawing&) {}, none, none},
      {"the text of its own", [](Drawing& d) { d.plain->Select(TRUE); }, plain, plain},
      {"the text along the path, whole", [](Drawing& d) { d.along->Select(TRUE); }, fitted, along},
      {"the letters along the path alone",
       [](Drawing& d) {
         d.along->m_fittedText->Select(TRUE);
         // The qualified call marks the compound path itself without running an override of
         // Select, so of its parts only the letters were selected, by the line above.
         d.along->SElem::Select(TRUE);
       },
       fitted, along},
      {"only the path of the compound path",
       [](Drawing& d) {
         // The compound path is selected here but its letters are not, so even the owner look-up
         // gives null.
         d.along->m_pathPart->Select(TRUE);
         d.along->SElem::Select(TRUE);
       },
       none, none},
      {"the path with no text", [](Drawing& d) { d.bare->Select(TRUE); }, none, none},
      {"erased ones only",
       [](Drawing& d) {
         d.erasedText->Select(TRUE);
         d.erasedAlong->Select(TRUE);
       },
       none, none},
      {"the erased text along a path and the text of its own",
       [](Drawing& d) {
         // The erased compound path is selected first, yet the live text is found.
         d.erasedAlong->Select(TRUE);
         d.plain->Select(TRUE);
       },
       plain, plain},
      {"both, the first from the head wins",
       [](Drawing& d) {
         // The text of its own is selected first, but the text along the path stands earlier in
         // the list: list order decides, not the order of selection.
         d.plain->Select(TRUE);
         d.along->Select(TRUE);
       },
       fitted, along},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new drawing for each case, so no selection carries over to the next.
    Drawing d;
    k.select(d);
    EXPECT_EQ(d.doc.FindSelectedText(), k.text(d));
    EXPECT_EQ(d.doc.FindSelectedTextOwner(), k.owner(d));
    EXPECT_EQ(d.doc.FindTextInEditMode(), nullptr) << "selecting edits nothing";
    if (SElem* t = d.doc.FindSelectedText()) {
      // The element found must be the text itself, not the compound path around it, so its text
      // line has the same address.
      EXPECT_EQ(t->GetTextLine(), reinterpret_cast<ETextLine*>(t));
    }
  }
}

// Edit mode is a flag on the text, set directly here and independent of the selection, so the last
// check expects no selected text in any case.
TEST(TextLookups, TheTextInEditModeIsFoundInsideCompoundPaths) {
  using Pick = std::function<SElem*(Drawing&)>;
  struct Case {
    const char* name;
    std::function<void(Drawing&)> edit;
    Pick text;
  };
  const Case cases[] = {
      {"none", [](Drawing&) {}, [](Drawing&) -> SElem* { return nullptr; }},
      {"the text of its own", [](Drawing& d) { d.plain->m_editing = 1; },
       [](Drawing& d) -> SElem* { return d.plain; }},
      {"the letters along the path", [](Drawing& d) { d.along->m_fittedText->m_editing = 1; },
       [](Drawing& d) { return d.along->m_fittedText; }},
      // The compound path's own flag is not its text's.
      {"the compound path alone", [](Drawing& d) { d.along->m_editing = 1; },
       [](Drawing&) -> SElem* { return nullptr; }},
      {"erased ones only",
       [](Drawing& d) {
         d.erasedText->m_editing = 1;
         // The flag is on the letters, but the compound path that holds them is erased, which
         // rules them out as well.
         d.erasedAlong->m_fittedText->m_editing = 1;
       },
       [](Drawing&) -> SElem* { return nullptr; }},
      {"both, the first from the head wins",
       [](Drawing& d) {
         // The flags are set against list order, so the result shows that the search starts from
         // the head.
         d.plain->m_editing = 1;
         d.along->m_fittedText->m_editing = 1;
       },
       [](Drawing& d) { return d.along->m_fittedText; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Drawing d;
    k.edit(d);
    EXPECT_EQ(d.doc.FindTextInEditMode(), k.text(d));
    EXPECT_EQ(d.doc.FindSelectedText(), nullptr) << "editing selects nothing";
  }
}
