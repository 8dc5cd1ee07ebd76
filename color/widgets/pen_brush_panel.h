// The pen and brush panel: the current pen's style (the list, with the two
// kiss-cut styles), width, end cap, join and miter limit on the "Plume" page,
// the fill's solid or hatched style and hatch on the "Pinceau" page.  Every
// change goes at once to the selection of the active view; typed widths and
// miter limits one second after the typing stops.
#pragma once

#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimer;
class SView;

class CSetupPenBrush : public QWidget {
 public:
  explicit CSetupPenBrush(QWidget* parent = nullptr);
  ~CSetupPenBrush() override;

  // Shows the current pen width again (the display unit changed).
  void RefreshWidth();
  // Shows the current pen's style again (it changed elsewhere); nothing is
  // applied to the selection.
  void ShowCurrentPenStyle();
  // The panel's actions (its controls call them).
  void OnPenStyleList(int line);
  void OnCap(int index);
  void OnJoin(int index);
  void OnNormalWidth();
  void OnApply();
  void OnBrushType(int index);  // 0 solid, 1 hatched
  void OnHatch(int radio);
  void ShowPage(int page);
  // Closes the panel (Enter, Escape or the close box).
  void EndPanel();

  QListWidget* StyleList() const { return m_styles; }
  QLineEdit* WidthEdit() const { return m_width; }
  QLineEdit* MiterEdit() const { return m_miter; }
  QTabBar* Tabs() const { return m_tabs; }
  QRadioButton* HatchRadio(int i) const;
  QRadioButton* CapRadio(int i) const;
  QRadioButton* JoinRadio(int i) const;
  QRadioButton* BrushTypeRadio(int i) const;
  bool WidthPending() const { return m_widthPending; }
  bool MiterPending() const { return m_miterPending; }
  // The delay before a typed width or miter limit goes to the selection.
  const QTimer* ApplyTimer() const { return m_timer; }
  QRect PreviewRect() const { return m_preview; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(class QCloseEvent* e) override;

 private:
  SView* ActiveView() const;
  void OnTimer();
  void EnableHatches();
  void FocusView(SView* view);

  QTabBar* m_tabs;
  QListWidget* m_styles;
  QLineEdit* m_width;
  QLineEdit* m_miter;
  QPushButton* m_normal;
  QPushButton* m_apply;
  QButtonGroup* m_caps;
  QButtonGroup* m_joins;
  QButtonGroup* m_brushType;
  QButtonGroup* m_hatches;
  QList<QWidget*> m_penPage, m_brushPage;
  QTimer* m_timer;
  bool m_widthPending = false, m_miterPending = false;
  bool m_ready = false;
  bool m_ended = false;
  QRect m_preview;
};
