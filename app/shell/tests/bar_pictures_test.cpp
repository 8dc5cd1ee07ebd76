// The bars' pictures as the user sees them: each shown button paints its own
// command's picture at its bar's size (greyed the style's way when the
// command is not available), though the program draws no picture before a
// bar is painted; and the style's standard pictures (the bars' extension
// arrows) are the style's own.
#include <gtest/gtest.h>

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/bars.h"
#include "app/shell/command_pictures.h"
#include "app/shell/main_frame.h"
#include "app/shell/standard_icons.h"
#include "app/testing/gui_support.h"
#include "platform/tests/fsync_count.h"

namespace pavrino::app {
namespace {

using testing::Quiet;
using testing::Sandbox;

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Whether the picture's opaque pixels appear, all of them, somewhere in the
// shown button.
bool ShowsPicture(const QImage& shown, const QImage& picture) {
  const QImage s = Argb(shown), p = Argb(picture);
  int opaque = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) opaque += qAlpha(p.pixel(x, y)) == 255 ? 1 : 0;
  if (opaque < 10) return false;
  for (int dy = 0; dy + p.height() <= s.height(); ++dy)
    for (int dx = 0; dx + p.width() <= s.width(); ++dx) {
      bool all = true;
      for (int y = 0; y < p.height() && all; ++y)
        for (int x = 0; x < p.width() && all; ++x)
          if (qAlpha(p.pixel(x, y)) == 255) all = s.pixel(dx + x, dy + y) == p.pixel(x, y);
      if (all) return true;
    }
  return false;
}

TEST(BarPictures, EachShownButtonPaintsItsCommandsPictureAtItsBarSizeDrawnOnlyWhenPainted) {
  Sandbox box("bar_pictures");
  const int drawnBefore = CommandPicturesDrawnByIcons();
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  int buttons = 0;
  for (const auto& info : BarTable())
    if (QToolBar* tb = f->ToolBar(info.bar))
      for (QAction* a : tb->actions()) buttons += a->isSeparator() ? 0 : 1;
  ASSERT_GE(buttons, 100);
  // Made, not painted: no picture drawn yet.
  EXPECT_EQ(CommandPicturesDrawnByIcons(), drawnBefore);

  f->Commands().UpdateAll();
  (void)f->grab();  // the window painted as it is shown
  int shown = 0, greyed = 0;
  for (const auto& info : BarTable()) {
    QToolBar* tb = f->ToolBar(info.bar);
    if (!tb || !tb->isVisible()) continue;
    for (QAction* a : tb->actions()) {
      auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a));
      if (a->isSeparator() || !button || !button->isVisible()) continue;
      const CommandId id = a->data().toUInt();
      const QSize size = tb->iconSize();
      EXPECT_EQ(size, QSize(info.imageWidth, info.imageHeight)) << id;
      QPixmap picture = QPixmap::fromImage(RenderCommandPicture(id, size));
      ASSERT_FALSE(picture.isNull()) << id;
      if (!button->isEnabled()) {
        QStyleOption opt(0);
        opt.palette = QGuiApplication::palette();
        picture = QApplication::style()->generatedIconPixmap(QIcon::Disabled, picture, &opt);
        ++greyed;
      }
      EXPECT_TRUE(ShowsPicture(button->grab().toImage(), picture.toImage())) << id << " on " << info.name;
      ++shown;
    }
  }
  EXPECT_GE(shown, 20);
  EXPECT_GE(greyed, 1);  // without a drawing, the drawing commands are greyed
  // Only what was painted was drawn: at most once per shown button and mode.
  const int drawn = CommandPicturesDrawnByIcons() - drawnBefore;
  EXPECT_GE(drawn, shown);
  EXPECT_LE(drawn, 2 * shown);
  EXPECT_LT(drawn, buttons);
  f->close();
}

TEST(BarPictures, SizesAreDrawnAsAskedUpToTheLargestTheIconWasMadeFor) {
  Sandbox box("bar_picture_sizes");
  const CommandId id = cmd::kFileNew;
  const QIcon plain = CommandPicture(id);
  ASSERT_FALSE(plain.isNull());
  const QIcon tall = CommandPicture(id, {QSize(33, 40)});
  struct Case {
    const QIcon* icon;
    QSize asked, drawn;
  };
  const Case cases[] = {
      {&plain, {16, 16}, {16, 16}}, {&plain, {24, 24}, {24, 24}}, {&plain, {20, 20}, {20, 20}},
      {&plain, {64, 64}, {32, 32}},  // never larger than its largest image
      {&plain, {40, 30}, {30, 30}},  // the square that fits
      {&tall, {33, 40}, {33, 40}},   // a bar's own size, exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.icon->actualSize(c.asked), c.drawn) << c.asked.width() << "x" << c.asked.height();
    const QImage got = Argb(c.icon->pixmap(c.asked).toImage());
    EXPECT_EQ(got, Argb(RenderCommandPicture(id, c.drawn))) << c.asked.width() << "x" << c.asked.height();
  }
  // On a screen of two pixels per point: the picture drawn with twice the pixels.
  const QPixmap dense = plain.pixmap(QSize(24, 24), 2.0);
  EXPECT_EQ(dense.size(), QSize(48, 48));
  EXPECT_EQ(dense.devicePixelRatio(), 2.0);
  EXPECT_EQ(Argb(dense.toImage()), Argb(RenderCommandPicture(id, QSize(48, 48))));
  // A command without a picture file has no icon.
  EXPECT_TRUE(CommandPicture(CommandId{4000000}).isNull());
}

// A variable set for the time of a test.
class EnvSet {
 public:
  EnvSet(const char* name, const std::string& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
    qputenv(name, QByteArray::fromStdString(value));
  }
  ~EnvSet() {
    if (had_)
      qputenv(name_, saved_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray saved_;
};

std::vector<std::filesystem::path> KeptFiles(const std::filesystem::path& cache) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(cache / "pavrino" / "pictures", ec))
    files.push_back(e.path());
  return files;
}

// The pictures drawn for the bars are kept in the user's cache folder, by
// the picture file's bytes and size (and, greyed, by the style's treatment):
// a later run reads them instead of drawing them again; a picture file that
// changed, or a kept file that is damaged, is drawn anew.
TEST(BarPictures, DrawnPicturesAreKeptForTheNextRunByTheirFilesBytes) {
  namespace fs = std::filesystem;
  Sandbox box("bar_picture_cache");
  const CommandId id = cmd::kFileNew;
  const QSize size(24, 24);
  // The program's data with a picture file of its own, that can be changed.
  const fs::path data = box.dir / "program_data";
  fs::create_directories(data / "icons");
  fs::copy_file(CommandPicturePath(id), data / "icons" / (std::to_string(id) + ".svg"));
  EnvSet dataDir("PAVRINO_DATA_DIR", data.string());
  ASSERT_EQ(CommandPicturePath(id), data / "icons" / (std::to_string(id) + ".svg"));
  const QImage drawn = Argb(RenderCommandPicture(id, size));
  ASSERT_FALSE(drawn.isNull());
  QStyleOption opt(0);
  opt.palette = QGuiApplication::palette();
  const QImage greyed =
      Argb(QApplication::style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(drawn), &opt).toImage());
  auto shown = [&](QIcon::Mode mode) { return Argb(CommandPicture(id).pixmap(size, mode).toImage()); };

  // A first run draws the pictures and keeps them, without waiting for the
  // disk: they are only a cache.
  const fs::path first = box.dir / "cache_first";
  fs::create_directories(first);
  {
    EnvSet cache("XDG_CACHE_HOME", first.string());
    fsync_count::Watch watch(first);
    EXPECT_EQ(shown(QIcon::Normal), drawn);
    EXPECT_EQ(shown(QIcon::Disabled), greyed);
    EXPECT_EQ(watch.Count(), 0);
  }
  const std::vector<fs::path> kept = KeptFiles(first);
  ASSERT_EQ(kept.size(), 2u);  // the picture and its greyed picture, no temporary beside them
  for (const fs::path& f : kept) {
    // The name's key, then the magic, the size and the premultiplied pixels.
    EXPECT_EQ(f.extension(), ".px");
    EXPECT_EQ(fs::file_size(f), 16u + 24u * 24u * 4u);
    std::ifstream in(f, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(std::string(head, 8), "PVPICT01");
    EXPECT_EQ(std::string(head + 8, 8), std::string("\x18\0\0\0\x18\0\0\0", 8));
  }

  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> change;  // done to each kept file
    bool readBack;                                     // whether the run shows what the files hold
  };
  const Case cases[] = {
      // Pixels of its own in the kept files: a run shows them, not a drawing.
      {"kept", [](const fs::path& f) {
         std::string bytes;
         {
           std::ifstream in(f, std::ios::binary);
           bytes.assign(std::istreambuf_iterator<char>(in), {});
         }
         ASSERT_GT(bytes.size(), 24u * 24u * 4u);
         std::fill(bytes.end() - 24 * 24 * 4, bytes.end(), '\xFF');
         std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
       }, true},
      // Cut short: drawn again, and kept whole again.
      {"damaged", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path cache = box.dir / (std::string("cache_") + c.name);
    fs::create_directories(cache / "pavrino" / "pictures");
    for (const fs::path& f : kept) {
      fs::copy_file(f, cache / "pavrino" / "pictures" / f.filename());
      c.change(cache / "pavrino" / "pictures" / f.filename());
    }
    EnvSet set("XDG_CACHE_HOME", cache.string());
    const QImage white = [&] {
      QImage w(size, QImage::Format_ARGB32);
      w.fill(0xFFFFFFFF);
      return w;
    }();
    EXPECT_EQ(shown(QIcon::Normal), c.readBack ? white : drawn);
    EXPECT_EQ(shown(QIcon::Disabled), c.readBack ? white : greyed);
    // Every kept file whole, as the first run wrote it.
    for (const fs::path& f : KeptFiles(cache))
      EXPECT_EQ(fs::file_size(f), fs::file_size(kept.front().parent_path() / f.filename())) << f;
  }

  // The picture file changed (the same drawing, other bytes): drawn again,
  // not taken for the one kept.
  {
    const fs::path cache = box.dir / "cache_kept";
    std::ofstream(data / "icons" / (std::to_string(id) + ".svg"), std::ios::app) << "<!-- edited -->\n";
    EnvSet set("XDG_CACHE_HOME", cache.string());
    EXPECT_EQ(shown(QIcon::Normal), drawn);
    EXPECT_EQ(KeptFiles(cache).size(), 3u);
  }
}

TEST(StandardPictures, TheBarsExtensionArrowsAreTheStylesOwnReadOnce) {
  Sandbox box("standard_pictures");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  ASSERT_TRUE(StandardIconsShared());
  // The style the program's stands in front of, made again on its own.
  auto* front = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(front, nullptr);
  std::unique_ptr<QStyle> own(QStyleFactory::create(front->baseStyle()->name()));
  ASSERT_NE(own, nullptr);
  for (QStyle::StandardPixmap kind :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton, QStyle::SP_MessageBoxWarning}) {
    QStyleOption opt;
    opt.direction = Qt::LeftToRight;
    const QIcon ours = QApplication::style()->standardIcon(kind, &opt);
    EXPECT_EQ(Argb(ours.pixmap(16, 16).toImage()), Argb(own->standardIcon(kind, &opt).pixmap(16, 16).toImage()))
        << kind;
    EXPECT_EQ(ours.actualSize(QSize(16, 16)), own->standardIcon(kind, &opt).actualSize(QSize(16, 16))) << kind;
    // Asked again by another window: the same picture, not read again.
    EXPECT_EQ(QApplication::style()->standardIcon(kind, &opt).cacheKey(), ours.cacheKey()) << kind;
  }
  // A bar too short for its buttons shows the arrow that opens the rest.
  QToolBar* bar = app.MainFrame()->ToolBar(Bar::kStandard);
  ASSERT_NE(bar, nullptr);
  bar->setFixedWidth(120);
  (void)app.MainFrame()->grab();
  QToolButton* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
  ASSERT_NE(more, nullptr);
  QStyleOption opt;
  opt.initFrom(bar);
  const QIcon arrow = own->standardIcon(bar->orientation() == Qt::Horizontal
                                            ? QStyle::SP_ToolBarHorizontalExtensionButton
                                            : QStyle::SP_ToolBarVerticalExtensionButton,
                                        &opt);
  EXPECT_EQ(Argb(more->icon().pixmap(12, 12).toImage()), Argb(arrow.pixmap(12, 12).toImage()));
  app.MainFrame()->close();
}

}  // namespace
}  // namespace pavrino::app
