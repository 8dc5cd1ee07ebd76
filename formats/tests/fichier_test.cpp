// The file reader base: opening, the character classes and stop characters
// of the number scanner, the pen table and the progress window.

#include <gtest/gtest.h>

#include <fstream>

#include "document/services.h"
#include "formats/fichier_imp.h"
#include "formats/tests/ps_support.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace fichier_test {

namespace {

struct LogApp : DocApp {
    std::vector<std::string> lines;
    void LogError(const CString& message) override { lines.push_back(message.str()); }
};

// The HPGL-like readers accept no comma in numbers.
class NoCommaReader : public CFichierImp {
public:
    using CFichierImp::CFichierImp;
    int IsNumberChar(char c) override { return c == ',' ? 0 : CFichierImp::IsNumberChar(c); }
};

}  // namespace

// The log's line is in the program's language, as the message is.
TEST(FichierImp, AFileThatCannotBeOpenedIsToldOnceAndLogged)
{
    LogApp app;
    SetDocApp(&app);
    const CString was = GetStringLanguage();
    const std::string path = OutputPath("missing-folder") + "/none.plt";
    for (const auto& [language, logged] :
         {std::pair{"fr", "Impossible d'ouvrir le fichier "}, std::pair{"en", "Cannot open the file "}}) {
        SCOPED_TRACE(language);
        SetStringLanguage(language);
        ScopedMessageRecorder messages;
        app.lines.clear();
        CFichierImp reader(std::filesystem::path(path), 1);
        EXPECT_FALSE(reader.IsOpen());
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_GE(messages.Last().text.Find(CStringFromPath(path)), 0) << messages.Last().text.GetString();
        ASSERT_EQ(app.lines.size(), 1u);
        // The log line is a program text: the path in it is Windows-1252 like the message's.
        EXPECT_EQ(app.lines[0], logged + CStringFromPath(path).str() + ". Code " + messages.Last().text.str());
        char c;
        EXPECT_FALSE(reader.ReadChar(c));
    }
    SetStringLanguage(was);
    SetDocApp(nullptr);
}

TEST(FichierImp, CharacterClassesStopsAndPens)
{
    CFichierImp base;
    EXPECT_FALSE(base.IsOpen());
    for (const char* stop : {"P", "C", ";", "S"})
        EXPECT_EQ(base.IsNotStopChar(stop), 0) << stop;
    for (const char* other : {"p", "c", "s", ",", " ", "\n"})
        EXPECT_EQ(base.IsNotStopChar(other), 1) << other;
    EXPECT_EQ(base.IsNumberChar(','), 1);
    EXPECT_EQ(base.IsNumberChar('/'), 0);
    EXPECT_EQ(base.IsNumberChar(static_cast<char>(0xB2)), 0);  // bytes from 128 up never are
    NoCommaReader hpgl;
    EXPECT_EQ(hpgl.IsNumberChar(','), 0);
    EXPECT_EQ(hpgl.IsNumberChar('-'), 1);
    EXPECT_LT(base.CompareToken("A", "B"), 0);
    EXPECT_EQ(base.CompareToken("ab", "ab"), 0);
    EXPECT_EQ(CFichierImp::TrimLeading("  \tLINE "), "LINE ");
    EXPECT_EQ(base.PointFrom(RECT{1, 2, 3, 4}, 7, -8), CPoint(7, -8));

    EXPECT_EQ(CFichierImp::PenIndexFromColor(RGB(0, 0, 0)), 13);
    EXPECT_EQ(CFichierImp::PenColorFromIndex(13), RGB(0, 0, 0));
    EXPECT_EQ(CFichierImp::PenColorFromIndex(0), RGB(0, 0, 0));
    EXPECT_EQ(CFichierImp::PenColorFromIndex(17), RGB(0, 0, 0));
    EXPECT_EQ(CFichierImp::PenIndexFromColor(RGB(1, 2, 3)), 0);
    for (int pen = 1; pen <= 16; ++pen)
        EXPECT_EQ(CFichierImp::PenIndexFromColor(CFichierImp::PenColorFromIndex(pen)), pen);
    EXPECT_EQ(CFichierImp::PenColorFromIndex(2), RGB(255, 0, 0));
    EXPECT_EQ(CFichierImp::PenColorFromIndex(15), RGB(192, 192, 192));
}

TEST(FichierImp, TheNumberScannerStopsAtItsStopCharacters)
{
    const std::string path = OutputPath("scan.plt");
    std::ofstream(path, std::ios::binary) << "12,5 -3.5\r\n7x8;PD1,2";
    struct Case {
        bool commas;
        std::vector<std::string> numbers;
    } cases[] = {
        {true, {"12,5", "-3.5", "7", "8"}},  // the base takes a comma as part of a number
        {false, {"12", "5", "-3.5", "7", "8"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFichierImp> reader = c.commas ? std::make_unique<CFichierImp>(std::filesystem::path(path), 1)
                                                       : std::make_unique<NoCommaReader>(std::filesystem::path(path), 1);
        ASSERT_TRUE(reader->IsOpen());
        bool more = true;
        char stop = 0;
        std::vector<std::string> got;
        reader->ScanNumbers(more, stop, [&](const std::string& n) { got.push_back(n); });
        EXPECT_EQ(got, c.numbers);
        EXPECT_TRUE(more);
        EXPECT_EQ(stop, ';');  // left for the caller
        got.clear();
        reader->ScanNumbers(more, stop, [&](const std::string& n) { got.push_back(n); });
        EXPECT_EQ(stop, 'P');
        reader->ScanNumbers(more, stop, [&](const std::string& n) { got.push_back(n); });
        EXPECT_FALSE(more);  // "D1,2" then the end of the file
        EXPECT_EQ(got.back(), c.commas ? "1,2" : "2");
    }
}

TEST(FichierImp, TextModeAndTheProgressWindow)
{
    int shown = 0, closed = 0;
    struct Window : FileProgressWindow {
        int* closed;
        explicit Window(int* c) : closed(c) {}
        ~Window() override { ++*closed; }
    };
    SetFileProgressFactory([&](void*) {
        ++shown;
        return std::make_unique<Window>(&closed);
    });
    const std::string path = OutputPath("text.txt");
    {
        CFichierImp writer(std::filesystem::path(path), 0);
        writer.ShowProgress();
        EXPECT_TRUE(writer.ProgressShown());
        writer.WriteString("one\ntwo\n");
        writer.CloseProgress();
        EXPECT_TRUE(writer.CommitFile());
        writer.ShowProgress();  // taken down with the writer
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(closed, 2);
    SetFileProgressFactory(nullptr);
    EXPECT_EQ(ReadFileText(path), "one\r\ntwo\r\n");
    CFichierImp reader(std::filesystem::path(path), 1);
    std::string read;
    for (char c; reader.ReadChar(c);)
        read.push_back(c);
    EXPECT_EQ(read, "one\ntwo\n");
}

}  // namespace fichier_test
