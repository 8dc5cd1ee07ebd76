// The start-up screen: a picture with three zones (a new drawing, open a
// drawing, the help page), each a button with its name and a tool tip.
// Pointing at a zone frames it; a click on the new or open zone closes the
// screen with that choice. The program shows it only
// when no drawing is named on the command line.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

namespace pavrino::app {

class ProfileStore;

class OuvertureLogiciel : public QDialog {
 public:
  enum Choice { kNone = 0, kNew = 1, kOpen = 2 };
  enum Zone { kZoneNone = -1, kZoneNew = 0, kZoneHelp = 1, kZoneOpen = 2 };

  // screenDpi: the screen's horizontal resolution (the warning below 96 dpi
  // and above it).
  explicit OuvertureLogiciel(QWidget* parent = nullptr, int screenDpi = 0);

  int m_choice = kNone;
  // The zone's own rectangle in the screen's pixels.
  static QRect ZoneRect(Zone zone);
  // The name written on a zone's button and the tip that says what it does.
  static QString ZoneLabel(Zone zone);
  static QString ZoneTip(Zone zone);
  // Where the zone's name is written, right of its picture, and in what.
  static QRect LabelRect(Zone zone);
  static QFont LabelFont();
  Zone HighlightedZone() const { return zone_; }
  QRect Highlight() const { return highlight_; }

  // The mounted disc (ISO 9660 or UDF) that holds the "Guildmark A"
  // collection folder: its root folder, empty without one.
  static QString FindCollectionDisc();

  // The resolution warning (shown before the screen when the screen is not
  // at 96 dpi and the profile's "Message" "1" is 1).
  static std::function<void()>& ResolutionWarning();
  // The help zone's page.
  static std::function<void()>& HelpOpener();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  Zone ZoneAt(QPoint p, bool widenNew) const;
  int dpi_;
  bool warned_ = false;
  Zone zone_ = kZoneNone;
  QRect highlight_;
};

// The collection disc found at start-up (empty: none).
QString& CollectionDiscRoot();

}  // namespace pavrino::app
