// Owner-drawn colour lists: a list of bare colours (white shown as a black
// diagonal hatch, a thick black border on the selected one), the colour
// order dialog of the trapping command built on it, and a list of palette
// entries (swatch and name; the hovered entry's name in the window caption).
#pragma once

#include <QDialog>
#include <QListWidget>
#include <vector>

#include "color/color_lists.h"

class QPushButton;

class CListCouleurCtl : public QListWidget {
 public:
  explicit CListCouleurCtl(QWidget* parent = nullptr);
  void AddColor(COLORREF c);
  COLORREF ColorAt(int row) const;
};

class CColorListDlg : public QDialog {
 public:
  explicit CColorListDlg(QWidget* parent = nullptr);
  // The caller's colours, before the dialog runs; after OK the new order
  // (after Cancel an empty list).
  void SetColors(const std::vector<COLORREF>& colors);
  const std::vector<COLORREF>& Colors() const { return m_result; }
  void OnUp();
  void OnDown();
  void OnReset();
  CListCouleurCtl* List() const { return m_list; }
  void accept() override;
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void Refill(int select);
  ColorOrderList m_order;
  std::vector<COLORREF> m_result;
  CListCouleurCtl* m_list;
};

class CListColorPal : public QListWidget {
 public:
  explicit CListColorPal(QWidget* parent = nullptr, bool compact = false);
  // Appends an independent copy of the entry.
  void AddEntry(const PalInfo& entry);
  const PalInfo* EntryAt(int row) const;
  bool Compact() const { return m_compact; }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  bool m_compact;
};

// The swatch of a bare colour as the lists paint it (white: a black
// diagonal hatch over white).
void PaintColorItem(class QPainter& p, const QRect& r, COLORREF c, bool selected);
