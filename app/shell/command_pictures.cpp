#include "app/shell/command_pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <map>
#include <utility>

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
    QPixmap pm = QPixmap::fromImage(RenderCommandPicture(id_, drawn));
    ++g_drawnByIcons;
    // Greyed, selected or hovered buttons: the style's own treatment of the
    // normal picture.
    if (mode != QIcon::Normal && !pm.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QStyleOption opt(0);
      opt.palette = QGuiApplication::palette();
      pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
    }
    drawnPixmaps_.emplace(key, pm);
    return pm;
  }

  CommandId id_;
  QList<QSize> sizes_;
  std::map<std::pair<std::pair<int, int>, int>, QPixmap> drawnPixmaps_;
};

}  // namespace

std::filesystem::path CommandPicturePath(CommandId id) {
  return ProgramDataDir() / "icons" / (std::to_string(id) + ".svg");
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
  std::error_code ec;
  const std::filesystem::path path = CommandPicturePath(id);
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0) return QIcon();
  QList<QSize> sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
  for (const QSize& s : extraSizes)
    if (!s.isEmpty() && !sizes.contains(s)) sizes.push_back(s);
  return QIcon(new CommandPictureEngine(id, sizes));
}

}  // namespace pavrino::app
