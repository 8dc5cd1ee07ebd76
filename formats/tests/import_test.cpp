// The import driver (header scan, routes, tokenizer) and the print-file
// reader's creator scan, over small files.

#include <gtest/gtest.h>

#include <fstream>

#include "formats/postscript/prn.h"
#include "formats/postscript/ps_reader.h"
#include "formats/tests/ps_support.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace import_test {

namespace {

std::string Header(const char* creator, const char* end = "%%EndSetup")
{
    std::string h = "%!PS-Adobe-3.0 EPSF-3.0\n";
    if (creator)
        h += std::string("%%Creator: ") + creator + "\n";
    return h + "%%BoundingBox: 0 0 100 100\n%%EndComments\n%%BeginSetup\n" + end + "\n";
}

// A triangle painted by "f": filled in every dialect but Flash.
const char* kTriangle = "0 0 m 72 0 l 72 72 l f\n";

PsByteReader Reader(const std::string& text) { return PsByteReader(std::vector<BYTE>(text.begin(), text.end())); }

}  // namespace

TEST(PsImport, RoutesByCreatorForAndType)
{
    // "g" sets Illustrator's fill grey and means nothing to the Corel
    // routine, whose fill takes the black of its unset colour; Flash has
    // neither "g" nor "f".
    const std::string body = "0.5 g 0 0 m 72 0 l 72 72 l f\n";
    struct Case {
        std::string text;
        const char* name;
        const char* type;
        int grey;  // -1: no element
    } cases[] = {
        {Header("Adobe Illustrator(TM) 5.0") + body, "a.eps", "Eps", 127},  // Adobe: Illustrator rules
        {Header(nullptr) + body, "a.ai", "AI", 127},
        {Header("CorelDRAW 9") + body, "c.eps", "Eps", 0},
        {Header(nullptr) + body, "logo.old.eps", "Eps", 0},  // two dots: the extension is EPS
        {Header("Macromedia Flash 2.0") + body, "f.eps", "Eps", -1},
        {Header("Macromedia Flash 2.0 ") + body, "f.eps", "Eps", 0},  // a trailing space: not Flash
        {Header(nullptr) + body, "drawing.xyz", "AI", -1},  // an unknown extension never ends the header
    };
    for (const Case& c : cases) {
        SDoc doc;
        ImportText(doc, c.text, c.name, c.type);
        if (c.grey < 0) {
            EXPECT_TRUE(doc.m_elements.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(doc.m_elements.size(), 1u) << c.text;
        EXPECT_EQ(doc.m_elements.front()->GetBrushColor(), RGB(c.grey, c.grey, c.grey)) << c.text;
    }
}

TEST(PsImport, IllustratorSetupRunsInTheHeaderAndPageTrailerEndsTheBody)
{
    SDoc doc;
    const std::string text = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%EndComments\n"
                             "%%BeginSetup\n(G) 0 2 Bd 0 0 50 0 %_Bs 1 0 50 100 %_Bs BD\n%%EndSetup\n" +
                             std::string(kTriangle) + "%%PageTrailer\n0 0 m 72 0 l 72 72 l f\n";
    ImportText(doc, text, "x.ai", "AI");
    EXPECT_EQ(doc.m_elements.size(), 1u);  // the path after the trailer is not read
}

TEST(PsImport, AdobePostScriptEndsItsHeaderAtEndPageSetupOnly)
{
    SDoc a;
    const PsImportReport r =
        ImportText(a, Header("Adobe Distiller", "%%EndSetup") + kTriangle, "page.ps", "Eps");
    EXPECT_FALSE(r.headerEnded);
    EXPECT_TRUE(a.m_elements.empty());
    SDoc b;
    ImportText(b, Header("Adobe Distiller", "%%EndSetup\n%%EndPageSetup") + kTriangle, "page.ps", "Eps");
    EXPECT_EQ(b.m_elements.size(), 1u);
    // A print file is read like a PostScript file.
    SDoc c;
    ImportText(c, Header("Adobe Distiller", "%%EndSetup\n%%EndPageSetup") + kTriangle, "job.prn", "AI");
    EXPECT_EQ(c.m_elements.size(), 1u);
}

TEST(PsImport, TheBodyStartsRightAfterTheMarkerWhateverTheLineEnds)
{
    // The first body line holds a path: with LF or CR LF line ends, none of
    // it is lost; a last token without a line end still counts.
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        std::string text = "%!PS-Adobe-2.0 EPSF-2.0\n%%Creator: CorelDRAW 9\n%%EndComments\n%%BeginSetup\n%%EndSetup\n";
        text += "0 0 m 72 0 l 72 72 l f";
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + std::strlen(eol)))
            text.replace(at, 1, eol);
        SDoc doc;
        ImportText(doc, text, "x.eps", "Eps");
        EXPECT_EQ(doc.m_elements.size(), 1u) << (eol[0] == '\r' ? (eol[1] ? "CR LF" : "CR") : "LF");
    }
}

TEST(PsImport, TokenizerCommentsArraysAndStrings)
{
    CImportEpsCorel importer;
    PsByteReader a = Reader("1  2\n 3 [4]  ]rest");
    EXPECT_EQ(importer.ReadArrayToken(a), "[1 2 3 [4]]");
    PsByteReader s = Reader("a (b) c) rest");
    EXPECT_EQ(importer.ReadStringToken(s), "(a (b) c)");
    PsByteReader open = Reader("never closed");
    EXPECT_EQ(importer.ReadStringToken(open), "");

    // Bytes right before a comment are a token of their own; a comment runs
    // to the end of its line.
    SDoc doc;
    ImportText(doc, Header("CorelDRAW 9") + "0 0%comment with blanks\nm 72 0 l 72 72 l f\n", "x.eps", "Eps");
    EXPECT_EQ(doc.m_elements.size(), 1u);

    PsByteReader lines = Reader("one\r\ntwo\n\nthree");
    std::string line;
    EXPECT_TRUE(CImportEpsCorel::ReadLine(lines, line));
    EXPECT_EQ(line, "one");
    EXPECT_TRUE(CImportEpsCorel::ReadLine(lines, line));
    EXPECT_EQ(line, "two");
    EXPECT_TRUE(CImportEpsCorel::ReadLine(lines, line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(CImportEpsCorel::ReadLine(lines, line));
    EXPECT_EQ(line, "three");
}

TEST(PsImport, ImportLandsRightOfTheDrawing)
{
    SDoc doc;
    doc.AddElement(new EPath(CPoint(0, 0), CPoint(50000, 1000)), false);
    ImportText(doc, Header("CorelDRAW 9") + "0 0 m 72 0 l 72 72 l 0 0 0 1 k f\n", "x.eps", "Eps");
    ASSERT_EQ(doc.m_elements.size(), 2u);
    CRect r;
    doc.m_elements.back()->GetBounds(&r, FALSE);
    CRect mine;
    doc.m_elements.front()->GetBounds(&mine, TRUE);
    EXPECT_EQ(ElemLeft(r), ElemRight(mine));
    EXPECT_FALSE(doc.m_elements.front()->IsSelected());
}

TEST(PsImport, OwnFilesKeepTheirUnpaintedPaths)
{
    // Written by the program (either name of its family): "n" makes an
    // element without pen or brush; from others it drops the path.
    for (const char* creator : {"OSTRAVINE 9", "PavrinoCraft 10 PLUS", "Someone Else"}) {
        const std::string text = std::string("%!PS-Adobe-2.0 EPSF-1.2\n%%Creator: ") + creator +
                                 "\n%%EndComments\n%%BeginSetup\n%%EndSetup\n0 0 m 72 0 l 72 72 l cp n\n";
        std::ofstream(OutputPath("own.eps"), std::ios::binary) << text;
        SDoc doc;
        CPrn reader(std::filesystem::path(OutputPath("own.eps")), 1);
        ScopedMessageRecorder messages;
        reader.Import(&doc, nullptr);
        const bool own = std::string(creator) != "Someone Else";
        ASSERT_EQ(doc.m_elements.size(), own ? 1u : 0u) << creator;
        if (own) {
            EXPECT_EQ(doc.m_elements.front()->GetPenStyle(), 5);
            EXPECT_EQ(doc.m_elements.front()->GetBrushStyle(), 1);
            EXPECT_EQ(reader.TypeWord(), "AI");
        }
    }
}

TEST(PsImport, CreatorScanOfThePrintFileReader)
{
    struct Case {
        const char* text;
        BOOL result;
        bool adobe;
        bool own;
    } cases[] = {
        {"%%Creator: CorelDRAW 9\n", TRUE, false, false},
        {"%%Creator: CorelDRAW 10\r\n", TRUE, false, false},
        {"%%Creator: Adobe Illustrator\n", FALSE, true, false},
        {"%%Creator: OSTRAVINE 7\n", TRUE, false, true},
        {"%%Creator: PavrinoCraft 10 PLUS\n", TRUE, false, true},
        {"%!PS\n%%Title: x\n", FALSE, false, false},
        {"%%Creator: Someone\n\n\n%%Creator: CorelDRAW 8\n", TRUE, false, false},
        {"%%Creator: Adobe CorelDRAW\n", FALSE, true, false},
        {"%%creator: CorelDRAW\n%%Creator: CORELDRAW\n", FALSE, false, false},
        {"%!PS\n%%Creator: CorelDRAW 9", FALSE, false, false},  // a last line without its end
    };
    for (const Case& c : cases) {
        PsByteReader r = Reader(c.text);
        bool adobe = false, own = false;
        EXPECT_EQ(CPrn::DetectCreator(r, adobe, own), c.result) << c.text;
        EXPECT_EQ(adobe, c.adobe) << c.text;
        EXPECT_EQ(own, c.own) << c.text;
    }
}

TEST(PsImport, UnreadableFilesAreReportedOnce)
{
    ScopedMessageRecorder messages;
    SDoc doc;
    CPrn reader(std::filesystem::path(OutputPath("missing") + "/none.eps"), 1);
    EXPECT_EQ(reader.Import(&doc, nullptr), TRUE);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(doc.m_elements.empty());

    // Told in the program's language (an English user was told "Impossible
    // d'ouvrir" when the tables were not found).
    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        SetStringLanguage(language);
        ScopedMessageRecorder again;
        CImportEpsCorel importer;
        CString title;
        bool flag = true;
        EXPECT_EQ(importer.Import(CStringFromPath(OutputPath("missing") + "/none.eps"), &doc, nullptr, "Eps", &title,
                                  &flag),
                  TRUE);
        EXPECT_FALSE(flag);
        ASSERT_EQ(again.Count(), 1u);
        EXPECT_FALSE(again.Last().text.IsEmpty());
        EXPECT_EQ(again.Last().text, LoadStringIdIn(29101, language));
    }
    SetStringLanguage("");
}

TEST(PsImport, TheUserHearsWhatTheImportGot)
{
    struct Case {
        std::string text;
        int maxElements;
        const char* expected;  // the start of the English message
    } cases[] = {
        {"%!PS\n%%Creator: x\n0 0 m 72 0 l 72 72 l f\n", 100, "The file's header never ends"},
        {Header("CorelDRAW 9") + "1 2 3 frob nicate\n", 100, "No drawing could be read from this file: 2 of its 5"},
        {Header("CorelDRAW 9") + "0 0 m 72 0 l 72 72 l f 0 0 m 72 0 l 72 72 l f 0 0 m 72 0 l 72 72 l f\n", 2,
         "The import stopped: the file goes beyond a limit (too many elements). 2 elements"},
        {Header("CorelDRAW 9") + "0 0 m 72 0 l 72 72 l f 10 10 50 50 re f 1 0 0 1 5 5 cm q re\n%%EOF\n", 100,
         "Part of this drawing could not be read: the file uses operators this import does not run (re cm q). 1 element was imported."},
        {Header("CorelDRAW 9") + "0 0 m 72 0 l 72 72 l f 0 0 m 72 0 l 72 72 l f\n", 100,
         "This file stops before its end: some part of the drawing can be missing. 2 elements"},
    };
    SetStringLanguage("en");
    for (const Case& c : cases) {
        std::ofstream(OutputPath("told.eps"), std::ios::binary) << c.text;
        SDoc doc;
        ScopedMessageRecorder messages;
        CPrn reader(std::filesystem::path(OutputPath("told.eps")), 1);
        reader.Limits.maxElements = c.maxElements;
        reader.Import(&doc, nullptr);
        ASSERT_EQ(messages.Count(), 1u) << c.text;
        EXPECT_EQ(messages.Last().text.str().rfind(c.expected, 0), 0u) << messages.Last().text.GetString();
    }
    SetStringLanguage("");
}

TEST(PsImport, DosEpsFilesAreReadFromTheirPostScriptSection)
{
    // A binary header, the PostScript, then a preview of binary bytes.
    const std::string ps = Header("CorelDRAW 9") + "0 0 m 72 0 l 72 72 l 0 0 0 1 k f\n%%EOF\n";
    std::string preview(4000, '\0');
    for (std::size_t i = 0; i < preview.size(); ++i)
        preview[i] = static_cast<char>((i * 37) % 256);  // "%", "(" and "[" among them
    auto le = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255),
                           static_cast<char>((v >> 16) & 255), static_cast<char>(v >> 24)};
    };
    const std::uint32_t offset = 30;
    std::string file = "\xC5\xD0\xD3\xC6" + le(offset) + le(static_cast<std::uint32_t>(ps.size())) + le(0) + le(0) +
                       le(offset + static_cast<std::uint32_t>(ps.size())) + le(static_cast<std::uint32_t>(preview.size())) +
                       "\xFF\xFF";
    ASSERT_EQ(file.size(), offset);
    file += ps + preview;
    std::ofstream(OutputPath("dos.eps"), std::ios::binary) << file;
    ScopedMessageRecorder messages;
    SDoc doc;
    CPrn reader(std::filesystem::path(OutputPath("dos.eps")), 1);
    reader.Import(&doc, nullptr);
    EXPECT_EQ(reader.TypeWord(), "Eps");  // the creator line was found behind the header
    EXPECT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(reader.LastReport().unhandled, 0);  // nothing of the preview was read
}

TEST(PsImport, AnIllustratorGroupStillOpenAtThePageTrailerIsKept)
{
    ScopedGroupMaker groups;
    SDoc doc;
    ImportText(doc,
               "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%EndComments\n%%BeginSetup\n%%EndSetup\n"
               "*u 0 0 m 72 0 l 72 72 l f 0 0 m 36 0 l 36 36 l f\n%%PageTrailer\n*U\n",
               "open.ai", "AI");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    auto* root = dynamic_cast<PsTestGroup*>(doc.m_elements.front());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->m_children.size(), 1u);
    EXPECT_EQ(dynamic_cast<PsTestGroup*>(root->m_children[0])->m_children.size(), 2u);
}

}  // namespace import_test

namespace import_test {

// An EPS file without the setup end of Illustrator and CorelDRAW files is
// read from the end of its page setup when it has one; without either it
// brings nothing; with both, the setup end decides as before.
TEST(PsImport, AnEpsWithoutSetupEndIsReadFromTheEndOfItsPageSetup)
{
    const std::string top = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: GPL Ghostscript 10000 (eps2write)\n%%EndComments\n";
    const struct Case {
        const char* what;
        std::string text;
        const char* name;
        bool headerEnded;
        std::size_t elements;
    } cases[] = {
        {"page setup end only", top + "%%Page: 1 1\n%%BeginPageSetup\n%%EndPageSetup\n" + kTriangle, "page.eps", true, 1},
        {"page setup end, CR LF", top + "%%Page: 1 1\r\n%%BeginPageSetup\r\n%%EndPageSetup\r\n" + kTriangle, "page.eps",
         true, 1},
        {"no end at all", top + "%%Page: 1 1\n" + kTriangle, "page.eps", false, 0},
        // The triangle before the setup end is part of the header.
        {"both ends", top + "%%EndPageSetup\n" + kTriangle + "%%EndSetup\n", "page.eps", true, 0},
        // An Illustrator file keeps its own rule.
        {"an Illustrator file", top + "%%EndPageSetup\n" + kTriangle, "page.ai", false, 0},
    };
    for (const Case& c : cases) {
        SDoc doc;
        const PsImportReport r = ImportText(doc, c.text, c.name, "AI");
        EXPECT_EQ(r.headerEnded, c.headerEnded) << c.what;
        EXPECT_EQ(doc.m_elements.size(), c.elements) << c.what;
    }
}

}  // namespace import_test
