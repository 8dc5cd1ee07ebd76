// The Web bar's first button: the selection written as a large and a small
// picture named after the last export, the drawing left as it was.
#include <gtest/gtest.h>

#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/shell/error_log.h"
#include "app/bitmap/web_pictures_command.h"
#include "app/testing/drawing_window.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/profile.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

struct WebBarWindow : ::testing::Test {
  DrawingWindow d{"web_pictures"};
  QToolButton* button = nullptr;

  void SetUp() override {
    d.frame->ShowControlBar(Bar::kWeb, true);
    QToolBar* bar = d.frame->ToolBar(Bar::kWeb);
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == cmd::kWebPictures) button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_NE(button, nullptr);
  }

  EPath* Square(int x, int y, int side, bool selected) {
    auto* p = new EPath(CRect(x, y, x + side, y + side));
    p->SetBrushColor(RGB(200, 0, 0), 0);
    p->SetBrushStyle(0, 0);
    p->Select(selected ? TRUE : FALSE);
    d.doc->AddElement(p, true);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    return p;
  }

  void Press() {
    d.frame->Commands().UpdateAll();
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
};

imaging::ImageFileInfo Info(const fs::path& file) {
  imaging::ImageFileInfo info;
  EXPECT_EQ(imaging::ReadImageInfo(file, info), imaging::CodecError::None) << file;
  return info;
}

}  // namespace

TEST_F(WebBarWindow, TheButtonHasItsPictureAndTips) {
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->toolTip(), "Images pour internet");
  EXPECT_TRUE(fs::exists(ProgramDataDir() / "icons" / "33365.svg"));
}

TEST_F(WebBarWindow, WritesBigAndSmallPicturesAndLeavesTheDrawingAsItWas) {
  // Half an inch: drawn sixteen times larger, about eight inches at 100 dpi.
  Square(10000, 10000, 5000, true);
  Square(40000, 10000, 5000, false);
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  const int undoStep = d.doc->m_undoStep;
  const fs::path last = d.box.dir / "sign.png";
  WriteProfileString("Preference", "LastExportName", CStringFromPath(last).GetString());
  ScopedMessageRecorder messages;
  Press();
  EXPECT_EQ(messages.Count(), 0u);
  const fs::path big = d.box.dir / "sign_Big.bmp", small = d.box.dir / "sign_Small.bmp";
  ASSERT_TRUE(fs::exists(big));
  ASSERT_TRUE(fs::exists(small));
  const imaging::ImageFileInfo bigInfo = Info(big), smallInfo = Info(small);
  EXPECT_EQ(bigInfo.format, imaging::ImageFormat::Bmp);  // whatever the remembered name's extension
  EXPECT_EQ(smallInfo.format, imaging::ImageFormat::Bmp);
  // The picture of about eight inches at 100 dpi, halved for the large file
  // (10 more pixels on each side), divided by four again for the small one.
  EXPECT_GT(bigInfo.width, 395);
  EXPECT_LT(bigInfo.width, 430);
  EXPECT_EQ(bigInfo.height, bigInfo.width);  // a square stays square
  EXPECT_NEAR(bigInfo.width - 20, 4 * (smallInfo.width - 20), 6);
  EXPECT_FALSE(fs::exists(d.box.dir / "sign.png"));
  // The user's drawing is still there as drawn: nothing replaced, no step to undo.
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, undoStep);
  EXPECT_FALSE(d.doc->IsModified());
}

// Both failures are told and logged in the program's language: an English
// user reads "Error exporting the BMP file" in the log, not the French line.
TEST_F(WebBarWindow, ANameWithoutADotWritesNothingAndSaysSo) {
  Square(10000, 10000, 30000, true);
  WriteProfileString("Preference", "LastExportName", CStringFromPath(d.box.dir / "nodot").GetString());
  struct Language {
    const char* code;
    const char* told;    // Windows-1252
    const char* logged;  // Windows-1252
  };
  for (const Language& l : {Language{"fr", "Op\xE9ration non-r\xE9ussie.", "Erreur lors de l'exportation BMP du fichier . Code "},
                            Language{"en", "Operation has failed.", "Error exporting the BMP file . Code "}}) {
    SCOPED_TRACE(l.code);
    LanguageForScope speaking(l.code);
    std::size_t logged = 0;
    {
      std::ifstream log(ErrorLog::File(), std::ios::binary);
      logged = std::vector<char>((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>()).size();
    }
    ScopedMessageRecorder messages;
    Press();
    ASSERT_EQ(messages.Count(), 2u);  // the large and the small file
    EXPECT_EQ(std::string(messages.Last().text.GetString()), l.told);
    for (const auto& entry : fs::directory_iterator(d.box.dir))
      EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();
    // Both failures are in the error log, and nothing in the other language.
    std::ifstream log(ErrorLog::File(), std::ios::binary);
    const std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_GT(all.size(), logged);
    const std::vector<std::uint8_t> bytes(all.begin() + static_cast<long>(logged), all.end());
    std::size_t count = 0, lines = 0;
    std::string line;
    // Each entry's own lines (date, version, the rule under it) aside.
    for (std::size_t at = 0; at < bytes.size() && DecodeLogLine(bytes, at, line);) {
      if (line.rfind("---", 0) == 0) continue;
      ++lines;
      if (line.find(l.logged) != std::string::npos) ++count;
    }
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(lines, 2u);
  }
}
