// The preference sheet: five pages (Document, Sauvegarde, Unité / Page,
// Vectorisation, Snap) over the program's settings. The pages load from the
// settings of this run when the sheet is built; OK checks every page shown
// and, only when all read correctly, stores them in the settings and the
// profile. The page size, colour and format it returns are the caller's to
// apply to its drawing.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/types.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace pavrino::app {

class ProfileStore;

namespace pref_text {
inline constexpr unsigned kCaption = 2037;
inline constexpr unsigned kCustom = 2541;
inline constexpr unsigned kLetter = 2547;
inline constexpr unsigned kLegal = 2548;
inline constexpr unsigned kSquare12 = 5036;
inline constexpr unsigned kWeb = 2714;
inline constexpr unsigned kBorder280 = 2775;
inline constexpr unsigned kBorder240 = 2776;
inline constexpr unsigned kSign48x96 = 2962;
inline constexpr unsigned kSign96x48 = 3000;
inline constexpr unsigned kEmbedWarning = 2684;
}  // namespace pref_text

// Page indexes of the sheet.
enum PreferencePage { kPrefDocument = 0, kPrefSaving = 1, kPrefUnitPage = 2, kPrefVector = 3, kPrefSnap = 4 };

class CPreferencePage : public QWidget {
 public:
  explicit CPreferencePage(QWidget* parent) : QWidget(parent) {}
  // Reads the controls (the data exchange); false after a refusal shown to
  // the user, the focus on the field at fault.
  virtual bool Read() = 0;
  // Stores what Read took into the settings and the profile.
  virtual void Store() = 0;
  // The page is shown (first time and every time after).
  virtual void Activate() {}
  // "Réinitialiser".
  virtual void Reset() = 0;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class CPreference1;
class CPreference2;
class CPreference3;
class CPreference4;
class CPreference5;

class CPreferenceSheet : public QDialog {
 public:
  // Page width and height in the display unit, the page colour and format.
  CPreferenceSheet(double pageWidth, double pageHeight, COLORREF pageColour, int pageFormat,
                   QWidget* parent = nullptr);
  ~CPreferenceSheet() override;

  void SetActivePage(int index);
  int ActivePage() const;
  QWidget* Page(int index) const;
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // What the Unité / Page page holds after OK.
  COLORREF PageColour() const;
  double PageHeight() const;
  double PageWidth() const;
  int PageFormat() const;

  // Called when "Affichage améliorée" is clicked (the display changes at once).
  std::function<void()> displayChanged;

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Shown(int index);

  QTabWidget* tabs_;
  std::vector<CPreferencePage*> pages_;
  std::vector<bool> visited_;
  CPreference3* unitPage_;
  QPushButton* ok_;
  QPushButton* cancel_;
  int unitAtStart_;
};

// The page format code of a preset name (case-insensitive; 0 when none).
int PageFormatCode(const QString& name);
// The preset's height and width in inches (codes 1..8; false for 0 or others).
bool PageFormatInches(int code, double& heightInches, double& widthInches);
// The value of one unit in another (cm, inch, point, pica, pixel, mm), rounded
// to the display precision, or to whole numbers for points, picas and pixels;
// 0 becomes 1.
double ConvertPageUnit(double value, int from, int to, int decimals);

}  // namespace pavrino::app
