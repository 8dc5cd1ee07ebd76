// The web page beside an exported image: written where the chosen file is,
// whatever letters the folder's name holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "formats/tests/files_support.h"
#include "formats/web_page.h"

namespace fs = std::filesystem;

TEST(WebPage, ThePageIsWrittenInTheChosenFolderWhateverItsLetters)
{
    // The page path is the file name the user chose, in UTF-8: letters of
    // Windows-1252 and letters beyond it.
    const fs::path web = ScratchPath("web");
    fs::remove_all(web);
    const std::set<std::string> folders = {"site", "Site été", "Œuvres ça", "Σχέδια"};
    for (const std::string& name : folders) {
        fs::create_directories(web / name);
        const std::string page = (web / name / "Web.html").string();
        ASSERT_TRUE(WriteWebPage(page, "Images\\Web.jpg", 10, 20, 3, 4, RGB(0, 0, 255), 104, 0)) << name;
        const std::string text = ReadBytes(page);
        EXPECT_NE(text.find("<BODY BGCOLOR=#0000FF>\r\n<IMG SRC= Images/Web.jpg HEIGHT=10 WIDTH=20 ALIGN=TOP BORDER=0 "
                            "HSPACE=3 VSPACE=4>\r\n"),
                  std::string::npos)
            << name << ": " << text;
    }
    // Nothing was made under another spelling of a folder.
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(web))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, folders);
}

TEST(WebPage, AFolderThatIsNotThereIsAPageNotWritten)
{
    const fs::path missing = fs::path(ScratchPath("web-missing")) / "été";
    fs::remove_all(missing.parent_path());
    EXPECT_FALSE(WriteWebPage((missing / "Web.html").string(), "Images/Web.jpg", 1, 1, 0, 0, 0, 104, 0));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}
