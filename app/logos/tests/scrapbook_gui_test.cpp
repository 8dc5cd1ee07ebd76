// The shape-library buttons of the clip-art bar open the logo picker on a
// group file of the logo library: a click on a logo (or its key) puts it in
// the drawing, where it is saved and reopened; a missing or damaged group
// file is told, never shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/shell/bars.h"
#include "app/shell/command_pictures.h"
#include "app/logos/logo_shape_commands.h"
#include "app/logos/scrapbook_dialog.h"
#include "app/testing/editing_window.h"
#include "logos/logo_library.h"
#include "logos/tests/logo_support.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "app/testing/text_in_language.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// The pictures folder is created and handed to the logo library before a test writes anything, so
// a group file saved by WriteGroup lies in the folder the library was started with.
struct ShapeLibraryWindow : EditingWindow {
  explicit ShapeLibraryWindow(const char* name) : EditingWindow(name, true) {
    fs::create_directories(Folders().pictures);
    logos::InitLogoLibrary(Folders().pictures);
  }
  // A group file of n logos in the library folder.
  void WriteGroup(const char* file, int n) {
    // A failed ASSERT in a helper ends only the helper and marks the test as failed; the test body
    // goes on after the call.
    auto g = logotest::MakeGroup(n);
    ASSERT_TRUE(g->SaveGroupFile(Folders().pictures / file, true));
  }
  // The trigger returns only after a picker opened by the button has closed again, so a WhenModal
  // handler has to be set up before Press is called. The events still queued are then handled
  // before the test looks at the drawing.
  void Press(CommandId id) {
    QAction* button = BarButton(Bar::kClipArt, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->trigger();
    QApplication::processEvents();
  }
  // The element added last, with its colour and its normalised bounds.
  SElem* Last() const {
    // Null when the drawing has no live element, which is why the tests check the result before
    // they read its colour or bounds.
    auto live = Live();
    return live.empty() ? nullptr : live.back();
  }
};

// A null element or one that is not an EPath gives CLR_INVALID, so a comparison with a logo colour
// fails instead of crashing.
COLORREF FillOf(SElem* e) {
  auto* p = dynamic_cast<EPath*>(e);
  return p ? p->m_brush.lbColor : CLR_INVALID;
}

// The corners are put in order, so left and top are the smaller coordinates whichever way round
// GetBounds delivers them.
CRect Bounds(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  return CRect(std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
               std::max(b.top, b.bottom));
}

}  // namespace

TEST(ShapeLibrary, EveryButtonOfTheBarHasItsPictureAndTips) {
  ShapeLibraryWindow w("shape_library_buttons");
  for (const ShapeLibraryCommand& c : ShapeLibraryCommands()) {
    QAction* button = w.BarButton(Bar::kClipArt, c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_TRUE(HasCommandPicture(c.id)) << c.id;
    EXPECT_FALSE(button->icon().isNull()) << c.id;
    EXPECT_FALSE(button->toolTip().isEmpty()) << c.id;
    for (const char* language : {"fr", "en"}) {
      const std::string text = TextIn(language, c.id);
      // One string holds both texts, the prompt before the line break and the tip after it.
      EXPECT_NE(text.find('\n'), std::string::npos) << language << " " << c.id << ": prompt and tip";
    }
  }
  // Skipping one past the first line break leaves the tip alone. Without a line break, npos + 1
  // wraps to 0 and the whole text would be compared.
  EXPECT_EQ(TextIn("en", cmd::kShapeLibraryLabels).substr(TextIn("en", cmd::kShapeLibraryLabels).find('\n') + 1),
            "Label");
}

TEST(ShapeLibrary, AClickOnALogoPutsItInTheDrawingWhichSavesAndReopens) {
  ShapeLibraryWindow w("shape_library_pick");
  // Six logos at four a page make two pages, the second only half filled. This lets the test see
  // both the page turn and the empty places.
  w.WriteGroup("Shapes.pic", 6);
  // A real tool is chosen first, since with the null tool already current nobody could tell
  // whether the picker brings the old tool back.
  w.Choose(kRectangleTool);
  const int toolBefore = GetCurrentToolId();
  ASSERT_NE(toolBefore, kToolNull);
  int toolWhileOpen = -1;
  QString title, pageText;
  // Starts as true so that the later check for false fails if the handler never ran.
  bool previousEnabled = true;
  QImage page1, page2;
  // The handler runs while the picker is open inside Press. It only collects most of what it sees
  // in locals, which are checked once the picker has closed.
  WhenModal<Scrapbook>([&](Scrapbook* picker) {
    toolWhileOpen = GetCurrentToolId();
    title = picker->windowTitle();
    // A window not on screen yet is not painted by repaint(): its page
    // would still be the empty picture it starts with.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
    picker->PageWidget()->repaint();
    page1 = picker->PageWidget()->Picture();
    previousEnabled = picker->PreviousButton()->isEnabled();
    QTest::mouseClick(picker->NextButton(), Qt::LeftButton);
    pageText = picker->PageLabel()->text();
    picker->PageWidget()->repaint();
    page2 = picker->PageWidget()->Picture();
    // Upper right of page 2: logo 6.
    const QSize s = picker->PageWidget()->size();
    // Three quarters across and one quarter down is the middle of the upper right place in the
    // grid of two by two. On page 2 that is the second logo, number 6, whose colour has index 5.
    QTest::mouseClick(picker->PageWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(s.width() * 3 / 4, s.height() / 4));
  });
  w.Press(cmd::kShapeLibraryShapes);
  EXPECT_EQ(toolWhileOpen, kToolNull) << "the null tool while the picker is open";
  EXPECT_EQ(GetCurrentToolId(), toolBefore) << "the tool comes back";
  EXPECT_TRUE(title.contains("Shapes.pic")) << title.toStdString();
  EXPECT_FALSE(previousEnabled);
  EXPECT_TRUE(pageText.contains("2 / 2")) << pageText.toStdString();
  // The pages show their logos: page 1 logos 1..4, page 2 logos 5 and 6.
  auto has = [](const QImage& img, COLORREF c) {
    // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the colour is rebuilt
    // channel by channel before it is compared with pixels.
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
    return false;
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(has(page1, logotest::LogoColour(i)), i < 4) << "page 1, logo " << i + 1;
    EXPECT_EQ(has(page2, logotest::LogoColour(i)), i >= 4) << "page 2, logo " << i + 1;
  }

  SElem* added = w.Last();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(FillOf(added), logotest::LogoColour(5)) << "logo 6";
  // With y growing upwards in the drawing, the smaller y, held in top, is the lower edge. Left and
  // top at 0 therefore put the lower left corner at the origin.
  const CRect b = Bounds(added);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0) << "lower left corner at the origin";
  EXPECT_EQ(b.right - b.left, 12000 + 2000 * 2 - 2000) << "logo 6 keeps its size";
  EXPECT_TRUE(added->IsSelected());

  // A second document reads the file back, so colour and bounds come from what was saved and not
  // from the element still in memory.
  SDoc reopened;
  const fs::path file = w.box.dir / "logo.ovn";
  ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string().c_str())));
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string().c_str())));
  SElem* back = nullptr;
  // The last element not erased wins, the counterpart of what Last gives for the open drawing.
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased) back = e;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(FillOf(back), logotest::LogoColour(5));
  EXPECT_EQ(Bounds(back), b);
}

TEST(ShapeLibrary, KeysPickOnThePageAndUndoTakesTheLogoBack) {
  ShapeLibraryWindow w("shape_library_keys");
  w.WriteGroup("etiquettes.pic", 4);
  // Taken before the logo goes in, as the state that undo has to bring back.
  const auto before = w.doc->StoreToBytes();
  WhenModal<Scrapbook>([](Scrapbook* picker) { QTest::keyClick(picker, Qt::Key_C, Qt::ShiftModifier); });
  w.Press(cmd::kShapeLibraryLabels);
  SElem* added = w.Last();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(FillOf(added), logotest::LogoColour(2)) << "C: lower left, logo 3";
  w.UndoRedoUndo(before, "logo from the labels");
}

TEST(ShapeLibrary, MissingOrDamagedGroupFilesAreToldNotShown) {
  ShapeLibraryWindow w("shape_library_missing");
  // This file exists but holds only ten bytes, while Corner.pic is never written. The two cases
  // thus cover a damaged file and a missing one, each with its own message number.
  logotest::WriteBytes(Folders().pictures / "Shape3d.pic", {2, 0, 0, 0, 0, 0, 0, 0, 9, 9});
  struct Case {
    CommandId id;
    const char* file;
    unsigned message;
  } cases[] = {{cmd::kShapeLibraryCorners, "Corner.pic", 962002}, {cmd::kShapeLibraryRelief, "Shape3d.pic", 962003}};
  w.Choose(kRectangleTool);
  const int toolBefore = GetCurrentToolId();
  for (const Case& c : cases) {
    // A new recorder for each case starts its count at zero, so exactly one message must come from
    // this press.
    ScopedMessageRecorder messages;
    const auto before = w.doc->StoreToBytes();
    w.Press(c.id);
    ASSERT_EQ(messages.Count(), 1u) << c.file;
    const std::string text = messages.Last().text.ToUtf8();
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    std::string expected = LoadStringId(c.message).ToUtf8();
    // The file name takes the place of %s, so only the fixed text before it can be compared with
    // the message shown.
    expected = expected.substr(0, expected.find("%s"));
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_EQ(GetCurrentToolId(), toolBefore);
  }
}

TEST(ShapeLibrary, SponsorPictureOpensThePickerInTheCurrentLogoFolder) {
  ShapeLibraryWindow w("shape_library_sponsor");
  const fs::path folder = w.box.dir / "logos";
  fs::create_directories(folder);
  auto g = logotest::MakeGroup(2);
  ASSERT_TRUE(g->SaveGroupFile(folder / kSponsorFile, true));
  // The group file is written only to this folder, not to the pictures folder, so the picker can
  // show its logos only by following the current logo folder.
  logos::CurrentLogoFolder() = folder;
  QString title;
  WhenModal<Scrapbook>([&](Scrapbook* picker) {
    title = picker->windowTitle();
    QTest::keyClick(picker, Qt::Key_B, Qt::ShiftModifier);
  });
  // The command goes straight through the router here, with no button of the bar involved.
  EXPECT_TRUE(Router().Execute(cmd::kSponsorPicture));
  QApplication::processEvents();
  EXPECT_TRUE(title.contains(kSponsorFile)) << title.toStdString();
  ASSERT_NE(w.Last(), nullptr);
  // B is the second place on the page, so the logo with colour index 1 is expected.
  EXPECT_EQ(FillOf(w.Last()), logotest::LogoColour(1));
}
