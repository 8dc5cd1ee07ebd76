#pragma once
// Shared helpers of the PostScript tests: a stand-in group element made by
// the group maker hook, a text dump of a document's elements, and ways to
// feed tokens to the interpreter or bytes to the import.

#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "elements/elem.h"
#include "formats/postscript/import_eps.h"
#include "formats/postscript/pile.h"

// A group element as the picture element makes it: kind and children.
class PsTestGroup : public SElem {
public:
    explicit PsTestGroup(int kind) : m_kind(kind) {}
    ~PsTestGroup() override;
    SElem* Clone() override;
    BOOL IsPicture() override { return 1; }
    void Move(int fromX, int fromY, int toX, int toY) override;
    void SetPenStyle(int style, int a) override;
    void SetPenWidth(int width, int a) override;
    void SetPenColor(COLORREF color, int a) override;
    void SetBrushStyle(int style, int a) override;
    void SetBrushColor(COLORREF color, int a) override;
    void RecalcBounds(int a) override;
    BOOL DrawInBitmapDC(SRenderRecord record) override;

    int m_kind = 0;
    std::vector<SElem*> m_children;  // owned
};

// Installs the test group maker while it lives.
class ScopedGroupMaker {
public:
    ScopedGroupMaker();
    ~ScopedGroupMaker();
};

// One line per element, nested groups indented:
//   path n=<nodes> closed=<0|1> pen=<style>[/<width>/<rrggbb>] brush=<style>[/<rrggbb>] [grad=<kind>]
//     <kind>:(x,y)... per node
// (the pen's width and colour only for a pen, the brush colour only for a
// solid brush)
//   group kind=<k> n=<children>
std::string DumpElement(SElem* e, int indent = 0);
std::string DumpDocument(SDoc& doc);

// The paths of the document, groups walked.
std::vector<EPath*> PathsOf(SDoc& doc);

// Splits a page-body text into tokens the way the import's tokenizer does
// for one line: blanks separate, (strings) and [arrays] are kept whole.
std::vector<std::string> Tokens(const std::string& text);

enum class Dialect { corel, variant, flash, illustrator };
// Runs every token through the dialect's dispatch routine.
void RunTokens(CPile& pile, Dialect dialect, const std::string& text);

// The stack as one text, bottom first, entries separated by " | ".
std::string StackText(const CPile& pile);

// Imports the bytes as a file of that name into the document.
PsImportReport ImportText(SDoc& doc, const std::string& text, const char* name = "test.eps",
                          const char* type = "Eps", const PsLimits* limits = nullptr);

// The EPS body of a path as the path element writes it: the outline through
// the writer's primitives, then the fill (even-odd for mode 2) or the
// gradient inside the outline as clip, then the pen.
void WritePathBody(ElemTextOutput& out, EPath& p, int mode);
// The Illustrator body of a path as the path element writes it: the outline
// of a copy whose arcs became curves, then fill and pen with Illustrator's
// colour and painting operators.
void WritePathIllustrator(ElemTextOutput& out, EPath& p);
// A path of those nodes with round caps and joins; brush kNoColour is
// hollow; a pen width of 0 is no pen.
inline constexpr COLORREF kNoColour = 0xFFFFFFFF;
EPath* MakePath(std::vector<int> kinds, std::vector<CPoint> points, bool closed, COLORREF brush, int penWidth,
                COLORREF pen = 0);

std::string ReadFileText(const std::string& path);
std::string DataPath(const char* name);
std::string OutputPath(const char* name);
