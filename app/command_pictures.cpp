/*
 * Turns command numbers into images and icons drawn from SVG files: the number gives a path, the
 * path gives a kept renderer, and a null renderer ends in an empty image or icon rather than an
 * error.
 */
#include "app/command_pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>

#include "platform/paths.h"

namespace pavrino::app {

namespace {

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
    // Failures are kept too, as null: a file that is missing or not valid SVG at its first request
    // is not looked for again while the program runs.
    it = cache->emplace(path, renderer).first;
  }
  return it->second;
}

}  // namespace

std::filesystem::path CommandPicturePath(CommandId id) {
  return ProgramDataDir() / "icons" / (std::to_string(id) + ".svg");
}

bool HasCommandPicture(CommandId id) { return Renderer(id) != nullptr; }

QImage RenderCommandPicture(CommandId id, QSize size) {
  QSvgRenderer* renderer = Renderer(id);
  if (!renderer || size.isEmpty()) return QImage();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage starts with undefined pixels, and the picture need not cover them all.
  image.fill(Qt::transparent);
  // The picture goes into the largest centred square: at 40x24 the side is 24 and it starts at x
  // 8, y 0.
  const int side = std::min(size.width(), size.height());
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  renderer->render(&p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
  return image;
}

QIcon CommandPicture(CommandId id, const std::vector<QSize>& extraSizes) {
  if (!HasCommandPicture(id)) return QIcon();
  QIcon icon;
  std::vector<QSize> sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
  sizes.insert(sizes.end(), extraSizes.begin(), extraSizes.end());
  for (const QSize& s : sizes) icon.addPixmap(QPixmap::fromImage(RenderCommandPicture(id, s)));
  return icon;
}

}  // namespace pavrino::app
