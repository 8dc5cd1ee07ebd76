#include "app/shell/standard_icons.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <map>
#include <optional>
#include <tuple>

namespace pavrino::app {

namespace {

// A standard picture read from the style when it is first drawn or
// measured: most are never shown (a bar's extension arrow appears only when
// the bar is too short for its buttons).
class DeferredStandardIcon : public QIconEngine {
 public:
  DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap kind, Qt::LayoutDirection direction)
      : style_(style), kind_(kind), direction_(direction) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Real().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  QString iconName() override { return Real().name(); }
  // The style has every standard picture: whether it draws is known without
  // reading it.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
  QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

 private:
  QIcon& Real() {
    if (!real_) {
      QStyleOption option;
      option.direction = direction_;
      real_ = style_ ? style_->standardIcon(kind_, &option, nullptr) : QIcon();
    }
    return *real_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap kind_;
  Qt::LayoutDirection direction_;
  std::optional<QIcon> real_;
};

// Each bar asks for its extension arrows when it is made and again when it
// turns, each docked window for its buttons; the style reads the picture
// files each time. A standard picture depends only on its kind, the layout
// direction (the option's, else the application's) and the icon theme: the
// option's other fields (palette, state, rectangle) do not change it. One
// deferred picture per kind serves every window.
class SharedIconStyle : public QProxyStyle {
 public:
  explicit SharedIconStyle(const QString& key) : QProxyStyle(key) {}

  QIcon standardIcon(StandardPixmap kind, const QStyleOption* option, const QWidget*) const override {
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    const auto key = std::make_tuple(static_cast<int>(kind), static_cast<int>(direction), QIcon::themeName());
    if (auto it = icons_.find(key); it != icons_.end()) return it->second;
    const QIcon icon(new DeferredStandardIcon(baseStyle(), kind, direction));
    icons_.emplace(key, icon);
    return icon;
  }

 private:
  mutable std::map<std::tuple<int, int, QString>, QIcon> icons_;
};

}  // namespace

bool StandardIconsShared() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         dynamic_cast<SharedIconStyle*>(QApplication::style()) != nullptr;
}

void ShareStandardIcons() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || StandardIconsShared()) return;
  // The same style by name; the application owns the new one.
  QApplication::setStyle(new SharedIconStyle(QApplication::style()->name()));
}

}  // namespace pavrino::app
