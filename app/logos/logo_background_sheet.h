// The background sheet of the logo window: one logo's presentation
// background edited on two pages, "Fonds" (style, colours and how many logos
// take it) and "Effets" (the effect, its grain and the wand), with a small
// preview beside the pages painted from the values the pages applied.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class CPreviewBkg;

namespace pavrino::app {

namespace bkg_text {
inline constexpr unsigned kCaption = 2031;
inline constexpr unsigned kNone = 2582;
inline constexpr unsigned kNoEffect = 2606;
inline constexpr unsigned kStylePage = 97731, kEffectPage = 97732;
inline constexpr unsigned kType = 97733, kBaseColor = 97734, kSecondColor = 97735, kCount = 97736;
inline constexpr unsigned kEffect = 97737, kGrain = 97738, kWidth = 97739, kWandColor = 97740;
inline constexpr unsigned kOk = 90237, kCancel = 90205, kApply = 2383;
}  // namespace bkg_text

// The style code a definition without background is shown with: in no table,
// so the sheet opens on "Aucun".
inline constexpr int kNoBackgroundStyle = 100000000;

// An edit with its up-down arrows, both reachable by their control names.
// Held arrows step by 1, then by 25 once held for two seconds.
class CBkgSpin : public QSpinBox {
 public:
  CBkgSpin(QWidget* parent, const char* spinName, const char* editName);
  QLineEdit* Edit() const { return lineEdit(); }
  void stepBy(int steps) override;

 private:
  qint64 heldSince_ = -1, lastStep_ = -1;
};

// Page "Fonds".
class CBkgStyle : public QWidget {
 public:
  explicit CBkgStyle(QWidget* parent = nullptr);

  void SetValues(int style, COLORREF base, COLORREF second, int styleValue, unsigned count);
  // Returns the style-chosen flag.
  int GetValues(int* style, COLORREF* base, COLORREF* second, int* styleValue, unsigned* count) const;
  void SetPreview(CPreviewBkg* preview);

  void OnInitDialog();
  bool Initialised() const { return initialised_; }
  bool UsesSecondColor() const;
  void OnTypeChange();
  void OnDeltaposCount(int position);
  void OnApply();
  bool IsModified() const { return modified_; }
  // Reads the controls into the members.
  void UpdateData();
  // Called whenever the page is marked modified (the sheet's Apply).
  std::function<void()> onModified;

  QWidget* Control(int id) const;
  QComboBox* TypeBox() const { return m_type; }
  CBkgSpin* CountSpin() const { return m_spinCount; }

  COLORREF m_baseColor = RGB(255, 255, 255);
  COLORREF m_secondColor = 0;
  int m_style = 0;
  int m_styleValue = 0;
  std::map<int, QString> m_styles;
  QRect m_baseSwatch, m_secondSwatch;
  int m_styleChosen = 0;
  CPreviewBkg* m_preview = nullptr;
  CBkgSpin* m_spinCount = nullptr;  // 3605, with its edit 3604
  QLabel* m_secondLabel = nullptr;  // 3587
  QComboBox* m_type = nullptr;      // 3582
  QLineEdit* m_baseEdit = nullptr;  // 3586 (hidden)
  QLineEdit* m_secondEdit = nullptr;  // 3588 (hidden)
  unsigned m_count = 1;
  unsigned m_countLimit = 1;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void EnableSecondColor();
  void SetModified();
  bool initialised_ = false;
  bool modified_ = false;
};

// Page "Effets".
class CEffectBkg : public QWidget {
 public:
  explicit CEffectBkg(QWidget* parent = nullptr);

  void SetValues(int effect, int grain, int effectA, int effectB, int effectC, int wandWidth, COLORREF wandColor);
  void GetValues(int* effect, int* grain, int* effectA, int* effectB, int* effectC, int* wandWidth,
                 COLORREF* wandColor) const;
  void SetPreview(CPreviewBkg* preview);

  void OnInitDialog();
  bool Initialised() const { return initialised_; }
  bool IsWandEffect() const;
  void EnableWand(bool on);
  void OnEffectChange();
  void OnApply();
  void OnOK();
  bool IsModified() const { return modified_; }
  void UpdateData();
  std::function<void()> onModified;

  QWidget* Control(int id) const;
  QComboBox* EffectBox() const { return m_effectBox; }

  int m_effectC = 0;
  COLORREF m_wandColor = 0;
  int m_effect = 1000;
  int m_grain = 2;
  int m_effectA = 10;
  int m_wandWidth = 1;
  int m_effectB = 0;
  std::map<int, QString> m_effects;
  QRect m_swatch;
  CPreviewBkg* m_preview = nullptr;
  QComboBox* m_effectBox = nullptr;   // 3591
  QLabel* m_widthLabel = nullptr;     // 3599
  QLabel* m_colorLabel = nullptr;     // 3593
  CBkgSpin* m_spinWidth = nullptr;    // 3601, with its edit 3600
  CBkgSpin* m_spinGrain = nullptr;    // 3598, with its edit 3597
  QLineEdit* m_swatchEdit = nullptr;  // 3594 (hidden)
  int m_widthShown = 1;
  unsigned m_grainShown = 2;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void SetModified();
  bool initialised_ = false;
  bool modified_ = false;
};

// The modal sheet: "Fonds" then "Effets", the preview beside them.
class CBkgSheet : public QDialog {
 public:
  explicit CBkgSheet(QWidget* parent = nullptr);

  // Values 2 to 15 of a definition, then the most logos it may apply to.
  void SetBackground(int style, COLORREF base, COLORREF second, int styleValue, int effect, int grain, int effectA,
                     int sheetA, int sheetB, int effectB, int effectC, int wandWidth, COLORREF wandColor, int rop,
                     int countLimit);
  // The same fifteen out (the last is the count chosen); returns the
  // style-chosen flag, value 1 of the definition.
  int GetBackground(int* style, COLORREF* base, COLORREF* second, int* styleValue, int* effect, int* grain,
                    int* effectA, int* sheetA, int* sheetB, int* effectB, int* effectC, int* wandWidth,
                    COLORREF* wandColor, int* rop, int* count) const;

  CBkgStyle* StylePage() const { return m_style; }
  CEffectBkg* EffectPage() const { return m_effectPage; }
  CPreviewBkg* Preview() const { return m_preview; }
  QTabWidget* Tabs() const { return tabs_; }
  // Shows a page, initialising it the first time (0 "Fonds", 1 "Effets").
  void SetActivePage(int index);
  // The width of the pages' area before the sheet widened itself.
  int PagesWidth() const { return pagesWidth_; }

  int m_sheetA = 1;
  int m_sheetB = 1;
  int m_rop = 0xCC0020;

 protected:
  void showEvent(QShowEvent* e) override;
  void accept() override;

 private:
  void OnInitDialog();
  void OnApplyNow();
  void PageShown(int index);
  CBkgStyle* m_style;
  CEffectBkg* m_effectPage;
  CPreviewBkg* m_preview = nullptr;
  QTabWidget* tabs_;
  QPushButton* apply_;
  bool initialised_ = false;
  int pagesWidth_ = 0;
};

}  // namespace pavrino::app
