#include "app/shell/command_pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/paths.h"

namespace pavrino::app {

namespace {

int g_drawnByIcons = 0;

// One renderer per file, kept: bars and menus ask for the same pictures again.
QSvgRenderer* Renderer(CommandId id) {
  // Left for the end of the program: renderers are not destroyed after the
  // application object.
  static auto* cache = new std::map<std::filesystem::path, QSvgRenderer*>;
  const std::filesystem::path path = CommandPicturePath(id);
  auto it = cache->find(path);
  if (it == cache->end()) {
    std::error_code ec;
    auto* renderer = std::filesystem::exists(path, ec) ? new QSvgRenderer(QString::fromStdString(path.string())) : nullptr;
    if (renderer && !renderer->isValid()) {
      delete renderer;
      renderer = nullptr;
    }
    it = cache->emplace(path, renderer).first;
  }
  return it->second;
}

// The whole file, or false when it cannot be read.
bool ReadWhole(const std::filesystem::path& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
  if (ok) {
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (ok && got < out->size()) {
      const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;  // an error, or the file cut short meanwhile
      else got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The pictures drawn for the bars, kept from one run to the next in the
// user's cache folder: a start reads the few pixels of the buttons it shows
// instead of parsing and drawing their SVG files. A file per picture's
// content (its bytes, not its name: an edited picture is drawn again), size
// and toolkit version, holding the premultiplied pixels as drawn.
class DrawnPictureStore {
 public:
  // The picture of that file drawn at that size (a null image when the file
  // has no picture that draws). With a treatment (a greyed picture…), that
  // treatment of the picture, kept under its own key: `treatment` names what
  // the result depends on besides the picture.
  QImage Picture(CommandId id, QSize size, std::string_view treatment = {},
                 const std::function<QImage(const QImage&)>& treat = nullptr) {
    const std::filesystem::path svg = CommandPicturePath(id);
    std::string bytes;
    if (!ReadWhole(svg, &bytes) || bytes.empty()) {
      const QImage image = RenderCommandPicture(id, size);
      return image.isNull() || !treat ? image : Premultiplied(treat(image));
    }
    char name[80];
    std::snprintf(name, sizeof name, "%016llx-%016llx-%dx%d.px",
                  static_cast<unsigned long long>(Fnv1a(bytes, Fnv1a(qVersion()))),
                  static_cast<unsigned long long>(Fnv1a(treatment)), size.width(), size.height());
    const std::filesystem::path file = Folder() / name;
    if (auto it = kept_.find(file.native()); it != kept_.end()) return it->second;
    QImage image = Read(file, size);
    if (image.isNull()) {
      image = treat ? Picture(id, size) : RenderCommandPicture(id, size);
      if (!image.isNull() && treat) image = Premultiplied(treat(image));
      if (!image.isNull() && image.size() == size) Write(file, image);
    }
    if (!image.isNull()) kept_.emplace(file.native(), image);
    return image;
  }

 private:
  static QImage Premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }

  struct Header {
    char magic[8];
    std::uint32_t width, height;
  };
  static constexpr char kMagic[8] = {'P', 'V', 'P', 'I', 'C', 'T', '0', '1'};

  static std::filesystem::path Folder() { return UserCacheDir() / "pictures"; }

  static QImage Read(const std::filesystem::path& file, QSize size) {
    std::string bytes;
    const std::size_t row = static_cast<std::size_t>(size.width()) * 4;
    if (!ReadWhole(file, &bytes) || bytes.size() != sizeof(Header) + row * static_cast<std::size_t>(size.height()))
      return QImage();
    Header h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.width != static_cast<std::uint32_t>(size.width()) ||
        h.height != static_cast<std::uint32_t>(size.height()))
      return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
      std::memcpy(image.scanLine(y), bytes.data() + sizeof h + row * static_cast<std::size_t>(y), row);
    return image;
  }

  // Written whole under another name, then renamed: a run reading it at the
  // same time sees the file complete or not at all. Not waited for on the
  // disk: a first start writes a few hundred of them, and one lost is drawn
  // again. A picture that cannot be kept is drawn again by the next run.
  static void Write(const std::filesystem::path& file, const QImage& image) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    Header h;
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = static_cast<std::uint32_t>(image.width());
    h.height = static_cast<std::uint32_t>(image.height());
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    const std::size_t row = static_cast<std::size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
    try {
      WriteBytesAtomically(file, bytes.data(), bytes.size(), SyncToDisk::kNo);
    } catch (const CFileException&) {
    }
  }

  std::unordered_map<std::string, QImage> kept_;
};

DrawnPictureStore& Store() {
  static auto* store = new DrawnPictureStore;  // images outlive the application object
  return *store;
}

// What the style's treatment of a picture depends on: the style (and the
// one it stands in front of), the palette and the mode.
std::string StyleTreatment(const QStyle* style, const QPalette& palette, QIcon::Mode mode) {
  // Asked for each greyed picture: made again only when the styles, the
  // palette or the mode changed.
  std::vector<const QStyle*> styles;
  for (const QStyle* s = style; s;) {
    styles.push_back(s);
    const auto* proxy = qobject_cast<const QProxyStyle*>(s);
    s = proxy ? proxy->baseStyle() : nullptr;
  }
  static std::vector<const QStyle*> lastStyles;
  static qint64 lastPalette = 0;
  static QIcon::Mode lastMode = QIcon::Normal;
  static std::string last;
  if (!last.empty() && styles == lastStyles && palette.cacheKey() == lastPalette && mode == lastMode) return last;
  std::string t = "mode " + std::to_string(static_cast<int>(mode));
  for (const QStyle* s : styles) t += std::string(" ") + s->metaObject()->className() + ":" + s->name().toStdString();
  for (int g = 0; g < QPalette::NColorGroups; ++g)
    for (int r = 0; r < QPalette::NColorRoles; ++r)
      t += " " + std::to_string(
                     palette.color(static_cast<QPalette::ColorGroup>(g), static_cast<QPalette::ColorRole>(r)).rgba());
  lastStyles = styles;
  lastPalette = palette.cacheKey();
  lastMode = mode;
  last = t;
  return t;
}

// A command's picture drawn when a bar, a button or a menu first paints it,
// at the size asked: the program starts without reading or drawing the
// pictures of bars that are not shown. The sizes it was made for are drawn
// exactly; another size gets the square picture that fits in it, never
// larger than the largest of those sizes (as a set of fixed images would).
class CommandPictureEngine : public QIconEngine {
 public:
  CommandPictureEngine(CommandId id, QList<QSize> sizes) : id_(id), sizes_(std::move(sizes)) {}

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return Fitted(size); }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return Drawn(Fitted(size), mode); }

  // High-density screens: asked in the screen's pixels, fitted in points and
  // drawn with the screen's pixels.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    if (scale <= 1.0) return pixmap(size, mode, state);
    QPixmap pm = Drawn(Fitted((QSizeF(size) / scale).toSize()) * scale, mode);
    pm.setDevicePixelRatio(scale);
    return pm;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QPixmap pm = scaledPixmap(rect.size() * scale, mode, state, scale);
    if (pm.isNull()) return;
    const QSize s = pm.deviceIndependentSize().toSize();
    painter->drawPixmap(rect.x() + (rect.width() - s.width()) / 2, rect.y() + (rect.height() - s.height()) / 2, pm);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
  QIconEngine* clone() const override { return new CommandPictureEngine(*this); }
  QString key() const override { return QStringLiteral("CommandPictureEngine"); }
  bool isNull() override { return false; }

 private:
  QSize Fitted(const QSize& asked) const {
    if (asked.isEmpty()) return QSize();
    if (sizes_.contains(asked)) return asked;
    int largest = 0;
    for (const QSize& s : sizes_) largest = std::max(largest, std::min(s.width(), s.height()));
    const int side = std::min({asked.width(), asked.height(), largest});
    return QSize(side, side);
  }

  QPixmap Drawn(const QSize& drawn, QIcon::Mode mode) {
    if (drawn.isEmpty()) return QPixmap();
    const auto key = std::make_pair(std::make_pair(drawn.width(), drawn.height()), static_cast<int>(mode));
    if (auto it = drawnPixmaps_.find(key); it != drawnPixmaps_.end()) return it->second;
    QPixmap pm;
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      // Greyed, selected or hovered buttons: the style's own treatment of
      // the normal picture, kept for that style, palette and mode.
      QStyleOption opt(0);
      opt.palette = QGuiApplication::palette();
      QStyle* style = QApplication::style();
      auto treat = [&](const QImage& normal) {
        return style->generatedIconPixmap(mode, QPixmap::fromImage(normal), &opt).toImage();
      };
      pm = QPixmap::fromImage(Store().Picture(id_, drawn, StyleTreatment(style, opt.palette, mode), treat));
    } else {
      pm = QPixmap::fromImage(Store().Picture(id_, drawn));
    }
    ++g_drawnByIcons;
    drawnPixmaps_.emplace(key, pm);
    return pm;
  }

  CommandId id_;
  QList<QSize> sizes_;
  std::map<std::pair<std::pair<int, int>, int>, QPixmap> drawnPixmaps_;
};

}  // namespace

std::filesystem::path CommandPicturePath(CommandId id) {
  // The folder joined once for as long as the data folder stays the same:
  // the bars ask for the paths of a few hundred pictures at start.
  static std::string dataDir, iconsDir;
  const std::filesystem::path data = ProgramDataDir();
  if (iconsDir.empty() || data.native() != dataDir) {
    dataDir = data.native();
    iconsDir = (data / "icons" / "").native();
  }
  return iconsDir + std::to_string(id) + ".svg";
}

int CommandPicturesDrawnByIcons() { return g_drawnByIcons; }

bool HasCommandPicture(CommandId id) { return Renderer(id) != nullptr; }

QImage RenderCommandPicture(CommandId id, QSize size) {
  QSvgRenderer* renderer = Renderer(id);
  if (!renderer || size.isEmpty()) return QImage();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const int side = std::min(size.width(), size.height());
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  renderer->render(&p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
  return image;
}

QIcon CommandPicture(CommandId id, const std::vector<QSize>& extraSizes) {
  // Only whether the file is there: it is read when first drawn.
  struct stat st {};
  if (::stat(CommandPicturePath(id).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return QIcon();
  QList<QSize> sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
  for (const QSize& s : extraSizes)
    if (!s.isEmpty() && !sizes.contains(s)) sizes.push_back(s);
  return QIcon(new CommandPictureEngine(id, sizes));
}

}  // namespace pavrino::app
