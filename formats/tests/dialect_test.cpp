// One hand-written file per dialect, imported through the print-file reader,
// and the elements it gives.  The expected coordinates are the points of
// the files times 10000 / 72, truncated.

#include <gtest/gtest.h>

#include "formats/postscript/prn.h"
#include "formats/tests/ps_support.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace dialect_test {

namespace {

std::string ImportFile(const char* name, CString* type = nullptr)
{
    ScopedGroupMaker groups;
    ScopedMessageRecorder messages;
    SDoc doc;
    CPrn reader(std::filesystem::path(DataPath(name)), 1);
    EXPECT_EQ(reader.Import(&doc, nullptr), TRUE);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    if (type)
        *type = reader.TypeWord();
    return DumpDocument(doc);
}

}  // namespace

TEST(PsDialects, CorelFillAndFountainInAClipGroup)
{
    CString type;
    const std::string dump = ImportFile("corel.eps", &type);
    EXPECT_EQ(type, "Eps");
    EXPECT_EQ(dump,
              "path n=5 closed=1 pen=5 brush=0/000000\n"
              "  0:(0,0) 1:(10000,0) 1:(10000,5000) 1:(0,5000) 1:(0,0)\n"
              "group kind=0 n=8\n"
              "  path n=5 closed=1 pen=5 brush=1\n"  // the clip outline
              "    0:(0,5000) 1:(11111,5000) 1:(11111,10000) 1:(0,10000) 1:(0,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/ffffff\n"  // the start pad, 10 points wide
              "    0:(0,5000) 1:(0,10000) 1:(1388,10000) 1:(1388,5000) 1:(0,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/ffffff\n"  // five bands 12 points apart, 13 wide
              "    0:(1388,5000) 1:(1388,10138) 1:(3194,10138) 1:(3194,5000) 1:(1388,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/bfbfbf\n"
              "    0:(3055,5000) 1:(3055,10138) 1:(4861,10138) 1:(4861,5000) 1:(3055,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/7f7f7f\n"
              "    0:(4722,5000) 1:(4722,10138) 1:(6527,10138) 1:(6527,5000) 1:(4722,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/3f3f3f\n"
              "    0:(6388,5000) 1:(6388,10138) 1:(8194,10138) 1:(8194,5000) 1:(6388,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/000000\n"
              "    0:(8055,5000) 1:(8055,10138) 1:(9861,10138) 1:(9861,5000) 1:(8055,5000)\n"
              "  path n=5 closed=1 pen=5 brush=0/000000\n"  // the end pad
              "    0:(9722,5000) 1:(9722,10000) 1:(11111,10000) 1:(11111,5000) 1:(9722,5000)\n");
}

TEST(PsDialects, VariantCurvesCompoundFillAndSkippedFill)
{
    CString type;
    const std::string dump = ImportFile("variant.eps", &type);
    EXPECT_EQ(type, "AI");
    EXPECT_EQ(dump,
              // "v": the current point is the first control point; "y": the
              // end point is the second.
              "path n=4 closed=1 pen=5 brush=0/000000\n"
              "  0:(0,0) 2:(0,0)(10000,0)(20000,10000) 2:(20000,20000)(10000,20000)(10000,20000) 1:(0,0)\n"
              // "*U" fills what "*u" opened; "Xa" gave red; after "k" the
              // last "f" paints nothing.
              "path n=4 closed=1 pen=5 brush=0/ff0000\n"
              "  0:(0,0) 1:(5000,0) 1:(5000,5000) 1:(0,0)\n");
}

TEST(PsDialects, FlashRectangleAndStrokeUnderATranslation)
{
    const std::string dump = ImportFile("flash.eps");
    EXPECT_EQ(dump,
              // "B" draws three sides from (10, 20); the fill closes them.
              "path n=5 closed=1 pen=5 brush=0/000000\n"
              "  0:(1388,2777) 1:(4166,2777) 1:(4166,4166) 1:(1388,4166) 1:(1388,2777)\n"
              // "S" takes its operand as the line width: 2 points.
              "path n=2 closed=0 pen=0/277/ffffff brush=1\n"
              "  0:(1388,2777) 1:(6388,2777)\n");
}

TEST(PsDialects, IllustratorCompoundGroupLayerDictionaryAndGradient)
{
    CString type;
    const std::string dump = ImportFile("illustrator.ai", &type);
    EXPECT_EQ(type, "AI");
    EXPECT_EQ(dump,
              "group kind=0 n=1\n"
              "  group kind=2 n=2\n"
              "    path n=5 closed=1 pen=5 brush=0/000000\n"
              "      0:(0,0) 1:(10000,0) 1:(10000,10000) 1:(0,10000) 1:(0,0)\n"
              "    path n=5 closed=1 pen=5 brush=0/000000\n"
              "      0:(2500,2500) 1:(7500,2500) 1:(7500,7500) 1:(2500,7500) 1:(2500,2500)\n"
              "path n=5 closed=1 pen=5 brush=0/000000 grad=0\n"
              "  0:(10000,10000) 1:(20000,10000) 1:(20000,20000) 1:(10000,20000) 1:(10000,10000)\n");
}

}  // namespace dialect_test
