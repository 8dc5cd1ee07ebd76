// File > "Gestion des couleurs" and File > "Envoyer..." through the main
// window: the drawing shown through a monitor profile and back, the profile
// keys of the set-up, and the drawing (or its selection) handed to the mail
// client as an OVN file.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/colour/color_management_dialog.h"
#include "app/path/contour_panel.h"
#include "app/file/mail_command.h"
#include "app/testing/drawing_window.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "raster/raster_settings.h"
#include "view/color_profile.h"
#include "view/tests/view_test_support.h"
#include "color/tests/gamma_profile.h"

namespace pavrino::app::testing {
namespace {

namespace fs = std::filesystem;

// A display profile with sRGB primaries and a linear response: every mid
// tone is shown darker, black and white stay.
fs::path LinearProfile(const fs::path& dir) {
  return pavrino::testing::WriteGammaProfile(dir / "linear.icc", 1.0);
}

void TypeFileName(QFileDialog* dlg, const fs::path& file) {
  auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

// What the test does in the set-up dialog.
struct Answer {
  bool enable = true;
  fs::path monitor;  // chosen through the file chooser when set
  bool cancel = false;
};

// Runs the command from the File menu and answers its dialog; gives back
// what the dialog showed when it opened.
struct Shown {
  bool enabled = false;
  std::string monitor;
};

Shown RunColorManagement(DrawingWindow& d, const Answer& a) {
  Shown shown;
  WhenModal<ColorManagementDialog>([&](ColorManagementDialog* dlg) {
    shown.enabled = dlg->EnableBox()->isChecked();
    shown.monitor = dlg->MonitorBox()->currentData().toString().toStdString();
    dlg->EnableBox()->setChecked(a.enable);
    if (!a.monitor.empty()) {
      WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileName(f, a.monitor); });
      dlg->BrowseButton(0)->click();
    }
    auto* buttons = dlg->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    if (a.cancel)
      buttons->button(QDialogButtonBox::Cancel)->click();
    else
      buttons->button(QDialogButtonBox::Ok)->click();
  });
  d.Choose(cmd::kColorManagement);
  return shown;
}

// Pixels of mid tones in the picture (any channel well away from 0 and 255).
int MidTones(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 40 && qRed(c) < 215) ++n;
    }
  return n;
}

// Pixels that came out darker in `after` than in `before`, and pixels that
// came out lighter.
std::pair<int, int> DarkerLighter(const QImage& before, const QImage& after) {
  int darker = 0, lighter = 0;
  for (int y = 0; y < before.height(); y += 2)
    for (int x = 0; x < before.width(); x += 2) {
      const int b = qGray(before.pixel(x, y)), a = qGray(after.pixel(x, y));
      if (a + 8 < b) ++darker;
      if (a > b + 8) ++lighter;
    }
  return {darker, lighter};
}

std::string ProfileText(const char* key) {
  return std::string(GetProfileString("Preference", key, "<none>").GetString());
}

EPath* AddGreySquare(SDoc& doc, int x, int y, int side) {
  EPath* p = MakeSquare(x, y, side);
  p->SetBrushStyle(BS_SOLID, 0);
  p->SetBrushColor(RGB(128, 128, 128), 0);
  doc.AddElement(p, false);
  return p;
}

TEST(ColorManagementInTheWindow, AMonitorProfileChangesWhatTheViewShowsAndOffBringsItBack) {
  DrawingWindow d("color_icm_view");
  SetColorProfileSwitch(false);
  AddGreySquare(*d.doc, 20000, 20000, 40000);
  d.view->RedrawAll();
  const QImage before = d.Picture();
  ASSERT_GT(MidTones(before), 200);
  const fs::path profile = LinearProfile(d.box.dir);

  ScopedMessageRecorder messages;
  // Switch off: the dialog opens disabled.
  Shown shown = RunColorManagement(d, {true, profile});
  EXPECT_FALSE(shown.enabled);
  EXPECT_TRUE(ColorProfileSwitch());
  EXPECT_EQ(d.doc->m_colorMatch.flags, 0u);
  EXPECT_EQ(d.doc->m_colorMatch.monitorProfile, profile.string());
  // The keys of the set-up, exactly so named.
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfile", -1), 1u);
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfiledwFlags", -1), 0u);
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfileRender", -1), 0u);
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfileProofingIntent", -1), 0u);
  EXPECT_EQ(ProfileText("UseColorProfilestMonitorProfile"), profile.string());
  EXPECT_EQ(ProfileText("UseColorProfilestPrinterProfile"), "");
  EXPECT_EQ(ProfileText("UseColorProfileststTargetProfile"), "");

  const QImage managed = d.Picture();
  const auto [darker, lighter] = DarkerLighter(before, managed);
  EXPECT_GT(darker, MidTones(before) / 2);
  EXPECT_EQ(lighter, 0);
  // The back buffer keeps the drawing's own colours: only the screen changes.
  EXPECT_EQ(d.view->BackBuffer().copy(0, 0, before.width(), before.height()).convertToFormat(QImage::Format_RGB32),
            before.convertToFormat(QImage::Format_RGB32));

  // Again: now on, it opens enabled on the saved profile; disabled, the
  // picture is back and only the switch is written.
  shown = RunColorManagement(d, {false, {}});
  EXPECT_TRUE(shown.enabled);
  EXPECT_EQ(shown.monitor, profile.string());
  EXPECT_FALSE(ColorProfileSwitch());
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfile", -1), 0u);
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfiledwFlags", -1), 0u);
  EXPECT_EQ(ProfileText("UseColorProfilestMonitorProfile"), profile.string());
  EXPECT_EQ(d.Picture(), before);
  EXPECT_EQ(messages.Count(), 0u);
}

TEST(ColorManagementInTheWindow, AMissingOrUnreadableProfileLeavesTheColoursAndSaysNothing) {
  DrawingWindow d("color_icm_bad");
  SetColorProfileSwitch(true);
  AddGreySquare(*d.doc, 20000, 20000, 40000);
  d.view->RedrawAll();
  const QImage before = d.Picture();
  const fs::path garbage = d.box.dir / "garbage.icc";
  std::ofstream(garbage, std::ios::binary) << "not a colour profile at all";
  const fs::path cmyk = d.box.dir / "cmyk.icc";
  {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);  // not a display profile
    cmsSaveProfileToFile(lab, cmyk.string().c_str());
    cmsCloseProfile(lab);
  }
  ScopedMessageRecorder messages;
  for (const fs::path& bad : {garbage, cmyk}) {
    RunColorManagement(d, {true, bad});
    EXPECT_TRUE(ColorProfileSwitch()) << bad;
    EXPECT_EQ(d.doc->m_colorMatch.monitorProfile, bad.string());
    EXPECT_EQ(d.Picture(), before) << bad;
  }
  // A profile that goes away after being chosen.
  const fs::path gone = LinearProfile(d.box.dir);
  RunColorManagement(d, {true, gone});
  EXPECT_NE(d.Picture(), before);
  fs::remove(gone);
  d.view->update();
  EXPECT_EQ(d.Picture(), before);
  // The empty name: on, but nothing to match with.
  d.doc->m_colorMatch.monitorProfile.clear();
  d.view->update();
  EXPECT_EQ(d.Picture(), before);
  EXPECT_EQ(messages.Count(), 0u);
}

TEST(ColorManagementInTheWindow, CancelKeepsTheSavedChoiceAndTheSwitch) {
  DrawingWindow d("color_icm_cancel");
  const fs::path profile = LinearProfile(d.box.dir);
  SetColorProfileSwitch(false);
  RunColorManagement(d, {true, profile});
  ASSERT_TRUE(ColorProfileSwitch());
  const QImage managed = d.Picture();
  // Cancel with the switch on: the saved set-up stays in force.
  const Shown shown = RunColorManagement(d, {false, {}, true});
  EXPECT_TRUE(shown.enabled);
  EXPECT_TRUE(ColorProfileSwitch());
  EXPECT_EQ(GetProfileInt("Preference", "UseColorProfile", -1), 1u);
  EXPECT_EQ(ProfileText("UseColorProfilestMonitorProfile"), profile.string());
  EXPECT_EQ(d.Picture(), managed);
  // A second drawing window shows its drawing unmanaged until the command
  // ran for it, even with the switch on.
  WhenModal<CNouvelleJob>([](CNouvelleJob* dlg) { dlg->accept(); });
  d.app.OnNewDrawing();
  QApplication::processEvents();
  CChildFrame* second = d.frame->ActiveChild();
  ASSERT_NE(second, d.child);
  SDoc& other = static_cast<SDocDocument&>(second->Document()).Doc();
  EXPECT_EQ(other.m_colorMatch.flags, ColorMatchSetup::kDisabled);
  EXPECT_FALSE(ScreenColorMatch(second->DrawingView()->View()).on);
  second->Document().SetModified(false);
}

// Sets an environment variable for a test and puts the old value back.
struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The user's profile folders are searched in their sub-folders too, for
// ".icc" and ".icm" in any case, each file once, sorted by file name.
TEST(ColorManagementProfiles, TheUsersFoldersAreSearchedEachProfileOnceByName) {
  DrawingWindow d("color_icm_scan");
  const fs::path data = d.box.dir / "data", home = d.box.dir / "home";
  fs::create_directories(data / "icc" / "vendor");
  fs::create_directories(home / ".color" / "icc");
  const fs::path linear = LinearProfile(data / "icc");
  fs::copy_file(linear, data / "icc" / "vendor" / "b-proof.ICM");
  fs::copy_file(linear, home / ".color" / "icc" / "a-screen.icc");
  std::ofstream(data / "icc" / "notes.txt") << "not a profile";
  fs::create_symlink(data / "icc" / "linear.icc", data / "icc" / "vendor" / "same-as-linear.icc");
  const ScopedEnv xdg("XDG_DATA_HOME", data.string());
  const ScopedEnv homeVar("HOME", home.string());

  std::vector<std::string> mine;
  for (const fs::path& p : FindColorProfiles())
    if (p.string().rfind(d.box.dir.string(), 0) == 0) mine.push_back(p.filename().string());
  EXPECT_EQ(mine, (std::vector<std::string>{"a-screen.icc", "b-proof.ICM", "linear.icc"}));
}

// The set-up dialog walks the profile folders once as it opens, and its
// three boxes offer the same profiles.
TEST(ColorManagementInTheWindow, TheDialogScansTheProfileFoldersOnceForItsThreeBoxes) {
  DrawingWindow d("color_icm_scan_once");
  const fs::path data = d.box.dir / "data";
  fs::create_directories(data / "icc");
  const fs::path linear = LinearProfile(data / "icc");
  fs::copy_file(linear, data / "icc" / "proof.icm");
  const ScopedEnv xdg("XDG_DATA_HOME", data.string());
  const auto saved = ColorProfileScan();
  int scans = 0;
  ColorProfileScan() = [&scans] {
    ++scans;
    return FindColorProfiles();
  };
  std::vector<std::vector<std::string>> offered;
  WhenModal<ColorManagementDialog>([&](ColorManagementDialog* dlg) {
    for (QComboBox* box : {dlg->MonitorBox(), dlg->PrinterBox(), dlg->TargetBox()}) {
      std::vector<std::string> paths;
      for (int i = 0; i < box->count(); ++i) paths.push_back(box->itemData(i).toString().toStdString());
      offered.push_back(paths);
    }
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  d.Choose(cmd::kColorManagement);
  ColorProfileScan() = saved;

  EXPECT_EQ(scans, 1);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[1], offered[0]);
  EXPECT_EQ(offered[2], offered[0]);
  for (const fs::path& p : {linear, data / "icc" / "proof.icm"})
    EXPECT_NE(std::find(offered[0].begin(), offered[0].end(), p.string()), offered[0].end()) << p;
  EXPECT_EQ(offered[0].front(), "");  // "none" first
}

TEST(ColorManagementInTheWindow, TheContourColourCubeIsShownThroughTheDrawingsMatchingAndPicksItsOwnColours) {
  DrawingWindow d("color_icm_cube");
  SetColorProfileSwitch(false);  // a preview is matched whatever the switch
  ContourColourCube cube;
  cube.activeView = [&] { return d.view; };
  COLORREF picked = 0;
  cube.picked = [&](COLORREF c) { picked = c; };
  // A mid-tone pixel of the cube.
  const QImage& own = cube.Picture();
  QPoint at(-1, -1);
  for (int y = 0; y < own.height() && at.x() < 0; ++y)
    for (int x = 0; x < own.width(); ++x) {
      const QColor c = own.pixelColor(x, y);
      if (c.alpha() == 255 && c.red() > 100 && c.red() < 160 && c.blue() > 100 && c.blue() < 160) {
        at = QPoint(x, y);
        break;
      }
    }
  ASSERT_GE(at.x(), 0);
  const QColor original = own.pixelColor(at);
  EXPECT_EQ(cube.grab().toImage().pixelColor(at), original);
  d.doc->m_colorMatch.flags = 0;
  d.doc->m_colorMatch.monitorProfile = LinearProfile(d.box.dir).string();
  const QColor shown = cube.grab().toImage().pixelColor(at);
  EXPECT_LT(shown.red(), original.red() - 30);
  EXPECT_LT(shown.blue(), original.blue() - 30);
  QTest::mouseClick(&cube, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(picked, RGB(original.red(), original.green(), original.blue()));
  // The "disabled" bit: the cube as it is.
  d.doc->m_colorMatch.flags = ColorMatchSetup::kDisabled | ColorMatchSetup::kEnableProofing;
  EXPECT_EQ(cube.grab().toImage().pixelColor(at), original);
}

// A stand-in for xdg-email first on PATH: it writes its arguments, one a
// line, and a copy of the attached file, then answers with the exit code
// asked for.
struct FakeMailer {
  explicit FakeMailer(const fs::path& dir, int exitCode = 0) : bin(dir / "bin"), oldPath(qgetenv("PATH")) {
    fs::create_directories(bin);
    args = dir / "args.txt";
    copy = dir / "sent.ovn";
    std::ofstream s(bin / "xdg-email");
    s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args.string() << "'\n"
      << "[ \"$1\" = --attach ] && cp \"$2\" '" << copy.string() << "'\nexit " << exitCode << "\n";
    s.close();
    fs::permissions(bin / "xdg-email", fs::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + oldPath);
  }
  ~FakeMailer() { qputenv("PATH", oldPath); }
  std::vector<std::string> Arguments() const {
    std::vector<std::string> out;
    std::ifstream in(args);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path bin, args, copy;
  QByteArray oldPath;
};

TEST(MailInTheWindow, SendAttachesTheSelectedElementsOnlyAndKeepsTheDrawing) {
  DrawingWindow d("mail_selection");
  FakeMailer mailer(d.box.dir);
  EPath* a = AddGreySquare(*d.doc, 10000, 10000, 5000);
  EPath* b = AddGreySquare(*d.doc, 20000, 10000, 6000);
  EPath* c = AddGreySquare(*d.doc, 30000, 10000, 7000);
  EPath* erased = AddGreySquare(*d.doc, 40000, 10000, 8000);
  erased->Select(TRUE);
  erased->m_erased = 1;
  b->Select(TRUE);
  c->Select(TRUE);
  d.doc->SetModifiedFlag(FALSE);
  g_rasterUseCompression = 0;
  ScopedMessageRecorder messages;
  d.Choose(cmd::kFileSend);
  EXPECT_EQ(messages.Count(), 0u);
  const std::vector<std::string> args = mailer.Arguments();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "--attach");
  EXPECT_EQ(fs::path(args[1]).extension(), ".ovn");
  // The drawing is whole again, in its order, and marked modified.
  EXPECT_EQ(d.Live(), (std::vector<SElem*>{a, b, c}));
  EXPECT_EQ(d.doc->m_elements.size(), 4u);
  EXPECT_TRUE(d.doc->m_savedList.empty());
  EXPECT_TRUE(d.doc->IsModified());
  EXPECT_EQ(g_rasterUseCompression, 0);
  // The attachment opens with the two selected squares.
  SDoc sent;
  ASSERT_TRUE(sent.OnOpenDocument(CString(mailer.copy.string())));
  std::vector<int> widths;
  for (SElem* e : LiveElements(sent)) {
    CRect r;
    e->GetBounds(&r, FALSE);
    r.NormalizeRect();
    widths.push_back(r.Width());
  }
  EXPECT_EQ(widths, (std::vector<int>{6000, 7000}));
  g_rasterUseCompression = 1;
}

TEST(MailInTheWindow, NothingSelectedSendsEverythingAndFailuresAreTold) {
  DrawingWindow d("mail_all");
  AddGreySquare(*d.doc, 10000, 10000, 5000);
  AddGreySquare(*d.doc, 20000, 10000, 6000);
  {
    FakeMailer mailer(d.box.dir);
    ScopedMessageRecorder messages;
    d.Choose(cmd::kFileSend);
    EXPECT_EQ(messages.Count(), 0u);
    SDoc sent;
    ASSERT_TRUE(sent.OnOpenDocument(CString(mailer.copy.string())));
    EXPECT_EQ(LiveCount(sent), 2);
  }
  // The helper answers a failure: the user is told, with its code.
  {
    FakeMailer failing(d.box.dir / "failing", 3);
    ScopedMessageRecorder messages;
    EXPECT_EQ(SendDrawingByMail(*d.doc, "drawing"), MailOutcome::MailerFailed);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(std::string(messages.Last().text.GetString()).find("(xdg-email, code 3)"), std::string::npos);
  }
  // No helper at all on the path.
  {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString((d.box.dir / "empty").string()));
    ScopedMessageRecorder messages;
    EXPECT_EQ(SendDrawingByMail(*d.doc, "drawing"), MailOutcome::NoMailer);
    qputenv("PATH", path);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(std::string(messages.Last().text.GetString()).find("xdg-email"), std::string::npos);
  }
  // A drawing with nothing in it: the entry is greyed.
  for (SElem* e : d.doc->m_elements) e->m_erased = 1;
  d.frame->Commands().UpdateAll();
  QAction* send = FindMenuAction(d.frame->menuBar(), cmd::kFileSend);
  ASSERT_NE(send, nullptr);
  EXPECT_FALSE(send->isEnabled());
}

TEST(MailInTheWindow, TheAttachmentNameComesFromTheDrawingAndNeverLeavesItsFolder) {
  DrawingWindow d("mail_name");
  AddGreySquare(*d.doc, 10000, 10000, 5000);
  const std::pair<std::string, std::string> cases[] = {
      {"Enseigne", "Enseigne.ovn"}, {"", "Pavrino.ovn"}, {"../../etc/x", "_.._etc_x.ovn"}, {"a;b $(c)", "a;b $(c).ovn"}};
  for (const auto& [name, file] : cases) {
    fs::path attachment;
    ASSERT_TRUE(WriteMailAttachment(*d.doc, name, attachment)) << name;
    EXPECT_EQ(attachment.filename().string(), file) << name;
    EXPECT_TRUE(fs::is_regular_file(attachment)) << name;
    fs::remove_all(attachment.parent_path());
  }
}

}  // namespace
}  // namespace pavrino::app::testing
