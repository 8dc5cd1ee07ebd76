/*
 * Shows a fixed-size, frameless dialog and turns pointer, click and key input into a choice.
 * ZoneRect is the one source of geometry: hit testing, labels, tips and the highlight derive from
 * it. Pointing sets zone_, highlight_ and m_choice together, then a click or Return accepts and
 * leaves m_choice for the caller to read once the dialog has closed. The static accessors return
 * references to process-wide hooks, shared by every instance and replaceable by assignment.
 */
#include "app/help/start_screen.h"

#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStorageInfo>
#include <QSvgRenderer>
#include <QToolTip>

#include "app/shell/dialogs_kit_qt.h"
#include "app/help/help_commands.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "geometry/settings.h"
#include "platform/paths.h"

namespace pavrino::app {

namespace {
constexpr int kWidth = 481, kHeight = 236;
constexpr unsigned kStrNew = 57600, kStrOpen = 57601, kStrHelpLabel = 99510, kStrHelpTip = 99511;

// A command prompt of the tables is "what it does\nits short name".
QString PromptPart(unsigned id, int part) { return QText(id).section('\n', part, part); }
}  // namespace

QString& CollectionDiscRoot() {
  static QString root;
  return root;
}

// Empty until a caller assigns it, so showEvent tests it before the call.
std::function<void()>& OuvertureLogiciel::ResolutionWarning() {
  static std::function<void()> warning;
  return warning;
}

// The lambda lets OpenHelp use its default context and drops its bool result. Assigning an empty
// function leaves the help zone without effect.
std::function<void()>& OuvertureLogiciel::HelpOpener() {
  static std::function<void()> opener = [] { OpenHelp(); };
  return opener;
}

// A zero or negative screenDpi means the current screen's value. Without mouse tracking Qt would
// send moves only while a button is held, and the highlight would not follow the pointer.
OuvertureLogiciel::OuvertureLogiciel(QWidget* parent, int screenDpi)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dpi_(screenDpi > 0 ? screenDpi : CurrentPixelsPerInch()) {
  setObjectName("OuvertureLogiciel");
  setFixedSize(kWidth, kHeight);
  setMouseTracking(true);
}

QRect OuvertureLogiciel::ZoneRect(Zone zone) {
  switch (zone) {
    case kZoneNew: return QRect(77, 181, 86, 34);
    case kZoneOpen: return QRect(198, 181, 85, 34);
    case kZoneHelp: return QRect(322, 180, 87, 36);
    default: return QRect();
  }
}

// Takes the text after the prompt's newline; a prompt without one gives an empty label.
QString OuvertureLogiciel::ZoneLabel(Zone zone) {
  switch (zone) {
    case kZoneNew: return PromptPart(kStrNew, 1);
    case kZoneOpen: return PromptPart(kStrOpen, 1);
    case kZoneHelp: return QText(kStrHelpLabel);
    default: return {};
  }
}

QString OuvertureLogiciel::ZoneTip(Zone zone) {
  switch (zone) {
    case kZoneNew: return PromptPart(kStrNew, 0);
    case kZoneOpen: return PromptPart(kStrOpen, 0);
    case kZoneHelp: return QText(kStrHelpTip);
    default: return {};
  }
}

QRect OuvertureLogiciel::LabelRect(Zone zone) {
  // The pictures sit at the left of the buttons (see the artwork).
  const QRect r = ZoneRect(zone);
  const int pictureEnd = zone == kZoneNew ? 26 : zone == kZoneOpen ? 34 : 32;
  // For the new zone, (77, 181, 86, 34) with a picture end of 26 gives (105, 183, 55, 30): two
  // pixels after the picture, three free at the right.
  return QRect(r.left() + pictureEnd + 2, r.top() + 2, r.width() - pictureEnd - 5, r.height() - 4);
}

QFont OuvertureLogiciel::LabelFont() {
  QFont f;
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  return f;
}

QString OuvertureLogiciel::FindCollectionDisc() {
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const QByteArray type = volume.fileSystemType().toLower();
    if (type != "iso9660" && type != "udf") continue;
    if (QDir(volume.rootPath()).exists(QStringLiteral("Guildmark A"))) return volume.rootPath();
  }
  return {};
}

void OuvertureLogiciel::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (warned_) return;
  // Set before the call, so a warning that runs its own event loop cannot bring itself up again.
  warned_ = true;
  if (dpi_ != 96 && ProgramProfile().GetInt("Message", "1", 1) == 1 && ResolutionWarning()) ResolutionWarning()();
}

// Only pointer moves widen the new zone, to x 67..172 and y 171..224; the open zone starts at x
// 198, so they do not overlap. Clicks and tips use the exact rectangles.
OuvertureLogiciel::Zone OuvertureLogiciel::ZoneAt(QPoint p, bool widenNew) const {
  if (ZoneRect(kZoneNew).adjusted(widenNew ? -10 : 0, widenNew ? -10 : 0, widenNew ? 10 : 0, widenNew ? 10 : 0).contains(p))
    return kZoneNew;
  if (ZoneRect(kZoneHelp).contains(p)) return kZoneHelp;
  if (ZoneRect(kZoneOpen).contains(p)) return kZoneOpen;
  return kZoneNone;
}

void OuvertureLogiciel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Loaded at the first paint and kept for later screens; if it cannot be read, the plain fill
  // stands in.
  static QSvgRenderer picture(QString::fromStdString((ProgramDataDir() / "pictures" / "start_screen.svg").string()));
  if (picture.isValid())
    picture.render(&p, QRectF(0, 0, kWidth, kHeight));
  else
    p.fillRect(rect(), QColor(0xf2, 0xf5, 0xf8));
  CDialog3d::PaintFrame(p, rect(), 13, 3);
  p.setFont(LabelFont());
  p.setPen(QColor(0x26, 0x35, 0x44));
  for (Zone z : {kZoneNew, kZoneOpen, kZoneHelp}) {
    const QRect r = LabelRect(z);
    p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(ZoneLabel(z), Qt::ElideRight, r.width()));
  }
  if (!highlight_.isEmpty()) {
    p.setPen(QPen(QColor(45, 45, 45), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(highlight_.topLeft(), QSize(7, 7)));
    p.drawRect(highlight_);
  }
}

bool OuvertureLogiciel::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const Zone z = ZoneAt(help->pos(), false);
    if (z == kZoneNone)
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), ZoneTip(z), this, ZoneRect(z));
    return true;
  }
  return QDialog::event(e);
}

void OuvertureLogiciel::mouseMoveEvent(QMouseEvent* e) {
  const Zone z = ZoneAt(e->position().toPoint(), true);
  if (z != zone_) {
    zone_ = z;
    highlight_ = ZoneRect(z);
    // Help and the gaps leave m_choice alone: pointing at new, then at help, then pressing Return
    // still gives kNew.
    if (z == kZoneNew) m_choice = kNew;
    if (z == kZoneOpen) m_choice = kOpen;
    update();
  }
  QDialog::mouseMoveEvent(e);
}

void OuvertureLogiciel::mousePressEvent(QMouseEvent* e) {
  switch (ZoneAt(e->position().toPoint(), false)) {
    case kZoneNew:
      // Set again because a click can arrive without a move before it.
      m_choice = kNew;
      accept();
      return;
    case kZoneOpen:
      m_choice = kOpen;
      accept();
      return;
    case kZoneHelp:
      if (HelpOpener()) HelpOpener()();
      break;
    default: break;
  }
  QDialog::mousePressEvent(e);
}

void OuvertureLogiciel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace pavrino::app
